#pragma once
// A connection together with the dialect of its engine: what every statement needs to know
// where it runs and how that engine differs. The program's main connection is the default;
// the SQL console and the restore open connections of their own and pass those instead.

#include "Dialect.h"

#include <QSqlDatabase>
#include <QString>

// Qt's name of the program's main connection.
inline const QString MainConnectionName = QStringLiteral("DB_Con");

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

private:
    QString m_name;
    const Dialect *m_dialect;
};
