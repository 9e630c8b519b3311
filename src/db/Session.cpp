/*
 * resetSession puts every Session and CurrentUser setting back to its starting value. The SQL
 * login comes from the machine defaults, the data and error folders go under homeFolder with
 * native separators, the engine is SQLite, and the other texts are emptied and flags cleared.
 */
#include "Session.h"

#include "MachineSettings.h"
#include "Paths.h"

#include <QDir>

void resetSession()
{
    const QString home = homeFolder();
    CurrentUser::code = 0;
    CurrentUser::id = 2;
    CurrentUser::name.clear();
    Session::sqlUser = machineDefault(MachineKey::DefaultSqlUser);
    Session::sqlPassword = machineDefault(MachineKey::DefaultSqlPassword);
    Session::databaseName = QStringLiteral("E_Tamsik");
    // Both folders end with a separator, so a file name can be appended directly.
    Session::dataFolder = QDir::toNativeSeparators(home + QStringLiteral("/Data/"));
    Session::logFolder = QDir::toNativeSeparators(home + QStringLiteral("/Error/"));
    Session::workstationId = 1;
    Session::serverName.clear();
    Session::skin = 0;
    Session::companyName.clear();
    Session::companyAddress.clear();
    Session::outgoingExtraLabel1.clear();
    Session::outgoingExtraLabel2.clear();
    Session::outgoingExtraListLabel.clear();
    Session::pictureFolder.clear();
    Session::picturesInFolder = false;
    Session::engine = Engine::Sqlite;
    Session::serverHost.clear();
    Session::localHost.clear();
    Session::isServer = false;
    Session::today.clear();
    Session::todayText.clear();
    Session::fullRights = false;
}
