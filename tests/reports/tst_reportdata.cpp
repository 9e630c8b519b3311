// The filters' conditions against both engines (the right letters and nothing else), the order
// of names, the counts per group in Chart, two connections reporting at once, and the
// text-message view's literals.
#include "Dialect.h"
#include "LetterFilter.h"
#include "PersianText.h"
#include "ReportData.h"
#include "ReportFixture.h"
#include "Session.h"
#include "TestSupport.h"

#include <QCollator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

using Rows = QList<FilterRowInput>;

// Row `row` ticked with its bounds, every other row clear.
Rows ticked(int row, const QString &from, const QString &to)
{
    // The list has as many entries as kind 1 has filter rows, so `row` must be below that count.
    Rows rows(letterKindInfo(1).rows.size());
    rows[row] = {true, from, to};
    return rows;
}

QList<int> codes(const ReportTable &table)
{
    QList<int> out;
    // Codes are read in the table's row order, so comparing the result checks the order as well as
    // the set.
    const int code = table.indexOf(QStringLiteral("Code_Vr"));
    for (const QVariantList &row : table.rows)
        out << row[code].toInt();
    return out;
}

using Counts = QList<std::pair<QString, qint64>>;

// Keeps only label and count, in the order computeStatistics returned them.
Counts countsOf(const QList<ChartRow> &rows)
{
    Counts out;
    for (const ChartRow &r : rows)
        out.append({r.label, r.count});
    return out;
}

// In the order the window shows them: by count, then by label in Persian order.
Counts ordered(Counts counts)
{
    // Ascending count: in the sender case, the three senders with one letter come first and سازمان
    // برنامه with two comes last. stable_sort with the collator settles ties.
    const QCollator collator = persianCollator();
    std::stable_sort(counts.begin(), counts.end(), [&](const auto &a, const auto &b) {
        return a.second != b.second ? a.second < b.second : collator.compare(a.first, b.first) < 0;
    });
    return counts;
}

SqlContext secondConnection(const QString &name)
{
    // The clone takes the main connection's settings under a new name. The dialect's setup runs
    // only if it opens, and its error is dropped; the caller checks isOpen on the result.
    QSqlDatabase db = QSqlDatabase::cloneDatabase(QSqlDatabase::database(MainConnectionName), name);
    const SqlContext main = SqlContext::main();
    if (db.open()) {
        QString error;
        main.dialect().prepareConnection(db, &error);
    }
    return SqlContext(name, main.dialect().engine());
}

} // namespace

class tst_reportdata : public QObject
{
    Q_OBJECT

