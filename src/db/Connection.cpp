#include "Connection.h"

#include "Dialect.h"
#include "ErrorReporter.h"
#include "Reconnect.h"
#include "Schema.h"
#include "SqlContext.h"
#include "UiHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlQuery>
#include <QUuid>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString AttachedMessage = QStringLiteral("بانك اطلاعاتي با موفقيت متصل شد");

QString errorNumber(const QSqlError &e, Engine engine)
{
    if (!e.nativeErrorCode().isEmpty())
        return e.nativeErrorCode();
    return engine == Engine::Psql ? QStringLiteral("08001") : QStringLiteral("14");
}

void configurePsql(QSqlDatabase &db, const QString &dbName, const ConnectionSettings &settings)
{
    const ServerAddress a = parseServerAddress(settings.serverName);
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setDatabaseName(dbName);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
}

// Whether the driver plugin can be loaded at all: without it nothing else can work.
bool driverPresent(const Dialect &dialect, QObject *form, const QString &procedure)
{
    const QString driver = dialect.driverName();
    if (QSqlDatabase::isDriverAvailable(driver))
        return true;
    reportFailure(form, QStringLiteral("429"),
                  QStringLiteral("Qt SQL driver %1 is not installed").arg(driver), procedure,
                  FailureKind::MissingComponent);
    return false;
}

// A PostgreSQL database name goes into CREATE and DROP DATABASE as text: anything but a
// plain identifier is refused before any connection is made. SQLite names a file instead.
bool databaseNameAccepted(const ConnectionSettings &settings, const QString &procedure)
{
    if (settings.engine != Engine::Psql || isPlainIdentifier(settings.databaseName))
        return true;
    reportFailure(nullptr, QStringLiteral("5"),
                  QStringLiteral("Database name is not a plain identifier: %1").arg(settings.databaseName),
                  procedure, FailureKind::BadDatabaseName);
    return false;
}

struct TempConnection
{
    QString name = QStringLiteral("velor_tmp_") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db;
    explicit TempConnection(const QString &driver) { db = QSqlDatabase::addDatabase(driver, name); }
    ~TempConnection()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

// What kept a database from opening; Other is classified by the dialect as any failure.
enum class OpenFailure { None, Missing, Foreign, Damaged, ReadOnly, Other };

// Our mark in a SQLite file's header ("Velr"): a file of ours is known before anything in
// it is changed.
constexpr int SqliteApplicationId = 0x56656c72;

QString permissionText(const QString &path)
{
    const QFileInfo info(path);
    const QFileDevice::Permissions p = info.permissions();
    QString mode;
    for (const auto &[bit, letter] : {std::pair{QFileDevice::ReadOwner, 'r'},
                                      {QFileDevice::WriteOwner, 'w'},
                                      {QFileDevice::ExeOwner, 'x'},
                                      {QFileDevice::ReadGroup, 'r'},
                                      {QFileDevice::WriteGroup, 'w'},
                                      {QFileDevice::ExeGroup, 'x'},
                                      {QFileDevice::ReadOther, 'r'},
                                      {QFileDevice::WriteOther, 'w'},
                                      {QFileDevice::ExeOther, 'x'}})
        mode += p.testFlag(bit) ? QLatin1Char(letter) : QLatin1Char('-');
    return QDir::toNativeSeparators(path) + QStringLiteral(" (") + mode + QLatin1Char(' ') + info.owner() +
           QLatin1Char(':') + info.group() + QLatin1Char(')');
}

// What the file's first bytes say, before SQLite is let near it: an empty file, something
// that is not a database at all, or a database cut short (its header counts more pages than
// the file holds).
OpenFailure inspectSqliteHeader(const QString &path, QSqlError *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return OpenFailure::None; // opening reports it with the engine's own code
    const qint64 size = f.size();
    if (size == 0) {
        *error = QSqlError(QStringLiteral("Empty file in place of the database"), path,
                           QSqlError::ConnectionError, QStringLiteral("26"));
        return OpenFailure::Foreign;
    }
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) {
        *error = QSqlError(QStringLiteral("File is not a database"), path, QSqlError::ConnectionError,
                           QStringLiteral("26"));
        return OpenFailure::Damaged;
    }
    const auto byte = [&header](int i) { return quint32(quint8(header.at(i))); };
    const quint32 rawPageSize = byte(16) << 8 | byte(17);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    const qint64 pages = qint64(byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31));
    // Pages still in the write-ahead log belong to the file too: only a file without one is
    // measured against its header.
    const bool logged = QFileInfo(path + QStringLiteral("-wal")).size() > 0;
    if (pageSize < 512 || size % pageSize != 0 || (!logged && size < pages * pageSize)) {
        *error = QSqlError(QStringLiteral("Database file is cut short: %1 bytes for %2 pages of %3")
                               .arg(size)
                               .arg(pages)
                               .arg(pageSize),
                           path, QSqlError::ConnectionError, QStringLiteral("11"));
        return OpenFailure::Damaged;
    }
    return OpenFailure::None;
}

