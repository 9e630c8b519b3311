// The backup and restore windows as an administrator uses them: the save dialog, the
// progress window, the restore window with its list and bar, and its closing.

#include "BackupFile.h"
#include "BackupJob.h"
#include "BackupWindows.h"
#include "Connection.h"
#include "DataAccess.h"
#include "Session.h"
#include "SqlContext.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Rows in code order joined with '|'. A failed query yields a marker, so it can't equal real
// contents.
QString subjects()
{
    QStringList names;
    Recordset rs;
    if (!openRecordset(rs, QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo ORDER BY ID_D_Mozo"), {}))
        return QStringLiteral("<unreadable>");
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        names << rs.field(0).toString();
    return names.join(QLatin1Char('|'));
}

} // namespace

// cleanup clears fullRights, which the tests turn on, and drops the test database.
class TestBackupWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initWidgetTestEnvironment(); }
    void cleanup()
    {
        Session::fullRights = false;
        dropTestDatabase();
    }

    void backupThenRestoreThroughTheWindows_data() { addEngineRows(); }
    void backupThenRestoreThroughTheWindows()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        MessageRecorder messages;
        Session::fullRights = true;
        Session::today = QStringLiteral("1405/09/22");
        QVERIFY(execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (1, ?)"),
                            {QStringLiteral("قرارداد")}));
        QTemporaryDir dir;
        // Typed without extension: ".BAK" is added.
        const QString typed = dir.filePath(QStringLiteral("nightly"));
        int barSeen = -1;
        {
            // The script gives typed as the chosen file name, then hands the progress dialog to
            // the lambda. Its block ends before the checks.
            ModalScript script;
            script.fileName(typed).next<BackupProgressDialog>([&barSeen](BackupProgressDialog *d) {
                // Polling until the dialog is hidden means the bar is read at its final value.
                QTRY_VERIFY(!d->isVisible());
                barSeen = child<QProgressBar>(d, "ProgressBar1")->value();
            });
            runBackupCommand(nullptr);
        }
        const QString file = typed + QStringLiteral(".BAK");
        QCOMPARE(barSeen, 100);
        QVERIFY(QFileInfo::exists(file));
        // Exactly one message: the file path in native separators, a newline, then the done text.
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.constFirst().prompt,
                 QDir::toNativeSeparators(file) + QLatin1Char('\n') + BackupText::BackupDone);
        QCOMPARE(messages.messages.constFirst().title, BackupText::BackupDoneTitle);

        QVERIFY(execCommand(QStringLiteral("UPDATE Ds_Mozo SET Name_D_Mozo = ?"), {QStringLiteral("تغيير")}));
        RestoreWindow window(currentDatabaseSettings(), file);
        window.setSafetyBackupPath(dir.filePath(QStringLiteral("safety.Back")));
        bool restarted = false;
        // The close action only records that it ran.
        window.setCloseAction([&restarted] { restarted = true; });
        QVERIFY(showActive(&window));
        auto *list = child<QListWidget>(&window, "List1");
        // Before the restore the list has three lines, and the third names the backup file.
        QCOMPARE(list->count(), 3);
        QVERIFY(list->item(2)->text().contains(QDir::toNativeSeparators(file)));
        clickButton(&window, "cmdRestore");
        // Waits up to 60 s for the job to stop and the list to grow past four lines. Index 4 is
        // the done line and index 5 the restore time.
        QTRY_VERIFY_WITH_TIMEOUT(!window.job()->isRunning() && list->count() > 4, 60000);
        QVERIFY2(window.job()->succeeded(), qPrintable(window.job()->failureDetail()));
        QCOMPARE(list->item(4)->text(), BackupText::RestoreDone);
        QVERIFY(list->item(5)->text().startsWith(QStringLiteral("زمان بازيابي ")));
        QCOMPARE(child<QProgressBar>(&window, "ProgressBar1")->value(), 100);
        // After success the restore button is disabled, so the same restore can't be started
        // again.
        QVERIFY(!child<QPushButton>(&window, "cmdRestore")->isEnabled());
        clickButton(&window, "cmdExit");
        QVERIFY(restarted);
        // The restore released the main connection, so it is opened again before reading.
        QVERIFY(openMainConnection(Session::databaseName, Session::serverName, Session::sqlUser,
                                   Session::sqlPassword, QStringLiteral("\\"), Session::databaseName, false));
        QCOMPARE(subjects(), QStringLiteral("قرارداد"));
    }

    // A file that is no backup for this engine is refused before the question; no window.
    void restoreCommandRefusesBeforeAsking_data() { addEngineRows(); }
    void restoreCommandRefusesBeforeAsking()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        MessageRecorder messages;
        Session::fullRights = true;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("letter.BAK"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Dear sir,\n");
        f.close();
        {
            ModalScript script;
            script.fileName(file);
            runRestoreCommand(nullptr);
        }
        QCOMPARE(messages.messages.size(), 1);
        // The refusal prompt starts with the not-a-backup text; more may follow.
        QVERIFY(messages.messages.constFirst().prompt.startsWith(BackupText::NotABackup));
        const auto windows = QApplication::topLevelWidgets();
        // No top-level widget named frmRestore may exist, so the window was never built.
        QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                             [](QWidget *w) { return w->objectName() == QLatin1String("frmRestore"); }));
        // Nothing was released, so the main connection stays open.
        QVERIFY(SqlContext::main().isOpen());
    }
};

QTEST_MAIN(TestBackupWindows)
#include "tst_backupwindows.moc"
