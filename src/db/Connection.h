#pragma once
// The program's one shared database connection, and creating the database on first use.

#include <QSqlDatabase>
#include <QString>

// Qt's name of the shared connection.
inline const QString MainConnectionName = QStringLiteral("DB_Con");

// The shared connection (invalid until openMainConnection succeeded).
QSqlDatabase mainDatabase();

// Opens the shared connection to `dbName` on the engine in Session::engine. When the database
// does not exist yet it is created with the whole schema (createDatabase) and the
// opening is tried once more. Failures are reported; returns false then.
bool openMainConnection(const QString &dbName, const QString &serverName, const QString &user,
                        const QString &password, const QString &separator, const QString &fileStem);

// Creates the database `dbName` with the schema: the SQLite file `fileStem`.sqlite in
// Session::dataFolder, or a PostgreSQL database on the server. Tells the user once it is done.
bool createDatabase(const QString &dbName, const QString &fileStem, const QString &separator);

// Closes and forgets the shared connection (tests, restore).
void closeMainConnection();

// Path of the embedded database file for a file stem.
QString sqliteFilePath(const QString &fileStem, const QString &separator = QStringLiteral("/"));

// Host and port of a PostgreSQL server text "host" or "host:port" (instance part ignored).
struct ServerAddress
{
    QString host;
    int port = 5432;
};
ServerAddress parseServerAddress(const QString &serverName);
