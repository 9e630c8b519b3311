#include "Connection.h"

#include "Dialect.h"
#include "ErrorReporter.h"
#include "Schema.h"
#include "Session.h"
#include "UiHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUuid>

namespace {

const QString AttachedMessage = QStringLiteral("بانك اطلاعاتي با موفقيت متصل شد");

QString errorNumber(const QSqlError &e)
{
    if (!e.nativeErrorCode().isEmpty())
        return e.nativeErrorCode();
    return Session::engine == Engine::Psql ? QStringLiteral("08001") : QStringLiteral("14");
}

void configurePsql(QSqlDatabase &db, const QString &dbName, const QString &serverName, const QString &user,
                   const QString &password)
{
    const ServerAddress a = parseServerAddress(serverName);
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setDatabaseName(dbName);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
}

// Whether the driver plugin can be loaded at all: without it nothing else can work.
bool driverPresent(QObject *form, const QString &procedure)
{
    const QString driver = currentDialect().driverName();
    if (QSqlDatabase::isDriverAvailable(driver))
        return true;
    reportFailure(form, QStringLiteral("429"),
                  QStringLiteral("Qt SQL driver %1 is not installed").arg(driver), procedure,
                  FailureKind::MissingComponent);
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

// Opens the database on `db`. Sets `missing` when the failure is that it does not exist.
bool openOnce(QSqlDatabase &db, const QString &dbName, const QString &serverName, const QString &user,
              const QString &password, const QString &separator, const QString &fileStem, bool *missing,
              QSqlError *error)
{
    *missing = false;
    if (db.isOpen())
        db.close();
    if (Session::engine == Engine::Sqlite) {
        const QString path = sqliteFilePath(fileStem, separator);
        if (!QFileInfo::exists(path)) {
            *missing = true;
            *error = QSqlError(QStringLiteral("Database file not found"), path, QSqlError::ConnectionError,
                               QStringLiteral("14"));
            return false;
        }
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READWRITE;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            *error = db.lastError();
            return false;
        }
        // Opening is lazy: a file that is not a database shows itself only on the first read.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            *error = probe.lastError();
            db.close();
            return false;
        }
    } else {
        configurePsql(db, dbName, serverName, user, password);
        if (!db.open()) {
            *error = db.lastError();
            // Asking the server's maintenance database tells "not there" from "not reachable".
            TempConnection probe(QStringLiteral("QPSQL"));
            configurePsql(probe.db, QStringLiteral("postgres"), serverName, user, password);
            if (probe.db.open()) {
                QSqlQuery q(probe.db);
                q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
                q.addBindValue(dbName);
                *missing = q.exec() && !q.next();
            }
            return false;
        }
    }
    QString prepError;
    if (!currentDialect().prepareConnection(db, &prepError)) {
        *error = QSqlError(prepError, prepError, QSqlError::ConnectionError);
        db.close();
        return false;
    }
    return true;
}

} // namespace

QSqlDatabase mainDatabase()
{
    return QSqlDatabase::database(MainConnectionName, false);
}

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

bool openMainConnection(const QString &dbName, const QString &serverName, const QString &user,
                        const QString &password, const QString &separator, const QString &fileStem)
{
    BusyPointer busy;
    if (!driverPresent(nullptr, QStringLiteral("MDL_Open_Connection")))
        return false;
    QSqlDatabase db = QSqlDatabase::contains(MainConnectionName)
                          ? QSqlDatabase::database(MainConnectionName, false)
                          : QSqlDatabase::addDatabase(currentDialect().driverName(), MainConnectionName);
    if (db.driverName() != currentDialect().driverName()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(MainConnectionName);
        db = QSqlDatabase::addDatabase(currentDialect().driverName(), MainConnectionName);
    }

    bool missing = false;
    QSqlError error;
    if (openOnce(db, dbName, serverName, user, password, separator, fileStem, &missing, &error))
        return true;
    // Only a database that is really not there is created; any other failure is reported as it is.
    if (missing && createDatabase(dbName, fileStem, separator) &&
        openOnce(db, dbName, serverName, user, password, separator, fileStem, &missing, &error))
        return true;
    reportFailure(nullptr, errorNumber(error), error.text(), QStringLiteral("MDL_Open_Connection"),
                  missing ? FailureKind::DatabaseMissing
                          : (error.type() == QSqlError::ConnectionError && Session::engine == Engine::Psql
                                 ? FailureKind::ConnectionFailed
                                 : currentDialect().classify(error, SqlOp::Other, false)));
    return false;
}

