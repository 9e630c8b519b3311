// The command line: how it is cut into arguments, and the backup without windows run as
// cron would run it, through the real program, with its exit codes and log lines.

#include "BackupFile.h"
#include "CommandLine.h"
#include "Connection.h"
#include "DataAccess.h"
#include "Paths.h"
#include "RestartTicket.h"
#include "Rights.h"
#include "Session.h"
#include "SettingsFile.h"
#include "StartupSequence.h"
#include "StartupUi.h"
#include "TestData.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString FixedDatabase = QStringLiteral("E_Tamsik");

// Turns each UTF-8 literal into a QString, in order, so that data rows can write argument lists
// briefly; an empty brace list gives an empty list.
QStringList words(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromUtf8(t);
    return list;
}

// The backup test starts this built program as a separate process, so its exit codes, standard
// error and log lines come from the program's own start-up rather than from code linked into this
// test.
QString programPath()
{
    return qEnvironmentVariable("VELOR_TEST_BUILD_DIR") + QStringLiteral("/bin/velor");
}

// What the switches asked of the windows.
class RecordingUi : public StartupUi
{
public:
    // Each window request is appended in call order, and switches compares the whole list, so a
    // request that is missing, extra or repeated fails the row.
    QStringList asked;
    // Refuses and records nothing, so a row that reached the server settings would show it only
    // through the result, not through asked.
    bool askServerSettings() override { return false; }
    // Records the request and refuses it, which is why the row that restores without a login ends
    // with End and nobody logged in.
    bool logIn() override
    {
        asked << QStringLiteral("login");
        return false;
    }
    void showMainWindow() override {}
    // Only the fact of the request is recorded; the help text itself is checked separately in
    // helpListsEverySwitch.
    void showHelp(const QString &) override { asked << QStringLiteral("help"); }
    void showRestoreWindow(const QString &databaseName, const QString &file) override
    {
        // The row that restores in maintenance mode passes " E_Tamsik " with blanks around it but
        // expects "restore E_Tamsik /b/x.BAK", so the fields reach this window already trimmed.
        asked << QStringLiteral("restore ") + databaseName + QLatin1Char(' ') + file;
    }
};

