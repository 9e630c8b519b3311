// Grids filled from a query: rows read as the grid scrolls, the formats, empty and bad
// queries, the printed pages, the preview's report right and the printer dialog's answers.
#include "DataAccess.h"
#include "ErrorReporter.h"
#include "FormFramework.h"
#include "GridPrintPreview.h"
#include "GridQueryModel.h"
#include "Grids.h"
#include "PrinterDialog.h"
#include "Rights.h"
#include "Session.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTableView>
#include <utility>

namespace {

// Large enough that reading it whole would be slow: the Ctrl+End check below passes only if fewer
// than 8 windows of GridQueryModel::WindowRows were read in all.
constexpr int LargeRows = 200000;

// Columns by index: 0 is the ID key, 1 the name, 2 the amount (n * 1000), 3 the second amount
// (-n), and 4 a constant 1 that the grid shows as a running row number. The tests' column indices
// and the 2 and 3 passed to fillGrid follow this layout.
const QString GridSql =
    QStringLiteral("SELECT ID, Name AS \"نام\", Amount AS \"مبلغ\", Amount2 AS \"مانده\", "
                   "1 AS \"رديف\" FROM Grid_T");

// Grid_T with rows 1..n: name "نام n", amounts n * 1000 and -n.
bool makeTable(int rows)
{
    // cleanup drops the test database after each test function, so the table is made fresh each
    // time and CREATE does not meet an old Grid_T.
    if (!execCommand(QStringLiteral("CREATE TABLE Grid_T (ID INTEGER PRIMARY KEY, Name VARCHAR(50), "
                                    "Amount BIGINT, Amount2 BIGINT)")))
        return false;
    const QString n = QString::number(rows);
    // Both branches insert the same rows: for rows = 3 they give IDs 1, 2 and 3, amounts 1000,
    // 2000 and 3000, and second amounts -1, -2 and -3. PostgreSQL uses generate_series; the other
    // engines build the series with a recursive CTE.
    if (SqlContext::main().dialect().engine() == Engine::Psql)
        return execCommand(QStringLiteral("INSERT INTO Grid_T SELECT g, 'نام ' || g, g * 1000, -g "
                                          "FROM generate_series(1, %1) g")
                               .arg(n));
    // The CTE starts at 1 and adds one until n reaches the requested count. The count goes into
    // the text with arg because it is a number made by the test itself.
    return execCommand(
        QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < %1) "
                       "INSERT INTO Grid_T SELECT n, 'نام ' || n, n * 1000, -n FROM g")
            .arg(n));
}

// Only row 0 is inspected, so callers must set the order so that the row they mean comes first.
QColor foreground(QTableView &grid, int column)
{
    return grid.model()->index(0, column).data(Qt::ForegroundRole).value<QBrush>().color();
}

// The text of each page of a PDF, in reading order, with Arabic presentation forms folded
// back to letters and without direction marks.
QStringList pdfPages(const QString &file, QString *why)
{
    // When the tool is missing, the reason goes to why and an empty list comes back; callers
    // REQUIRE a non-empty list, so the test stops with that reason.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        *why =
            QStringLiteral("pdftotext is missing: install poppler-utils (scripts/install-deps.sh --tests)");
        return {};
    }
    QProcess p;
    // The "-" sends the text to standard output, and UTF-8 output is what the fromUtf8 call below
    // expects.
    p.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    // A 30 second limit; a timeout or a non-zero exit gives the tool's error output as the reason.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *why = QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // NFKC maps compatibility characters, such as Arabic presentation forms, to their base
    // letters, so page text can be compared with the plain strings in this file.
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // pdftotext marks the direction of runs with embedding controls.
    static const QRegularExpression marks(
        QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    text.remove(marks);
    // pdftotext ends each page with a form feed, so the split leaves one empty trailing piece;
    // dropping it makes the list's size equal the page count.
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// pdftotext may move the spaces around a number inside right-to-left text.
bool contains(const QString &page, const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Copies are taken because remove changes the string in place. All whitespace is stripped from
    // both sides, so "700,000" still matches when the tool printed it as "700, 000".
    return QString(page).remove(space).contains(QString(text).remove(space));
}

} // namespace

