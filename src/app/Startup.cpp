/*
 * Answers StartupSequence with the windowed dialogs and windows, and runs it. The main window is
 * held in a function-local QPointer, so mainWindow() returns null once that window has closed and
 * deleted itself.
 */
#include "Startup.h"

#include "BackupWindows.h"
#include "CommandLine.h"
#include "LoginSplash.h"
#include "MainWindow.h"
#include "ServerSettingsDialog.h"
#include "Session.h"
#include "StartupSequence.h"
#include "StartupUi.h"

#include <QMessageBox>
#include <QPointer>

namespace {
// Made on the first call; the QPointer clears itself when the window is destroyed.
QPointer<QWidget> &mainWindowRef()
{
    static QPointer<QWidget> w;
    return w;
}

// The windowed program's answers to the start-up.
class WindowedStartup : public StartupUi
{
public:
    bool askServerSettings() override { return ServerSettingsDialog::showModal(); }
    bool correctServerSettings(const SettingFile &stored) override
    {
        return ServerSettingsDialog::showModal(stored);
    }
    bool logIn() override { return LoginSplash::login(); }
    void showHelp(const QString &text) override
    {
        QMessageBox::information(nullptr, CommandLineHelpTitle, text);
    }
    void showRestoreWindow(const QString &databaseName, const QString &file) override
    {
        // A missing name stays missing: the window refuses it when asked to restore.
        auto *w = new RestoreWindow(
            currentDatabaseSettings(databaseName.isEmpty() ? QStringLiteral("-") : databaseName), file);
        // Nothing else owns these windows: each deletes itself on close.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->activateWindow();
    }
    void showMainWindow() override
    {
        auto *w = new MainWindow;
        w->setAttribute(Qt::WA_DeleteOnClose);
        // Stored before show, so code run while the window appears already finds it.
        mainWindowRef() = w;
        Session::mainForm = w;
        w->show();
        w->activateWindow();
    }
};
} // namespace

QWidget *mainWindow()
{
    return mainWindowRef();
}

int runProgram()
{
    WindowedStartup ui;
    // -1 tells the caller to enter the event loop.
    return StartupSequence(ui).run();
}

int startAfterConnection()
{
    WindowedStartup ui;
    return StartupSequence(ui).afterConnection();
}