// Whether this user may change the file and make its journal beside it. Asked before
// opening: SQLite would open such a file read-only without a word, and the first save would fail.
bool sqliteWritable(const QString &path, QString *refused)
{
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString &p : {path, folder}) {
        if (::access(QFile::encodeName(p).constData(), W_OK) != 0) {
            *refused = p;
            return false;
        }
    }
    return true;
}

// Whether the open database is one this program made: its mark, or (made before the mark)
// its Version and settings tables. Asked before anything is written to it.
bool isOurDatabase(QSqlDatabase &db, Engine engine)
{
    const Dialect &d = dialect(engine);
    const bool tables =
        d.hasTable(db, QStringLiteral("Version")) && d.hasTable(db, QStringLiteral("D_Setting"));
    if (engine != Engine::Sqlite)
        return tables;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next())
        return false;
    const int mark = q.value(0).toInt();
    if (mark == SqliteApplicationId)
        return true;
    if (mark != 0 || !tables)
        return false;
    // Ours from before the mark: stamp it now.
    return q.exec(QStringLiteral("PRAGMA application_id = %1").arg(SqliteApplicationId));
}

// Opens the database on `db`. On failure `*failure` says what kind it was.
bool openOnce(QSqlDatabase &db, const ConnectionSettings &settings, OpenFailure *failure, QSqlError *error)
{
    *failure = OpenFailure::Other;
    if (db.isOpen())
        db.close();
    if (settings.engine == Engine::Sqlite) {
        const QString &path = settings.sqliteFile;
        if (!QFileInfo::exists(path)) {
            *failure = OpenFailure::Missing;
            *error = QSqlError(QStringLiteral("Database file not found"), path, QSqlError::ConnectionError,
                               QStringLiteral("14"));
            return false;
        }
        if (const OpenFailure header = inspectSqliteHeader(path, error); header != OpenFailure::None) {
            *failure = header;
            return false;
        }
        QString refused;
        if (!sqliteWritable(path, &refused)) {
            *failure = OpenFailure::ReadOnly;
            *error = QSqlError(QStringLiteral("No permission to write"), permissionText(refused),
                               QSqlError::ConnectionError, QStringLiteral("8"));
            return false;
        }
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            *error = db.lastError();
            return false;
        }
        // Opening is lazy: a file that is not a database shows itself only on the first read.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            *error = probe.lastError();
            const int primary = error->nativeErrorCode().toInt() & 0xff;
            if (primary == 26 /* SQLITE_NOTADB */ || primary == 11 /* SQLITE_CORRUPT */)
                *failure = OpenFailure::Damaged;
            db.close();
            return false;
        }
    } else {
        configurePsql(db, settings.databaseName, settings);
        if (!db.open()) {
            *error = db.lastError();
            // Asking the server's maintenance database tells "not there" from "not reachable".
            TempConnection probe(QStringLiteral("QPSQL"));
            configurePsql(probe.db, QStringLiteral("postgres"), settings);
            if (probe.db.open()) {
                QSqlQuery q(probe.db);
                q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
                q.addBindValue(settings.databaseName);
                if (q.exec() && !q.next())
                    *failure = OpenFailure::Missing;
            }
            return false;
        }
    }
    if (!settings.serverMaintenance && !isOurDatabase(db, settings.engine)) {
        *failure = OpenFailure::Foreign;
        *error = QSqlError(QStringLiteral("Not a database of this program"), settings.databaseName,
                           QSqlError::ConnectionError, QStringLiteral("26"));
        db.close();
        return false;
    }
    QString prepError;
    if (!dialect(settings.engine).prepareConnection(db, &prepError)) {
        *error = QSqlError(prepError, prepError, QSqlError::ConnectionError);
        db.close();
        return false;
    }
    *failure = OpenFailure::None;
    return true;
}

