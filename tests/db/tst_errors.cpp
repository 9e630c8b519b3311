// What a failure turns into: the sentence or error window a clerk sees, the log lines it
// leaves, and the activity notices that go to the server machine.
#include "Connection.h"
#include "DataAccess.h"
#include "ErrorReporter.h"
#include "Notice.h"
#include "Session.h"
#include "TestData.h"
#include "TestSupport.h"
#include "UiHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUdpSocket>
#include <QUuid>
#include <csignal>
#include <sys/resource.h>

namespace {

// An administrator's connection of its own to the private server.
struct PsqlAdmin
{
    // A fresh name per instance, because QSqlDatabase keeps connections in a registry by name and
    // two admins must not collide with each other or with the program's own connections.
    QString name = QStringLiteral("errors_admin_") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db;
    PsqlAdmin()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(qEnvironmentVariable("VELOR_TEST_PG_HOST"));
        db.setPort(qEnvironmentVariable("VELOR_TEST_PG_PORT").toInt());
        db.setUserName(qEnvironmentVariable("VELOR_TEST_PG_USER"));
        db.setPassword(qEnvironmentVariable("VELOR_TEST_PG_PASSWORD"));
        // It connects to the server's "postgres" database and not the test database, so it can
        // terminate sessions and change settings of the test database from outside.
        db.setDatabaseName(QStringLiteral("postgres"));
        db.open();
    }
    ~PsqlAdmin()
    {
        db.close();
        // The handle is dropped before removeDatabase so no QSqlDatabase copy still refers to the
        // named connection when it is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    bool exec(const QString &sql)
    {
        QSqlQuery q(db);
        if (!q.exec(sql))
            qWarning().noquote() << q.lastError().text();
        // True only when the statement left no error; the error text has already gone to the
        // warning output.
        return !q.lastError().isValid();
    }
};

const QString UserWithoutCreate = QStringLiteral("velor_no_create");
const QString UserWithoutCreatePassword = QStringLiteral("Hx7-not-in-any-log-91");

// The situation is brought about for real; returns whether the helper reported failure.
bool provoke(const QString &situation, const QString &engine)
{
    // The failures row for this situation expects the Duplicate sentence, so subject key 1 must
    // already be taken when this runs.
    if (situation == QLatin1String("duplicate key"))
        return !execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                            {1, QStringLiteral("تكراري")});
    // confirmAndDelete shows a confirmation first; failures drops that first recorded message
    // before it checks the sentence.
    if (situation == QLatin1String("in use on delete"))
        return !confirmAndDelete(QStringLiteral("سازمان"),
                                 QStringLiteral("DELETE FROM Ds_Sazman WHERE ID_D_Sazman = ?"), {1});
    // The third value points the new organisation at a type code the failures row expects to be
    // missing, so the insert breaks a reference.
    if (situation == QLatin1String("missing reference on insert"))
        return !execCommand(QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, ID_D_ZNoe, "
                                           "ID_D_Groh) VALUES (?, ?, ?, ?)"),
                            {5, QStringLiteral("بي نوع"), 9, 1});
    // An edit through an editable recordset, not a plain statement: the incoming letter with code
    // 1 gets subject 77, and the save must report the broken reference.
    if (situation == QLatin1String("missing reference on update")) {
        Recordset rs;
        if (!openEditable(rs, QStringLiteral("D_Varede"),
                          {{QStringLiteral("Code_Vr"), SqlCondition::Equal, 1}}) ||
            rs.eof())
            return false;
        rs.setField(QStringLiteral("ID_D_Mozo"), 77);
        return !saveRecordset(rs);
    }
    // Changes the key of organisation 1 while other rows still refer to it; the row expects the
    // InUse sentence.
    if (situation == QLatin1String("referenced key changed"))
        return !execCommand(QStringLiteral("UPDATE Ds_Sazman SET ID_D_Sazman = ? WHERE ID_D_Sazman = ?"),
                            {8, 1});
    if (situation == QLatin1String("database missing")) {
        // The database is not there and cannot be made: a data folder blocked by a file,
        // or a server login without the right to create databases.
        closeMainConnection();
        const QString dbName =
            QStringLiteral("E_Tamsik_gone_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        if (engine == QLatin1String("sqlite")) {
            // An empty regular file; putting the data folder beneath it makes every folder under
            // that path impossible to create.
            QFile blocker(testHome() + QStringLiteral("/blocker"));
            blocker.open(QIODevice::WriteOnly);
            blocker.close();
            Session::dataFolder = blocker.fileName() + QStringLiteral("/Data/");
        } else {
            // The role made in initTestCase with NOCREATEDB, so the server refuses to create the
            // database.
            Session::sqlUser = UserWithoutCreate;
            Session::sqlPassword = UserWithoutCreatePassword;
        }
        // Success here would mean the situation was not produced, hence the negation.
        return !openMainConnection(dbName.toLower(), Session::serverName, Session::sqlUser,
                                   Session::sqlPassword, QStringLiteral("\\"), dbName);
    }
    if (situation == QLatin1String("connection lost") || situation == QLatin1String("connection restored")) {
        // "restored": the connection is opened again at once; "lost": the database stays away.
        const bool away = situation == QLatin1String("connection lost");
        if (engine == QLatin1String("psql")) {
            // The server ends this workstation's session, as a restart or an administrator would.
            const int pid = queryValue(QStringLiteral("SELECT pg_backend_pid()")).toInt();
            PsqlAdmin admin;
            // The second argument makes the server wait up to 5000 ms for the session to end. For
            // "lost", turning off new connections makes the program's attempt to reconnect fail as
            // well.
            if (!admin.exec(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(pid)) ||
                (away &&
                 !admin.exec(
                     QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(Session::databaseName))))
                return false;
        } else {
            // An embedded database has no server to lose: what is lost is the connection
            // itself, closed under the program (as a restore does before it reopens), and,
            // to stay away, its file.
            SqlContext::main().database().close();
            const QString file = sqliteFilePath(Session::databaseName);
            // Renamed away only for "lost", so reopening cannot find the file; for "restored" the
            // file stays and the reopen succeeds.
            if (away && !QFile::rename(file, file + QStringLiteral(".away")))
                return false;
        }
        // The statement that discovers the loss; the rows expect ConnectionLost when reconnecting
        // fails and SaveAgain when it succeeds.
        return !execCommand(QStringLiteral("UPDATE Ds_Mozo SET Name_D_Mozo = ? WHERE ID_D_Mozo = ?"),
                            {QStringLiteral("دو"), 1});
    }
    // A table that does not exist fits none of the everyday kinds, so the rows expect no sentence
    // but one error window.
    if (situation == QLatin1String("other"))
        return !execCommand(QStringLiteral("INSERT INTO No_Such_Table (ID) VALUES (?)"), {1});
    // An unknown situation counts as not provoked and fails the test.
    return false;
}

} // namespace

