/*
 * Reads and edits the rows a Recordset holds. field and setField look columns up by index or by
 * name, and return an empty QVariant or do nothing when the position is before the first row or
 * past the last. addNew appends a row and moves onto it, and close empties every member.
 */
#include "Recordset.h"

QVariant Recordset::field(int index) const
{
    if (eof() || bof())
        return {};
    return m_rows.at(m_pos).values.value(index);
}

QVariant Recordset::field(const QString &name) const
{
    return field(m_fields.indexOf(name));
}

void Recordset::addNew()
{
    Row row;
    row.values = m_fields;
    // The row keeps the column names with no values. Its isNew flag alone makes it count in
    // hasPendingChanges before any setField.
    row.values.clearValues();
    row.changed = QList<bool>(m_fields.count(), false);
    row.isNew = true;
    m_rows.append(row);
    m_pos = int(m_rows.size()) - 1;
}

void Recordset::setField(int index, const QVariant &value)
{
    if (eof() || bof() || index < 0 || index >= m_fields.count())
        return;
    Row &row = m_rows[m_pos];
    row.values.setValue(index, value);
    row.changed[index] = true;
}

void Recordset::setField(const QString &name, const QVariant &value)
{
    setField(m_fields.indexOf(name), value);
}

bool Recordset::isNewRow() const
{
    return !eof() && !bof() && m_rows.at(m_pos).isNew;
}

bool Recordset::hasPendingChanges() const
{
    for (const Row &r : m_rows)
        if (r.isNew || r.changed.contains(true))
            return true;
    return false;
}

void Recordset::close()
{
    m_open = false;
    m_editable = false;
    m_pos = -1;
    m_rows.clear();
    m_fields = QSqlRecord();
    m_table.clear();
    m_keyColumns.clear();
}
