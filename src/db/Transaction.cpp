/*
 * Each begun Transaction is entered in a shared, mutex-guarded table under its connection name,
 * with the connection's session number at the start. forget removes the entry on commit, on
 * rollback, or when the destructor rolls back an active one. Comparing the stored session with
 * connectionSession shows whether the connection was opened again since; commit, rollback and
 * isBrokenOn all rely on that.
 */
#include "Transaction.h"

#include "ErrorReporter.h"
#include "Reconnect.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QMutex openMutex;
// The sessions the open transactions of each connection began in.
QMultiHash<QString, quint64> &openTransactions()
{
    static QMultiHash<QString, quint64> open;
    return open;
}

} // namespace

Transaction::Transaction(const SqlContext &ctx, const QString &procedure, Mode mode)
    : m_ctx(ctx), m_procedure(procedure)
{
    QSqlDatabase db = m_ctx.database();
    QSqlError error;
    // The same lambda serves the first attempt and the retry after reconnecting. Writing goes
    // through the dialect, Reading through Qt's plain transaction().
    const auto begin = [&] {
        if (mode == Writing)
            return m_ctx.dialect().beginWriteTransaction(db, &error);
        const bool begun = db.transaction();
        error = db.lastError();
        return begun;
    };
    m_active = begin();
    // The outcome stays Refused unless the failure is a broken connection. Then it is Lost, even
    // when the retry after reconnecting is refused as well.
    StatementOutcome outcome = StatementOutcome::Refused;
    if (!m_active && m_ctx.dialect().connectionBroken(db, error)) {
        outcome = StatementOutcome::Lost;
        if (reconnect(m_ctx)) {
            db = m_ctx.database();
            m_active = begin();
        }
    }
    if (!m_active) {
        reportStatement(m_ctx, outcome, nullptr, error, m_procedure,
                        m_ctx.dialect().classify(error, SqlOp::Other, false));
        return;
    }
    m_session = connectionSession(m_ctx.connectionName());
    QMutexLocker lock(&openMutex);
    openTransactions().insert(m_ctx.connectionName(), m_session);
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::forget()
{
    m_active = false;
    QMutexLocker lock(&openMutex);
    openTransactions().remove(m_ctx.connectionName(), m_session);
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // A different session means the connection was opened again since the beginning, so nothing
    // written under this transaction can still be committed.
    if (connectionSession(m_ctx.connectionName()) != m_session) {
        forget();
        reportSaveAgain(m_ctx, nullptr,
                        QSqlError(QStringLiteral("The transaction was lost with the connection"), QString(),
                                  QSqlError::ConnectionError),
                        m_procedure);
        return false;
    }
    QSqlDatabase db = m_ctx.database();
    if (db.commit()) {
        forget();
        return true;
    }
    const QSqlError error = db.lastError();
    // Rolling back before reporting removes the entry, so isOpenOn is already false while the
    // message is shown.
    rollback();
    if (m_ctx.dialect().connectionBroken(db, error)) {
        // Whether the server kept it cannot be known: the user saves again on a working connection.
        reportStatement(m_ctx, reconnect(m_ctx) ? StatementOutcome::SaveAgain : StatementOutcome::Lost,
                        nullptr, error, m_procedure, FailureKind::ConnectionLost);
        return false;
    }
    reportFailure(nullptr, error.nativeErrorCode().isEmpty() ? QStringLiteral("0") : error.nativeErrorCode(),
                  error.text(), m_procedure);
    return false;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    const bool sameSession = connectionSession(m_ctx.connectionName()) == m_session;
    forget();
    // A session opened since never saw this transaction: there is nothing to roll back.
    if (sameSession)
        m_ctx.database().rollback();
}

bool Transaction::isOpenOn(const QString &connectionName)
{
    QMutexLocker lock(&openMutex);
    return openTransactions().contains(connectionName);
}

bool Transaction::isBrokenOn(const QString &connectionName)
{
    const quint64 session = connectionSession(connectionName);
    QMutexLocker lock(&openMutex);
    // Equal keys sit together in the multi-hash, so the walk from constFind stops at the first
    // other key. One stale session is enough to return true.
    for (auto it = openTransactions().constFind(connectionName);
         it != openTransactions().cend() && it.key() == connectionName; ++it)
        if (it.value() != session)
            return true;
    return false;
}
