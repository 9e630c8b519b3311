#include "SolarDateEdit.h"

#include "DateBox.h"
#include "DateRules.h"
#include "DateTexts.h"
#include "Session.h"
#include "SolarCalendar.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFrame>

namespace {
QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}
} // namespace

SolarDateEdit::SolarDateEdit(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Z_Date"));
    setFocusPolicy(Qt::NoFocus);
    // A date never needs more room than its ten characters; forms must not stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    const int lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        m_boxes[i] = new DateBox(this, i, lengths[i]);
        m_boxes[i]->setLayoutDirection(Qt::RightToLeft);
        connect(m_boxes[i], &QLineEdit::textChanged, this, [this, i] { boxChanged(m_boxes[i]); });
    }
    for (int i = 0; i < 2; ++i) {
        m_slashes[i] = new QLabel(QStringLiteral("/"), this);
        m_slashes[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        m_slashes[i]->setAlignment(Qt::AlignCenter);
    }
    // Tab walks the boxes year, month, day whatever the window's direction.
    setTabOrder(m_boxes[0], m_boxes[1]);
    setTabOrder(m_boxes[1], m_boxes[2]);
    setFocusProxy(m_boxes[0]);
    setText(Session::today.isEmpty() ? padDateText(solarHijriText(clockToday())) : Session::today);
}

QLineEdit *SolarDateEdit::box(int index) const
{
    return index >= 0 && index < 3 ? m_boxes[index] : nullptr;
}

QString SolarDateEdit::text() const
{
    return m_boxes[0]->text() + QLatin1Char('/') + m_boxes[1]->text() + QLatin1Char('/') + m_boxes[2]->text();
}

void SolarDateEdit::setText(const QString &date)
{
    // Setting from code is not typing: it never moves the focus.
    m_settingText = true;
    // Split at the slashes, so that "1405/9/2" reads day 2; a text without them is read by
    // position.
    const QStringList parts = date.split(QLatin1Char('/'));
    const bool split = parts.size() == 3;
    m_boxes[0]->setText(padded(leadingNumber(split ? QStringView(parts[0]) : QStringView(date).left(4)), 4));
    m_boxes[1]->setText(
        padded(leadingNumber(split ? QStringView(parts[1]) : QStringView(date).mid(5, 2)), 2));
    m_boxes[2]->setText(padded(leadingNumber(split ? QStringView(parts[2]) : QStringView(date).right(2)), 2));
    if (leadingNumber(m_boxes[0]->text()) < MinDateYear)
        m_boxes[0]->setText(QString::number(currentSolarYear()));
    if (leadingNumber(m_boxes[1]->text()) < 1)
        m_boxes[1]->setText(QStringLiteral("01"));
    if (leadingNumber(m_boxes[2]->text()) < 1)
        m_boxes[2]->setText(QStringLiteral("01"));
    keepDayInMonth();
    m_settingText = false;
}

void SolarDateEdit::boxChanged(DateBox *box)
{
    const int value = leadingNumber(box->text());
    // The corrected text is itself a change: the nested call runs the rest of the rules.
    if (box->index() == 1 && value > 12) {
        box->setText(QStringLiteral("12"));
        box->selectAll();
        return;
    }
    if (box->index() == 2 && value > 31) {
        box->setText(QStringLiteral("01"));
        box->selectAll();
        return;
    }
    if (m_hasFocus && !m_settingText && box->index() < 2 && box->text().size() >= box->maxLength() &&
        m_boxes[box->index() + 1]->isEnabled())
        focusBox(box->index() + 1);
    emit Change();
}

void SolarDateEdit::boxEnter(DateBox *box)
{
    if (box->index() < 2)
        focusBox(box->index() + 1);
    else
        emit entryDone();
}

void SolarDateEdit::boxEntered(DateBox *box)
{
    m_hasFocus = true;
    // In the year box the century usually stands: typing replaces the last two digits.
    if (box->index() == 0) {
        m_yearTyped.clear();
        m_yearTypedOnly = true;
        const int length = int(box->text().size());
        if (length > 2)
            box->setSelection(2, length - 2);
        else
            box->setCursorPosition(length);
    } else {
        box->selectAll();
    }
}

