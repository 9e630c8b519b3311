// The record browser and the correspondent window on both engines: the search as a table of
// cases through the real statements (folding, characters LIKE would take as signs, the
// connectors, the archive filter, terms too short for the index), the index kept current and
// built for older databases, the archive box, archiving and the selection after the refill,
// deleting a letter with its attachments, a correspondent in use, a record deleted meanwhile,
// choosing a correspondent from the letter window's sender field, and the correspondent form.
#include "AttachmentFiles.h"
#include "BrowserQuery.h"
#include "CommandOpener.h"
#include "CorrespondentForm.h"
#include "DataAccess.h"
#include "ErrorReporter.h"
#include "FormFramework.h"
#include "GridQueryModel.h"
#include "Grids.h"
#include "LetterForm.h"
#include "LookupField.h"
#include "PersianText.h"
#include "RecordBrowser.h"
#include "Rights.h"
#include "Schema.h"
#include "SearchIndex.h"
#include "Session.h"
#include "TestData.h"
#include "UiHooks.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

namespace {

using Codes = QList<qint64>;

// Inserts one incoming letter and returns whether the statement succeeded, so callers can wrap it
// in QVERIFY or chain it with &&. Only the sender, subject, attachment count, summary and BGN
// vary; every other lookup id is fixed at 1. BGN 1 keeps the letter in the active list and 2 puts
// it in the archived list, as the "archived list" case shows for letter 5.
bool addLetter(qint64 code, const QString &number, const QString &date, const QString &summary, int sender,
               int subject, int bgn = 1, int attachments = 0)
{
    // The bound values follow the order of the placeholders, not the order of the columns: code,
    // number, date, sender, subject, attachment count, summary, BGN.
    return execCommand(
        QStringLiteral("INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, ID_D_Sazman, ID_D_Shive, "
                       "ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, ID_D_Vahed, "
                       "ID_D_Poshe, Num_Peyvast, Matn, BGN) "
                       "VALUES (?, ?, ?, ?, 1, 1, 1, 1, 1, ?, 1, 1, ?, ?, ?)"),
        {code, number, date, sender, subject, attachments, summary, bgn});
}

// The letters every search case reads.
bool seedLetters()
{
    // The && chain stops at the first failed insert and returns false. Correspondent 2 and subject
    // 2 are added here. The letters put each search case in reach. Letter 3 holds a percent sign
    // and Persian kafs. Letter 4 holds an underscore, quotes and brackets. Letter 5 is archived.
    // Letter 6 joins its two parts with a zero-width non-joiner (U+200C). Senders: 2, 4 and 6 name
    // correspondent 2. Subjects: 2 and 3 name subject 2.
    return execCommand(
               QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, Name_SZ, ID_D_ZNoe, "
                              "ID_D_Groh, BGN) VALUES (2, 'وزارت نيرو', 'مدير كل', 1, 1, 1)")) &&
           execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (2, 'بودجه')")) &&
           addLetter(1, QStringLiteral("ن/۱۲"), QStringLiteral("1405/02/10"),
                     QStringLiteral("درخواست بودجه سالانه"), 1, 1) &&
           addLetter(2, QStringLiteral("45"), QStringLiteral("1405/03/01"),
                     QStringLiteral("گزارش كار ماهيانه"), 2, 2) &&
           addLetter(3, QStringLiteral("100%"), QStringLiteral("1404/12/29"),
                     QStringLiteral("تخفيف 50% براي کارکنان"), 1, 2, 1, 3) &&
           addLetter(4, QStringLiteral("a_b"), QStringLiteral("1405/01/05"),
                     QStringLiteral("نامه 'مهم' [فوري]"), 2, 1) &&
           addLetter(5, QStringLiteral("7"), QStringLiteral("1405/02/11"), QStringLiteral("درخواست مرخصي"), 1,
                     1, 2) &&
           addLetter(6, QStringLiteral("8"), QStringLiteral("1405/04/02"),
                     QStringLiteral("درخواست") + QChar(0x200C) + QStringLiteral("ها"), 2, 1);
}

// Runs the same condition and list statements the browser builds and returns column 0 of each row,
// in the list's own order. If the statement fails to open it returns {-1}, so a failure can never
// match an expected empty list. When sql is given, it receives the condition's text so the caller
// can inspect how the search was expressed.
Codes listedCodes(int kind, bool archived, const BrowserSearch &search, QString *sql = nullptr)
{
    // The main connection's context decides the SQL dialect for both the condition and the list.
    const SqlContext ctx = SqlContext::main();
    const SqlPiece condition = browserCondition(ctx, kind, search);
    if (sql)
        *sql = condition.sql;
    // The condition is passed into the list statement, so the archive filter and the search end up
    // in one statement.
    const SqlPiece query = browserListQuery(ctx, kind, archived, condition);
    Recordset rs;
    Codes codes;
    if (!openRecordset(rs, query.sql, query.values))
        return {-1};
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        codes << rs.field(0).toLongLong();
    return codes;
}

// Every browser window keeps its grid under the object name "MSH".
QTableView *gridOf(QWidget *w)
{
    return child<QTableView>(w, "MSH");
}

// Reads column 0 (the code) of only the rows the grid has loaded so far. A windowed model that has
// not fetched further rows yields fewer codes.
Codes gridCodes(QWidget *w)
{
    Codes codes;
    QTableView *grid = gridOf(w);
    for (int r = 0; r < loadedGridRows(grid); ++r)
        codes << gridCellText(grid, r, 0).toLongLong();
    return codes;
}

// Returns the first column of the first row as an int. It also reads single values such as BGN,
// not only COUNT(*) results.
int count(const QString &sql, const QVariantList &values = {})
{
    return queryValue(sql, values).toInt();
}

} // namespace

// Each test function (and each data row) opens a freshly seeded database through open(), and
// cleanup() drops it. No test sees another test's changes.
class tst_browser : public QObject
{
    Q_OBJECT

    bool open(const QString &engine)
    {
        // openTestDatabase fills this with the reason when the engine cannot be opened. The reason
        // is logged as a warning and the test fails at QVERIFY(open(...)).
        QString why;
        if (!openTestDatabase(engine, &why)) {
            qWarning("%s", qPrintable(why));
            return false;
        }
        // All rights and every user flag are granted, so permission checks pass unless a test
        // turns one flag off, as archiveAndReactivate does with the archive flag.
        Session::fullRights = true;
        CurrentUser::flags.fill(true);
        // A fixed "today" keeps anything that depends on the current date the same on every run.
        Session::today = QStringLiteral("1405/03/01");
        // The lookups must exist before the letters and correspondents that refer to them, hence
        // this order.
        return seedLookups() && seedLetters();
    }

private slots:
    // Runs once before all tests. It prepares the widget environment, loads the catalogue and
    // registers the record browser, so later code can open browsers by kind.
    void initTestCase()
    {
        initWidgetTestEnvironment();
        loadCatalogue();
        installRecordBrowser();
    }
    // The session statics outlive each test, so they are reset here. Otherwise rights or a picture
    // folder set by one row would leak into the next row.
    void cleanup()
    {
        resetCurrentUser();
        Session::fullRights = false;
        Session::pictureFolder.clear();
        dropTestDatabase();
    }

