// The login, and the start-up from the login to a filled main window.
#include "DataAccess.h"
#include "LoginSplash.h"
#include "MachineSettings.h"
#include "MasterSecrets.h"
#include "Rights.h"
#include "Session.h"
#include "SettingsFile.h"
#include "Startup.h"
#include "TestData.h"
#include "UserSettings.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The name and password are in Persian script, and the password also holds non-Latin digits, so
// typing them tests non-ASCII input into the boxes.
const QString UserName = QStringLiteral("مريم كاظمي");
const QString UserPassword = QStringLiteral("رمز-۱۲");

// Counts the rows of one kind in sysUse; a user login must add exactly one row of kind 1, while a
// master or failed login adds none.
int usageRows(int kind)
{
    return queryValue(QStringLiteral("SELECT count(*) FROM sysUse WHERE Noe = ?"), {kind}).toInt();
}

// Types the pair as a clerk would: code, Enter, password, Enter, then "تائيد".
void logIn(LoginSplash *w, const QString &code, const QString &password)
{
    // The boxes are found by object name: TxT_0 takes the code and TxT_1 the password.
    QWidget *codeBox = child<QLineEdit>(w, "TxT_0");
    QWidget *passwordBox = child<QLineEdit>(w, "TxT_1");
    codeBox->setFocus();
    typeText(codeBox, code);
    QTest::keyClick(codeBox, Qt::Key_Return);
    typeText(passwordBox, password);
    QTest::keyClick(passwordBox, Qt::Key_Return);
    // The button is clicked after both Enter presses, so a login already accepted by Enter and one
    // accepted by the click both end in the same checks.
    child<QPushButton>(w, "cmdSelect")->click();
}

} // namespace

