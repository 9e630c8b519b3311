/*
 * Links a letter's summary box to the ready descriptions window. attachReadyDescriptionPicker puts
 * one SummaryKeys filter on a box and finds it again by object name, so a second attach adds
 * nothing. The filter catches F4, and Enter in an empty box, and calls pickReadyDescription, which
 * shows the list window modally and returns the phrase. textOf and setTextOf read and write the
 * box, and they handle only QLineEdit and QPlainTextEdit.
 */
#include "ReadyDescriptionPicker.h"

#include "FormFramework.h"
#include "ReadyDescriptionsForm.h"
#include "UiHooks.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// Any other widget reads as empty, so Enter in such a box always opens the picker, and writing to
// it does nothing.
QString textOf(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        return plain->toPlainText();
    return QString();
}

void setTextOf(QWidget *box, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->setText(text);
        // The cursor goes to the end so typing carries on after the chosen phrase.
        line->setCursorPosition(int(text.size()));
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(box)) {
        plain->setPlainText(text);
        plain->moveCursor(QTextCursor::End);
    }
}

class SummaryKeys : public QObject
{
public:
    // The filter's parent is the box, so the filter is destroyed with it.
    SummaryKeys(QWidget *box, int maxLength) : QObject(box), m_box(box), m_maxLength(maxLength)
    {
        // attachReadyDescriptionPicker looks for this name among the box's direct children, so a
        // second attach is skipped.
        setObjectName(QStringLiteral("velorReadyDescriptions"));
        box->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        // The keypad modifier is masked out so keypad Enter counts as plain. A key with Ctrl,
        // Shift or Alt, or any key in a disabled box, goes on untouched.
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !m_box->isEnabled())
            return false;
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (k->key() == Qt::Key_F4)
            pick(false);
        else if (enter && textOf(m_box).isEmpty())
            pick(true);
        else
            return false;
        // The key is consumed so the form's own Enter handling does not run as well.
        return true;
    }

private:
    void pick(bool replace)
    {
        const QString phrase = pickReadyDescription(m_box->window());
        // Focus comes back to the box whether or not a phrase was chosen, because the modal window
        // took it.
        m_box->setFocus(Qt::OtherFocusReason);
        if (phrase.isEmpty())
            return;
        const QString text = replace ? phrase : appendReadyDescription(textOf(m_box), phrase);
        // With maxLength 50 the limit is 50, and a 60-character result is refused with the box
        // left as it was. With 0 on a QLineEdit, the edit's own maxLength is used. With 0 on a
        // QPlainTextEdit the limit stays 0, and no check is made.
        int limit = m_maxLength;
        if (limit <= 0)
            if (auto *line = qobject_cast<QLineEdit *>(m_box))
                limit = line->maxLength();
        if (limit > 0 && text.size() > limit) {
            messageBox(
                QStringLiteral("شرح انتخاب شده در اين كادر جا نمي شود؛ حداكثر %1 حرف مجاز است").arg(limit), 1,
                m_box->window()->windowTitle());
            return;
        }
        setTextOf(m_box, text);
    }

    QWidget *m_box;
    int m_maxLength;
};

} // namespace

QString pickReadyDescription(QWidget *owner)
{
    ReadyDescriptionsForm form(owner);
    // Part of editing a letter: the list window's own right is not asked.
    showForm(&form, true, false);
    return form.chosenText();
}

QString appendReadyDescription(const QString &summary, const QString &phrase)
{
    // As it stands: the phrase may be the rest of a word, and a clerk who wants a space types it.
    return summary + phrase;
}

void attachReadyDescriptionPicker(QWidget *summary, int maxLength)
{
    // Only direct children are searched, which is where SummaryKeys puts itself.
    if (summary &&
        !summary->findChild<QObject *>(QStringLiteral("velorReadyDescriptions"), Qt::FindDirectChildrenOnly))
        new SummaryKeys(summary, maxLength);
}
