// The main window: skins, menu commands under the rights, the server-only item, leaving.
#include "Application.h"
#include "CommandOpener.h"
#include "DataAccess.h"
#include "FormFramework.h"
#include "InputLanguage.h"
#include "MainWindow.h"
#include "Rights.h"
#include "Session.h"
#include "Skins.h"
#include "TestData.h"
#include "UserSettings.h"
#include "WidgetTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <memory>

namespace {

// Holds the kind passed to the stubbed browser opener; it stays 0 when no browser is requested.
int browserAsked = 0;
// Installed by initTestCase in place of the real opener. It records the kind, ignores both flags
// and returns an empty string.
QString browserOpened(int kind, bool, bool)
{
    browserAsked = kind;
    return QString();
}

// Searches all descendants of w for an action with this objectName and returns the first match, or
// null.
QAction *action(QWidget *w, const char *name)
{
    return w->findChild<QAction *>(QString::fromLatin1(name));
}

// A user of code 12 with these rights, without a database row.
void actAsUser(const QList<int> &rights)
{
    // The rights go through encodeFormRights and then splitFormRights, so the current user holds
    // them in the same split form that the rest of the tests set, with no database row involved.
    loadCatalogue();
    CurrentUser::code = 12;
    CurrentUser::id = 7;
    CurrentUser::formRights = splitFormRights(encodeFormRights(rights));
}

} // namespace

