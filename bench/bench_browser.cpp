// The record browser over a million incoming letters with Persian summaries: the first screen,
// a two-condition "contains" search on a common word and on a word that matches nothing (the
// same statement timed in the engine's own shell beside it), Ctrl+End, the middle of the list,
// and archiving one letter. The data set is made here (generateLetters), in the engine, from a
// list of everyday words, and the search index is then built as an upgrade builds it.
// Run under scripts/test.sh's server:
//   scripts/test.sh --with-server build/bin/bench_browser [letters]
#include "BrowserQuery.h"
#include "DataAccess.h"
#include "GridQueryModel.h"
#include "Grids.h"
#include "RecordBrowser.h"
#include "SchemaSql.h"
#include "SearchIndex.h"
#include "Session.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QTableView>
#include <algorithm>

namespace {

// 48 words, so every n % 48 in generateLetters picks a row of Bench_Words.
const QStringList Words = {QStringLiteral("درخواست"),  QStringLiteral("بودجه"),   QStringLiteral("گزارش"),
                           QStringLiteral("پروژه"),    QStringLiteral("قرارداد"), QStringLiteral("پرداخت"),
                           QStringLiteral("صورتحساب"), QStringLiteral("جلسه"),    QStringLiteral("هماهنگي"),
                           QStringLiteral("تمديد"),    QStringLiteral("مرخصي"),   QStringLiteral("استخدام"),
                           QStringLiteral("خريد"),     QStringLiteral("تجهيزات"), QStringLiteral("ساختمان"),
                           QStringLiteral("تعمير"),    QStringLiteral("ارسال"),   QStringLiteral("مدارك"),
                           QStringLiteral("پيگيري"),   QStringLiteral("نامه"),    QStringLiteral("اداره"),
                           QStringLiteral("كل"),       QStringLiteral("استان"),   QStringLiteral("شهرداري"),
                           QStringLiteral("آموزش"),    QStringLiteral("دوره"),    QStringLiteral("كارشناسي"),
                           QStringLiteral("مالي"),     QStringLiteral("اعتبار"),  QStringLiteral("سالانه"),
                           QStringLiteral("فصلي"),     QStringLiteral("ماهيانه"), QStringLiteral("تاييد"),
                           QStringLiteral("امضا"),     QStringLiteral("مدير"),    QStringLiteral("عامل"),
                           QStringLiteral("حسابرسي"),  QStringLiteral("بيمه"),    QStringLiteral("تامين"),
                           QStringLiteral("اجتماعي"),  QStringLiteral("مالياتي"), QStringLiteral("اظهارنامه"),
                           QStringLiteral("فني"),      QStringLiteral("مهندسي"),  QStringLiteral("نظارت"),
                           QStringLiteral("پيمانكار"), QStringLiteral("مناقصه"),  QStringLiteral("مزايده")};

bool isPsql()
{
    return SqlContext::main().dialect().engine() == Engine::Psql;
}

bool run(const QString &sql)
{
    QSqlQuery q(SqlContext::main().database());
    if (!q.exec(sql)) {
        printf("failed: %s\n  %s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(300)));
        return false;
    }
    return true;
}

// What ensureSearchIndexes builds, taken away so that the letters are written without it.
void dropSearchIndex()
{
    // For each search index definition, removes what ensureSearchIndexes builds. On PostgreSQL
    // that is the sync function, with CASCADE taking what depends on it, and the table. On SQLite
    // it is the table and its three triggers. IF EXISTS makes this a no-op on a database without
    // them, and the results are not checked.
    QSqlQuery q(SqlContext::main().database());
    for (const SearchIndexDef &d : searchIndexes()) {
        if (isPsql()) {
            q.exec(QStringLiteral("DROP FUNCTION IF EXISTS %1_Sync() CASCADE").arg(searchTableName(d.table)));
            q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(searchTableName(d.table)));
        } else {
            q.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(searchTableName(d.table)));
            for (const char *suffix : {"_AI", "_AD", "_AU"})
                q.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1%2")
                           .arg(searchTableName(d.table), QLatin1String(suffix)));
        }
    }
}

