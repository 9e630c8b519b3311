/*
 * Pairs a Qt connection name with its engine's dialect, and sends every table and column name
 * through one identifier test before the driver quotes it.
 */
#include "SqlContext.h"

#include "Session.h"

#include <QRegularExpression>
#include <QSqlDriver>

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

SqlContext::SqlContext(const QString &connectionName, Engine engine)
    : m_name(connectionName), m_dialect(&::dialect(engine))
{
}

SqlContext SqlContext::main()
{
    return SqlContext(MainConnectionName, Session::engine);
}

QSqlDatabase SqlContext::database() const
{
    // Passing false means looking a connection up never opens it.
    return QSqlDatabase::database(m_name, false);
}

bool SqlContext::isOpen() const
{
    // Checking contains first makes a removed connection name read as closed.
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

QString SqlContext::quoteName(const QString &name, NameCase nameCase) const
{
    if (!isPlainIdentifier(name))
        return {};
    const QString stored = nameCase == NameCase::Exact ? name : m_dialect->foldBareName(name);
    return database().driver()->escapeIdentifier(stored, QSqlDriver::TableName);
}
