#include "BackupJob.h"

#include "BackupFile.h"
#include "ErrorReporter.h"
#include "SqlContext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

// One SQLite copy, shared between the job and its worker thread.
struct SqliteCopy
{
    QString from, to;
    bool fromBackupFile = false; // a restore: read-only source, the copy checked before use
    std::atomic<int> permille{0};
    std::atomic<bool> cancel{false};
    bool ok = false;
    bool cancelled = false;
    QString error;
};

namespace {

// Bytes copied per step: few enough steps for the copy to run at the disk's pace, small
// enough for a smooth bar and a cancel within a fraction of a second.
constexpr qint64 BytesPerStep = 32 * 1024 * 1024;
// Source pages are read through a memory map of up to this size (SQLite's own ceiling)
// instead of one read call each.
constexpr qint64 SourceMapBytes = 0x7fff0000;

QString sqliteError(sqlite3 *db, const char *what)
{
    return QStringLiteral("%1: %2 (%3)")
        .arg(QLatin1String(what), QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"))
        .arg(db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM);
}

bool execSqlite(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Whether the restored file is a database of this program. Its completeness was told by its
// header before the copy (page count against size); a full integrity check would read every
// page a second time and double the restore.
bool checkRestoredFile(sqlite3 *db, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    const bool ok = sqlite3_prepare_v2(db,
                                       "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                       "('Version', 'D_Setting')",
                                       -1, &stmt, nullptr) == SQLITE_OK &&
                    sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 2;
    sqlite3_finalize(stmt);
    if (!ok)
        *error = QStringLiteral("The backup holds no database of this program");
    return ok;
}

int sqliteInt(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    int value = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

// Flushes a file, or a folder's entries after a rename, to the disk.
bool syncPath(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (!ok && error)
        *error =
            QStringLiteral("Cannot flush %1 to disk: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Puts `from` in the place of `to` with one rename: `to` is the old file or the new one, never
// half of either. The file replaced is given back to the disk when its last descriptor closes;
// on a disk mounted with discard that takes a while for a large file, so a thread of its own
// closes it and nobody waits.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
    const int replaced = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_CLOEXEC);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error =
            QStringLiteral("Cannot move %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(strerror(errno)));
        if (replaced >= 0)
            ::close(replaced);
        return false;
    }
    if (replaced >= 0)
        std::thread([replaced] { ::close(replaced); }).detach();
    return true;
}

// A new file only its owner may read: the database holds the password hashes.
bool createPrivateFile(const QString &path, QString *error)
{
    QFile::remove(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("Cannot create %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    ::close(fd);
    return true;
}

void runSqliteCopy(SqliteCopy *c)
{
    sqlite3 *src = nullptr, *dst = nullptr;
    const auto finish = [&](bool ok, const QString &error) {
        if (src)
            sqlite3_close_v2(src);
        if (dst)
            sqlite3_close_v2(dst);
        c->ok = ok;
        c->error = error;
        if (!ok) {
            QFile::remove(c->to);
            QFile::remove(c->to + QStringLiteral("-journal"));
        }
    };
    const int srcFlags = c->fromBackupFile ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(c->from).constData(), &src, srcFlags, nullptr) != SQLITE_OK)
        return finish(false, sqliteError(src, "open source"));
    sqlite3_busy_timeout(src, 5000);
    QString error;
    if (!createPrivateFile(c->to, &error))
        return finish(false, error);
    if (sqlite3_open_v2(QFile::encodeName(c->to).constData(), &dst, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        return finish(false, sqliteError(dst, "open copy"));
    // The copy is nobody's database until it is complete and takes its name, so it is written
    // without a journal and without a sync per step; one fsync makes it durable at the end.
    if (!execSqlite(dst, "PRAGMA journal_mode = OFF") || !execSqlite(dst, "PRAGMA synchronous = OFF"))
        return finish(false, sqliteError(dst, "copy settings"));
    execSqlite(src, QStringLiteral("PRAGMA mmap_size = %1").arg(SourceMapBytes).toLatin1().constData());
    // One read transaction over the whole copy: every page comes from the same snapshot, while
    // the program's own connection goes on writing into the log beside it.
    if (!execSqlite(src, "BEGIN") || !execSqlite(src, "SELECT count(*) FROM sqlite_master"))
        return finish(false, sqliteError(src, "read transaction"));
    const int pagesPerStep = int(BytesPerStep / qMax(512, sqliteInt(src, "PRAGMA page_size")));
    sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b)
        return finish(false, sqliteError(dst, "backup"));
    int rc = SQLITE_OK;
    while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (c->cancel.load()) {
            c->cancelled = true;
            break;
        }
        rc = sqlite3_backup_step(b, pagesPerStep);
        const int total = sqlite3_backup_pagecount(b);
        if (total > 0)
            c->permille = int(1000LL * (total - sqlite3_backup_remaining(b)) / total);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(20);
    }
    sqlite3_backup_finish(b);
    execSqlite(src, "COMMIT");
    if (c->cancelled)
        return finish(false, QStringLiteral("cancelled"));
    if (rc != SQLITE_DONE)
        return finish(false, sqliteError(dst, "backup step"));
    if (c->fromBackupFile) {
        if (!checkRestoredFile(dst, &error))
            return finish(false, error);
    } else {
        // A backup file is one file: no write-ahead log is needed to read it anywhere.
        execSqlite(dst, "PRAGMA journal_mode = DELETE");
    }
    sqlite3_close_v2(src);
    src = nullptr;
    sqlite3_close_v2(dst);
    dst = nullptr;
    if (!syncPath(c->to, &error))
        return finish(false, error);
    c->permille = 1000;
    finish(true, QString());
}

// "host:port:*:user:password" with ':' and '\' escaped, as libpq reads its passfile.
QString passfileField(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return text;
}

// The major version a PostgreSQL client program reports, 0 when it does not run.
int toolMajorVersion(const QString &program)
{
    QProcess p;
    p.start(program, {QStringLiteral("--version")});
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return 0;
    const QRegularExpression version(QStringLiteral("\\(PostgreSQL\\)\\s+(\\d+)"));
    const auto match = version.match(QString::fromUtf8(p.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The client program of the server's major version: first in the versioned library folder,
// then on the PATH, then any newer one (a newer pg_dump reads an older server).
QString findPgTool(const QString &name, int serverMajor)
{
    QStringList candidates{QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(serverMajor).arg(name)};
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        candidates << onPath;
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions)
        candidates << QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, name);
    for (const QString &c : candidates) {
        if (!QFileInfo(c).isExecutable())
            continue;
        const int major = toolMajorVersion(c);
        if (major == serverMajor || (c != candidates.first() && major > serverMajor))
            return c;
    }
    return QString();
}

// A connection of its own to a database of the job's server.
class PgConnection
{
public:
    PgConnection(const ConnectionSettings &s, const QString &database)
        : m_name(QStringLiteral("velor_backup_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        const ServerAddress a = parseServerAddress(s.serverName);
        m_db.setHostName(a.host);
        m_db.setPort(a.port);
        m_db.setDatabaseName(database);
        m_db.setUserName(s.user);
        m_db.setPassword(s.password);
        m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        m_db.open();
    }
    ~PgConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_db.isOpen(); }
    QString error() const { return m_db.lastError().text(); }
    // Statements without values (DDL): QPSQL cannot prepare them.
    bool exec(const QString &sql, QString *error = nullptr)
    {
        QSqlQuery q(m_db);
        if (q.exec(sql))
            return true;
        if (error)
            *error = q.lastError().text();
        return false;
    }
    QVariant value(const QString &sql)
    {
        QSqlQuery q(m_db);
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    QString quote(const QString &name) const
    {
        return SqlContext(m_name, Engine::Psql).quoteName(name, SqlContext::NameCase::Exact);
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace

BackupJob::BackupJob(const ConnectionSettings &database, QObject *parent) : QObject(parent), m_db(database) {}

BackupJob::~BackupJob()
{
    if (m_thread) {
        m_copy->cancel = true;
        m_thread->wait();
    }
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

void BackupJob::fail(const QString &text, const QString &detail)
{
    m_running = false;
    m_succeeded = false;
    m_failureText = text;
    m_failureDetail = detail;
    if (!m_cancelled)
        logError(nullptr, QStringLiteral("0"), text + QStringLiteral(" | ") + detail,
                 m_phase == Phase::Backup ? QStringLiteral("MD_Back_Data")
                                          : QStringLiteral("MD_Restore_Data"));
    m_phase = Phase::Idle;
    emit finished(false);
}

void BackupJob::succeed()
{
    m_running = false;
    m_succeeded = true;
    m_phase = Phase::Idle;
    emit progressChanged(100);
    emit finished(true);
}

void BackupJob::setProgress(int phasePercent)
{
    phasePercent = qBound(0, phasePercent, 100);
    // A restore shows its safety backup as the first 40 per cent.
    switch (m_phase) {
    case Phase::Safety:
        emit progressChanged(phasePercent * 40 / 100);
        break;
    case Phase::Restore:
        emit progressChanged(40 + phasePercent * 60 / 100);
        break;
    default:
        emit progressChanged(phasePercent);
    }
}

bool BackupJob::waitForFinished()
{
    if (m_running) {
        QEventLoop loop;
        connect(this, &BackupJob::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_succeeded;
}

void BackupJob::startBackup(const QString &file)
{
    m_running = true;
    m_cancelled = false;
    m_succeeded = false;
    m_phase = Phase::Backup;
    emit progressChanged(0);
    // Always after the caller has connected to finished().
    QTimer::singleShot(0, this, [this, file] { beginBackup(file); });
}

void BackupJob::startRestore(const QString &file)
{
    m_running = true;
    m_cancelled = false;
    m_succeeded = false;
    m_phase = Phase::Safety;
    m_file = file;
    emit progressChanged(0);
    QTimer::singleShot(0, this, [this] {
        // Told by the first bytes, before anything is touched.
        const QString refusal = backupRefusal(recogniseBackupFile(m_file), m_db.engine);
        if (!refusal.isEmpty())
            return fail(refusal, QDir::toNativeSeparators(m_file));
        if (m_db.engine == Engine::Psql) {
            QString detail;
            if (!preparePgTools(&detail))
                return fail(BackupText::ToolsMissing, detail);
            // The archive's table of contents must read whole; its entries are the restore's steps.
            m_tocEntries = pgTocEntries(&detail);
            if (m_tocEntries < 0)
                return fail(BackupText::Truncated, detail);
        }
        if (m_safetyPath.isEmpty())
            m_safetyPath =
                safetyBackupPath(m_db.engine == Engine::Psql ? m_db.databaseName
                                                             : QFileInfo(m_db.sqliteFile).completeBaseName(),
                                 QDateTime::currentDateTime());
        if (!QDir().mkpath(QFileInfo(m_safetyPath).absolutePath()))
            return fail(BackupText::SafetyBackupFailed,
                        QStringLiteral("Cannot create %1").arg(QFileInfo(m_safetyPath).absolutePath()));
        beginBackup(m_safetyPath);
    });
}

void BackupJob::cancel()
{
    if (!m_running)
        return;
    m_cancelled = true;
    if (m_copy)
        m_copy->cancel = true;
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
}

void BackupJob::beginBackup(const QString &file)
{
    m_partFile = file + QStringLiteral(".part");
    if (m_phase == Phase::Backup)
        m_file = file;
    if (m_db.engine == Engine::Sqlite) {
        startSqliteCopy(m_db.sqliteFile, m_partFile, false);
        return;
    }
    QString detail;
    if (!preparePgTools(&detail))
        return backupDone(false, detail);
    const QString tables =
        QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE c.relkind = 'r' AND n.nspname NOT IN ('pg_catalog', 'information_schema')");
    const int tableCount = PgConnection(m_db, m_db.databaseName).value(tables).toInt();
    QString error;
    if (!createPrivateFile(m_partFile, &error))
        return backupDone(false, error);
    startPgProcess(m_pgDump,
                   pgConnectionArguments() + QStringList{QStringLiteral("--format=custom"),
                                                         QStringLiteral("--verbose"),
                                                         QStringLiteral("--file=") + m_partFile,
                                                         QStringLiteral("--dbname=") + m_db.databaseName},
                   qMax(1, tableCount));
}

void BackupJob::backupDone(bool ok, const QString &detail)
{
    const QString target = m_phase == Phase::Backup ? m_file : m_safetyPath;
    if (ok) {
        // The finished file takes its name only now: a cut-off copy never looks like a backup.
        QString error;
        if (!replaceFile(m_partFile, target, &error))
            return backupDone(false, error);
        // The name too must be on the disk before the file counts as written.
        if (!syncPath(QFileInfo(target).absolutePath(), &error))
            return backupDone(false, error);
    } else {
        QFile::remove(m_partFile);
    }
    if (m_phase == Phase::Backup) {
        if (!ok)
            return fail(m_cancelled ? BackupText::Cancelled : BackupText::BackupFailed, detail);
        logEvent(nullptr, QStringLiteral("0"),
                 QStringLiteral("Backup written to ") + QDir::toNativeSeparators(m_file),
                 QStringLiteral("MD_Back_Data"));
        return succeed();
    }
    // The safety backup of a restore.
    if (!ok)
        return fail(m_cancelled ? BackupText::Cancelled : BackupText::SafetyBackupFailed, detail);
    logEvent(nullptr, QStringLiteral("0"),
             QStringLiteral("Safety backup before a restore written to ") +
                 QDir::toNativeSeparators(m_safetyPath),
             QStringLiteral("MD_Restore_Data"));
    beginRestore();
}

void BackupJob::beginRestore()
{
    m_phase = Phase::Restore;
    m_clock.start();
    setProgress(0);
    if (m_db.engine == Engine::Sqlite) {
        m_newFile = m_db.sqliteFile + QStringLiteral(".restoring-") +
                    QUuid::createUuid().toString(QUuid::Id128).left(8);
        startSqliteCopy(m_file, m_newFile, true);
        return;
    }
    QString detail;
    if (!createRestoreDatabase(&detail))
        return restoreDone(false, detail);
    startPgProcess(m_pgRestore,
                   pgConnectionArguments() +
                       QStringList{QStringLiteral("--verbose"), QStringLiteral("--no-owner"),
                                   QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error"),
                                   // Tables and indexes restored side by side: the new database is
                                   // nobody else's until it is swapped in.
                                   QStringLiteral("--jobs=") +
                                       QString::number(qBound(1, QThread::idealThreadCount(), 4)),
                                   QStringLiteral("--dbname=") + m_newDatabase, m_file},
                   qMax(1, m_tocEntries));
}

void BackupJob::restoreDone(bool ok, const QString &detail)
{
    QString swapDetail;
    if (ok) {
        ok = m_db.engine == Engine::Sqlite ? swapSqliteFile(&swapDetail) : swapPgDatabase(&swapDetail);
        if (!ok) {
            if (m_db.engine == Engine::Sqlite)
                QFile::remove(m_newFile);
            else
                dropRestoreDatabase();
            return fail(swapDetail.startsWith(QLatin1String("in use")) ? BackupText::DatabaseInUse
                                                                       : BackupText::RestoreFailed,
                        swapDetail);
        }
        m_restoreSeconds = m_clock.nsecsElapsed() / 1e9;
        logEvent(nullptr, QStringLiteral("0"),
                 QStringLiteral("Database restored from ") + QDir::toNativeSeparators(m_file),
                 QStringLiteral("MD_Restore_Data"));
        return succeed();
    }
    if (m_db.engine == Engine::Sqlite)
        QFile::remove(m_newFile);
    else
        dropRestoreDatabase();
    fail(m_cancelled ? BackupText::Cancelled
                     : BackupText::RestoreFailed + QLatin1Char(' ') + BackupText::RestoreLeftDatabase,
         detail);
}

// --- SQLite -------------------------------------------------------------------------------

void BackupJob::startSqliteCopy(const QString &from, const QString &to, bool fromBackupFile)
{
    m_copy = std::make_unique<SqliteCopy>();
    m_copy->from = from;
    m_copy->to = to;
    m_copy->fromBackupFile = fromBackupFile;
    if (m_cancelled)
        m_copy->cancel = true;
    SqliteCopy *copy = m_copy.get();
    m_thread = QThread::create([copy] { runSqliteCopy(copy); });
    connect(m_thread, &QThread::finished, this, &BackupJob::sqliteCopyFinished);
    m_poll = new QTimer(this);
    m_poll->setInterval(50);
    connect(m_poll, &QTimer::timeout, this, [this] {
        if (m_copy)
            setProgress(m_copy->permille.load() / 10);
    });
    m_poll->start();
    m_thread->start();
}

void BackupJob::sqliteCopyFinished()
{
    m_poll->stop();
    m_poll->deleteLater();
    m_poll = nullptr;
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
    const std::unique_ptr<SqliteCopy> copy = std::move(m_copy);
    if (copy->cancelled)
        m_cancelled = true;
    if (m_phase == Phase::Restore)
        restoreDone(copy->ok, copy->error);
    else
        backupDone(copy->ok, copy->error);
}

bool BackupJob::swapSqliteFile(QString *detail)
{
    releaseConnections();
    const QString wal = m_db.sqliteFile + QStringLiteral("-wal");
    // Once the last connection has closed, SQLite has emptied its log into the file; a log
    // still there with pages in it belongs to another program that has the database open,
    // and would be replayed into the restored file.
    if (QFileInfo(wal).size() > 0) {
        *detail = QStringLiteral("in use: %1 is still being written").arg(QDir::toNativeSeparators(wal));
        return false;
    }
    QFile::remove(wal);
    QFile::remove(m_db.sqliteFile + QStringLiteral("-shm"));
    if (!replaceFile(m_newFile, m_db.sqliteFile, detail))
        return false;
    // The restored file was flushed before the rename; the rename itself is flushed here. A
    // failure now changes nothing in what the program opens next.
    QString error;
    if (!syncPath(QFileInfo(m_db.sqliteFile).absolutePath(), &error))
        logError(nullptr, QStringLiteral("0"), error, QStringLiteral("MD_Restore_Data"));
    return true;
}

void BackupJob::releaseConnections()
{
    for (const QString &name : m_release)
        closeConnection(name);
}

// --- PostgreSQL ---------------------------------------------------------------------------

bool BackupJob::preparePgTools(QString *detail)
{
    if (!m_pgDump.isEmpty() && !m_pgRestore.isEmpty())
        return true;
    PgConnection c(m_db, m_db.databaseName);
    if (!c.isOpen()) {
        *detail = c.error();
        return false;
    }
    const int major = c.value(QStringLiteral("SHOW server_version_num")).toInt() / 10000;
    m_pgDump = findPgTool(QStringLiteral("pg_dump"), major);
    m_pgRestore = findPgTool(QStringLiteral("pg_restore"), major);
    if (m_pgDump.isEmpty() || m_pgRestore.isEmpty()) {
        *detail =
            QStringLiteral("pg_dump/pg_restore %1 not found on PATH or in /usr/lib/postgresql").arg(major);
        return false;
    }
    // The password goes into a file of a private folder that only this user can read; the
    // programs are told its name, never the password.
    m_secrets = std::make_unique<QTemporaryDir>();
    const ServerAddress a = parseServerAddress(m_db.serverName);
    QFile pass(m_secrets->filePath(QStringLiteral("pgpass")));
    if (!m_secrets->isValid() || !pass.open(QIODevice::WriteOnly) ||
        !pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *detail = QStringLiteral("Cannot write a private passfile");
        return false;
    }
    pass.write(QStringLiteral("%1:%2:*:%3:%4\n")
                   .arg(passfileField(a.host))
                   .arg(a.port)
                   .arg(passfileField(m_db.user), passfileField(m_db.password))
                   .toUtf8());
    pass.close();
    return true;
}

QProcessEnvironment BackupJob::pgEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PGPASSWORD", "PGSERVICE", "PGSERVICEFILE", "PGOPTIONS"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("PGPASSFILE"), m_secrets->filePath(QStringLiteral("pgpass")));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // The progress is read from the tools' own lines.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("C"));
    return env;
}

QStringList BackupJob::pgConnectionArguments() const
{
    const ServerAddress a = parseServerAddress(m_db.serverName);
    return {QStringLiteral("--host=") + a.host, QStringLiteral("--port=") + QString::number(a.port),
            QStringLiteral("--username=") + m_db.user, QStringLiteral("--no-password")};
}

void BackupJob::startPgProcess(const QString &program, const QStringList &arguments, int expectedSteps)
{
    m_expectedSteps = expectedSteps;
    m_steps = 0;
    m_stderr.clear();
    m_toolLines.clear();
    delete m_process;
    m_process = new QProcess(this);
    m_process->setProcessEnvironment(pgEnvironment());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::readyReadStandardError, this, [this] {
        m_stderr += m_process->readAllStandardError();
        int end;
        while ((end = m_stderr.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_stderr.left(end));
            m_stderr.remove(0, end + 1);
            // pg_dump: one line per table's rows; pg_restore: one per entry it processes.
            if (line.contains(QLatin1String("dumping contents of table")) ||
                line.contains(QLatin1String("processing data for table")) ||
                line.contains(QLatin1String(": creating ")) || line.contains(QLatin1String(": executing ")))
                setProgress(++m_steps * 100 / m_expectedSteps);
            else
                m_toolLines << line;
            if (m_toolLines.size() > 12)
                m_toolLines.removeFirst();
        }
    });
    connect(m_process, &QProcess::finished, this, &BackupJob::pgProcessFinished);
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            pgProcessFinished(-1, QProcess::CrashExit);
    });
    if (m_cancelled) {
        QTimer::singleShot(0, this, [this] { pgProcessFinished(-1, QProcess::CrashExit); });
        return;
    }
    m_process->start(program, arguments);
}

void BackupJob::pgProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_process || m_process->property("done").toBool())
        return;
    m_process->setProperty("done", true);
    const bool ok = !m_cancelled && status == QProcess::NormalExit && exitCode == 0;
    QString detail = m_toolLines.join(QLatin1Char('\n')).trimmed();
    if (detail.isEmpty())
        detail = m_process->errorString();
    if (m_phase == Phase::Restore)
        restoreDone(ok, detail);
    else
        backupDone(ok, detail);
}

int BackupJob::pgTocEntries(QString *detail) const
{
    QProcess p;
    p.setProcessEnvironment(pgEnvironment());
    p.start(m_pgRestore, {QStringLiteral("--list"), m_file});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *detail = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return -1;
    }
    int entries = 0;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty() && !line.startsWith(';'))
            ++entries;
    return entries;
}

bool BackupJob::createRestoreDatabase(QString *detail)
{
    m_newDatabase = m_db.databaseName + QStringLiteral("_rst_") +
                    QString::number(QRandomGenerator::global()->generate(), 16);
    PgConnection admin(m_db, QStringLiteral("postgres"));
    if (!admin.isOpen()) {
        *detail = admin.error();
        m_newDatabase.clear();
        return false;
    }
    // Made as the program makes its database, so that titles sort in Persian order.
    if (!admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                   "LOCALE 'C.UTF-8' LOCALE_PROVIDER icu ICU_LOCALE 'fa-IR'")
                        .arg(admin.quote(m_newDatabase)),
                    detail)) {
        m_newDatabase.clear();
        return false;
    }
    return true;
}

void BackupJob::dropRestoreDatabase()
{
    if (m_newDatabase.isEmpty())
        return;
    PgConnection admin(m_db, QStringLiteral("postgres"));
    QString error;
    // The half-restored database is ours alone; a killed pg_restore's session may linger.
    if (!admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(admin.quote(m_newDatabase)),
                    &error))
        logError(nullptr, QStringLiteral("0"), error, QStringLiteral("MD_Restore_Data"));
    m_newDatabase.clear();
}

