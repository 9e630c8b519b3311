/*
 * Builds the eighteen shortcut buttons in two frames of nine and runs them. Each button keeps its
 * title, number and command name in dynamic properties set by setButton, and fitFace rebuilds its
 * text from these whenever its size, style or font changes. loadShortcuts empties every button and
 * then fills those that have a stored row. A click runs the command through openCommand, a right
 * click opens the shared menu for that button's number, and digit keys on a focused bar click
 * buttons 0 to 9.
 */
#include "ShortcutBar.h"

#include "CommandOpener.h"
#include "Rights.h"
#include "Session.h"
#include "ShortcutEditDialog.h"
#include "Shortcuts.h"
#include "UiHooks.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSizePolicy>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
const char *const TagProperty = "Tag";
const char *const TitleProperty = "Caption";
const char *const NumberProperty = "Number";

// A title longer than its button is shortened, never the number after it.
void fitFace(QPushButton *button)
{
    // An empty title gives a blank face, without the number.
    const QString title = button->property(TitleProperty).toString();
    if (title.isEmpty()) {
        button->setText(QString());
        return;
    }
    const QString suffix = QLatin1Char('-') + QString::number(button->property(NumberProperty).toInt());
    QStyleOptionButton option;
    option.initFrom(button);
    // Room is the contents width less 4 pixels; the title is elided into what the suffix leaves,
    // so title Invoices on button 12 shows as much of Invoices as fits before -12.
    const int room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() - 4;
    const QFontMetrics metrics(button->font());
    button->setText(
        metrics.elidedText(title, Qt::ElideRight, qMax(0, room - metrics.horizontalAdvance(suffix))) +
        suffix);
}
} // namespace

ShortcutBar::ShortcutBar(QWidget *owner) : QObject(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("ShortcutBar"));
    for (int b = 0; b < 2; ++b) {
        auto *bar = new QFrame(owner);
        bar->setObjectName(QStringLiteral("MDI_SCT_%1").arg(b));
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(4, 3, 4, 3);
        row->setSpacing(4);
        for (int i = 0; i < ButtonsPerBar; ++i) {
            // Numbers run on across the bars: bar 1, place 3 is button 12.
            const int number = b * ButtonsPerBar + i;
            auto *button = new QPushButton(bar);
            button->setObjectName(QStringLiteral("Cmd_SC_%1").arg(number));
            button->setAutoDefault(false);
            // Equal widths whatever the titles: a bar is nine equal places.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            button->setMinimumWidth(40);
            button->setContextMenuPolicy(Qt::CustomContextMenu);
            // The lambdas capture only the number, so clicks and menus go through button(number)
            // and its current properties rather than a command stored at construction.
            connect(button, &QPushButton::clicked, this, [this, number] { runButton(number); });
            connect(
                button, &QWidget::customContextMenuRequested, this,
                [this, number, button](const QPoint &pos) { showMenu(number, button->mapToGlobal(pos)); });
            // The filter refits the face on resize and catches digit keys while a button has
            // focus.
            button->installEventFilter(this);
            row->addWidget(button, 1);
            m_buttons[size_t(number)] = button;
        }
        // The bar takes the focus for its digit keys through its first button.
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->setFocusProxy(m_buttons[size_t(b * ButtonsPerBar)]);
        bar->installEventFilter(this);
        m_bars[size_t(b)] = bar;
    }

    m_menu = new QMenu(owner);
    m_menu->setObjectName(QStringLiteral("CMD_SC_MNU"));
    QAction *edit = m_menu->addAction(QStringLiteral("اصلاح ميانبر"));
    edit->setObjectName(QStringLiteral("MNU_CMD_Edit"));
    QAction *remove = m_menu->addAction(QStringLiteral("حذف ميانبر"));
    remove->setObjectName(QStringLiteral("MNU_CMD_Delte"));
    connect(edit, &QAction::triggered, this, &ShortcutBar::editMenuShortcut);
    connect(remove, &QAction::triggered, this, &ShortcutBar::deleteMenuShortcut);
}

QPushButton *ShortcutBar::button(int number) const
{
    // Any number outside 0 to 17 gives null, which every caller of button() checks.
    return number >= 0 && number < ButtonCount ? m_buttons[size_t(number)] : nullptr;
}

void ShortcutBar::setButton(QPushButton *button, int number, const QString &title, const QString &toolTip,
                            const QString &command)
{
    if (!button)
        return;
    button->setProperty(TitleProperty, title);
    button->setProperty(NumberProperty, number);
    button->setToolTip(toolTip);
    button->setProperty(TagProperty, command);
    fitFace(button);
}

QString ShortcutBar::buttonFace(const QPushButton *button)
{
    const QString title = button ? button->property(TitleProperty).toString() : QString();
    // The number comes from the property, so it matches the number fitFace shows.
    return title.isEmpty() ? QString()
                           : title + QLatin1Char('-') + button->property(NumberProperty).toString();
}

QString ShortcutBar::buttonCommand(const QPushButton *button)
{
    return button ? button->property(TagProperty).toString() : QString();
}

void ShortcutBar::loadShortcuts()
{
    // Every button is emptied first, so one without a row ends blank; rows whose number is out of
    // range are skipped, and with two rows for one number the later one wins.
    for (int i = 0; i < ButtonCount; ++i)
        setButton(m_buttons[size_t(i)], i, QString(), QString(), QString());
    for (const Shortcuts::Entry &e : Shortcuts(CurrentUser::id).load())
        if (QPushButton *b = button(e.number))
            setButton(b, e.number, e.title, e.toolTip, e.command);
}

void ShortcutBar::runButton(int number)
{
    const QString command = buttonCommand(button(number));
    if (!command.isEmpty())
        openCommand(command);
}

void ShortcutBar::showMenu(int number, const QPoint &globalPos)
{
    // The right is checked at each right click; m_menuNumber is set before popup so the menu
    // actions act on this button.
    if (!Shortcuts(CurrentUser::id).mayManage() || !button(number))
        return;
    m_menuNumber = number;
    m_menu->popup(globalPos);
}

void ShortcutBar::editMenuShortcut()
{
    // The editor updates the button itself after a save.
    if (QPushButton *b = button(m_menuNumber))
        ShortcutEditDialog::editShortcut(m_menuNumber, b, m_owner);
}

void ShortcutBar::deleteMenuShortcut()
{
    QPushButton *b = button(m_menuNumber);
    // An empty button has nothing to delete and shows no question.
    if (!b || buttonFace(b).isEmpty())
        return;
    if (messageBox(QStringLiteral("آيا مايل به حذف ميانبر هستيد؟"), 2, QStringLiteral("ميانبر")) != 6)
        return;
    // The button empties only once its row is gone.
    if (Shortcuts(CurrentUser::id).remove(m_menuNumber))
        setButton(b, m_menuNumber, QString(), QString(), QString());
}

bool ShortcutBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange) {
        if (auto *b = qobject_cast<QPushButton *>(watched))
            fitFace(b);
        // Returning false lets the button still handle its own resize, style and font events.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Keypad and Shift are ignored, so numeric keypad digits count too, while any other
        // modifier lets the key pass; digit d clicks button d, so 9 reaches the first button of
        // the lower bar, and the key is consumed.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        // Persian digits from a system layout count as their Latin twins.
        if (mods == Qt::NoModifier && k->text().size() == 1 && k->text().at(0).isDigit()) {
            const int digit = k->text().at(0).digitValue();
            if (digit >= 0 && digit <= 9) {
                m_buttons[size_t(digit)]->click();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
