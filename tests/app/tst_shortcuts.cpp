// The shortcut bars: rows placed by their own number, the editor, the context menu, the
// digit keys and deleting.
#include "CommandOpener.h"
#include "DataAccess.h"
#include "MainWindow.h"
#include "MasterSecrets.h"
#include "Rights.h"
#include "Session.h"
#include "ShortcutBar.h"
#include "ShortcutEditDialog.h"
#include "Shortcuts.h"
#include "TestData.h"
#include "WidgetTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

namespace {

// A user of code `code` who may manage shortcuts (flag 5) and open new incoming letters.
int addShortcutUser(int code)
{
    // The user gets an empty password, rights {1} and the flag string "000010". The function
    // returns the new user's id, which the User_SC rows below use as ID_U.
    return addUser(code, QStringLiteral("كاربر %1").arg(code), QString(), {1}, QStringLiteral("000010"));
}

// Writes the row directly, without Shortcuts::save, and uses the caption as the tooltip too. A
// failed insert fails the test through QVERIFY, which leaves only this helper.
void addShortcut(int user, int number, const QString &caption, const QString &command)
{
    QVERIFY(execCommand(
        QStringLiteral(
            "INSERT INTO User_SC (ID_U, Index_Sc, Caption, ToolTip, Name_Form) VALUES (?, ?, ?, ?, ?)"),
        {user, number, caption, caption, command}));
}

// Returns the face of every button in button order, ButtonCount strings long. An empty button
// gives an empty string, so comparing with QStringList(ButtonCount) means every button is empty.
QStringList faces(ShortcutBar *bar)
{
    QStringList out;
    for (int i = 0; i < ShortcutBar::ButtonCount; ++i)
        out << ShortcutBar::buttonFace(bar->button(i));
    return out;
}

} // namespace

class tst_shortcuts : public QObject
{
    Q_OBJECT
private slots:
    // Runs once: later tests that read button positions rely on the right-to-left direction and
    // the loaded catalogue set here.
    void initTestCase()
    {
        initWidgetTestEnvironment();
        // As the program runs: right to left.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        loadCatalogue();
    }
    // Resets the global user, the full-rights flag and the database that the tests change.
    void cleanup()
    {
        resetCurrentUser();
        Session::fullRights = false;
        dropTestDatabase();
    }

    void rowsTakeTheirOwnButtons_data() { addEngineRows(); }
    // User 12's rows numbered 17 and 3 must land on buttons 17 and 3, whatever their insert order,
    // with faces such as "سوم-3". The other user's row 5 must never show.
    void rowsTakeTheirOwnButtons()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        const int me = addShortcutUser(12);
        const int other = addShortcutUser(13);
        addShortcut(me, 17, QStringLiteral("آخر"), QStringLiteral("frm_D_Varede"));
        addShortcut(me, 3, QStringLiteral("سوم"), QStringLiteral("frm_D_Varede"));
        addShortcut(other, 5, QStringLiteral("ديگري"), QStringLiteral("frm_D_Varede"));
        QVERIFY(loadUser(12));

        QWidget host;
        ShortcutBar bar(&host);
        bar.loadShortcuts();
        // QStringList(n) holds n empty strings, so only buttons 3 and 17 are expected to carry a
        // face.
        QStringList expected(ShortcutBar::ButtonCount);
        expected[3] = QStringLiteral("سوم-3");
        expected[17] = QStringLiteral("آخر-17");
        QCOMPARE(faces(&bar), expected);
        QCOMPARE(ShortcutBar::buttonCommand(bar.button(3)), QStringLiteral("frm_D_Varede"));
        QCOMPARE(bar.button(17)->toolTip(), QStringLiteral("آخر"));