// The letters in one statement: each summary five words of the list and a number, each
// letter one of 2,000 correspondents and 40 subjects; one in twenty archived.
bool generateLetters(int letters)
{
    // The search index and the summaries' index in Persian order are built afterwards, in
    // one pass each, as an upgrade builds them.
    dropSearchIndex();
    // Read before dropping, so the same definitions can be rebuilt afterwards from i.sql.
    const QList<NamedIndex> persianIndexes = persianOrderIndexes(isPsql() ? Engine::Psql : Engine::Sqlite);
    for (const NamedIndex &i : persianIndexes)
        run(QStringLiteral("DROP INDEX ") + i.name);
    QStringList values;
    for (int i = 0; i < Words.size(); ++i)
        values << QStringLiteral("(%1, '%2')").arg(i).arg(Words.at(i));
    const int n = int(Words.size());
    bool ok = run(QStringLiteral("CREATE TABLE Bench_Words (I INTEGER PRIMARY KEY, W VARCHAR(50))")) &&
              run(QStringLiteral("INSERT INTO Bench_Words VALUES ") + values.join(QLatin1Char(',')));
    // Each of these nine lookup tables gets the single row with ID 1, which every letter points
    // at.
    for (const char *t : {"Shive", "Noe", "Mahramane", "Fori", "Parvandeh", "Vahed", "Poshe", "ZNoe", "Groh"})
        ok = ok && run(QStringLiteral("INSERT INTO Ds_%1 (ID_D_%1, Name_D_%1) VALUES (1, 'عادي')")
                           .arg(QLatin1String(t)));
    const QString series =
        isPsql() ? QStringLiteral("generate_series(1, %1) AS g(n)")
                 : QStringLiteral("(WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM "
                                  "s WHERE n < %1) SELECT n FROM s) AS g");
    // 40 subjects with words n % 48. Among the 2,000 correspondents, the 200 whose n is a multiple
    // of ten get the other name prefix, the same text as the second term of the common search in
    // measure.
    ok = ok &&
         run(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) SELECT n, 'موضوع ' || w.W FROM %1 "
                            "JOIN Bench_Words w ON w.I = n % %2")
                 .arg(series.arg(40))
                 .arg(n)) &&
         run(QStringLiteral(
                 "INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, Name_SZ, ID_D_ZNoe, ID_D_Groh, BGN) "
                 "SELECT n, CASE WHEN n % 10 = 0 THEN 'وزارت ' ELSE 'شركت ' END || a.W || ' ' || b.W "
                 "|| ' ' || n, 'مدير ' || b.W, 1, 1, 1 FROM %1 JOIN Bench_Words a ON a.I = n % %2 "
                 "JOIN Bench_Words b ON b.I = (n * 7) % %2")
                 .arg(series.arg(2000))
                 .arg(n));
    // The timer covers only the letters' insert, not the lookup tables.
    QElapsedTimer t;
    t.start();
    // Sender n % 2000 + 1, subject n % 40 + 1, BGN 2 for one in twenty. For n = 20 this gives
    // sender 21, subject 21, BGN 2, Num_Peyvast 0, date '141/03/12', and summary words 20, 6, 2,
    // 23 and 36 from n, n / 3, n / 7, n * 13 / 11 and n * 31 / 17, each taken modulo 48.
    ok =
        ok &&
        run(QStringLiteral(
                "INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, ID_D_Sazman, ID_D_Shive, ID_D_Noe, "
                "ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, ID_D_Vahed, ID_D_Poshe, Num_Peyvast, "
                "Matn, BGN) SELECT n, 'ن/' || (n % 9000), '14' || (n % 5 + 1) || '/0' || (n % 9 + 1) || '/1' "
                "|| (n % 9), n % 2000 + 1, 1, 1, 1, 1, 1, n % 40 + 1, 1, 1, n % 4, a.W || ' ' || b.W || ' ' "
                "|| "
                "c.W || ' ' || d.W || ' ' || e.W || ' شماره ' || n, CASE WHEN n % 20 = 0 THEN 2 ELSE 1 END "
                "FROM %1 JOIN Bench_Words a ON a.I = n % %2 JOIN Bench_Words b ON b.I = (n / 3) % %2 "
                "JOIN Bench_Words c ON c.I = (n / 7) % %2 JOIN Bench_Words d ON d.I = (n * 13 / 11) % %2 "
                "JOIN Bench_Words e ON e.I = (n * 31 / 17) % %2")
                .arg(series.arg(letters))
                .arg(n));
    printf("  %d letters written in %.1f s\n", letters, t.nsecsElapsed() / 1e9);
    t.restart();
    // Built now over the filled table, in one pass, and timed separately from the insert.
    ok = ok && ensureSearchIndexes(SqlContext::main());
    printf("  search index built in %.1f s (as the upgrade builds it)\n", t.nsecsElapsed() / 1e9);
    t.restart();
    // Recreated from the definitions saved before the drop, stopping at the first failure.
    for (const NamedIndex &i : persianIndexes)
        ok = ok && run(i.sql);
    printf("  summaries' indexes in Persian order built in %.1f s\n", t.nsecsElapsed() / 1e9);
    // As a database in use is: statistics, and on PostgreSQL the visibility map autovacuum keeps,
    // without which no scan reads an index alone.
    run(isPsql() ? QStringLiteral("VACUUM (ANALYZE)") : QStringLiteral("ANALYZE"));
    // The VACUUM or ANALYZE result is not part of ok.
    return ok;
}

