/*
 * A lookup field whose list is the browser of kind m_kind, read back as a code. Title lookups need
 * the shared connection open, and a non-negative m_bgn limits them to that BGN.
 */
#include "Z_SH.h"

#include "Connection.h"
#include "FormFramework.h"
#include "LookupQuery.h"

Z_SH::Z_SH(QWidget *parent) : LookupField(parent)
{
    setObjectName(QStringLiteral("Z_SH"));
}

LookupSource Z_SH::source() const
{
    LookupSource s{tableName(), keyColumn(), titleColumn(), {}, {}};
    if (m_bgn >= 0) {
        s.SQL_Plus = QStringLiteral(" AND BGN = ?");
        s.SQL_Plus_Values = {m_bgn};
    }
    return s;
}

QVariant Z_SH::findTitle(qint64 code) const
{
    return DB_Con().isOpen() ? lookupTitle(source(), code) : QVariant();
}

qint64 Z_SH::showList()
{
    return codeValue(Mdl_Show_Browser(m_kind, true, false));
}
