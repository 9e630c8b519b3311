#pragma once
// The backup and restore commands of the administration menu, and their windows: a modal
// progress window for a backup, and the restore window, which is the program's only window
// while it is open and starts the program again for the same user when it closes.

#include "Connection.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class BackupJob;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// "پشتيبانگيري": after the right MD_Back_Data (silent when refused), the save dialog with a
// proposed name, then the backup with its progress window and the closing message.
void runBackupCommand(QWidget *parent);

// "بازيابي": after the right MD_Restore_Data, the open dialog, the file recognised (refused
// at once when it is no backup for this engine), the question, then the restore window with
// the main window hidden.
void runRestoreCommand(QWidget *parent);

// The settings of the program's own database (the main connection's), or of `databaseName`
// on the same engine and server.
ConnectionSettings currentDatabaseSettings(const QString &databaseName = QString());

// The progress of one backup: a bar and a cancel button; closes itself when the job ends.
class BackupProgressDialog : public QDialog
{
    Q_OBJECT

public:
    BackupProgressDialog(BackupJob *job, const QString &file, QWidget *parent = nullptr);

protected:
    void reject() override; // Esc and the close box cancel the backup

private:
    BackupJob *m_job;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};

class RestoreWindow : public QWidget
{
    Q_OBJECT

public:
    // Restores `file` into the database of `database`; `mainWindow` is shown again never: the
    // program starts anew when this window closes.
    RestoreWindow(const ConnectionSettings &database, const QString &file, QWidget *parent = nullptr);
    ~RestoreWindow() override;

    // What closing does (default: start the program again as the same user, then quit).
    void setCloseAction(std::function<void()> action) { m_closeAction = std::move(action); }
    // Where the safety backup goes (tests; default: under Norvak/Back_Before_Restore).
    void setSafetyBackupPath(const QString &path);
    BackupJob *job() const { return m_job; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void startRestore();
    void restoreFinished(bool ok);
    void addLine(const QString &line);

    ConnectionSettings m_database;
    QString m_file;
    BackupJob *m_job = nullptr;
    QListWidget *m_list;
    QProgressBar *m_bar;
    QPushButton *m_restore, *m_cancel, *m_exit;
    std::function<void()> m_closeAction;
    bool m_closing = false;
};