bool BackupJob::swapPgDatabase(QString *detail)
{
    {
        PgConnection restored(m_db, m_newDatabase);
        if (restored
                .value(QStringLiteral("SELECT to_regclass('public.version') IS NOT NULL AND "
                                      "to_regclass('public.d_setting') IS NOT NULL"))
                .toBool() != true) {
            *detail = QStringLiteral("The backup holds no database of this program");
            return false;
        }
    }
    releaseConnections();
    PgConnection admin(m_db, QStringLiteral("postgres"));
    if (!admin.isOpen()) {
        *detail = admin.error();
        return false;
    }
    const QString old = m_db.databaseName + QStringLiteral("_old_") +
                        QString::number(QRandomGenerator::global()->generate(), 16);
    QString error;
    // Renaming needs the database free: other workstations still connected refuse it here,
    // before anything has changed.
    if (!admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                        .arg(admin.quote(m_db.databaseName), admin.quote(old)),
                    &error)) {
        *detail = QStringLiteral("in use: ") + error;
        return false;
    }
    if (!admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                        .arg(admin.quote(m_newDatabase), admin.quote(m_db.databaseName)),
                    &error)) {
        admin.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2")
                       .arg(admin.quote(old), admin.quote(m_db.databaseName)));
        *detail = error;
        return false;
    }
    m_newDatabase.clear();
    // The safety backup holds what the old database held.
    if (!admin.exec(QStringLiteral("DROP DATABASE %1").arg(admin.quote(old)), &error))
        logError(nullptr, QStringLiteral("0"),
                 QStringLiteral("The replaced database %1 stays: %2").arg(old, error),
                 QStringLiteral("MD_Restore_Data"));
    return true;
}
