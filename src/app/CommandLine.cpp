/*
 * Reads the program's switches and acts on them before the windows open, or instead of them.
 * commandArguments cuts the raw arguments into the list that every other function reads.
 * handleCommandLine walks that list, logging a user in or granting maintenance rights, then runs a
 * backup or opens a restore through the StartupUi it is given. runWindowlessBackup supplies a
 * StartupUi that answers no questions, and its backup override checks rights, runs a BackupJob and
 * records the exit code. Refusals and failures are logged under MDL_Command_Line.
 */
#include "CommandLine.h"

#include "BackupJob.h"
#include "Connection.h"
#include "DataAccess.h"
#include "ErrorReporter.h"
#include "MasterSecrets.h"
#include "Rights.h"
#include "Session.h"
#include "StartupSequence.h"
#include "StartupUi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// Arguments beyond the tenth are dropped: commandArguments stops when an eleventh would begin.
constexpr int MaxArguments = 10;

QString argumentAt(const QStringList &args, int i)
{
    // A switch missing its values reads them as empty strings instead of failing.
    return i < args.size() ? args.at(i) : QString();
}

bool isSwitch(const QString &argument, QLatin1Char letter)
{
    // Example: " -b " trims and upper-cases to "-B", two characters with a leading dash, and
    // matches letter B; "/BX" has three characters and does not.
    const QString a = argument.trimmed().toUpper();
    return a.size() == 2 && (a.at(0) == QLatin1Char('/') || a.at(0) == QLatin1Char('-')) && a.at(1) == letter;
}

// Nobody can answer a window: the start-up's questions are refused, and its messages go to
// the log and to the standard error.
class WindowlessStartup : public StartupUi
{
public:
    // Each question fails at once: logIn returning false ends a restore, and no main window
    // appears.
    bool askServerSettings() override { return false; }
    bool logIn() override { return false; }
    void showMainWindow() override {}
};

void tellConsole(const QString &text)
{
    // Converted to the local 8-bit encoding for the console; a newline ends each message.
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

ConnectionSettings mainDatabaseSettings()
{
    ConnectionSettings s;
    s.engine = Session::engine;
    s.sqliteFile = sqliteFilePath(Session::databaseName);
    s.databaseName = Session::databaseName;
    s.serverName = Session::serverName;
    s.user = Session::sqlUser;
    s.password = Session::sqlPassword;
    s.mayCreate = false;
    return s;
}

} // namespace

QStringList commandArguments(const QStringList &argv)
{
    // Example: argv {"/U,", "5,", "pw"} joins to "/U, 5, pw" and cuts into "/U", " 5", " pw"; the
    // blanks stay and callers trim them.
    const QString line = argv.join(QLatin1Char(' '));
    QStringList args;
    bool open = false;
    for (const QChar c : line) {
        // A comma or tab only closes the open argument, so "/B,,file" gives two arguments, with no
        // empty one between them.
        if (c == QLatin1Char(',') || c == QLatin1Char('\t')) {
            open = false;
            continue;
        }
        if (!open) {
            if (args.size() == MaxArguments)
                break;
            args << QString();
            open = true;
        }
        args.last() += c;
    }
    return args;
}