// m_active and m_main are plain objects with a windowTitle property; init makes them the session's
// active and main form, and the expected titles in failures_data are these captions.
class tst_errors : public QObject
{
    Q_OBJECT

    QObject m_active, m_main;

private slots:
    void initTestCase()
    {
        initTestEnvironment();
        m_active.setProperty("windowTitle", QStringLiteral("ثبت نامه وارده"));
        m_main.setProperty("windowTitle", QStringLiteral("پنجره اصلي"));
        QString why;
        // The role is only needed, and can only be made, when a PostgreSQL server is available;
        // dropping it first lets a run that stopped half way leave no role behind.
        if (psqlAvailable(&why)) {
            PsqlAdmin admin;
            admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(UserWithoutCreate));
            QVERIFY(admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN NOCREATEDB PASSWORD '%2'")
                                   .arg(UserWithoutCreate, UserWithoutCreatePassword)));
        }
    }
    void cleanupTestCase()
    {
        QString why;
        if (psqlAvailable(&why)) {
            PsqlAdmin admin;
            admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(UserWithoutCreate));
        }
    }
    void init()
    {
        // Set before every test, because resetSession and other tests may leave different forms in
        // Session.
        Session::activeForm = &m_active;
        Session::mainForm = &m_main;
    }
    void cleanup()
    {
        dropTestDatabase();
        // notices points the notice port at its own listener; this puts back a fixed port for the
        // tests after it.
        setNoticePort(11);
    }

    // A disk that fills up in the middle of a line: the line is written whole or not at all,
    // and the lines before it stay.
    void logLinesAreWholeOnAFullDisk()
    {
        // Guarantees the log has at least one line, so the size taken next is above zero.
        logEvent(nullptr, QStringLiteral("1"), QStringLiteral("before"), QStringLiteral("MDL_Test"));
        const QString path = QDir(Session::logFolder).filePath(QStringLiteral("Log.log"));
        const qint64 size = QFileInfo(path).size();
        const QStringList before = logLines(QStringLiteral("Log.log"));
        QVERIFY(size > 0);

        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit old;
        // The old limit is kept so it can be put back exactly.
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit full = old;
        // With 12 bytes of room, the 200-character line cannot fit; a logger that wrote part of it
        // would leave the file larger than before.
        full.rlim_cur = rlim_t(size + 12); // room for a few bytes of the next line only
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &full), 0);
        logEvent(nullptr, QStringLiteral("2"), QString(200, QLatin1Char('x')), QStringLiteral("MDL_Test"));
        // Put back before the size check, so a failing comparison cannot leave the limit in force
        // for later writes.
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &old), 0);
        QCOMPARE(QFileInfo(path).size(), size);

        logEvent(nullptr, QStringLiteral("3"), QStringLiteral("after"), QStringLiteral("MDL_Test"));
        const QStringList after = logLines(QStringLiteral("Log.log"));
        QCOMPARE(after.size(), before.size() + 1);
        QCOMPARE(after.mid(0, before.size()), before);
        // Field 3 is the description, so this shows the line after the failed one is the new one.
        QCOMPARE(after.last().split(QLatin1Char('\t')).value(3), QStringLiteral("after"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("situation");
        // An empty sentence means the situation must show no message at all.
        QTest::addColumn<QString>("sentence"); // the last message shown; empty when none
        // Message box type of the shown message; -1 only in rows that show nothing.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        // Number of error windows, counted from the recorder's error headlines.
        QTest::addColumn<int>("errorWindows");
        QTest::addColumn<int>("logLinesAdded");
        QTest::addColumn<int>("errorLinesAdded");
        const QString active = QStringLiteral("ثبت نامه وارده"), main = QStringLiteral("پنجره اصلي"),
                      velor = QStringLiteral("Velor"), error = QStringLiteral("خطا");
        // Every situation runs once on each engine, and the expected results are the same for
        // both.
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            // Everyday failures: one sentence, one line in Log.log, nothing in Error.log.
            QTest::addRow("%s duplicate key", e)
                << en << QStringLiteral("duplicate key") << Sentence::Duplicate << 0 << velor << 0 << 1 << 0;
            QTest::addRow("%s in use on delete", e)
                << en << QStringLiteral("in use on delete") << Sentence::InUse << 0 << main << 0 << 1 << 0;
            QTest::addRow("%s missing reference on insert", e)
                << en << QStringLiteral("missing reference on insert") << Sentence::MissingCode << 0 << active
                << 0 << 1 << 0;
            // An edit that points at nothing is told, not swallowed.
            QTest::addRow("%s missing reference on update", e)
                << en << QStringLiteral("missing reference on update") << Sentence::MissingCode << 0 << velor
                << 0 << 1 << 0;
            QTest::addRow("%s referenced key changed", e) << en << QStringLiteral("referenced key changed")
                                                          << Sentence::InUse << 0 << active << 0 << 1 << 0;
            // Creating the database fails first (error window), then the open says what it means.
            QTest::addRow("%s database missing", e) << en << QStringLiteral("database missing")
                                                    << Sentence::DatabaseMissing << 0 << velor << 1 << 2 << 1;
            // The attempt to open the connection again is logged before the failure.
            QTest::addRow("%s connection lost", e) << en << QStringLiteral("connection lost")
                                                   << Sentence::ConnectionLost << 4 << error << 0 << 2 << 1;
            // The reconnect succeeds, so the user is asked to save again; the attempt and the
            // failure still give two log lines.
            QTest::addRow("%s connection restored", e) << en << QStringLiteral("connection restored")
                                                       << Sentence::SaveAgain << 1 << error << 0 << 2 << 1;
            // No sentence, type -1 and no title: the failure appears only as an error window.
            QTest::addRow("%s other", e)
                << en << QStringLiteral("other") << QString() << -1 << QString() << 1 << 1 << 1;
        }
    }
    void failures()
    {
        QFETCH(QString, engine);
        QFETCH(QString, situation);
        QFETCH(QString, sentence);
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(int, errorWindows);
        QFETCH(int, logLinesAdded);
        QFETCH(int, errorLinesAdded);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(seedLookups());
        QVERIFY(addIncomingLetter(1));

        // Counted before provoking, so only lines the failure adds are compared.
        const int logBefore = logLines(QStringLiteral("Log.log")).size();
        const int errorBefore = logLines(QStringLiteral("Error.log")).size();
        // Made after setup, so only messages from the provoked failure are recorded.
        MessageRecorder r;
        QVERIFY(provoke(situation, engine));

        // The first recorded message in the delete case is the confirmation question.
        const QList<ShownMessage> shown = situation == QLatin1String("in use on delete")
                                              ? r.messages.mid(1)
                                              : r.messages; // after "delete?"
        if (sentence.isEmpty()) {
            QCOMPARE(shown.size(), 0);
        } else {
            QCOMPARE(shown.size(), 1);
            // A line under the sentence may name the file or database.
            QCOMPARE(shown.constFirst().prompt.section(QLatin1Char('\n'), 0, 0), sentence);
            QCOMPARE(shown.constFirst().type, type);
            QCOMPARE(shown.constFirst().title, title);
        }
        const QStringList log = logLines(QStringLiteral("Log.log")).mid(logBefore);
        const QStringList errors = logLines(QStringLiteral("Error.log")).mid(errorBefore);
        QCOMPARE(r.errorHeadlines.size(), errorWindows);
        QCOMPARE(log.size(), logLinesAdded);
        QCOMPARE(errors.size(), errorLinesAdded);

        // Log.log: number, date, time, description, procedure, an empty field.
        QStringList logged; // "number procedure" of each failure
        // Each added Log.log line must have six tab-separated fields, the last one empty and the
        // procedure starting with MDL_.
        for (const QString &line : log) {
            const QStringList f = line.split(QLatin1Char('\t'));
            QCOMPARE(f.size(), 6);
            QVERIFY(!f.at(0).isEmpty());
            // Start-up has not worked out today's date here: the logger does it itself.
            QVERIFY(Session::today.isEmpty());
            // Year 13xx or 14xx, month 01 to 12, day of two digits starting with 0 to 3; the date
            // is printed in the message if it does not match.
            QVERIFY2(QRegularExpression(QStringLiteral("^1[34]\\d\\d/(0[1-9]|1[0-2])/[0-3]\\d$"))
                         .match(f.at(1))
                         .hasMatch(),
                     qPrintable(f.at(1)));
            QVERIFY(!f.at(2).isEmpty());
            QVERIFY(f.at(4).startsWith(QStringLiteral("MDL_")));
            QCOMPARE(f.at(5), QString());
            logged << f.at(0) + QLatin1Char(' ') + f.at(4);
        }
        // lastFailureNumber must match the number of the last line written, the failure itself.
        QCOMPARE(lastFailureNumber, log.constLast().section(QLatin1Char('\t'), 0, 0));
        // A statement on a closed connection never reached SQLite, which then has nothing to say.
        if (!(engine == QLatin1String("sqlite") && situation.startsWith(QLatin1String("connection"))))
            QVERIFY(!log.constLast().section(QLatin1Char('\t'), 3, 3).isEmpty());
        // Error.log repeats a logged failure with the form's caption; the window shows its number.
        QStringList errorNumbers;
        // Every Error.log line repeats a Log.log line with the same number and procedure.
        for (const QString &line : errors) {
            const QStringList f = line.split(QLatin1Char('\t'));
            QCOMPARE(f.size(), 6);
            QVERIFY(logged.contains(f.at(0) + QLatin1Char(' ') + f.at(4)));
            errorNumbers << f.at(0);
        }
        // A headline's text after the prefix is the failure number, which must appear in
        // Error.log.
        for (const QString &headline : r.errorHeadlines)
            QVERIFY(errorNumbers.contains(headline.section(QStringLiteral("خطاي شماره "), 1)));
        // No password reaches a log or the error window.
        const QString everything = logLines(QStringLiteral("Log.log")).join(QLatin1Char('\n')) +
                                   logLines(QStringLiteral("Error.log")).join(QLatin1Char('\n')) +
                                   r.errorDetails.join(QLatin1Char('\n'));
        // The whole of both logs and all error window details are searched, not only the added
        // lines; an unset server password is skipped.
        for (const QString &secret :
             {qEnvironmentVariable("VELOR_TEST_PG_PASSWORD"), UserWithoutCreatePassword})
            QVERIFY(secret.isEmpty() || !everything.contains(secret));
    }

    void missingComponentAsksToReinstallAndClosesTheForm()
    {
        QObject form;
        form.setProperty("windowTitle", QStringLiteral("ثبت نامه صادره"));
        QList<QObject *> closed;
        QStringList order;
        MessageRecorder r;
        // The hook records which form would be closed instead of closing it.
        uiHooks().closeForm = [&](QObject *f) { closed << f; };
        const int errorsBefore = logLines(QStringLiteral("Error.log")).size();
        reportFailure(&form, QStringLiteral("429"), QStringLiteral("Qt SQL driver QPSQL is not installed"),
                      QStringLiteral("MDL_Open_Connection"), FailureKind::MissingComponent);
        // Reset at once, because the hook captures locals by reference that end with this test.
        uiHooks().closeForm = nullptr;
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, Sentence::Reinstall);
        QCOMPARE(r.messages.constFirst().type, 4);
        QCOMPARE(r.messages.constFirst().title, QStringLiteral("خطا"));
        QCOMPARE(r.errorHeadlines, QStringList{QStringLiteral("خطاي شماره 429")});
        // The details hold the number and the sending procedure, separated by CR LF.
        QVERIFY(r.errorDetails.constFirst().contains(QStringLiteral("ErrorNumber : 429\r\n")));
        QVERIFY(r.errorDetails.constFirst().contains(QStringLiteral("ErrSender : MDL_Open_Connection")));
        QCOMPARE(closed, QList<QObject *>{&form});
        const QStringList errors = logLines(QStringLiteral("Error.log")).mid(errorsBefore);
        QCOMPARE(errors.size(), 1);
        // Field 5 of the Error.log line holds the caption of the form that failed.
        QCOMPARE(errors.constFirst().section(QLatin1Char('\t'), 5), QStringLiteral("ثبت نامه صادره"));
    }

    void logFolderIsMadeAgainAndSecretsStayOut()
    {
        // The log folder is removed so the first report must make it again.
        QVERIFY(QDir(Session::logFolder).removeRecursively());
        // The session password is set to the same text found inside the description, so it must be
        // kept out by every writer.
        Session::sqlPassword = QStringLiteral("s3cret-Pass");
        MessageRecorder r;
        reportFailure(
            nullptr, QStringLiteral("08001"),
            QStringLiteral("could not connect: host=db user=sa password=s3cret-Pass; PWD='x y'\nsecond line"),
            QStringLiteral("MDL_Open_Connection"));
        const QStringList log = logLines(QStringLiteral("Log.log"));
        QCOMPARE(log.size(), 1);
        const QString all = log.join(QLatin1Char('\n')) +
                            logLines(QStringLiteral("Error.log")).join(QLatin1Char('\n')) +
                            r.errorDetails.join(QLatin1Char('\n')) + lastFailureDescription;
        QVERIFY(!all.contains(QStringLiteral("s3cret")));
        QVERIFY(!all.contains(QStringLiteral("x y")));
        // One failure, one line, however many lines its description had.
        QVERIFY(log.constFirst().contains(QStringLiteral("second line")));
        QCOMPARE(logLines(QStringLiteral("Error.log")).size(), 1);

        // A log that cannot be written stops nothing: the user is still told.
        QVERIFY(QDir(Session::logFolder).removeRecursively());
        // A file at the folder's path, without its trailing separator, makes the log folder
        // impossible to create.
        QFile blocker(QDir::fromNativeSeparators(Session::logFolder).chopped(1));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        r.clear();
        reportFailure(nullptr, QStringLiteral("1555"), QStringLiteral("UNIQUE constraint failed"),
                      QStringLiteral("MDL_Command_Recordset"), FailureKind::DuplicateKey);
        // Logging failed, yet the message box is still shown.
        QCOMPARE(r.messages.size(), 1);
        // Removed before resetSession, so nothing left behind blocks the log folder in later
        // tests.
        QVERIFY(blocker.remove());
        resetSession();
    }

    void notices_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("address") << QStringLiteral("127.0.0.1");
        // A name is looked up once, without blocking; notices sent meanwhile follow.
        QTest::newRow("name") << QStringLiteral("localhost");
    }
    void notices()
    {
        QFETCH(QString, server);
        QUdpSocket listener;
        // Port 0 lets the system choose a free port, which the notices are then sent to.
        QVERIFY(listener.bind(QHostAddress::LocalHost, 0));
        setNoticePort(listener.localPort());
        Session::serverHost = server;
        Session::localHost = QStringLiteral("WS-7");
        CurrentUser::name = QStringLiteral("مدير سيستم");
        // Fixed values make the notice text exact for the comparison below.
        Session::today = QStringLiteral("1405/01/02");

        // The first notice sent carries number 1; the failure report sends the second, numbered 2.
        sendNotice(1, QStringLiteral("ثبت نامه وارده"));
        MessageRecorder r;
        reportFailure(&m_active, QStringLiteral("42P01"),
                      QStringLiteral("relation \"no_such\" does not exist"),
                      QStringLiteral("MDL_Open_Recordset"));

        QStringList received;
        // The lambda drains every waiting datagram on each try, and is tried again until two have
        // arrived or 5000 ms pass.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                while (listener.hasPendingDatagrams())
                    received << QString::fromUtf8(listener.receiveDatagram().data());
                return received.size() >= 2;
            }(),
            5000);
        QCOMPARE(received.at(0), QStringLiteral("1(WS-7\\مدير سيستم) :  Date = 1405/01/02 [ثبت نامه وارده]"));
        // The failure notice carries the code, the procedure in braces and the description.
        QCOMPARE(received.at(1),
                 QStringLiteral("2(WS-7\\مدير سيستم) :  Date = 1405/01/02 [42P01 {MDL_Open_Recordset}: "
                                "relation \"no_such\" does not exist]"));
        resetSession();
    }
};

QTEST_MAIN(tst_errors)
#include "tst_errors.moc"
