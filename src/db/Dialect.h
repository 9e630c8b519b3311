#pragma once
// What differs between the two engines: creating the database, the schema script, the
// functions the schema relies on, and how a failure code reads.

#include "ErrorReporter.h"
#include "Session.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

enum class SqlOp { Select, Insert, Update, Delete, Other };

// The statement's verb, from its first word.
SqlOp sqlOpOf(const QString &sql);

class Dialect
{
public:
    virtual ~Dialect() = default;
    virtual Engine engine() const = 0;
    virtual QString driverName() const = 0;

    // Per-connection set-up (SQLite: functions, collation, foreign keys).
    virtual bool prepareConnection(QSqlDatabase &db, QString *error) const = 0;

    // The statements that lay the whole schema into an empty database, in order.
    virtual QStringList schemaScript() const = 0;

    // `changesKey`: an UPDATE that changes the key of the row it updates.
    virtual FailureKind classify(const QSqlError &error, SqlOp op, bool changesKey) const = 0;

    // Begins a transaction that will write: on SQLite it takes the write lock at once, so that a
    // transaction never reads a state that another workstation's commit makes stale before its
    // own first write (SQLite would refuse that write rather than wait). False, with the
    // engine's error, when refused.
    virtual bool beginWriteTransaction(QSqlDatabase &db, QSqlError *error) const = 0;
    // Whether the connection is inside a transaction, as the engine's own client sees it.
    virtual bool inTransaction(const QSqlDatabase &db) const = 0;
    // Whether the connection itself is gone (the server restarted, the network broke, a
    // closed connection), as opposed to a statement the engine refused: by the client
    // library's state and the engine's code, never by the message.
    virtual bool connectionBroken(const QSqlDatabase &db, const QSqlError &error) const = 0;

    // Whether a table, view or column exists (upgrade steps check before they act).
    virtual bool hasTable(const QSqlDatabase &db, const QString &name) const = 0;
    virtual bool hasView(const QSqlDatabase &db, const QString &name) const = 0;
    virtual bool hasColumn(const QSqlDatabase &db, const QString &table, const QString &column) const = 0;

    // Current date and time expression of the engine, for statements that stamp rows.
    virtual QString nowExpression() const = 0;

    // The letters the engine keeps for a table or column name written without quotes.
    virtual QString foldBareName(const QString &name) const = 0;
};

const Dialect &dialect(Engine engine);
