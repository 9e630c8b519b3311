#pragma once
// One unit of work on a connection: begun on construction, rolled back on destruction unless
// commit() succeeded, so an early return or a failed step never leaves half a save behind.

#include "SqlContext.h"

class Transaction
{
public:
    // Writing takes SQLite's write lock at the start (BEGIN IMMEDIATE): a transaction that reads
    // before it writes could otherwise meet a newer snapshot and fail instead of waiting.
    enum Mode { Reading, Writing };
    // `procedure` names the caller in the log when the engine refuses to begin or commit. A
    // connection found broken at the beginning is opened again first (nothing was written yet).
    explicit Transaction(const SqlContext &ctx, const QString &procedure, Mode mode = Reading);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // False when the engine refused to begin; the refusal has been reported.
    bool isActive() const { return m_active; }
    // False (and reported, and rolled back) when the engine refused the commit, or when the
    // connection broke since the beginning: then everything written in it is gone, and the
    // user is asked to save again.
    bool commit();
    void rollback();

    // Whether a Transaction is open on the connection, and whether one of them began before the
    // connection was last opened again (its work is lost; nothing more may be written for it).
    static bool isOpenOn(const QString &connectionName);
    static bool isBrokenOn(const QString &connectionName);

private:
    void forget();

    SqlContext m_ctx;
    QString m_procedure;
    bool m_active = false;
    quint64 m_session = 0; // the connection's session when it began
};
