// The backup progress window, the restore window and the SQL console on a small database, to
// look at and photograph: demo_admin backup|restore|console [sqlite|psql] [statement]. The
// windows stay until they are closed.

#include "Application.h"
#include "BackupJob.h"
#include "BackupWindows.h"
#include "DataAccess.h"
#include "Session.h"
#include "SqlConsole.h"
#include "TestData.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    initTestEnvironment();
    // Defaults to the console on SQLite.
    const QString what = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("console");
    const QString engine = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("sqlite");
    QString why;
    if (!openTestDatabase(engine, &why)) {
        qWarning("%s", qPrintable(why));
        return 1;
    }
    Session::fullRights = true;
    Session::today = QStringLiteral("1405/09/22");
    seedLookups();
    // Enough rows for a backup to take a moment.
    const QStringList subjects{QStringLiteral("قرارداد"), QStringLiteral("استخدام"),
                               QStringLiteral("مكاتبات اداري"), QStringLiteral("خريد تجهيزات"),
                               QStringLiteral("بودجه سالانه")};
    // Subject ids run from 100 to 104.
    for (int i = 0; i < subjects.size(); ++i)
        execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                    {100 + i, subjects.at(i)});
    // 399 letters, with codes 2 to 400.
    for (int i = 2; i <= 400; ++i)
        addIncomingLetter(i);
    // Each letter's text depends on Code_Vr % 5; code 7, for example, gets 'گزارش 7'.
    execCommand(QStringLiteral("UPDATE D_Varede SET Matn = CASE Code_Vr % 5 WHEN 0 THEN 'درخواست ' WHEN 1 "
                               "THEN 'آگهي ' WHEN 2 THEN 'گزارش ' WHEN 3 THEN 'ابلاغ ' ELSE 'پيگيري ' END "
                               "|| Code_Vr"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("E_Tamsik_10-05(1405_09_22).BAK"));

    if (what == QLatin1String("console")) {
        auto *console = new SqlConsole;
        // The statement box is found by its object name. A fourth argument replaces the default
        // query.
        console->findChild<QPlainTextEdit *>(QStringLiteral("txtSQL"))
            ->setPlainText(argc > 3
                               ? QString::fromUtf8(argv[3])
                               : QStringLiteral("SELECT ID_D_Mozo AS \"كد\", Name_D_Mozo AS \"موضوع\"\nFROM "
                                                "Ds_Mozo\nORDER BY ID_D_Mozo"));
        console->show();
        // Runs 300 ms after the event loop starts, once the console is on screen.
        QTimer::singleShot(300, console, [console] { console->runStatement(); });
        return app.exec();
    }
    // Both the backup and restore modes make a real backup first, so the restore window has a file
    // to restore.
    BackupJob first(currentDatabaseSettings());
    first.startBackup(file);
    first.waitForFinished();
    if (what == QLatin1String("backup")) {
        // The window as it stands a third of the way through a backup.
        auto *job = new BackupJob(currentDatabaseSettings());
        // The dialog gets a second file name, and its job is never started; only the progress bar
        // is moved.
        auto *dialog =
            new BackupProgressDialog(job, dir.filePath(QStringLiteral("E_Tamsik_10-07(1405_09_22).BAK")));
        dialog->show();
        dialog->findChild<QWidget *>(QStringLiteral("ProgressBar1"))->setProperty("value", 37);
        return app.exec();
    }
    auto *window = new RestoreWindow(currentDatabaseSettings(), file);
    // Closing the restore window ends the program.
    window->setCloseAction([] { QCoreApplication::quit(); });
    // The safety backup is written into the temporary directory, so it is removed along with it.
    window->setSafetyBackupPath(dir.filePath(QStringLiteral("safety.Back")));
    window->show();
    // Presses Restore after 300 ms, so the restore runs without a user.
    QTimer::singleShot(300, window,
                       [window] { window->findChild<QPushButton *>(QStringLiteral("cmdRestore"))->click(); });
    return app.exec();
}
