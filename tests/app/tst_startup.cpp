// The settings file, the server dialog and the start-up up to the main window.
#include "AttachmentFiles.h"
#include "Cipher.h"
#include "Connection.h"
#include "ErrorReporter.h"
#include "LoginSplash.h"
#include "MasterSecrets.h"
#include "Rights.h"
#include "ServerSettingsDialog.h"
#include "Session.h"
#include "SettingsFile.h"
#include "Startup.h"
#include "StartupSequence.h"
#include "StartupUi.h"
#include "WidgetTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {
// Expected text of the single message a start shows once it has made a new database and connected
// to it; both first-start tests compare it verbatim against the recorded prompt.
const QString Attached = QStringLiteral("بانك اطلاعاتي با موفقيت متصل شد");

// Replaces the settings file with exactly these bytes, truncating earlier content, so a read test
// sees no lines left by a previous row; a failed QVERIFY here returns only from this helper.
void writeRaw(const QByteArray &bytes)
{
    QFile f(settingFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds a well-formed settings file: server, login, enciphered password and data folder, each
// ended by CRLF, plus an optional fifth engine line; rows that expect Ok all read back these same
// four values.
QByteArray validFile(const QString &engineLine)
{
    // The password is stored only in its enciphered form, under the settings-file key, so
    // readSettingFile must decipher it to get "52603" back.
    const QString pw = secretEncrypt(QStringLiteral("52603"), settingFileKey());
    QString text = QStringLiteral("SRV1\\NORVAK\r\nSA\r\n") + pw + QStringLiteral("\r\n/tmp/Data/\r\n");
    // Null, not empty, is the test: QString() writes the four-line form that the "four lines" row
    // expects to read as Sqlite.
    if (!engineLine.isNull())
        text += engineLine + QStringLiteral("\r\n");
    return text.toUtf8();
}

// Run by cleanup after every test so no test finds a database left by another.
void dropMainDatabase()
{
    // The connection is closed before the drop so this process holds no session on the database
    // while it is dropped.
    closeMainConnection();
    dropPsqlDatabase(QStringLiteral("E_Tamsik"));
}

// A new database has no users yet: the first login is the master pair.
void masterLogin(LoginSplash *w)
{
    // ModalScript hands the open splash to this function: the master code and password go into the
    // two boxes, then cmdSelect submits them.
    child<QLineEdit>(w, "TxT_0")->setText(MasterCodeDefault);
    child<QLineEdit>(w, "TxT_1")->setText(MasterPasswordDefault);
    child<QPushButton>(w, "cmdSelect")->click();
}
} // namespace

// Each test starts with no settings file and no data folder, and ends with the main window deleted
// and the database dropped, so the tests do not depend on their order.
class tst_startup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initWidgetTestEnvironment();
        setPasswordHashForTests(true);
    }
    void init()
    {
        // Without the file and the Data folder, a run behaves as a first start unless the test
        // writes them itself.
        QFile::remove(settingFilePath());
        QDir(testHome() + QStringLiteral("/Data")).removeRecursively();
    }
    void cleanup()
    {
        // mainWindow() is non-null only after a run reached the main window; deleting it keeps the
        // next test's !mainWindow() checks meaningful.
        if (QWidget *w = mainWindow())
            delete w;
        dropMainDatabase();
    }

    // Each row gives raw bytes, the expected SettingRead and the expected engine, with 0 where no
    // engine is checked. Fewer than four lines counts as Missing, while a password that cannot be
    // deciphered or an unknown engine name counts as Unreadable.
    void readingTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("engine");
        const int ok = int(SettingRead::Ok), missing = int(SettingRead::Missing),
                  bad = int(SettingRead::Unreadable);
        QTest::newRow("empty") << QByteArray() << missing << 0;
        QTest::newRow("three lines") << QByteArray("A\r\nB\r\nC\r\n") << missing << 0;
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe\n\x00\x13\n\x80\x81\n\x7f\n", 16) << bad << 0;
        QTest::newRow("password not decryptable")
            << QByteArray("S\r\nSA\r\nnot-a-cipher\r\n/d/\r\n") << bad << 0;
        // With no fifth line the engine defaults to Sqlite; "SQLITE" and "PSQL" select it
        // explicitly.
        QTest::newRow("four lines") << validFile(QString()) << ok << int(Engine::Sqlite);
        QTest::newRow("sqlite line") << validFile(QStringLiteral("SQLITE")) << ok << int(Engine::Sqlite);
        QTest::newRow("psql line") << validFile(QStringLiteral("PSQL")) << ok << int(Engine::Psql);
        QTest::newRow("unknown engine") << validFile(QStringLiteral("ORACLE")) << bad << 0;
    }
    // The fields are compared only on Ok, because on any other result the struct's contents are
    // not defined by the test.
    void readingTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(int, engine);
        writeRaw(bytes);
        SettingFile s;
        QString reason;
        QCOMPARE(int(readSettingFile(settingFilePath(), &s, &reason)), result);
        if (result == int(SettingRead::Ok)) {
            QCOMPARE(int(s.engine), engine);
            QCOMPARE(s.server, QStringLiteral("SRV1\\NORVAK"));
            QCOMPARE(s.password, QStringLiteral("52603"));
            QCOMPARE(s.dataPath, QStringLiteral("/tmp/Data/"));
        }
    }

    // The password holds non-Latin characters, so enciphering and deciphering must keep them
    // exact; the file must also be unreadable by group and others.
    void writtenFileIsPrivateAndRoundTrips()
    {
        SettingFile s = defaultSettings();
        s.password = QStringLiteral("رمز-عبور");
        QString reason;
        QVERIFY(writeSettingFile(settingFilePath(), s, &reason));
        QCOMPARE(QFile::permissions(settingFilePath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QFile f(settingFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        // The plain password's UTF-8 bytes must not appear anywhere in the file, only its
        // enciphered form.
        QVERIFY(!raw.contains(s.password.toUtf8()));
        // Five CRLFs: the writer always adds the engine line, unlike the four-line form the reader
        // also accepts.
        QCOMPARE(raw.count("\r\n"), 5);
        SettingFile back;
        QCOMPARE(readSettingFile(settingFilePath(), &back, &reason), SettingRead::Ok);
        QCOMPARE(back.password, s.password);
        QCOMPARE(back.server, s.server);
    }

    // Columns in order: server, login, password, data folder, then the expected SettingSave and
    // the refused SettingField, which is -1 when nothing is refused. Server, login and folder are
    // trimmed; the password is kept exactly as typed, spaces included.
    void savingTypedValues_data()
    {
        QTest::addColumn<QStringList>("typed"); // server, login, password, data folder
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("field");
        const int saved = int(SettingSave::Saved), none = int(SettingSave::NoServer),
                  refused = int(SettingSave::ValueNotAllowed);
        QTest::newRow("trimmed, password as typed")
            << QStringList{QStringLiteral(" SRV "), QStringLiteral(" SA "), QStringLiteral(" رمز "),
                           QStringLiteral(" /d/ ")}
            << saved << -1;
        QTest::newRow("no server") << QStringList{QString(), QStringLiteral("SA"), QString(), QString()}
                                   << none << -1;
        // The login here holds a comma yet the result is NoServer: a blank server is reported
        // before any field is judged.
        QTest::newRow("blank server")
            << QStringList{QStringLiteral("  "), QStringLiteral("a,b"), QString(), QString()} << none << -1;
        QTest::newRow("quote in the login")
            << QStringList{QStringLiteral("SRV"), QStringLiteral("S\"A"), QString(), QString()} << refused
            << int(SettingField::User);
        // Both password and folder hold a comma, but only DataPath is reported, since the password
        // may hold any character.
        QTest::newRow("comma in the password and the folder")
            << QStringList{QStringLiteral("SRV"), QStringLiteral("SA"), QStringLiteral("a,b"),
                           QStringLiteral("/d,e/")}
            << refused << int(SettingField::DataPath);
        // The password is stored enciphered: any character goes.
        QTest::newRow("comma and quote in the password")
            << QStringList{QStringLiteral("SRV"), QStringLiteral("SA"), QStringLiteral("p,a\"s s\"w"),
                           QStringLiteral("/d/")}
            << saved << -1;
        QTest::newRow("NUL in the server")
            << QStringList{QStringLiteral("SR") + QChar(0) + QStringLiteral("V"), QStringLiteral("SA"),
                           QString(), QString()}
            << refused << int(SettingField::Server);
        QTest::newRow("line break in the login")
            << QStringList{QStringLiteral("SRV"), QStringLiteral("S\nA"), QString(), QString()} << refused
            << int(SettingField::User);
        // 300 characters is past the length the test expects the folder field to allow.
        QTest::newRow("a folder too long") << QStringList{QStringLiteral("SRV"), QStringLiteral("SA"),
                                                          QString(), QString(300, QLatin1Char('d'))}
                                           << refused << int(SettingField::DataPath);
        QTest::newRow("comma in the folder")
            << QStringList{QStringLiteral("SRV"), QStringLiteral("SA"), QString(), QStringLiteral("/d,e/")}
            << refused << int(SettingField::DataPath);
    }
    // The values go straight into a SettingFile with engine Psql, as the dialog would hand them
    // over, then are saved and read back.
    void savingTypedValues()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, result);
        QFETCH(int, field);
        SettingFile s;
        s.server = typed.at(0);
        s.user = typed.at(1);
        s.password = typed.at(2);
        s.dataPath = typed.at(3);
        s.engine = Engine::Psql;
        // Initialised so it has a defined value; it is only compared when the save was refused.
        SettingField found = SettingField::Server;
        QString reason;
        QCOMPARE(int(saveTypedSettings(s, &found, &reason)), result);
        if (result == int(SettingSave::ValueNotAllowed))
            QCOMPARE(int(found), field);
        // init removed the file, so its existence proves this save wrote it; a refused or
        // serverless save must write nothing.
        QCOMPARE(QFile::exists(settingFilePath()), result == int(SettingSave::Saved));
        if (result != int(SettingSave::Saved))
            return;
        SettingFile back;
        QCOMPARE(readSettingFile(settingFilePath(), &back, &reason), SettingRead::Ok);
        // Server, login and folder come back trimmed, while the password must come back byte for
        // byte as typed.
        QCOMPARE(back.server, typed.at(0).trimmed());
        QCOMPARE(back.user, typed.at(1).trimmed());
        QCOMPARE(back.password, typed.at(2));
        QCOMPARE(back.dataPath, typed.at(3).trimmed());
        QCOMPARE(back.engine, Engine::Psql);
    }

    // serverProposal takes the chosen engine, the current server text and this computer's embedded
    // default. Text still equal to the other engine's default is swapped for the new engine's
    // default; anything typed is kept, e.g. Psql with "db1" stays "db1".
    void serverFollowsTheEngine_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("proposal");
        const QString embedded = QStringLiteral("PC1\\NORVAK");
        QTest::newRow("untouched, to the server") << int(Engine::Psql) << embedded << PsqlDefaultServer;
        QTest::newRow("untouched, back") << int(Engine::Sqlite) << PsqlDefaultServer << embedded;
        QTest::newRow("typed, to the server")
            << int(Engine::Psql) << QStringLiteral("db1") << QStringLiteral("db1");
        QTest::newRow("typed, back") << int(Engine::Sqlite) << QStringLiteral("db1:6543")
                                     << QStringLiteral("db1:6543");
        // Choosing the engine already in use leaves the embedded default as it is.
        QTest::newRow("same engine again") << int(Engine::Sqlite) << embedded << embedded;
    }
    void serverFollowsTheEngine()
    {
        QFETCH(int, engine);
        QFETCH(QString, current);
        QFETCH(QString, proposal);
        QCOMPARE(serverProposal(Engine(engine), current, QStringLiteral("PC1\\NORVAK")), proposal);
    }

    // Rows the test expects isThisComputer to accept: "(local)" in any case, ".", the loopback
    // address, or this host's name in any case, before either a "\\" instance or a ":" port.
    void thisComputer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("local");
        QTest::newRow("(local)") << QStringLiteral("(local)\\NORVAK") << true;
        QTest::newRow("(LOCAL)") << QStringLiteral("(LOCAL)\\NORVAK") << true;
        QTest::newRow("dot") << QStringLiteral(".\\NORVAK") << true;
        QTest::newRow("loopback") << QStringLiteral("127.0.0.1\\NORVAK") << true;
        QTest::newRow("host name lower case")
            << localHostName().toLower() + QStringLiteral("\\NORVAK") << true;
        QTest::newRow("host with port") << localHostName() + QStringLiteral(":5432") << true;
        QTest::newRow("other machine") << QStringLiteral("ANOTHER-PC\\NORVAK") << false;
        QTest::newRow("other address") << QStringLiteral("192.0.2.7:5432") << false;
    }
    void thisComputer()
    {
        QFETCH(QString, server);
        QFETCH(bool, local);
        QCOMPARE(isThisComputer(server), local);
    }

    // An empty serverHost stands for localHostName(). With Sqlite this computer is always the
    // server; with Psql it is the server only when the host part names this machine.
    void serverRole_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("isServer");
        QTest::addColumn<QString>("serverHost"); // empty: this computer
        const int sqlite = int(Engine::Sqlite), psql = int(Engine::Psql);
        // The embedded engine: always its own server, whatever line 1 names.
        QTest::newRow("embedded, other machine")
            << sqlite << QStringLiteral("HOST1\\NORVAK") << true << QString();
        QTest::newRow("embedded, (local)")
            << sqlite << QStringLiteral("(local)\\NORVAK") << true << QString();
        QTest::newRow("embedded, no instance") << sqlite << QStringLiteral("HOST1") << true << QString();
        QTest::newRow("server, other machine")
            << psql << QStringLiteral("HOST1:5432") << false << QStringLiteral("HOST1");
        QTest::newRow("server, this machine")
            << psql << QStringLiteral("localhost:5432") << true << QString();
        QTest::newRow("server with instance")
            << psql << QStringLiteral("ANOTHER-PC\\NORVAK") << false << QStringLiteral("ANOTHER-PC");
    }
    // decideServerHost reads the server loaded into Session, so the file is written and loaded
    // first, and Session::serverName is checked before the decision.
    void serverRole()
    {
        QFETCH(int, engine);
        QFETCH(QString, server);
        QFETCH(bool, isServer);
        QFETCH(QString, serverHost);
        SettingFile s = defaultSettings();
        s.server = server;
        s.engine = Engine(engine);
        QString reason;
        QVERIFY(writeSettingFile(settingFilePath(), s, &reason));
        QVERIFY(loadSettingsFile(nullptr));
        QCOMPARE(Session::serverName, server);
        QCOMPARE(decideServerHost(), isServer);
        QCOMPARE(Session::isServer, isServer);
        QCOMPARE(Session::serverHost, serverHost.isEmpty() ? localHostName() : serverHost);
    }

    // The sequence asks the user interface for what needs a person, in order; the steps up to
    // the connection run without any window.
    void sequenceAsksTheUserInterface_data()
    {
        // savesSettings says whether the fake dialog writes the file, asked lists the
        // user-interface calls in order, and result is -1 when the run reaches the main window and
        // 1 when it ends early.
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("databaseExists");
        QTest::addColumn<bool>("savesSettings");
        QTest::addColumn<bool>("logsIn");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("result");
        const QString server = QStringLiteral("server"), login = QStringLiteral("login"),
                      main = QStringLiteral("main");
        QTest::newRow("first start") << false << false << true << true << QStringList{server, login, main}
                                     << -1;
        QTest::newRow("settings refused") << false << false << false << true << QStringList{server} << 1;
        QTest::newRow("later start") << true << true << false << true << QStringList{login, main} << -1;
        QTest::newRow("login refused") << true << true << false << false << QStringList{login} << 1;
        // An unmounted share looks like an empty data folder: never make a new database there.
        QTest::newRow("later start, database gone") << true << false << false << true << QStringList{} << 1;
    }
    void sequenceAsksTheUserInterface()
    {
        QFETCH(bool, fileExists);
        QFETCH(bool, databaseExists);
        QFETCH(bool, savesSettings);
        QFETCH(bool, logsIn);
        QFETCH(QStringList, asked);
        QFETCH(int, result);
        QString reason;
        if (fileExists)
            QVERIFY(writeSettingFile(settingFilePath(), defaultSettings(), &reason));
        // The embedded database's file in the Data folder under testHome(), the folder the default
        // settings propose.
        const QString databaseFile = testHome() + QStringLiteral("/Data/E_Tamsik.sqlite");
        if (databaseExists) {
            // Scoped so messages from making the database are not counted by the recorder the run
            // uses.
            MessageRecorder quiet;
            ConnectionSettings made;
            made.sqliteFile = databaseFile;
            QVERIFY(createDatabase(made));
        }

        // Each override records its name; askServerSettings succeeds only if it really writes the
        // file, because the sequence goes on to read it.
        struct RecordingUi : StartupUi
        {
            bool savesSettings = false;
            bool logsIn = false;
            QStringList asked;
            bool askServerSettings() override
            {
                asked << QStringLiteral("server");
                QString why;
                // With savesSettings false nothing is written, so the "settings refused" row
                // leaves neither a file nor a database.
                return savesSettings && writeSettingFile(settingFilePath(), defaultSettings(), &why);
            }
            bool logIn() override
            {
                asked << QStringLiteral("login");
                return logsIn;
            }
            void showMainWindow() override { asked << QStringLiteral("main"); }
        } ui;
        ui.savesSettings = savesSettings;
        ui.logsIn = logsIn;
        // An attachment set left by a window that ended without closing.
        QTemporaryDir sets;
        // The override is set just around the run and cleared right after so later tests use the
        // normal root; "1/123456789" mimics one left-over set.
        setAttachmentSetsRootOverride(sets.path());
        const QString leftover = sets.filePath(QStringLiteral("1/123456789"));
        QVERIFY(QDir().mkpath(leftover));
        MessageRecorder r;
        // Returns -1 after showMainWindow and 1 when the sequence stops before it.
        QCOMPARE(StartupSequence(ui).run(), result);
        setAttachmentSetsRootOverride(QString());
        // Removed once the database is there and the workstation known.
        QCOMPARE(QFileInfo::exists(leftover), result != -1);
        QCOMPARE(ui.asked, asked);
        QVERIFY(!mainWindow());
        // The database exists only if it was made beforehand or the saved settings let the first
        // start create it; with settings refused there is none.
        QCOMPARE(QFile::exists(databaseFile), databaseExists || savesSettings);
        // A file without its database gives exactly one message: DatabaseMissing, a newline, then
        // the file's path in native separators.
        if (fileExists && !databaseExists) {
            QCOMPARE(r.messages.size(), 1);
            QCOMPARE(r.messages.constFirst().prompt,
                     Sentence::DatabaseMissing + QLatin1Char('\n') + QDir::toNativeSeparators(databaseFile));
        }
        // Session::today is checked only on a completed run; the embedded first-start test also
        // requires it to be ten characters long.
        if (result == -1)
            QVERIFY(Session::today.startsWith(QStringLiteral("14")));
    }

    // ModalScript answers each modal window in the order given: first the server dialog, checked
    // for its proposed defaults (this host's name upper-cased with "\\NORVAK", engine index 0,
    // login SA, the password, the Data folder), then the splash for the master login.
    void firstStartOnTheEmbeddedDatabase()
    {
        MessageRecorder r;
        ModalScript script;
        script.next<ServerSettingsDialog>([&](ServerSettingsDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("اتصال به سرور  بانك اطلاعاتي"));
            QCOMPARE(child<QComboBox>(d, "Combox_0")->currentText(),
                     localHostName().toUpper() + QStringLiteral("\\NORVAK"));
            QCOMPARE(child<QComboBox>(d, "Combox_1")->currentIndex(), 0);
            QCOMPARE(child<QLineEdit>(d, "TxT_0")->text(), QStringLiteral("SA"));
            QCOMPARE(child<QLineEdit>(d, "TxT_1")->text(), QStringLiteral("52603"));
            QCOMPARE(QDir::fromNativeSeparators(child<QLineEdit>(d, "TxT_2")->text()),
                     testHome() + QStringLiteral("/Data/"));
            // "+" is dropped from an empty login box.
            QLineEdit *user = child<QLineEdit>(d, "TxT_0");
            user->clear();
            user->setFocus();
            // A "+" typed into the empty login box must leave it empty; the test then types the
            // login again before saving.
            QTest::keyClick(user, Qt::Key_Plus, Qt::NoModifier);
            QCOMPARE(user->text(), QString());
            QTest::keyClicks(user, QStringLiteral("SA"));
            child<QPushButton>(d, "cmdSave")->click();
        });
        script.next<LoginSplash>(masterLogin);
        // -1 means the run reached the main window after creating the settings file and the
        // embedded database.
        QCOMPARE(runProgram(), -1);
        QVERIFY(QFile::exists(settingFilePath()));
        QVERIFY(QFile::exists(testHome() + QStringLiteral("/Data/E_Tamsik.sqlite")));
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, Attached);
        QVERIFY(mainWindow());
        QCOMPARE(mainWindow()->windowTitle(), ProgramTitle);
        QCOMPARE(Session::today.size(), 10);
        QVERIFY(Session::today.startsWith(QStringLiteral("14")));
        // Deleted so the second start's mainWindow() is the window it creates.
        delete mainWindow();

        // The second start asks nothing but the login and says nothing.
        closeMainConnection();
        // Cleared so only the second start's messages are counted: it must ask only for the login
        // and show none.
        r.clear();
        script.next<LoginSplash>(masterLogin);
        QCOMPARE(runProgram(), -1);
        QCOMPARE(r.messages.size(), 0);
        QVERIFY(mainWindow());
    }

    // An empty server keeps the dialog open with no file and no message; a comma in the folder
    // keeps it open with one message and the typed text intact. Leaving through cmdExit ends the
    // run with 1.
    void dialogRefusesWhatTheFileCannotHold()
    {
        MessageRecorder r;
        ModalScript script;
        script.next<ServerSettingsDialog>([&](ServerSettingsDialog *d) {
            QComboBox *server = child<QComboBox>(d, "Combox_0");
            server->setEditText(QString());
            child<QPushButton>(d, "cmdSave")->click();
            QVERIFY(d->isVisible());
            QVERIFY(!QFile::exists(settingFilePath()));
            QCOMPARE(r.messages.size(), 0);

            server->setEditText(QStringLiteral("SRV"));
            child<QLineEdit>(d, "TxT_2")->setText(QStringLiteral("/data,old/"));
            child<QPushButton>(d, "cmdSave")->click();
            QVERIFY(d->isVisible());
            QVERIFY(!QFile::exists(settingFilePath()));
            QCOMPARE(r.messages.size(), 1);
            // What was typed is still there to be corrected.
            QCOMPARE(child<QLineEdit>(d, "TxT_2")->text(), QStringLiteral("/data,old/"));
            child<QPushButton>(d, "cmdExit")->click();
        });
        QCOMPARE(runProgram(), 1);
        QVERIFY(!QFile::exists(settingFilePath()));
        QVERIFY(!mainWindow());
    }

    // The password line cannot be deciphered, so the file reads as Unreadable and the run ends
    // with one message naming Setting.Inf.
    void unreadableFileEndsWithAMessage()
    {
        writeRaw(QByteArray("S\r\nSA\r\ngarbage\r\n/d/\r\n"));
        MessageRecorder r;
        // Neither the server dialog nor the login may open: an unanswered window fails the test.
        QCOMPARE(runProgram(), 1);
        QCOMPARE(r.messages.size(), 1);
        QVERIFY(r.messages.constFirst().prompt.contains(QStringLiteral("Setting.Inf")));
    }

    // A server password holding a comma and quotes goes through Setting.Inf and logs in.
    void passwordWithCommaAndQuotesConnects()
    {
        // The reason from psqlAvailable is passed to REQUIRE along with the check.
        QString why;
        REQUIRE(psqlAvailable(&why), why);
        // The process id makes the role name distinct for each run sharing the same server.
        const QString role =
            QStringLiteral("velor_pw_") + QString::number(QCoreApplication::applicationPid());
        // Holds a comma, a double quote, a single quote and a space, all of which must survive the
        // file and the login.
        const QString password = QStringLiteral("p,a\"s's w");
        // Builds a named QPSQL connection to the "postgres" database using the host and port from
        // the test environment.
        auto connection = [](const QString &name, const QString &user, const QString &pw) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(qEnvironmentVariable("VELOR_TEST_PG_HOST"));
            db.setPort(qEnvironmentVariable("VELOR_TEST_PG_PORT").toInt());
            db.setUserName(user);
            db.setPassword(pw);
            db.setDatabaseName(QStringLiteral("postgres"));
            return db;
        };
        {
            QSqlDatabase admin =
                connection(QStringLiteral("pw_admin"), qEnvironmentVariable("VELOR_TEST_PG_USER"),
                           qEnvironmentVariable("VELOR_TEST_PG_PASSWORD"));
            QVERIFY(admin.open());
            QSqlQuery q(admin);
            // The result is not checked: this only removes a role of the same name if one exists.
            q.exec(QStringLiteral("DROP ROLE IF EXISTS ") + role);
            // Single quotes are doubled for the SQL literal, on a copy so the password itself is
            // left unchanged.
            QVERIFY2(
                q.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                           .arg(role, QString(password).replace(QLatin1Char('\''), QStringLiteral("''")))),
                qPrintable(q.lastError().text()));
        }
        SettingFile typed;
        typed.server = qEnvironmentVariable("VELOR_TEST_PG_HOST") + QLatin1Char(':') +
                       qEnvironmentVariable("VELOR_TEST_PG_PORT");
        typed.user = role;
        typed.password = password;
        typed.dataPath = QStringLiteral("/d/");
        typed.engine = Engine::Psql;
        SettingField field = SettingField::Server;
        QString reason;
        // Saving then reading back must return the exact password before it is used to log in.
        QCOMPARE(saveTypedSettings(typed, &field, &reason), SettingSave::Saved);
        SettingFile back;
        QCOMPARE(readSettingFile(settingFilePath(), &back, &reason), SettingRead::Ok);
        QCOMPARE(back.password, password);
        {
            // Logging in with the values read back shows the stored password is the one the server
            // accepts.
            QSqlDatabase db = connection(QStringLiteral("pw_user"), back.user, back.password);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            db.close();
        }
        // Called after the handle's scope has ended, since Qt warns when a connection is removed
        // while a QSqlDatabase still refers to it.
        QSqlDatabase::removeDatabase(QStringLiteral("pw_user"));
        {
            // The admin connection is fetched again by name because its first handle lived in the
            // earlier inner scope.
            QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("pw_admin"));
            QSqlQuery(admin).exec(QStringLiteral("DROP ROLE IF EXISTS ") + role);
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pw_admin"));
    }

    // A pipe in place of the file would block the start for ever: it is refused at once.
    void pipeInPlaceOfTheFile()
    {
        // The settings file's folder may not exist yet, and mkfifo needs it.
        QDir().mkpath(QFileInfo(settingFilePath()).absolutePath());
        // A FIFO at the settings path: opening it to read would wait for a writer, so
        // readSettingFile has to refuse it without reading.
        QCOMPARE(::mkfifo(QFile::encodeName(settingFilePath()).constData(), 0600), 0);
        SettingFile s;
        QString reason;
        QCOMPARE(readSettingFile(settingFilePath(), &s, &reason), SettingRead::Unreadable);
        QCOMPARE(reason, QStringLiteral("not a regular file"));
        MessageRecorder r;
        // The whole start must also stop at once with one message naming Setting.Inf.
        QCOMPARE(runProgram(), 1);
        QCOMPARE(r.messages.size(), 1);
        QVERIFY(r.messages.constFirst().prompt.contains(QStringLiteral("Setting.Inf")));
        // The FIFO is removed so the next test's init finds an ordinary state.
        QFile::remove(settingFilePath());
    }

    // The server refuses what Setting.Inf holds: the user is told, and the dialog comes back
    // with the stored server and login, so the file never has to be deleted by hand.
    void refusedServerReopensTheDialog_data()
    {
        QTest::addColumn<QString>("storedServer");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<bool>("corrects");
        const QString server = qEnvironmentVariable("VELOR_TEST_PG_HOST") + QLatin1Char(':') +
                               qEnvironmentVariable("VELOR_TEST_PG_PORT");
        QTest::newRow("wrong password, corrected") << server << QStringLiteral("wrong") << true;
        QTest::newRow("wrong password, exit") << server << QStringLiteral("wrong") << false;
        QTest::newRow("unreachable server, corrected") << QStringLiteral("127.0.0.1:1") << QString() << true;
    }
    void refusedServerReopensTheDialog()
    {
        QFETCH(QString, storedServer);
        QFETCH(QString, storedPassword);
        QFETCH(bool, corrects);
        QString why;
        REQUIRE(psqlAvailable(&why), why);
        const QString server = qEnvironmentVariable("VELOR_TEST_PG_HOST") + QLatin1Char(':') +
                               qEnvironmentVariable("VELOR_TEST_PG_PORT");
        const QString user = qEnvironmentVariable("VELOR_TEST_PG_USER");
        const QString password = qEnvironmentVariable("VELOR_TEST_PG_PASSWORD");
        SettingFile stored;
        stored.server = storedServer;
        stored.user = user;
        // isNull, not isEmpty, chooses the real password for the unreachable-server row.
        stored.password = storedPassword.isNull() ? password : storedPassword;
        stored.dataPath = QDir::toNativeSeparators(testHome() + QStringLiteral("/Data/"));
        stored.engine = Engine::Psql;
        QString reason;
        QVERIFY(writeSettingFile(settingFilePath(), stored, &reason));
        QFile file(settingFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes are kept to prove that leaving the dialog changes nothing in the file.
        const QByteArray before = file.readAll();
        file.close();
        {
            // The database is there: this is a later start, not a first one.
            MessageRecorder quiet;
            // Made with the right credentials, so the only failure left in the run is the
            // connection the stored settings describe.
            ConnectionSettings made;
            made.engine = Engine::Psql;
            made.databaseName = QStringLiteral("E_Tamsik");
            made.serverName = server;
            made.user = user;
            made.password = password;
            QVERIFY(createDatabase(made));
        }

        MessageRecorder r;
        ModalScript script;
        script.next<ServerSettingsDialog>([&](ServerSettingsDialog *d) {
            // The reopened dialog shows the server engine, the stored server and login, and an
            // empty password box.
            QCOMPARE(child<QComboBox>(d, "Combox_1")->currentIndex(), 1);
            QCOMPARE(child<QComboBox>(d, "Combox_0")->currentText(), storedServer);
            QCOMPARE(child<QLineEdit>(d, "TxT_0")->text(), user);
            QCOMPARE(child<QLineEdit>(d, "TxT_1")->text(), QString());
            QCOMPARE(QDir::fromNativeSeparators(child<QLineEdit>(d, "TxT_2")->text()),
                     testHome() + QStringLiteral("/Data/"));
            if (!corrects) {
                child<QPushButton>(d, "cmdExit")->click();
                return;
            }
            child<QComboBox>(d, "Combox_0")->setEditText(server);
            child<QLineEdit>(d, "TxT_1")->setText(password);
            child<QPushButton>(d, "cmdSave")->click();
        });
        // The splash is scripted only when the dialog is corrected; otherwise the run ends at
        // cmdExit.
        if (corrects)
            script.next<LoginSplash>(masterLogin);
        QCOMPARE(runProgram(), corrects ? -1 : 1);
        // Every scripted window was shown and answered.
        QVERIFY(ModalSeam::pending().isEmpty());
        QVERIFY(!r.messages.isEmpty());
        // NoConnection must be the first and only message; no database is created here, so the
        // creation message never appears.
        QCOMPARE(r.messages.constFirst().prompt, Sentence::NoConnection);
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(bool(mainWindow()), corrects);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (corrects) {
            SettingFile saved;
            QCOMPARE(readSettingFile(settingFilePath(), &saved, &reason), SettingRead::Ok);
            QCOMPARE(saved.server, server);
            QCOMPARE(saved.password, password);
        } else {
            // Leaving the dialog must keep the file byte for byte as it was written.
            QCOMPARE(file.readAll(), before);
        }
    }

    void firstStartOnPostgres_data()
    {
        QTest::addColumn<bool>("rightPassword");
        QTest::newRow("right password") << true;
        QTest::newRow("wrong password") << false;
    }
    // Switching the engine to index 1 proposes "localhost:5432"; the test then types the real
    // host, port and login. The right password creates the database and reaches the main window; a
    // wrong one shows the refusal message, brings the dialog back, and leaving it ends with 1.
    void firstStartOnPostgres()
    {
        QFETCH(bool, rightPassword);
        QString why;
        REQUIRE(psqlAvailable(&why), why);
        MessageRecorder r;
        ModalScript script;
        script.next<ServerSettingsDialog>([&](ServerSettingsDialog *d) {
            child<QComboBox>(d, "Combox_1")->setCurrentIndex(1);
            QCOMPARE(child<QComboBox>(d, "Combox_0")->currentText(), QStringLiteral("localhost:5432"));
            child<QComboBox>(d, "Combox_0")
                ->setEditText(qEnvironmentVariable("VELOR_TEST_PG_HOST") + QLatin1Char(':') +
                              qEnvironmentVariable("VELOR_TEST_PG_PORT"));
            child<QLineEdit>(d, "TxT_0")->setText(qEnvironmentVariable("VELOR_TEST_PG_USER"));
            child<QLineEdit>(d, "TxT_1")
                ->setText(rightPassword ? qEnvironmentVariable("VELOR_TEST_PG_PASSWORD")
                                        : QStringLiteral("wrong"));
            child<QPushButton>(d, "cmdSave")->click();
        });
        if (rightPassword)
            script.next<LoginSplash>(masterLogin);
        else // a refused login brings the dialog back: leaving it ends the program
            script.next<ServerSettingsDialog>(
                [](ServerSettingsDialog *d) { child<QPushButton>(d, "cmdExit")->click(); });
        QCOMPARE(runProgram(), rightPassword ? -1 : 1);
        QVERIFY(ModalSeam::pending().isEmpty());
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt,
                 rightPassword ? Attached
                               : QStringLiteral("ارتباط با سرور بانك اطلاعاتي برقرار نشد؛ نام سرور، نام "
                                                "كاربر و كلمه عبور را بررسي نمائيد"));
        // The saved settings are loaded in both rows, so Session::engine is expected to be Psql
        // even when the server refused the login.
        QCOMPARE(Session::engine, Engine::Psql);
        QCOMPARE(bool(mainWindow()), rightPassword);
    }
};

// QTEST_MAIN creates the application and runs each private slot, with init and cleanup around
// every test function and data row.
QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
