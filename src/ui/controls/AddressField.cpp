/*
 * A compound address input with a region code, a street code of that region and a free-text box.
 * Each code has a disabled title box and a "..." picker. Leaving a code box runs lookUp, which
 * fills its title from AD_Mantaghe or from the AD_Koche streets of the region; a region change
 * re-checks the street. id() and setId convert between the two codes and the ID_AKx key of
 * AD_Koche, and text() joins the titles with the free text. The database is used only when m_con
 * is CON and the main context is open.
 */
#include "AddressField.h"

#include "DataAccess.h"
#include "FieldKeys.h"
#include "FormFramework.h"
#include "LookupField.h"
#include "LookupPickerDialog.h"
#include "LookupQuery.h"
#include "Session.h"
#include "SqlContext.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

LookupSource regions()
{
    return {QStringLiteral("AD_Mantaghe"), QStringLiteral("ID_AM"), QStringLiteral("Name_AM"), {}};
}

// Streets are limited to those whose ID_AM equals `region`.
LookupSource streetsOf(qint64 region)
{
    return {QStringLiteral("AD_Koche"),
            QStringLiteral("ID_AK"),
            QStringLiteral("Name_AK"),
            {{QStringLiteral("ID_AM"), SqlCondition::Equal, region}}};
}

} // namespace