// What the user is told to look at: the file, or the database and its server.
QString databaseLabel(const ConnectionSettings &settings)
{
    if (settings.engine == Engine::Sqlite)
        return QDir::toNativeSeparators(settings.sqliteFile);
    return settings.databaseName + QStringLiteral(" @ ") + settings.serverName;
}

// The database holds the password hashes: only its owner may read it. SQLite gives its
// -wal and -shm files the mode of the database file, so making this one owner-only is enough.
bool makeOwnerOnlyFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// A data folder the program makes is its owner's alone; one that exists keeps its mode (an
// administrator may share it on purpose).
bool makeDataFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    return QDir().mkpath(folder) &&
           QFile::setPermissions(folder,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Puts the finished file at `path` unless a database is there already (another workstation
// finished first: its file is as good as ours). True when `path` now holds a database.
bool linkIntoPlace(const QString &building, const QString &path)
{
    const QByteArray from = QFile::encodeName(building), to = QFile::encodeName(path);
    if (::link(from.constData(), to.constData()) == 0 || errno == EEXIST)
        return true;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    // A file system without hard links (a Windows share, say): a lock file keeps the check
    // and the rename together.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.lock())
        return false;
    return QFileInfo::exists(path) || QFile::rename(building, path);
}

} // namespace

QString sqliteFilePath(const QString &fileStem, const QString &separator)
{
    Q_UNUSED(separator);
    return QDir::cleanPath(QDir::fromNativeSeparators(Session::dataFolder) + QLatin1Char('/') + fileStem +
                           QStringLiteral(".sqlite"));
}

ServerAddress parseServerAddress(const QString &serverName)
{
    ServerAddress a;
    QString host = serverName.section(QLatin1Char('\\'), 0, 0).trimmed();
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && host.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536)
            a.port = port;
        host = host.left(colon);
    }
    if (host.isEmpty() || host == QLatin1String(".") ||
        host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("localhost");
    a.host = host;
    return a;
}

bool openConnection(const QString &connectionName, const ConnectionSettings &settings)
{
    BusyPointer busy;
    const Dialect &d = dialect(settings.engine);
    if (!databaseNameAccepted(settings, QStringLiteral("MDL_Open_Connection")) ||
        !driverPresent(d, nullptr, QStringLiteral("MDL_Open_Connection")))
        return false;
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(d.driverName(), connectionName);
    if (db.driverName() != d.driverName()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        db = QSqlDatabase::addDatabase(d.driverName(), connectionName);
    }

    OpenFailure failure = OpenFailure::None;
    QSqlError error;
    // Only a database that is really not there is created; any other failure is reported as it is.
    if (openOnce(db, settings, &failure, &error) ||
        (failure == OpenFailure::Missing && settings.mayCreate && createDatabase(settings) &&
         openOnce(db, settings, &failure, &error))) {
        connectionOpened(connectionName, settings);
        return true;
    }
    FailureKind kind = FailureKind::Other;
    QString subject = databaseLabel(settings);
    switch (failure) {
    case OpenFailure::Missing:
        kind = FailureKind::DatabaseMissing;
        break;
    case OpenFailure::Foreign:
        kind = FailureKind::ForeignDatabase;
        break;
    case OpenFailure::Damaged:
        kind = FailureKind::DamagedDatabase;
        break;
    case OpenFailure::ReadOnly:
        kind = FailureKind::ReadOnlyDatabase;
        subject = error.databaseText();
        break;
    case OpenFailure::None:
    case OpenFailure::Other:
        subject.clear();
        kind = error.type() == QSqlError::ConnectionError && settings.engine == Engine::Psql
                   ? FailureKind::ConnectionFailed
                   : d.classify(error, SqlOp::Other, false);
        break;
    }
    reportFailure(nullptr, errorNumber(error, settings.engine), error.text(),
                  QStringLiteral("MDL_Open_Connection"), kind, subject);
    return false;
}

bool reopenConnection(const QString &connectionName, const ConnectionSettings &settings, QSqlError *error)
{
    BusyPointer busy;
    if (!QSqlDatabase::contains(connectionName))
        return false;
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    ConnectionSettings again = settings;
    again.mayCreate = false;
    OpenFailure failure = OpenFailure::None;
    if (!openOnce(db, again, &failure, error))
        return false;
    connectionOpened(connectionName, again);
    return true;
}