// Sorts a copy and takes the element at size / 2. Every caller passes three or five values.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// The statement as one would type it into the engine's shell: the values written as literals.
QString literalSql(const SqlPiece &piece)
{
    // Replaces each ? in order with the driver's literal text for the matching value. Each search
    // starts after the literal just inserted, so a ? inside a value is left alone. For example, "a
    // = ? AND b = ?" with 7 and x becomes "a = 7 AND b = 'x'".
    QString sql = piece.sql;
    QSqlDriver *driver = SqlContext::main().database().driver();
    qsizetype from = 0;
    for (const QVariant &v : piece.values) {
        const qsizetype at = sql.indexOf(QLatin1Char('?'), from);
        QSqlField f(QStringLiteral("v"), v.metaType());
        f.setValue(v);
        const QString literal = driver->formatValue(f);
        sql.replace(at, 1, literal);
        from = at + literal.size();
    }
    return sql;
}

// A statement as the engine's shell runs it: the median of `runs`, in ms (-1 when the shell
// gave no time).
double shellStatementMs(const QString &sql, int runs = 3)
{
    // Each run starts a fresh shell process on the same database. psql gets its connection from
    // the VELOR_TEST_PG_* variables, not from the Session; -X skips the user's startup file.
    // Output goes to /dev/null in both shells, so printing rows is not timed.
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QString script;
        if (isPsql()) {
            script = QStringLiteral("\\timing on\n\\o /dev/null\n") + sql + QStringLiteral(";\n");
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("VELOR_TEST_PG_PASSWORD"));
            p.setProcessEnvironment(env);
            p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
                                             qEnvironmentVariable("VELOR_TEST_PG_HOST"), QStringLiteral("-p"),
                                             qEnvironmentVariable("VELOR_TEST_PG_PORT"), QStringLiteral("-U"),
                                             qEnvironmentVariable("VELOR_TEST_PG_USER"),
                                             SqlContext::main().database().databaseName()});
        } else {
            script = QStringLiteral(".timer on\n.output /dev/null\n") + sql + QStringLiteral(";\n");
            p.start(QStringLiteral("sqlite3"), {SqlContext::main().database().databaseName()});
        }
        p.write(script.toUtf8());
        p.closeWriteChannel();
        // Waits up to ten minutes. stdout and stderr are read together, so the timing line is
        // found whichever stream it is on.
        p.waitForFinished(600000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        static const QRegularExpression pgTime(QStringLiteral("Time: ([0-9.]+) ms"));
        static const QRegularExpression liteTime(QStringLiteral("Run Time: real ([0-9.]+)"));
        const auto m = (isPsql() ? pgTime : liteTime).match(out);
        if (!m.hasMatch()) {
            printf("  shell gave no time: %s\n", qPrintable(out.left(300)));
            return -1;
        }
        // psql reports milliseconds, while the sqlite3 shell reports seconds, so "Run Time: real
        // 0.042" becomes 42 ms. The first run without a time returns -1 and discards the earlier
        // runs.
        times << m.captured(1).toDouble() * (isPsql() ? 1.0 : 1000.0);
    }
    return median(times);
}

