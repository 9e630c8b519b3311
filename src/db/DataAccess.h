#pragma once
// Every read and write of the program goes through these helpers: each runs one statement
// on the shared connection, shows the busy pointer meanwhile, reports its own failure and
// returns a flag or a value. Values always travel as bound parameters ("?" placeholders);
// table and column names come only from the program's own fixed texts.

#include <QList>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Rows of one statement, read all at once (mode 0), or the editable rows of one table
// (mode 1) whose changes are saved by saveRecordset as one INSERT or UPDATE each.
class Recordset
{
public:
    bool isOpen() const { return m_open; }
    int mode() const { return m_mode; }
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

    // Editing (mode 1): a new row at the end, or changes to the current row.
    void addNew();
    void setField(const QString &name, const QVariant &value);
    void setField(int index, const QVariant &value);
    bool isNewRow() const;
    bool hasPendingChanges() const;

    void close();
    QString table() const { return m_table; }

private:
    friend bool openRecordset(Recordset &, const QString &, const QVariantList &, int);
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
    int m_mode = 0;
    int m_pos = -1;
    QSqlRecord m_fields;
    QList<Row> m_rows;
    QString m_table;
    QStringList m_keyColumns;
};

// Mode 0: read-only rows; mode 1: the editable rows of the one table the statement reads.
// Returns false when nothing was opened (an unknown mode included).
bool openRecordset(Recordset &rs, const QString &sql, const QVariantList &values = {}, int mode = 0);

// Asks "آيا مايل به حذف <name> هستيد؟"; only on confirmation runs the statement.
bool confirmAndDelete(const QString &name, const QString &sql, const QVariantList &values = {});

// Mode 0 saves the current row; mode 1 saves every changed row in one transaction.
bool saveRecordset(Recordset &rs, int mode = 0);

// First column of the first row, Null turned into Empty; Empty when there is no row.
QVariant queryValue(const QString &sql, const QVariantList &values = {});

// As queryValue; outputs 1..5 take columns 1..5 when the row has them (else they keep
// their values). A one-column statement is a caller's mistake: reported, result Empty.
QVariant queryRow(const QString &sql, const QVariantList &values, QVariant *out1 = nullptr,
                  QVariant *out2 = nullptr, QVariant *out3 = nullptr, QVariant *out4 = nullptr,
                  QVariant *out5 = nullptr);

// Any statement that returns no rows to keep: inserts, updates, deletes, schema changes.
bool execCommand(const QString &sql, const QVariantList &values = {});

// The next code for `keyColumn` of `table` (NewCode over the maximum); the default when
// that is Empty, 0 or 1. `where` is an optional condition with its own placeholders.
QVariant nextKey(const QString &keyColumn, const QString &table, const QVariant &defaultValue,
                 const QString &where = QString(), const QVariantList &values = {});

// Runs one statement on `q` with its values bound in order; without values the text goes
// to the server as it is (PostgreSQL cannot prepare DDL). No reporting: the caller's.
class QSqlQuery;
bool execBound(QSqlQuery &q, const QString &sql, const QVariantList &values);

// Empty is an invalid QVariant; Null a valid QVariant that is null.
QVariant nullToEmpty(const QVariant &value);
QVariant emptyToNull(const QVariant &value);
bool isEmptyValue(const QVariant &value);
