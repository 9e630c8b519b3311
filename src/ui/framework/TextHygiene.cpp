/*
 * An application-wide event filter that strips control characters from line edits, plain text
 * edits and rich text edits. Each box is hooked at its Polish event: a property marks it so its
 * textChanged connection is made once, and its current text is cleaned at once. Line edits lose
 * every control character, while document editors keep newline, paragraph and line separators.
 * Cleaning changes the text and so emits textChanged again; that second pass finds the text clean
 * and returns early.
 */
#include "TextHygiene.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

bool unwanted(QChar c, bool keepLineBreaks)
{
    // QTextDocument holds its line breaks as paragraph separators.
    if (keepLineBreaks &&
        (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator))
        return false;
    // Other_Control also covers tab, so tabs are removed too.
    return c.category() == QChar::Other_Control;
}

void cleanLineEdit(QLineEdit *box)
{
    const QString text = box->text();
    if (TextHygiene::isClean(text, false))
        return;
    const int caret = box->cursorPosition();
    // Counting removals before the caret keeps it on the same visible character: "ab", a control
    // character and "c" with the caret at 4 puts it back at 3.
    int removedBefore = 0;
    for (int i = 0; i < caret && i < text.size(); ++i)
        if (unwanted(text.at(i), false))
            ++removedBefore;
    box->setText(TextHygiene::clean(text, false));
    box->setCursorPosition(caret - removedBefore);
}

void cleanDocument(QTextDocument *document)
{
    if (TextHygiene::isClean(document->toPlainText(), true))
        return;
    QTextCursor cursor(document);
    // Walking backwards means a removal never shifts characters still to be visited; the
    // document's final paragraph separator counts as a line break and stays.
    for (int i = document->characterCount() - 1; i >= 0; --i)
        if (unwanted(document->characterAt(i), true)) {
            cursor.setPosition(i);
            cursor.setPosition(i + 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
}

} // namespace

void TextHygiene::install()
{
    // The static pointer makes a second install do nothing; parented to qApp, the filter is
    // deleted with the application.
    static TextHygiene *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new TextHygiene(qApp);
    qApp->installEventFilter(filter);
}

bool TextHygiene::isClean(const QString &text, bool keepLineBreaks)
{
    for (const QChar c : text)
        if (unwanted(c, keepLineBreaks))
            return false;
    return true;
}

QString TextHygiene::clean(const QString &text, bool keepLineBreaks)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!unwanted(c, keepLineBreaks))
            out.append(c);
    return out;
}

bool TextHygiene::eventFilter(QObject *watched, QEvent *event)
{
    // Every box is polished once before it is first shown: it is watched from then on, and
    // what code set before that is cleaned at once.
    if (event->type() != QEvent::Polish)
        return false;
    if (auto *box = qobject_cast<QLineEdit *>(watched)) {
        // Polish can arrive again for the same box, and the mark keeps a second textChanged
        // connection from being made.
        if (!box->property("velorTextHygiene").toBool()) {
            box->setProperty("velorTextHygiene", true);
            connect(box, &QLineEdit::textChanged, box, [box] { cleanLineEdit(box); });
        }
        cleanLineEdit(box);
    } else if (auto *edit = qobject_cast<QPlainTextEdit *>(watched)) {
        if (!edit->property("velorTextHygiene").toBool()) {
            edit->setProperty("velorTextHygiene", true);
            connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { cleanDocument(edit->document()); });
        }
        cleanDocument(edit->document());
    } else if (auto *rich = qobject_cast<QTextEdit *>(watched)) {
        if (!rich->property("velorTextHygiene").toBool()) {
            rich->setProperty("velorTextHygiene", true);
            connect(rich, &QTextEdit::textChanged, rich, [rich] { cleanDocument(rich->document()); });
        }
        cleanDocument(rich->document());
    }
    // Every event is passed on, so the filter never stops a box from being polished.
    return false;
}
