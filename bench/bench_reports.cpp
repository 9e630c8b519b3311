// A report of 10,000 letters to PDF out of a register of 100,000, and the statistics by
// subject over 1,000,000 letters beside the same GROUP BY typed into the engine's own shell
// (sqlite3, psql), on both engines. Run under scripts/test.sh's server:
//   scripts/test.sh --with-server build/bin/bench_reports [letters for statistics] [statistics]
// ("statistics" leaves the report out).
#include "DataAccess.h"
#include "LetterFilter.h"
#include "ReportData.h"
#include "ReportDocument.h"
#include "ReportLayout.h"
#include "Session.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Gives each lookup one row, then makes 50 subjects, 200 organizations and `letters` incoming
// letters, each set with a single INSERT … SELECT over a number series. The return value reflects
// only the three bulk inserts; the lookup inserts made through execCommand are not checked.
bool fill(int letters)
{
    QSqlDatabase db = SqlContext::main().database();
    QSqlQuery q(db);
    const bool pg = SqlContext::main().dialect().engine() == Engine::Psql;
    // Each name stands for a table Ds_<name> with columns ID_D_<name> and Name_D_<name>. The
    // single row has id 1, which every letter below uses for these lookups, and the ZNoe and Groh
    // rows serve the organizations.
    for (const char *w : {"Shive", "Noe", "Mahramane", "Fori", "Parvandeh", "Vahed", "Poshe", "ZNoe", "Groh"})
        execCommand(
            QStringLiteral("INSERT INTO Ds_%1 (ID_D_%1, Name_D_%1) VALUES (1, 'يك')").arg(QLatin1String(w)));
    // The numbers 1 to count in a column n: generate_series on PostgreSQL, a recursive CTE on
    // SQLite. The subjects and organizations reuse it capped at 50 and 200, so they are complete
    // only when the series reaches those counts.
    const QString series = [&](int count) {
        return pg ? QStringLiteral("SELECT g AS n FROM generate_series(1, %1) g").arg(count)
                  : QStringLiteral(
                        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                        "SELECT n FROM s")
                        .arg(count);
    }(letters);
    // The commit is reached whether or not the inserts succeeded; only the return value reports a
    // failure.
    db.transaction();
    // The && chain stops at the first failed insert, so q.lastError describes that statement.
    // Letter n gets year 1395 + n%10, organization 1 + n%200, subject 1 + n%50, n%3 attachments
    // and BGN 1 + n%2. For example, n = 1234 gives year 1399, organization 35, subject 35, 1
    // attachment and BGN 1.
    bool ok =
        q.exec(QStringLiteral(
                   "INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) SELECT n, 'موضوع شماره ' || n FROM (%1) t "
                   "WHERE n <= 50")
                   .arg(series)) &&
        q.exec(QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, ID_D_ZNoe, ID_D_Groh, BGN) "
                              "SELECT n, 'سازمان شماره ' || n, 1, 1, 1 FROM (%1) t WHERE n <= 200")
                   .arg(series)) &&
        q.exec(QStringLiteral(
                   "INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, ID_D_Sazman, Num_Vr, Date_Vr, "
                   "ID_D_Shive, ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, "
                   "ID_D_Vahed, ID_D_Poshe, Num_Peyvast, BGN) SELECT n, 'ن-' || n, "
                   "CAST(1395 + n % 10 AS TEXT) || '/01/01', 1 + n % 200, CAST(n AS TEXT), "
                   "CAST(1395 + n % 10 AS TEXT) || '/01/02', 1, 1, 1, 1, 1, 1 + n % 50, 1, 1, n % 3, "
                   "1 + n % 2 FROM (%1) t")
                   .arg(series));
    if (!ok)
        printf("fill failed: %s\n", qPrintable(q.lastError().text()));
    db.commit();
    // Refreshes the planner statistics after the bulk load so that the timed queries are planned
    // for the new row counts.
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    return ok;
}

double ms(const QElapsedTimer &t)
{
    // Fractional milliseconds taken from the timer's nanosecond count.
    return double(t.nsecsElapsed()) / 1e6;
}

