// Workstation access: the hour rule by the server's clock, the computer-name cipher, the
// start-up check against a real database, and the workstations form's refusals.
#include "Connection.h"
#include "DataAccess.h"
#include "MachineSettings.h"
#include "Rights.h"
#include "Session.h"
#include "UiHooks.h"
#include "WidgetTestSupport.h"
#include "Workstation.h"
#include "WorkstationsForm.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTableView>
#include <atomic>
#include <thread>

namespace {

// The prompt startupCheck expects when no Sysclient row matches the computer name.
const QString Unknown =
    QStringLiteral("اين كامپيوتر براي سرور ناشناخته مي باشد لطفا در سرور قسمت 'زير سيستمها' پيگيري نماييد");
// The prompt startupCheck expects when the row exists but the server's hour lies outside its
// range.
const QString NotNow = QStringLiteral(
    "اين كامپيوتر در اين ساعت اجازه دسترسي به سرور را ندارد لطفا در سرور قسمت 'زير سيستمها' پيگيري نماييد");

// Stores sysCom as the cipher of the name, in the same form the workstations form saves, so
// checkWorkstation can match it. The unit text is fixed.
bool addWorkstation(int sysid, const QString &name, int from, int to)
{
    return execCommand(
        QStringLiteral(
            "INSERT INTO Sysclient (sysid, sysCom, Vahed, TimeMin, TimeMax) VALUES (?, ?, ?, ?, ?)"),
        {sysid, workstationNameCipher(name), QStringLiteral("دبيرخانه"), from, to});
}

int rows()
{
    return queryValue(QStringLiteral("SELECT COUNT(*) FROM Sysclient")).toInt();
}

} // namespace

