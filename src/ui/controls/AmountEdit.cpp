/*
 * Keeps the amount as a number in m_amount and as text in the box, kept in step by textChanged,
 * which reads the amount back from the box's digits unless setPrice is the one writing. Every key
 * in the box reaches keyPressed through the event filter: the host sees it first through KeyDown
 * and KeyPress, then paste, Escape, Enter and typed characters are handled here. Each path that
 * adds digits checks the digit limit before the text changes. Focus in turns the box into plain
 * digits (m_editing) and focus out groups them again, so only the shown form changes while
 * editing. m_lastText is the text put back when an edit is refused.
 */
#include "AmountEdit.h"

#include "EdgeArrow.h"
#include "FieldKeys.h"
#include "FormFramework.h"
#include "NumberWords.h"
#include "UiHooks.h"

#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <cmath>

namespace {

QString withoutLeadingZeros(QString digits)
{
    // Counts the zeros at the front; "0012" gives "12", and "000" gives an empty string.
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return digits.mid(zeros);
}

// The digits of an amount that count towards its length.
QString amountDigits(const QString &text)
{
    return withoutLeadingZeros(digitsOnly(text));
}

double digitsValue(const QString &text)
{
    // Reads all the digits as one number, so "1,234" is 1234; a text without digits is 0.
    return digitsOnly(text).toDouble();
}

} // namespace

QString groupDigits(const QVariant &value, const QString &separator)
{
    // An invalid or null variant shows as nothing, not as "0".
    if (!value.isValid() || value.isNull())
        return {};
    QString digits;
    bool negative = false;
    // A text gives only its digits. A number is rounded to a whole one with its sign noted, e.g.
    // -1234.6 gives "1235" and a leading "-".
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        digits = digitsOnly(value.toString());
    } else {
        const double number = value.toDouble();
        negative = number < 0;
        digits = QString::number(std::abs(number), 'f', 0);
    }
    digits = withoutLeadingZeros(digits);
    // Zero, or a text with no digits other than zeros, ends here as an empty result.
    if (digits.isEmpty())
        return {};
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits from it to the
        // end: for "1234567" that is before index 1 (6 left) and index 4 (3 left), giving
        // "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits.at(i);
    }
    return negative ? QLatin1Char('-') + grouped : grouped;
}

const QString AmountEdit::TooLargeMessage =
    QStringLiteral("مبلغ حداكثر 12 رقم است: بيشترين مبلغ قابل قبول 999,999,999,999 مي باشد");

AmountEdit::AmountEdit(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Z_Price"));
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("TxT_0"));
    m_box->setLayoutDirection(Qt::RightToLeft);
    m_box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Dragging and dropping are off, so text arrives only by keys, paste or setText.
    m_box->setDragEnabled(false);
    m_box->setAcceptDrops(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    setFocusProxy(m_box);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_box, &QLineEdit::textChanged, this, &AmountEdit::textChanged);
    // Text pasted or dropped by any other way than the keys keeps only its digits.
    connect(m_box, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString digits = digitsOnly(text);
        // Leading zeros do not count, so "000123" is three digits long.
        if (withoutLeadingZeros(digits).size() > MaxDigits) {
            m_box->setText(m_lastText);
            refuseTooLarge();
        } else if (digits != text) {
            m_box->setText(digits);
        }
    });
    m_box->installEventFilter(this);
    // Editing stays off until the form enables the field.
    setEnabled(false);
}

QString AmountEdit::text() const
{
    return m_box->text();
}

void AmountEdit::setText(const QString &text)
{
    m_box->setText(text);
}

void AmountEdit::setPrice(double value)
{
    // Keeps textChanged from overwriting the exact value with the digits shown, so setPrice(12.5)
    // keeps 12.5 and not the 13 in the box.
    m_settingPrice = true;
    m_amount = value;
    // While the clerk edits the box it holds plain digits; grouping would cost digits there.
    m_box->setText(m_editing ? amountDigits(groupDigits(value, QString())) : groupDigits(value, m_separator));
    m_settingPrice = false;
}

QString AmountEdit::words()
{
    // Rounds the absolute amount to a whole number before turning it into words, and keeps the
    // result in m_words.
    m_words = numberWords(qint64(std::llround(std::abs(m_amount))), 1);
    return m_words;
}

bool AmountEdit::locked() const
{
    return m_box->isReadOnly();
}

void AmountEdit::setLocked(bool locked)
{
    m_box->setReadOnly(locked);
}

int AmountEdit::selLength() const
{
    return int(m_box->selectedText().size());
}

void AmountEdit::setSelLength(int length)
{
    // The new selection starts where the current one starts, or at the caret when nothing is
    // selected.
    const int start = m_box->hasSelectedText() ? m_box->selectionStart() : m_box->cursorPosition();
    m_box->setSelection(start, length);
}

QString AmountEdit::toolTipText() const
{
    return m_box->toolTip();
}

