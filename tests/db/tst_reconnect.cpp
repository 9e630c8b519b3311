// A connection that breaks under the program: the next read opens it again and is answered
// as if nothing happened; a write, alone or in a transaction, is reported once ("save again")
// and works when saved again; a server that stays away is reported once per action and tried
// again at the next one. On PostgreSQL the test's private server ends our session itself
// (pg_terminate_backend, what a restart does to a client); on SQLite the connection is closed
// under the program.
#include "Connection.h"
#include "DataAccess.h"
#include "ErrorReporter.h"
#include "Reconnect.h"
#include "TestSupport.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>

namespace {

const QString Insert = QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)");
const QString Read = QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = ?");

int subjects()
{
    return queryValue(QStringLiteral("SELECT count(*) FROM Ds_Mozo")).toInt();
}

// A statement on the test server's maintenance database, as its administrator.
bool onServer(const QString &sql, const QVariantList &values = {})
{
    const QString name = QStringLiteral("reconnect_admin");
    bool ok = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        admin.setHostName(qEnvironmentVariable("VELOR_TEST_PG_HOST"));
        admin.setPort(qEnvironmentVariable("VELOR_TEST_PG_PORT").toInt());
        admin.setUserName(qEnvironmentVariable("VELOR_TEST_PG_USER"));
        admin.setPassword(qEnvironmentVariable("VELOR_TEST_PG_PASSWORD"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery q(admin);
            ok = execBound(q, sql, values);
            if (!ok)
                qWarning().noquote() << q.lastError().text();
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The connection breaks: the server ends our session (waiting until it has), or the
// embedded database's connection is closed.
bool breakConnection()
{
    const SqlContext ctx = SqlContext::main();
    if (ctx.dialect().engine() == Engine::Sqlite) {
        ctx.database().close();
        return true;
    }
    QSqlQuery q(ctx.database());
    if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next())
        return false;
    return onServer(QStringLiteral("SELECT pg_terminate_backend(?, 5000)"), {q.value(0)});
}

// The database stops (or starts again) taking connections: the server refuses them, or the
// embedded database's file is not where it was.
bool refuseConnections(bool refuse)
{
    if (Session::engine == Engine::Sqlite) {
        const QString file = sqliteFilePath(Session::databaseName), away = file + QStringLiteral(".away");
        return refuse ? QFile::rename(file, away) : QFile::rename(away, file);
    }
    return onServer(
        QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
            .arg(Session::databaseName, refuse ? QStringLiteral("false") : QStringLiteral("true")));
}

// The user's next action: the event loop turns once.
void nextAction()
{
    QCoreApplication::processEvents();
}

} // namespace

class tst_reconnect : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }
    void init()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(execCommand(Insert, {1, QStringLiteral("پيشين")}));
        nextAction();
    }
    void cleanup()
    {
        refuseConnections(false);
        dropTestDatabase();
    }

    // Nothing was written: the read is run again on the new session, and nobody is told.
    void readAfterBreak_data() { addEngineRows(); }
    void readAfterBreak()
    {
        const quint64 session = connectionSession(MainConnectionName);
        const int logged = int(logLines(QStringLiteral("Log.log")).size());
        QVERIFY(breakConnection());
        MessageRecorder shown;
        QCOMPARE(queryValue(Read, {1}).toString(), QStringLiteral("پيشين"));
        QVERIFY2(shown.messages.isEmpty(), qPrintable(shown.messages.value(0).prompt));
        QVERIFY(shown.errorHeadlines.isEmpty());
        QCOMPARE(connectionSession(MainConnectionName), session + 1);
        // The administrator can still see that it happened.
        const QStringList log = logLines(QStringLiteral("Log.log"));
        QCOMPARE(log.size(), logged + 1);
        QVERIFY(log.constLast().contains(QStringLiteral("opened again")));
    }

    // A write, alone or in a transaction, is not run again: the user is told once to save
    // again, nothing of it stays (the transaction's earlier row went with the session, and no
    // later statement runs in its name), and saving again works.
    void writeAfterBreak_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("inTransaction");
        for (const char *engine : {"sqlite", "psql"}) {
            QTest::addRow("%s, alone", engine) << QString::fromLatin1(engine) << false;
            QTest::addRow("%s, in a transaction", engine) << QString::fromLatin1(engine) << true;
        }
    }
    void writeAfterBreak()
    {
        QFETCH(bool, inTransaction);
        const SqlContext ctx = SqlContext::main();
        MessageRecorder shown;
        const auto save = [&](bool breakFirst) {
            if (!inTransaction) {
                if (breakFirst && !breakConnection())
                    return false;
                return execCommand(Insert, {2, QStringLiteral("دوم")});
            }
            Transaction transaction(ctx, QStringLiteral("S_Data"), Transaction::Writing);
            if (!transaction.isActive() || !execCommand(Insert, {2, QStringLiteral("دوم")}))
                return false;
            if (breakFirst && !breakConnection())
                return false;
            const bool third = execCommand(Insert, {3, QStringLiteral("سوم")});
            const bool fourth = execCommand(Insert, {4, QStringLiteral("چهارم")});
            return transaction.commit() && third && fourth;
        };
        QVERIFY(!save(true));
        QCOMPARE(shown.messages.size(), 1);
        QCOMPARE(shown.messages.constFirst().prompt, Sentence::SaveAgain);
        QVERIFY(shown.errorHeadlines.isEmpty());
        QCOMPARE(subjects(), 1);

        nextAction();
        QVERIFY(save(false));
        QCOMPARE(shown.messages.size(), 1);
        QCOMPARE(queryValue(Read, {2}).toString(), QStringLiteral("دوم"));
        QCOMPARE(subjects(), inTransaction ? 4 : 2);
    }

    // The database stays away: one message for the action however many statements fail, no
    // second attempt within it; the next action finds it back and reads as usual.
    void serverAway_data() { addEngineRows(); }
    void serverAway()
    {
        QVERIFY(breakConnection());
        QVERIFY(refuseConnections(true));
        MessageRecorder shown;
        QVERIFY(!queryValue(Read, {1}).isValid());
        QVERIFY(!execCommand(Insert, {2, QStringLiteral("دوم")}));
        QCOMPARE(shown.messages.size(), 1);
        QCOMPARE(shown.messages.constFirst().prompt, Sentence::ConnectionLost);

        QVERIFY(refuseConnections(false));
        // Still the same action: not tried again, and not said again.
        QVERIFY(!queryValue(Read, {1}).isValid());
        QCOMPARE(shown.messages.size(), 1);

        nextAction();
        QCOMPARE(queryValue(Read, {1}).toString(), QStringLiteral("پيشين"));
        QVERIFY(execCommand(Insert, {2, QStringLiteral("دوم")}));
        QCOMPARE(shown.messages.size(), 1);
        QCOMPARE(subjects(), 2);
    }
};

QTEST_MAIN(tst_reconnect)
#include "tst_reconnect.moc"
