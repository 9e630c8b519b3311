#pragma once
// Start-up: from the settings file to the main window, in a fixed order of steps. Any
// step the program cannot live without ends the process there.

#include <QSettings>
#include <memory>

// The main window once start-up reached it (owned by runProgram).
class QWidget;
QWidget *mainWindow();

// Runs the start-up. Returns -1 when the program goes on into the event loop, otherwise
// the exit code of the process.
int runProgram();

// Steps 6 to 16: the workstation check, the login and everything up to the main window,
// once the connection is open. Returns as runProgram does.
int startAfterConnection();

// The per-user settings store of the application, in the section of the current user.
std::unique_ptr<QSettings> userSettings();

// Steps that other parts of the program fill; each returns false to end the process.
enum class CommandLineResult { Continue, End, RestoreStarted };
CommandLineResult handleCommandLine(const QStringList &arguments);