// Users 7 (backup and restore rights) and 8 (none) in the open database.
bool addTheUsers()
{
    setPasswordHashForTests(true);
    // catalogueCode is looked up just below, so the catalogue is loaded before the users are
    // added.
    loadCatalogue();
    // Deleting codes 7 and 8 first lets this run on a database that already holds them, so addUser
    // never meets a duplicate code.
    execCommand(QStringLiteral("DELETE FROM PUser WHERE Code_U IN (7, 8)"), {});
    // Both additions must return a positive value; because && stops at the first failure, user 8
    // is not added if user 7 failed.
    return addUser(7, QStringLiteral("مدير"), QStringLiteral("pass7word"),
                   {catalogueCode(QStringLiteral("MD_Back_Data")),
                    catalogueCode(QStringLiteral("MD_Restore_Data"))}) > 0 &&
           addUser(8, QStringLiteral("منشي"), QStringLiteral("pass8word"), {}) > 0;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("argv");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one argument with commas")
            << QStringList{QStringLiteral("/U,5,secret")} << words({"/U", "5", "secret"});
        // The three shell words are joined with blanks into "/U, 5, my secret" and then cut at the
        // commas, so the blank that followed each comma stays at the front of the next field.
        QTest::newRow("shell words joined by blanks")
            << words({"/U,", "5,", "my secret"}) << words({"/U", " 5", " my secret"});
        // With no comma the joined text "/U 5 secret" is never cut, so the whole line comes back
        // as one field.
        QTest::newRow("blanks only: one argument") << words({"/U", "5", "secret"}) << words({"/U 5 secret"});
        // A tab cuts the text as a comma does: "/X\t52603" gives two fields.
        QTest::newRow("tabs separate") << QStringList{QStringLiteral("/X\t52603")} << words({"/X", "52603"});
        // Cutting ",,/H,," gives empty fields before and after "/H", and only the non-empty one is
        // returned.
        QTest::newRow("empty fields vanish") << QStringList{QStringLiteral(",,/H,,")} << words({"/H"});
        // Twelve fields go in and only the first ten come out, so commandArguments reads at most
        // ten arguments.
        QTest::newRow("eleventh is never read") << QStringList{QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12")}
                                                << words({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    }
    void arguments()
    {
        QFETCH(QStringList, argv);
        QFETCH(QStringList, expected);
        QCOMPARE(commandArguments(argv), expected);
    }

    void windowlessOnlyForBackup_data()
    {
        QTest::addColumn<QStringList>("argv");
        QTest::addColumn<bool>("windowless");
        // The backup switch after the maintenance pair makes the start windowless.
        QTest::newRow("backup") << words({"/X,52603,/B,/tmp/x.BAK"}) << true;
        // A dash instead of a slash and a lower-case letter still count as the backup switch, and
        // the lone "," word only adds an empty field.
        QTest::newRow("lower case") << words({"-b", ",", "/tmp/x.BAK"}) << true;
        // Help comes first, so the start keeps its windows even though /B follows.
        QTest::newRow("help first") << words({"/h,/B,x"}) << false;
        QTest::newRow("login only") << words({"/U,1,2"}) << false;
        // Only the whole field "/B" counts; a word that merely begins with it does not.
        QTest::newRow("B inside a word") << words({"/Backup"}) << false;
    }
    void windowlessOnlyForBackup()
    {
        QFETCH(QStringList, argv);
        QFETCH(bool, windowless);
        QCOMPARE(isWindowlessBackup(argv), windowless);
    }

    void switches_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("argv");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("userCode"); // logged in afterwards; -1: nobody
        QTest::addColumn<QStringList>("asked");
        // The enum values are cast to int so that they fit the int column, and switches casts the
        // actual result the same way before comparing.
        const int cont = int(CommandLineResult::Continue), end = int(CommandLineResult::End),
                  done = int(CommandLineResult::Done), restore = int(CommandLineResult::RestoreStarted);
        // Every case runs once against each engine, with the engine name in the row title.
        for (const char *engine : {"sqlite", "psql"}) {
            const QString e = QString::fromLatin1(engine);
            // A well-formed login pair lets the start go on with user 7 logged in.
            QTest::addRow("%s, fast login", engine)
                << e << words({"/U,7,pass7word"}) << cont << 7 << QStringList();
            // Separate shell words joined with blanks and no commas form one unknown field, so the
            // start goes on with nobody logged in and no window asked for.
            QTest::addRow("%s, blanks: no switch", engine)
                << e << words({"/U", "7", "pass7word"}) << cont << -1 << QStringList();
            // The lower-case switch is still read, and a wrong password ends the start.
            QTest::addRow("%s, wrong password ends", engine)
                << e << words({"/u,7,wrong"}) << end << -1 << QStringList();
            // A user code that is not a number ends the start just as a wrong password does.
            QTest::addRow("%s, code not a number ends", engine)
                << e << words({"/U,x7,pass7word"}) << end << -1 << QStringList();
            // Help before everything gives Done without trying the login that follows, so nobody
            // is logged in.
            QTest::addRow("%s, help before all", engine)
                << e << words({"/h,/U,7,pass7word"}) << done << -1 << words({"help"});
            // An unaccepted maintenance code neither ends the start nor logs anyone in.
            QTest::addRow("%s, wrong maintenance code", engine)
                << e << words({"/X,11111"}) << cont << -1 << QStringList();
            // The dash form with a blank before the code still enters maintenance mode, which
            // shows up as user code 1, and switches then expects fullRights.
            QTest::addRow("%s, maintenance mode", engine)
                << e << words({"-x, 52603"}) << cont << 1 << QStringList();
            // A restore without a login first asks for the login window; RecordingUi refuses it,
            // so the result is End.
            QTest::addRow("%s, restore asks a login", engine)
                << e << words({"/R,E_Tamsik,/b/x.BAK"}) << end << -1 << words({"login"});
            QTest::addRow("%s, restore in maintenance mode", engine)
                << e << words({"/X,52603,/R, E_Tamsik , /b/x.BAK"}) << restore << 1
                << words({"restore E_Tamsik /b/x.BAK"});
            // User 7 holds the restore right, so the restore window opens and the user stays
            // logged in.
            QTest::addRow("%s, restore by a user with the right", engine)
                << e << words({"/U,7,pass7word,/R,E_Tamsik,/b/x.BAK"}) << restore << 7
                << words({"restore E_Tamsik /b/x.BAK"});
            // User 8 logs in but lacks the right, so the start ends without any restore window.
            QTest::addRow("%s, restore refused without the right", engine)
                << e << words({"/U,8,pass8word,/R,E_Tamsik,/b/x.BAK"}) << end << 8 << QStringList();
        }
    }
    void switches()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, argv);
        QFETCH(int, result);
        QFETCH(int, userCode);
        QFETCH(QStringList, asked);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        MessageRecorder quiet;
        QVERIFY(addTheUsers());
        // CurrentUser and Session are static and outlive a row, so the user and fullRights are
        // reset before each call to give every row the same start.
        resetCurrentUser();
        Session::fullRights = false;
        RecordingUi ui;
        QCOMPARE(int(handleCommandLine(argv, ui)), result);
        QCOMPARE(ui.asked, asked);
        QCOMPARE(CurrentUser::loggedIn ? int(CurrentUser::code) : -1, userCode);
        // Only the maintenance rows, which log in as code 1, may leave fullRights set.
        QCOMPARE(Session::fullRights, userCode == 1);
        dropTestDatabase();
    }

    // After a restore the program starts again as the same user, with no password anywhere:
    // a single-use ticket whose secret travels in the environment.
    void restartTicket_data() { addEngineRows(); }
    void restartTicket()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        MessageRecorder quiet;
        QVERIFY(addTheUsers());
        resetCurrentUser();
        // The ticket records whoever is current, so user 7 is loaded before writing it and reset
        // afterwards, and the resume has to bring them back.
        QVERIFY(loadUser(7));
        const QString secret = writeRestartTicket();
        QVERIFY(!secret.isEmpty());
        resetCurrentUser();

        // A wrong secret logs nobody in, and spends the ticket.
        qputenv(RestartTicketVariable, "0123");
        QVERIFY(!resumeFromRestartTicket());
        QVERIFY(!CurrentUser::loggedIn);
        // The secret that was valid before is now refused, because the failed attempt above used
        // up its ticket.
        qputenv(RestartTicketVariable, secret.toLatin1());
        QVERIFY(!resumeFromRestartTicket());
        QVERIFY(loadUser(7));
        // A fresh ticket is written for user 7, and its secret is the one that must work once.
        const QString good = writeRestartTicket();
        resetCurrentUser();
        qputenv(RestartTicketVariable, good.toLatin1());
        QVERIFY(resumeFromRestartTicket());
        QCOMPARE(CurrentUser::code, 7);
        // A successful resume also removes the variable from this process's environment.
        QVERIFY(qEnvironmentVariableIsEmpty(RestartTicketVariable));
        // Once only.
        resetCurrentUser();
        qputenv(RestartTicketVariable, good.toLatin1());
        QVERIFY(!resumeFromRestartTicket());
        QVERIFY(!CurrentUser::loggedIn);

        // The maintenance mode comes back as the maintenance mode.
        Session::fullRights = true;
        CurrentUser::loggedIn = true;
        CurrentUser::id = -1;
        CurrentUser::code = 1;
        const QString maintenance = writeRestartTicket();
        resetCurrentUser();
        Session::fullRights = false;
        qputenv(RestartTicketVariable, maintenance.toLatin1());
        QVERIFY(resumeFromRestartTicket());
        QVERIFY(Session::fullRights);
        // These static values are cleared so the tests that follow do not start with this test's
        // login.
        Session::fullRights = false;
        resetCurrentUser();
        dropTestDatabase();
    }

    void helpListsEverySwitch()
    {
        const QString help = commandLineHelp();
        for (const char *sw :
             {"/H", "/U, Username, Pasword", "/R, Database Name, BackUp File Dir", "/B, BackUp File"})
            QVERIFY2(help.contains(QLatin1String(sw)), sw);
        QVERIFY(help.endsWith(QStringLiteral("\r\n")));
    }

    // "velor /X,code,/B,file" from a script: no display, exit code 0 only when the backup
    // file is there, a line in the log either way, and the password never in the log.
    void backupWithoutWindows_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<int>("exitCode");
        for (const char *engine : {"sqlite", "psql"}) {
            const QString e = QString::fromLatin1(engine);
            // Exit code 0 is expected only for the accepted maintenance code and for a user
            // holding the backup right.
            QTest::addRow("%s, maintenance code", engine) << e << QStringLiteral("/X,52603") << 0;
            QTest::addRow("%s, user with the right", engine) << e << QStringLiteral("/U,7,pass7word") << 0;
            // A login that fails, or a user without the backup right, ends with exit code 2.
            QTest::addRow("%s, user without it", engine) << e << QStringLiteral("/U,8,pass8word") << 2;
            QTest::addRow("%s, wrong password", engine) << e << QStringLiteral("/U,7,wrong") << 2;
            QTest::addRow("%s, wrong code", engine) << e << QStringLiteral("/X,11111") << 2;
            // The ",missing" marker is not a switch; the test strips it and points the backup into
            // a folder that does not exist, which must give exit code 1.
            QTest::addRow("%s, folder missing", engine) << e << QStringLiteral("/X,52603,missing") << 1;
        }
    }
    void backupWithoutWindows()
    {
        QFETCH(QString, engine);
        QFETCH(QString, switches);
        QFETCH(int, exitCode);
        QString why;
        // Only the engine is chosen here; the database itself is opened under the program's fixed
        // name below.
        REQUIRE(selectEngine(engine, &why), why);
        // The program's own database name: what a start without arguments opens.
        Session::databaseName = FixedDatabase;
        MessageRecorder quiet;
        REQUIRE(openMainConnection(Session::databaseName, Session::serverName, Session::sqlUser,
                                   Session::sqlPassword, QStringLiteral("\\"), Session::databaseName),
                QStringLiteral("database"));
        setPasswordHashForTests(true);
        loadCatalogue();
        execCommand(QStringLiteral("DELETE FROM PUser WHERE Code_U IN (7, 8)"), {});
        // Unlike addTheUsers, user 7 gets only the backup right, which is all this test needs.
        QVERIFY(addUser(7, QStringLiteral("مدير"), QStringLiteral("pass7word"),
                        {catalogueCode(QStringLiteral("MD_Back_Data"))}) > 0);
        QVERIFY(addUser(8, QStringLiteral("منشي"), QStringLiteral("pass8word"), {}) > 0);
        // The connection is closed before the settings file is written and the program is started.
        closeMainConnection();

        // Written so that the started program connects with the same engine, server, login and
        // data folder as this test.
        SettingFile settings;
        settings.engine = Session::engine;
        settings.server = Session::serverName;
        settings.user = Session::sqlUser;
        settings.password = Session::sqlPassword;
        settings.dataPath = Session::dataFolder;
        REQUIRE(writeSettingFile(settingFilePath(), settings, &why), why);

        QTemporaryDir dir;
        QString file = dir.filePath(QStringLiteral("nightly.BAK"));
        QString line = switches;
        // For example "/X,52603,missing" loses its last 8 characters, ",missing", and becomes
        // "/X,52603", while the file moves into a folder that does not exist.
        if (line.endsWith(QLatin1String(",missing"))) {
            line.chop(8);
            file = dir.filePath(QStringLiteral("no/such/folder/nightly.BAK"));
        }
        // As a shell passes "velor /X,52603, /B, FILE": separate words, joined again.
        const QStringList argv{line + QLatin1Char(','), QStringLiteral("/B,"), file};
        // Only lines added after this count are checked below, so older runs' lines in Log.log
        // cannot satisfy or fail the row.
        const int logBefore = int(logLines(QStringLiteral("Log.log")).size());
        QProcess velor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELOR_HOME"), testHome());
        // No display at all, as under cron.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        velor.setProcessEnvironment(env);
        velor.start(programPath(), argv);
        // The wait is at most two minutes; standard error is read after it so that a failed
        // comparison can show what the program said.
        QVERIFY2(velor.waitForFinished(120000), qPrintable(velor.errorString()));
        const QString said = QString::fromLocal8Bit(velor.readAllStandardError());
        QCOMPARE(velor.exitStatus(), QProcess::NormalExit);
        QVERIFY2(velor.exitCode() == exitCode,
                 qPrintable(QString::number(velor.exitCode()) + QLatin1Char(' ') + said));
        // The backup file must exist exactly when the exit code is 0, so a failure must not leave
        // a partial file behind.
        QCOMPARE(QFileInfo::exists(file), exitCode == 0);
        if (exitCode == 0)
            QCOMPARE(recogniseBackupFile(file),
                     engine == QLatin1String("sqlite") ? BackupKind::SqliteBackup : BackupKind::PsqlBackup);
        const QStringList log = logLines(QStringLiteral("Log.log")).mid(logBefore);
        // At least one new line must carry the command-line marker, whether the run succeeded or
        // failed.
        QVERIFY2(std::any_of(log.cbegin(), log.cend(),
                             [](const QString &l) { return l.contains(QLatin1String("MDL_Command_Line")); }),
                 qPrintable(log.join(QLatin1Char('\n'))));
        for (const QString &l : log)
            QVERIFY(!l.contains(QLatin1String("pass7word")) && !l.contains(QLatin1String("pass8word")));
        // The fixed database was created outside the test database helpers, so it is removed here
        // in the way each engine stores it.
        if (engine == QLatin1String("psql"))
            dropPsqlDatabase(FixedDatabase);
        else
            QFile::remove(sqliteFilePath(FixedDatabase));
    }
};

// QTEST_MAIN supplies main, which builds the application object and runs every private slot in
// order.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
