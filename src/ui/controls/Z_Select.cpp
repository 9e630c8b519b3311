/*
 * A lookup field over a table whose extra SQL clause and bound values, kept by setSqlPlus, go into
 * every lookup. Titles and the frm_Z_Sel_HPS picker work only when the connection name is CON, in
 * any letter case, and DB_Con is open.
 */
#include "Z_Select.h"

#include "Connection.h"
#include "Globals.h"
#include "LookupQuery.h"
#include "frm_Z_Sel_HPS.h"

Z_Select::Z_Select(QWidget *parent) : LookupField(parent)
{
    setObjectName(QStringLiteral("Z_Select"));
}

void Z_Select::setSqlPlus(const QString &clause, const QVariantList &values)
{
    m_sqlPlus = clause;
    m_sqlPlusValues = values;
}

LookupSource Z_Select::source() const
{
    return {tableName(), keyColumn(), titleColumn(), m_sqlPlus, m_sqlPlusValues};
}

bool Z_Select::connected() const
{
    return m_con.compare(QLatin1String("CON"), Qt::CaseInsensitive) == 0 && DB_Con().isOpen();
}

QVariant Z_Select::findTitle(qint64 code) const
{
    return connected() ? lookupTitle(source(), code) : QVariant();
}

qint64 Z_Select::showList()
{
    if (!connected())
        return 0;
    frm_Z_Sel_HPS picker(source(), listCaption(), 0, window());
    return picker.exec() == QDialog::Accepted ? picker.chosenCode() : 0;
}
