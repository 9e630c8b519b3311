/*
 * Puts the process-wide values back to their start-up defaults, taking the SQL login from the
 * machine settings and building the data and error folders under the home folder.
 */
#include "Globals.h"

#include "Paths.h"
#include "MachineSettings.h"

#include <QDir>

void resetGlobals()
{
    const QString home = homeFolder();
    Cur_Code_U = 0;
    Cur_ID_U = 2;
    Cur_Name_U.clear();
    // machineDefault reads the stored machine value, and falls back to "SA" when none is set.
    SQL_User = machineDefault(MachineKey::DefaultSqlUser);
    SQL_Password = machineDefault(MachineKey::DefaultSqlPassword);
    DB_Name = QStringLiteral("E_Tamsik");
    // The path keeps its trailing slash; toNativeSeparators turns every slash into a backslash on
    // Windows.
    Data_Path = QDir::toNativeSeparators(home + QStringLiteral("/Data/"));
    Error_Path = QDir::toNativeSeparators(home + QStringLiteral("/Error/"));
    Cur_ID_Sys = 1;
    Server_Name.clear();
    Skin_Form = 0;
    Company_Name.clear();
    Company_Address.clear();
    DM_SX1.clear();
    DM_SX2.clear();
    DID_D_SX1.clear();
    Pic_Path.clear();
    Pic_Is_Dir = false;
    Db_Engine = Engine::Sqlite;
    Server_Host.clear();
    Local_Host.clear();
    Is_Server = false;
    Date_Today.clear();
    Date_Today_Text.clear();
    Full_Rights = false;
}