double median(QList<double> v)
{
    // The list is taken by value, so sorting leaves the caller's list as it was. It expects at
    // least one value, and for an even count it returns the upper middle, e.g. index 2 of 4.
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// `sql` timed by the engine's own shell, as a person would type it there; -1 when the shell
// gave no time. The password reaches psql through a private passfile.
double shellMs(const QString &sql, const QString &passfile)
{
    // Both shells read a script on stdin that turns on the shell's own timer and sends result rows
    // to /dev/null, so printing the rows is not part of the time.
    const bool pg = SqlContext::main().dialect().engine() == Engine::Psql;
    QProcess p;
    QString script;
    if (pg) {
        script = QStringLiteral("\\timing on\n\\o /dev/null\n") + sql + QStringLiteral(";\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // PGPASSFILE points psql at the file written in main, so psql finds the password without
        // prompting.
        env.insert(QStringLiteral("PGPASSFILE"), passfile);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
                 qEnvironmentVariable("VELOR_TEST_PG_HOST"), QStringLiteral("-p"),
                 qEnvironmentVariable("VELOR_TEST_PG_PORT"), QStringLiteral("-U"),
                 qEnvironmentVariable("VELOR_TEST_PG_USER"), SqlContext::main().database().databaseName()});
    } else {
        script = QStringLiteral(".timer on\n.output /dev/null\n") + sql + QStringLiteral(";\n");
        p.start(QStringLiteral("sqlite3"), {SqlContext::main().database().databaseName()});
    }
    p.write(script.toUtf8());
    p.closeWriteChannel();
    // Waits at most 120 s. Whatever output arrived by then is searched, so a run that timed out
    // shows up as "no time".
    p.waitForFinished(120000);
    // Standard output and standard error are joined so that the timing line is found wherever the
    // shell writes it and an error message appears in the printout.
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    static const QRegularExpression pgTime(QStringLiteral("Time: ([0-9.]+) ms"));
    static const QRegularExpression liteTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    const auto m = (pg ? pgTime : liteTime).match(out);
    if (!m.hasMatch()) {
        printf("  the shell gave no time: %s\n", qPrintable(out.left(300)));
        return -1;
    }
    // psql reports milliseconds and sqlite3 reports seconds, hence the factor of 1000; for
    // example, "Run Time: real 0.412" becomes 412 ms.
    return m.captured(1).toDouble() * (pg ? 1.0 : 1000.0);
}

} // namespace

