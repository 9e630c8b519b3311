/*
 * A caption, a code box, a read-only title and a list button in one frame, laid out by relayout
 * from the right. Codes are read with codeValue. lookUp turns the code into a title through
 * findTitle, and openList takes a code from showList. Keys from the code box and the button go
 * through the event filter to handleKey. Enter, F4 and a focus-out from the code box all end in
 * lookUp, so the title follows the code.
 */
#include "LookupField.h"

#include "FieldKeys.h"
#include "FormFramework.h"
#include "PersianText.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

qint64 codeValue(const QString &text)
{
    // Surrounding spaces go, and the digits are made Latin before reading.
    const QString folded = latinDigits(text.trimmed());
    qint64 value = 0;
    for (const QChar c : folded) {
        // Reading stops at the first non-digit: "12ab" is 12, and "ab" is 0.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // Longer than any code: read as none rather than overflow.
        if (value > 99999999999LL)
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

LookupField::LookupField(QWidget *parent) : QFrame(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    m_caption = new QLabel(labelText(m_captionText), this);
    m_caption->setObjectName(QStringLiteral("Label1"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("TxT_0"));
    m_code->setMaxLength(7);
    m_code->setAlignment(Qt::AlignCenter);
    makeDigitsOnly(m_code);
    installFocusHighlight(m_code, true);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("TxTHesab"));
    // Disabled, so the title cannot be typed into or focused.
    m_title->setEnabled(false);
    // Disabled, yet the title must read as clearly as any text.
    QPalette p = m_title->palette();
    // The active text colour is copied into the disabled role.
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    m_title->setPalette(p);
    m_button = new QPushButton(QStringLiteral("..."), this);
    m_button->setObjectName(QStringLiteral("CmdFindB_0"));
    // Not auto-default, so Enter in a dialog does not press the button.
    m_button->setAutoDefault(false);
    connect(m_button, &QPushButton::clicked, this, &LookupField::openList);
    m_code->installEventFilter(this);
    m_button->installEventFilter(this);
    setFocusProxy(m_code);
    setFocusPolicy(Qt::StrongFocus);
    setTabOrder(m_code, m_button);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString LookupField::caption() const
{
    return m_captionText;
}

void LookupField::setCaption(const QString &caption)
{
    m_captionText = caption;
    m_caption->setText(labelText(caption));
    updateGeometry();
    relayout();
}

QString LookupField::listCaption() const
{
    // Colons at either end are dropped: " :منطقه: " gives "منطقه".
    QString c = caption().trimmed();
    while (c.startsWith(QLatin1Char(':')))
        c.remove(0, 1);
    while (c.endsWith(QLatin1Char(':')))
        c.chop(1);
    return c.trimmed();
}

QString LookupField::id() const
{
    return m_code->text();
}

void LookupField::setId(const QString &code)
{
    const qint64 value = codeValue(code);
    // An unreadable or zero code empties the box, and lookUp then clears the title too.
    m_code->setText(value > 0 ? QString::number(value) : QString());
    lookUp();
}

QString LookupField::text() const
{
    return m_title->text();
}

void LookupField::setText(const QString &title)
{
    m_title->setText(title);
}

QFont LookupField::titleFont() const
{
    return m_title->font();
}

void LookupField::setTitleFont(const QFont &font)
{
    m_title->setFont(font);
}

int LookupField::borderStyle() const
{
    return frameShape() == QFrame::NoFrame ? 0 : 1;
}

void LookupField::setBorderStyle(int style)
{
    setFrameStyle(style == 0 ? QFrame::NoFrame : QFrame::Box | QFrame::Plain);
    relayout();
}

void LookupField::clear()
{
    m_code->clear();
    m_title->clear();
}

void LookupField::lookUp()
{
    const qint64 value = codeValue(m_code->text());
    // A code that reads as 0 or less, such as "abc", empties both boxes.
    if (value <= 0) {
        clear();
        return;
    }
    m_title->setText(findTitle(value).toString());
}

void LookupField::openList()
{
    const qint64 code = showList();
    // Zero or less from showList means nothing was picked: the code stays as it was and entryDone
    // is not sent.
    if (code <= 0)
        return;
    m_code->setText(QString::number(code));
    lookUp();
    emit entryDone();
}

bool LookupField::handleKey(QWidget *part, int key, Qt::KeyboardModifiers modifiers)
{
    // Keys with Ctrl, Alt or Meta are left to the box and the window; the keypad flag is stripped
    // beforehand, so keypad Enter counts as Enter.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the button is left to the button itself.
        if (part != m_code)
            return false;
        // An empty code opens the list; otherwise entryDone follows the lookUp, even when no title
        // was found.
        if (m_code->text().isEmpty()) {
            openList();
        } else {
            lookUp();
            emit entryDone();
        }
        return true;
    case Qt::Key_F4:
        openList();
        return true;
    case Qt::Key_Escape:
        runFormExitOrCancel(this);
        return true;
    default:
        return false;
    }
}

bool LookupField::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (handleKey(static_cast<QWidget *>(watched), k->key(), k->modifiers() & ~Qt::KeypadModifier))
            return true;
    } else if (event->type() == QEvent::FocusOut && watched == m_code) {
        // The list window or a context menu taking the focus does not leave the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Only a real leave of the code box looks the code up again.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            lookUp();
    }
    return QFrame::eventFilter(watched, event);
}

