#pragma once
// Every read and write of the program goes through these helpers: each runs one statement
// on the shared connection, shows the busy pointer meanwhile, reports its own failure and
// returns a flag or a value. Values always travel as bound parameters ("?" placeholders);
// table and column names come only from the program's own fixed texts.

#include "Recordset.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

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