void closeConnection(const QString &connectionName)
{
    connectionClosed(connectionName);
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

bool openMainConnection(const QString &dbName, const QString &serverName, const QString &user,
                        const QString &password, const QString &separator, const QString &fileStem,
                        bool mayCreate)
{
    ConnectionSettings settings;
    settings.engine = Session::engine;
    settings.sqliteFile = sqliteFilePath(fileStem, separator);
    settings.databaseName = dbName;
    settings.serverName = serverName;
    settings.user = user;
    settings.password = password;
    settings.mayCreate = mayCreate;
    return openConnection(MainConnectionName, settings);
}

void closeMainConnection()
{
    closeConnection(MainConnectionName);
}

bool createDatabase(const ConnectionSettings &settings)
{
    BusyPointer busy;
    const QString procedure = QStringLiteral("MDL_Atach_DataBase");
    if (!databaseNameAccepted(settings, procedure))
        return false;
    const Dialect &d = dialect(settings.engine);
    QString failure;
    QString number = settings.engine == Engine::Psql ? QStringLiteral("58000") : QStringLiteral("14");

    if (settings.engine == Engine::Sqlite) {
        // Built under a name of its own and linked into place only while no database is there:
        // workstations making it together never touch each other's half-made file, and exactly
        // one complete database results, which all of them then open.
        const QString &path = settings.sqliteFile;
        const QString building =
            path + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        if (!makeDataFolder(QFileInfo(path).absolutePath())) {
            failure = QStringLiteral("Cannot create the data folder %1").arg(QFileInfo(path).absolutePath());
        } else if (!makeOwnerOnlyFile(building)) {
            failure = QStringLiteral("Cannot create %1").arg(building);
        } else {
            {
                TempConnection c(d.driverName());
                c.db.setDatabaseName(building);
                if (!c.db.open()) {
                    failure = c.db.lastError().text();
                } else if (!QSqlQuery(c.db).exec(
                               QStringLiteral("PRAGMA application_id = %1").arg(SqliteApplicationId)) ||
                           !d.prepareConnection(c.db, &failure) ||
                           !installSchema(SqlContext(c.name, settings.engine), &failure)) {
                    if (failure.isEmpty())
                        failure = QStringLiteral("schema");
                }
            }
            QFile::remove(building + QStringLiteral("-wal"));
            QFile::remove(building + QStringLiteral("-shm"));
            if (failure.isEmpty() && !linkIntoPlace(building, path))
                failure = QStringLiteral("Cannot move %1 into place").arg(building);
            QFile::remove(building);
        }
    } else {
        {
            TempConnection admin(d.driverName());
            configurePsql(admin.db, QStringLiteral("postgres"), settings);
            if (!admin.db.open()) {
                failure = admin.db.lastError().text();
                number = errorNumber(admin.db.lastError(), settings.engine);
            } else {
                QSqlQuery q(admin.db);
                const QString name = SqlContext(admin.name, settings.engine)
                                         .quoteName(settings.databaseName, SqlContext::NameCase::Exact);
                // ICU's Persian order makes every ORDER BY on a title sort as a clerk expects.
                const QString create =
                    QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                   "LOCALE 'C.UTF-8' LOCALE_PROVIDER icu ICU_LOCALE 'fa-IR'")
                        .arg(name);
                if (!q.exec(create)) {
                    failure = q.lastError().text();
                    number = errorNumber(q.lastError(), settings.engine);
                }
            }
        }
        if (failure.isEmpty()) {
            TempConnection c(d.driverName());
            configurePsql(c.db, settings.databaseName, settings);
            if (!c.db.open())
                failure = c.db.lastError().text();
            else if (!d.prepareConnection(c.db, &failure) ||
                     !installSchema(SqlContext(c.name, settings.engine), &failure)) {
                if (failure.isEmpty())
                    failure = QStringLiteral("schema");
            }
            if (!failure.isEmpty()) {
                c.db.close();
                TempConnection admin(d.driverName());
                configurePsql(admin.db, QStringLiteral("postgres"), settings);
                if (admin.db.open())
                    QSqlQuery(admin.db).exec(
                        QStringLiteral("DROP DATABASE IF EXISTS %1")
                            .arg(SqlContext(admin.name, settings.engine)
                                     .quoteName(settings.databaseName, SqlContext::NameCase::Exact)));
            }
        }
    }

    if (!failure.isEmpty()) {
        reportFailure(nullptr, number, failure, procedure);
        return false;
    }
    messageBox(AttachedMessage, 0, AppTitle);
    return true;
}
