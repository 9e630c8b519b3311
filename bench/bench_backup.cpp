// Backup and restore of a large database by the program, beside the raw tools run by hand
// (sqlite3 .backup; pg_dump -Fc and pg_restore): bench_backup sqlite|psql [megabytes].
// The database is filled with letter-sized rows up to the given size (default 1024 MB).

#include "BackupJob.h"
#include "Connection.h"
#include "DataAccess.h"
#include "Session.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

ConnectionSettings settings()
{
    ConnectionSettings s;
    s.engine = Session::engine;
    s.sqliteFile = sqliteFilePath(Session::databaseName);
    s.databaseName = Session::databaseName;
    s.serverName = Session::serverName;
    s.user = Session::sqlUser;
    s.password = Session::sqlPassword;
    s.mayCreate = false;
    return s;
}

double timed(const std::function<bool()> &work)
{
    QElapsedTimer t;
    t.start();
    if (!work())
        std::fprintf(stderr, "failed\n");
    return t.nsecsElapsed() / 1e9;
}

bool runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), Session::sqlPassword);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    initTestEnvironment();
    const QString engine = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("sqlite");
    const qint64 megabytes = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1024;
    QString why;
    MessageRecorder quiet;
    if (!openTestDatabase(engine, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    QSqlDatabase db = SqlContext::main().database();
    // Rows of about 1 kB in D_Setting-free table Ds_Mozo's twin: a plain table of our own.
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE Bench_Rows (ID integer PRIMARY KEY, Matn text)"));
    const qint64 rows = megabytes * 1024;
    if (engine == QLatin1String("psql")) {
        q.exec(QStringLiteral(
                   "INSERT INTO Bench_Rows SELECT g, repeat(md5(g::text), 30) FROM generate_series(1, %1) g")
                   .arg(rows));
    } else {
        q.exec(
            QStringLiteral("WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n WHERE g < %1) "
                           "INSERT INTO Bench_Rows SELECT g, printf('%.960c', char(65 + g % 26)) || g FROM n")
                .arg(rows));
    }
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/velor-bench-XXXXXX"));
    const QString ours = dir.filePath(QStringLiteral("ours.BAK")),
                  raw = dir.filePath(QStringLiteral("raw.BAK"));
    const double backup = timed([&] {
        BackupJob job(settings());
        job.startBackup(ours);
        return job.waitForFinished();
    });
    double rawBackup = 0, rawRestore = 0;
    const ServerAddress a = parseServerAddress(Session::serverName);
    const QStringList conn{QStringLiteral("-h"), a.host,
                           QStringLiteral("-p"), QString::number(a.port),
                           QStringLiteral("-U"), Session::sqlUser};
    if (engine == QLatin1String("psql")) {
        rawBackup = timed([&] {
            return runTool(
                QStringLiteral("pg_dump"),
                conn + QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"), raw, Session::databaseName});
        });
        QSqlQuery(db).exec(QStringLiteral("SELECT 1"));
        rawRestore = timed([&] {
            QSqlDatabase admin =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_admin"));
            admin.setHostName(a.host);
            admin.setPort(a.port);
            admin.setUserName(Session::sqlUser);
            admin.setPassword(Session::sqlPassword);
            admin.setDatabaseName(QStringLiteral("postgres"));
            admin.open();
            QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE bench_raw_restore TEMPLATE template0"));
            const bool ok = runTool(QStringLiteral("pg_restore"),
                                    conn + QStringList{QStringLiteral("--no-owner"), QStringLiteral("-d"),
                                                       QStringLiteral("bench_raw_restore"), raw});
            QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE bench_raw_restore"));
            return ok;
        });
    } else {
        rawBackup = timed([&] {
            return runTool(QStringLiteral("sqlite3"),
                           {settings().sqliteFile, QStringLiteral(".backup '%1'").arg(raw)});
        });
        rawRestore = timed([&] {
            return runTool(QStringLiteral("sqlite3"), {dir.filePath(QStringLiteral("restored.sqlite")),
                                                       QStringLiteral(".restore '%1'").arg(raw)});
        });
    }
    double restoreOnly = 0;
    const double restore = timed([&] {
        BackupJob job(settings());
        job.setConnectionsToRelease({MainConnectionName});
        job.setSafetyBackupPath(dir.filePath(QStringLiteral("safety.Back")));
        job.startRestore(ours);
        const bool ok = job.waitForFinished();
        restoreOnly = job.restoreSeconds();
        return ok;
    });
    std::printf("%s, %lld MB of rows, backup file %.0f MB\n", qPrintable(engine), megabytes,
                QFileInfo(ours).size() / 1048576.0);
    std::printf("backup:  ours %.2f s, raw tool %.2f s, ratio %.2f\n", backup, rawBackup, backup / rawBackup);
    std::printf("restore: ours %.2f s (safety backup included), raw tool %.2f s\n", restore, rawRestore);
    std::printf("restore after its safety backup (restored beside, swapped): %.2f s, ratio %.2f\n", restoreOnly,
                restoreOnly / rawRestore);
    dropTestDatabase();
    return 0;
}
