#pragma once
// Ready descriptions for a letter's summary box: the picker, and the keys that open it.

#include <QString>

class QWidget;

// The ready descriptions window as a picker, modal over `owner`: anyone who edits a letter
// may open it (its editing buttons still follow the user's flags). The phrase chosen, empty
// when the window closed without one.
QString pickReadyDescription(QWidget *owner);

// The summary with a chosen phrase added at its end, nothing between them.
QString appendReadyDescription(const QString &summary, const QString &phrase);

// Gives a summary box (QLineEdit or QPlainTextEdit) its ready descriptions: F4 opens the
// picker and adds the phrase at the end of the text; Enter in an empty box opens it and the
// phrase becomes the text (Enter in a box with text does what it did before). Nothing chosen
// changes nothing. A phrase that would take the text past `maxLength` characters (the line
// edit's own limit when 0) is refused with a message. Attach it after the form's Enter order:
// the keys then reach it first.
void attachReadyDescriptionPicker(QWidget *summary, int maxLength = 0);
