#pragma once
// The program's switches: /H help, /U fast login, /R restore, /X maintenance mode and
// /B backup without any window.
//
// The arguments the system hands over are joined by blanks into one line, which is then cut
// at commas and tabs only (blanks belong to an argument and are trimmed where it is used),
// into at most ten arguments. A password given with /U is never echoed or logged.

#include <QStringList>

// The arguments of `argv` (without the program name) as the switches read them.
QStringList commandArguments(const QStringList &argv);

// The help text, lines separated by CR LF.
QString commandLineHelp();
inline const QString CommandLineHelpTitle = QStringLiteral("مهندسي نرم افزار Norvak");

// Whether `argv` asks for a backup without windows (/B): the program then starts without a
// display.
bool isWindowlessBackup(const QStringList &argv);

// Exit codes of the backup without windows.
enum BackupExitCode {
    BackupSucceeded = 0,
    BackupFailedCode = 1,  // the database could not be opened or the backup failed
    BackupRefusedCode = 2, // no maintenance code and no user with the backup right
};

// The whole run of "velor /B, file, ...": settings file, connection, switches, the backup.
// Returns the exit code; every outcome has its line in the log.
int runWindowlessBackup(const QStringList &argv);
