// A grid over a million rows: time to its first painted screen, and to its last row by
// Ctrl+End, ordered by the key and by a column without an index.
// Run under scripts/test.sh's server or alone (SQLite only):  build/bin/bench_grid [rows]
#include "DataAccess.h"
#include "GridQueryModel.h"
#include "Grids.h"
#include "Session.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>

namespace {

// Creates Grid_B and fills rows 1..rows in one transaction. It uses generate_series on PostgreSQL
// and a recursive CTE otherwise. Name is a fixed prefix plus n * 7919 % rows, so its order differs
// from ID order; for example, with rows = 1000000 and n = 2 the suffix is 15838. Name has no
// index.
void fill(int rows)
{
    QSqlDatabase db = SqlContext::main().database();
    QSqlQuery q(db);
    q.exec(QStringLiteral("CREATE TABLE Grid_B (ID INTEGER PRIMARY KEY, Name VARCHAR(50), Amount BIGINT)"));
    db.transaction();
    // On PostgreSQL, g from generate_series(1, int) is an int, and g * 7919 passes the 32-bit
    // range once g is above about 271,000, so g is cast to bigint first. SQLite integers are
    // 64-bit and need no cast.
    if (SqlContext::main().dialect().engine() == Engine::Psql)
        q.exec(
            QStringLiteral("INSERT INTO Grid_B SELECT g, 'نامه شماره ' || (g::bigint * 7919 % %1), g * 1000 "
                           "FROM generate_series(1, %1) g")
                .arg(rows));
    else
        q.exec(
            QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %1) "
                           "INSERT INTO Grid_B SELECT n, 'نامه شماره ' || (n * 7919 % %1), n * 1000 FROM g")
                .arg(rows));
    db.commit();
    // ANALYZE runs after the commit, so the planner has statistics for the new rows before
    // anything is timed.
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
}

// Takes the list by value, so sorting leaves the caller's list alone. For an even count it returns
// the upper of the two middle values; for the five runs it returns index 2.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

struct Figures
{
    double open = 0, end = 0;
    qint64 rowsRead = 0;
};

// Builds and shows a new 1000 by 600 view on each call, so no view state carries over from the run
// before.
Figures measure(const QString &sql)
{
    QTableView grid;
    grid.resize(1000, 600);
    grid.show();
    // Lets showing and layout finish before the timer starts, so they are not counted in the open
    // time.
    QApplication::processEvents();
    Figures f;
    QElapsedTimer t;
    t.start();
    fillGrid(&grid, sql, {}, true, 2, -1, 1, true);
    // ID is the first selected column and is hidden, so the aliased columns are what is painted.
    grid.setColumnHidden(0, true);
    // repaint() paints at once, unlike update(), which only schedules a paint. The open time
    // therefore includes the first painted screen.
    grid.viewport()->repaint();
    f.open = t.nsecsElapsed() / 1e6;

    t.restart();
    grid.setFocus();
    // Starts from row 0, so Ctrl+End has the whole result to cross.
    selectGridRow(&grid, 0);
    // The first Ctrl+End reaches the known end and learns the total, the second the last row.
    for (int i = 0; i < 2; ++i) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(&grid, &key);
        QApplication::processEvents();
    }
    grid.viewport()->repaint();
    f.end = t.nsecsElapsed() / 1e6;
    // The model's count of rows read shows how much was fetched to reach the end.
    f.rowsRead = gridModel(&grid)->rowsRead();
    // A run that stops short only prints the row it reached; its figures are still returned and
    // counted.
    if (grid.currentIndex().row() != grid.model()->rowCount() - 1)
        printf("  (did not reach the end: row %d of %d)\n", grid.currentIndex().row(),
               grid.model()->rowCount());
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, because the platform plugin is chosen then;
    // the view is painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Default is 1,000,000 rows; atoi gives 0 for a non-numeric argument.
    const int rows = argc > 1 ? atoi(argv[1]) : 1000000;
    initTestEnvironment();
    // Both queries select the same columns and differ only in ORDER BY: the primary key, or Name,
    // which has no index.
    const QList<std::pair<const char *, QString>> queries = {
        {"ordered by key",
         QStringLiteral("SELECT ID, Name AS \"نام\", Amount AS \"مبلغ\", ID AS \"كد\", 1 AS \"رديف\" "
                        "FROM Grid_B ORDER BY ID")},
        {"ordered by text",
         QStringLiteral("SELECT ID, Name AS \"نام\", Amount AS \"مبلغ\", ID AS \"كد\", 1 AS \"رديف\" "
                        "FROM Grid_B ORDER BY Name DESC")},
    };
    for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("psql")}) {
        QString why;
        // An engine that cannot be opened is reported with its reason and skipped, so without a
        // PostgreSQL server only SQLite is measured.
        if (!openTestDatabase(engine, &why)) {
            printf("%s: skipped (%s)\n", qPrintable(engine), qPrintable(why));
            continue;
        }
        fill(rows);
        for (const auto &[name, sql] : queries) {
            QList<double> open, end;
            qint64 read = 0;
            // Five runs per query; open and end are reported as medians, while rows read comes
            // from the last run only.
            for (int run = 0; run < 5; ++run) {
                const Figures f = measure(sql);
                open << f.open;
                end << f.end;
                read = f.rowsRead;
            }
            printf("%s, %d rows, %s: first screen %.1f ms, Ctrl+End to the last row %.1f ms, rows read %lld "
                   "(medians of 5)\n",
                   qPrintable(engine), rows, name, median(open), median(end), read);
        }
        // Dropped after both queries, so the next engine starts from its own new database.
        dropTestDatabase();
    }
    return 0;
}
