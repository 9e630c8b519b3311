#pragma once
// The program settings window frm_D_Setting: the organisation's name, address and logo, the
// captions of the letters' extra fields and where attachments are kept. It has no modes: its
// fields are always open, Save stores the settings row and closes, Exit closes.

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ProgramSettingsForm : public QDialog
{
    Q_OBJECT

public:
    explicit ProgramSettingsForm(QWidget *parent = nullptr);

    // Refused when the picture folder is ticked but unusable; closes when stored.
    void save();
    // The picture chooser; a chosen file that is no readable picture keeps the logo shown.
    void chooseLogo();
    void removeLogo();

    // Whether Save stored the settings (the window then closed).
    bool wasSaved() const { return m_saved; }
    // The logo's bytes as they will be stored; empty when there is none.
    QByteArray logo() const { return m_logo; }

    inline static const QString BadFolderMessage =
        QStringLiteral("مسير تصاوير صحيح نيست، لطفا مسير درست وارد نمائيد");

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void showLogo();

    QList<QLineEdit *> m_txt;
    QLabel *m_logoBox;
    QCheckBox *m_inFolder;
    QPushButton *m_chooseLogo;
    QPushButton *m_removeLogo;
    QPushButton *m_cmdSave;
    QByteArray m_logo;
    QString m_lastLogoFile;
    bool m_saved = false;
};

// Opens the settings window modally over `owner` after the rights check of frm_D_Setting;
// true when the settings were saved (Session:: holds them already).
bool openProgramSettings(QWidget *owner);
