// Keys the program proposes: two workstations that propose the same number both save, the
// second under the next free one; a number the user typed is refused as a duplicate; a
// duplicate of another column is not the key's and is not retried. Each on both engines, two
// real connections to one database.
#include "Connection.h"
#include "DataAccess.h"
#include "ErrorReporter.h"
#include "ProposedKey.h"
#include "TestData.h"
#include "TestSupport.h"
#include "Transaction.h"

namespace {

const QString Second = QStringLiteral("second_workstation");

// The row a subject form writes: the key, then the title.
std::function<bool(qint64)> insertSubject(const SqlContext &ctx, const QString &title)
{
    return [ctx, title](qint64 key) {
        return execCommand(ctx, QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                           {key, title});
    };
}

QVariant subjectTitle(qint64 key)
{
    return queryValue(QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = ?"), {key});
}

} // namespace

class tst_proposedkey : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }
    void cleanup()
    {
        closeConnection(Second);
        dropTestDatabase();
    }

    // Two clerks press New together and both are proposed the same code; the first saves it.
    // The second's save takes the next free code when nobody typed it, and is refused when
    // the clerk typed it. Either way the second's transaction goes on: what it writes next
    // is kept, and nothing of the refused row is.
    void sameProposalOnTwoWorkstations_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("typed");
        for (const char *engine : {"sqlite", "psql"}) {
            QTest::addRow("%s, proposed", engine) << QString::fromLatin1(engine) << false;
            QTest::addRow("%s, typed", engine) << QString::fromLatin1(engine) << true;
        }
    }
    void sameProposalOnTwoWorkstations()
    {
        QFETCH(QString, engine);
        QFETCH(bool, typed);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(openConnection(Second, testDatabaseSettings()));
        const SqlContext first = SqlContext::main(), second(Second, Session::engine);
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                            {40, QStringLiteral("قبلي")}));
        const QString table = QStringLiteral("Ds_Mozo"), key = QStringLiteral("ID_D_Mozo");
        const qint64 proposedFirst = nextKey(first, key, table, 1).toLongLong();
        const qint64 proposedSecond = nextKey(second, key, table, 1).toLongLong();
        QCOMPARE(proposedFirst, 41);
        QCOMPARE(proposedSecond, 41);
        const int logBefore = int(logLines(QStringLiteral("Log.log")).size());
        MessageRecorder shown;

        // Without a transaction of the caller's, the row gets one of its own.
        const ProposedKeyResult saved = insertWithProposedKey(first, table, key, proposedFirst, typed,
                                                              insertSubject(first, QStringLiteral("اول")));
        QVERIFY(saved.ok);
        QCOMPARE(saved.key, 41);
        QVERIFY(!saved.changed);
        QVERIFY(!first.dialect().inTransaction(first.database()));

        Transaction transaction(second, QStringLiteral("S_Data"), Transaction::Writing);
        QVERIFY(transaction.isActive());
        QVERIFY(second.dialect().inTransaction(second.database()));
        const ProposedKeyResult r = insertWithProposedKey(second, table, key, proposedSecond, typed,
                                                          insertSubject(second, QStringLiteral("دوم")));
        QVERIFY(execCommand(second, QStringLiteral("INSERT INTO Ds_Noe (ID_D_Noe, Name_D_Noe) VALUES (?, ?)"),
                            {7, QStringLiteral("بعدي")}));
        QVERIFY(transaction.commit());

        QCOMPARE(subjectTitle(41).toString(), QStringLiteral("اول"));
        QCOMPARE(queryValue(QStringLiteral("SELECT Name_D_Noe FROM Ds_Noe WHERE ID_D_Noe = 7")).toString(),
                 QStringLiteral("بعدي"));
        if (typed) {
            QVERIFY(!r.ok);
            QCOMPARE(shown.messages.size(), 1);
            QCOMPARE(shown.messages.first().prompt, Sentence::Duplicate);
            QVERIFY(shown.errorHeadlines.isEmpty());
            QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Ds_Mozo")).toInt(), 2);
            QCOMPARE(logLines(QStringLiteral("Log.log")).size(), logBefore + 1);
        } else {
            QVERIFY(r.ok);
            QVERIFY(r.changed);
            QCOMPARE(r.key, 42);
            QCOMPARE(subjectTitle(42).toString(), QStringLiteral("دوم"));
            // The duplicate that was put right is nobody's business: not shown, not logged.
            QVERIFY2(shown.messages.isEmpty(), qPrintable(shown.messages.value(0).prompt));
            QVERIFY(shown.errorHeadlines.isEmpty());
            QCOMPARE(logLines(QStringLiteral("Log.log")).size(), logBefore);
        }
    }

    // A proposed key is moved on only when the key itself is taken: a duplicate of another
    // unique column (a user code) is refused at once, with the proposed key left as it was.
    void duplicateOfAnotherColumn_data() { addEngineRows(); }
    void duplicateOfAnotherColumn()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        const SqlContext ctx = SqlContext::main();
        const int users = queryValue(QStringLiteral("SELECT count(*) FROM PUser")).toInt();
        QVERIFY(addUser(5, QStringLiteral("منشي")) > 0);
        const qint64 proposed = nextKey(QStringLiteral("ID_U"), QStringLiteral("PUser"), 1).toLongLong();
        MessageRecorder shown;
        int tries = 0;
        Transaction transaction(ctx, QStringLiteral("S_Data"), Transaction::Writing);
        QVERIFY(ctx.dialect().inTransaction(ctx.database()));
        const ProposedKeyResult r = insertWithProposedKey(
            ctx, QStringLiteral("PUser"), QStringLiteral("ID_U"), proposed, false, [&](qint64 key) {
                ++tries;
                return execCommand(ctx,
                                   QStringLiteral("INSERT INTO PUser (ID_U, Code_U, Name_U, "
                                                  "Level_U) VALUES (?, ?, ?, 0)"),
                                   {key, 5, QStringLiteral("ديگري")});
            });
        QVERIFY(transaction.commit());
        QVERIFY(!r.ok);
        QVERIFY(!r.changed);
        QCOMPARE(r.key, proposed);
        QCOMPARE(tries, 1);
        QCOMPARE(shown.messages.size(), 1);
        QCOMPARE(shown.messages.first().prompt, Sentence::Duplicate);
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM PUser")).toInt(), users + 1);
    }

    // The engine codes that mean "this key exists", and codes that do not.
    void uniqueViolationByCode_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("unique");
        QTest::newRow("sqlite primary key") << int(Engine::Sqlite) << QStringLiteral("1555") << true;
        QTest::newRow("sqlite unique") << int(Engine::Sqlite) << QStringLiteral("2067") << true;
        QTest::newRow("sqlite foreign key") << int(Engine::Sqlite) << QStringLiteral("787") << false;
        QTest::newRow("sqlite busy") << int(Engine::Sqlite) << QStringLiteral("5") << false;
        QTest::newRow("psql unique") << int(Engine::Psql) << QStringLiteral("23505") << true;
        QTest::newRow("psql not null") << int(Engine::Psql) << QStringLiteral("23502") << false;
        QTest::newRow("psql lost") << int(Engine::Psql) << QStringLiteral("08006") << false;
    }
    void uniqueViolationByCode()
    {
        QFETCH(int, engine);
        QFETCH(QString, code);
        QFETCH(bool, unique);
        const SqlContext ctx(QStringLiteral("unused"), Engine(engine));
        // The message says nothing: only the code counts.
        const QSqlError e(QStringLiteral("duplicate key value violates unique constraint"), QString(),
                          QSqlError::StatementError, code);
        QCOMPARE(isUniqueViolation(ctx, e), unique);
    }
};

QTEST_MAIN(tst_proposedkey)
#include "tst_proposedkey.moc"
