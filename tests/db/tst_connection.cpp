// Opening the shared connection, and creating the database when it is not there yet.
#include "Connection.h"
#include "DataAccess.h"
#include "ErrorReporter.h"
#include "Session.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>

namespace {
const QString Attached = QStringLiteral("بانك اطلاعاتي با موفقيت متصل شد");

bool openShared()
{
    return openMainConnection(Session::databaseName, Session::serverName, Session::sqlUser,
                              Session::sqlPassword, QStringLiteral("\\"), Session::databaseName);
}

ConnectionSettings serverSettings(const QString &database)
{
    ConnectionSettings s;
    s.engine = Engine::Psql;
    s.databaseName = database;
    s.serverName = Session::serverName;
    s.user = Session::sqlUser;
    s.password = Session::sqlPassword;
    return s;
}

int attachedMessages(const MessageRecorder &r)
{
    int n = 0;
    for (const ShownMessage &m : r.messages)
        n += m.prompt == Attached ? 1 : 0;
    return n;
}
} // namespace

class tst_connection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }
    void cleanup() { dropTestDatabase(); }

    void createsOnceThenOpens_data() { addEngineRows(); }
    void createsOnceThenOpens()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(selectEngine(engine, &why), why);
        MessageRecorder r;
        QVERIFY(openShared());
        QCOMPARE(attachedMessages(r), 1);
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().type, 0);
        QCOMPARE(r.messages.constFirst().title, QStringLiteral("Velor"));
        if (engine == QLatin1String("sqlite"))
            QVERIFY(QFile::exists(sqliteFilePath(Session::databaseName)));
        QCOMPARE(QSqlQuery(QStringLiteral("SELECT count(*) FROM D_Setting WHERE ID_ST = -10"),
                           SqlContext::main().database())
                     .next(),
                 true);

        // A second start finds the database and says nothing.
        closeMainConnection();
        r.clear();
        QVERIFY(openShared());
        QCOMPARE(r.messages.size(), 0);
        QCOMPARE(r.errorHeadlines.size(), 0);
    }

    void psqlDatabaseSortsPersian()
    {
        QString why;
        REQUIRE(openTestDatabase(QStringLiteral("psql"), &why), why);
        QSqlQuery q(SqlContext::main().database());
        QVERIFY(q.exec(QStringLiteral(
            "SELECT datlocprovider, daticulocale FROM pg_database WHERE datname = current_database()")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("i"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("fa-IR"));
    }

    void wrongPasswordReportsOnceAndCreatesNothing()
    {
        QString why;
        REQUIRE(selectEngine(QStringLiteral("psql"), &why), why);
        Session::sqlPassword = QStringLiteral("not-the-password");
        const int before = logLines(QStringLiteral("Log.log")).size();
        MessageRecorder r;
        QVERIFY(!openShared());
        QCOMPARE(logLines(QStringLiteral("Log.log")).size(), before + 1);
        QVERIFY(
            logLines(QStringLiteral("Log.log")).constLast().contains(QStringLiteral("MDL_Open_Connection")));
        QCOMPARE(attachedMessages(r), 0);
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, Sentence::NoConnection);
        // The password never reaches a log.
        QVERIFY(!logLines(QStringLiteral("Log.log")).join(QLatin1Char('\n')).contains(Session::sqlPassword));
        QVERIFY(
            !logLines(QStringLiteral("Error.log")).join(QLatin1Char('\n')).contains(Session::sqlPassword));

        // Nothing was created: with the right password the database is still missing.
        Session::sqlPassword = qEnvironmentVariable("VELOR_TEST_PG_PASSWORD");
        r.clear();
        QVERIFY(openShared());
        QCOMPARE(attachedMessages(r), 1);
    }

    // The database name is written into CREATE and DROP DATABASE (a restore takes it from the
    // command line): anything but a plain identifier is refused with a sentence, before any
    // statement, and no database is created or dropped.
    void badDatabaseNameCreatesAndDropsNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quoted, options after") << QStringLiteral("\"velor_injected\" OWNER pg_monitor --\"");
        QTest::newRow("quote at the end") << QStringLiteral("velor_canary\"");
        QTest::newRow("semicolon") << QStringLiteral("velor_x;DROP DATABASE velor_canary");
        QTest::newRow("space") << QStringLiteral("velor canary");
        QTest::newRow("comment") << QStringLiteral("velor_x--");
        QTest::newRow("empty") << QString();
        QTest::newRow("leading digit") << QStringLiteral("1velor");
    }
    void badDatabaseNameCreatesAndDropsNothing()
    {
        QFETCH(QString, name);
        QString why;
        REQUIRE(selectEngine(QStringLiteral("psql"), &why), why);
        const QString adminName = QStringLiteral("bad_name_admin");
        REQUIRE(openConnection(adminName, serverSettings(QStringLiteral("postgres"))),
                QStringLiteral("no admin"));
        const auto done = qScopeGuard([&adminName] {
            closeConnection(adminName);
            dropPsqlDatabase(QStringLiteral("velor_canary"));
        });
        const SqlContext admin(adminName, Engine::Psql);
        QVERIFY(execCommand(admin, QStringLiteral("CREATE DATABASE velor_canary")));
        // Other test programs create and drop their own e_tamsik_ databases meanwhile.
        const QString databases = QStringLiteral("SELECT string_agg(datname, ',' ORDER BY datname) FROM "
                                                 "pg_database WHERE datname NOT ILIKE 'e\\_tamsik%'");
        const QString before = queryValue(admin, databases).toString();

        Session::databaseName = name;
        const int logged = logLines(QStringLiteral("Log.log")).size();
        MessageRecorder r;
        QVERIFY(!openShared());
        QVERIFY(!createDatabase(serverSettings(name)));
        QCOMPARE(r.messages.size(), 2);
        for (const ShownMessage &m : std::as_const(r.messages))
            QCOMPARE(m.prompt, Sentence::BadDatabaseName);
        QCOMPARE(r.errorHeadlines.size(), 0);
        const QStringList log = logLines(QStringLiteral("Log.log")).mid(logged);
        QCOMPARE(log.size(), 2);
        QVERIFY(log.at(0).contains(QStringLiteral("MDL_Open_Connection")));
        QVERIFY(log.at(1).contains(QStringLiteral("MDL_Atach_DataBase")));
        QCOMPARE(queryValue(admin, databases).toString(), before);
        QVERIFY(before.split(QLatin1Char(',')).contains(QStringLiteral("velor_canary")));
    }

    void unreachableServerSaysSo()
    {
        QString why;
        REQUIRE(selectEngine(QStringLiteral("psql"), &why), why);
        Session::serverName = QStringLiteral("127.0.0.1:1");
        MessageRecorder r;
        QVERIFY(!openShared());
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, Sentence::NoConnection);
    }

    void sqliteFileThatIsNotADatabase()
    {
        QString why;
        REQUIRE(selectEngine(QStringLiteral("sqlite"), &why), why);
        QDir().mkpath(QDir::fromNativeSeparators(Session::dataFolder));
        QFile f(sqliteFilePath(Session::databaseName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5a'));
        f.close();
        MessageRecorder r;
        QVERIFY(!openShared());
        QCOMPARE(attachedMessages(r), 0);
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 1);
        // The file is left as it was: nothing overwrites what may be someone's data.
        QCOMPARE(QFileInfo(sqliteFilePath(Session::databaseName)).size(), 4096);
    }

    void dataFolderThatCannotBeMade()
    {
        QString why;
        REQUIRE(selectEngine(QStringLiteral("sqlite"), &why), why);
        const QString blocker = testHome() + QStringLiteral("/blocker");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Session::dataFolder = blocker + QStringLiteral("/Data/");
        const int before = logLines(QStringLiteral("Log.log")).size();
        MessageRecorder r;
        QVERIFY(!openShared());
        const QStringList log = logLines(QStringLiteral("Log.log")).mid(before);
        QCOMPARE(log.size(), 2);
        QVERIFY(log.at(0).contains(QStringLiteral("MDL_Atach_DataBase")));
        QVERIFY(log.at(1).contains(QStringLiteral("MDL_Open_Connection")));
        QCOMPARE(attachedMessages(r), 0);
    }
};

QTEST_MAIN(tst_connection)
#include "tst_connection.moc"