bool createDatabase(const QString &dbName, const QString &fileStem, const QString &separator)
{
    BusyPointer busy;
    const QString procedure = QStringLiteral("MDL_Atach_DataBase");
    QString failure;
    QString number = Session::engine == Engine::Psql ? QStringLiteral("58000") : QStringLiteral("14");

    if (Session::engine == Engine::Sqlite) {
        // Built beside its final name and renamed into place: a half-made file never remains.
        const QString path = sqliteFilePath(fileStem, separator);
        const QString building = path + QStringLiteral(".new");
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            failure = QStringLiteral("Cannot create the data folder %1").arg(QFileInfo(path).absolutePath());
        } else {
            QFile::remove(building);
            {
                TempConnection c(QStringLiteral("QSQLITE"));
                c.db.setDatabaseName(building);
                if (!c.db.open()) {
                    failure = c.db.lastError().text();
                } else if (!currentDialect().prepareConnection(c.db, &failure) ||
                           !installSchema(c.db, &failure)) {
                    if (failure.isEmpty())
                        failure = QStringLiteral("schema");
                }
            }
            QFile::remove(building + QStringLiteral("-wal"));
            QFile::remove(building + QStringLiteral("-shm"));
            if (failure.isEmpty() && !QFile::rename(building, path))
                failure = QStringLiteral("Cannot move %1 into place").arg(building);
            if (!failure.isEmpty())
                QFile::remove(building);
        }
    } else {
        {
            TempConnection admin(QStringLiteral("QPSQL"));
            configurePsql(admin.db, QStringLiteral("postgres"), Session::serverName, Session::sqlUser,
                          Session::sqlPassword);
            if (!admin.db.open()) {
                failure = admin.db.lastError().text();
                number = errorNumber(admin.db.lastError());
            } else {
                QSqlQuery q(admin.db);
                const QString name = admin.db.driver()->escapeIdentifier(dbName, QSqlDriver::TableName);
                // ICU's Persian order makes every ORDER BY on a title sort as a clerk expects.
                const QString create =
                    QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                   "LOCALE 'C.UTF-8' LOCALE_PROVIDER icu ICU_LOCALE 'fa-IR'")
                        .arg(name);
                if (!q.exec(create)) {
                    failure = q.lastError().text();
                    number = errorNumber(q.lastError());
                }
            }
        }
        if (failure.isEmpty()) {
            TempConnection c(QStringLiteral("QPSQL"));
            configurePsql(c.db, dbName, Session::serverName, Session::sqlUser, Session::sqlPassword);
            if (!c.db.open())
                failure = c.db.lastError().text();
            else if (!currentDialect().prepareConnection(c.db, &failure) || !installSchema(c.db, &failure)) {
                if (failure.isEmpty())
                    failure = QStringLiteral("schema");
            }
            if (!failure.isEmpty()) {
                c.db.close();
                TempConnection admin(QStringLiteral("QPSQL"));
                configurePsql(admin.db, QStringLiteral("postgres"), Session::serverName, Session::sqlUser,
                              Session::sqlPassword);
                if (admin.db.open())
                    QSqlQuery(admin.db).exec(
                        QStringLiteral("DROP DATABASE IF EXISTS %1")
                            .arg(admin.db.driver()->escapeIdentifier(dbName, QSqlDriver::TableName)));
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

void closeMainConnection()
{
    if (!QSqlDatabase::contains(MainConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(MainConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(MainConnectionName);
}
