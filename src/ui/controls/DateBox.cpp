#include "DateBox.h"

#include "DateRules.h"
#include "SolarDateEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QValidator>

namespace {

// Pasted and dropped text arrive through the validator: it keeps the digits, read as Latin
// digits, and nothing else.
class DigitsOnly : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        QString digits;
        int newPos = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar d = latinDigit(input.at(i));
            if (d >= QLatin1Char('0') && d <= QLatin1Char('9'))
                digits.append(d);
            else if (i < pos)
                --newPos;
        }
        input = digits;
        pos = newPos;
        return Acceptable;
    }
};

} // namespace

DateBox::DateBox(SolarDateEdit *field, int index, int maxLength)
    : QLineEdit(field), m_field(field), m_index(index)
{
    setObjectName(QStringLiteral("TxT_%1").arg(index));
    setMaxLength(maxLength);
    setAlignment(Qt::AlignCenter);
    setFrame(false);
    setValidator(new DigitsOnly(this));
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    emit m_field->KeyDown(event->key(), event->modifiers());

    // Filtered before the box's length limit cuts it, so "۱۴۰۵/۰۹" pastes as 1405.
    if (event->matches(QKeySequence::Paste)) {
        QString digits;
        for (const QChar c : QGuiApplication::clipboard()->text()) {
            const QChar d = latinDigit(c);
            if (d >= QLatin1Char('0') && d <= QLatin1Char('9'))
                digits.append(d);
        }
        if (!isReadOnly())
            insert(digits);
        event->accept();
        edited();
        return;
    }
    if (m_arrow.keyPressed(this, event, [&] { QLineEdit::keyPressEvent(event); })) {
        event->accept();
        edited();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        typeCharacter(event, QChar(13));
        return;
    }
    // Shortcuts, Escape and keys that type nothing belong to the line edit and the form.
    const QString text = event->text();
    if (text.isEmpty() || event->key() == Qt::Key_Escape ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QString before = QLineEdit::text();
        const int caret = cursorPosition();
        QLineEdit::keyPressEvent(event);
        if (QLineEdit::text() != before || cursorPosition() != caret)
            edited();
        return;
    }
    for (const QChar c : text)
        typeCharacter(event, c);
}

void DateBox::typeCharacter(QKeyEvent *event, QChar c)
{
    int keyAscii = latinDigit(c).unicode();
    if (keyAscii > 26 && (keyAscii < u'0' || keyAscii > u'9'))
        keyAscii = 0;
    emit m_field->KeyPress(keyAscii);
    event->accept();
    if (keyAscii == 0)
        return;
    if (keyAscii == 13) {
        m_field->boxEnter(this);
        return;
    }
    if (keyAscii <= 26) {
        QLineEdit::keyPressEvent(event);
        edited();
        return;
    }
    // Told before the insert: the fourth digit of a year moves the focus on from inside it.
    if (m_index == 0 && (hasSelectedText() || text().size() < maxLength()))
        m_field->yearDigitTyped(QChar(keyAscii));
    insert(QString(QChar(keyAscii)));
}

void DateBox::edited()
{
    if (m_index == 0)
        m_field->yearEdited();
}

void DateBox::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    if (const int step = m_arrow.keyReleased(event))
        m_field->stepBox(this, step);
}

void DateBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_field->boxEntered(this);
}

void DateBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Another window or a context menu taking the focus does not leave the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    m_field->boxLeft(this);
}
