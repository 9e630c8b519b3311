#pragma once
// Start-up: from the settings file to the main window, in a fixed order of steps. Any
// step the program cannot live without ends the process there. What needs a person or a
// window is asked of the StartupUi, so the steps up to the command line need no window.

#include <QStringList>

class StartupUi;

// Steps that other parts of the program fill; each returns false to end the process.
// Continue: on to the login; End: the process ends with a failure; Done: it ends well (help
// shown, backup written); RestoreStarted: the restore window is the only window.
enum class CommandLineResult { Continue, End, Done, RestoreStarted };
// The switches of `argv` (CommandLine.h), acted on after the connection is open.
CommandLineResult handleCommandLine(const QStringList &argv, StartupUi &ui);

class StartupSequence
{
public:
    explicit StartupSequence(StartupUi &ui);

    // Every step. Returns -1 when the program goes on into the event loop, otherwise the
    // exit code of the process.
    int run();

    // Steps 1 to 4: initial values, the settings file, this workstation's role and the
    // shared connection (creating the database on first use). False ends the process.
    bool openDatabase();

    // Steps 6 to 15: the workstation check, the login and everything up to the main window,
    // once the connection is open. Returns as run() does.
    int afterConnection();

private:
    StartupUi &m_ui;
};
