// The machine-wide settings as several users and several programs meet them: the machine
// file is the authority over the master pair and the keys, a user's own file only fills its
// gaps, and programs starting together agree on one key. Where the test runs as root, the
// ordinary user is a child process that has given up root (uid 65534), since root may
// write any file.
#include "Cipher.h"
#include "ErrorReporter.h"
#include "MachineSettings.h"
#include "MasterSecrets.h"
#include "Rights.h"
#include "Session.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;

// A folder every user may read and enter, with the test program copied into it.
struct SharedFolder
{
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/velor-machine-XXXXXX")};
    QString program;
    SharedFolder()
    {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup);
        program = dir.filePath(QStringLiteral("probe"));
        QFile::copy(QCoreApplication::applicationFilePath(), program);
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadOther | QFileDevice::ExeOther |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};

void writeIni(const QString &file, const QList<std::pair<QString, QString>> &values)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings s(file, QSettings::IniFormat);
    for (const auto &[key, value] : values)
        s.setValue(QStringLiteral("Velor/") + key, value);
    s.sync();
}

// Runs this program in probe mode as `uid`; its standard output, or a failure text.
QString probe(const SharedFolder &folder, const QStringList &arguments, const QProcessEnvironment &env,
              uid_t uid, bool *ok)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (uid != ::getuid())
        p.setChildProcessModifier([uid] {
            if (::setgid(uid) != 0 || ::setuid(uid) != 0)
                ::_exit(97);
        });
    p.start(folder.program, QStringList{QStringLiteral("--probe")} + arguments);
    *ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(p.readAllStandardError());
}

// Probe mode: what a program started with these files sees.
int runProbe(const QStringList &args)
{
    setPasswordHashForTests(true);
    const QString what = args.value(0);
    if (what == QLatin1String("master")) {
        // store, default pair accepted, administrator's pair accepted, the user file's login
        const char *stores[] = {"machine", "machine-read-only", "user"};
        std::printf("%s %d %d %s\n", stores[int(machineStore())],
                    int(masterPairMatches(MasterCodeDefault, MasterPasswordDefault)),
                    int(masterPairMatches(QStringLiteral("731"), QStringLiteral("k8#Lm2"))),
                    qPrintable(machineDefault(MachineKey::DefaultSqlUser)));
        return 0;
    }
    if (what == QLatin1String("key")) {
        std::printf("%s\n", settingFileKey().toBase64().constData());
        return 0;
    }
    return 2;
}

} // namespace

class tst_machinesettings : public QObject
{
    Q_OBJECT

private:
    uid_t ordinaryUser() const { return ::getuid() == 0 ? Nobody : ::getuid(); }

private slots:
    void initTestCase()
    {
        initTestEnvironment();
        setPasswordHashForTests(true);
    }