void AmountEdit::setToolTipText(const QString &text)
{
    m_box->setToolTip(text);
}

QColor AmountEdit::backColor() const
{
    return boxesColor({m_box}, QPalette::Base);
}

void AmountEdit::setBackColor(const QColor &color)
{
    setBoxesColor({m_box}, QPalette::Base, color);
}

QColor AmountEdit::foreColor() const
{
    return boxesColor({m_box}, QPalette::Text);
}

void AmountEdit::setForeColor(const QColor &color)
{
    setBoxesColor({m_box}, QPalette::Text, color);
}

QFont AmountEdit::boxFont() const
{
    return m_box->font();
}

void AmountEdit::setBoxFont(const QFont &font)
{
    m_box->setFont(font);
}

void AmountEdit::textChanged(const QString &text)
{
    // Taken on every change, so this is the text to put back when a later edit is refused.
    m_lastText = text;
    if (!m_settingPrice)
        m_amount = digitsValue(text);
    // Emitted for every change, setPrice included.
    emit Change();
}

void AmountEdit::typeCharacter(int keyAscii)
{
    if (m_box->isReadOnly())
        return;
    // "+" and "-" append zeros only when they all fit, so the amount is never cut short.
    if (keyAscii == u'+' || keyAscii == u'-') {
        // Example: "25" with "+" becomes "25000"; with ten digits already there, "+" would make
        // thirteen and is refused.
        const QString zeros = keyAscii == u'+' ? QStringLiteral("000") : QStringLiteral("00");
        if (amountDigits(m_box->text()).size() + zeros.size() > MaxDigits)
            refuseTooLarge();
        else
            m_box->setText(m_box->text() + zeros);
        return;
    }
    QChar c(keyAscii);
    filterDigitKey(c);
    // A character that filterDigitKey left as 0 is dropped.
    if (c.unicode() != 0)
        insertDigits(QString(c));
}

bool AmountEdit::insertDigits(const QString &digits)
{
    // Builds the text as it would be after the insert, so the length check happens before anything
    // changes in the box.
    QString after = m_box->text();
    const int start = m_box->hasSelectedText() ? m_box->selectionStart() : m_box->cursorPosition();
    after.replace(start, m_box->selectedText().size(), digits);
    if (amountDigits(after).size() > MaxDigits) {
        refuseTooLarge();
        return false;
    }
    m_box->insert(digits);
    return true;
}

void AmountEdit::refuseTooLarge()
{
    messageBox(TooLargeMessage, 0, window()->windowTitle());
    // The focus goes back to the box after the message.
    m_box->setFocus(Qt::OtherFocusReason);
}

bool AmountEdit::keyPressed(QKeyEvent *event)
{
    emit KeyDown(event->key(), event->modifiers());
    // Paste is taken over even in a read-only box, so the line edit never pastes text that is not
    // digits.
    if (event->matches(QKeySequence::Paste)) {
        if (!m_box->isReadOnly())
            insertDigits(digitsOnly(QGuiApplication::clipboard()->text()));
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        runFormExitOrCancel(this);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        int keyAscii = 13;
        emit KeyPress(keyAscii);
        // The host may change or drop the Enter; entryDone follows only if it is still 13, and
        // with entryRequired only for an amount above 0.
        if (keyAscii == 13 && (!m_entryRequired || m_amount > 0))
            emit entryDone();
        return true;
    }
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    if (text.size() == 1 && text.at(0).unicode() <= 26) {
        // Backspace and the other control characters are the box's own.
        int keyAscii = text.at(0).unicode();
        emit KeyPress(keyAscii);
        // Returning false lets the box act on the character itself (Backspace deletes); a host
        // that set it to 0 makes the key be swallowed.
        return keyAscii == 0;
    }
    // Every printable character is consumed here, so the box never inserts typed text itself; each
    // one that the host leaves above 26 goes to typeCharacter.
    for (const QChar c : text) {
        int keyAscii = c.unicode();
        emit KeyPress(keyAscii);
        if (keyAscii > 26)
            typeCharacter(keyAscii);
    }
    return true;
}

bool AmountEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPressed(static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease: {
        auto *k = static_cast<QKeyEvent *>(event);
        emit KeyUp(k->key(), k->modifiers());
        break;
    }
    case QEvent::MouseButtonRelease:
        emit Click();
        break;
    case QEvent::MouseButtonDblClick:
        emit DblClick();
        break;
    case QEvent::FocusIn:
        // Entered once, however the focus came: a window may open with it in this box.
        if (!m_editing) {
            m_editing = true;
            m_box->setText(amountDigits(m_box->text()));
        }
        highlightFocusedBox(m_box, true);
        break;
    case QEvent::FocusOut: {
        // Another window or a menu taking the keyboard does not leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        m_editing = false;
        // Leaving the field shows the digits grouped with commas again.
        m_box->setText(groupDigits(m_box->text(), QStringLiteral(",")));
        unhighlightBox(m_box);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
