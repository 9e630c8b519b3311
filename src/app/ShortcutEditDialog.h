#pragma once
// The editor of one shortcut button: the command from the catalogue, its title and its
// description, saved as the user's User_SC row for that button.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class ShortcutEditDialog : public QDialog
{
    Q_OBJECT
public:
    // `button` shows the shortcut number `number`; it is updated when the row is saved.
    ShortcutEditDialog(int number, QPushButton *button, QWidget *parent = nullptr);

    // Opens the editor modally over `owner`; true when the shortcut was saved.
    static bool editShortcut(int number, QPushButton *button, QWidget *owner);

    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commandChosen(int index);

    int m_number;
    QPushButton *m_button;
    QComboBox *m_command;
    QLineEdit *m_title;
    QLineEdit *m_tip;
    QPushButton *m_save;
    QPushButton *m_exit;
};