QSize LookupField::sizeHint() const
{
    const QFontMetrics fm(m_code->font());
    const int height = m_code->sizeHint().height() + 2 * frameWidth();
    // Room for the caption, seven code digits, sixteen wide letters of title, a square button and
    // the gaps.
    const int width = m_caption->sizeHint().width() + fm.horizontalAdvance(QStringLiteral("0000000")) + 16 +
                      fm.horizontalAdvance(QLatin1Char('M')) * 16 + m_button->sizeHint().height() + 12 +
                      2 * frameWidth();
    return {width, height};
}

QSize LookupField::minimumSizeHint() const
{
    const QFontMetrics fm(m_code->font());
    return {m_caption->sizeHint().width() + fm.horizontalAdvance(QStringLiteral("0000")) + 40,
            m_code->sizeHint().height() + 2 * frameWidth()};
}

void LookupField::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    relayout();
}

void LookupField::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        relayout();
    }
}

void LookupField::relayout()
{
    // Placed by hand, from the right whatever the window's direction: the caption and the
    // button take their own widths; of the rest the code box takes a fifth and the title
    // three quarters.
    const QRect r = contentsRect();
    const int gap = 3;
    // Example: width 300, caption 50, button 24, gap 3: rest is 300-50-24-9 = 217, the code gets
    // 43 and the title 217-43-3 = 171.
    const int boxHeight = std::min(r.height(), m_code->sizeHint().height());
    const int top = r.top() + (r.height() - boxHeight) / 2;
    const int captionWidth = m_caption->sizeHint().width();
    const int buttonWidth =
        std::max(boxHeight, m_button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 10);
    const int rest = std::max(0, r.width() - captionWidth - buttonWidth - 3 * gap);
    int codeWidth = rest * 20 / 100;
    int titleWidth = rest - codeWidth - gap;
    // Below 20 pixels for the code (rest under 100) the code takes all of rest and the title is
    // hidden.
    if (codeWidth < 20) {
        titleWidth = 0;
        codeWidth = rest;
    }
    // Positions run leftwards from the right edge: caption, then code, then title. The button is
    // pinned to the left edge.
    int x = r.right() + 1 - captionWidth;
    m_caption->setGeometry(x, top, captionWidth, boxHeight);
    x -= gap + codeWidth;
    m_code->setGeometry(x, top, codeWidth, boxHeight);
    m_title->setVisible(titleWidth > 0);
    x -= gap + titleWidth;
    m_title->setGeometry(x, top, titleWidth, boxHeight);
    m_button->setGeometry(r.left(), top, buttonWidth, boxHeight);
}
