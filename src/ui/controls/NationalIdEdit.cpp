/*
 * Edits a 3-6-1 digit number as three line edits separated by two dash labels, placed by hand from
 * the left. Each box is event-filtered. Paste inserts only digits, EdgeArrow handles arrow keys,
 * and Enter moves to the next box or emits entryDone. Typed characters pass through the KeyPress
 * signal, whose handlers may change or refuse them. textChanged moves focus on when a box fills
 * and emits Change. text() and setText join and split the parts at the dashes.
 */
#include "NationalIdEdit.h"

#include "FormFramework.h"
#include "LookupField.h"

#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
// The box lengths, also used for padding in setText and for the auto-advance in boxChanged.
constexpr int Lengths[3] = {3, 6, 1};
}

NationalIdEdit::NationalIdEdit(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Z_Meli"));
    for (int i = 0; i < 3; ++i) {
        m_boxes[i] = new QLineEdit(this);
        m_boxes[i]->setObjectName(QStringLiteral("TxT_%1").arg(i));
        m_boxes[i]->setMaxLength(Lengths[i]);
        m_boxes[i]->setAlignment(Qt::AlignCenter);
        // Digits read from the left, in a right-to-left window too.
        m_boxes[i]->setLayoutDirection(Qt::LeftToRight);
        m_boxes[i]->setDragEnabled(false);
        m_boxes[i]->setAcceptDrops(false);
        m_boxes[i]->installEventFilter(this);
        connect(m_boxes[i], &QLineEdit::textChanged, this, [this, i] { boxChanged(i); });
        // textEdited fires only for user edits. Resetting the text to its digits fires textChanged
        // again, so Change is emitted for the cleaned text.
        connect(m_boxes[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
            const QString digits = digitsOnly(text);
            if (digits != text)
                m_boxes[i]->setText(digits);
        });
    }
    for (int i = 0; i < 2; ++i) {
        m_dashes[i] = new QLabel(QStringLiteral("-"), this);
        m_dashes[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        m_dashes[i]->setAlignment(Qt::AlignCenter);
    }
    setTabOrder(m_boxes[0], m_boxes[1]);
    setTabOrder(m_boxes[1], m_boxes[2]);
    // Focus given to the widget lands in the first box.
    setFocusProxy(m_boxes[0]);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString NationalIdEdit::text() const
{
    // Box values are summed so that boxes holding only zeros, for example 000-000000-0, count as
    // empty.
    qint64 sum = 0;
    for (const QLineEdit *b : m_boxes)
        sum += codeValue(b->text());
    if (sum == 0)
        return {};
    return m_boxes[0]->text() + QLatin1Char('-') + m_boxes[1]->text() + QLatin1Char('-') + m_boxes[2]->text();
}

void NationalIdEdit::setText(const QString &text)
{
    // Fixed positions: "123-456789-0" gives "123", "456789" and "0".
    const QString parts[3] = {text.left(3), text.mid(4, 6), text.right(1)};
    qint64 values[3];
    qint64 sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += values[i] = codeValue(parts[i]);
    // Stops boxChanged from moving the focus while the boxes are filled from code.
    m_settingText = true;
    // Each part is padded to its box: a middle value of 45 shows as 000045.
    for (int i = 0; i < 3; ++i)
        m_boxes[i]->setText(
            sum == 0 ? QString() : QString::number(values[i]).rightJustified(Lengths[i], QLatin1Char('0')));
    m_settingText = false;
}

QList<QWidget *> NationalIdEdit::boxes() const
{
    return {m_boxes[0], m_boxes[1], m_boxes[2]};
}

QColor NationalIdEdit::backColor() const
{
    return boxesColor(boxes(), QPalette::Base);
}

void NationalIdEdit::setBackColor(const QColor &color)
{
    setBoxesColor(boxes(), QPalette::Base, color);
}

QColor NationalIdEdit::foreColor() const
{
    return boxesColor(boxes(), QPalette::Text);
}

void NationalIdEdit::setForeColor(const QColor &color)
{
    setBoxesColor(boxes(), QPalette::Text, color);
    setBoxesColor({m_dashes[0], m_dashes[1]}, QPalette::WindowText, color);
}

int NationalIdEdit::indexOf(QObject *box) const
{
    for (int i = 0; i < 3; ++i)
        if (m_boxes[i] == box)
            return i;
    return -1;
}

void NationalIdEdit::focusBox(int index)
{
    m_boxes[index]->setFocus(Qt::OtherFocusReason);
}

void NationalIdEdit::boxChanged(int index)
{
    // The focus moves on only while the widget has focus, not during setText, only from the first
    // two boxes, only when the box is full and only when the next box is enabled.
    if (m_hasFocus && !m_settingText && index < 2 && m_boxes[index]->text().size() >= Lengths[index] &&
        m_boxes[index + 1]->isEnabled())
        focusBox(index + 1);
    emit Change();
}

bool NationalIdEdit::keyPressed(int index, QKeyEvent *event)
{
    // KeyDown is emitted for every key before any handling, paste and Enter included.
    emit KeyDown(event->key(), event->modifiers());
    QLineEdit *box = m_boxes[index];
    // The paste is consumed even in a read-only box, so the box's own paste never runs.
    if (event->matches(QKeySequence::Paste)) {
        if (!box->isReadOnly())
            box->insert(digitsOnly(QGuiApplication::clipboard()->text()));
        return true;
    }
    // The callback hands the event to the box itself. The box's event() is reached through
    // QObject, where it is public.
    if (m_arrow.keyPressed(box, event, [&] { static_cast<QObject *>(box)->event(event); }))
        return true;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A slot that takes keyAscii by reference can change it from 13 to stop the move and
        // entryDone.
        int keyAscii = 13;
        emit KeyPress(keyAscii);
        if (keyAscii == 13) {
            if (index < 2)
                focusBox(index + 1);
            else
                emit entryDone();
        }
        return true;
    }
    const QString text = event->text();
    // Returning false lets the box handle the key itself.
    if (text.isEmpty() || event->key() == Qt::Key_Escape ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    for (const QChar c : text) {
        QChar d = c;
        filterDigitKey(d);
        int keyAscii = d.unicode();
        emit KeyPress(keyAscii);
        // A character refused as 0 is dropped and the rest of the text goes on.
        if (keyAscii == 0)
            continue;
        // A character turned into a control code from 1 to 26 hands the event back to the box.
        if (keyAscii <= 26)
            return false;
        // A read-only box still consumes the typing but inserts nothing.
        if (!box->isReadOnly())
            box->insert(QString(QChar(keyAscii)));
    }
    return true;
}

bool NationalIdEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Events of objects other than the three boxes go to the base filter untouched.
    const int index = indexOf(watched);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPressed(index, static_cast<QKeyEvent *>(event));
    // The arrow step only moves within boxes 0 to 2; at either end it does nothing.
    case QEvent::KeyRelease: {
        auto *k = static_cast<QKeyEvent *>(event);
        // The boxes stand in the number's order from the left in every window direction.
        if (const int step = m_arrow.keyReleased(k); step != 0 && index + step >= 0 && index + step < 3)
            focusBox(index + step);
        break;
    }
    // Selecting everything on entry lets typing replace the box's digits.
    case QEvent::FocusIn:
        m_hasFocus = true;
        m_boxes[index]->selectAll();
        break;
    case QEvent::FocusOut:
        m_hasFocus = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QSize NationalIdEdit::sizeHint() const
{
    const QFontMetrics fm(font());
    const int height = m_boxes[0]->sizeHint().height();
    // The middle box, half the width, holds six digits with room to spare.
    return {2 * (fm.horizontalAdvance(QStringLiteral("000000")) + 16) + 8, height};
}

void NationalIdEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void NationalIdEdit::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Each box and dash gets the new font explicitly, then the size hint and the placement are
    // redone.
    if (event->type() == QEvent::FontChange) {
        for (QLineEdit *b : m_boxes)
            b->setFont(font());
        for (QLabel *l : m_dashes)
            l->setFont(font());
        updateGeometry();
        relayout();
    }
}

void NationalIdEdit::relayout()
{
    // From the left whatever the window's direction: a fifth, a half and a seventh of the
    // width for the boxes, the dashes their own width, centred together.
    const int w = width();
    const int dash = fontMetrics().horizontalAdvance(QStringLiteral("-")) + 4;
    // For w = 350 and a dash of 10, the widths are 70, 10, 175, 10 and 50. That uses 315, so x
    // starts at 17.
    const int widths[5] = {w / 5, dash, w / 2, dash, w / 7};
    QWidget *parts[5] = {m_boxes[0], m_dashes[0], m_boxes[1], m_dashes[1], m_boxes[2]};
    int used = 0;
    for (int x : widths)
        used += x;
    // When the parts are wider than the widget, they start at 0 instead of a negative x.
    int x = std::max(0, (w - used) / 2);
    for (int i = 0; i < 5; ++i) {
        parts[i]->setGeometry(x, 0, widths[i], height());
        x += widths[i];
    }
}