        // The master login owns no rows, whatever a user row's identifier.
        CurrentUser::id = -1;
        // Reloading as id -1 must leave every button empty, so loadShortcuts clears the buttons
        // and does not only add to them.
        bar.loadShortcuts();
        QCOMPARE(faces(&bar), QStringList(ShortcutBar::ButtonCount));
    }

    void storeKeepsOneRowPerButton_data() { addEngineRows(); }
    // Two saves of button 9 leave a single row for it, so user 12 has 2 rows. load() returns them
    // ordered by number, 2 then 9, with the second save's texts.
    void storeKeepsOneRowPerButton()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        const int me = addShortcutUser(12);
        const int other = addShortcutUser(13);
        addShortcut(other, 5, QStringLiteral("ديگري"), QStringLiteral("frm_D_Varede"));
        // Every call on this object reads or writes the rows of user `me` only.
        const Shortcuts mine(me);
        QVERIFY(
            mine.save({9, QStringLiteral("نهم"), QStringLiteral("راهنما"), QStringLiteral("frm_D_Varede")}));
        QVERIFY(mine.save({2, QStringLiteral("دوم"), QString(), QStringLiteral("frm_D_Sadere")}));
        // Saving a button again replaces its row.
        QVERIFY(mine.save(
            {9, QStringLiteral("نهم بار دوم"), QStringLiteral("راهنما ۲"), QStringLiteral("frm_D_Sadere")}));
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM User_SC WHERE ID_U = ?"), {me}).toInt(), 2);

        const QList<Shortcuts::Entry> rows = mine.load();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).number, 2);
        QCOMPARE(rows.at(0).command, QStringLiteral("frm_D_Sadere"));
        QCOMPARE(rows.at(1).number, 9);
        QCOMPARE(rows.at(1).title, QStringLiteral("نهم بار دوم"));
        QCOMPARE(mine.find(9).toolTip, QStringLiteral("راهنما ۲"));
        // find() of a number that has no row gives an entry with an empty title.
        QCOMPARE(mine.find(4).title, QString());

        QVERIFY(mine.remove(2));
        QCOMPARE(mine.load().size(), 1);
        // remove(2) deletes only this user's row for button 2: user 12 keeps 1 row and the other
        // user keeps theirs.
        QCOMPARE(Shortcuts(other).load().size(), 1); // the other user's row stays
        // The master login owns no rows, whatever is stored.
        QVERIFY(Shortcuts(MasterUserId).load().isEmpty());
    }

    void editorSavesButton12AndTheBarShowsItAfterARestart_data() { addEngineRows(); }
    // Runs the editor through the bar's menu, then builds a second main window to prove the row is
    // read back from the database.
    void editorSavesButton12AndTheBarShowsItAfterARestart()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        const int me = addShortcutUser(12);
        QVERIFY(loadUser(12));
        const QString title = QStringLiteral("نامه وارده جديد");
        const QString tip = QStringLiteral("ثبت نامه رسيده");

        // Made on the heap because it is deleted and rebuilt to act as a restart.
        auto *w = new MainWindow;
        w->show();
        ShortcutBar *bar = w->shortcuts();
        bool edited = false;
        ModalScript script;
        // The combo box starts with nothing chosen (-1). Picking the title and emitting activated
        // must fill both TxT_0 and TxT_1 with it. The tooltip is then replaced with `tip`.
        script.next<ShortcutEditDialog>([&](ShortcutEditDialog *e) {
            edited = true;
            auto *list = child<QComboBox>(e, "Combox_0");
            QCOMPARE(list->currentIndex(), -1);
            const int index = list->findText(title);
            QVERIFY(index >= 0);
            list->setCurrentIndex(index);
            // QComboBox emits activated only on user action, not on setCurrentIndex, so the test
            // emits it itself.
            emit list->activated(index);
            QCOMPARE(child<QLineEdit>(e, "TxT_0")->text(), title);
            QCOMPARE(child<QLineEdit>(e, "TxT_1")->text(), title);
            child<QLineEdit>(e, "TxT_1")->clear();
            typeText(child<QLineEdit>(e, "TxT_1"), tip);
            child<QPushButton>(e, "cmdSave")->click();
        });
        // Opens the menu for button 12 at a point inside that button.
        bar->showMenu(12, bar->button(12)->mapToGlobal(QPoint(4, 4)));
        QMenu *menu = bar->menu();
        QVERIFY(menu->isVisible());
        // Clicked as a clerk would: the menu closes, then the editor opens.
        QAction *edit = menu->findChild<QAction *>(QStringLiteral("MNU_CMD_Edit"));
        // A real mouse click at the action's rectangle. The checks below prove the editor ran and
        // the menu was already closed when the click returned.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(edit).center());
        QVERIFY(edited);
        QVERIFY(!menu->isVisible());
        QCOMPARE(ShortcutBar::buttonFace(bar->button(12)), title + QStringLiteral("-12"));
        QCOMPARE(bar->button(12)->toolTip(), tip);
        QVariant storedTip, command;
        // queryRow returns the first column and fills the other two through the pointers, so all
        // three stored values are checked.
        QCOMPARE(
            queryRow(QStringLiteral(
                         "SELECT Caption, ToolTip, Name_Form FROM User_SC WHERE ID_U = ? AND Index_Sc = 12"),
                     {me}, &storedTip, &command)
                .toString(),
            title);
        QCOMPARE(storedTip.toString(), tip);
        QCOMPARE(command.toString(), QStringLiteral("frm_D_Varede"));
        delete w;

        // A new main window reads the row again: the bottom bar, sixth from its left edge.
        w = new MainWindow;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        bar = w->shortcuts();
        QCOMPARE(ShortcutBar::buttonFace(bar->button(12)), title + QStringLiteral("-12"));
        QCOMPARE(ShortcutBar::buttonCommand(bar->button(12)), QStringLiteral("frm_D_Varede"));
        // However narrow the button, its number stays in sight.
        QVERIFY(bar->button(12)->text().endsWith(QStringLiteral("-12")));
        // Sorting the bottom bar's buttons by x gives their left-to-right order; index 5 is the
        // sixth from the left edge.
        QList<QPushButton *> bottom = bar->bar(1)->findChildren<QPushButton *>();
        std::sort(bottom.begin(), bottom.end(),
                  [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
        QCOMPARE(bottom.indexOf(bar->button(12)), 5);
        // Editing it again shows what is stored.
        script.next<ShortcutEditDialog>([&](ShortcutEditDialog *e) {
            QCOMPARE(child<QComboBox>(e, "Combox_0")->currentText(), title);
            QCOMPARE(child<QLineEdit>(e, "TxT_1")->text(), tip);
            child<QPushButton>(e, "cmdExit")->click();
        });
        // editShortcut returns false when cmdExit closes the editor without saving.
        QVERIFY(!ShortcutEditDialog::editShortcut(12, bar->button(12), w));
        delete w;
    }

    // Only setCurrentIndex is used, with no activated signal, so the title stays empty. Saving
    // must show one message, keep the dialog open and write no row.
    void editorRefusesAnEmptyTitle()
    {
        QString why;
        REQUIRE(openTestDatabase(QStringLiteral("sqlite"), &why), why);
        addShortcutUser(12);
        QVERIFY(loadUser(12));
        QPushButton button;
        // The editor for button 4 is given a free-standing button, with no main window or bar.
        ShortcutEditDialog e(4, &button);
        e.show();
        auto *list = child<QComboBox>(&e, "Combox_0");
        list->setCurrentIndex(0);
        MessageRecorder r;
        e.save();
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, QStringLiteral("لطفاً اطلاعات را كامل كنيد"));
        QVERIFY(e.isVisible());
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM User_SC")).toInt(), 0);
    }

    // With flags "000010" the menu shows, and with every other flag set it stays hidden. Full
    // rights show it with no flags at all. The master login, id -1, keeps it hidden even with full
    // rights.
    void menuOnlyForThoseWhoManageShortcuts_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("fullRights");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("shown");
        QTest::newRow("shortcut flag") << QStringLiteral("000010") << false << 7 << true;
        QTest::newRow("every flag but that one") << QStringLiteral("111101") << false << 7 << false;
        QTest::newRow("full rights") << QStringLiteral("000000") << true << 7 << true;
        QTest::newRow("master login") << QStringLiteral("000000") << true << -1 << false;
    }
    void menuOnlyForThoseWhoManageShortcuts()
    {
        QFETCH(QString, flags);
        QFETCH(bool, fullRights);
        QFETCH(int, id);
        QFETCH(bool, shown);
        CurrentUser::flags = decodeFlags(flags);
        Session::fullRights = fullRights;
        CurrentUser::id = id;
        QWidget host;
        host.show();
        ShortcutBar bar(&host);
        bar.showMenu(9, bar.button(9)->mapToGlobal(QPoint(2, 2)));
        QCOMPARE(bar.menu()->isVisible(), shown);
        // menuButton() gives the number the menu was opened for, or -1 when it was not shown.
        QCOMPARE(bar.menuButton(), shown ? 9 : -1);
        // Hidden so no open menu outlives this test function.
        bar.menu()->hide();
    }

    // Only a catalogue name that the user has the right to open runs anything. frm_D_Word opens
    // with right 60 and frm_D_Sadere does not. An unknown name, a statement, frmSubsystem and an
    // empty command open nothing, even with full rights.
    void buttonsRunOnlyCatalogueCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("fullRights");
        QTest::addColumn<QString>("opens"); // the window's objectName, empty: nothing opens
        QTest::newRow("catalogue name")
            << QStringLiteral("frm_D_Word") << false << QStringLiteral("frm_D_Word");
        QTest::newRow("catalogue name without the right")
            << QStringLiteral("frm_D_Sadere") << false << QString();
        QTest::newRow("unknown name, full rights") << QStringLiteral("frm_D_Unknown") << true << QString();
        QTest::newRow("statement as a name") << QStringLiteral("DELETE FROM PUser") << true << QString();
        QTest::newRow("workstations") << QStringLiteral("frmSubsystem") << true << QString();
        QTest::newRow("empty button") << QString() << true << QString();
    }
    void buttonsRunOnlyCatalogueCommands()
    {
        QFETCH(QString, command);
        QFETCH(bool, fullRights);
        QFETCH(QString, opens);
        CurrentUser::code = 12;
        // The only right given is 60, with no database row behind it.
        CurrentUser::formRights = splitFormRights(encodeFormRights({60}));
        Session::fullRights = fullRights;
        QWidget host;
        host.show();
        ShortcutBar bar(&host);
        // An empty command gets an empty caption too, so that row tests a truly empty button.
        ShortcutBar::setButton(bar.button(4), 4, command.isEmpty() ? QString() : QStringLiteral("ميانبر"),
                               QString(), command);
        MessageRecorder r;
        QString opened;
        {
            // The script lives only across the key press; the window it meets is rejected at once.
            ModalScript script;
            if (!opens.isEmpty())
                script.next<QDialog>([&opened](QDialog *window) {
                    opened = window->objectName();
                    window->reject();
                });
            // A digit pressed on a bar presses the button of that number.
            QTest::sendKeyEvent(QTest::Click, bar.bar(1), Qt::Key_4, QStringLiteral("4"), Qt::NoModifier);
        }
        QCOMPARE(opened, opens);
        // Nothing else is said of a button that does nothing (this test has no database for the
        // window that opens to read).
        if (opens.isEmpty())
            QVERIFY2(r.messages.isEmpty(), qPrintable(r.messages.value(0).prompt));
    }

    // Each row gives the button whose menu is used, the answer to the question (6 confirmed, 7
    // declined by the row names), whether the table is dropped first, whether a question is
    // expected and whether button 2 ends empty.
    void deleting_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("gone");
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            QTest::addRow("%s confirmed", e) << en << 2 << 6 << false << true << true;
            QTest::addRow("%s declined", e) << en << 2 << 7 << false << true << false;
            QTest::addRow("%s failed delete", e) << en << 2 << 6 << true << true << false;
            // Button 8 holds no shortcut, so no question is asked and button 2 keeps its row.
            QTest::addRow("%s empty button", e) << en << 8 << 6 << false << false << false;
        }
    }
    void deleting()
    {
        QFETCH(QString, engine);
        QFETCH(int, number);
        QFETCH(int, answer);
        QFETCH(bool, failing);
        QFETCH(bool, asked);
        QFETCH(bool, gone);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        const int me = addShortcutUser(12);
        addShortcut(me, 2, QStringLiteral("دوم"), QStringLiteral("frm_D_Varede"));
        QVERIFY(loadUser(12));
        QWidget host;
        host.show();
        ShortcutBar bar(&host);
        bar.loadShortcuts();
        // Dropping User_SC after the bar has loaded makes the delete fail while button 2 still
        // shows its shortcut.
        if (failing)
            QVERIFY(execCommand(QStringLiteral("DROP TABLE User_SC")));

        MessageRecorder r;
        r.answers = {answer};
        bar.showMenu(number, bar.button(number)->mapToGlobal(QPoint(2, 2)));
        // The action keeps the objectName MNU_CMD_Delte and is triggered directly instead of
        // clicked.
        bar.menu()->findChild<QAction *>(QStringLiteral("MNU_CMD_Delte"))->trigger();
        bar.menu()->hide();
        QCOMPARE(r.messages.size() > 0, asked);
        if (asked) {
            QCOMPARE(r.messages.constFirst().prompt, QStringLiteral("آيا مايل به حذف ميانبر هستيد؟"));
            QCOMPARE(r.messages.constFirst().title, QStringLiteral("ميانبر"));
            QCOMPARE(r.messages.constFirst().type, 2);
        }
        // Button 2 is cleared only when the delete was confirmed and succeeded. A declined or
        // failed delete keeps its face and its command.
        QCOMPARE(ShortcutBar::buttonFace(bar.button(2)), gone ? QString() : QStringLiteral("دوم-2"));
        QCOMPARE(ShortcutBar::buttonCommand(bar.button(2)),
                 gone ? QString() : QStringLiteral("frm_D_Varede"));
        // A failed delete records two messages and error headlines in all, the question included.
        // Otherwise the table holds 0 rows when the shortcut is gone and 1 when it stays.
        if (failing)
            QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 2);
        else
            QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM User_SC")).toInt(), gone ? 0 : 1);
    }
};

QTEST_MAIN(tst_shortcuts)
#include "tst_shortcuts.moc"
