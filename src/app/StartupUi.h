#pragma once
// What the start-up asks of the user interface. The windowed program answers with its
// dialogs and its main window; a run without windows answers what it can and refuses the
// rest.

#include <QString>

struct SettingFile;

class StartupUi
{
public:
    virtual ~StartupUi() = default;

    // Setting.Inf is missing or short: true once a person saved one.
    virtual bool askServerSettings() = 0;
    // The server refused the login of Setting.Inf or could not be reached: true once a person
    // saved corrected values, starting from `stored` (its password left out). Without windows
    // nobody can correct them.
    virtual bool correctServerSettings(const SettingFile &stored)
    {
        (void)stored;
        return false;
    }
    // True when a user (or the master login) logged in.
    virtual bool logIn() = 0;
    // The last step: the program goes on in its main window.
    virtual void showMainWindow() = 0;
    // The command line's help text (/H).
    virtual void showHelp(const QString &text);
    // The restore window for a restore asked on the command line (/R); the process ends when
    // it closes.
    virtual void showRestoreWindow(const QString &databaseName, const QString &file)
    {
        (void)databaseName;
        (void)file;
    }
    // The backup asked on the command line (/B): true when it was written.
    virtual bool runBackupWithoutWindows(const QString &file)
    {
        (void)file;
        return false;
    }
};
