// A report of 10,000 letters to PDF out of a register of 100,000, and the statistics by
// subject over 1,000,000 letters beside the same GROUP BY typed into the engine, on both
// engines. Run under scripts/test.sh's server:
//   scripts/test.sh --with-server build/bin/bench_reports [letters for statistics]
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
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

bool fill(int letters)
{
    QSqlDatabase db = SqlContext::main().database();
    QSqlQuery q(db);
    const bool pg = SqlContext::main().dialect().engine() == Engine::Psql;
    for (const char *w : {"Shive", "Noe", "Mahramane", "Fori", "Parvandeh", "Vahed", "Poshe", "ZNoe", "Groh"})
        execCommand(
            QStringLiteral("INSERT INTO Ds_%1 (ID_D_%1, Name_D_%1) VALUES (1, 'يك')").arg(QLatin1String(w)));
    const QString series = [&](int count) {
        return pg ? QStringLiteral("SELECT g AS n FROM generate_series(1, %1) g").arg(count)
                  : QStringLiteral(
                        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %1) "
                        "SELECT n FROM s")
                        .arg(count);
    }(letters);
    db.transaction();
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
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    return ok;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    initTestEnvironment();
    const int many = argc > 1 ? atoi(argv[1]) : 1000000;
    Session::companyName = QStringLiteral("شركت نمونه");
    Session::today = QStringLiteral("1405/03/01");
    QTemporaryDir dir;
    for (const char *e : {"sqlite", "psql"}) {
        const QString engine = QString::fromLatin1(e);
        QString why;
        if (!openTestDatabase(engine, &why)) {
            printf("%s: %s\n", e, qPrintable(why));
            continue;
        }
        QElapsedTimer t;
        t.start();
        fill(100000);
        printf("%s: 100,000 letters made in %.0f ms\n", e, ms(t));

        LetterFilter filter;
        QList<FilterRowInput> rows(letterKindInfo(1).rows.size());
        rows[0] = {true, QStringLiteral("1"), QStringLiteral("10000")};
        buildLetterFilter(1, rows, 0, &filter, nullptr);
        for (int run = 0; run < 3; ++run) {
            t.restart();
            ReportTable table;
            loadLetterRows(SqlContext::main(), filter, 3, &table);
            const double read = ms(t);
            ReportLayout layout;
            QString error;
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
        q.exec(QStringLiteral("DELETE FROM D_Varede"));
        QSqlDatabase db = SqlContext::main().database();
        const bool pg = engine == QLatin1String("psql");
        db.transaction();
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
        buildLetterFilter(1, {}, 0, &all, nullptr);
        for (int run = 0; run < 3; ++run) {
            t.restart();
            QList<ChartRow> counts;
            computeStatistics(SqlContext::main(), all, 8, 1, &counts);
            const double ours = ms(t);
            t.restart();
            QSqlQuery raw(db);
            raw.exec(QStringLiteral(
                "SELECT Name_D_Mozo, COUNT(*) FROM D_Varede INNER JOIN Ds_Mozo ON Ds_Mozo.ID_D_Mozo = "
                "D_Varede.ID_D_Mozo GROUP BY Name_D_Mozo"));
            int groups = 0;
            while (raw.next())
                ++groups;
            const double plain = ms(t);
            printf("%s: statistics by subject over %d letters: %.0f ms (%lld groups); raw GROUP BY %.0f ms "
                   "(%d groups); "
                   "ratio %.2f\n",
                   e, many, ours, qlonglong(counts.size()), plain, groups, ours / plain);
        }
        dropTestDatabase();
    }
    return 0;
}
