#pragma once
// Rows of one statement, read all at once (openRecordset), or the editable rows of one named
// table (openEditable) whose changes are saved by saveRecordset as one INSERT or UPDATE each.

#include "SqlCondition.h"
#include "SqlContext.h"

#include <QList>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class Recordset
{
public:
    bool isOpen() const { return m_open; }
    bool isEditable() const { return m_editable; }
    bool eof() const { return !m_open || m_pos >= m_rows.size(); }
    bool bof() const { return !m_open || m_pos < 0; }
    int recordCount() const { return int(m_rows.size()); }
    int fieldCount() const { return m_fields.count(); }
    QString fieldName(int i) const { return m_fields.fieldName(i); }
    int indexOf(const QString &name) const { return m_fields.indexOf(name); }

    void moveFirst() { m_pos = 0; }
    void moveNext() { ++m_pos; }
    void moveLast() { m_pos = int(m_rows.size()) - 1; }
    int position() const { return m_pos; }
    void setPosition(int pos) { m_pos = pos; }

    // Database Null stays a null QVariant here; nullToEmpty turns it into Empty.
    QVariant field(int index) const;
    QVariant field(const QString &name) const;

    // Editing (openEditable): a new row at the end, or changes to the current row.
    void addNew();
    void setField(const QString &name, const QVariant &value);
    void setField(int index, const QVariant &value);
    bool isNewRow() const;
    bool hasPendingChanges() const;

    void close();
    QString table() const { return m_table; }
    const SqlContext &context() const { return m_context; }

private:
    friend bool openRecordset(const SqlContext &, Recordset &, const QString &, const QVariantList &);
    friend bool openEditable(const SqlContext &, Recordset &, const QString &, const SqlConditions &);
    friend bool saveRecordset(Recordset &, int);
    friend bool saveRow(Recordset &, int, QSqlError *, QString *, QString *, bool *);

    struct Row
    {
        QSqlRecord values;
        QSqlRecord original; // as read, to find the row again
        QList<bool> changed;
        bool isNew = false;
    };

    bool m_open = false;
    bool m_editable = false;
    int m_pos = -1;
    QSqlRecord m_fields;
    QList<Row> m_rows;
    QString m_table;
    QStringList m_keyColumns;
    // Where the rows were read, and so where their changes are written.
    SqlContext m_context = SqlContext::main();
};
