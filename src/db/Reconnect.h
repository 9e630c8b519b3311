#pragma once
// A connection that breaks under the program (the server restarted, the network dropped) is
// opened again at the next statement, with the settings it was first opened with, and at most
// once per user action: a server that stays away costs one wait and one message per action,
// not one per statement. A read outside a transaction is then run again and nobody notices; a
// write, or anything inside a transaction, is not, for what it belonged to is gone on the
// server: the user is told once to save again, and the form keeps what was typed.

#include "Connection.h"
#include "ErrorReporter.h"
#include "SqlContext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QObject;

// What became of a statement.
enum class StatementOutcome {
    Done,
    Refused,   // the engine refused it: `error` says why, reported as any failure
    Lost,      // the connection is gone and could not be opened again
    SaveAgain, // opened again, but the write or the transaction it belonged to is lost
};

// Runs `sql` with `values` on `q`, a query made on `ctx.database()`. A broken connection is
// opened again (once per action) and a read outside a transaction is run once more on a fresh
// query, which then replaces `q`. Nothing is reported here: `error` holds the failure.
StatementOutcome runStatement(const SqlContext &ctx, QSqlQuery &q, const QString &sql,
                              const QVariantList &values, QSqlError *error);

// Reports a statement that did not run as its outcome asks: Refused as the engine's failure
// of kind `kind`; Lost once per action (later ones only logged); SaveAgain once per reopening.
void reportStatement(const SqlContext &ctx, StatementOutcome outcome, QObject *form, const QSqlError &error,
                     const QString &procedure, FailureKind kind);

// The connection opened again after it broke: at most once per user action (the next turn of
// the event loop is the next action). True when it is open again.
bool reconnect(const SqlContext &ctx);

// A number that changes each time the connection is opened: a transaction begun in one
// session is lost with it.
quint64 connectionSession(const QString &connectionName);

// Kept by openConnection and closeConnection: the settings to open a broken connection again.
void connectionOpened(const QString &connectionName, const ConnectionSettings &settings);
void connectionClosed(const QString &connectionName);

// "Save again", once for the reopening of `ctx`'s connection that lost the write; "connection
// lost", once per action. Later ones go only to the log.
void reportSaveAgain(const SqlContext &ctx, QObject *form, const QSqlError &error, const QString &procedure);
void reportLostConnection(const SqlContext &ctx, QObject *form, const QSqlError &error,
                          const QString &procedure);
