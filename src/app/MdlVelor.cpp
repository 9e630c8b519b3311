#include "MdlVelor.h"

#include "Connection.h"
#include "DataBank.h"
#include "Globals.h"
#include "MDIMainForm.h"
#include "MdlDate.h"
#include "Paths.h"
#include "Rights.h"
#include "Schema.h"
#include "Setting.h"
#include "Workstation.h"
#include "frmSplash.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {
QPointer<QWidget> &mainWindowRef()
{
    static QPointer<QWidget> w;
    return w;
}
} // namespace

QWidget *mainWindow()
{
    return mainWindowRef();
}

std::unique_ptr<QSettings> userSettings()
{
    auto s = std::make_unique<QSettings>(QStringLiteral("Velor"), QStringLiteral("Velor"));
    s->beginGroup(QString::number(Cur_Code_U));
    return s;
}

CommandLineResult MDL_Command_Line(const QStringList &)
{
    // The switches (/H, /U, /R, /X) arrive with the command-line work; until then
    // every start is an ordinary one.
    return CommandLineResult::Continue;
}

int Main()
{
    // 1. Initial values
    resetGlobals();
    resetCurrentUser();

    // 2. Settings file (the server dialog on a first start)
    if (!Mdl_Setting())
        return 1;

    // 3. Server host, this workstation's role, notice channel
    MDL_Server_Host();

    // 4. The shared connection (creating the database on first use)
    if (!MDL_Open_Connection(DB_Name, Server_Name, SQL_User, SQL_Password, QStringLiteral("\\"), DB_Name))
        return 1;

    // 5. Command line
    if (!Command_Line.isEmpty()) {
        switch (MDL_Command_Line(Command_Line)) {
        case CommandLineResult::Continue:
            break;
        case CommandLineResult::End:
            return 1;
        case CommandLineResult::RestoreStarted:
            return -1;
        }
    }

    return startAfterConnection();
}

int startAfterConnection()
{
    // 6. Workstation check (not on the server machine)
    if (!Is_Server && !Mdl_Check_Workstation())
        return 1;

    // 7. Login, unless the command line already logged someone in
    if (Cur_Code_U == 0 && !Cur_Logged_In && !frmSplash::login())
        return 1;

    // 8. Data source for the reports
    MDL_Register_DSN();

    // 9. Today's date (the status bar does not exist yet)
    Mdl_Today(false);

    // 10. Skin of this user's windows
    Skin_Form = quint8(qBound(0, userSettings()->value(QStringLiteral("sknForm"), 0).toInt(), 11));

    // 11. Schema check and upgrade
    if (!MDL_Update_Schema())
        return 1;

    // 12. Organisation name and address
    QVariant address;
    Company_Name = MDL_Find_DualData(QStringLiteral("SELECT Name_Company, Add_Company FROM D_Setting"), {}, &address)
                       .toString();
    Company_Address = address.toString();

    // 13. Background picture of the main window
    {
        auto s = userSettings();
        if (s->value(QStringLiteral("PicBack")).toString().isEmpty())
            s->setValue(QStringLiteral("PicBack"),
                        QDir::toNativeSeparators(programFolder() + QStringLiteral("/Media/Back.jpg")));
    }

    // 14. Captions of the outgoing letters' extra fields
    QVariant sx2, sx1id;
    DM_SX1 = MDL_Find_DualData(QStringLiteral("SELECT DM_SX1, DM_SX2, DID_D_SX1 FROM D_Setting WHERE ID_ST = -10"), {},
                               &sx2, &sx1id)
                 .toString();
    DM_SX2 = sx2.toString();
    DID_D_SX1 = sx1id.toString();

    // 15. Attachment folder
    QVariant isDir;
    Pic_Path = MDL_Find_DualData(QStringLiteral("SELECT Pic_Dir, IS_Dir FROM D_Setting WHERE ID_ST = -10"), {}, &isDir)
                   .toString();
    Pic_Is_Dir = isDir.toInt() == 1;

    // 16. Main window
    auto *w = new MDIMainForm;
    w->setAttribute(Qt::WA_DeleteOnClose);
    mainWindowRef() = w;
    Main_Form = w;
    w->show();
    w->activateWindow();
    return -1;
}