QString commandLineHelp()
{
    const QStringList lines{
        QStringLiteral("Norvak Software Enginnering Co."),
        QString(),
        QStringLiteral("Command Line Arguments Help:"),
        QStringLiteral("   /H                                                         (Help Command)"),
        QStringLiteral("   /U, Username, Pasword                       (Fast User Mode)"),
        QStringLiteral("   /R, Database Name, BackUp File Dir    (Restore Databae From Back Up File)"),
        QStringLiteral(
            "   /B, BackUp File                                  (Back Up Database Without Windows)"),
    };
    // CR LF also ends the last line.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool isWindowlessBackup(const QStringList &argv)
{
    const QStringList args = commandArguments(argv);
    for (const QString &a : args) {
        // Help comes first whatever follows it: it is shown in its window.
        if (isSwitch(a, QLatin1Char('H')) || a.trimmed() == QLatin1String("/?"))
            return false;
        if (isSwitch(a, QLatin1Char('B')))
            return true;
    }
    return false;
}

CommandLineResult handleCommandLine(const QStringList &argv, StartupUi &ui)
{
    loadCatalogue();
    const QStringList args = commandArguments(argv);
    bool restore = false, backup = false;
    QString restoreDatabase, restoreFile, backupFile;
    for (int i = 0; i < args.size(); ++i) {
        // Already trimmed and upper-cased here, so "/?" and lower-case switches compare directly.
        const QString a = args.at(i).trimmed().toUpper();
        if (isSwitch(a, QLatin1Char('U'))) {
            const QString code = argumentAt(args, i + 1).trimmed();
            const QString password = argumentAt(args, i + 2).trimmed();
            bool numeric = false;
            const qint64 number = code.toLongLong(&numeric);
            QVariant hash;
            // The check needs a numeric code, a non-empty password, a PUser row whose ID_U is
            // above 0, and a password matching the value returned into hash; any miss
            // short-circuits to the refusal.
            const bool known =
                numeric && !password.isEmpty() &&
                queryRow(QStringLiteral("SELECT ID_U, ID_S FROM PUser WHERE Code_U = ?"), {number}, &hash)
                        .toInt() > 0 &&
                passwordMatches(hash.toString(), password);
            if (!known || !loadUser(number)) {
                // The code only: the password is never written anywhere.
                logEvent(nullptr, QStringLiteral("0"),
                         QStringLiteral("Fast login refused for user code ") + code.left(20),
                         QStringLiteral("MDL_Command_Line"));
                // A refused fast login ends the program rather than falling back to the login
                // window.
                return CommandLineResult::End;
            }
        } else if (isSwitch(a, QLatin1Char('R'))) {
            restore = true;
            restoreDatabase = argumentAt(args, i + 1).trimmed();
            restoreFile = argumentAt(args, i + 2).trimmed();
        } else if (isSwitch(a, QLatin1Char('H')) || a == QLatin1String("/?")) {
            ui.showHelp(commandLineHelp());
            return CommandLineResult::Done;
        } else if (isSwitch(a, QLatin1Char('X'))) {
            // A wrong maintenance code is passed over without a word, and the run continues as if
            // /X were absent.
            if (maintenanceCodeMatches(argumentAt(args, i + 1).trimmed())) {
                // Every right, as the master login: no user row, no usage rows.
                Session::fullRights = true;
                CurrentUser::flags.fill(true);
                CurrentUser::loggedIn = true;
                CurrentUser::id = MasterUserId;
                CurrentUser::code = 1;
            }
        } else if (isSwitch(a, QLatin1Char('B'))) {
            backup = true;
            backupFile = argumentAt(args, i + 1).trimmed();
        }
    }
    // A backup takes precedence over a restore given on the same line; help and a refused login
    // have already returned inside the loop.
    if (backup)
        return ui.runBackupWithoutWindows(backupFile) ? CommandLineResult::Done : CommandLineResult::End;
    if (restore) {
        // A restore replaces everything: it needs the maintenance code or a user with its right.
        if (!CurrentUser::loggedIn && !ui.logIn())
            return CommandLineResult::End;
        // Even a user logged in by /U or at the window must hold the restore right.
        if (!userMayOpen(QStringLiteral("MD_Restore_Data"))) {
            logEvent(nullptr, QStringLiteral("0"), QStringLiteral("Restore refused: no restore right"),
                     QStringLiteral("MDL_Command_Line"));
            return CommandLineResult::End;
        }
        ui.showRestoreWindow(restoreDatabase, restoreFile);
        return CommandLineResult::RestoreStarted;
    }
    return CommandLineResult::Continue;
}

int runWindowlessBackup(const QStringList &argv)
{
    class Backup : public WindowlessStartup
    {
    public:
        int exitCode = BackupRefusedCode; // until a backup is tried
        bool runBackupWithoutWindows(const QString &file) override
        {
            const QString procedure = QStringLiteral("MDL_Command_Line");
            // Session::fullRights comes from /X; without it, a user logged in by /U must hold the
            // backup right.
            if (!Session::fullRights &&
                !(CurrentUser::loggedIn && userMayOpen(QStringLiteral("MD_Back_Data")))) {
                exitCode = BackupRefusedCode;
                logEvent(
                    nullptr, QString::number(exitCode),
                    QStringLiteral("Backup without windows refused: neither the maintenance code nor a user "
                                   "with the backup right"),
                    procedure);
                tellConsole(
                    QStringLiteral("Backup refused: give /X with the maintenance code, or /U with a user "
                                   "who holds the backup right."));
                return false;
            }
            // From here every failure reports 1: the rights are settled and only the backup itself
            // remains.
            exitCode = BackupFailedCode;
            if (file.isEmpty()) {
                logEvent(nullptr, QString::number(exitCode),
                         QStringLiteral("Backup without windows: no file given"), procedure);
                tellConsole(QStringLiteral("Backup failed: no backup file given after /B."));
                return false;
            }
            // A relative file is resolved against the current directory, so the log records where
            // the backup was actually written.
            const QString path = QFileInfo(file).absoluteFilePath();
            BackupJob job(mainDatabaseSettings());
            job.startBackup(path);
            // The job is waited for here, so the exit code is known before the program returns.
            if (!job.waitForFinished()) {
                logEvent(nullptr, QString::number(exitCode),
                         QStringLiteral("Backup without windows to %1 failed: %2")
                             .arg(QDir::toNativeSeparators(path), job.failureDetail()),
                         procedure);
                tellConsole(QStringLiteral("Backup failed: ") + job.failureDetail());
                return false;
            }
            exitCode = BackupSucceeded;
            logEvent(nullptr, QStringLiteral("0"),
                     QStringLiteral("Backup without windows written to ") + QDir::toNativeSeparators(path),
                     procedure);
            return true;
        }
    } ui;
    Session::commandLine = argv;
    StartupSequence sequence(ui);
    // Without a database nothing else runs: no switch is read and the exit code is 1.
    if (!sequence.openDatabase()) {
        logEvent(nullptr, QString::number(BackupFailedCode),
                 QStringLiteral("Backup without windows: the database could not be opened"),
                 QStringLiteral("MDL_Command_Line"));
        tellConsole(
            QStringLiteral("Backup failed: the database could not be opened (see the Error folder)."));
        return BackupFailedCode;
    }
    // Its result is not needed: the outcome lives in ui.exitCode, which stays 2 when no backup was
    // tried, for instance when help came first.
    handleCommandLine(argv, ui);
    closeMainConnection();
    return ui.exitCode;
}
