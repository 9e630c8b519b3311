#pragma once
// The eighteen personal shortcut buttons of the main window: nine on the bar above the
// picture (MDI_SCT_0: Cmd_SC_0..8) and nine below it (MDI_SCT_1: Cmd_SC_9..17), one
// User_SC row per user and button, the context menu CMD_SC_MNU and the digit keys.

#include <QObject>
#include <QString>
#include <array>

class QFrame;
class QMenu;
class QPoint;
class QPushButton;
class QWidget;

class ShortcutBar : public QObject
{
    Q_OBJECT
public:
    static constexpr int ButtonCount = 18;
    static constexpr int ButtonsPerBar = 9;

    // Builds both bars as children of `owner` (the main window lays them out).
    explicit ShortcutBar(QWidget *owner);

    QFrame *bar(int which) const { return m_bars[size_t(which)]; }
    QPushButton *button(int number) const;
    QMenu *menu() const { return m_menu; }
    // The button the context menu was opened for (-1 before).
    int menuButton() const { return m_menuNumber; }

    // Fills the buttons from the current user's rows; each row goes to the button of its
    // own Index_Sc. Failures leave the bars as far as they were filled.
    void loadShortcuts();

    // Runs the command of button `number` (nothing for an empty button).
    void runButton(int number);
    // Right mouse button: the menu, for users who manage their shortcuts.
    void showMenu(int number, const QPoint &globalPos);
    void editMenuShortcut();
    void deleteMenuShortcut();

    // A button's face: title, "-" and the number; the tooltip; the command name as its tag.
    static void setButton(QPushButton *button, int number, const QString &title, const QString &toolTip,
                          const QString &command);
    static QString buttonCommand(const QPushButton *button);
    // The whole face (title, "-", number); the button shortens the title when it lacks room.
    static QString buttonFace(const QPushButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::array<QFrame *, 2> m_bars{};
    std::array<QPushButton *, ButtonCount> m_buttons{};
    QMenu *m_menu;
    QWidget *m_owner;
    int m_menuNumber = -1;
};
