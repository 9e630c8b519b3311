#include "Startup.h"

#include "LoginSplash.h"
#include "MainWindow.h"
#include "ServerSettingsDialog.h"
#include "Session.h"
#include "StartupSequence.h"
#include "StartupUi.h"

#include <QPointer>

namespace {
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
    void showMainWindow() override
    {
        auto *w = new MainWindow;
        w->setAttribute(Qt::WA_DeleteOnClose);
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
    return StartupSequence(ui).run();
}

int startAfterConnection()
{
    WindowedStartup ui;
    return StartupSequence(ui).afterConnection();
}