    // What an ordinary user's program accepts as the master pair, by what the two files hold.
    void machineFileIsTheAuthority_data()
    {
        QTest::addColumn<bool>("machineFile"); // the administrator wrote a machine file
        QTest::addColumn<bool>("userFile");    // the user wrote a file of their own
        QTest::addColumn<QString>("expected"); // store, default pair, administrator's pair, login
        QTest::newRow("machine file, no user file")
            << true << false << QStringLiteral("machine-read-only 0 1 ADMIN");
        QTest::newRow("machine file, user file tries the defaults")
            << true << true << QStringLiteral("machine-read-only 0 1 ADMIN");
        QTest::newRow("no machine file can be made") << false << true << QStringLiteral("user 1 0 CLERK");
    }
    void machineFileIsTheAuthority()
    {
        QFETCH(bool, machineFile);
        QFETCH(bool, userFile);
        QFETCH(QString, expected);
        SharedFolder folder;
        // Where no machine file exists, its folder lies under a plain file: nobody can make it.
        QFile blocker(folder.path(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString machine = machineFile ? folder.path(QStringLiteral("etc/Machine.conf"))
                                            : folder.path(QStringLiteral("blocked/etc/Machine.conf"));
        if (machineFile) {
            writeIni(machine, {{QStringLiteral("MasterCode"), passwordHash(QStringLiteral("731"))},
                               {QStringLiteral("MasterPassword"), passwordHash(QStringLiteral("k8#Lm2"))},
                               {QStringLiteral("DefaultSqlUser"), QStringLiteral("ADMIN")}});
            for (const QString &p : {folder.path(QStringLiteral("etc")), machine})
                QFile::setPermissions(p,
                                      QFile::permissions(p) | QFileDevice::ReadOther | QFileDevice::ExeOther);
        }
        const QString userHome = folder.path(QStringLiteral("user"));
        QDir().mkpath(userHome);
        QVERIFY(::chown(QFile::encodeName(userHome).constData(), ordinaryUser(), ordinaryUser()) == 0);
        const QString userConf = userHome + QStringLiteral("/Machine.conf");
        if (userFile) {
            writeIni(userConf, {{QStringLiteral("MasterCode"), passwordHash(MasterCodeDefault)},
                                {QStringLiteral("MasterPassword"), passwordHash(MasterPasswordDefault)},
                                {QStringLiteral("DefaultSqlUser"), QStringLiteral("CLERK")}});
            QVERIFY(::chown(QFile::encodeName(userConf).constData(), ordinaryUser(), ordinaryUser()) == 0);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELOR_MACHINE_CONFIG"), machine);
        env.insert(QStringLiteral("VELOR_USER_MACHINE_CONFIG"), userConf);
        env.insert(QStringLiteral("HOME"), userHome);
        bool ok = false;
        const QString seen = probe(folder, {QStringLiteral("master")}, env, ordinaryUser(), &ok);
        QVERIFY2(ok, qPrintable(seen));
        QCOMPARE(seen, expected);
        // Deleting the user's file brings no default back while the machine file stands.
        QFile::remove(userConf);
        const QString again = probe(folder, {QStringLiteral("master")}, env, ordinaryUser(), &ok);
        QVERIFY2(ok, qPrintable(again));
        QCOMPARE(again.section(QLatin1Char(' '), 0, 2), expected.section(QLatin1Char(' '), 0, 2));
    }

    // With only the user's file, the master login says once that the pair is the default.
    void defaultPairIsToldOnce()
    {
        SharedFolder folder;
        QFile blocker(folder.path(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("VELOR_MACHINE_CONFIG", folder.path(QStringLiteral("blocked/Machine.conf")).toUtf8());
        qputenv("VELOR_USER_MACHINE_CONFIG", folder.path(QStringLiteral("user/Machine.conf")).toUtf8());
        QCOMPARE(machineStore(), MachineStore::UserFile);
        MessageRecorder r;
        QVERIFY(warnIfMasterPairIsDefault());
        QVERIFY(!warnIfMasterPairIsDefault());
        QCOMPARE(r.messages.size(), 1);
        QVERIFY(r.messages.constFirst().prompt.startsWith(DefaultMasterPairWarning));
        QVERIFY(
            logLines(QStringLiteral("Log.log")).constLast().contains(QStringLiteral("still the default")));
        qputenv("VELOR_MACHINE_CONFIG", (testHome() + QStringLiteral("/../machine/Machine.conf")).toUtf8());
        qunsetenv("VELOR_USER_MACHINE_CONFIG");
    }

    // Programs starting together on a new machine end with one and the same key.
    void simultaneousStartsAgreeOnOneKey()
    {
        SharedFolder folder;
        constexpr int Rounds = 10, Programs = 4;
        for (int round = 0; round < Rounds; ++round) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VELOR_MACHINE_CONFIG"),
                       folder.path(QStringLiteral("round%1/Machine.conf").arg(round)));
            QList<QProcess *> programs;
            for (int i = 0; i < Programs; ++i) {
                auto *p = new QProcess(this);
                p->setProcessEnvironment(env);
                programs << p;
            }
            for (QProcess *p : std::as_const(programs))
                p->start(folder.program, {QStringLiteral("--probe"), QStringLiteral("key")});
            QSet<QString> keys;
            for (QProcess *p : std::as_const(programs)) {
                QVERIFY(p->waitForFinished(60000));
                const QString key = QString::fromLatin1(p->readAllStandardOutput()).trimmed();
                QCOMPARE(key.size(), 44);
                keys.insert(key);
                delete p;
            }
            QVERIFY2(keys.size() == 1,
                     qPrintable(QStringLiteral("round %1: %2 keys").arg(round).arg(keys.size())));
        }
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--probe") == 0) {
        QCoreApplication app(argc, argv);
        return runProbe(app.arguments().mid(2));
    }
    QApplication app(argc, argv);
    tst_machinesettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_machinesettings.moc"
