#pragma once
// Helpers of the tests that show windows: controls found by objectName, a window shown with
// the keyboard, keys typed and buttons pressed as a clerk would.

#include "TestSupport.h"

#include <QStringList>
#include <QWidget>

class QLineEdit;

// The child of `parent` named `name`, or nullptr.
template<typename T = QWidget> T *child(const QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// Shows `w` and makes it the active window; false when it never got the keyboard.
bool showActive(QWidget *w);

// Types `text` into `w`, one key event per character: QTest::keyClicks aborts on Persian text.
void typeText(QWidget *w, const QString &text);
void pressEnter(QWidget *w);

// Clicks the button `name` of `form`; fails the test when there is none or it is disabled.
void clickButton(QWidget *form, const char *name);

// The text box TxT_<index> of `form`.
QLineEdit *textBoxAt(QWidget *form, int index);
// Types texts.at(i) into TxT_<i> for each i, each box focused and emptied first.
void fillTextBoxes(QWidget *form, const QStringList &texts);
