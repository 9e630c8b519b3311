#pragma once
// The dialog that writes Setting.Inf on a workstation that has none.

#include "SettingsFile.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class ServerSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // `proposal` fills the boxes: the defaults on a first start, the stored server and user
    // when the server refused them.
    explicit ServerSettingsDialog(const SettingFile &proposal = defaultSettings(), QWidget *parent = nullptr);

    // Shows the dialog modally; true when Setting.Inf was saved, false for "خروج".
    static bool showModal(const SettingFile &proposal = defaultSettings());

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();
    void engineChanged(int index);

    QComboBox *m_server;
    QComboBox *m_engine;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_dataPath;
    QPushButton *m_save;
    QPushButton *m_exit;
    QString m_defaultServer;
};