class tst_mainwindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs once for the whole test case: the application set-up and the browser stub stay in place
    // for every test function.
    void initTestCase()
    {
        initWidgetTestEnvironment();
        setUpApplication(*qApp);
        setBrowserOpener(browserOpened);
    }

    // Qt's own texts come in Persian: the menu every text box opens with the right button.
    void qtOwnTextsArePersian()
    {
        // Passes only if every non-separator entry has no English "Undo" or "Copy" and holds at
        // least one character in the Arabic-script block U+0600 to U+06FF, so a menu left partly
        // in English fails on its first English entry.
        QLineEdit box;
        box.setText(QStringLiteral("متن"));
        const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QStringList texts;
        for (const QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        QVERIFY(!texts.isEmpty());
        for (const QString &t : std::as_const(texts)) {
            QVERIFY2(!t.contains(QLatin1String("Undo")) && !t.contains(QLatin1String("Copy")), qPrintable(t));
            QVERIFY2(std::any_of(t.cbegin(), t.cend(),
                                 [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; }),
                     qPrintable(t));
        }
    }

    // The menu of a box of Latin text (a server or file name) reads right to left like
    // every other menu, since its texts are Persian.
    void latinBoxMenuIsRightToLeft()
    {
        // A shown, active window is needed because the menu is opened by a synthesized right-click
        // and then found as the active popup. The box itself is forced left to right, so the
        // menu's direction cannot come from the box.
        QDialog window;
        auto *box = new QLineEdit(&window);
        box->setLayoutDirection(Qt::LeftToRight);
        box->setText(QStringLiteral("SA"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QContextMenuEvent click(QContextMenuEvent::Mouse, box->rect().center(),
                                box->mapToGlobal(box->rect().center()));
        QApplication::sendEvent(box, &click);
        // The popup may not be active the moment sendEvent returns, so QTRY polls until it is.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget *menu = QApplication::activePopupWidget();
        QCOMPARE(menu->layoutDirection(), Qt::RightToLeft);
        // Closed here so no popup stays open into the next test function.
        menu->close();
    }
    // Runs before every test function and gives each one a fresh sqlite database; leaving() opens
    // its own engine again on top of this one.
    void init()
    {
        QString why;
        REQUIRE(openTestDatabase(QStringLiteral("sqlite"), &why), why);
    }
    void cleanup()
    {
        // Undoes the global state the tests change. Session::skin and Session::isServer are not
        // reset here, so the tests that depend on them set them first.
        resetCurrentUser();
        Session::fullRights = false;
        dropTestDatabase();
    }

    // The answer is what the clerk types, counting skins from 1, and the expected skin is a
    // zero-based index. So "5" gives 4, "12" gives 11, and the Persian seven with blanks around it
    // gives 6. The answers 0, 13, 256, letters, an empty text and a cancel all leave the starting
    // index 2.
    void skinAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("skin");
        // The window starts with skin 3 (index 2).
        QTest::newRow("5") << QStringLiteral("5") << false << 4;
        QTest::newRow("1") << QStringLiteral("1") << false << 0;
        QTest::newRow("12") << QStringLiteral("12") << false << 11;
        QTest::newRow("Persian 7 with blanks") << QStringLiteral(" ۷ ") << false << 6;
        QTest::newRow("0 keeps") << QStringLiteral("0") << false << 2;
        QTest::newRow("13 keeps") << QStringLiteral("13") << false << 2;
        QTest::newRow("256 keeps") << QStringLiteral("256") << false << 2;
        QTest::newRow("letters keep") << QStringLiteral("پنج") << false << 2;
        QTest::newRow("empty keeps") << QString() << false << 2;
        QTest::newRow("cancel keeps") << QString() << true << 2;
    }
    void skinAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, cancelled);
        QFETCH(int, skin);
        // The session value and the stored setting both start at 2, so the rows that keep the skin
        // must still read 2 in both places afterwards.
        Session::skin = 2;
        userSettings()->setValue(QStringLiteral("sknForm"), 2);
        MainWindow w;
        // The constructor already applies the sheet of Session::skin, before any menu command
        // runs.
        QCOMPARE(w.styleSheet(), skinStyleSheet(2));
        QString asked, proposed;
        ModalScript script;
        // Answers the next modal QInputDialog. It records the label and the proposed text; the
        // proposal must be "3", which is the current index 2 plus one.
        script.next<QInputDialog>([&](QInputDialog *box) {
            asked = box->labelText();
            proposed = box->textValue();
            // Typing goes to whichever widget has focus, so this also checks that the dialog opens
            // with its line edit focused, as a clerk would find it.
            QWidget *typedInto = QApplication::focusWidget();
            QVERIFY(qobject_cast<QLineEdit *>(typedInto));
            if (cancelled) {
                QTest::keyClick(typedInto, Qt::Key_Escape);
                return;
            }
            // The clerk clears the proposal and types the answer.
            QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(typedInto, Qt::Key_Delete);
            typeText(typedInto, answer);
            QTest::keyClick(typedInto, Qt::Key_Return);
        });
        // Triggering the item opens the modal dialog; the script answers it before trigger()
        // returns, so the checks below see the result.
        action(&w, "MNU_Exit_3")->trigger();
        QCOMPARE(asked, QStringLiteral("شماره پوسته را بين 1 و 12 انتخاب نمائيد"));
        QCOMPARE(proposed, QStringLiteral("3"));
        // The session value, the sknForm setting and the window's sheet must all agree. The sheet
        // must also be non-empty, since skinStyleSheet gives an empty sheet for indexes such as 12
        // and -1.
        QCOMPARE(int(Session::skin), skin);
        QCOMPARE(userSettings()->value(QStringLiteral("sknForm")).toInt(), skin);
        QCOMPARE(w.styleSheet(), skinStyleSheet(skin));
        QVERIFY(!w.styleSheet().isEmpty());
    }

    // Expects twelve names, with index 5 named. Each sheet must contain both selectors, and the
    // set of sheets must hold 12 entries, which proves no two skins share a sheet. Indexes outside
    // 0..11 give an empty sheet.
    void skinsAreTwelveDistinctSheets()
    {
        QCOMPARE(skinNames().size(), 12);
        QCOMPARE(skinNames().at(5), QStringLiteral("SSkin_Studio"));
        QSet<QString> sheets;
        for (int i = 0; i < 12; ++i) {
            const QString sheet = skinStyleSheet(i);
            // Every skin keeps the focus highlight and a disabled look of its own.
            QVERIFY2(sheet.contains(QStringLiteral("QLineEdit:focus")), qPrintable(skinNames().at(i)));
            QVERIFY2(sheet.contains(QStringLiteral("QPushButton:disabled")), qPrintable(skinNames().at(i)));
            sheets.insert(sheet);
        }
        QCOMPARE(sheets.size(), 12);
        QVERIFY(skinStyleSheet(12).isEmpty());
        QVERIFY(skinStyleSheet(-1).isEmpty());
    }

    // Each row gives an item's objectName, the rights given to the user, the expected notice title
    // and the browser kind the stub should receive, where 0 means none. Every row here expects no
    // notice.
    void menuCommands_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<QString>("notice"); // title of the notice, empty for none
        QTest::addColumn<int>("browser");
        QTest::newRow("incoming report, no right")
            << QStringLiteral("Mnu_Report_0") << QList<int>{1} << QString() << 0;
        QTest::newRow("new incoming letter, no right")
            << QStringLiteral("Mnu_Varede_0") << QList<int>{11} << QString() << 0;
        // Without its right the backup command is silent (tst_backupwindows drives it with the right).
        QTest::newRow("backup, no right") << QStringLiteral("MNU_Modir_0") << QList<int>{1} << QString() << 0;
        // Mnu_Varede_1 asks for browser kind 1 only with rights {1, 2}. With {1} alone it does
        // nothing. MNU_K_Tarif_0 needs both 50 and 51 to ask for kind 3.
        QTest::newRow("incoming browser")
            << QStringLiteral("Mnu_Varede_1") << QList<int>{1, 2} << QString() << 1;
        QTest::newRow("incoming browser, no editing right")
            << QStringLiteral("Mnu_Varede_1") << QList<int>{1} << QString() << 0;
        QTest::newRow("correspondents, no registration right")
            << QStringLiteral("MNU_K_Tarif_0") << QList<int>{50} << QString() << 0;
        QTest::newRow("correspondents")
            << QStringLiteral("MNU_K_Tarif_0") << QList<int>{50, 51} << QString() << 3;
        QTest::newRow("close has nothing to close")
            << QStringLiteral("MNU_Exit_0") << QList<int>{1, 2, 100} << QString() << 0;
    }
    void menuCommands()
    {
        QFETCH(QString, item);
        QFETCH(QList<int>, rights);
        QFETCH(QString, notice);
        QFETCH(int, browser);
        actAsUser(rights);
        MainWindow w;
        // Registered as the session's main form, so a command that looks up the main window finds
        // this one.
        Session::mainForm = &w;
        MessageRecorder r;
        // Reset just before the trigger, so a 0 afterwards means no browser was asked for.
        browserAsked = 0;
        action(&w, qPrintable(item))->trigger();
        // Exactly one recorded message when a notice is expected, otherwise none.
        QCOMPARE(r.messages.size(), notice.isEmpty() ? 0 : 1);
        if (!notice.isEmpty()) {
            QCOMPARE(r.messages.constFirst().prompt, NotYetAvailableMessage);
            QCOMPARE(r.messages.constFirst().title, notice);
        }
        QCOMPARE(browserAsked, browser);
    }

    void subsystemsOnlyOnTheServer_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("server machine") << true;
        QTest::newRow("client") << false;
    }
    // MNU_Modir_10 follows Session::isServer. QAction::isVisible reads the action's own flag, so
    // the window need not be shown.
    void subsystemsOnlyOnTheServer()
    {
        QFETCH(bool, server);
        Session::isServer = server;
        MainWindow w;
        QCOMPARE(action(&w, "MNU_Modir_10")->isVisible(), server);
    }

    // The panel must follow setKeyboardLayout both ways: layout 2 gives the Latin label and layout
    // 1 the Persian one. Switching back proves the panel keeps updating after the first change.
    void languagePanelFollowsTheInputLanguage()
    {
        MainWindow w;
        auto *panel = w.findChild<QLabel *>(QStringLiteral("PanelLanguage"));
        QCOMPARE(panel->text(), QStringLiteral("فارسي"));
        setKeyboardLayout(2);
        QCOMPARE(panel->text(), QStringLiteral("لاتين"));
        setKeyboardLayout(1);
        QCOMPARE(panel->text(), QStringLiteral("فارسي"));
    }

    // Per engine, the row names read answer 6 as confirmed, 7 as declined and 2 as cancelled. Only
    // the confirmed row closes without full rights. With full rights the window closes even though
    // the answer is 7, because no question is asked.
    void leaving_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("fullRights");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s confirmed", e) << en << false << 6 << true;
            QTest::addRow("%s declined", e) << en << false << 7 << false;
            QTest::addRow("%s cancelled", e) << en << false << 2 << false;
            QTest::addRow("%s full rights", e) << en << true << 7 << true;
        }
    }
    void leaving()
    {
        QFETCH(QString, engine);
        QFETCH(bool, fullRights);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QString why;
        // Reopens on this row's engine, replacing the sqlite database that init() opened.
        REQUIRE(openTestDatabase(engine, &why), why);
        // User 12 is added and loaded, so CurrentUser::id is the row id used below to count exit
        // records.
        QVERIFY(addUser(12, QStringLiteral("مريم")));
        QVERIFY(loadUser(12));
        Session::fullRights = fullRights;
        MainWindow w;
        w.show();
        MessageRecorder r;
        r.answers = {answer};
        // close() returns whether the window accepted the close event.
        QCOMPARE(w.close(), closes);
        // Without full rights there is exactly one question, of type 2, titled with the window's
        // own title. With full rights there is none.
        QCOMPARE(r.messages.size(), fullRights ? 0 : 1);
        if (!fullRights) {
            QCOMPARE(r.messages.constFirst().prompt, QStringLiteral("آيا مايل به خروج از برنامه هستيد؟"));
            QCOMPARE(r.messages.constFirst().type, 2);
            QCOMPARE(r.messages.constFirst().title, w.windowTitle());
        }
        // Rows with Noe = 2 for this user count recorded exits. There is one only when the window
        // closed after the question was confirmed, and none when the question was declined or
        // cancelled, or when full rights skipped it.
        const int exits = queryValue(QStringLiteral("SELECT count(*) FROM sysUse WHERE Noe = 2 AND ID_U = ?"),
                                     {CurrentUser::id})
                              .toInt();
        QCOMPARE(exits, closes && !fullRights ? 1 : 0);
    }
};

QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
