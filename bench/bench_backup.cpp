// Backup and restore of a large database by the program, beside the raw tools run by hand
// (sqlite3 .backup and .restore; pg_dump -Fc, createdb and pg_restore):
//   bench_backup sqlite [megabytes] [rounds]   (default 1024 MB of rows, 3 rounds)
//   bench_backup psql [letters] [rounds]       (default 1,000,000 incoming letters, 3 rounds)
// The SQLite database is filled with rows of about 1 kB up to the given size; the PostgreSQL
// one with letters made in the engine (summaries of everyday words, correspondents, subjects)
// and the search indexes built as an upgrade builds them, so that a restore rebuilds them too.
// Each round times ours and the raw tool in turn (alternating which goes first); the figures
// are the medians.

#include "BackupJob.h"
#include "Connection.h"
#include "DataAccess.h"
#include "SearchIndex.h"
#include "Session.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const char *const Words[] = {"درخواست", "بودجه",   "گزارش", "پروژه",    "قرارداد", "پرداخت", "صورتحساب",
                             "جلسه",    "هماهنگي", "تمديد", "مرخصي",    "استخدام", "خريد",   "تجهيزات",
                             "ساختمان", "تعمير",   "ارسال", "مدارك",    "پيگيري",  "نامه",   "اداره",
                             "استان",   "شهرداري", "آموزش", "كارشناسي", "مالي",    "اعتبار", "سالانه",
                             "تاييد",   "امضا",    "مدير",  "حسابرسي",  "بيمه",    "تامين",  "مالياتي",
                             "فني",     "مهندسي",  "نظارت", "پيمانكار", "مناقصه"};

bool isPsql()
{
    return SqlContext::main().dialect().engine() == Engine::Psql;
}

// Runs one statement on the main connection. On failure it prints the driver's error and the first
// 300 characters of the statement to stderr and returns false, so the fill steps chained with &&
// stop at the first failing one.
bool run(const QString &sql)
{
    QSqlQuery q(SqlContext::main().database());
    if (!q.exec(sql)) {
        std::fprintf(stderr, "failed: %s\n  %s\n", qPrintable(q.lastError().text()),
                     qPrintable(sql.left(300)));
        return false;
    }
    return true;
}

// Builds the job's connection settings afresh from the Session values that openTestDatabase filled
// in, with mayCreate cleared. Each BackupJob below gets its own copy, and the SQLite branch of
// rawBackup reads the file path from it too.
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

// Rows of about 1 kB in a table of their own, up to `megabytes`.
bool fillRows(qint64 megabytes)
{
    // The recursive CTE counts g from 1 to megabytes * 1024, one row per kilobyte. Each text is
    // 960 repeats of one letter, cycling through A to Z by g % 26, followed by g. For g = 1 that
    // is 960 'B's and then "1", so 1024 MB gives 1,048,576 rows.
    return run(QStringLiteral("CREATE TABLE Bench_Rows (ID integer PRIMARY KEY, Matn text)")) &&
           run(QStringLiteral(
                   "WITH RECURSIVE n(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM n WHERE g < %1) "
                   "INSERT INTO Bench_Rows SELECT g, printf('%.960c', char(65 + g % 26)) || g FROM n")
                   .arg(megabytes * 1024));
}

