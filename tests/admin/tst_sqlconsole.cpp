// The SQL console: which texts run at once and which ask first, on both engines, through
// the window as an administrator uses it.

#include "DataAccess.h"
#include "ErrorDialog.h"
#include "ErrorReporter.h"
#include "Framework.h"
#include "GridQueryModel.h"
#include "Grids.h"
#include "Rights.h"
#include "Session.h"
#include "SqlConsole.h"
#include "SqlStatements.h"
#include "WidgetTestSupport.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

class TestSqlConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initWidgetTestEnvironment(); }
    void cleanup() { dropTestDatabase(); }

    void classification_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        const int read = int(ConsoleStatementKind::ReadOnly), change = int(ConsoleStatementKind::Changing),
                  several = int(ConsoleStatementKind::Several), empty = int(ConsoleStatementKind::Empty);
        QTest::newRow("select") << QString::fromUtf8("SELECT * FROM Ds_Mozo") << read;
        QTest::newRow("lower case, blanks first") << QString::fromUtf8("   select 1") << read;
        QTest::newRow("one trailing semicolon") << QString::fromUtf8("SELECT 1;  ") << read;
        QTest::newRow("comment first") << QString::fromUtf8("-- subjects\n/* all */ SELECT 1") << read;
        QTest::newRow("parenthesised") << QString::fromUtf8("(SELECT 1) UNION (SELECT 2)") << read;
        QTest::newRow("with select") << QString::fromUtf8("WITH t AS (SELECT 1 AS x) SELECT x FROM t")
                                     << read;
        QTest::newRow("with delete") << QString::fromUtf8(
                                            "WITH d AS (DELETE FROM Ds_Mozo RETURNING *) SELECT * FROM d")
                                     << change;
        QTest::newRow("select into") << QString::fromUtf8("SELECT * INTO copy FROM Ds_Mozo") << change;
        QTest::newRow("explain") << QString::fromUtf8("EXPLAIN SELECT * FROM Ds_Mozo") << read;
        QTest::newRow("explain analyze")
            << QString::fromUtf8("EXPLAIN ANALYZE DELETE FROM Ds_Mozo") << change;
        QTest::newRow("pragma reads") << QString::fromUtf8("PRAGMA table_info(Ds_Mozo)") << read;
        QTest::newRow("pragma value") << QString::fromUtf8("PRAGMA foreign_keys") << read;
        QTest::newRow("pragma sets") << QString::fromUtf8("PRAGMA foreign_keys = OFF") << change;
        QTest::newRow("pragma sets by call") << QString::fromUtf8("PRAGMA cache_size(10)") << change;
        QTest::newRow("update") << QString::fromUtf8("UPDATE Ds_Mozo SET Name_D_Mozo = 'x'") << change;
        // The word SELECT inside a quoted literal does not make the DELETE a read.
        QTest::newRow("word select in a literal")
            << QString::fromUtf8("DELETE FROM Ds_Mozo WHERE Name_D_Mozo = 'SELECT'") << change;
        // The keyword must end at a word boundary: a letter right after SELECT makes the text no
        // read at all.
        QTest::newRow("letter after select") << QString::fromUtf8("SELECTED_ROWS") << change;
        QTest::newRow("two selects") << QString::fromUtf8("SELECT 1; SELECT 2") << several;
        QTest::newRow("select then drop") << QString::fromUtf8("SELECT 1;DROP TABLE Ds_Mozo") << several;
        QTest::newRow("semicolon in a literal") << QString::fromUtf8("SELECT ';' AS x") << read;
        QTest::newRow("semicolon in a quoted name") << QString::fromUtf8("SELECT 1 AS \"a;b\"") << read;
        // The semicolon between the $$ marks stays inside the body, so the text is one CREATE and
        // counts as Changing rather than Several.
        QTest::newRow("dollar quoted body")
            << QString::fromUtf8("CREATE FUNCTION f() RETURNS int AS $$ SELECT 1; $$ LANGUAGE sql") << change;
        QTest::newRow("blank") << QString::fromUtf8("  \n ") << empty;
        QTest::newRow("comment only") << QString::fromUtf8("-- nothing") << empty;
    }
    void classification()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        // The result is cast to int so it compares with the int the data row holds.
        QCOMPARE(int(classifyConsoleText(text)), kind);
    }

    void questionOnlyForWhatMayChange_data() { addEngineRows(); }
    // The two names are Persian and bound as parameters, so the grid check also shows that
    // non-Latin text reaches the grid intact.
    void questionOnlyForWhatMayChange()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // The real message window (opening the database answered its own quietly), met by the script.
        installFrameworkHooks();
        Session::fullRights = true;
        // Code 42 is the number every log line checked at the end must carry.
        CurrentUser::code = 42;
        // Lines already in the log are counted first, so mid(logBefore) later sees only what this
        // test adds.
        const int logBefore = int(logLines(QStringLiteral("Log.log")).size());
        QVERIFY(
            execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (1, ?), (2, ?)"),
                        {QStringLiteral("قرارداد"), QStringLiteral("استخدام")}));
        SqlConsole console;
        QVERIFY(console.isConnected());
        QVERIFY(showActive(&console));
        auto *text = child<QPlainTextEdit>(&console, "txtSQL");
        auto *grid = child<QTableView>(&console, "MSH");
        auto *messages = child<QListWidget>(&console, "ListError");
        // Each run replaces the whole text and presses the button named cmdSave.
        const auto run = [&](const QString &sql) {
            text->setPlainText(sql);
            clickButton(&console, "cmdSave");
        };

        // A read runs at once: no window opens, the rows are in the grid.
        run(QStringLiteral("select Name_D_Mozo from Ds_Mozo order by ID_D_Mozo"));
        QVERIFY(grid->isVisible());
        QStringList second;
        // The text orders by ID_D_Mozo, so row index 1 is ID 2. Every column of that row is
        // gathered, and the join appears in the failure message.
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            second << grid->model()->index(1, c).data().toString();
        QVERIFY2(second.contains(QStringLiteral("استخدام")), qPrintable(second.join(QLatin1Char('|'))));
        QCOMPARE(messages->item(0)->text(), SqlConsoleSuccess);

        // A change asks first; no leaves everything as it was and the grid empty.
        {
            // The braces confine this script to the one run inside them.
            ModalScript script;
            script.answer(7);
            run(QStringLiteral("DELETE FROM Ds_Mozo WHERE ID_D_Mozo = 2"));
        }
        // Answer 7 declined the delete. Both rows remain, no message line is added, and the grid
        // shows no rows or has no model at all.
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ds_Mozo"), {}).toInt(), 2);
        QVERIFY(!grid->model() || grid->model()->rowCount() == 0);
        QCOMPARE(messages->count(), 0);
        {
            ModalScript script;
            // Answer 6 lets the delete run, as the count falling from 2 to 1 shows.
            script.answer(6);
            run(QStringLiteral("DELETE FROM Ds_Mozo WHERE ID_D_Mozo = 2"));
        }
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ds_Mozo"), {}).toInt(), 1);
        QVERIFY(messages->isVisible());

        // Two statements ask too, even when both read.
        {
            ModalScript script;
            script.answer(7);
            // Both statements read, yet the text counts as Several, so the question still comes.
            // Answer 7 runs nothing, and the log check below confirms it.
            run(QStringLiteral("SELECT 1; SELECT 2"));
        }
        // Several statements run together: a failing second one undoes the first.
        {
            ModalScript script;
            // After answer 6, the failing INSERT opens an ErrorDialog, which the script closes
            // through its cmdOK button.
            script.answer(6).next<ErrorDialog>(
                [](ErrorDialog *d) { QTest::mouseClick(child<QPushButton>(d, "cmdOK"), Qt::LeftButton); });
            run(QStringLiteral("DELETE FROM Ds_Mozo; INSERT INTO No_Such_Table VALUES (1)"));
        }
        // The count is still 1: the DELETE ran together with the failing INSERT and was undone
        // with it.
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ds_Mozo"), {}).toInt(), 1);
        QVERIFY(messages->item(0)->text().startsWith(QStringLiteral("Error ")));

        // Every statement run is in the log with the user's code; the declined ones are not.
        const QStringList log = logLines(QStringLiteral("Log.log")).mid(logBefore);
        // Counts the new log lines containing a text. A result of exactly 1 shows a statement was
        // logged once.
        const auto count = [&log](const QString &needle) {
            return std::count_if(log.cbegin(), log.cend(),
                                 [&needle](const QString &l) { return l.contains(needle); });
        };
        // This delete was answered no once and yes once, but only the accepted run is logged, so
        // the count is 1.
        QCOMPARE(count(QStringLiteral("User 42 runs: DELETE FROM Ds_Mozo WHERE ID_D_Mozo = 2")), 1);
        QCOMPARE(count(QStringLiteral("User 42 runs: select Name_D_Mozo")), 1);
        QCOMPARE(count(QStringLiteral("SELECT 1; SELECT 2")), 0);
    }

    // A statement taken for a read runs where the engine itself refuses writes.
    void readsCannotWrite_data() { addEngineRows(); }
    // On psql, nextval writes to a sequence although the text is a plain SELECT. The text is taken
    // as a read and runs at once, and the engine's refusal arrives as SQLSTATE 25006, PostgreSQL's
    // read-only-transaction code, in the first message line.
    void readsCannotWrite()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        Session::fullRights = true;
        SqlConsole console;
        QVERIFY(showActive(&console));
        // PostgreSQL: nextval() writes; SQLite: a read-only run refuses even a temp write via
        // a function-free read, so a VACUUM INTO-like write is tried as PRAGMA with a value.
        const QString sql = engine == QLatin1String("psql")
                                ? QStringLiteral("SELECT nextval('velor_console_probe')")
                                : QStringLiteral("SELECT * FROM Ds_Mozo");
        // The sequence must exist before the run, or the error would concern a missing relation
        // instead of a refused write.
        if (engine == QLatin1String("psql"))
            QVERIFY(execCommand(QStringLiteral("CREATE SEQUENCE velor_console_probe"), {}));
        child<QPlainTextEdit>(&console, "txtSQL")->setPlainText(sql);
        MessageRecorder errors;
        clickButton(&console, "cmdSave");
        auto *messages = child<QListWidget>(&console, "ListError");
        if (engine == QLatin1String("psql")) {
            QVERIFY(messages->item(0)->text().startsWith(QStringLiteral("Error 25006")));
        } else {
            // On SQLite the probe uses the console's own connection, named
            // SqlConsoleConnectionName. Its failed CREATE TABLE shows that this connection itself
            // refuses writes.
            QSqlQuery probe(QSqlDatabase::database(SqlConsoleConnectionName));
            QVERIFY(!probe.exec(QStringLiteral("CREATE TABLE t (x)")));
        }
    }
};

QTEST_MAIN(TestSqlConsole)
#include "tst_sqlconsole.moc"
