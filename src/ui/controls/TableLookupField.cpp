/*
 * Gives a table lookup field its titles and its picker over the main SQL context, but only while
 * the connection name is CON and that context is open; otherwise titles are empty and the list
 * yields 0.
 */
#include "TableLookupField.h"

#include "LookupPickerDialog.h"
#include "LookupQuery.h"
#include "Session.h"
#include "SqlContext.h"

TableLookupField::TableLookupField(QWidget *parent) : LookupField(parent)
{
    setObjectName(QStringLiteral("Z_Select"));
}

LookupSource TableLookupField::source() const
{
    return {tableName(), keyColumn(), titleColumn(), m_extraConditions};
}

bool TableLookupField::connected() const
{
    return m_con.compare(QLatin1String("CON"), Qt::CaseInsensitive) == 0 && SqlContext::main().isOpen();
}

QVariant TableLookupField::findTitle(qint64 code) const
{
    return connected() ? lookupTitle(source(), code) : QVariant();
}

qint64 TableLookupField::showList()
{
    if (!connected())
        return 0;
    LookupPickerDialog picker(source(), listCaption(), 0, window());
    // A cancelled picker yields 0, the same as choosing nothing.
    return picker.exec() == QDialog::Accepted ? picker.chosenCode() : 0;
}
