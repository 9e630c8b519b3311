#pragma once
// A connection together with the dialect of its engine: what every statement needs to know
// where it runs and how that engine differs. The program's main connection is the default;
// the SQL console and the restore open connections of their own and pass those instead.

#include "Dialect.h"

#include <QSqlDatabase>
#include <QString>

// Qt's name of the program's main connection.
inline const QString MainConnectionName = QStringLiteral("DB_Con");

// The one test of a name (table, column, database) before it goes into SQL text: a plain
// identifier, ^[A-Za-z_][A-Za-z0-9_]*$. Quoting alone is no guard: the drivers return a
// name that already begins or ends with a double quote unchanged.
bool isPlainIdentifier(const QString &name);

class SqlContext
{
public:
    // The connection Qt knows as `connectionName`, on `engine`.
    SqlContext(const QString &connectionName, Engine engine);

    // The main connection, on the engine the settings file chose.
    static SqlContext main();

    // Looked up on every call rather than kept: a closed and removed connection must not
    // live on in a copy held by a model or a record.
    QSqlDatabase database() const;
    const Dialect &dialect() const { return *m_dialect; }
    QString connectionName() const { return m_name; }
    bool isOpen() const;

    enum class NameCase {
        AsCreated, // tables and columns: as the engine keeps a name written without quotes
        Exact,     // a database name: as the connection settings spell it
    };
    // `name` quoted by the connection's driver when isPlainIdentifier, otherwise empty: the
    // caller reports it and builds no statement. Tables and columns are folded as the engine
    // folds bare names (PostgreSQL: lower case), so the quoted name finds what the schema
    // created without quotes.
    QString quoteName(const QString &name, NameCase nameCase = NameCase::AsCreated) const;

private:
    QString m_name;
    const Dialect *m_dialect;
};
