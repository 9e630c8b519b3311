// Next code over a table of a million letters: must come from the key's index, not a scan.
// Run under scripts/test.sh's server or alone (SQLite only):  build/bin/bench_maxdata [rows]
#include "DataAccess.h"
#include "Session.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

// Adds one Ds_Mozo row and rows D_Sharh rows in one transaction. ID_SHR is left out of the column
// list, so its values come from the table.
static void fill(int rows)
{
    QSqlDatabase db = SqlContext::main().database();
    db.transaction();
    QSqlQuery q(db);
    q.exec(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (1, 'x')"));
    if (SqlContext::main().dialect().engine() == Engine::Psql) {
        q.exec(QStringLiteral("INSERT INTO D_Sharh (Sharh) SELECT 'شرح ' || g FROM generate_series(1, %1) g")
                   .arg(rows));
    } else {
        q.exec(QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %1) "
                              "INSERT INTO D_Sharh (Sharh) SELECT 'شرح ' || n FROM g")
                   .arg(rows));
    }
    db.commit();
    // Gives the planner statistics on the filled table before the key lookups are timed.
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 1000000;
    initTestEnvironment();
    for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("psql")}) {
        QString why;
        if (!openTestDatabase(engine, &why)) {
            printf("%s: skipped (%s)\n", qPrintable(engine), qPrintable(why));
            continue;
        }
        fill(rows);
        // 1000 calls of nextKey; only the last result is kept, for printing.
        const int runs = 1000;
        QElapsedTimer t;
        t.start();
        qlonglong last = 0;
        for (int i = 0; i < runs; ++i)
            last = nextKey(QStringLiteral("ID_SHR"), QStringLiteral("D_Sharh"), 1).toLongLong();
        // The total nanoseconds are divided by runs and by 1000; for example, 2,500,000 ns over
        // 1000 calls gives 2.5 us per call.
        const double us = double(t.nsecsElapsed()) / runs / 1000.0;
        printf("%s: MDL_Max_Data over %d rows -> %lld, %.1f us per call\n", qPrintable(engine), rows, last,
               us);
        dropTestDatabase();
    }
    return 0;
}