void SolarDateEdit::boxLeft(DateBox *box)
{
    // Cleared before the completion, so that a completed year does not pull the focus back
    // from wherever the user sent it.
    m_hasFocus = false;
    const QString typed = box->text();
    // Digits typed over the selected end of the year are the year the clerk means ("99" is
    // 1399, not 1499), however the box was entered.
    const QString year = m_yearTypedOnly && !m_yearTyped.isEmpty() ? m_yearTyped : typed;
    const QString completed =
        box->index() == 0 ? completeYear(year, currentSolarYear()) : completeMonthDay(typed);
    if (completed != typed)
        box->setText(completed);
    keepDayInMonth();
}

void SolarDateEdit::yearDigitTyped(QChar digit)
{
    if (m_yearTypedOnly)
        m_yearTyped.append(digit);
}

void SolarDateEdit::yearEdited()
{
    m_yearTypedOnly = false;
}

void SolarDateEdit::keepDayInMonth()
{
    const int length = solarMonthLength(leadingNumber(m_boxes[0]->text()), leadingNumber(m_boxes[1]->text()));
    if (m_boxes[0]->text().size() == 4 && length > 0 && leadingNumber(m_boxes[2]->text()) > length) {
        const bool selected = m_boxes[2]->hasSelectedText();
        m_boxes[2]->setText(QString::number(length));
        if (selected)
            m_boxes[2]->selectAll();
    }
}

void SolarDateEdit::stepBox(DateBox *box, int step)
{
    // The boxes stand year, month, day from the left in every window direction.
    const int index = box->index() + step;
    if (index >= 0 && index < 3)
        focusBox(index);
}

void SolarDateEdit::focusBox(int index)
{
    m_boxes[index]->setFocus(Qt::OtherFocusReason);
}

QList<QWidget *> SolarDateEdit::boxes() const
{
    return {m_boxes[0], m_boxes[1], m_boxes[2]};
}

QColor SolarDateEdit::backColor() const
{
    return boxesColor(boxes(), QPalette::Base);
}

void SolarDateEdit::setBackColor(const QColor &color)
{
    setBoxesColor(boxes(), QPalette::Base, color);
    update();
}

QColor SolarDateEdit::foreColor() const
{
    return boxesColor(boxes(), QPalette::Text);
}

void SolarDateEdit::setForeColor(const QColor &color)
{
    setBoxesColor(boxes(), QPalette::Text, color);
}

bool SolarDateEdit::rightToLeft() const
{
    return m_boxes[0]->layoutDirection() == Qt::RightToLeft;
}

void SolarDateEdit::setRightToLeft(bool on)
{
    for (DateBox *b : m_boxes)
        b->setLayoutDirection(on ? Qt::RightToLeft : Qt::LeftToRight);
}

int SolarDateEdit::frameWidth() const
{
    QStyleOptionFrame option;
    option.initFrom(this);
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
}

QSize SolarDateEdit::sizeHint() const
{
    const QFontMetrics fm(font());
    const int pad = 2 * frameWidth();
    const int yearWidth = fm.horizontalAdvance(QStringLiteral("0000")) + 10;
    const int dayWidth = fm.horizontalAdvance(QStringLiteral("00")) + 10;
    const int slash = fm.horizontalAdvance(QStringLiteral("/")) + 4;
    // The year box gets two fifths and the others one fifth each; the slashes fit in the rest.
    const int inner = std::max({yearWidth * 5 / 2, dayWidth * 5, slash * 10});
    const int height = std::max(m_boxes[0]->sizeHint().height(), fm.height() + 6);
    return {inner + pad, height + pad};
}

QSize SolarDateEdit::minimumSizeHint() const
{
    return sizeHint();
}

void SolarDateEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SolarDateEdit::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        relayout();
    }
}

void SolarDateEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = frameWidth();
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.palette.setColor(QPalette::Base, backColor());
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
}

void SolarDateEdit::relayout()
{
    // Placed by hand: a layout would mirror the boxes in a right-to-left window.
    const int fw = frameWidth();
    const QRect inner = rect().adjusted(fw, fw, -fw, -fw);
    const int slash = fontMetrics().horizontalAdvance(QStringLiteral("/")) + 4;
    const int yearWidth = inner.width() * 2 / 5;
    const int dayWidth = inner.width() / 5;
    const int used = yearWidth + 2 * dayWidth + 2 * slash;
    int x = inner.left() + std::max(0, (inner.width() - used) / 2);
    const int widths[5] = {yearWidth, slash, dayWidth, slash, dayWidth};
    QWidget *parts[5] = {m_boxes[0], m_slashes[0], m_boxes[1], m_slashes[1], m_boxes[2]};
    for (int i = 0; i < 5; ++i) {
        parts[i]->setGeometry(x, inner.top(), widths[i], inner.height());
        x += widths[i];
    }
}