// The first screen of the same statement, timed by the engine's own shell (median of 5).
double shellMs(const SqlPiece &query)
{
    // LIMIT 256 is the same cut used below for the first screen in measurePaging.
    return shellStatementMs(literalSql(query) + QStringLiteral(" LIMIT 256"), 5);
}

// sendEvent delivers the key at once, and processEvents then runs what the key queued, so the
// timer read after press covers both.
void press(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

// Five runs, each building a new browser, so the first-screen time includes creating and showing
// it.
void measure(const QString &engine, int letters)
{
    QList<double> open, common, nothing, end, quarter, half, archive;
    // Field indexes select the combo box entries, and the connector's value is the index of its
    // combo box entry.
    const BrowserSearch commonSearch{
        {7, QStringLiteral("درخواست")}, BrowserConnector::And, {3, QStringLiteral("وزارت")}};
    const BrowserSearch noneSearch{
        {7, QStringLiteral("ناموجودها")}, BrowserConnector::Or, {3, QStringLiteral("هيچكس")}};
    qint64 commonRows = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        RecordBrowser browser(1, false, false);
        browser.show();
        QTableView *grid = browser.findChild<QTableView *>(QStringLiteral("MSH"));
        grid->viewport()->repaint();
        open << ms(t);

        auto searchFor = [&](const BrowserSearch &s) {
            browser.findChild<QComboBox *>(QStringLiteral("Combox_0"))->setCurrentIndex(s.first.field);
            browser.findChild<QLineEdit *>(QStringLiteral("TxT_0"))->setText(s.first.text);
            browser.findChild<QComboBox *>(QStringLiteral("Combox_2"))->setCurrentIndex(int(s.connector));
            browser.findChild<QComboBox *>(QStringLiteral("Combox_1"))->setCurrentIndex(s.second.field);
            browser.findChild<QLineEdit *>(QStringLiteral("TxT_1"))->setText(s.second.text);
            QElapsedTimer s1;
            s1.start();
            browser.search();
            grid->viewport()->repaint();
            return ms(s1);
        };
        common << searchFor(commonSearch);
        commonRows = loadedGridRows(grid);
        nothing << searchFor(noneSearch);
        // Clears the search with empty text and no connector, so Ctrl+End walks the whole list.
        searchFor({{7, QString()}, BrowserConnector::None, {}});

        grid->setFocus();
        t.restart();
        press(grid, Qt::Key_End, Qt::ControlModifier);
        grid->viewport()->repaint();
        end << ms(t);
        // Reports when Ctrl+End did not land on the model's last row, or when the model has not
        // loaded every row.
        if (grid->currentIndex().row() != grid->model()->rowCount() - 1 || !gridModel(grid)->isComplete())
            printf("  Ctrl+End reached row %d of %d (complete: %d)\n", grid->currentIndex().row(),
                   grid->model()->rowCount(), gridModel(grid)->isComplete());
        for (double part : {0.25, 0.5}) {
            QScrollBar *bar = grid->verticalScrollBar();
            t.restart();
            // A fraction of the scroll bar's maximum. Values below 0.3 are recorded as the
            // quarter, the rest as the half.
            bar->setValue(int(bar->maximum() * part));
            grid->viewport()->repaint();
            (part < 0.3 ? quarter : half) << ms(t);
        }
        t.restart();
        // Letter 500001 starts with BGN 1, since 500001 % 20 = 1. Even runs set 2 and odd runs set
        // 1, so every run changes the value.
        execCommand(QStringLiteral("UPDATE D_Varede SET BGN = ? WHERE Code_Vr = ?"),
                    {run % 2 ? 1 : 2, 500001});
        archive << ms(t);
    }
    const SqlContext ctx = SqlContext::main();
    // Timed once, after the five runs, on the statements the browser builds for the same two
    // searches.
    const double rawCommon = shellMs(browserListQuery(ctx, 1, false, browserCondition(ctx, 1, commonSearch)));
    const double rawNothing = shellMs(browserListQuery(ctx, 1, false, browserCondition(ctx, 1, noneSearch)));
    printf("%s, %d letters (medians of 5):\n", qPrintable(engine), letters);
    printf("  first screen of the browser           %8.1f ms\n", median(open));
    printf(
        "  search, common word AND sender        %8.1f ms   (engine shell: %.1f ms; %lld rows on screen)\n",
        median(common), rawCommon, commonRows);
    printf("  search, no match OR no sender         %8.1f ms   (engine shell: %.1f ms)\n", median(nothing),
           rawNothing);
    printf("  Ctrl+End to the last row              %8.1f ms\n", median(end));
    printf("  scroll bar to 25 %%                    %8.1f ms\n", median(quarter));
    printf("  scroll bar to 50 %%                    %8.1f ms\n", median(half));
    printf("  archive one letter                    %8.1f ms\n", median(archive));
}

