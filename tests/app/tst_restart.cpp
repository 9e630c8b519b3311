// The restart after a restore, through the real program on a private X server: started as
// "velor /U,7,password,/R,E_Tamsik,file", its restore window restores the backup; closing
// the window starts the program again, with nothing but its own path on the command line,
// and the new process logs user 7 in by its ticket, on the restored database.

#include "BackupJob.h"
#include "Connection.h"
#include "DataAccess.h"
#include "Paths.h"
#include "RealXServer.h"
#include "Rights.h"
#include "Session.h"
#include "SettingsFile.h"
#include "TestData.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString xServerProblem;
const QString FixedDatabase = QStringLiteral("E_Tamsik");
const QString Password = QStringLiteral("pass7word");

QString programPath()
{
    return QFileInfo(qEnvironmentVariable("VELOR_TEST_BUILD_DIR") + QStringLiteral("/bin/velor"))
        .canonicalFilePath();
}

QByteArray procFile(qint64 pid, const char *name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of the program that this process adopted: the restart detaches it from the program
// that started it, and this process is the subreaper of everything it starts.
qint64 adoptedProgram()
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks, the fields after it do not.
        const QByteArray stat = procFile(pid, "stat");
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == ::getpid() &&
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == programPath())
            return pid;
    }
    return 0;
}

// Visible windows of a process on the private server (Qt names its windows' process).
QString visibleWindow(qint64 pid)
{
    return RealXServer::xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--pid"), QString::number(pid)})
        .section(QLatin1Char('\n'), -1);
}

bool pressKeys(const QString &window, const QStringList &keys)
{
    QString why;
    // No window manager: the X focus is given to the window directly.
    if (!RealXServer::xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, &why) ||
        !RealXServer::xdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + keys,
            &why)) {
        qWarning().noquote() << why;
        return false;
    }
    return true;
}

// Whether a line of the log after its first `from` lines holds `text`.
bool logSays(const QString &text, int from = 0)
{
    const QStringList lines = logLines(QStringLiteral("Log.log")).mid(from);
    return std::any_of(lines.cbegin(), lines.cend(), [&text](const QString &l) { return l.contains(text); });
}

QString subject()
{
    return queryValue(QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = 1"), {}).toString();
}

int ticketLogins(int userId)
{
    return queryValue(QStringLiteral("SELECT COUNT(*) FROM sysUse WHERE ID_U = ? AND Noe = 1"), {userId})
        .toInt();
}

bool openFixedDatabase(bool create)
{
    return openMainConnection(Session::databaseName, Session::serverName, Session::sqlUser,
                              Session::sqlPassword, QStringLiteral("\\"), Session::databaseName, create);
}

void removeFixedDatabase()
{
    closeMainConnection();
    if (Session::engine == Engine::Psql)
        dropPsqlDatabase(FixedDatabase);
    else
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(sqliteFilePath(FixedDatabase) + QLatin1String(suffix));
}

// Ends and reaps the restarted program whatever the test's outcome.
struct AdoptedProgram
{
    qint64 pid = 0;
    ~AdoptedProgram()
    {
        if (pid > 0) {
            ::kill(pid_t(pid), SIGTERM);
            ::waitpid(pid_t(pid), nullptr, 0);
        }
    }
};

} // namespace

class TestRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!xServerProblem.isEmpty())
            QFAIL(qPrintable(xServerProblem));
        initTestEnvironment();
        QVERIFY(QFileInfo(programPath()).isExecutable());
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void cleanup() { removeFixedDatabase(); }

    void restoreWindowClosesIntoALoggedInProgram_data() { addEngineRows(); }
    void restoreWindowClosesIntoALoggedInProgram()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(selectEngine(engine, &why), why);
        // What a start without arguments opens: the program's own database name.
        Session::databaseName = FixedDatabase;
        MessageRecorder quiet;
        removeFixedDatabase();
        REQUIRE(openFixedDatabase(true), QStringLiteral("database"));
        setPasswordHashForTests(true);
        loadCatalogue();
        const int userId =
            addUser(7, QStringLiteral("مدير"), Password, {catalogueCode(QStringLiteral("MD_Restore_Data"))});
        QVERIFY(userId > 0);
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (1, ?)"),
                            {QStringLiteral("قرارداد")}));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("before.BAK"));
        {
            BackupJob backup(testDatabaseSettings());
            backup.startBackup(file);
            QVERIFY2(backup.waitForFinished(), qPrintable(backup.failureDetail()));
        }
        QVERIFY(execCommand(QStringLiteral("UPDATE Ds_Mozo SET Name_D_Mozo = ?"), {QStringLiteral("تغيير")}));
        // The program must find the database free to put the restored one in its place.
        closeMainConnection();

        SettingFile settings;
        settings.engine = Session::engine;
        settings.server = Session::serverName;
        settings.user = Session::sqlUser;
        settings.password = Session::sqlPassword;
        settings.dataPath = Session::dataFolder;
        REQUIRE(writeSettingFile(settingFilePath(), settings, &why), why);

        const int logBefore = int(logLines(QStringLiteral("Log.log")).size());
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELOR_HOME"), testHome());
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(programPath(), {QStringLiteral("/U,7,") + Password + QStringLiteral(",/R,") +
                                    FixedDatabase + QLatin1Char(',') + file});
        QVERIFY2(first.waitForStarted(30000), qPrintable(first.errorString()));

        // The restore window, the process's only window: Tab to "بازيابي", Enter.
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(first.state() != QProcess::Running ||
                                     !(window = visibleWindow(first.processId())).isEmpty(),
                                 120000);
        QVERIFY2(!window.isEmpty(), "the restore window did not appear");
        QVERIFY(pressKeys(window, {QStringLiteral("Tab"), QStringLiteral("Return")}));
        QTRY_VERIFY_WITH_TIMEOUT(logSays(QStringLiteral("Database restored from "), logBefore), 120000);
        // F12 closes it, and closing starts the program again.
        QVERIFY(pressKeys(window, {QStringLiteral("F12")}));
        QVERIFY2(first.waitForFinished(120000), "the program did not end after its restore window closed");
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);

        AdoptedProgram again;
        QTRY_VERIFY_WITH_TIMEOUT((again.pid = adoptedProgram()) > 0, 60000);
        // It logs user 7 in by the ticket (nobody types a password) on the restored database, and
        // shows its main window.
        REQUIRE(openFixedDatabase(false), QStringLiteral("the restored database"));
        QCOMPARE(subject(), QStringLiteral("قرارداد"));
        QTRY_COMPARE_WITH_TIMEOUT(ticketLogins(userId), 1, 120000);
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWindow(again.pid).isEmpty(), 60000);
        // Its command line (read once it runs the program, not the copy before the exec) is the
        // program's path alone: no user, no password.
        const QList<QByteArray> argv = procFile(again.pid, "cmdline").split('\0');
        QCOMPARE(argv.size(), 2); // the path and the empty field after its final NUL
        QCOMPARE(QFileInfo(QString::fromLocal8Bit(argv.first())).canonicalFilePath(), programPath());
        QVERIFY(!procFile(again.pid, "environ").contains(Password.toLatin1()));
        QVERIFY(!logSays(Password));
    }
};

int main(int argc, char **argv)
{
    RealXServer server;
    if (!server.start(&xServerProblem))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    TestRestart test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_restart.moc"