    // Field numbers of incoming letters: 0 code, 1 number, 2 date, 3 sender, 4 subject,
    // 5 priority, 6 attachments, 7 summary. Connectors: 0 none, 1 AND, 2 OR, 3 AND NOT, 4 OR NOT.
    void search_data()
    {
        // Each case runs once per engine. Worked example for the connectors: the summary "contains
        // wish" matches letters {1, 6}, since letter 5 is archived, and sender "وزارت" matches {2,
        // 4, 6}. AND gives {6}, AND NOT gives {1}, and OR with subject 2 gives {1, 6} ∪ {2, 3}.
        // Letter 5 matches the first term but stays out, which shows the archive filter wraps the
        // whole OR. OR NOT with code 1 gives {1} ∪ {1, 4, 6}.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<int>("field0");
        QTest::addColumn<QString>("text0");
        QTest::addColumn<int>("connector");
        QTest::addColumn<int>("field1");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<Codes>("codes");
        const QString wish = QStringLiteral("درخواست");
        for (const char *e : {"sqlite", "psql"}) {
            const QString engine = QString::fromLatin1(e);
            auto row = [&](const char *name) {
                return &QTest::newRow(qPrintable(engine + QLatin1Char(' ') + QLatin1String(name)));
            };
            *row("no search") << engine << 1 << false << 0 << QString() << 0 << 0 << QString()
                              << Codes{1, 2, 3, 4, 6};
            *row("archived list") << engine << 1 << true << 0 << QString() << 0 << 0 << QString() << Codes{5};
            *row("archived list searched")
                << engine << 1 << true << 7 << wish << 0 << 0 << QString() << Codes{5};
            *row("summary, zero-width non-joiner")
                << engine << 1 << false << 7 << wish << 0 << 0 << QString() << Codes{1, 6};
            *row("Arabic kaf finds Persian")
                << engine << 1 << false << 7 << QStringLiteral("كاركنان") << 0 << 0 << QString() << Codes{3};
            *row("Persian kaf, space folded") << engine << 1 << false << 7 << QStringLiteral("گزارش کار") << 0
                                              << 0 << QString() << Codes{2};
            *row("percent is a character")
                << engine << 1 << false << 7 << QStringLiteral("50%") << 0 << 0 << QString() << Codes{3};
            *row("percent alone") << engine << 1 << false << 1 << QStringLiteral("%") << 0 << 0 << QString()
                                  << Codes{3};
            *row("underscore is a character")
                << engine << 1 << false << 1 << QStringLiteral("_") << 0 << 0 << QString() << Codes{4};
            *row("quotes") << engine << 1 << false << 7 << QStringLiteral("'مهم'") << 0 << 0 << QString()
                           << Codes{4};
            *row("brackets") << engine << 1 << false << 7 << QStringLiteral("[فوري]") << 0 << 0 << QString()
                             << Codes{4};
            *row("a double quote finds nothing")
                << engine << 1 << false << 7 << QStringLiteral("\"مهم") << 0 << 0 << QString() << Codes{};
            *row("short term scans") << engine << 1 << false << 7 << QStringLiteral("مه") << 0 << 0
                                     << QString() << Codes{4};
            *row("short term in Latin digits finds Persian")
                << engine << 1 << false << 1 << QStringLiteral("12") << 0 << 0 << QString() << Codes{1};
            *row("code, 2a is 2") << engine << 1 << false << 0 << QStringLiteral("2a") << 0 << 0 << QString()
                                  << Codes{2};
            *row("code in Persian digits")
                << engine << 1 << false << 0 << QStringLiteral("۳") << 0 << 0 << QString() << Codes{3};
            *row("date") << engine << 1 << false << 2 << QStringLiteral("1405/02") << 0 << 0 << QString()
                         << Codes{1};
            *row("sender, Persian yeh finds Arabic")
                << engine << 1 << false << 3 << QStringLiteral("وزارت نیرو") << 0 << 0 << QString()
                << Codes{2, 4, 6};
            *row("subject") << engine << 1 << false << 4 << QStringLiteral("بودجه") << 0 << 0 << QString()
                            << Codes{2, 3};
            *row("attachments") << engine << 1 << false << 6 << QStringLiteral("۳") << 0 << 0 << QString()
                                << Codes{3};
            *row("none ignores the second")
                << engine << 1 << false << 7 << wish << 0 << 3 << QStringLiteral("وزارت") << Codes{1, 6};
            *row("AND") << engine << 1 << false << 7 << wish << 1 << 3 << QStringLiteral("وزارت") << Codes{6};
            *row("OR keeps the archive filter") << engine << 1 << false << 7 << wish << 2 << 4
                                                << QStringLiteral("بودجه") << Codes{1, 2, 3, 6};
            *row("AND NOT") << engine << 1 << false << 7 << wish << 3 << 3 << QStringLiteral("وزارت")
                            << Codes{1};
            *row("AND NOT on the same text")
                << engine << 1 << false << 7 << wish << 3 << 7 << QStringLiteral("بودجه") << Codes{6};
            *row("OR with a field no index serves")
                << engine << 1 << false << 7 << wish << 2 << 6 << QStringLiteral("3") << Codes{1, 3, 6};
            *row("OR NOT") << engine << 1 << false << 0 << QStringLiteral("1") << 4 << 4
                           << QStringLiteral("بودجه") << Codes{1, 4, 6};
            *row("empty first text, no condition") << engine << 1 << false << 7 << QString() << 1 << 3
                                                   << QStringLiteral("وزارت") << Codes{1, 2, 3, 4, 6};
            *row("field outside the list")
                << engine << 1 << false << 12 << wish << 0 << 0 << QString() << Codes{1, 2, 3, 4, 6};
            *row("correspondents by addressee")
                << engine << 3 << false << 2 << QStringLiteral("مدیر کل") << 0 << 0 << QString() << Codes{2};
            *row("correspondents by type")
                << engine << 3 << false << 3 << QStringLiteral("يك") << 0 << 0 << QString() << Codes{1, 2};
        }
    }
    // Drives browserCondition and browserListQuery directly with one case from search_data. The
    // code list must match exactly, including its order.
    void search()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QFETCH(bool, archived);
        QFETCH(int, field0);
        QFETCH(QString, text0);
        QFETCH(int, connector);
        QFETCH(int, field1);
        QFETCH(QString, text1);
        QFETCH(Codes, codes);
        // open() seeds the letters that every expected code list in search_data assumes.
        QVERIFY(open(engine));
        // Any message box shown during the search is recorded. An empty record at the end means no
        // search case raised an error.
        MessageRecorder recorder;
        QString sql;
        // The second term is passed even when the connector is 0, which checks that "none" really
        // ignores it ("none ignores the second" expects the same {1, 6} as wish alone).
        const Codes found = listedCodes(
            kind, archived, {{field0, text0}, BrowserConnector(connector), {field1, text1}}, &sql);
        QCOMPARE(found, codes);
        // The grid counts the list (for Ctrl+End) without its joins: the same rows.
        const SqlPiece counted = browserCountQuery(
            kind, archived,
            browserCondition(SqlContext::main(), kind,
                             {{field0, text0}, BrowserConnector(connector), {field1, text1}}));
        // The count statement leaves out the list's joins. Comparing its result with the rows
        // actually listed shows that the joins neither add nor drop rows for any case, and so that
        // Ctrl+End lands on the real last row.
        QCOMPARE(count(counted.sql, counted.values), int(found.size()));
        // After this, the check on the condition's text applies only to terms longer than one
        // character, because a lone "%" or "_" could legitimately appear in the SQL as syntax.
        QVERIFY(recorder.messages.isEmpty());
        // What was typed travels as a value, never as SQL text.
        if (text0.size() > 1)
            QVERIFY(!sql.contains(text0));
        // Long enough terms of indexed columns go through SQLite's trigram index.
        if (engine == QLatin1String("sqlite") && kind == 1 && field0 == 7 &&
            foldForSearch(text0).size() >= SearchIndexMinimumTerm)
            QVERIFY(sql.contains(QStringLiteral("FTS_D_Varede MATCH")));
    }

    // A list of letters ordered by its summary in Persian order finds any screen through the
    // index kept in that order: neither engine sorts for a window or for its keys, and the rows
    // come in Persian order (numbers inside the texts counted as numbers).
    void summaryOrderFromTheIndex_data() { addEngineRows(); }
    // Builds 400 letters. Every 50th has no summary (8 rows: 50, 100, …, 400). Every 9th is
    // archived (44 rows). lcm(9, 50) = 450 > 400, so no summary-less letter is archived. The other
    // summaries are one of six words followed by i % 37.
    void summaryOrderFromTheIndex()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        const bool pg = engine == QLatin1String("psql");
        const QStringList words = {QStringLiteral("گزارش"), QStringLiteral("درخواست"), QStringLiteral("آب"),
                                   QStringLiteral("ابلاغ"), QStringLiteral("يادداشت"), QStringLiteral("كار")};
        QVERIFY(execCommand(QStringLiteral("DELETE FROM D_Varede")));
        for (int i = 1; i <= 400; ++i)
            QVERIFY(addLetter(i, QString::number(i), QStringLiteral("1405/01/01"),
                              i % 50 == 0
                                  ? QString()
                                  : words.at(i % words.size()) + QLatin1Char(' ') + QString::number(i % 37),
                              1, 1, i % 9 == 0 ? 2 : 1));
        // ANALYZE gives the PostgreSQL planner statistics for the 400 new rows. Without them its
        // choice of plan would rest on a near-empty table.
        if (pg)
            QVERIFY(execCommand(QStringLiteral("ANALYZE D_Varede")));
        // Takes the browser's own list statement and replaces its trailing ORDER BY with the
        // Persian-collated summary, so the check is about that order alone.
        QString sql = browserListQuery(SqlContext::main(), 1, false).sql;
        sql.replace(QRegularExpression(QStringLiteral("ORDER BY .*$")),
                    QStringLiteral("ORDER BY D_Varede.Matn COLLATE PERSIAN"));
        QTableView grid;
        MessageRecorder recorder;
        // Fills the grid through the windowed model. The model splits the ordered list into
        // statements that fetch a screen from a key, and exactly four are expected here.
        QVERIFY(fillGrid(&grid, sql, {}, true, -1, -1, 4, true));
        GridQueryModel *model = gridModel(&grid);
        const QStringList statements = model->windowStatements();
        QCOMPARE(statements.size(), 4);
        if (pg) {
            // Told not to sort, the planner still sorts when no index gives the order.
            QVERIFY(execCommand(QStringLiteral("SET enable_sort = off")));
            QVERIFY(execCommand(QStringLiteral("SET enable_incremental_sort = off")));
        }
        // Each window statement is explained with a LIMIT and OFFSET like a screen further down
        // the list. On PostgreSQL the plan text is in column 0. In SQLite's EXPLAIN QUERY PLAN the
        // detail is in column 3. A "Sort" node or a "TEMP B-TREE" step means the engine sorted the
        // rows instead of reading them in index order.
        for (const QString &statement : statements) {
            QSqlQuery plan(SqlContext::main().database());
            QVERIFY(plan.exec((pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) +
                              statement + QStringLiteral(" LIMIT 256 OFFSET 100")));
            QStringList lines;
            while (plan.next())
                lines << plan.value(pg ? 0 : 3).toString();
            const QString text = lines.join(QLatin1Char('\n'));
            QVERIFY2(!text.contains(pg ? QStringLiteral("Sort") : QStringLiteral("TEMP B-TREE")),
                     qPrintable(statement + QLatin1Char('\n') + text));
        }
        // The planner settings are session-wide, so they are restored before the model fetches the
        // rest of the rows.
        if (pg) {
            QVERIFY(execCommand(QStringLiteral("RESET enable_sort")));
            QVERIFY(execCommand(QStringLiteral("RESET enable_incremental_sort")));
        }
        // fetchAll loads every remaining window: 400 − 400 / 9 = 400 − 44 = 356 active rows.
        model->fetchAll();
        QCOMPARE(model->rowCount(), 400 - 400 / 9);
        // Letters without a summary come first on SQLite, last on PostgreSQL, as each engine
        // places nulls.
        QStringList summaries;
        // Only non-null summaries are compared. The 8 letters without a summary are counted
        // separately, because each engine places nulls at a different end.
        for (int r = 0; r < model->rowCount(); ++r)
            if (!model->value(r, 1).isNull())
                summaries << model->text(r, 1);
        QCOMPARE(summaries.size(), model->rowCount() - 8);
        // Each neighbouring pair must be in non-decreasing Persian order. This checks every one of
        // the 348 summaries, not just the ends.
        const QCollator collator = persianCollator();
        for (qsizetype i = 1; i < summaries.size(); ++i)
            QVERIFY2(collator.compare(summaries.at(i - 1), summaries.at(i)) <= 0,
                     qPrintable(summaries.at(i - 1) + QStringLiteral(" / ") + summaries.at(i)));
        // The first summary is words[2] + " 0". Only letter i = 74 gives it: 74 % 6 = 2 and 74 %
        // 37 = 0, it is not archived (74 % 9 = 2) and it has a summary.
        QCOMPARE(summaries.constFirst(), words.at(2) + QStringLiteral(" 0"));
        // The last summary is words[4] + " 36", from letter 184: 184 % 6 = 4, 184 % 37 = 36 and
        // 184 % 9 = 4. Its place after " 4" and " 5" relies on the numbers being compared as
        // numbers.
        QCOMPARE(summaries.constLast(), words.at(4) + QStringLiteral(" 36"));
        QVERIFY(recorder.messages.isEmpty() && recorder.errorHeadlines.isEmpty());
    }

    // The index follows every change of the rows, and a database made without it gets it at
    // the next start; on PostgreSQL the planner can answer "contains" through it.
    void searchIndexKeptAndBuilt_data() { addEngineRows(); }
    // The first half checks that the index follows an update of the text, an update of the key,
    // archiving and a delete, all through plain SQL rather than the forms. The second half
    // rebuilds an old layout and lets upgradeSchema turn it into the current one.
    void searchIndexKeptAndBuilt()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        const bool pg = engine == QLatin1String("psql");
        const BrowserSearch byName{{7, QStringLiteral("پرونده قديمي")}, BrowserConnector::None, {}};
        const BrowserSearch byNewName{{7, QStringLiteral("پرونده جديد")}, BrowserConnector::None, {}};
        QVERIFY(execCommand(QStringLiteral("UPDATE D_Varede SET Matn = ? WHERE Code_Vr = 2"),
                            {QStringLiteral("پرونده قديمي")}));
        // Letter 2's summary was "گزارش كار ماهيانه". It is now found only under the new text.
        QCOMPARE(listedCodes(1, false, byName), Codes{2});
        // The key changes together with the text. A search under the old text must find nothing,
        // and the new text must come back under code 9, not 2.
        QVERIFY(execCommand(QStringLiteral("UPDATE D_Varede SET Matn = ?, Code_Vr = 9 WHERE Code_Vr = 2"),
                            {QStringLiteral("پرونده جديد")}));
        QCOMPARE(listedCodes(1, false, byName), Codes{});
        QCOMPARE(listedCodes(1, false, byNewName), Codes{9});
        // Archiving leaves the index alone; deleting takes the row out of it.
        QVERIFY(execCommand(QStringLiteral("UPDATE D_Varede SET BGN = 2 WHERE Code_Vr = 9")));
        // Letter 9 is now archived. It is found only through the archived list, which shows the
        // index row was kept.
        QCOMPARE(listedCodes(1, true, byNewName), Codes{9});
        QVERIFY(execCommand(QStringLiteral("DELETE FROM D_Varede WHERE Code_Vr = 9")));
        QCOMPARE(listedCodes(1, true, byNewName), Codes{});

        // An older database: on PostgreSQL the trigram indexes over Fold_Fa(column) on the
        // tables themselves, and no folded texts stored; on SQLite no index at all.
        QSqlQuery q(SqlContext::main().database());
        // On PostgreSQL, dropping each sync function with CASCADE also takes away whatever depends
        // on it, and then the side table is dropped. On SQLite, user_version 0 marks the database
        // as never indexed.
        if (pg) {
            for (const SearchIndexDef &d : searchIndexes()) {
                QVERIFY(
                    q.exec(QStringLiteral("DROP FUNCTION %1_Sync() CASCADE").arg(searchTableName(d.table))));
                QVERIFY(q.exec(QStringLiteral("DROP TABLE %1").arg(searchTableName(d.table))));
                for (const QString &c : d.columns)
                    QVERIFY(
                        q.exec(QStringLiteral("CREATE INDEX %1 ON %2 USING gin (Fold_Fa(%3) gin_trgm_ops)")
                                   .arg(trigramIndexName(d.table, c), d.table, c)));
            }
        } else {
            for (const SearchIndexDef &d : searchIndexes())
                QVERIFY(q.exec(QStringLiteral("DROP TABLE %1").arg(searchTableName(d.table))));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 0")));
        }
        // upgradeSchema must find the missing index and build it from the existing rows: letters 1
        // and 6 are found again.
        QVERIFY(upgradeSchema());
        const BrowserSearch wish{{7, QStringLiteral("درخواست")}, BrowserConnector::None, {}};
        QCOMPARE(listedCodes(1, false, wish), (Codes{1, 6}));
        // This row is written by a raw INSERT, not by addLetter, so finding it afterwards shows
        // the rebuilt index is kept current on insert.
        QVERIFY(
            execCommand(QStringLiteral("INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, ID_D_Sazman, "
                                       "ID_D_Shive, ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, "
                                       "ID_D_Mozo, ID_D_Vahed, ID_D_Poshe, Matn, BGN) VALUES "
                                       "(10, '1', '1405/01/01', 1, 1, 1, 1, 1, 1, 1, 1, 1, 'درخواست', 1)")));
        QCOMPARE(listedCodes(1, false, wish), (Codes{1, 6, 10}));
        if (pg) {
            // PostgreSQL folds unquoted names to lower case, hence the lower-case patterns. Equal
            // counts (8) for the side tables and for all tables show that the older indexes on the
            // base tables were replaced rather than kept alongside.
            QCOMPARE(
                count(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE 'ix_trgm_%' AND "
                                     "tablename LIKE 'fts_%'")),
                8);
            QCOMPARE(
                count(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE 'ix_trgm_%'")), 8);
            // Texts filled by another folding are filled again at the next start.
            QVERIFY(q.exec(QStringLiteral("UPDATE FTS_D_Varede SET Matn = 'x'")));
            QVERIFY(q.exec(QStringLiteral("COMMENT ON TABLE FTS_D_Varede IS 'folding 1'")));
            QVERIFY(upgradeSchema());
            QCOMPARE(listedCodes(1, false, wish), (Codes{1, 6, 10}));
            // A side table out of step with its letters fails no save: a row left behind is
            // written over, and emptying the letters empties it.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO FTS_D_Varede (Code_Vr, Matn) VALUES (11, 'x')")));
            QVERIFY(addLetter(11, QStringLiteral("2"), QStringLiteral("1405/01/01"),
                              QStringLiteral("درخواست"), 1, 1));
            QCOMPARE(listedCodes(1, false, wish), (Codes{1, 6, 10, 11}));
            // TRUNCATE … CASCADE on the letters must empty the side table too. The count is 0
            // afterwards.
            QVERIFY(q.exec(QStringLiteral("TRUNCATE D_Varede CASCADE")));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FTS_D_Varede")), 0);
            QVERIFY(addLetter(1, QStringLiteral("1"), QStringLiteral("1405/01/01"), QStringLiteral("درخواست"),
                              1, 1));
            QCOMPARE(listedCodes(1, false, wish), Codes{1});
            // With scans ruled out the plan shows the index serving the folded pattern.
            // A planner that has not looked at the new index yet gets one more try after ANALYZE.
            QString plan;
            // The loop runs at most twice and stops once the plan names the index. Only the second
            // attempt runs ANALYZE first.
            for (int attempt = 0; attempt < 2 && !plan.contains(QStringLiteral("ix_trgm_d_varede_matn"));
                 ++attempt) {
                if (attempt > 0)
                    QVERIFY(q.exec(QStringLiteral("ANALYZE FTS_D_Varede")));
                // With sequential scans off, the planner uses the trigram index whenever it can
                // serve the pattern. The setting is switched back on at the end of each attempt.
                QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = off")));
                QVERIFY(q.exec(QStringLiteral("EXPLAIN SELECT Code_Vr FROM FTS_D_Varede WHERE Matn LIKE "
                                              "'%درخواست%'")));
                plan.clear();
                while (q.next())
                    plan += q.value(0).toString() + QLatin1Char('\n');
                QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = on")));
            }
            QVERIFY2(plan.contains(QStringLiteral("ix_trgm_d_varede_matn")), qPrintable(plan));
        } else {
            // SQLite keeps the side tables current through triggers, and 9 of them are expected.
            // user_version stores the folding fingerprint, which is how a later start can tell
            // whether the stored texts were folded the same way.
            QCOMPARE(
                count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'FTS_%' AND type = "
                                     "'trigger'")),
                9);
            QCOMPARE(count(QStringLiteral("PRAGMA user_version")), int(foldingFingerprint()));
        }
    }

    // A PostgreSQL login that may not create pg_trgm: the folded texts are scanned, the answers
    // stay the same, and the log says why.
    void searchWithoutTrigrams()
    {
        // Runs on PostgreSQL only, with no data rows.
        QVERIFY(open(QStringLiteral("psql")));
        // The role name is derived from the test database's name.
        const QString role = SqlContext::main().database().databaseName() + QStringLiteral("_plain");
        QSqlQuery q(SqlContext::main().database());
        // Dropping pg_trgm with CASCADE also drops the trigram indexes built on it.
        QVERIFY(q.exec(QStringLiteral("DROP EXTENSION pg_trgm CASCADE")));
        QVERIFY(q.exec(QStringLiteral("CREATE ROLE %1").arg(role)));
        QVERIFY(q.exec(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(role)));
        // Revoking CREATE from PUBLIC keeps the plain role from creating the extension again, so
        // ensureSearchIndexes has to work without it.
        QVERIFY(q.exec(QStringLiteral("REVOKE CREATE ON DATABASE %1 FROM PUBLIC")
                           .arg(SqlContext::main().database().databaseName())));
        QVERIFY(q.exec(QStringLiteral("SET ROLE %1").arg(role)));
        // Only the log lines written after this point are examined.
        const qsizetype logBefore = logLines(QStringLiteral("Log.log")).size();
        // Must still return true. The search falls back to scanning the folded texts.
        const bool built = ensureSearchIndexes(SqlContext::main());
        const QStringList log = logLines(QStringLiteral("Log.log")).mid(logBefore);
        const Codes found = listedCodes(
            1, false, {{7, QStringLiteral("درخواست")}, BrowserConnector::Or, {3, QStringLiteral("وزارت")}});
        // The role is reset and dropped before any check, because a failing QVERIFY returns at
        // once and would leave the role behind.
        QVERIFY(q.exec(QStringLiteral("RESET ROLE")));
        QVERIFY(q.exec(QStringLiteral("DROP OWNED BY %1").arg(role)));
        QVERIFY(q.exec(QStringLiteral("DROP ROLE %1").arg(role)));
        QVERIFY(built);
        // {1, 6} from the summary OR {2, 4, 6} from the sender gives {1, 2, 4, 6}, the same answer
        // the trigram path gives.
        QCOMPARE(found, (Codes{1, 2, 4, 6}));
        // Exactly one new log line is expected, and it must state why pg_trgm was not used.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.constFirst().contains(QStringLiteral("pg_trgm cannot be created")),
                 qPrintable(log.constFirst()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE 'ix_trgm_%'")),
                 0);
    }

    // Clicking a column's title orders the list by it, texts in Persian order; clicking it
    // again turns the order round, a search keeps it, the row number's title returns to the
    // order of the codes. Each new order starts at its first row.
    void orderByColumnTitle_data() { addEngineRows(); }
    // The expected order by summary is computed here from the database with the same Persian
    // collator, independently of the grid.
    void orderByColumnTitle()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        MessageRecorder recorder;
        RecordBrowser browser(1, false, false);
        QVERIFY(showActive(&browser));
        QHeaderView *titles = gridOf(&browser)->horizontalHeader();
        // Clicks the middle of a column's title, wherever the header has placed it.
        auto click = [titles](int column) {
            QTest::mouseClick(
                titles->viewport(), Qt::LeftButton, {},
                QPoint(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                       titles->height() / 2));
        };
        // Until a title is clicked, no sort arrow is shown and the list is in code order, so
        // Ctrl+End selects the last code, 6.
        QVERIFY(!titles->isSortIndicatorShown());
        QTest::keyClick(gridOf(&browser), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(browser.selectedCode(), 6);

        Recordset rs;
        QVERIFY(openRecordset(rs, QStringLiteral("SELECT Code_Vr, Matn FROM D_Varede WHERE BGN = 1")));
        QList<std::pair<QString, qint64>> summaries;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            summaries.append({rs.field(1).toString(), rs.field(0).toLongLong()});
        const QCollator collator = persianCollator();
        // The summaries are all different, so the non-stable std::sort still gives a single order.
        std::sort(summaries.begin(), summaries.end(), [&collator](const auto &a, const auto &b) {
            return collator.compare(a.first, b.first) < 0;
        });
        Codes bySummary;
        for (const auto &[summary, code] : std::as_const(summaries))
            bySummary << code;
        QCOMPARE(bySummary.constFirst(), 3); // "تخفيف ..." before "درخواست ..."
        click(1);
        QCOMPARE(gridCodes(&browser), bySummary);
        QCOMPARE(titles->sortIndicatorSection(), 1);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);
        // A new order selects its first row, not the code that was selected before.
        QCOMPARE(browser.selectedCode(), bySummary.constFirst());
        click(1);
        Codes reversed(bySummary.crbegin(), bySummary.crend());
        QCOMPARE(gridCodes(&browser), reversed);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::DescendingOrder);

        // Field 7 is the summary. The search keeps the descending order, so the expected list is
        // the reversed order filtered to letters 1 and 6.
        child<QComboBox>(&browser, "Combox_0")->setCurrentIndex(7);
        typeText(textBoxAt(&browser, 0), QStringLiteral("درخواست"));
        pressEnter(textBoxAt(&browser, 0));
        Codes found;
        for (qint64 code : std::as_const(reversed))
            if (code == 1 || code == 6)
                found << code;
        QCOMPARE(gridCodes(&browser), found);

        click(5); // the sender: 1 "...", 2 "وزارت نيرو"
        QCOMPARE(titles->sortIndicatorSection(), 5);
        // After clicking the sender, the title of column 9 returns the list to code order with no
        // arrow shown.
        click(9);
        QCOMPARE(gridCodes(&browser), (Codes{1, 6}));
        QVERIFY(!titles->isSortIndicatorShown());
        // The test expects the first click on column 8 to order it descending.
        click(8);
        QCOMPARE(gridCodes(&browser), (Codes{6, 1}));
        QCOMPARE(titles->sortIndicatorSection(), 8);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::DescendingOrder);
        // On a laptop's screen every title, arrow included, is whole and the columns fit.
        browser.resize(1000, 600);
        int used = 0;
        for (int c = 1; c < titles->count(); ++c) {
            QVERIFY2(titles->sectionSize(c) >= titles->sectionSizeHint(c), qPrintable(QString::number(c)));
            used += titles->sectionSize(c);
        }
        QVERIFY(used <= gridOf(&browser)->viewport()->width());
        // Both field lists must be wider than their longest item plus 16 pixels, so that item is
        // never cut off.
        for (const char *list : {"Combox_0", "Combox_1"}) {
            auto *fields = child<QComboBox>(&browser, list);
            QVERIFY(fields->width() >
                    fields->fontMetrics().horizontalAdvance(QStringLiteral("شرح مختصر نامه")) + 16);
        }
        QVERIFY(recorder.messages.isEmpty() && recorder.errorHeadlines.isEmpty());
    }

    // The list and the search as a clerk uses them: typed, Enter, the grid.
    void searchFromTheWindow_data() { addEngineRows(); }
    // Opens the incoming-letter browser and drives the search through its own widgets, the way a
    // user would.
    void searchFromTheWindow()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        MessageRecorder recorder;
        RecordBrowser browser(1, false, false);
        QVERIFY(showActive(&browser));
        QCOMPARE(browser.objectName(), QStringLiteral("frm_Z_SH"));
        QCOMPARE(browser.windowTitle(), QStringLiteral("حذف و اصلاح نامه هاي وارده"));
        // Letter 5 is archived, so the active list starts without it.
        QCOMPARE(gridCodes(&browser), (Codes{1, 2, 3, 4, 6}));
        auto *fields = child<QComboBox>(&browser, "Combox_0");
        // The eight items are the field numbers 0 to 7 that search_data uses.
        QCOMPARE(fields->count(), 8);
        QCOMPARE(fields->itemText(0), QStringLiteral("كد نامه"));
        QCOMPARE(fields->itemText(7), QStringLiteral("شرح مختصر نامه"));
        QCOMPARE(child<QComboBox>(&browser, "Combox_2")->currentText(), QStringLiteral("هيچ كدام"));
        // The print and choose buttons stay hidden when the browser is opened with these
        // arguments.
        QVERIFY(!child<QPushButton>(&browser, "cmdPrint")->isVisible());
        QVERIFY(!child<QPushButton>(&browser, "cmdSelect")->isVisible());
        // The window opens with focus in the first search text, ready for typing.
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(&browser, "TxT_0"));
        fields->setCurrentIndex(7);
        typeText(textBoxAt(&browser, 0), QStringLiteral("درخواست"));
        // Enter in the search text refills the grid, moves focus to the grid and selects its first
        // row, code 1.
        pressEnter(textBoxAt(&browser, 0));
        QCOMPARE(gridCodes(&browser), (Codes{1, 6}));
        QCOMPARE(QApplication::focusWidget(), gridOf(&browser));
        QCOMPARE(browser.selectedCode(), 1);
        QTest::keyClick(gridOf(&browser), Qt::Key_Down);
        QCOMPARE(browser.selectedCode(), 6);
        // A key typed in a field list goes to the search text.
        fields->setFocus();
        QTest::keyClick(fields, Qt::Key_A);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(&browser, "TxT_0"));
        QVERIFY(recorder.messages.isEmpty());
    }

    // Archived records are only looked at: New, Edit and Delete do nothing, and only the
    // re-activate button is there. Archiving the last row selects the new last row.
    void archiveAndReactivate_data() { addEngineRows(); }
    // The starting list is {1, 2, 3, 4, 6}. Row 4 is code 6, the last row.
    void archiveAndReactivate()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        MessageRecorder recorder;
        RecordBrowser browser(1, false, false);
        QVERIFY(showActive(&browser));
        QTableView *grid = gridOf(&browser);
        QVERIFY(selectGridRow(grid, 4));
        QCOMPARE(browser.selectedCode(), 6);
        // Without the archive right: the refusal, and nothing changes.
        CurrentUser::flags[int(UserFlag::Archive)] = false;
        QTest::keyClick(grid, Qt::Key_B, Qt::ControlModifier);
        // QTRY_COMPARE keeps processing events until the message appears or the timeout runs out.
        QTRY_COMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages.constFirst().prompt,
                 QStringLiteral("شما اجازه بايگاني اطلاعات را نداريد"));
        QCOMPARE(gridCodes(&browser), (Codes{1, 2, 3, 4, 6}));
        CurrentUser::flags[int(UserFlag::Archive)] = true;
        recorder.clear();
        // No answer is scripted for this question, and the test expects the archiving to go ahead.
        QTest::keyClick(grid, Qt::Key_B, Qt::ControlModifier);
        QTRY_COMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages.constFirst().prompt,
                 QStringLiteral("آيا مايل به بايگاني نامه شماره 8 هستيد؟"));
        QCOMPARE(recorder.messages.constFirst().title, QStringLiteral("فعال سازي"));
        // Code 6 was the last row. After the refill, row 3 (code 4) is the new last row and it is
        // selected.
        QCOMPARE(gridCodes(&browser), (Codes{1, 2, 3, 4}));
        QCOMPARE(grid->currentIndex().row(), 3);
        QCOMPARE(browser.selectedCode(), 4);
        QCOMPARE(count(QStringLiteral("SELECT BGN FROM D_Varede WHERE Code_Vr = 6")), 2);

        // Ticking the box switches the list to the archived records: letter 5 and the newly
        // archived 6.
        auto *archived = child<QCheckBox>(&browser, "CheBox_0");
        archived->click();
        QVERIFY(archived->isChecked());
        QCOMPARE(gridCodes(&browser), (Codes{5, 6}));
        for (const char *name : {"cmdNew", "cmdEdit", "cmdDelete"})
            QVERIFY2(!child<QPushButton>(&browser, name)->isEnabled(), name);
        QVERIFY(!child<QPushButton>(&browser, "cmdBGN")->isVisible());
        QVERIFY(child<QPushButton>(&browser, "cmdActive")->isVisible());
        recorder.clear();
        // The slots are called directly, not only through the disabled buttons. They must show
        // nothing and change nothing.
        browser.newRecord();
        browser.editRecord();
        browser.deleteRecord();
        QVERIFY(recorder.messages.isEmpty());

        // Row 1 is code 6. The first click gets answer 7 ("no"), as in
        // deleteLetterWithAttachments_data, and changes nothing. The second click has no scripted
        // answer left, and the test expects the reactivation to go through.
        QVERIFY(selectGridRow(grid, 1));
        recorder.answers = {7};
        clickButton(&browser, "cmdActive");
        QCOMPARE(gridCodes(&browser), (Codes{5, 6}));
        clickButton(&browser, "cmdActive");
        QCOMPARE(recorder.messages.constLast().prompt,
                 QStringLiteral("آيا مايل به فعال سازي مجدد نامه شماره 8 هستيد؟"));
        QCOMPARE(gridCodes(&browser), (Codes{5}));
        QCOMPARE(count(QStringLiteral("SELECT BGN FROM D_Varede WHERE Code_Vr = 6")), 1);
    }

    // Both questions, then the letter, its attachment rows and its folder go together; a "no"
    // to either question keeps everything.
    void deleteLetterWithAttachments_data()
    {
        // Answers 6 and 7 are "yes" and "no", as the expected results show: {6, 6} deletes, while
        // {7} or {6, 7} keeps the letter.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("deleted");
        for (const char *e : {"sqlite", "psql"}) {
            const QString engine = QString::fromLatin1(e);
            QTest::newRow(qPrintable(engine + QStringLiteral(" deleted")))
                << engine << QList<int>{6, 6} << true;
            QTest::newRow(qPrintable(engine + QStringLiteral(" first no")))
                << engine << QList<int>{7} << false;
            QTest::newRow(qPrintable(engine + QStringLiteral(" second no")))
                << engine << QList<int>{6, 7} << false;
        }
    }
    // Letter 2 gets a folder with one page file and one attachment row. Letter 3 gets one
    // attachment row too, so the check can tell that only letter 2's rows are deleted.
    void deleteLetterWithAttachments()
    {
        QFETCH(QString, engine);
        QFETCH(QList<int>, answers);
        QFETCH(bool, deleted);
        QVERIFY(open(engine));
        // The temporary directory is removed when it goes out of scope. letterAttachmentFolder
        // builds its path under Session::pictureFolder, which cleanup() clears again.
        QTemporaryDir pictures;
        Session::pictureFolder = pictures.path();
        const QString folder = letterAttachmentFolder(LetterKind::Incoming, 2);
        QVERIFY(QDir().mkpath(folder));
        QFile page(QDir(folder).filePath(QStringLiteral("1.epd")));
        QVERIFY(page.open(QIODevice::WriteOnly) && page.write("page") == 4);
        page.close();
        QVERIFY(execCommand(
            QStringLiteral("INSERT INTO D_V_PIC (Matn, Code_Vr, Pic_Dir) VALUES ('الف', 2, '1')")));
        QVERIFY(
            execCommand(QStringLiteral("INSERT INTO D_V_PIC (Matn, Code_Vr, Pic_Dir) VALUES ('ب', 3, '1')")));

        MessageRecorder recorder;
        recorder.answers = answers;
        RecordBrowser browser(1, false, false);
        QVERIFY(showActive(&browser));
        // Row 1 is code 2, whose letter number is 45.
        QVERIFY(selectGridRow(gridOf(&browser), 1));
        QTest::keyClick(gridOf(&browser), Qt::Key_D, Qt::ControlModifier);
        // A "no" to the first question ends the dialogue, so exactly as many messages appear as
        // answers were scripted.
        QTRY_COMPARE(recorder.messages.size(), answers.size());
        QCOMPARE(
            recorder.messages.at(0).prompt,
            QStringLiteral(
                "در صورت حذف اطلاعات، اطلاعات به هيچ وجه بازگردانده نمي شود\r\nآيا مايل به ادامه هستيد؟"));
        // The first question's type and title are checked as well as its prompt.
        QCOMPARE(recorder.messages.at(0).type, 5);
        QCOMPARE(recorder.messages.at(0).title, browser.windowTitle());
        if (answers.size() > 1)
            QCOMPARE(recorder.messages.at(1).prompt, QStringLiteral("آيا مايل به حذف نامه شماره 45 هستيد؟"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_Varede WHERE Code_Vr = 2")), deleted ? 0 : 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_V_PIC WHERE Code_Vr = 2")), deleted ? 0 : 1);
        // Deleting letter 2 leaves letter 3's attachment row: 2 rows become 1.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM D_V_PIC")), deleted ? 1 : 2);
        QCOMPARE(QFileInfo::exists(folder), !deleted);
        QCOMPARE(gridCodes(&browser), deleted ? (Codes{1, 3, 4, 6}) : (Codes{1, 2, 3, 4, 6}));
        const BrowserSearch work{{7, QStringLiteral("گزارش")}, BrowserConnector::None, {}};
        // A search for letter 2's summary through the index finds nothing after the delete, so the
        // index row went with the letter.
        QCOMPARE(listedCodes(1, false, work), deleted ? Codes{} : Codes{2});
    }

    // A correspondent that letters name is kept, with the in-use sentence after both
    // questions; one that nothing names goes.
    void deleteCorrespondent_data() { addEngineRows(); }
    // Correspondent 3 is named by no letter, while correspondent 1 is the sender of letters 1, 3
    // and 5.
    void deleteCorrespondent()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        QVERIFY(execCommand(
            QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, ID_D_ZNoe, ID_D_Groh, "
                           "BGN) VALUES (3, 'بي نامه', 1, 1, 1)")));
        MessageRecorder recorder;
        RecordBrowser browser(3, false, false);
        QVERIFY(showActive(&browser));
        QCOMPARE(gridCodes(&browser), (Codes{1, 2, 3}));
        // The first delete acts on the selection the window opened with. The checks that follow
        // show it was correspondent 1, which is kept.
        clickButton(&browser, "cmdDelete");
        // Both questions are asked before the in-use sentence, which comes third.
        QCOMPARE(recorder.messages.size(), 3);
        QCOMPARE(recorder.messages.at(1).prompt, QStringLiteral("آيا مايل به حذف سازمان هستيد؟"));
        QCOMPARE(recorder.messages.at(2).prompt, Sentence::InUse);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Ds_Sazman WHERE ID_D_Sazman = 1")), 1);
        QCOMPARE(gridCodes(&browser), (Codes{1, 2, 3}));

        recorder.clear();
        // Row 2 is correspondent 3. It takes only the two questions and is deleted.
        QVERIFY(selectGridRow(gridOf(&browser), 2));
        clickButton(&browser, "cmdDelete");
        QCOMPARE(recorder.messages.size(), 2);
        QCOMPARE(gridCodes(&browser), (Codes{1, 2}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Ds_Sazman WHERE ID_D_Sazman = 3")), 0);
    }

    // Edit on a row that another workstation deleted says so and opens no window.
    void deletedMeanwhile_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("kind");
        for (const char *e : {"sqlite", "psql"})
            for (int kind : {1, 3})
                QTest::newRow(qPrintable(QStringLiteral("%1 kind %2").arg(QLatin1String(e)).arg(kind)))
                    << QString::fromLatin1(e) << kind;
    }
    // Row 2 is the record deleted behind the browser's back: letter 3 for kind 1, and for kind 3
    // correspondent 3, which no letter refers to.
    void deletedMeanwhile()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        QVERIFY(open(engine));
        if (kind == 3)
            QVERIFY(
                execCommand(QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, ID_D_ZNoe, "
                                           "ID_D_Groh, BGN) VALUES (3, 'رفته', 1, 1, 1)")));
        MessageRecorder recorder;
        RecordBrowser browser(kind, false, false);
        QVERIFY(showActive(&browser));
        QVERIFY(selectGridRow(gridOf(&browser), 2));
        const qint64 code = browser.selectedCode();
        QVERIFY(execCommand(kind == 1 ? QStringLiteral("DELETE FROM D_Varede WHERE Code_Vr = ?")
                                      : QStringLiteral("DELETE FROM Ds_Sazman WHERE ID_D_Sazman = ?"),
                            {code}));
        // Enter in the grid edits; no window opens (an unexpected one fails the test).
        pressEnter(gridOf(&browser));
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY(recorder.messages.constFirst().prompt.contains(QStringLiteral("پيدا نشد")));
    }

    // The sender field of a letter window lists the correspondents in the browser, whose
    // choose button (or Enter) hands the code back.
    void pickerFromTheSenderField_data() { addEngineRows(); }
    // The letter window opens on record 0, and its sender field is found by its object name.
    void pickerFromTheSenderField()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        MessageRecorder recorder;
        LetterForm form(1);
        form.openOnRecord(0);
        QVERIFY(showActive(&form));
        auto *sender = qobject_cast<LookupField *>(form.findChild<QWidget *>(QStringLiteral("Z_SH_0")));
        QVERIFY(sender);
        int kind = 0;
        bool chooseShown = false;
        {
            ModalScript script;
            script.next<RecordBrowser>([&](RecordBrowser *browser) {
                kind = browser->kind();
                chooseShown = child<QPushButton>(browser, "cmdSelect")->isVisible();
                // Down moves from correspondent 1 to correspondent 2, and Return chooses it.
                QTest::keyClick(gridOf(browser), Qt::Key_Down);
                QTest::keyClick(gridOf(browser), Qt::Key_Return);
            });
            sender->codeBox()->setFocus();
            QTest::keyClick(sender->codeBox(), Qt::Key_F4);
        }
        // The browser opened from the sender field lists correspondents (kind 3) and shows its
        // choose button.
        QCOMPARE(kind, 3);
        QVERIFY(chooseShown);
        QCOMPARE(sender->id(), QStringLiteral("2"));
        QCOMPARE(sender->text(), QStringLiteral("وزارت نيرو"));
        {
            ModalScript script;
            // Leaving the browser with Exit hands nothing back, and the earlier choice, 2, stays.
            script.next<RecordBrowser>([&](RecordBrowser *browser) { clickButton(browser, "cmdExit"); });
            QTest::keyClick(sender->codeBox(), Qt::Key_F4);
        }
        QCOMPARE(sender->id(), QStringLiteral("2"));
        QVERIFY(recorder.messages.isEmpty());
    }

    // The correspondent window: New proposes the next code, the checks in their order, a
    // round trip through the browser, and a typed code that is taken.
    void correspondentForm_data() { addEngineRows(); }
    // Seeds give correspondents 1 and 2. New therefore proposes 3, and later, from the command, 4.
    void correspondentForm()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        MessageRecorder recorder;
        RecordBrowser browser(3, false, false);
        QVERIFY(showActive(&browser));
        QString proposed;
        {
            ModalScript script;
            script.next<CorrespondentForm>([&](CorrespondentForm *form) {
                QCOMPARE(form->objectName(), QStringLiteral("frm_D_Sazman"));
                QCOMPARE(form->windowTitle(), QStringLiteral("تعريف گيرنده و فرستنده"));
                proposed = textBoxAt(form, 0)->text();
                textBoxAt(form, 1)->setFocus();
                // The name is typed with leading and trailing spaces. The saved value checked
                // below has none.
                typeText(textBoxAt(form, 1), QStringLiteral("  شركت نمونه  "));
                clickButton(form, "cmdSave");
                // The first save is refused for the empty lookups. Focus goes into the first of
                // them and the form stays in editing mode.
                QCOMPARE(recorder.messages.size(), 1);
                QCOMPARE(recorder.messages.constFirst().prompt, QStringLiteral("لطفاً اطلاعات را كامل كنيد"));
                QVERIFY(form->findChild<QWidget *>(QStringLiteral("Z_Select_0"))
                            ->isAncestorOf(QApplication::focusWidget()));
                QVERIFY(form->isEditing());
                qobject_cast<LookupField *>(form->findChild<QWidget *>(QStringLiteral("Z_Select_0")))
                    ->setId(QStringLiteral("1"));
                qobject_cast<LookupField *>(form->findChild<QWidget *>(QStringLiteral("Z_Select_1")))
                    ->setId(QStringLiteral("1"));
                clickButton(form, "cmdSave");
                QVERIFY(!form->isEditing());
                // A typed code that is taken is refused; the form keeps what was typed.
                clickButton(form, "cmdNew");
                fillTextBoxes(form, {QStringLiteral("2"), QStringLiteral("تكراري")});
                qobject_cast<LookupField *>(form->findChild<QWidget *>(QStringLiteral("Z_Select_0")))
                    ->setId(QStringLiteral("1"));
                qobject_cast<LookupField *>(form->findChild<QWidget *>(QStringLiteral("Z_Select_1")))
                    ->setId(QStringLiteral("1"));
                clickButton(form, "cmdSave");
                QVERIFY(form->isEditing());
                QCOMPARE(textBoxAt(form, 1)->text(), QStringLiteral("تكراري"));
                QCOMPARE(recorder.messages.constLast().prompt, Sentence::Duplicate);
                // 6 answers "yes" to the question Cancel asks, and then Exit closes the form.
                recorder.answers = {6};
                clickButton(form, "cmdCancel");
                clickButton(form, "cmdExit");
            });
            clickButton(&browser, "cmdNew");
        }
        QCOMPARE(proposed, QStringLiteral("3"));
        // The grid is refilled after the form closes and now shows correspondent 3.
        QCOMPARE(gridCodes(&browser), (Codes{1, 2, 3}));
        QCOMPARE(queryValue(QStringLiteral("SELECT Name_D_Sazman FROM Ds_Sazman WHERE ID_D_Sazman = 3"))
                     .toString(),
                 QStringLiteral("شركت نمونه"));
        // A new correspondent is saved active (BGN 1).
        QCOMPARE(count(QStringLiteral("SELECT BGN FROM Ds_Sazman WHERE ID_D_Sazman = 3")), 1);

        // Opened again from the list: every field as saved; Name_SZ may stay empty.
        QVERIFY(selectGridRow(gridOf(&browser), 2));
        QStringList values;
        {
            ModalScript script;
            script.next<CorrespondentForm>([&](CorrespondentForm *form) {
                values = QStringList{textBoxAt(form, 0)->text(), textBoxAt(form, 1)->text(),
                                     textBoxAt(form, 2)->text()};
                QVERIFY(form->isEditing());
                fillTextBoxes(
                    form, {QStringLiteral("3"), QStringLiteral("شركت نمونه"), QStringLiteral("مدير عامل")});
                // Ctrl+S saves from wherever the focus is, and QTRY_VERIFY waits until editing has
                // ended.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
                QTRY_VERIFY(!form->isEditing());
                clickButton(form, "cmdExit");
            });
            clickButton(&browser, "cmdEdit");
        }
        // The third text box is Name_SZ. It was saved empty, and it comes back empty without
        // making the save fail.
        QCOMPARE(values, (QStringList{QStringLiteral("3"), QStringLiteral("شركت نمونه"), QString()}));
        QCOMPARE(queryValue(QStringLiteral("SELECT Name_SZ FROM Ds_Sazman WHERE ID_D_Sazman = 3")).toString(),
                 QStringLiteral("مدير عامل"));
        // The refilled grid shows the new Name_SZ in column 3 of row 2.
        QCOMPARE(gridCellText(gridOf(&browser), 2, 3), QStringLiteral("مدير عامل"));

        // Its own command (a shortcut button) opens it on a new correspondent.
        QString fromCommand;
        {
            ModalScript script;
            script.next<CorrespondentForm>([&](CorrespondentForm *form) {
                QVERIFY(form->isEditing());
                fromCommand = textBoxAt(form, 0)->text();
                clickButton(form, "cmdCancel");
                clickButton(form, "cmdExit");
            });
            // openCommand opens the form by its object name, on a new record with the next free
            // code.
            openCommand(QStringLiteral("frm_D_Sazman"));
        }
        // 4 follows the 3 saved above.
        QCOMPARE(fromCommand, QStringLiteral("4"));
    }
};

// QTEST_MAIN supplies the QApplication the widget tests need and runs every private slot, each
// _data row once.
QTEST_MAIN(tst_browser)
#include "tst_browser.moc"
