#pragma once
// Every read and write of the program goes through these helpers: each runs one statement
// on the connection of its context, shows the busy pointer meanwhile, reports its own
// failure and returns a flag or a value. Values always travel as bound parameters ("?"
// placeholders); table and column names come only from the program's own fixed texts.
// Each helper takes its context first; the forms without one run on the main connection.

#include "Recordset.h"
#include "SqlCondition.h"
#include "SqlContext.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// The rows of `sql`, read-only. Returns false when nothing was opened.
bool openRecordset(const SqlContext &ctx, Recordset &rs, const QString &sql, const QVariantList &values = {});
inline bool openRecordset(Recordset &rs, const QString &sql, const QVariantList &values = {})
{
    return openRecordset(SqlContext::main(), rs, sql, values);
}

// The editable rows of `table` that meet every condition (all rows without any): the table
// is named, never read out of a statement, and its key columns come from the schema. The
// recordset keeps its context: saveRecordset writes on the same connection. Returns false
// when nothing was opened (a name that is not plain included).
bool openEditable(const SqlContext &ctx, Recordset &rs, const QString &table,
                  const SqlConditions &conditions = {});
inline bool openEditable(Recordset &rs, const QString &table, const SqlConditions &conditions = {})
{
    return openEditable(SqlContext::main(), rs, table, conditions);
}

// Asks "آيا مايل به حذف <name> هستيد؟"; only on confirmation runs the statement.
bool confirmAndDelete(const SqlContext &ctx, const QString &name, const QString &sql,
                      const QVariantList &values = {});
inline bool confirmAndDelete(const QString &name, const QString &sql, const QVariantList &values = {})
{
    return confirmAndDelete(SqlContext::main(), name, sql, values);
}

// The same question, then deletes the rows of `table` that meet every condition. At least
// one condition is needed: a whole table is never emptied this way.
bool confirmAndDeleteRows(const SqlContext &ctx, const QString &name, const QString &table,
                          const SqlConditions &conditions);
inline bool confirmAndDeleteRows(const QString &name, const QString &table, const SqlConditions &conditions)
{
    return confirmAndDeleteRows(SqlContext::main(), name, table, conditions);
}

// Mode 0 saves the current row of an editable recordset; mode 1 saves every changed row in
// one transaction.
bool saveRecordset(Recordset &rs, int mode = 0);

// Saves the new current row under the next free `keyColumn` (from `firstKey` on, within
// `scope`): a number the program chose and nobody typed. When another workstation took that
// number meanwhile, the next one is tried, so saving together never ends in "duplicate code".
bool saveNewRowWithNextKey(Recordset &rs, const QString &keyColumn, const QVariant &firstKey,
                           const SqlConditions &scope = {});

// First column of the first row, Null turned into Empty; Empty when there is no row.
QVariant queryValue(const SqlContext &ctx, const QString &sql, const QVariantList &values = {});
inline QVariant queryValue(const QString &sql, const QVariantList &values = {})
{
    return queryValue(SqlContext::main(), sql, values);
}

// As queryValue; outputs 1..5 take columns 1..5 when the row has them (else they keep
// their values). A one-column statement is a caller's mistake: reported, result Empty.
QVariant queryRow(const SqlContext &ctx, const QString &sql, const QVariantList &values,
                  QVariant *out1 = nullptr, QVariant *out2 = nullptr, QVariant *out3 = nullptr,
                  QVariant *out4 = nullptr, QVariant *out5 = nullptr);
inline QVariant queryRow(const QString &sql, const QVariantList &values, QVariant *out1 = nullptr,
                         QVariant *out2 = nullptr, QVariant *out3 = nullptr, QVariant *out4 = nullptr,
                         QVariant *out5 = nullptr)
{
    return queryRow(SqlContext::main(), sql, values, out1, out2, out3, out4, out5);
}

// Any statement that returns no rows to keep: inserts, updates, deletes, schema changes.
bool execCommand(const SqlContext &ctx, const QString &sql, const QVariantList &values = {});
inline bool execCommand(const QString &sql, const QVariantList &values = {})
{
    return execCommand(SqlContext::main(), sql, values);
}

// The next code for `keyColumn` of `table` (NewCode over the maximum of the rows that meet
// every condition); the default when that is Empty, 0 or 1.
QVariant nextKey(const SqlContext &ctx, const QString &keyColumn, const QString &table,
                 const QVariant &defaultValue, const SqlConditions &conditions = {});
inline QVariant nextKey(const QString &keyColumn, const QString &table, const QVariant &defaultValue,
                        const SqlConditions &conditions = {})
{
    return nextKey(SqlContext::main(), keyColumn, table, defaultValue, conditions);
}

// Runs one statement on `q` (made on the context's database) with its values bound in
// order; without values the text goes to the server as it is (PostgreSQL cannot prepare
// DDL). No reporting: the caller's.
class QSqlQuery;
bool execBound(QSqlQuery &q, const QString &sql, const QVariantList &values);

// Empty is an invalid QVariant; Null a valid QVariant that is null.
QVariant nullToEmpty(const QVariant &value);
QVariant emptyToNull(const QVariant &value);
bool isEmptyValue(const QVariant &value);