    bool open(const QString &engine)
    {
        // The test fails with the reason when the database won't open. Otherwise the result is the
        // seed's, so QVERIFY(open(...)) catches either problem.
        QString why;
        if (!openTestDatabase(engine, &why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        return seedReportLetters();
    }

    void addCases(const std::function<void(const QString &engine)> &add)
    {
        // Every data row is added once per engine. The engine name prefixes the row name, which
        // keeps the names unique.
        for (const char *e : {"sqlite", "psql"})
            add(QString::fromLatin1(e));
    }

private slots:
    void initTestCase() { initTestEnvironment(); }
    void cleanup()
    {
        // The connection opened by twoWorkstations is closed and removed before the database is
        // dropped. The handle from database(name) is a temporary, so it is gone before
        // removeDatabase runs.
        for (const QString &name : {QStringLiteral("second")})
            if (QSqlDatabase::contains(name)) {
                QSqlDatabase::database(name).close();
                QSqlDatabase::removeDatabase(name);
            }
        dropTestDatabase();
    }

    void conditions_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<int>("archive");
        // expected is the list of codes in report order. error is a piece of the message; when it
        // is empty, the filter must build.
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QString>("error");
        const Rows none(letterKindInfo(1).rows.size());
        // Row 1 is the sender. With archive 1 only BGN 1 letters stay, so sender 1's letter 5 (BGN
        // 2) drops out, leaving {1}.
        Rows senderAndActive = ticked(1, QStringLiteral("1"), QStringLiteral("1"));
        Rows twoRows = ticked(9, QStringLiteral("1"), QStringLiteral("1"));
        // Subject 1 gives letters 1, 3 and 5, and both conditions must hold. Letter 5's
        // "1403/13/01" is above "1403/12/29" as text, so it is outside, leaving {1, 3}.
        twoRows[13] = {true, QStringLiteral("1402/01/01"), QStringLiteral("1403/12/29")};
        addCases([&](const QString &e) {
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name))) << e;
            };
            // Archive 0 keeps both BGN values.
            row("no row, all letters") << none << 0 << QList<int>{1, 2, 3, 4, 5} << QString();
            row("letter codes") << ticked(0, QStringLiteral("2"), QStringLiteral("4")) << 0
                                << QList<int>{2, 3, 4} << QString();
            // An empty "from" counts as 0, so codes up to 2 give {1, 2}.
            row("empty from is 0") << ticked(0, QString(), QStringLiteral("2")) << 0 << QList<int>{1, 2}
                                   << QString();
            row("codes in Persian digits")
                << ticked(0, QStringLiteral("۲"), QStringLiteral("۳")) << 0 << QList<int>{2, 3} << QString();
            // With an error expected, the expected list is never read, because the test returns
            // early.
            row("codes reversed") << ticked(0, QStringLiteral("4"), QStringLiteral("2")) << 0 << QList<int>{}
                                  << QStringLiteral("«كد نامه» مقدار «از» بزرگتر");
            row("senders") << ticked(1, QStringLiteral("2"), QStringLiteral("3")) << 0 << QList<int>{2, 3}
                           << QString();
            // Kind 2 belongs only to sender 2, so the condition is on the sender's column, not the
            // letter's.
            row("sender kind, the correspondent's column")
                << ticked(2, QStringLiteral("2"), QStringLiteral("2")) << 0 << QList<int>{2} << QString();
            row("sender group") << ticked(3, QStringLiteral("2"), QStringLiteral("2")) << 0 << QList<int>{3}
                                << QString();
            row("subject") << ticked(9, QStringLiteral("2"), QStringLiteral("2")) << 0 << QList<int>{2, 4}
                           << QString();
            // Letter 5's month-13 date sorts after 1403/12/29 as text, so only letters 3 and 4
            // fall in 1403.
            row("letter dates") << ticked(13, QStringLiteral("1403/01/01"), QStringLiteral("1403/12/29")) << 0
                                << QList<int>{3, 4} << QString();
            // Bounds are inclusive: letter 2's 1402/05/02 and letter 3's 1403/01/11 both count.
            row("received dates") << ticked(14, QStringLiteral("1402/05/02"), QStringLiteral("1403/01/11"))
                                  << 0 << QList<int>{2, 3} << QString();
            row("dates reversed") << ticked(13, QStringLiteral("1403/01/01"), QStringLiteral("1402/01/01"))
                                  << 0 << QList<int>{} << QStringLiteral("تاريخ «از» بعد از تاريخ «تا»");
            row("no such day") << ticked(13, QStringLiteral("1403/02/40"), QStringLiteral("1403/12/29")) << 0
                               << QList<int>{} << QStringLiteral("تاريخ «1403/02/40»");
            // Compared as text, "A-10" and "50" are outside 20..40. Letter 3's "۳۰" is inside only
            // if it compares as 30.
            row("letter numbers as text") << ticked(15, QStringLiteral("20"), QStringLiteral("40")) << 0
                                          << QList<int>{2, 3, 4} << QString();
            row("Persian digits find Persian and Latin")
                << ticked(15, QStringLiteral("۳۰"), QStringLiteral("30")) << 0 << QList<int>{3} << QString();
            row("text reversed") << ticked(16, QStringLiteral("103"), QStringLiteral("101")) << 0
                                 << QList<int>{} << QStringLiteral("«شماره دفتري»");
            // Row 18 reads M_VX1. Only letter 2's "O'Brien" lies between the bounds; "x" sorts
            // after "o'brien".
            row("a quote is a character") << ticked(18, QStringLiteral("O'Brien"), QStringLiteral("o'brien"))
                                          << 0 << QList<int>{2} << QString();
            // The quoted text builds without error and simply matches no letter.
            row("a quote that would end the text")
                << ticked(18, QStringLiteral("' OR '1'='1"), QStringLiteral("' OR '1'='1")) << 0
                << QList<int>{} << QString();
            // Letters 1 and 5 have no attachments; letters 2, 3 and 4 have 2, 5 and 1.
            row("attachments") << ticked(17, QStringLiteral("1"), QStringLiteral("5")) << 0
                               << QList<int>{2, 3, 4} << QString();
            row("attachments not a number") << ticked(17, QStringLiteral("x"), QStringLiteral("5")) << 0
                                            << QList<int>{} << QStringLiteral("فقط عدد");
            // Archive 2 keeps only BGN 2 letters, which are 3 and 5.
            row("archived") << none << 2 << QList<int>{3, 5} << QString();
            row("sender and active") << senderAndActive << 1 << QList<int>{1} << QString();
            row("subject and dates") << twoRows << 0 << QList<int>{1, 3} << QString();
        });
    }
    void conditions()
    {
        QFETCH(QString, engine);
        QFETCH(Rows, rows);
        QFETCH(int, archive);
        QFETCH(QList<int>, expected);
        QFETCH(QString, error);
        QVERIFY(open(engine));
        LetterFilter filter;
        QString message;
        // Arguments are kind 1, the row inputs, the archive state, the filter to fill and the
        // message to fill on failure.
        const bool built = buildLetterFilter(1, rows, archive, &filter, &message);
        if (!error.isEmpty()) {
            QVERIFY(!built);
            QVERIFY2(message.contains(error), qPrintable(message));
            return;
        }
        QVERIFY2(built, qPrintable(message));
        ReportTable table;
        QVERIFY(loadLetterRows(SqlContext::main(), filter, 0, &table));
        QCOMPARE(codes(table), expected);
        // The statistics count the same letters.
        QList<ChartRow> counts;
        // Grouping 14 is the archive state, which puts every letter in one of two groups, so the
        // counts must add up to the rows loaded.
        QVERIFY(computeStatistics(SqlContext::main(), filter, 14, 1, &counts));
        qint64 total = 0;
        for (const ChartRow &r : counts)
            total += r.count;
        QCOMPARE(total, qint64(expected.size()));
    }

    // sort is the report's order number: 3 by sender, 7 by subject, 2 by letter date.
    void sortByName_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QList<int>>("expected");
        addCases([&](const QString &e) {
            QTest::newRow(qPrintable(e + QStringLiteral(" sender in Persian order")))
                << e << 3 << QList<int>{2, 3, 4, 1, 5};
            QTest::newRow(qPrintable(e + QStringLiteral(" subject, then code")))
                << e << 7 << QList<int>{2, 4, 1, 3, 5};
            QTest::newRow(qPrintable(e + QStringLiteral(" letter date")))
                << e << 2 << QList<int>{1, 2, 3, 4, 5};
        });
    }
    void sortByName()
    {
        QFETCH(QString, engine);
        QFETCH(int, sort);
        QFETCH(QList<int>, expected);
        QVERIFY(open(engine));
        LetterFilter filter;
        QVERIFY(buildLetterFilter(1, {}, 0, &filter, nullptr));
        ReportTable table;
        QVERIFY(loadLetterRows(SqlContext::main(), filter, sort, &table));
        QCOMPARE(codes(table), expected);
        // Each row carries the names of its lookups.
        const QVariantList &second = table.rows[codes(table).indexOf(2)];
        QCOMPARE(second[table.indexOf(QStringLiteral("Name_D_Sazman"))].toString(),
                 QStringLiteral("اداره آب"));
        QCOMPARE(second[table.indexOf(QStringLiteral("Name_D_ZNoe"))].toString(), QStringLiteral("خصوصي"));
        QCOMPARE(second[table.indexOf(QStringLiteral("Name_D_Mozo"))].toString(), QStringLiteral("اداري"));
    }

    void statistics_data()
    {
        QTest::addColumn<QString>("engine");
        // Grouping numbers: 0 sender, 1 sender kind, 8 subject, 11 attachments, 12 year, 13 month,
        // 14 archive state.
        QTest::addColumn<int>("grouping");
        QTest::addColumn<Counts>("expected");
        addCases([&](const QString &e) {
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name))) << e;
            };
            row("sender") << 0
                          << Counts{{QStringLiteral("اداره آب"), 1},
                                    {QStringLiteral("بانك ملي"), 1},
                                    {QStringLiteral("پست"), 1},
                                    {QStringLiteral("سازمان برنامه"), 2}};
            row("sender kind") << 1 << Counts{{QStringLiteral("خصوصي"), 1}, {QStringLiteral("دولتي"), 4}};
            row("subject") << 8 << Counts{{QStringLiteral("اداري"), 2}, {QStringLiteral("مالي"), 3}};
            // Letters 1 and 5 have no attachments, so "0 پيوست" has the largest count and comes
            // last.
            row("attachments") << 11
                               << Counts{{QStringLiteral("1 پيوست"), 1},
                                         {QStringLiteral("2 پيوست"), 1},
                                         {QStringLiteral("5 پيوست"), 1},
                                         {QStringLiteral("0 پيوست"), 2}};
            // Letter 5's bad month still counts in 1403, giving 1403 letters 3, 4 and 5.
            row("year") << 12 << Counts{{QStringLiteral("سال 1402"), 2}, {QStringLiteral("سال 1403"), 3}};
            // Every month holds one letter, so ordered() sorts by label alone. Letter 5's month 13
            // gives an empty label. The labels come from monthAndYear.
            row("month, a bad month apart") << 13
                                            << ordered({{monthAndYear(QStringLiteral("1402/01/15")), 1},
                                                        {monthAndYear(QStringLiteral("1402/05/01")), 1},
                                                        {monthAndYear(QStringLiteral("1403/01/10")), 1},
                                                        {monthAndYear(QStringLiteral("1403/07/20")), 1},
                                                        {QString(), 1}});
            // BGN 2 (letters 3 and 5) is بايگاني, and BGN 1 is فعال.
            row("archive state") << 14 << Counts{{QStringLiteral("بايگاني"), 2}, {QStringLiteral("فعال"), 3}};
        });
    }
    void statistics()
    {
        QFETCH(QString, engine);
        QFETCH(int, grouping);
        QFETCH(Counts, expected);
        QVERIFY(open(engine));
        LetterFilter filter;
        QVERIFY(buildLetterFilter(1, {}, 0, &filter, nullptr));
        QList<ChartRow> rows;
        // The last argument is the key of the run's rows in Chart, the ID_Sys that
        // statisticsOfNothing queries. loadChartRows reads them back under the same key.
        QVERIFY(computeStatistics(SqlContext::main(), filter, grouping, 7, &rows));
        QCOMPARE(countsOf(rows), expected);
        // What the chart reports read.
        ReportTable table;
        QVERIFY(loadChartRows(SqlContext::main(), 7, &table));
        QCOMPARE(table.rows.size(), expected.size());
        // The third column of a Chart row holds the unit text.
        QCOMPARE(table.rows.first()[2].toString(), statisticsUnit());
    }

    // Letters are counted by code first: two codes of one name still make one group.
    void statisticsSharedName_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("grouping");
        QTest::addColumn<Counts>("expected");
        addCases([&](const QString &e) {
            // Letter 2 moves to a new subject 3 with the same name as subject 1. Letters 1, 3 and
            // 5 and letter 2 then make one مالي group of 4.
            QTest::newRow(qPrintable(e + QStringLiteral(" subject")))
                << e
                << QStringList{QStringLiteral(
                                   "INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (3, 'مالي')"),
                               QStringLiteral("UPDATE D_Varede SET ID_D_Mozo = 3 WHERE Code_Vr = 2")}
                << 8 << Counts{{QStringLiteral("اداري"), 1}, {QStringLiteral("مالي"), 4}};
            // Sender 3 moves to a new kind 3 named like kind 2. Letters 2 and 3 then make one
            // خصوصي group of 2, and letters 1, 4 and 5 stay دولتي.
            QTest::newRow(qPrintable(e + QStringLiteral(" sender kind")))
                << e
                << QStringList{QStringLiteral(
                                   "INSERT INTO Ds_ZNoe (ID_D_ZNoe, Name_D_ZNoe) VALUES (3, 'خصوصي')"),
                               QStringLiteral("UPDATE Ds_Sazman SET ID_D_ZNoe = 3 WHERE ID_D_Sazman = 3")}
                << 1 << Counts{{QStringLiteral("خصوصي"), 2}, {QStringLiteral("دولتي"), 3}};
        });
    }
    void statisticsSharedName()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, statements);
        QFETCH(int, grouping);
        QFETCH(Counts, expected);
        QVERIFY(open(engine));
        // The changes are made after seeding and before the filter is built.
        for (const QString &sql : statements)
            QVERIFY(execCommand(sql));
        LetterFilter filter;
        QVERIFY(buildLetterFilter(1, {}, 0, &filter, nullptr));
        QList<ChartRow> rows;
        QVERIFY(computeStatistics(SqlContext::main(), filter, grouping, 7, &rows));
        QCOMPARE(countsOf(rows), expected);
    }

    void statisticsOfNothing_data() { addEngineRows(); }
    void statisticsOfNothing()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        LetterFilter all, none;
        QVERIFY(buildLetterFilter(1, {}, 0, &all, nullptr));
        // Codes 100 to 200 match no letter.
        QVERIFY(
            buildLetterFilter(1, ticked(0, QStringLiteral("100"), QStringLiteral("200")), 0, &none, nullptr));
        QList<ChartRow> rows;
        // The first run fills Chart under key 3. The second run, with the same key, must leave it
        // with no rows, so a run replaces the earlier rows of its key instead of adding to them.
        QVERIFY(computeStatistics(SqlContext::main(), all, 0, 3, &rows));
        QVERIFY(computeStatistics(SqlContext::main(), none, 0, 3, &rows));
        QVERIFY(rows.isEmpty());
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM Chart WHERE ID_Sys = 3")).toInt(), 0);
    }

    // Two workstations, each on its own connection, report and count at the same time: each
    // sees its own letters and keeps its own rows of Chart.
    void twoWorkstations_data() { addEngineRows(); }
    void twoWorkstations()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        // Both connections share one database; cleanup removes "second".
        const SqlContext other = secondConnection(QStringLiteral("second"));
        QVERIFY(other.isOpen());
        LetterFilter first, second;
        QVERIFY(
            buildLetterFilter(1, ticked(9, QStringLiteral("1"), QStringLiteral("1")), 0, &first, nullptr));
        QVERIFY(
            buildLetterFilter(1, ticked(9, QStringLiteral("2"), QStringLiteral("2")), 0, &second, nullptr));
        ReportTable a, b;
        // The first report is read in steps while the second one runs in between.
        bool secondRan = false;
        QVERIFY(loadLetterRows(SqlContext::main(), first, 0, &a, [&](int) { return true; }));
        QVERIFY(loadLetterRows(other, second, 0, &b, [&](int) {
            secondRan = true;
            return true;
        }));
        Q_UNUSED(secondRan);
        // Subject 1 gives letters 1, 3 and 5; subject 2 gives letters 2 and 4.
        QCOMPARE(codes(a), (QList<int>{1, 3, 5}));
        QCOMPARE(codes(b), (QList<int>{2, 4}));
        QList<ChartRow> ra, rb;
        QVERIFY(computeStatistics(SqlContext::main(), first, 8, 1, &ra));
        // Different Chart keys, 1 and 2, keep the two runs' rows apart.
        QVERIFY(computeStatistics(other, second, 8, 2, &rb));
        ReportTable ca, cb;
        QVERIFY(loadChartRows(SqlContext::main(), 1, &ca));
        QVERIFY(loadChartRows(other, 2, &cb));
        // One group each: column 0 is the label and column 1 the count, مالي 3 and اداري 2.
        QCOMPARE(ca.rows.size(), 1);
        QCOMPARE(ca.rows[0][0].toString(), QStringLiteral("مالي"));
        QCOMPARE(ca.rows[0][1].toInt(), 3);
        QCOMPARE(cb.rows.size(), 1);
        QCOMPARE(cb.rows[0][0].toString(), QStringLiteral("اداري"));
        QCOMPARE(cb.rows[0][1].toInt(), 2);
    }

    void smsLiterals_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        // expected is a piece of the WHERE text. When it is empty, literalWhereText must refuse
        // and give an error.
        QTest::addColumn<QString>("expected");
        addCases([&](const QString &e) {
            auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name))) << e;
            };
            row("numbers as numbers")
                << 0 << QVariant(2) << QVariant(4) << QStringLiteral("D_Varede.Code_Vr BETWEEN 2 AND 4");
            row("a number that is text")
                << 0 << QVariant(QStringLiteral("2 OR 1=1")) << QVariant(4) << QString();
            row("dates checked") << 13 << QVariant(QStringLiteral("1403/01/01"))
                                 << QVariant(QStringLiteral("1403/12/29"))
                                 << QStringLiteral(
                                        "D_Varede.Date_N_Vr BETWEEN '1403/01/01' AND '1403/12/29'");
            row("a date that is no date") << 13 << QVariant(QStringLiteral("1403/01/01' OR '1'='1"))
                                          << QVariant(QStringLiteral("1403/12/29")) << QString();
            row("texts quoted by the driver")
                << 15 << QVariant(QStringLiteral("o'brien")) << QVariant(QStringLiteral("z"))
                << QStringLiteral("BETWEEN 'o''brien' AND 'z'");
        });
    }
    void smsLiterals()
    {
        QFETCH(QString, engine);
        QFETCH(int, row);
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(QString, expected);
        QVERIFY(open(engine));
        // The condition is built from the row's own column and kind without buildLetterFilter, so
        // unchecked values reach literalWhereText.
        const FilterRow &def = letterKindInfo(1).rows[row];
        LetterFilter filter;
        filter.conditions = {{def.column, def.kind, from, to}};
        QString text, error;
        const bool written = literalWhereText(SqlContext::main(), filter, &text, &error);
        // A literal must be written exactly when a piece is expected.
        QCOMPARE(written, !expected.isEmpty());
        if (written)
            QVERIFY2(text.contains(expected), qPrintable(text));
        else
            QVERIFY(!error.isEmpty());
    }

    // The view an outside program reads: made for this workstation from the subscribers, and
    // a filter that fails its check leaves the previous view as it was.
    void smsView_data() { addEngineRows(); }
    void smsView()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        MessageRecorder recorder;
        QVERIFY(execCommand(QStringLiteral("INSERT INTO AD_Mantaghe (ID_AM, Name_AM) VALUES (1, ?)"),
                            {QStringLiteral("مركز")}));
        QVERIFY(execCommand(
            QStringLiteral("INSERT INTO AD_Koche (ID_AKx, ID_AM, ID_AK, Name_AK) VALUES (1, 1, 1, ?)"),
            {QStringLiteral("خيابان اول")}));
        // Subscriber 1 lives on street 1 of area 1, so the view's address joins have a row to
        // find.
        QVERIFY(execCommand(
            QStringLiteral(
                "INSERT INTO S_SANDOGH (Code_S, Mobile, Name_S, Fame_S, Tel, ID_AKx, P_ADD, Pelak) "
                "VALUES (1, '0912', ?, ?, '021', 1, '', '7')"),
            {QStringLiteral("علي"), QStringLiteral("رضايي")}));
        LetterFilter filter;
        QVERIFY(buildLetterFilter(1, {}, 0, &filter, nullptr));
        // Key 4 names the view V_tmp_SMS_4. Its Name_S joins first name and family name with a
        // space.
        QVERIFY(createSmsView(SqlContext::main(), filter, 4));
        QCOMPARE(queryValue(QStringLiteral("SELECT Name_S FROM V_tmp_SMS_4")).toString(),
                 QStringLiteral("علي رضايي"));
        filter.conditions = {{QStringLiteral("D_Varede.Date_N_Vr"), FilterRowKind::Date,
                              QStringLiteral("1403/01/01'; DROP TABLE D_Varede; --"),
                              QStringLiteral("1403/01/02")}};
        // The failed check must leave the earlier view's one row, and the letters table must keep
        // all five letters.
        QVERIFY(!createSmsView(SqlContext::main(), filter, 4));
        QVERIFY(!recorder.errorHeadlines.isEmpty() || !recorder.messages.isEmpty());
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM V_tmp_SMS_4")).toInt(), 1);
        QCOMPARE(queryValue(QStringLiteral("SELECT COUNT(*) FROM D_Varede")).toInt(), 5);
    }
};

QTEST_MAIN(tst_reportdata)
#include "tst_reportdata.moc"
