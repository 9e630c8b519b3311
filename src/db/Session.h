#pragma once
// What the running program knows about itself: where its files are, which database it
// uses, who is logged in and today's date. One thread owns them all (the user-interface
// event loop), so they are plain variables.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

enum class Engine { Sqlite, Psql };

inline const QString ProgramTitle = QStringLiteral("نرم افزار Velor");
inline const QString AppTitle = QStringLiteral("Velor");

namespace Session {

// The database and where it lives
inline const QString sqlInstance = QStringLiteral("NORVAK");
inline QString sqlUser = QStringLiteral("SA");
inline QString sqlPassword; // never logged or shown
inline QString databaseName = QStringLiteral("E_Tamsik");
inline QString serverName;
inline Engine engine = Engine::Sqlite;
// The server's host name, this computer's name, and whether this computer is the server.
inline QString serverHost;
inline QString localHost;
inline bool isServer = false;
// This workstation's row in Sysclient (1 on the server and with the embedded database).
inline qint32 workstationId = 1;

// Folders the program writes into: the database file, and the logs.
inline QString dataFolder;
inline QString logFolder;

// The organisation and the program's settings row
inline QString companyName;
inline QString companyAddress;
// Captions of the outgoing letters' two extra texts and of their extra list.
inline QString outgoingExtraLabel1, outgoingExtraLabel2, outgoingExtraListLabel;
// Where attachment pictures are stored when they are kept as files.
inline QString pictureFolder;
inline bool picturesInFolder = false;

inline quint8 skin = 0;

// Today's date (yyyy/mm/dd, Solar Hijri) and its long sentence; empty until start-up sets them.
inline QString today;
inline QString todayText;

// Maintenance mode: no rights check and no version question.
inline bool fullRights = false;

// The command line as given (without the program name).
inline QStringList commandLine;

// Forms that failures are reported against: the form that last became active and the main
// window.
inline QPointer<QObject> activeForm;
inline QPointer<QObject> mainForm;

} // namespace Session

namespace CurrentUser {
// PUser's row identifier (2 before a login), the code the user logs in with, and the name.
inline qint32 id = 2;
inline qint32 code = 0;
inline QString name;
} // namespace CurrentUser

// Resets every value to its start-up default; the program folder decides the paths.
void resetSession();