class tst_login : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initWidgetTestEnvironment();
        setPasswordHashForTests(true);
    }
    // Runs after every row, even a failed one, so the main window, static user state and test
    // database never carry over to the next row.
    void cleanup()
    {
        delete mainWindow();
        resetCurrentUser();
        Session::fullRights = false;
        dropTestDatabase();
    }

    void login_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("withUser");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("outcome"); // user, master or none
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s right pair", e)
                << en << true << QStringLiteral("12") << UserPassword << QStringLiteral("user");
            QTest::addRow("%s wrong password", e)
                << en << true << QStringLiteral("12") << QStringLiteral("رمز-13") << QStringLiteral("none");
            QTest::addRow("%s unknown code", e)
                << en << true << QStringLiteral("13") << UserPassword << QStringLiteral("none");
            QTest::addRow("%s empty code", e)
                << en << true << QString() << UserPassword << QStringLiteral("none");
            QTest::addRow("%s empty password", e)
                << en << true << QStringLiteral("12") << QString() << QStringLiteral("none");
            // The master pair is tried only on a database without user 12, where it must give full
            // rights.
            QTest::addRow("%s master pair, no users", e)
                << en << false << MasterCodeDefault << MasterPasswordDefault << QStringLiteral("master");
            QTest::addRow("%s master code, wrong password", e)
                << en << false << MasterCodeDefault << QStringLiteral("123457") << QStringLiteral("none");
        }
    }
    void login()
    {
        QFETCH(QString, engine);
        QFETCH(bool, withUser);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, outcome);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // User 12 gets right code 1 only, so a user login must not set fullRights.
        if (withUser)
            QVERIFY(addUser(12, UserName, UserPassword, {1}));

        MessageRecorder r;
        LoginSplash w;
        QVERIFY(showActive(&w));
        // Without translucent windows there is nothing to fade: the login is there at once.
        QVERIFY(w.isLoginReady());
        QCOMPARE(child<QProgressBar>(&w, "ProgressBar1")->value(), 100);
        logIn(&w, code, password);

        // No outcome, not even a refused login, may show a message box or an error.
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 0);
        if (outcome == QLatin1String("none")) {
            QVERIFY(w.isVisible());
            QVERIFY(!CurrentUser::loggedIn);
            // A refused login leaves the reset values in place: id 2 and code 0.
            QCOMPARE(CurrentUser::id, 2);
            QCOMPARE(CurrentUser::code, 0);
            QVERIFY(!Session::fullRights);
            // Focus returns to the code box only when both fields were filled; the rows with an
            // empty field do not check focus.
            if (!code.isEmpty() && !password.isEmpty())
                QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "TxT_0"));
        } else {
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QVERIFY(CurrentUser::loggedIn);
        }
        if (outcome == QLatin1String("user")) {
            QCOMPARE(CurrentUser::code, 12);
            QCOMPARE(CurrentUser::id,
                     queryValue(QStringLiteral("SELECT ID_U FROM PUser WHERE Code_U = 12")).toInt());
            QCOMPARE(CurrentUser::name, UserName);
            QVERIFY(!Session::fullRights);
            QCOMPARE(usageRows(1), 1);
        } else if (outcome == QLatin1String("master")) {
            QCOMPARE(CurrentUser::code, 0);
            // The master login uses the fixed MasterUserId instead of a row of PUser, may open the
            // user form, and writes no usage row.
            QCOMPARE(CurrentUser::id, MasterUserId);
            QVERIFY(Session::fullRights);
            QVERIFY(userMayOpen(QStringLiteral("frmTUser")));
            QCOMPARE(usageRows(1), 0);
        } else {
            QCOMPARE(usageRows(1), 0);
        }
    }

    void masterPairIsKeptAsHashes()
    {
        // Sealing turns clear values in the machine file into hashes, so neither the default pair
        // nor the maintenance code may appear in the file as typed.
        sealMachineSecrets();
        QVERIFY(masterPairMatches(MasterCodeDefault, MasterPasswordDefault));
        QVERIFY(maintenanceCodeMatches(MaintenanceCodeDefault));
        QFile file(machineSettingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        QVERIFY(!text.contains("123456"));
        QVERIFY(!text.contains("52603"));

        // An administrator writes new values in clear, as the README says.
        QVERIFY(file.open(QIODevice::Append));
        file.write("\n[Velor]\nMasterCode=731\nMasterPassword=\"k8#Lm2,q\"\n");
        file.close();
        // Sealing again hashes the values appended in clear, after which only the new pair matches
        // and the default pair is refused.
        sealMachineSecrets();
        QVERIFY(file.open(QIODevice::ReadOnly));
        text = file.readAll();
        file.close();
        QVERIFY(!text.contains("k8#Lm2"));
        QVERIFY(!text.contains("=731"));
        QVERIFY(masterPairMatches(QStringLiteral("731"), QStringLiteral("k8#Lm2,q")));
        QVERIFY(!masterPairMatches(MasterCodeDefault, MasterPasswordDefault));

        // A deleted key brings its default back.
        setMachineValue(MasterCodeKey, QString());
        setMachineValue(MasterPasswordKey, QString());
        QVERIFY(masterPairMatches(MasterCodeDefault, MasterPasswordDefault));
    }

    void leavingTheLoginEndsTheStart()
    {
        QString why;
        REQUIRE(openTestDatabase(QStringLiteral("sqlite"), &why), why);
        decideServerHost();
        ModalScript script;
        // ModalScript answers the next LoginSplash that opens; pressing Escape closes it, so
        // startAfterConnection returns 1 and no main window is made.
        script.next<LoginSplash>([](LoginSplash *w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(startAfterConnection(), 1);
        QVERIFY(!mainWindow());
    }

    void startUpToTheMainWindow_data() { addEngineRows(); }
    void startUpToTheMainWindow()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        decideServerHost();
        QVERIFY(addUser(12, UserName, UserPassword, {1}));
        ModalScript script;
        script.next<LoginSplash>([](LoginSplash *w) { logIn(w, QStringLiteral("12"), UserPassword); });

        MessageRecorder r;
        // A start that reaches the main window returns -1, and it must raise no message on the
        // way.
        QCOMPARE(startAfterConnection(), -1);
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 0);
        QWidget *main = mainWindow();
        QVERIFY(main);
        QCOMPARE(main->windowTitle(), ProgramTitle);
        // The date shown in Panel1 is ten characters long, and Panel4 shows the date in words.
        QCOMPARE(Session::today.size(), 10);
        QCOMPARE(child<QLabel>(main, "Panel1")->text(), Session::today);
        QCOMPARE(child<QLabel>(main, "Panel3")->text(), QStringLiteral(" كاربر: ") + UserName);
        QVERIFY(!Session::todayText.isEmpty());
        QCOMPARE(child<QLabel>(main, "Panel4")->text(), Session::todayText);
        // The clock must read hours, minutes and seconds as two digits each.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                    .match(child<QLabel>(main, "PanelClock")->text())
                    .hasMatch());
        // The user's section got the default picture, and the picture is shown.
        QVERIFY(
            userSettings()->value(QStringLiteral("PicBack")).toString().endsWith(QStringLiteral("Back.jpg")));
        QVERIFY(child<QLabel>(main, "Image1")->isVisibleTo(main));
    }
};

// QTEST_MAIN builds the application object this widget test needs and runs every private slot.
QTEST_MAIN(tst_login)
#include "tst_login.moc"