// Paging through the whole list of incoming letters, in the browser's order (the key) and
// ordered by the summary in Persian order (through its index in that order): the first screen, one
// Ctrl+End to the last row, the scroll bar dragged to 25 % and 50 %, and a second visit to
// the middle. Beside them the engine's shell: the first screen (LIMIT) and the same middle
// screen cut with OFFSET.
void measurePaging(int letters)
{
    const SqlContext ctx = SqlContext::main();
    const QString byKey = browserListQuery(ctx, 1, false).sql;
    // As a click on the summary's title orders it.
    const QString byText = browserListQuery(ctx, 1, false, {}, {1, false}).sql;
    for (const auto &[name, sql] :
         {std::pair{"key (Code_Vr)", byKey}, std::pair{"summary, Persian order", byText}}) {
        QList<double> open, end, quarter, half, again;
        int lastRow = -1, total = 0;
        // Three runs, each on a bare 1000 by 600 grid shown before the timer starts.
        for (int run = 0; run < 3; ++run) {
            QTableView grid;
            grid.resize(1000, 600);
            grid.show();
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            fillGrid(&grid, sql, {}, true, -1, -1, 4, true);
            // As the browser does: the list counted without its joins.
            gridModel(&grid)->setCountQuery(browserCountQuery(1, false).sql);
            grid.setColumnHidden(0, true);
            grid.viewport()->repaint();
            open << ms(t);
            grid.setFocus();
            // Row 0 is selected first, so Ctrl+End moves from the top of the list.
            selectGridRow(&grid, 0);
            t.restart();
            press(&grid, Qt::Key_End, Qt::ControlModifier);
            grid.viewport()->repaint();
            end << ms(t);
            lastRow = grid.currentIndex().row();
            // With VELOR_BENCH_PLANS set, the first run prints each window statement's time at a
            // fixed offset, then the engine's plan for it. PostgreSQL gives the plan in column 0;
            // EXPLAIN QUERY PLAN gives the detail text in column 3.
            if (run == 0 && qEnvironmentVariableIsSet("VELOR_BENCH_PLANS"))
                for (const QString &statement : gridModel(&grid)->windowStatements()) {
                    QSqlQuery q(SqlContext::main().database());
                    const QString cut = QStringLiteral(" LIMIT 256 OFFSET 237500");
                    QElapsedTimer st;
                    st.start();
                    q.exec(statement + cut);
                    // Drains every row, so the time includes fetching, not only executing.
                    while (q.next()) {
                    }
                    printf("    %.1f ms: %s\n", ms(st), qPrintable(statement.right(120)));
                    q.exec((isPsql() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) +
                           statement + cut);
                    while (q.next())
                        printf("      %s\n", qPrintable(q.value(isPsql() ? 0 : 3).toString()));
                }
            // The row count from the last run is what the OFFSET and the printed total use.
            total = grid.model()->rowCount();
            QScrollBar *bar = grid.verticalScrollBar();
            // 0.25 is stored as the quarter, 0.5 as the half, and 0.75 in again, printed as 75 %.
            for (double part : {0.25, 0.5, 0.75}) {
                t.restart();
                bar->setValue(int(bar->maximum() * part));
                grid.viewport()->repaint();
                (part < 0.3 ? quarter : part < 0.6 ? half : again) << ms(t);
            }
        }
        // Half the total, so 1,000,000 letters give OFFSET 500000.
        const QString middle = QStringLiteral(" LIMIT 256 OFFSET %1").arg(total / 2);
        // The sqlite3 shell knows no PERSIAN collation: there the same statement in code order.
        QString shellSql = sql;
        if (!isPsql())
            shellSql.remove(QStringLiteral(" COLLATE PERSIAN"));
        // The shell times use the statement as typed, without the window statements the grid runs.
        const double rawFirst = shellStatementMs(shellSql + QStringLiteral(" LIMIT 256"));
        const double rawMiddle = shellStatementMs(shellSql + middle);
        printf("  paging, %d letters ordered by %s (medians of 3):\n", letters, name);
        printf("    first screen                        %8.1f ms   (engine shell, LIMIT 256: %.1f ms)\n",
               median(open), rawFirst);
        printf("    Ctrl+End to the last row            %8.1f ms   (row %d of %d)\n", median(end),
               lastRow + 1, total);
        printf("    scroll bar to 25 %%                  %8.1f ms\n", median(quarter));
        printf("    scroll bar to 50 %%                  %8.1f ms   (engine shell, OFFSET %d: %.1f ms)\n",
               median(half), total / 2, rawMiddle);
        printf("    scroll bar to 75 %%                  %8.1f ms\n", median(again));
        fflush(stdout);
    }
}

