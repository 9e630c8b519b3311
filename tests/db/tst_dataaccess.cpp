// The query helpers' rules for Empty, Null and defaults, editable records, and failures.
#include "Connection.h"
#include "DataAccess.h"
#include "ErrorReporter.h"
#include "TestData.h"
#include "TestSupport.h"

#include <QScopeGuard>
#include <QSqlQuery>

// Each private slot is one Qt test, and a slot ending in _data fills the rows its namesake runs
// once per row. The rows fetch an engine name, so most checks run against both SQLite and
// PostgreSQL.
class tst_dataaccess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }
    // Runs after every row of every test, so each row starts with empty tables. That is why each
    // test inserts the rows it needs and can check exact counts.
    void cleanup() { dropTestDatabase(); }

    // Rows that count as Empty are an invalid QVariant, a null string and numeric zero. Any other
    // value passes through.
    void emptyToNull_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("becomesNull");
        QTest::newRow("empty") << QVariant() << true;
        QTest::newRow("empty text") << QVariant(QString()) << true;
        // Numeric zero is Empty while the text "0" is not, so the check follows the variant's type
        // rather than how the value prints.
        QTest::newRow("number 0") << QVariant(0) << true;
        QTest::newRow("number 0.0") << QVariant(0.0) << true;
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("number 5") << QVariant(5) << false;
        QTest::newRow("text") << QVariant(QStringLiteral("نامه")) << false;
    }
    void emptyToNull()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, becomesNull);
        const QVariant r = ::emptyToNull(value);
        // Empty must come back as a valid QVariant that holds null, not an invalid one, so it can
        // be bound to a statement as NULL.
        QCOMPARE(r.isValid() && r.isNull(), becomesNull);
        if (!becomesNull)
            QCOMPARE(r, value);
        // Null read back from the database is Empty for the program.
        QVERIFY(!nullToEmpty(QVariant(QMetaType::fromType<int>())).isValid());
        QCOMPARE(nullToEmpty(QVariant(3)), QVariant(3));
    }

    void findAndMax_data() { addEngineRows(); }
    void findAndMax()
    {
        QFETCH(QString, engine);
        QString why;
        // The reason openTestDatabase writes into why goes with REQUIRE when this engine's
        // database cannot be opened.
        REQUIRE(openTestDatabase(engine, &why), why);

        // No matching row gives an invalid QVariant.
        QVERIFY(!queryValue(QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = ?"), {99})
                     .isValid());
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                            {0, QVariant(QMetaType::fromType<QString>())}));
        // A NULL column also gives an invalid QVariant, so a caller of queryValue cannot tell a
        // missing row from a NULL value.
        QVERIFY(!queryValue(QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = 0")).isValid());
        // NewCode over a maximum of 0 gives 1: the caller's default wins, as on an empty table.
        QCOMPARE(nextKey(QStringLiteral("ID_D_Mozo"), QStringLiteral("Ds_Mozo"), 100).toInt(), 100);
        // A table with no rows at all also returns the caller's default.
        QCOMPARE(nextKey(QStringLiteral("ID_D_Noe"), QStringLiteral("Ds_Noe"), 7).toInt(), 7);
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                            {41, QStringLiteral("موضوع")}));
        // The rows hold 0 and 41, so the maximum is 41 and the result is 42 even though the
        // default is 100. The default is not a floor.
        QCOMPARE(nextKey(QStringLiteral("ID_D_Mozo"), QStringLiteral("Ds_Mozo"), 100).toInt(), 42);
        // With ID_D_Mozo < 41 only row 0 is left, so the maximum is 0 and the default 100 comes
        // back. The conditions limit the rows the maximum is taken over.
        QCOMPARE(nextKey(QStringLiteral("ID_D_Mozo"), QStringLiteral("Ds_Mozo"), 100,
                         {{QStringLiteral("ID_D_Mozo"), SqlCondition::Less, 41}})
                     .toInt(),
                 100);

        // Outputs take the columns the row has; the others keep their values.
        QVariant o1, o2 = QStringLiteral("kept");
        // queryRow returns the first column. The second column, Name_D_Mozo, goes to o1, and the
        // row has no third column for o2.
        QCOMPARE(queryRow(QStringLiteral("SELECT ID_D_Mozo, Name_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = 41"),
                          {}, &o1, &o2)
                     .toInt(),
                 41);
        QCOMPARE(o1.toString(), QStringLiteral("موضوع"));
        QCOMPARE(o2.toString(), QStringLiteral("kept"));
        o1 = QStringLiteral("before");
        // No row gives an invalid result and leaves every output as it was.
        QVERIFY(!queryRow(QStringLiteral("SELECT ID_D_Mozo, Name_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = 5"),
                          {}, &o1)
                     .isValid());
        QCOMPARE(o1.toString(), QStringLiteral("before"));
        // The recorder is made just before the call, so the count checked below covers that call
        // alone.
        MessageRecorder r;
        // Here the row has only its key column while one output is asked for. This counts as a
        // failure: no result and one error headline.
        QVERIFY(!queryRow(QStringLiteral("SELECT ID_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = 41"), {}, &o1)
                     .isValid());
        QCOMPARE(r.errorHeadlines.size(), 1);

        // A quote in a value is just a character.
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                            {43, QStringLiteral("O'Brien'); DROP TABLE Ds_Mozo; --")}));
        // The text comes back unchanged and the table still answers. The value was bound as a
        // parameter, not spliced into the statement.
        QCOMPARE(queryValue(QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = ?"), {43})
                     .toString(),
                 QStringLiteral("O'Brien'); DROP TABLE Ds_Mozo; --"));
    }

    // Names go into SQL text only as plain identifiers: anything else is refused and reported
    // before a statement runs.
    void badNamesAreRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // Every case is added once per engine.
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s table with a statement", e)
                << en << QStringLiteral("Ds_Mozo; DROP TABLE Ds_Mozo") << QStringLiteral("ID_D_Mozo");
            // A quoted name is refused too, so only a bare identifier gets through.
            QTest::addRow("%s quoted table", e)
                << en << QStringLiteral("\"Ds_Mozo\"") << QStringLiteral("ID_D_Mozo");
            QTest::addRow("%s column with a comment", e)
                << en << QStringLiteral("Ds_Mozo") << QStringLiteral("ID_D_Mozo)) FROM Ds_Mozo --");
        }
    }
    void badNamesAreRefused()
    {
        QFETCH(QString, engine);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(
            execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (5, 'پنج')")));
        MessageRecorder r;
        // A refused name makes nextKey return the caller's default and report one error.
        QCOMPARE(nextKey(column, table, 100).toInt(), 100);
        QCOMPARE(r.errorHeadlines.size(), 1);
        // The error's details name MDL_Max_Data.
        QVERIFY(r.errorDetails.constFirst().contains(QStringLiteral("MDL_Max_Data")));
        // The seeded row is still the only one, so no statement ran.
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ds_Mozo")).toInt(), 1);
    }

    // Conditions as data: each comparison, both joins, and values that stay values. A group
    // joined by OR stays one condition beside the statement's own.
    void conditionsSelectRows_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<SqlConditions>("conditions");
        QTest::addColumn<bool>("any");
        // The codes column holds the expected ID_D_Mozo values joined by commas, or "refused" when
        // conditionText must reject the conditions.
        QTest::addColumn<QString>("codes");
        const QString id = QStringLiteral("ID_D_Mozo");
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s equal", e)
                << en << SqlConditions{{id, SqlCondition::Equal, 3}} << false << QStringLiteral("3");
            // The statement's own ID_D_Mozo > 1 already drops row 1, so not-equal-3 leaves 2,4,5.
            QTest::addRow("%s not equal", e)
                << en << SqlConditions{{id, SqlCondition::NotEqual, 3}} << false << QStringLiteral("2,4,5");
            QTest::addRow("%s less", e)
                << en << SqlConditions{{id, SqlCondition::Less, 3}} << false << QStringLiteral("2");
            QTest::addRow("%s less or equal", e)
                << en << SqlConditions{{id, SqlCondition::LessOrEqual, 3}} << false << QStringLiteral("2,3");
            QTest::addRow("%s greater", e)
                << en << SqlConditions{{id, SqlCondition::Greater, 3}} << false << QStringLiteral("4,5");
            QTest::addRow("%s greater or equal", e)
                << en << SqlConditions{{id, SqlCondition::GreaterOrEqual, 3}} << false
                << QStringLiteral("3,4,5");
            // Two conditions joined by All become ID >= 2 AND ID <= 4. Together with ID > 1 this
            // gives 2,3,4.
            QTest::addRow("%s all", e)
                << en
                << SqlConditions{{id, SqlCondition::GreaterOrEqual, 2}, {id, SqlCondition::LessOrEqual, 4}}
                << false << QStringLiteral("2,3,4");
            // Any gives (ID = 4 OR ID = 1) inside the statement's own ID > 1. Row 1 fails ID > 1,
            // so only 4 is left. Without the group staying whole, row 1 would match too.
            QTest::addRow("%s any", e)
                << en << SqlConditions{{id, SqlCondition::Equal, 4}, {id, SqlCondition::Equal, 1}} << true
                << QStringLiteral("4");
            // Row 3 is seeded with exactly this name, so an exact match on it finds only 3.
            QTest::addRow("%s a quote is a value", e)
                << en
                << SqlConditions{{QStringLiteral("Name_D_Mozo"), SqlCondition::Equal,
                                  QStringLiteral("O'Brien'); DROP TABLE Ds_Mozo; --")}}
                << false << QStringLiteral("3");
            QTest::addRow("%s a column that is not a name", e)
                << en << SqlConditions{{QStringLiteral("ID_D_Mozo = 1 OR 1"), SqlCondition::Equal, 1}}
                << false << QStringLiteral("refused");
        }
    }
    void conditionsSelectRows()
    {
        QFETCH(QString, engine);
        QFETCH(SqlConditions, conditions);
        QFETCH(bool, any);
        QFETCH(QString, codes);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // Codes 1 to 5 are inserted. Row 3 gets the text with quotes and a statement, and the
        // others get their own number as text.
        for (int code = 1; code <= 5; ++code)
            QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                                {code, code == 3 ? QStringLiteral("O'Brien'); DROP TABLE Ds_Mozo; --")
                                                 : QString::number(code)}));
        QString text, bad;
        // The 1 is the parameter for the statement's own "ID_D_Mozo > ?". conditionText appends
        // its values after it, so the order of the values matches the order of the placeholders in
        // the final text.
        QVariantList values{1};
        const bool ok = conditionText(SqlContext::main(), conditions, any ? SqlJoin::Any : SqlJoin::All,
                                      &text, &values, &bad);
        if (codes == QLatin1String("refused")) {
            QVERIFY(!ok);
            QCOMPARE(bad, conditions.constFirst().column);
            // On refusal the offending column comes back in bad, and values is left exactly as it
            // was, with nothing appended.
            QCOMPARE(values, QVariantList{1});
            return;
        }
        QVERIFY(ok);
        Recordset rs;
        QVERIFY(openRecordset(rs,
                              QStringLiteral("SELECT ID_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo > ? AND ") +
                                  text + QStringLiteral(" ORDER BY ID_D_Mozo"),
                              values));
        QStringList found;
        // The rows are walked from the first until eof, and the keys are collected in the ORDER BY
        // order.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            found << rs.field(0).toString();
        QCOMPARE(found.join(QLatin1Char(',')), codes);
    }

    void recordsetSavesOneRow_data() { addEngineRows(); }
    void recordsetSavesOneRow()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // seedLookups must succeed first; the duplicate check below relies on the Ds_Noe row with
        // key 1 that it adds.
        QVERIFY(seedLookups());

        Recordset rs;
        MessageRecorder refused;
        // openEditable takes a bare table name, so text carrying a WHERE clause is refused. A
        // condition column that is not a name is refused as well.
        QVERIFY(!openEditable(rs, QStringLiteral("D_Sharh WHERE 1 = 1")));
        QVERIFY(!openEditable(rs, QStringLiteral("D_Sharh"),
                              {{QStringLiteral("ID_SHR OR 1"), SqlCondition::Equal, 0}}));
        QVERIFY(!rs.isOpen());
        // Each refusal reports one error headline and leaves rs closed.
        QCOMPARE(refused.errorHeadlines.size(), 2);
        // ID_SHR = 0 matches nothing. It opens the table's columns with no rows, only so that a
        // new row can be added.
        QVERIFY(openEditable(rs, QStringLiteral("D_Sharh"),
                             {{QStringLiteral("ID_SHR"), SqlCondition::Equal, 0}}));
        QVERIFY(rs.eof());
        rs.addNew();
        // Only column 1 is set. Column 0, the row key, is left for the database to assign.
        rs.setField(1, QStringLiteral("عطف به نامه"));
        QVERIFY(saveRecordset(rs));
        // The row key the database assigned is known after the save.
        const int id = rs.field(0).toInt();
        QVERIFY(id > 0);
        // After the save the recordset stays on the same row. Setting and saving again updates
        // that row, which the count of 1 below confirms.
        rs.setField(1, QStringLiteral("پيرو نامه"));
        QVERIFY(saveRecordset(rs));
        QCOMPARE(queryValue(QStringLiteral("SELECT Sharh FROM D_Sharh WHERE ID_SHR = ?"), {id}).toString(),
                 QStringLiteral("پيرو نامه"));
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM D_Sharh")).toInt(), 1);

        // A letter saved through a record gets its time stamp from the database.
        QVERIFY(openEditable(rs, QStringLiteral("D_Varede"),
                             {{QStringLiteral("Code_Vr"), SqlCondition::Equal, 1}}));
        rs.addNew();
        const QVariantList values = {1,
                                     QStringLiteral("ن/12"),
                                     QStringLiteral("1405/01/02"),
                                     1,
                                     QStringLiteral("9"),
                                     QStringLiteral("1405/01/03"),
                                     1,
                                     1,
                                     1,
                                     1,
                                     1,
                                     1,
                                     1,
                                     1};
        // The first fields are set by position in the order of values, and BGN is then set by
        // name.
        for (int i = 0; i < values.size(); ++i)
            rs.setField(i, values.at(i));
        rs.setField(QStringLiteral("BGN"), 1);
        QVERIFY(saveRecordset(rs));
        // Time_Vr is never set above, so a value here can only come from the row as the database
        // stored it.
        QVERIFY(!rs.field(QStringLiteral("Time_Vr")).toString().isEmpty());

        // Batch: every pending row in one transaction, none when one fails.
        QVERIFY(openEditable(rs, QStringLiteral("Ds_Noe"),
                             {{QStringLiteral("ID_D_Noe"), SqlCondition::Less, 0}}));
        rs.addNew();
        rs.setField(0, 10);
        rs.setField(1, QStringLiteral("ده"));
        rs.addNew();
        rs.setField(0, 1); // already there
        rs.setField(1, QStringLiteral("تكراري"));
        MessageRecorder r;
        // The save fails and reports one message with the Duplicate sentence. The count stays 1,
        // so row 10, which is valid on its own, is not kept either.
        QVERIFY(!saveRecordset(rs, 1));
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, Sentence::Duplicate);
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ds_Noe")).toInt(), 1);
    }

    // A connection of its own (as the SQL console and the restore open) runs the same helpers
    // on its own database, classified by its own engine, and the main one sees none of it.
    void secondConnection_data() { addEngineRows(); }
    void secondConnection()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        ConnectionSettings settings;
        settings.engine = Engine::Sqlite;
        // The file name includes the engine, so each row of this test opens a separate second
        // database.
        settings.sqliteFile = testHome() + QStringLiteral("/Second/Second_%1.sqlite").arg(engine);
        const QString name = QStringLiteral("second");
        MessageRecorder r;
        QVERIFY(openConnection(name, settings));
        // The guard closes the named connection on every exit, including a failed check that
        // leaves the test early.
        const auto closeSecond = qScopeGuard([&name] { closeConnection(name); });
        // The context carries the connection name and its engine. The helpers below run on it and
        // classify its failures as SQLite ones.
        const SqlContext other(name, Engine::Sqlite);
        QVERIFY(other.isOpen());

        const QString insert = QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)");
        QVERIFY(execCommand(other, insert, {41, QStringLiteral("دوم")}));
        QCOMPARE(
            queryValue(other, QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = ?"), {41})
                .toString(),
            QStringLiteral("دوم"));
        QVariant title;
        QCOMPARE(
            queryRow(other, QStringLiteral("SELECT ID_D_Mozo, Name_D_Mozo FROM Ds_Mozo"), {}, &title).toInt(),
            41);
        QCOMPARE(title.toString(), QStringLiteral("دوم"));
        // The maximum on the second database is 41, so the next key is 42.
        QCOMPARE(nextKey(other, QStringLiteral("ID_D_Mozo"), QStringLiteral("Ds_Mozo"), 100).toInt(), 42);
        Recordset rs;
        QVERIFY(openEditable(other, rs, QStringLiteral("D_Sharh"),
                             {{QStringLiteral("ID_SHR"), SqlCondition::Equal, 0}}));
        rs.addNew();
        rs.setField(1, QStringLiteral("عطف به نامه"));
        // saveRecordset takes no context. The new row still lands in the second database, as the
        // main D_Sharh count of 0 below shows.
        QVERIFY(saveRecordset(rs));
        QVERIFY(rs.field(0).toInt() > 0);

        // A duplicate there is told as one, whatever engine the main connection runs on.
        r.clear();
        QVERIFY(!execCommand(other, insert, {41, QStringLiteral("تكراري")}));
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, Sentence::Duplicate);

        // The main connection saw nothing and still works.
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ds_Mozo")).toInt(), 0);
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM D_Sharh")).toInt(), 0);
        // The main connection still accepts an insert while the second one is open.
        QVERIFY(execCommand(insert, {7, QStringLiteral("اصلي")}));
        // This queues the same answer that the "confirm" rows of deleteAsksFirst use.
        r.answers = {6};
        QVERIFY(confirmAndDelete(other, QStringLiteral("دوم"),
                                 QStringLiteral("DELETE FROM Ds_Mozo WHERE ID_D_Mozo = ?"), {41}));
        QCOMPARE(queryValue(other, QStringLiteral("SELECT count(*) FROM Ds_Mozo")).toInt(), 0);
        // The delete emptied the second database's table, while the main table keeps its one row.
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ds_Mozo")).toInt(), 1);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        for (const char *e : {"sqlite", "psql"}) {
            // Only the answer given for the confirm row leads to a delete.
            QTest::addRow("%s confirm", e) << QString::fromLatin1(e) << 6 << true;
            QTest::addRow("%s no", e) << QString::fromLatin1(e) << 7 << false;
            QTest::addRow("%s cancel", e) << QString::fromLatin1(e) << 2 << false;
        }
    }
    void deleteAsksFirst()
    {
        QFETCH(QString, engine);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (3, 'سه')")));
        MessageRecorder r;
        r.answers = {answer};
        QCOMPARE(confirmAndDeleteRows(QStringLiteral("نامه شماره 3"), QStringLiteral("Ds_Mozo"),
                                      {{QStringLiteral("ID_D_Mozo"), SqlCondition::Equal, 3}}),
                 deleted);
        // The question is built around the description passed in. It is asked for every answer,
        // because a message is recorded in all three rows.
        QCOMPARE(r.messages.constFirst().prompt, QStringLiteral("آيا مايل به حذف نامه شماره 3 هستيد؟"));
        QCOMPARE(r.messages.constFirst().type, 3);
        QCOMPARE(r.messages.constFirst().title, QStringLiteral("حذف"));
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ds_Mozo")).toInt(), deleted ? 0 : 1);

        // Without a condition nothing is asked and nothing deleted.
        QVERIFY(
            execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (4, 'چهار')")));
        r.clear();
        // Empty conditions are refused with one error and no question at all.
        QVERIFY(!confirmAndDeleteRows(QStringLiteral("همه"), QStringLiteral("Ds_Mozo"), {}));
        QCOMPARE(r.messages.size(), 0);
        QCOMPARE(r.errorHeadlines.size(), 1);
        // The count traces as follows. After a confirmed delete only row 4 is left, giving 1;
        // otherwise rows 3 and 4 remain, giving 2.
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ds_Mozo")).toInt(), deleted ? 1 : 2);
    }

    void failureKinds_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sentence");
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            // Key 1 already exists in Ds_Mozo after the seeding.
            QTest::addRow("%s duplicate", e)
                << en << QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (1, 'x')")
                << Sentence::Duplicate;
            // Row 1 of Ds_Sazman is one that other rows refer to, so deleting it is reported as in
            // use.
            QTest::addRow("%s in use", e)
                << en << QStringLiteral("DELETE FROM Ds_Sazman WHERE ID_D_Sazman = 1") << Sentence::InUse;
            // ID_D_ZNoe 9 refers to no row, so the insert is reported as a missing code.
            QTest::addRow("%s missing on insert", e)
                << en
                << QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, ID_D_ZNoe, ID_D_Groh) "
                                  "VALUES (5, 'x', 9, 1)")
                << Sentence::MissingCode;
            QTest::addRow("%s missing on update", e)
                << en << QStringLiteral("UPDATE D_Varede SET ID_D_Mozo = 77 WHERE Code_Vr = 1")
                << Sentence::MissingCode;
            // Changing a key that other rows refer to is reported the same way as deleting it.
            QTest::addRow("%s referenced key changed", e)
                << en << QStringLiteral("UPDATE Ds_Sazman SET ID_D_Sazman = 8 WHERE ID_D_Sazman = 1")
                << Sentence::InUse;
        }
    }
    void failureKinds()
    {
        QFETCH(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QString, sentence);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(seedLookups());
        // The seeded lookups and the letter with code 1 give each statement something to collide
        // with.
        QVERIFY(addIncomingLetter(1));
        MessageRecorder r;
        QVERIFY(!execCommand(sql));
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, sentence);
        // A known kind of failure is told as a single message carrying its sentence, with no error
        // headline.
        QCOMPARE(r.errorHeadlines.size(), 0);
    }
};

// The test class is defined in this .cpp and uses Q_OBJECT, so the generated moc file has to be
// included after it.
QTEST_MAIN(tst_dataaccess)
#include "tst_dataaccess.moc"