AddressField::AddressField(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Z_Add"));
    setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    const QString captions[2] = {QStringLiteral(":منطقه"), QStringLiteral(":خيابان")};
    for (int line = 0; line < 2; ++line) {
        m_labels[line] = new QLabel(labelText(captions[line]), this);
        m_labels[line]->setObjectName(QStringLiteral("Label_%1").arg(line));
        m_boxes[line] = new QLineEdit(this);
        m_boxes[line]->setObjectName(QStringLiteral("TxT_%1").arg(line));
        m_boxes[line]->setMaxLength(5);
        m_boxes[line]->setAlignment(Qt::AlignCenter);
        // Fixed width fits six digits plus 10 pixels, one digit more than the five allowed.
        m_boxes[line]->setFixedWidth(
            m_boxes[line]->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 10);
        makeDigitsOnly(m_boxes[line]);
        installFocusHighlight(m_boxes[line], true);
        m_titles[line] = new QLineEdit(this);
        m_titles[line]->setObjectName(QStringLiteral("TxTHesab_%1").arg(line));
        m_titles[line]->setEnabled(false);
        QPalette p = m_titles[line]->palette();
        // The disabled title keeps the active text colour, so it does not look greyed.
        p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
        m_titles[line]->setPalette(p);
        m_buttons[line] = new QPushButton(QStringLiteral("..."), this);
        m_buttons[line]->setObjectName(QStringLiteral("CmdFindB_%1").arg(line));
        // Keeps the button from becoming a dialog's default button and taking Enter.
        m_buttons[line]->setAutoDefault(false);
        // The button is as wide as it is tall.
        m_buttons[line]->setFixedWidth(m_buttons[line]->sizeHint().height());
        connect(m_buttons[line], &QPushButton::clicked, this, [this, line] { openList(line); });
        layout->addWidget(m_labels[line]);
        layout->addWidget(m_boxes[line]);
        layout->addWidget(m_titles[line], 1);
        layout->addWidget(m_buttons[line]);
    }
    m_boxes[2] = new QLineEdit(this);
    m_boxes[2]->setObjectName(QStringLiteral("TxT_2"));
    m_boxes[2]->setMaxLength(100);
    installFocusHighlight(m_boxes[2], true);
    layout->addWidget(m_boxes[2], 2);
    // The buttons are filtered too, so Escape and F4 reach handleKey with index -1.
    for (QWidget *w : {static_cast<QWidget *>(m_boxes[0]), static_cast<QWidget *>(m_boxes[1]),
                       static_cast<QWidget *>(m_boxes[2]), static_cast<QWidget *>(m_buttons[0]),
                       static_cast<QWidget *>(m_buttons[1])})
        w->installEventFilter(this);
    setTabOrder(m_boxes[0], m_boxes[1]);
    setTabOrder(m_boxes[1], m_boxes[2]);
    setFocusProxy(m_boxes[0]);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool AddressField::connected() const
{
    return m_con.compare(QLatin1String("CON"), Qt::CaseInsensitive) == 0 && SqlContext::main().isOpen();
}

QVariant AddressField::id() const
{
    // An empty street title means no looked-up street, and the result is then a null QVariant.
    if (m_titles[1]->text().isEmpty() || !connected())
        return {};
    return queryValue(QStringLiteral("SELECT ID_AKx FROM AD_Koche WHERE ID_AM = ? AND ID_AK = ?"),
                      {codeValue(m_boxes[0]->text()), codeValue(m_boxes[1]->text())});
}

void AddressField::setId(const QVariant &streetRow)
{
    // Invalid, null or blank keys, or no connection, clear all boxes, the free text included.
    if (!streetRow.isValid() || streetRow.isNull() || streetRow.toString().trimmed().isEmpty() ||
        !connected()) {
        clear();
        return;
    }
    // As called here, ID_AM comes back as the result and ID_AK through `street`.
    QVariant street;
    const QVariant region =
        queryRow(QStringLiteral("SELECT ID_AM, ID_AK FROM AD_Koche WHERE ID_AKx = ?"), {streetRow}, &street);
    m_boxes[0]->setText(region.toString());
    m_boxes[1]->setText(street.toString());
    // lookUp(0) already re-runs lookUp(1) whenever box 1 holds text.
    lookUp(0);
    lookUp(1);
}

QString AddressField::text() const
{
    // Without a street title the text is empty even when region and free text are set; otherwise
    // it reads "region - street" with " - free text" appended when the free text is not blank.
    if (m_titles[1]->text().isEmpty())
        return {};
    QString t = m_titles[0]->text() + QStringLiteral(" - ") + m_titles[1]->text();
    if (!freeText().isEmpty())
        t += QStringLiteral(" - ") + freeText();
    return t;
}

QString AddressField::freeText() const
{
    return m_boxes[2]->text().trimmed();
}

void AddressField::setFreeText(const QString &text)
{
    m_boxes[2]->setText(text);
}

QFont AddressField::titleFont() const
{
    return m_titles[0]->font();
}

void AddressField::setTitleFont(const QFont &font)
{
    for (QLineEdit *t : m_titles)
        t->setFont(font);
}

int AddressField::borderStyle() const
{
    // Any frame shape other than NoFrame reads as 1.
    return frameShape() == QFrame::NoFrame ? 0 : 1;
}

void AddressField::setBorderStyle(int style)
{
    setFrameStyle(style == 0 ? QFrame::NoFrame : QFrame::Box | QFrame::Plain);
}

void AddressField::clear()
{
    for (QLineEdit *b : m_boxes)
        b->clear();
    for (QLineEdit *t : m_titles)
        t->clear();
}

void AddressField::lookUp(int line)
{
    // A code of zero or below clears both box and title.
    const qint64 code = codeValue(m_boxes[line]->text());
    if (code <= 0) {
        m_boxes[line]->clear();
        m_titles[line]->clear();
    } else if (!connected()) {
        // Without a connection the typed code stays and only the title clears.
        m_titles[line]->clear();
    } else {
        const qint64 region = codeValue(m_boxes[0]->text());
        // The street is looked up under the region now in box 0.
        m_titles[line]->setText(lookupTitle(line == 0 ? regions() : streetsOf(region), code).toString());
    }
    // A street is a street of its region: another region may not have it.
    if (line == 0 && !m_boxes[1]->text().isEmpty())
        lookUp(1);
}

void AddressField::openList(int line)
{
    // The street list needs a looked-up region first.
    if (!connected() || (line == 1 && m_titles[0]->text().isEmpty()))
        return;
    const qint64 region = codeValue(m_boxes[0]->text());
    LookupPickerDialog picker(line == 0 ? regions() : streetsOf(region),
                              line == 0 ? QStringLiteral("منطقه") : QStringLiteral("خيابان"),
                              line == 0 ? 0 : region, window());
    if (picker.exec() == QDialog::Accepted) {
        m_boxes[line]->setText(QString::number(picker.chosenCode()));
        lookUp(line);
        // After a pick, focus moves on: region to street, street to free text.
        focusBox(line + 1);
    }
}

void AddressField::focusBox(int index)
{
    if (index >= 0 && index < 3)
        m_boxes[index]->setFocus(Qt::OtherFocusReason);
}

bool AddressField::handleKey(int index, int key, Qt::KeyboardModifiers modifiers)
{
    // Combinations with Ctrl, Alt or Meta pass through; eventFilter has already stripped Shift and
    // keypad, so Shift+Tab arrives here as Backtab alone.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key) {
    case Qt::Key_Escape:
        runFormExitOrCancel(this);
        return true;
    // F4 opens the region list from any filtered widget, the buttons included.
    case Qt::Key_F4:
        openList(0);
        return true;
    case Qt::Key_Tab:
        // Tab from the free text or from a button is left to Qt.
        if (index < 0 || index >= 2)
            return false;
        focusBox(index + 1);
        return true;
    case Qt::Key_Backtab:
        if (index <= 0)
            return false;
        focusBox(index - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a button is left to the button.
        if (index < 0)
            return false;
        // Enter on the free text ends the entry; on an empty code box it opens that list;
        // otherwise focus moves on.
        if (index == 2)
            emit entryDone();
        else if (m_boxes[index]->text().isEmpty())
            openList(index);
        else
            focusBox(index + 1);
        return true;
    default:
        return false;
    }
}

bool AddressField::eventFilter(QObject *watched, QEvent *event)
{
    // Stays -1 for the two buttons.
    int index = -1;
    for (int i = 0; i < 3; ++i)
        if (watched == m_boxes[i])
            index = i;
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (handleKey(index, k->key(), k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)))
            return true;
    } else if (event->type() == QEvent::FocusOut && index >= 0 && index < 2) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost to another window, such as the picker dialog, or to a popup does not run
        // lookUp.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            lookUp(index);
    }
    // Events not consumed by handleKey continue to the base filter.
    return QFrame::eventFilter(watched, event);
}