class tst_workstation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initWidgetTestEnvironment();
        loadCatalogue();
    }
    void cleanup() { dropTestDatabase(); }

    // serverTime is a QVariant, so text, QDateTime and empty values all pass through
    // hourOfServerTime. The rows fit an admitted hour lying in TimeMin..TimeMax with both ends
    // included. 17:59 is admitted in 8..17 but 18:00 is not, and 13..13 admits 13:45. A range
    // 22..6 admits neither 23:00 nor 03:00, so it does not wrap past midnight. An empty value is
    // refused even for 0..24.
    void hours_data()
    {
        QTest::addColumn<QVariant>("serverTime");
        QTest::addColumn<int>("timeMin");
        QTest::addColumn<int>("timeMax");
        QTest::addColumn<bool>("admitted");
        auto at = [](const char *hhmm) {
            return QVariant(QStringLiteral("2025-03-21T%1:00.000").arg(QLatin1String(hhmm)));
        };
        QTest::newRow("08:00 in 8..17") << at("08:00") << 8 << 17 << true;
        QTest::newRow("17:59 in 8..17")
            << QVariant(QStringLiteral("2025-03-21T17:59:59.999")) << 8 << 17 << true;
        QTest::newRow("18:00 in 8..17") << at("18:00") << 8 << 17 << false;
        QTest::newRow("07:59 in 8..17") << at("07:59") << 8 << 17 << false;
        QTest::newRow("23:59 with end 24") << at("23:59") << 20 << 24 << true;
        QTest::newRow("00:30 in 0..24") << at("00:30") << 0 << 24 << true;
        QTest::newRow("one hour, inside") << at("13:45") << 13 << 13 << true;
        QTest::newRow("crossing midnight 22..6 at 23:00") << at("23:00") << 22 << 6 << false;
        QTest::newRow("crossing midnight 22..6 at 03:00") << at("03:00") << 22 << 6 << false;
        QTest::newRow("timestamp value")
            << QVariant(QDateTime(QDate(2025, 3, 21), QTime(12, 5))) << 8 << 17 << true;
        QTest::newRow("no time read") << QVariant() << 0 << 24 << false;
    }
    void hours()
    {
        QFETCH(QVariant, serverTime);
        QFETCH(int, timeMin);
        QFETCH(int, timeMax);
        QFETCH(bool, admitted);
        QCOMPARE(workstationAdmits(hourOfServerTime(serverTime), timeMin, timeMax), admitted);
    }

    // " pc-7 " and "PC-7" give the same text, so trimming and case do not matter when the stored
    // value is compared in SQL. Deciphering returns the trimmed upper-case name. Setting
    // WorkstationKey changes the cipher, and old texts then decipher to empty. Removing the
    // setting brings back the first results.
    void nameCipher()
    {
        const QString stored = workstationNameCipher(QStringLiteral(" pc-7 "));
        QCOMPARE(workstationNameCipher(QStringLiteral("PC-7")), stored); // comparable in SQL
        QVERIFY(!stored.contains(QStringLiteral("PC-7")));
        QCOMPARE(workstationNameDecipher(stored), QStringLiteral("PC-7"));
        QVERIFY(workstationNameCipher(QStringLiteral("PC-8")) != stored);
        // Another key (set the same on every machine) gives other texts.
        setMachineValue(QStringLiteral("WorkstationKey"), QStringLiteral("other key"));
        QVERIFY(workstationNameCipher(QStringLiteral("PC-7")) != stored);
        QVERIFY(workstationNameDecipher(stored).isEmpty());
        machineSettings()->remove(QStringLiteral("Velor/WorkstationKey"));
        QCOMPARE(workstationNameCipher(QStringLiteral("PC-7")), stored);
    }

    void startupCheck_data() { addEngineRows(); }
    void startupCheck()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        Session::fullRights = true; // the administrator
        // The row added below as "PC-TEST" matches this lower-case name, because the cipher
        // ignores case.
        Session::localHost = QStringLiteral("pc-test");
        MessageRecorder recorder;

        // With no row, the check fails and leaves workstationId at 0. It shows one message of type
        // 4 with the Unknown prompt and the fixed title.
        QVERIFY(!checkWorkstation());
        QCOMPARE(Session::workstationId, 0);
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].prompt, Unknown);
        QCOMPARE(recorder.messages[0].type, 4);
        QCOMPARE(recorder.messages[0].title, QStringLiteral("امنيت نرم افزار"));

        recorder.clear();
        QVERIFY(addWorkstation(3, QStringLiteral("PC-TEST"), 0, 24));
        // A matching row sets workstationId to its sysid, 3, and shows nothing.
        QVERIFY(checkWorkstation());
        QCOMPARE(Session::workstationId, 3);
        QVERIFY(recorder.messages.isEmpty());

        // Twelve hours away from the server's present hour.
        const int hour = serverHour();
        QVERIFY(hour >= 0 && hour <= 23);
        // Worked example: at server hour 9, away is (9 + 12) % 24 = 21. A range of 21..21 admits
        // only hour 21, so the check fails with NotNow.
        const int away = (hour + 12) % 24;
        // The UPDATE has no WHERE and changes the only row.
        QVERIFY(execCommand(QStringLiteral("UPDATE Sysclient SET TimeMin = ?, TimeMax = ?"), {away, away}));
        QVERIFY(!checkWorkstation());
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].prompt, NotNow);
    }

    void formSaves_data() { addEngineRows(); }
    void formSaves()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        Session::fullRights = true; // the administrator
        MessageRecorder recorder;
        WorkstationsForm form;
        QVERIFY(showActive(&form));
        auto *grid = form.findChild<QTableView *>(QStringLiteral("MSH"));
        QCOMPARE(grid->model()->rowCount(), 0);

        clickButton(&form, "cmdNew");
        // The name has blanks and lower case, and is stored trimmed and upper-cased.
        fillTextBoxes(&form, {QStringLiteral(" pc-9 "), QStringLiteral("دبيرخانه"), QStringLiteral("8")});
        pressEnter(textBoxAt(&form, 2));
        QCOMPARE(QApplication::focusWidget(), textBoxAt(&form, 3));
        // The Persian digits are stored as 17, as to.toInt() shows below.
        typeText(textBoxAt(&form, 3), QStringLiteral("۱۷")); // Persian digits become Latin ones
        pressEnter(textBoxAt(&form, 3));
        // Enter in the last box moves focus to the button named cmdSave.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdSave"));
        clickButton(&form, "cmdSave");
        QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.messages.value(0).prompt));

        // The first workstation is number 2: number 1 is the server machine.
        QVariant name, unit, from, to;
        // queryRow returns the first column, sysid. sysCom holds the cipher of "PC-9", while grid
        // column 2 and box 0 show the deciphered name.
        QCOMPARE(queryRow(QStringLiteral("SELECT sysid, sysCom, Vahed, TimeMin, TimeMax FROM Sysclient"), {},
                          &name, &unit, &from, &to)
                     .toInt(),
                 2);
        QCOMPARE(name.toString(), workstationNameCipher(QStringLiteral("PC-9")));
        QCOMPARE(unit.toString(), QStringLiteral("دبيرخانه"));
        QCOMPARE(from.toInt(), 8);
        QCOMPARE(to.toInt(), 17);
        QVERIFY(!form.isEditing());
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("PC-9"));
        QCOMPARE(textBoxAt(&form, 0)->text(), QStringLiteral("PC-9"));
        // The two hours say which is which.
        QCOMPARE(grid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("ساعت شروع"));
        QCOMPARE(grid->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("ساعت پايان"));

        clickButton(&form, "cmdNew");
        fillTextBoxes(&form, {QStringLiteral("pc-10"), QStringLiteral("بايگاني"), QStringLiteral("0"),
                              QStringLiteral("24")});
        clickButton(&form, "cmdSave");
        QVERIFY(recorder.messages.isEmpty());
        // The second new row takes sysid 3, the next after 2.
        QCOMPARE(queryValue(QStringLiteral("SELECT MAX(sysid) FROM Sysclient")).toInt(), 3);

        // Editing keeps the number; Enter in the grid starts editing.
        grid->setFocus();
        // Selecting row 0 loads PC-9 into the boxes. Enter in the grid then starts editing it.
        grid->setCurrentIndex(grid->model()->index(0, 2));
        QCOMPARE(textBoxAt(&form, 0)->text(), QStringLiteral("PC-9"));
        pressEnter(grid);
        QVERIFY(form.isEditing());
        textBoxAt(&form, 3)->clear();
        typeText(textBoxAt(&form, 3), QStringLiteral("20"));
        clickButton(&form, "cmdSave");
        // The edit keeps sysid 2 and adds no row.
        QCOMPARE(queryValue(QStringLiteral("SELECT TimeMax FROM Sysclient WHERE sysid = 2")).toInt(), 20);
        QCOMPARE(rows(), 2);

        clickButton(&form, "cmdDelete");
        // The prompt names the selected computer, and the delete goes through, as the count
        // falling to 1 shows.
        QCOMPARE(recorder.messages.value(0).prompt, QStringLiteral("آيا مايل به حذف PC-9 هستيد؟"));
        QCOMPARE(rows(), 1);
        QCOMPARE(grid->model()->rowCount(), 1);
    }

    // Two administrators add computers at the same moment, each on a connection of its own,
    // as two workstations would: no save is refused as a duplicate of a number nobody typed,
    // and every computer has a number of its own.
    void concurrentAdds_data() { addEngineRows(); }
    // Each of two threads saves 150 new computers through saveWorkstation on its own connection. A
    // result below 2 counts as refused, since numbers start at 2. In the end there must be 300
    // distinct sysids of 2 or more, and no message or error window.
    void concurrentAdds()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        const ConnectionSettings settings = testDatabaseSettings();
        constexpr int saves = 150;
        std::atomic<int> refused{0}, told{0};
        // The workers have no windows: what they would show is counted, and the busy pointer,
        // a thing of the interface thread, stays alone.
        const UiHooks windows = uiHooks();
        // Any message box or error window a worker would open is counted in told, which must stay
        // 0. The message box answers 2.
        uiHooks().msgBox = [&told](const QString &, int, const QString &) {
            ++told;
            return 2;
        };
        uiHooks().errorWindow = [&told](const QString &, const QString &) { ++told; };
        uiHooks().setBusy = nullptr;
        const auto restore = qScopeGuard([&windows] { uiHooks() = windows; });
        const auto administrator = [&](int which) {
            const QString name = QStringLiteral("administrator_%1").arg(which);
            // A connection that fails to open counts all 150 of that thread's saves as refused, so
            // the test fails clearly.
            if (!openConnection(name, settings)) {
                refused += saves;
                return;
            }
            // Each thread works through its own named connection and SqlContext, closed after its
            // last save.
            const SqlContext ctx(name, settings.engine);
            for (int i = 0; i < saves; ++i)
                if (saveWorkstation(ctx, 0,
                                    {QStringLiteral("pc-%1-%2").arg(which).arg(i), QStringLiteral("دبيرخانه"),
                                     0, 24}) < 2)
                    ++refused;
            closeConnection(name);
        };
        std::thread first(administrator, 0), second(administrator, 1);
        first.join();
        second.join();
        QCOMPARE(refused.load(), 0);
        QCOMPARE(told.load(), 0);
        QCOMPARE(queryValue(QStringLiteral("SELECT count(DISTINCT sysid) FROM Sysclient WHERE sysid >= 2"))
                     .toInt(),
                 2 * saves);
    }

    // An end of 25 is outside 0..24, and a start of 24 is outside 0..23. A start of 9 comes after
    // an end of 8. " pc-1" clashes with the PC-1 row once trimmed and upper-cased. A unit of
    // blanks counts as empty. focus is the index of the box at fault.
    void formRefuses_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        struct Case
        {
            const char *name;
            QStringList typed;
            QString message;
            int focus;
        };
        const QString unit = QStringLiteral("مالي");
        const Case cases[] = {
            {"end 25",
             {QStringLiteral("PC-2"), unit, QStringLiteral("8"), QStringLiteral("25")},
             QStringLiteral("ساعت پايان بايد عددي از 0 تا 24 باشد"),
             3},
            {"start 24",
             {QStringLiteral("PC-2"), unit, QStringLiteral("24"), QStringLiteral("24")},
             QStringLiteral("ساعت شروع بايد عددي از 0 تا 23 باشد"),
             2},
            {"start after end",
             {QStringLiteral("PC-2"), unit, QStringLiteral("9"), QStringLiteral("8")},
             QStringLiteral("ساعت شروع نمي تواند بعد از ساعت پايان باشد"),
             2},
            {"duplicate name",
             {QStringLiteral(" pc-1"), unit, QStringLiteral("8"), QStringLiteral("17")},
             QStringLiteral("اين كامپيوتر قبلاً تعريف شده است"),
             0},
            {"no unit",
             {QStringLiteral("PC-2"), QStringLiteral("  "), QStringLiteral("8"), QStringLiteral("17")},
             QStringLiteral("لطفاً اطلاعات را كامل كنيد"),
             1},
        };
        for (const char *engine : {"sqlite", "psql"})
            for (const Case &c : cases)
                QTest::addRow("%s, %s", engine, c.name)
                    << QString::fromLatin1(engine) << c.typed << c.message << c.focus;
    }
    void formRefuses()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(int, focus);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        Session::fullRights = true; // the administrator
        // PC-1 at sysid 2 exists in every case, giving the duplicate case a name to clash with.
        QVERIFY(addWorkstation(2, QStringLiteral("PC-1"), 8, 17));
        MessageRecorder recorder;
        WorkstationsForm form;
        QVERIFY(showActive(&form));

        clickButton(&form, "cmdNew");
        fillTextBoxes(&form, typed);
        clickButton(&form, "cmdSave");
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(recorder.messages[0].prompt, message);
        QVERIFY(form.isEditing());
        QCOMPARE(QApplication::focusWidget(), textBoxAt(&form, focus));
        // Every box keeps its typed text, the leading blank of " pc-1" included, and no row is
        // added.
        for (int i = 0; i < typed.size(); ++i)
            QCOMPARE(textBoxAt(&form, i)->text(), typed[i]);
        QCOMPARE(rows(), 1);
    }
};

QTEST_MAIN(tst_workstation)
#include "tst_workstation.moc"
