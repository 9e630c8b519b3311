#pragma once
// Backing the database up into a file and restoring it from one, on either engine, with a
// progress in percent and a cancel that leaves nothing behind.
//
// SQLite: the online backup API on a connection of its own, page by page in a worker thread
// (a consistent copy while the program goes on working). PostgreSQL: pg_dump in its custom
// format and pg_restore of the server's major version, started with argument lists; the
// password reaches them in a private passfile named in their environment, never on a
// command line.
//
// A restore first recognises the file by its first bytes (a backup of the other engine, or
// no backup at all, is refused before anything is touched), then makes a safety backup of
// the current database (no restore without it), then restores into a new file or database
// and only then puts that in the old one's place; a failure on the way leaves the previous
// database as it was.

#include "Connection.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct SqliteCopy;
class QThread;
class QTimer;

class BackupJob : public QObject
{
    Q_OBJECT

public:
    explicit BackupJob(const ConnectionSettings &database, QObject *parent = nullptr);
    ~BackupJob() override;

    // Connections to the database that a restore closes before the restored one takes its
    // place (the program's main connection, say); they are not opened again.
    void setConnectionsToRelease(const QStringList &names) { m_release = names; }
    // Where the safety backup goes (default: safetyBackupPath with the current time).
    void setSafetyBackupPath(const QString &path) { m_safetyPath = path; }

    // Both return at once; finished() follows.
    void startBackup(const QString &file);
    void startRestore(const QString &file);
    void cancel();
    bool isRunning() const { return m_running; }
    // Runs an event loop until the job has finished; its success.
    bool waitForFinished();

    bool succeeded() const { return m_succeeded; }
    bool wasCancelled() const { return m_cancelled; }
    // The Persian sentence for the user, and the engine's or tool's own words.
    QString failureText() const { return m_failureText; }
    QString failureDetail() const { return m_failureDetail; }
    QString safetyBackupFile() const { return m_safetyPath; }
    // Seconds the restore itself took (after the safety backup).
    double restoreSeconds() const { return m_restoreSeconds; }

signals:
    void progressChanged(int percent);
    void finished(bool ok);

private:
    enum class Phase { Idle, Backup, Safety, Restore };

    void fail(const QString &text, const QString &detail = QString());
    void succeed();
    void setProgress(int phasePercent);

    // The copy of the current database into `file` (the safety backup too).
    void beginBackup(const QString &file);
    void backupDone(bool ok, const QString &detail);
    void beginRestore();
    void restoreDone(bool ok, const QString &detail);

    // SQLite
    void startSqliteCopy(const QString &from, const QString &to, bool fromBackupFile);
    void sqliteCopyFinished();
    bool swapSqliteFile(QString *detail);

    // PostgreSQL
    bool preparePgTools(QString *detail);
    QProcessEnvironment pgEnvironment() const;
    QStringList pgConnectionArguments() const;
    void startPgProcess(const QString &program, const QStringList &arguments, int expectedSteps);
    void pgProcessFinished(int exitCode, QProcess::ExitStatus status);
    bool createRestoreDatabase(QString *detail);
    void dropRestoreDatabase();
    bool swapPgDatabase(QString *detail);
    int pgTocEntries(QString *detail) const;

    void releaseConnections();

    ConnectionSettings m_db;
    QStringList m_release;
    Phase m_phase = Phase::Idle;
    bool m_running = false;
    bool m_succeeded = false;
    bool m_cancelled = false;
    QString m_failureText, m_failureDetail;
    QString m_file;     // the backup file being written or read
    QString m_partFile; // what is being written before it takes its name
    QString m_safetyPath;
    QString m_newFile;     // SQLite: the restored file before the swap
    QString m_newDatabase; // PostgreSQL: the restored database before the rename
    double m_restoreSeconds = 0;
    QElapsedTimer m_clock;

    std::unique_ptr<SqliteCopy> m_copy;
    QThread *m_thread = nullptr;
    QTimer *m_poll = nullptr;

    QString m_pgDump, m_pgRestore;
    std::unique_ptr<QTemporaryDir> m_secrets; // the passfile's private folder
    QProcess *m_process = nullptr;
    QByteArray m_stderr;
    QStringList m_toolLines;
    int m_tocEntries = 0;
    int m_expectedSteps = 1;
    int m_steps = 0;
};
