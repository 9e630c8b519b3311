#pragma once
// Rows whose key the program proposed (the maximum plus one) and nobody typed. Two
// workstations that propose at the same moment propose the same number; the one that saves
// second must not be told "duplicate code" for a number it never chose, so it takes the next
// free one instead. A number the user typed stays theirs: its duplicate is refused as always.

#include "SqlCondition.h"
#include "SqlContext.h"

#include <QList>
#include <QSqlError>
#include <QString>
#include <functional>

struct ProposedKeyResult
{
    bool ok = false;      // the row was inserted
    qint64 key = 0;       // under this key (the proposed one, or the next free one)
    bool changed = false; // another workstation had taken the proposed key
};

// How many times a proposed key is moved on before its duplicate is reported after all.
inline constexpr int ProposedKeyAttempts = 50;

// Inserts a row whose key the program proposed. Runs inside the caller's open transaction
// under a SAVEPOINT (in a transaction of its own, committed here, when the caller has none).
// `insertRow` performs the INSERT with the given key through the usual helpers and returns
// false on failure. On a unique violation of the key (classified by engine code: SQLSTATE
// 23505, SQLite's primary key or unique constraint) it rolls back to the savepoint, takes the
// next free key (max+1 over the same table and `scope`, as nextKey does) and tries again, up to
// ProposedKeyAttempts times; the retried duplicates are neither shown nor logged. When
// `typedByUser` there is no retry: the duplicate is reported as any other ("اين كد تكراري است").
// A duplicate of another unique column is not the key's: it is reported, not retried. Every
// failure is reported once; on failure nothing of the row stays and the caller's transaction
// can go on (or roll back).
ProposedKeyResult insertWithProposedKey(const SqlContext &ctx, const QString &table, const QString &keyColumn,
                                        qint64 proposed, bool typedByUser,
                                        const std::function<bool(qint64 key)> &insertRow,
                                        const QList<SqlCondition> &scope = {});

// Whether `error` is a unique or primary key violation, by the engine's code.
bool isUniqueViolation(const SqlContext &ctx, const QSqlError &error);