// Searches beside the two of the targets, each timed in the browser (median of 5) and in the
// engine's shell: an OR on a common word (walked in key order), a rare word AND a sender, and
// a common word AND NOT another word of the summaries.
void measureOtherSearches()
{
    // A printed label padded for alignment, with the search it names.
    struct Case
    {
        const char *name;
        BrowserSearch search;
    };
    const QList<Case> cases = {
        {"common word OR sender     ",
         {{7, QStringLiteral("درخواست")}, BrowserConnector::Or, {3, QStringLiteral("وزارت")}}},
        {"rare word AND sender      ",
         {{7, QStringLiteral("شماره777")}, BrowserConnector::And, {3, QStringLiteral("شركت")}}},
        {"common AND NOT common word",
         {{7, QStringLiteral("درخواست")}, BrowserConnector::AndNot, {7, QStringLiteral("بودجه")}}},
    };
    // One browser serves every case and run, so each time covers only the search and the repaint.
    RecordBrowser browser(1, false, false);
    browser.show();
    QTableView *grid = browser.findChild<QTableView *>(QStringLiteral("MSH"));
    const SqlContext ctx = SqlContext::main();
    for (const Case &c : cases) {
        QList<double> times;
        for (int run = 0; run < 5; ++run) {
            browser.findChild<QComboBox *>(QStringLiteral("Combox_0"))->setCurrentIndex(c.search.first.field);
            browser.findChild<QLineEdit *>(QStringLiteral("TxT_0"))->setText(c.search.first.text);
            browser.findChild<QComboBox *>(QStringLiteral("Combox_2"))
                ->setCurrentIndex(int(c.search.connector));
            browser.findChild<QComboBox *>(QStringLiteral("Combox_1"))
                ->setCurrentIndex(c.search.second.field);
            browser.findChild<QLineEdit *>(QStringLiteral("TxT_1"))->setText(c.search.second.text);
            QElapsedTimer t;
            t.start();
            browser.search();
            grid->viewport()->repaint();
            times << ms(t);
        }
        const double raw = shellMs(browserListQuery(ctx, 1, false, browserCondition(ctx, 1, c.search)));
        // Rows on screen are those loaded for the last of the five runs.
        printf("  search, %s      %8.1f ms   (engine shell: %.1f ms; %lld rows on screen)\n", c.name,
               median(times), raw, qint64(loadedGridRows(grid)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Forced offscreen on every run, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const int letters = argc > 1 ? atoi(argv[1]) : 1000000;
    initTestEnvironment();
    Session::fullRights = true;
    // Today is fixed rather than read from the clock.
    Session::today = QStringLiteral("1405/03/01");
    for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("psql")}) {
        QString why;
        // An engine that cannot be opened is reported and skipped, and the other still runs.
        if (!openTestDatabase(engine, &why)) {
            printf("%s: skipped (%s)\n", qPrintable(engine), qPrintable(why));
            continue;
        }
        printf("%s:\n", qPrintable(engine));
        if (generateLetters(letters)) {
            // With VELOR_BENCH_PAGING_ONLY set, only the paging is measured.
            if (!qEnvironmentVariableIsSet("VELOR_BENCH_PAGING_ONLY")) {
                measure(engine, letters);
                measureOtherSearches();
            }
            measurePaging(letters);
        }
        // Dropped whether or not generation succeeded, so the next engine starts from its own
        // fresh database.
        dropTestDatabase();
    }
    return 0;
}