// For each engine that opens, this times a report over 100,000 letters three times (1,000 letters
// and no report with "statistics"). It then refills the letters with `many` rows, times statistics
// by subject five times beside the raw GROUP BY in the connection and in the shell, and times a
// filtered run and every grouping once. It drops that engine's database at the end.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initTestEnvironment();
    // atoi yields 0 for text that is not a number, which leaves the statistics register empty.
    const int many = argc > 1 ? atoi(argv[1]) : 1000000;
    const bool statisticsOnly = argc > 2 && QByteArray(argv[2]) == "statistics";
    Session::companyName = QStringLiteral("شركت نمونه");
    Session::today = QStringLiteral("1405/03/01");
    QTemporaryDir dir;
    // The passfile sits in the temporary directory, which is removed when dir goes out of scope at
    // the end of main.
    const QString passfile = dir.filePath(QStringLiteral("pgpass"));
    {
        QFile f(passfile);
        f.open(QIODevice::WriteOnly);
        // Permissions are limited to the owner because psql ignores a password file that others
        // can read.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Escapes a pgpass field, backslashes first so that the backslashes added before colons
        // are not doubled again; for example, a:b becomes a\:b.
        auto field = [](QString t) {
            return t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char(':'), QStringLiteral("\\:"));
        };
        // Wildcards for host, port and database let this one line match whatever psql connects to.
        f.write(QStringLiteral("*:*:*:%1:%2\n")
                    .arg(field(qEnvironmentVariable("VELOR_TEST_PG_USER")),
                         field(qEnvironmentVariable("VELOR_TEST_PG_PASSWORD")))
                    .toUtf8());
    }
    for (const char *e : {"sqlite", "psql"}) {
        const QString engine = QString::fromLatin1(e);
        QString why;
        if (!openTestDatabase(engine, &why)) {
            printf("%s: %s\n", e, qPrintable(why));
            continue;
        }
        QElapsedTimer t;
        t.start();
        // In statistics mode the report loop never runs, so 1,000 letters are enough; the lookups,
        // subjects and organizations are still made for the statistics below.
        fill(statisticsOnly ? 1000 : 100000);
        printf("%s: %d letters made in %.0f ms\n", e, statisticsOnly ? 1000 : 100000, ms(t));

        LetterFilter filter;
        // One input for each filter row of letter kind 1. Only the first is switched on, with the
        // range 1 to 10000 that picks the report's 10,000 letters.
        QList<FilterRowInput> rows(letterKindInfo(1).rows.size());
        rows[0] = {true, QStringLiteral("1"), QStringLiteral("10000")};
        buildLetterFilter(1, rows, 0, &filter, nullptr);
        for (int run = 0; run < (statisticsOnly ? 0 : 3); ++run) {
            t.restart();
            ReportTable table;
            loadLetterRows(SqlContext::main(), filter, 3, &table);
            // read, laid and the final ms(t) all come from one running timer, so the printout
            // subtracts them to get each phase.
            const double read = ms(t);
            ReportLayout layout;
            QString error;
            // Reading the layout file falls inside the layout phase; the error text is not
            // checked.
            readLayout(layoutPath(QStringLiteral("D_Varede")), &layout, &error);
            ReportDocument doc;
            doc.setUp(layout, table, {Session::companyName, Session::today, QStringLiteral("گزارش")}, &error);
            const double laid = ms(t);
            doc.writePdf(dir.filePath(QStringLiteral("r.pdf")), &error);
            printf("%s: report of %lld letters, %d pages, sorted by sender: read %.0f ms, laid out %.0f ms, "
                   "PDF %.0f ms "
                   "(total %.0f ms)\n",
                   e, qlonglong(table.rows.size()), doc.pageCount(), read, laid - read, ms(t) - laid, ms(t));
        }

        t.restart();
        QSqlQuery q(SqlContext::main().database());
        // The letters from fill are deleted, but its 50 subjects and 200 organizations stay for
        // the new letters to refer to.
        q.exec(QStringLiteral("DELETE FROM D_Varede"));
        QSqlDatabase db = SqlContext::main().database();
        const bool pg = engine == QLatin1String("psql");
        db.transaction();
        // Every new letter has the same texts and dates; only the organization (1 + n%200) and
        // subject (1 + n%50) vary, so grouping by subject gives 50 groups.
        q.exec(
            QStringLiteral(
                "INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, ID_D_Sazman, Num_Vr, Date_Vr, "
                "ID_D_Shive, "
                "ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, ID_D_Vahed, ID_D_Poshe, "
                "Num_Peyvast, BGN) SELECT n, 'ن', '1400/01/01', 1 + n % 200, CAST(n AS TEXT), '1400/01/02', "
                "1, 1, 1, 1, 1, 1 + n % 50, 1, 1, 0, 1 FROM (%1) t")
                .arg(pg ? QStringLiteral("SELECT g AS n FROM generate_series(1, %1) g").arg(many)
                        : QStringLiteral(
                              "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                              "SELECT n FROM s")
                              .arg(many)));
        db.commit();
        QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
        printf("%s: %d letters made in %.0f ms\n", e, many, ms(t));
        LetterFilter all;
        // No row inputs means no criterion is switched on, so this filter covers every letter.
        buildLetterFilter(1, {}, 0, &all, nullptr);
        const QString raw = QStringLiteral(
            "SELECT Name_D_Mozo, COUNT(*) FROM D_Varede INNER JOIN Ds_Mozo ON Ds_Mozo.ID_D_Mozo = "
            "D_Varede.ID_D_Mozo GROUP BY Name_D_Mozo");
        QList<double> ours, inProcess, shell;
        qlonglong groups = 0, rawGroups = 0;
        for (int run = 0; run < 5; ++run) {
            t.restart();
            QList<ChartRow> counts;
            // Grouping index 8 is the one printed as "by subject".
            computeStatistics(SqlContext::main(), all, 8, 1, &counts);
            ours << ms(t);
            groups = counts.size();
            t.restart();
            QSqlQuery q(db);
            q.exec(raw);
            rawGroups = 0;
            // The rows are stepped through so that fetching them is timed along with the exec.
            while (q.next())
                ++rawGroups;
            inProcess << ms(t);
            // A -1 from shellMs is stored and enters the median like any other time.
            shell << shellMs(raw, passfile);
            printf("%s: run %d: statistics by subject %.0f ms, the same GROUP BY in the program's connection "
                   "%.0f ms, in the shell %.0f ms\n",
                   e, run + 1, ours.last(), inProcess.last(), shell.last());
        }
        // A ratio above 1 means the program's statistics took longer than the same GROUP BY in the
        // shell.
        printf("%s: statistics by subject over %d letters (median of 5): ours %.0f ms (%lld groups); "
               "raw GROUP BY in %s %.0f ms, in the program's connection %.0f ms (%lld groups); "
               "ratio to the shell %.2f\n",
               e, many, median(ours), groups, pg ? "psql" : "sqlite3", median(shell), median(inProcess),
               rawGroups, median(ours) / median(shell));
        // With a date range and a text row, whose comparison folds every letter's text.
        {
            QList<FilterRowInput> rows(letterKindInfo(1).rows.size());
            // Filter rows 13 and 16 carry the letter-date range and the registry-number range
            // named in the printout below.
            rows[13] = {true, QStringLiteral("1400/01/01"), QStringLiteral("1400/12/29")};
            rows[16] = {true, QStringLiteral("1"), QStringLiteral("5")};
            LetterFilter some;
            buildLetterFilter(1, rows, 0, &some, nullptr);
            QList<double> times;
            qint64 counted = 0;
            for (int run = 0; run < 3; ++run) {
                t.restart();
                QList<ChartRow> counts;
                computeStatistics(SqlContext::main(), some, 8, 1, &counts);
                times << ms(t);
                counted = 0;
                for (const ChartRow &r : counts)
                    counted += r.count;
            }
            printf(
                "%s: statistics by subject of the letters with a letter date in 1400 and a registry number "
                "from 1 to 5 (%lld letters, median of 3): %.0f ms\n",
                e, qlonglong(counted), median(times));
        }
        // Every other grouping once, for what counting by a date or a number costs.
        const QList<StatisticsGrouping> &groupings = statisticsGroupings(1);
        // Runs every grouping once over all letters, index 8 included again.
        for (int g = 0; g < groupings.size(); ++g) {
            t.restart();
            QList<ChartRow> counts;
            computeStatistics(SqlContext::main(), all, g, 1, &counts);
            printf("%s:   by %s: %.0f ms (%lld groups)\n", e, qPrintable(groupings[g].caption.trimmed()),
                   ms(t), qlonglong(counts.size()));
        }
        // Dropped before the loop moves on to the next engine.
        dropTestDatabase();
    }
    return 0;
}
