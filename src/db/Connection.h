#pragma once
// Opening connections, and creating the database on first use.

#include "Session.h"

#include <QSqlError>
#include <QString>

// Where a database is and who logs in: all that opening or creating one needs.
struct ConnectionSettings
{
    Engine engine = Engine::Sqlite;
    QString sqliteFile;   // SQLite: the database file
    QString databaseName; // PostgreSQL: the database on the server
    QString serverName;   // PostgreSQL: "host" or "host:port" (instance part ignored)
    QString user;
    QString password;
    // Only a first start may make the database: later, a missing one (an unmounted share, a
    // server without it) is a fault to report, never a reason to start again from nothing.
    bool mayCreate = true;
    // The server's own maintenance database (postgres), opened to administer the server: it is
    // not one of ours, and is not asked to be.
    bool serverMaintenance = false;
};

// Opens the connection Qt knows as `connectionName` (added, or reused when its driver fits)
// to the database of `settings`. When the database does not exist yet and
// `settings.mayCreate`, it is created with the whole schema (createDatabase) and the opening
// is tried once more; otherwise its absence is reported, naming the file or database. Failures are
// reported; returns false then. The context of the opened connection is
// SqlContext(connectionName, settings.engine).
bool openConnection(const QString &connectionName, const ConnectionSettings &settings);

// Opens a connection that broke again with the settings it was opened with: the same checks
// as openConnection, never creating the database, and nothing reported (`error` says why not).
// Statements do this themselves when they find the connection broken (Reconnect.h).
bool reopenConnection(const QString &connectionName, const ConnectionSettings &settings, QSqlError *error);

// Closes and forgets a connection (tests, restore).
void closeConnection(const QString &connectionName);

// Opens the main connection (MainConnectionName) to `dbName` on the engine in Session::engine:
// the SQLite file `fileStem`.sqlite in Session::dataFolder, or the PostgreSQL database on
// `serverName`. `mayCreate` as in ConnectionSettings.
bool openMainConnection(const QString &dbName, const QString &serverName, const QString &user,
                        const QString &password, const QString &separator, const QString &fileStem,
                        bool mayCreate = true);
void closeMainConnection();

// Creates the database of `settings` with the schema: the SQLite file, or a PostgreSQL
// database on the server. Tells the user once it is done.
bool createDatabase(const ConnectionSettings &settings);

// Path of the embedded database file for a file stem.
QString sqliteFilePath(const QString &fileStem, const QString &separator = QStringLiteral("/"));

// Host and port of a PostgreSQL server text "host" or "host:port" (instance part ignored).
struct ServerAddress
{
    QString host;
    int port = 5432;
};
ServerAddress parseServerAddress(const QString &serverName);