// Letters as the registry holds them: each summary five words and a number, one of 2,000
// correspondents and 40 subjects, one in twenty archived; then the search indexes.
bool fillLetters(int letters)
{
    QStringList values;
    const int n = int(std::size(Words));
    for (int i = 0; i < n; ++i)
        values << QStringLiteral("(%1, '%2')").arg(i).arg(QString::fromUtf8(Words[i]));
    // The row source for the generated inserts: generate_series on PostgreSQL, a recursive CTE on
    // SQLite. Both yield a column n named through the alias g, and %1 is filled with each
    // statement's own count.
    const QString series = isPsql()
                               ? QStringLiteral("generate_series(1, %1) AS g(n)")
                               : QStringLiteral("(WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                                "FROM s WHERE n < %1) SELECT n FROM s) AS g");
    bool ok =
        run(QStringLiteral("CREATE TEMPORARY TABLE Bench_Words (I INTEGER PRIMARY KEY, W VARCHAR(50))")) &&
        run(QStringLiteral("INSERT INTO Bench_Words VALUES ") + values.join(QLatin1Char(',')));
    // Each of these nine lookup tables gets the single row with ID 1, which every generated letter
    // points at. Any failure so far leaves ok false and skips the rest.
    for (const char *t : {"Shive", "Noe", "Mahramane", "Fori", "Parvandeh", "Vahed", "Poshe", "ZNoe", "Groh"})
        ok = ok && run(QStringLiteral("INSERT INTO Ds_%1 (ID_D_%1, Name_D_%1) VALUES (1, 'عادي')")
                           .arg(QLatin1String(t)));
    // Each statement fills %1 with the series and then %2 with the word count. In "n % %2" only %2
    // is a placeholder. The 40 subjects take words n % 40, so each word is used once. The 2,000
    // correspondents take words n % 40 and (n * 7) % 40. In a letter, n = 20 gives sender and
    // subject 21, BGN 2 because 20 % 20 = 0, and summary words 20, 6, 2, 23 and 36. The word table
    // is dropped before the indexes are built, and ANALYZE runs last.
    return ok &&
           run(QStringLiteral(
                   "INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) SELECT n, 'موضوع ' || w.W FROM %1 "
                   "JOIN Bench_Words w ON w.I = n % %2")
                   .arg(series.arg(40))
                   .arg(n)) &&
           run(QStringLiteral(
                   "INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, Name_SZ, ID_D_ZNoe, ID_D_Groh, BGN) "
                   "SELECT n, 'شركت ' || a.W || ' ' || b.W || ' ' || n, 'مدير ' || b.W, 1, 1, 1 FROM %1 "
                   "JOIN Bench_Words a ON a.I = n % %2 JOIN Bench_Words b ON b.I = (n * 7) % %2")
                   .arg(series.arg(2000))
                   .arg(n)) &&
           run(QStringLiteral(
                   "INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, Num_Vr, Date_Vr, ID_D_Sazman, "
                   "ID_D_Shive, ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, ID_D_Vahed, "
                   "ID_D_Poshe, Num_Peyvast, Matn, BGN) SELECT n, 'ن/' || (n % 9000), '14' || (n % 5 + 1) || "
                   "'/0' || (n % 9 + 1) || '/1' || (n % 9), CAST(n AS TEXT), '1403/0' || (n % 9 + 1) || '/2' "
                   "|| (n % 9), n % 2000 + 1, 1, 1, 1, 1, 1, n % 40 + 1, 1, 1, n % 4, a.W || ' ' || b.W || "
                   "' ' || c.W || ' ' || d.W || ' ' || e.W || ' شماره ' || n, CASE WHEN n % 20 = 0 THEN 2 "
                   "ELSE 1 END FROM %1 JOIN Bench_Words a ON a.I = n % %2 JOIN Bench_Words b ON b.I = "
                   "(n / 3) % %2 JOIN Bench_Words c ON c.I = (n / 7) % %2 JOIN Bench_Words d ON d.I = "
                   "(n * 13 / 11) % %2 JOIN Bench_Words e ON e.I = (n * 31 / 17) % %2")
                   .arg(series.arg(letters))
                   .arg(n)) &&
           run(QStringLiteral("DROP TABLE Bench_Words")) && ensureSearchIndexes(SqlContext::main()) &&
           run(QStringLiteral("ANALYZE"));
}

// Returns seconds. A failed step ends the whole process with status 1 rather than recording a
// time, so no median ever includes a failed run.
double timed(const std::function<bool()> &work)
{
    QElapsedTimer t;
    t.start();
    if (!work()) {
        std::fprintf(stderr, "failed\n");
        std::exit(1);
    }
    return t.nsecsElapsed() / 1e9;
}

