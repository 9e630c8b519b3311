#pragma once
// The program's main window: a backdrop with the menus, the two shortcut bars, a
// background picture and the status bar. Every other window opens modally above it.

#include <QMainWindow>

class QAction;
class QLabel;
class QTimer;
class ShortcutBar;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    ShortcutBar *shortcuts() const { return m_shortcuts; }

    // The caption: the program's title and the organisation's name (Session::companyName).
    void refreshCaption();

    // "پوسته": asks for a skin number 1 to 12 and applies it.
    void chooseSkin();
    // The skin command with the input box's answer (a null text: cancelled).
    void applySkinAnswer(const QString &answer);
    // The skin index (0..11) an answer chooses; -1 keeps the present skin.
    static int skinFromAnswer(const QString &answer);
    // "تصوير زمينه" and "حذف تصوير زمينه".
    void chooseBackground();
    void removeBackground();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildStatusBar();
    void writeDate(const QString &date, const QString &dateText);
    bool loadBackground(const QString &path);
    QString askText(const QString &prompt, const QString &proposal);

    ShortcutBar *m_shortcuts;
    QWidget *m_picture;
    QLabel *m_image;
    QLabel *m_panelDate;
    QLabel *m_panelUser;
    QLabel *m_panelLongDate;
    QLabel *m_panelClock;
    QTimer *m_clock;
};
