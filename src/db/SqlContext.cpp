#include "SqlContext.h"

#include "Session.h"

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
    return QSqlDatabase::database(m_name, false);
}

bool SqlContext::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}