// Runs a tool with PGPASSWORD taken from the session, which the sqlite3 shell ignores. The tool's
// stderr goes to ours. It waits with no time limit, and succeeds only on a normal exit with code
// 0. A program that cannot start makes waitForFinished return false.
bool runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), Session::sqlPassword);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Sorts a copy and takes the element at size / 2, the upper middle for an even count. rounds is at
// least one, so every list has a value.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

QString list(const QList<double> &v)
{
    QStringList s;
    for (double d : v)
        s << QString::number(d, 'f', 2);
    return s.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    initTestEnvironment();
    const QString engine = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("sqlite");
    const bool psql = engine == QLatin1String("psql");
    const qint64 amount = argc > 2 ? QByteArray(argv[2]).toLongLong() : (psql ? 1000000 : 1024);
    // qMax keeps at least one round, even when atoi returns 0 for "0" or for text that is not a
    // number.
    const int rounds = argc > 3 ? qMax(1, atoi(argv[3])) : 3;
    QString why;
    MessageRecorder quiet;
    if (!openTestDatabase(engine, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    QElapsedTimer fill;
    fill.start();
    // Only "psql" fills letters. Any other engine name is filled with plain rows, and amount is
    // read as megabytes.
    if (!(psql ? fillLetters(int(amount)) : fillRows(amount)))
        return 1;
    std::printf("%s: %lld %s made in %.0f s\n", qPrintable(engine), amount, psql ? "letters" : "MB of rows",
                fill.nsecsElapsed() / 1e9);
    // Flushed so that the fill time appears before the long rounds even when the output is piped.
    std::fflush(stdout);

    // Both backup files, the SQLite restore target and the safety backup live here. QTemporaryDir
    // removes the folder with its files when main returns.
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/velor-bench-XXXXXX"));
    const QString ours = dir.filePath(QStringLiteral("ours.BAK")),
                  raw = dir.filePath(QStringLiteral("raw.BAK"));
    const ServerAddress a = parseServerAddress(Session::serverName);
    // Host, port and user for every PostgreSQL tool, parsed from the session's server name. The
    // SQLite branches never use them.
    const QStringList conn{QStringLiteral("-h"), a.host,
                           QStringLiteral("-p"), QString::number(a.port),
                           QStringLiteral("-U"), Session::sqlUser};
    const QString rawDatabase = QStringLiteral("bench_raw_restore");
    // --if-exists lets the drop before the first restore succeed when there is nothing to drop.
    // The result is ignored.
    const auto dropRawDatabase = [&] {
        runTool(QStringLiteral("dropdb"), conn + QStringList{QStringLiteral("--if-exists"), rawDatabase});
    };

    // Each backup writes a new file, as one made by hand into a new name.
    const auto ourBackup = [&] {
        // Removed before timing, so deleting the previous round's file is not counted in the
        // backup time.
        QFile::remove(ours);
        return timed([&] {
            BackupJob job(settings());
            job.startBackup(ours);
            return job.waitForFinished();
        });
    };
    const auto rawBackup = [&] {
        QFile::remove(raw);
        return timed([&] {
            return psql ? runTool(QStringLiteral("pg_dump"),
                                  conn + QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"), raw,
                                                     Session::databaseName})
                        : runTool(QStringLiteral("sqlite3"),
                                  {settings().sqliteFile, QStringLiteral(".backup '%1'").arg(raw)});
        });
    };
    // Set by each ourRestore to the job's own restore time, without the safety backup. The round
    // loop reads it right after the call, before the next restore overwrites it.
    double restoreOnly = 0;
    const auto ourRestore = [&] {
        const double total = timed([&] {
            BackupJob job(settings());
            job.setConnectionsToRelease({MainConnectionName});
            job.setSafetyBackupPath(dir.filePath(QStringLiteral("safety.Back")));
            // Restores from the file that ourBackup wrote in the same round, so a round always has
            // its backup before its restore.
            job.startRestore(ours);
            const bool ok = job.waitForFinished();
            if (!ok)
                std::fprintf(stderr, "%s\n%s\n", qPrintable(job.failureText()),
                             qPrintable(job.failureDetail()));
            restoreOnly = job.restoreSeconds();
            return ok;
        });
        // Removed after the timed part. The total returned still includes writing the safety
        // backup.
        QFile::remove(dir.filePath(QStringLiteral("safety.Back")));
        return total;
    };
    // By hand: a new database (file) filled from the backup.
    const auto rawRestore = [&] {
        const QString target = dir.filePath(QStringLiteral("restored.sqlite"));
        QFile::remove(target);
        // Dropped first so that createdb cannot fail on a database left by an interrupted run. The
        // drop is outside the timed part.
        if (psql)
            dropRawDatabase();
        const double t = timed([&] {
            // On PostgreSQL the time covers creating the empty database from template0 and
            // pg_restore into it, with --no-owner. On SQLite it covers the shell's .restore into a
            // new file.
            return psql ? runTool(QStringLiteral("createdb"),
                                  conn + QStringList{QStringLiteral("-T"), QStringLiteral("template0"),
                                                     rawDatabase}) &&
                              runTool(QStringLiteral("pg_restore"),
                                      conn + QStringList{QStringLiteral("--no-owner"), QStringLiteral("-d"),
                                                         rawDatabase, raw})
                        : runTool(QStringLiteral("sqlite3"),
                                  {target, QStringLiteral(".restore '%1'").arg(raw)});
        });
        // Dropped again, untimed, so the next round's createdb starts without it.
        if (psql)
            dropRawDatabase();
        QFile::remove(target);
        return t;
    };

    QList<double> backupOurs, backupRaw, restoreOurs, restoreOursTotal, restoreRaw;
    for (int round = 0; round < rounds; ++round) {
        // Which goes first alternates: the second of a pair finds the first one's pages cached.
        if (round % 2 == 0) {
            backupOurs << ourBackup();
            backupRaw << rawBackup();
            restoreRaw << rawRestore();
            restoreOursTotal << ourRestore();
            // Read immediately, while it still belongs to this round's restore.
            restoreOurs << restoreOnly;
        } else {
            backupRaw << rawBackup();
            backupOurs << ourBackup();
            restoreOursTotal << ourRestore();
            restoreOurs << restoreOnly;
            restoreRaw << rawRestore();
        }
        std::printf("round %d: backup ours %.2f s, raw %.2f s; restore ours %.2f s (%.2f s with its safety "
                    "backup), raw %.2f s\n",
                    round + 1, backupOurs.last(), backupRaw.last(), restoreOurs.last(),
                    restoreOursTotal.last(), restoreRaw.last());
        std::fflush(stdout);
    }
    // The sizes are those of the last round's files, which stay in the folder until main returns.
    std::printf("%s, backup file %.0f MB (raw tool's %.0f MB), %d rounds, medians:\n", qPrintable(engine),
                QFileInfo(ours).size() / 1048576.0, QFileInfo(raw).size() / 1048576.0, rounds);
    // The ratio is ours over the raw tool: 3.00 s against 2.00 s prints 1.50, so above 1 means
    // ours is slower. Every round's figure follows in brackets.
    std::printf("backup:  ours %.2f s, raw tool %.2f s, ratio %.2f   [%s | %s]\n", median(backupOurs),
                median(backupRaw), median(backupOurs) / median(backupRaw), qPrintable(list(backupOurs)),
                qPrintable(list(backupRaw)));
    std::printf("restore: ours %.2f s, raw tool %.2f s, ratio %.2f   [%s | %s]\n", median(restoreOurs),
                median(restoreRaw), median(restoreOurs) / median(restoreRaw), qPrintable(list(restoreOurs)),
                qPrintable(list(restoreRaw)));
    std::printf("restore with its safety backup before it: ours %.2f s\n", median(restoreOursTotal));
    // The restores closed the main connection; dropping the database needs none.
    dropTestDatabase();
    return 0;
}
