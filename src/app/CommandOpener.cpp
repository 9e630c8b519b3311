#include "CommandOpener.h"

#include "AdminForms.h"
#include "BackupWindows.h"
#include "CorrespondentForm.h"
#include "FormFramework.h"
#include "InputLanguage.h"
#include "LetterForm.h"
#include "MainWindow.h"
#include "ProgramSettingsForm.h"
#include "ReadyDescriptionsForm.h"
#include "ReportFilterForm.h"
#include "Rights.h"
#include "Session.h"
#include "SqlConsole.h"
#include "TemplateCommands.h"
#include "UiHooks.h"

#include <QWidget>

namespace {

QWidget *owner()
{
    return qobject_cast<QWidget *>(Session::mainForm.data());
}

// The record browser behind the editing rights zn_...; 0 for any other name.
int browserKind(const QString &name)
{
    static const QString kinds[] = {QStringLiteral("zn_D_Varede"), QStringLiteral("zn_D_Sadere"),
                                    QStringLiteral("zn_D_Sazman"), QStringLiteral("zn_D_Word")};
    for (int i = 0; i < 4; ++i)
        if (name == kinds[i])
            return i + 1;
    return 0;
}

void notYetAvailable(const QString &name)
{
    if (userMayOpen(name))
        messageBox(NotYetAvailableMessage, 0, catalogueTitle(name));
}

} // namespace

void openCommand(const QString &name)
{
    if (catalogueCode(name) == 0)
        return;
    if (const int kind = browserKind(name)) {
        // Editing from the menus needs the editing right; the browser itself asks for the
        // registration right.
        if (!userMayEditInBrowser(kind))
            return;
        showBrowser(kind, false, false);
        return;
    }
    if (name == QLatin1String("frmTUser")) {
        openUsersForm(owner());
    } else if (name == QLatin1String("frm_D_Setting")) {
        // The organisation's name stands in the caption from the moment it is saved.
        if (openProgramSettings(owner()))
            if (auto *main = qobject_cast<MainWindow *>(owner()))
                main->refreshCaption();
    } else if (name == QLatin1String("frm_D_Sharh")) {
        openReadyDescriptions(owner());
    } else if (name == QLatin1String("frm_D_Varede")) {
        showLetterWindow(1, 0, owner());
    } else if (name == QLatin1String("frm_D_Sadere")) {
        showLetterWindow(2, 0, owner());
    } else if (name == QLatin1String("frm_D_Sazman")) {
        if (userMayOpen(name))
            showCorrespondentForm(0, owner());
    } else if (name == QLatin1String("frm_D_G_Varede")) {
        openReportFilter(1, owner());
    } else if (name == QLatin1String("frm_D_G_Sadere")) {
        openReportFilter(2, owner());
    } else if (name == QLatin1String("frm_D_Word")) {
        openTemplateForm(0, owner());
    } else if (name == QLatin1String("frmSubsystem")) {
        // Only its own menu item opens it, and only on the server machine.
    } else if (name == QLatin1String("frmSQL")) {
        openSqlConsole(owner());
    } else if (name == QLatin1String("MD_Back_Data")) {
        runBackupCommand(owner());
    } else if (name == QLatin1String("MD_Restore_Data")) {
        runRestoreCommand(owner());
    } else {
        notYetAvailable(name);
    }
}