// Each test opens its own database, usually once per engine through its data rows, and cleanup
// drops it afterwards.
class tst_grid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initWidgetTestEnvironment();
        // Set once before any widget is made, so every grid lays out right to left; the header
        // section order checks in formats rely on this.
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void cleanup() { dropTestDatabase(); }

    // Supplies the engine column that each test fetches.
    void largeGridReadsAsItScrolls_data() { addEngineRows(); }
    void largeGridReadsAsItScrolls()
    {
        QFETCH(QString, engine);
        QString why;
        // Stops the test with the reason when this engine's database cannot be opened.
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(makeTable(LargeRows));
        MessageRecorder recorder;

        QTableView grid;
        grid.resize(700, 400);
        QVERIFY(fillGrid(&grid, GridSql + QStringLiteral(" ORDER BY ID"), {}, true, 2, 3, 1, true));
        // The key column is hidden, so visible text starts at column 1, while gridCurrentKey still
        // reads the key.
        grid.setColumnHidden(0, true);
        grid.show();
        // Waiting for exposure lets the view ask the model for the rows of its visible area before
        // the counts are checked.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        GridQueryModel *model = gridModel(&grid);
        QVERIFY(model);
        // One window of rows, however long the list.
        QCOMPARE(model->rowCount(), GridQueryModel::WindowRows);
        QVERIFY(model->canFetchMore());
        // rowsRead counts rows actually fetched from the database, which may be fewer than
        // rowCount reports.
        QVERIFY(model->rowsRead() <= GridQueryModel::WindowRows);
        QCOMPARE(gridCellText(&grid, 0, 1), QStringLiteral("نام 1"));

        // Ctrl+End learns the total and goes to the last row, reading only the windows it
        // shows (the key on a real X server: tst_x11keys).
        QVERIFY(selectGridRow(&grid, 0));
        grid.setFocus();
        // After Ctrl+End, rowCount must become the full 200000 and the current row the last one,
        // without every row having been read.
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(model->isComplete());
        QCOMPARE(model->rowCount(), LargeRows);
        QCOMPARE(grid.currentIndex().row(), LargeRows - 1);
        // ORDER BY ID makes the last row's key equal the row count, 200000.
        QCOMPARE(gridCurrentKey(&grid).toInt(), LargeRows);
        QCOMPARE(gridCellText(&grid, LargeRows - 1, 1), QStringLiteral("نام %1").arg(LargeRows));
        // 200000 * 1000 shown with thousands separators gives "200,000,000".
        QCOMPARE(gridCellText(&grid, LargeRows - 1, 2), QStringLiteral("200,000,000"));
        // Column 4 shows the row's position plus one, not the query's constant 1: row 199999 shows
        // 200000.
        QCOMPARE(gridCellText(&grid, LargeRows - 1, 4), QString::number(LargeRows));
        // Windows cut anywhere agree with each other.
        QCOMPARE(gridCellText(&grid, 123456, 1), QStringLiteral("نام 123457"));
        QCOMPARE(gridCellText(&grid, 123456, 4), QStringLiteral("123457"));
        QVERIFY2(model->rowsRead() < 8 * GridQueryModel::WindowRows,
                 qPrintable(QString::number(model->rowsRead())));
        // MessageRecorder catches message boxes and error reports; the scroll must raise none.
        QVERIFY(recorder.messages.isEmpty() && recorder.errorHeadlines.isEmpty());
    }

    void windowsAgree_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("slowWindowMs");
        // Each engine and order pair runs twice, once with each value of slowWindowMs. Order "2"
        // is the nullable group column by position. The orders mix ASC, DESC and NULLS placement,
        // and only the last one ends on a unique column.
        for (const char *engine : {"sqlite", "psql"})
            for (const char *order : {"2", "2 DESC, 3", "2 NULLS FIRST, 3 DESC", "(ID % 3) DESC, 2",
                                      "\"گروه\" NULLS LAST, Name COLLATE PERSIAN DESC"}) {
                // Windows far from both ends read by their own keys, and (as for an order no
                // index serves) by the keys of the whole list read once.
                QTest::addRow("%s: %s, window keys", engine, order)
                    << QString::fromLatin1(engine) << QString::fromUtf8(order) << 1000000;
                // A slowWindowMs of 0 sends every window through the keys of the whole list;
                // 1000000 keeps each window on its own keys.
                QTest::addRow("%s: %s, list keys", engine, order)
                    << QString::fromLatin1(engine) << QString::fromUtf8(order) << 0;
            }
    }
    void windowsAgree()
    {
        // Orders with ties and nulls: the windows read forwards and those read from the end
        // give every row once, in the statement's own order.
        QFETCH(QString, engine);
        QFETCH(QString, order);
        QFETCH(int, slowWindowMs);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // slowWindowMs is static, so the old value is saved and the scope guard restores it even
        // when a QVERIFY returns early; without the guard, later tests would run with this row's
        // setting.
        const int previousSlow = std::exchange(GridQueryModel::slowWindowMs, slowWindowMs);
        const auto restore = qScopeGuard([&] { GridQueryModel::slowWindowMs = previousSlow; });
        // Windows near both ends and several far from both.
        const int rows = 3 * GridQueryModel::NearEndRows + 17;
        QVERIFY(makeTable(rows));
        MessageRecorder recorder;
        const QString sql =
            QStringLiteral("SELECT ID, CASE WHEN ID % 4 = 0 THEN NULL ELSE ID % 5 END AS \"گروه\", "
                           "Name AS \"نام\", 1 AS \"رديف\" FROM Grid_T ORDER BY ") +
            order;
        QTableView grid;
        QVERIFY(fillGrid(&grid, sql, {}, true, -1, -1, 1, true));
        GridQueryModel *model = gridModel(&grid);
        // fetchAll makes every row index valid before the reads below.
        model->fetchAll();
        QCOMPARE(model->rowCount(), rows);
        Recordset whole;
        // The same statement run directly is the reference order.
        QVERIFY(openRecordset(whole, sql));
        QSet<int> keys;
        whole.moveFirst();
        // From the end backwards, as a clerk pressing Ctrl+End and Page Up would.
        QStringList groups(rows);
        QStringList names(rows);
        // Reading runs from the last row back, so windows near the end are filled before earlier
        // ones.
        for (int r = rows - 1; r >= 0; --r) {
            keys.insert(model->value(r, 0).toInt());
            groups[r] = model->text(r, 1);
            names[r] = model->text(r, 2);
        }
        // With exactly rows keys read and a set of that size, every key appears once: no row is
        // doubled or lost.
        QCOMPARE(keys.size(), rows);
        // Names are unique: where they end the order, it is total and every row has its place.
        const bool total = order.endsWith(QLatin1String("DESC")) && order.contains(QLatin1String("Name"));
        for (int r = 0; r < rows; ++r, whole.moveNext()) {
            // A NULL group must show as a null string, not as "0" or as text.
            QCOMPARE(groups.at(r), whole.field(1).isNull() ? QString() : whole.field(1).toString());
            if (total)
                QCOMPARE(names.at(r), whole.field(2).toString());
        }
        QVERIFY(recorder.messages.isEmpty() && recorder.errorHeadlines.isEmpty());
    }

    // The statements that count a list and cut its keys leave out the joins that only name
    // things; a join that may add rows, or that the order or the filter names, stays. Either
    // way every window gives the rows of the statement itself.
    void namingJoinsLeftOut_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("join");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("left");
        // GID is the primary key, so this join matches at most one Grid_G row per Grid_T row and
        // cannot add rows.
        const QString onKey = QStringLiteral("LEFT JOIN Grid_G ON Grid_G.GID = Grid_T.Amount");
        for (const char *engine : {"sqlite", "psql"}) {
            const QString e = QString::fromLatin1(engine);
            QTest::addRow("%s: on the key", engine)
                << e << "Grid_G.Label" << onKey << QString() << "Grid_T.Name COLLATE PERSIAN DESC" << true;
            QTest::addRow("%s: on the key, named otherwise", engine)
                << e << "g.Label"
                << "LEFT OUTER JOIN Grid_G AS g ON Grid_T.Amount = g.GID"
                << "Grid_T.ID > 5"
                << "2" << true;
            // Here the join must stay, because the order sorts by the joined label.
            QTest::addRow("%s: the order names it", engine)
                << e << "Grid_G.Label" << onKey << QString() << "Grid_G.Label, Grid_T.ID" << false;
            // Part is ID % 40, so each Grid_T row with ID from 1 to 39 matches several Grid_M
            // rows; the join multiplies rows and must stay.
            QTest::addRow("%s: may add rows", engine)
                << e << "Grid_M.Part"
                << "LEFT JOIN Grid_M ON Grid_M.Part = Grid_T.ID" << QString() << "Grid_T.Name" << false;
            // The unqualified Label belongs to the joined table, so the filter cannot run without
            // the join.
            QTest::addRow("%s: the filter names its column alone", engine)
                << e << "Grid_G.Label" << onKey << "Label IS NULL"
                << "Grid_T.ID" << false;
        }
    }
    void namingJoinsLeftOut()
    {
        QFETCH(QString, engine);
        QFETCH(QString, label);
        QFETCH(QString, join);
        QFETCH(QString, where);
        QFETCH(QString, order);
        QFETCH(bool, left);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        const int previousSlow = std::exchange(GridQueryModel::slowWindowMs, 0);
        const auto restore = qScopeGuard([&] { GridQueryModel::slowWindowMs = previousSlow; });
        const int rows = 3 * GridQueryModel::NearEndRows + 17;
        QVERIFY(makeTable(rows));
        QVERIFY(
            execCommand(QStringLiteral("CREATE TABLE Grid_G (GID INTEGER PRIMARY KEY, Label VARCHAR(20))")));
        QVERIFY(execCommand(
            QStringLiteral("INSERT INTO Grid_G SELECT Amount, 'برچسب' FROM Grid_T WHERE ID % 3 = 0")));
        QVERIFY(execCommand(QStringLiteral("CREATE TABLE Grid_M (MID INTEGER PRIMARY KEY, Part INTEGER)")));
        // For each Grid_T row, Part takes the value ID % 40, from 0 to 39.
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Grid_M SELECT ID, ID % 40 FROM Grid_T")));
        MessageRecorder recorder;
        const QString sql =
            QStringLiteral("SELECT Grid_T.ID, Grid_T.Name AS \"نام\", %1 AS \"برچسب\", 1 AS \"رديف\" "
                           "FROM Grid_T %2%3 ORDER BY %4")
                .arg(label, join, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, order);
        QTableView grid;
        QVERIFY(fillGrid(&grid, sql, {}, true, -1, -1, 1, true));
        GridQueryModel *model = gridModel(&grid);
        const QString joined =
            join.contains(QLatin1String("Grid_M")) ? QStringLiteral("Grid_M") : QStringLiteral("Grid_G");
        // Only statements containing msh_k are checked: they must name the joined table exactly
        // when the join has to stay, so when left is true the table's name must be absent.
        for (const QString &statement : model->windowStatements())
            if (statement.contains(QLatin1String("msh_k")))
                QVERIFY2(statement.contains(joined) != left, qPrintable(statement));
        model->fetchAll();
        Recordset whole;
        QVERIFY(openRecordset(whole, sql));
        // The joined rows can outnumber Grid_T, as with Grid_M, so the count is taken from the
        // direct recordset and not from rows.
        QCOMPARE(model->rowCount(), whole.recordCount());
        QList<int> keys(model->rowCount());
        for (int r = model->rowCount() - 1; r >= 0; --r)
            keys[r] = model->value(r, 0).toInt();
        int r = 0;
        // Each order here is total over the rows, since names are unique and rows repeated by the
        // Grid_M join share one key, so the keys must match position by position.
        for (whole.moveFirst(); !whole.eof(); whole.moveNext(), ++r)
            QCOMPARE(keys.at(r), whole.field(0).toInt());
        QVERIFY(recorder.messages.isEmpty() && recorder.errorHeadlines.isEmpty());
    }

    void amountText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << QVariant(0) << QStringLiteral("0");
        QTest::newRow("three digits") << QVariant(999) << QStringLiteral("999");
        QTest::newRow("millions") << QVariant(1234567) << QStringLiteral("1,234,567");
        // Fractions are rounded half away from zero before grouping: -1234.6 becomes -1235, shown
        // as "-1,235".
        QTest::newRow("negative, rounded") << QVariant(-1234.6) << QStringLiteral("-1,235");
        // A digit string longer than an int still gets separators.
        QTest::newRow("number as text")
            << QVariant(QStringLiteral("987654321012")) << QStringLiteral("987,654,321,012");
        // Text that is not a number passes through unchanged.
        QTest::newRow("not a number") << QVariant(QStringLiteral("ندارد")) << QStringLiteral("ندارد");
        // A typed QVariant with no value is null, and amountText gives an empty string for it.
        QTest::newRow("null") << QVariant(QMetaType::fromType<qlonglong>()) << QString();
    }
    void amountText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(GridQueryModel::amountText(value), text);
    }

    void formats_data() { addEngineRows(); }
    void formats()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(makeTable(3));
        MessageRecorder recorder;

        QTableView grid;
        // ORDER BY ID DESC puts ID 3 on row 0, so the checks on row 0 below read "نام 3", 3,000
        // and -3.
        QVERIFY(fillGrid(&grid, GridSql + QStringLiteral(" ORDER BY ID DESC"), {}, true, 2, 3, 2, true));
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("نام"));
        QCOMPARE(grid.model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("رديف"));
        // Numbers run down the list whatever the query put in its constant column.
        for (int r = 0; r < 3; ++r)
            QCOMPARE(gridCellText(&grid, r, 4), QString::number(r + 1));
        QCOMPARE(gridCellText(&grid, 0, 1), QStringLiteral("نام 3"));
        // 3 * 1000 = "3,000"; column 3 holds -3 and shows no separator.
        QCOMPARE(gridCellText(&grid, 0, 2), QStringLiteral("3,000"));
        QCOMPARE(gridCellText(&grid, 0, 3), QStringLiteral("-3"));
        // In this fill, column 2 is blue and column 3 red, while the name column has no foreground
        // of its own.
        QCOMPARE(foreground(grid, 2), QColor(0, 0, 255));
        QCOMPARE(foreground(grid, 3), QColor(255, 0, 0));
        QVERIFY(!grid.model()->index(0, 1).data(Qt::ForegroundRole).isValid());
        // The table font applies to the amount and number columns only; the name column returns no
        // font role.
        const QString tableFamily = gridTableFont(&grid).families().constFirst();
        QCOMPARE(tableFamily, QStringLiteral("H_Traffic"));
        for (int c : {2, 3, 4})
            QCOMPARE(grid.model()->index(0, c).data(Qt::FontRole).value<QFont>().families().constFirst(),
                     tableFamily);
        QVERIFY(!grid.model()->index(0, 1).data(Qt::FontRole).isValid());
        const QColor grey(200, 200, 200);
        // Row 1 of the number column is checked for the grey cell background, and the header
        // section must be grey too.
        QCOMPARE(grid.model()->index(1, 4).data(Qt::BackgroundRole).value<QBrush>().color(), grey);
        QCOMPARE(grid.model()->headerData(4, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(),
                 grey);
        QVERIFY(grid.alternatingRowColors());
        QCOMPARE(grid.palette().color(QPalette::AlternateBase), QColor(255, 255, 241));
        // Right to left, the row number stands at the right edge: the first section seen.
        QCOMPARE(grid.horizontalHeader()->logicalIndex(0), 4);
        // The key column, logical 0, falls at the far visual end.
        QCOMPARE(grid.horizontalHeader()->logicalIndex(4), 0);

        // A second fill keeps the grid's model and selection model; one amount column
        // named twice is dark red, and without the flag only the header is grey.
        const QItemSelectionModel *selection = grid.selectionModel();
        // Passing 2 for both amount columns names one column twice, which must turn it dark red;
        // the first bool false leaves only the header grey, and the last false turns off
        // alternating rows.
        QVERIFY(fillGrid(&grid, GridSql + QStringLiteral(" ORDER BY ID"), {}, false, 2, 2, 0, false));
        QCOMPARE(grid.selectionModel(), selection);
        QCOMPARE(foreground(grid, 2), QColor(193, 0, 0));
        QVERIFY(!grid.model()->index(0, 3).data(Qt::ForegroundRole).isValid());
        QVERIFY(!grid.model()->index(0, 4).data(Qt::BackgroundRole).isValid());
        QVERIFY(!grid.alternatingRowColors());
        QCOMPARE(grid.horizontalHeader()->logicalIndex(0), 4);
        QVERIFY(recorder.messages.isEmpty() && recorder.errorHeadlines.isEmpty());
    }

    void emptyAndBadQueries_data() { addEngineRows(); }
    void emptyAndBadQueries()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(makeTable(5));
        MessageRecorder recorder;

        // No rows: the header only, nothing to number, nothing more to fetch. The value
        // with a quote is a value, bound as such.
        QTableView grid;
        // The value is bound as a parameter: no name equals it, so no rows come back, and Grid_T
        // still exists for the next fill.
        QVERIFY(fillGrid(&grid, GridSql + QStringLiteral(" WHERE Name = ? ORDER BY ID"),
                         {QStringLiteral("O'Brien'); DROP TABLE Grid_T; --")}, true, -1, -1, 1, true));
        QCOMPARE(grid.model()->rowCount(), 0);
        QCOMPARE(grid.model()->columnCount(), 5);
        QCOMPARE(grid.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("مبلغ"));
        QVERIFY(!grid.model()->canFetchMore(QModelIndex()));
        QVERIFY(recorder.messages.isEmpty() && recorder.errorHeadlines.isEmpty());

        // A query that cannot run is told once, and the grid keeps what it showed.
        QVERIFY(fillGrid(&grid, GridSql + QStringLiteral(" WHERE ID > ? ORDER BY ID"), {2}, true, -1, -1, 1,
                         true));
        QCOMPARE(grid.model()->rowCount(), 3);
        // The column Nothing does not exist, so fillGrid returns false after one report. The model
        // keeps the previous three rows, with ID 3 first.
        QVERIFY(!fillGrid(&grid, QStringLiteral("SELECT ID, Nothing FROM Grid_T ORDER BY ID"), {}, true, -1,
                          -1, 1, true));
        QCOMPARE(recorder.errorHeadlines.size() + recorder.messages.size(), 1);
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(gridCellText(&grid, 0, 1), QStringLiteral("نام 3"));

        // A statement that cannot be cut into windows is read whole.
        recorder.clear();
        // With LIMIT the statement is read whole, yet it must still give its 2 rows without an
        // error.
        QVERIFY(fillGrid(&grid, GridSql + QStringLiteral(" ORDER BY ID LIMIT 2"), {}, true, -1, -1, 1, true));
        QCOMPARE(grid.model()->rowCount(), 2);
        QVERIFY(recorder.messages.isEmpty() && recorder.errorHeadlines.isEmpty());
    }

    void printedPages_data() { addEngineRows(); }
    void printedPages()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // Seven hundred rows are enough for several printed pages.
        QVERIFY(makeTable(700));
        MessageRecorder recorder;
        // The company name and address set here must appear on every printed page.
        Session::companyName = QStringLiteral("شركت آزمايشي ولور");
        Session::companyAddress = QStringLiteral("تهران خيابان آزادي");

        QTableView grid;
        grid.resize(900, 500);
        QVERIFY(fillGrid(&grid, GridSql + QStringLiteral(" ORDER BY ID"), {}, true, 2, 3, 1, true));
        grid.setColumnHidden(0, true);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
        // printGrid returns the number of pages it printed, and this must be more than one.
        const int pages = printGrid(&grid, &printer, QStringLiteral("فهرست نامه ها"), false, 1);
        QVERIFY2(pages > 1, qPrintable(QString::number(pages)));

        const QStringList text = pdfPages(printer.outputFileName(), &why);
        REQUIRE(!text.isEmpty(), why);
        // The PDF must hold exactly as many pages as printGrid reported.
        QCOMPARE(text.size(), pages);
        for (int p = 0; p < pages; ++p) {
            const QString &page = text.at(p);
            // Each page must carry the company name, the title, the row number header, "page p of
            // n" text with p counting from 1, and the address.
            for (const QString &expected :
                 {Session::companyName, QStringLiteral("فهرست نامه ها"), QStringLiteral("رديف"),
                  QStringLiteral("صفحه %1 از %2").arg(p + 1).arg(pages), Session::companyAddress})
                QVERIFY2(contains(page, expected),
                         qPrintable(expected + QStringLiteral(" / ") + page.left(400)));
        }
        // The first page holds ID 1, whose amount is 1,000; the last page holds row 700, with
        // 700,000.
        QVERIFY(contains(text.constFirst(), QStringLiteral("1,000")));
        QVERIFY(contains(text.constLast(), QStringLiteral("نام 700")));
        QVERIFY(contains(text.constLast(), QStringLiteral("700,000")));
        QVERIFY(recorder.messages.isEmpty() && recorder.errorHeadlines.isEmpty());
    }

    void previewNeedsReportRight_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void previewNeedsReportRight()
    {
        QFETCH(bool, granted);
        QString why;
        REQUIRE(openTestDatabase(QStringLiteral("sqlite"), &why), why);
        QVERIFY(makeTable(120));
        resetCurrentUser();
        // The Report flag alone decides whether the preview opens; resetCurrentUser clears the
        // rest first.
        CurrentUser::flags[size_t(UserFlag::Report)] = granted;
        MessageRecorder recorder;

        QWidget form;
        form.setWindowTitle(QStringLiteral("فهرست نامه هاي وارده"));
        // The grid is a child of the form, whose title the preview title must end with.
        auto *grid = new QTableView(&form);
        QVERIFY(fillGrid(grid, GridSql + QStringLiteral(" ORDER BY ID"), {}, true, 2, -1, 1, true));
        QString title;
        int pages = 0, pageAfterKey = -1;
        bool printed = false;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
        // The script's handlers act in order on the modal windows that appear: first the preview,
        // then the printer dialog, with pdf as the file the print is written to.
        ModalScript script;
        if (granted)
            script
                .next<GridPrintPreview>([&](GridPrintPreview *preview) {
                    title = preview->windowTitle();
                    pages = preview->pageCount();
                    // The test expects page() to report 1 after one Page Down on the page view.
                    QTest::keyClick(preview->findChild<QWidget *>(QStringLiteral("PageView")),
                                    Qt::Key_PageDown);
                    pageAfterKey = preview->page();
                    // printNow opens the printer dialog handled by the next step; the Escape
                    // afterwards closes the preview.
                    printed = preview->printNow();
                    QTest::keyClick(preview, Qt::Key_Escape);
                })
                // Printed from the preview through the printer dialog, to a PDF file.
                .next<PrinterDialog>([](PrinterDialog *dialog) {
                    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("Combo1"));
                    // The last printer entry is the PDF entry, as printerDialog checks.
                    combo->setCurrentIndex(combo->count() - 1);
                    dialog->findChild<QPushButton *>(QStringLiteral("cmdPrint"))->click();
                })
                .fileName(pdf);
        // When the right is refused, no preview opens, so title stays empty and exactly one
        // message with the refusal text is recorded.
        previewGrid(grid, QString(), true, 0);
        if (granted) {
            QCOMPARE(title, QStringLiteral("پيش نمايش چاپ فهرست نامه هاي وارده"));
            QVERIFY(pages >= 2);
            QCOMPARE(pageAfterKey, 1);
            QVERIFY(printed);
            const QStringList text = pdfPages(pdf, &why);
            REQUIRE(!text.isEmpty(), why);
            // The PDF printed from the preview must have as many pages as the preview showed.
            QCOMPARE(text.size(), pages);
            QVERIFY(recorder.messages.isEmpty());
        } else {
            QVERIFY(title.isEmpty());
            QCOMPARE(recorder.messages.size(), 1);
            QCOMPARE(recorder.messages.constFirst().prompt,
                     QStringLiteral("شما اجازه گزارشگيري از اطلاعات را نداريد"));
        }
    }

    void printerDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("copies");
        // Zero, negative and non-numeric text all give one copy; Persian digits read as 12, and
        // "12abc" keeps its leading 12.
        QTest::newRow("0") << QStringLiteral("0") << 1;
        QTest::newRow("-3") << QStringLiteral("-3") << 1;
        QTest::newRow("abc") << QStringLiteral("abc") << 1;
        QTest::newRow("7") << QStringLiteral("7") << 7;
        QTest::newRow("Persian 12") << QStringLiteral("۱۲") << 12;
        QTest::newRow("12abc") << QStringLiteral("12abc") << 12;
    }
    void printerDialog()
    {
        QFETCH(QString, typed);
        QFETCH(int, copies);
        MessageRecorder recorder;
        QTemporaryDir dir;
        // The name has no extension; askPrinter must add ".pdf", as the output file check expects.
        const QString file = dir.filePath(QStringLiteral("نامه ها"));
        QString suggested;
        QString shownTitle, lastEntry, copiesShown;
        int entries = 0;
        ModalScript script;
        script.next<PrinterDialog>([&](PrinterDialog *dialog) {
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("Combo1"));
            auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("TxT_0"));
            auto *titleBox = dialog->findChild<QLineEdit *>(QStringLiteral("TxT_1"));
            shownTitle = titleBox->text();
            lastEntry = combo->itemText(combo->count() - 1);
            // Without a system printer, PDF is the only entry.
            entries = combo->count();
            combo->setCurrentIndex(combo->count() - 1);
            // Enter walks the fields: printer list, copies, title, print.
            QTest::keyClick(combo, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), box);
            box->clear();
            typeText(box, typed);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), titleBox);
            // Read after Return, so it shows the corrected count: "-3" becomes "1" and "۱۲"
            // becomes "12".
            copiesShown = box->text();
            titleBox->clear();
            typeText(titleBox, QStringLiteral("نامه ها"));
            QTest::keyClick(titleBox, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdPrint"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        // The Save dialog proposes the title as the file's name; the clerk types another.
        script.next<QFileDialog>([&](QFileDialog *dialog) {
            // The first selected file is the proposed name, which must end with the typed title
            // and ".pdf".
            suggested = dialog->selectedFiles().value(0);
            auto *name = child<QLineEdit>(dialog, "fileNameEdit");
            name->setText(file);
            QTest::keyClick(name, Qt::Key_Return);
        });

        QWidget form;
        form.setWindowTitle(QStringLiteral("گزارش نامه ها"));
        QString title;
        // title starts empty, so the dialog shows the form's caption; askPrinter returns true when
        // printing goes ahead and writes the typed title back.
        QVERIFY(askPrinter(&form, title));
        // An empty title is the caller's caption; what the clerk typed comes back.
        QCOMPARE(shownTitle, QStringLiteral("گزارش نامه ها"));
        QCOMPARE(title, QStringLiteral("نامه ها"));
        QCOMPARE(lastEntry, PrinterDialog::pdfEntry());
        QCOMPARE(entries, QPrinterInfo::availablePrinterNames().size() + 1);
        QCOMPARE(copiesShown, QString::number(copies));
        QCOMPARE(PrinterDialog::copiesFromText(typed), copies);
        QCOMPARE(currentPrinter().copyCount(), copies);
        QCOMPARE(currentPrinter().outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(currentPrinter().outputFileName(), file + QStringLiteral(".pdf"));
        QVERIFY(suggested.endsWith(QStringLiteral("/نامه ها.pdf")));
        QVERIFY(recorder.messages.isEmpty());
    }

    void printerDialogCancel()
    {
        ModalScript script;
        script.next<PrinterDialog>([](PrinterDialog *dialog) {
            // Escape in the title box cancels the dialog.
            QTest::keyClick(dialog->findChild<QLineEdit *>(QStringLiteral("TxT_1")), Qt::Key_Escape);
        });
        QString title = QStringLiteral("عنوان");
        // A null parent is accepted. On cancel askPrinter returns false and leaves title as it
        // was.
        QVERIFY(!askPrinter(nullptr, title));
        QCOMPARE(title, QStringLiteral("عنوان"));
    }
};

QTEST_MAIN(tst_grid)
#include "tst_grid.moc"
