#include "Transaction.h"

#include "ErrorReporter.h"

#include <QSqlError>

namespace {
QString engineCode(const QSqlError &error)
{
    return error.nativeErrorCode().isEmpty() ? QStringLiteral("0") : error.nativeErrorCode();
}
} // namespace

Transaction::Transaction(const SqlContext &ctx, const QString &procedure) : m_ctx(ctx), m_procedure(procedure)
{
    QSqlDatabase db = m_ctx.database();
    QSqlError error;
    m_active = m_ctx.dialect().beginWriteTransaction(db, &error);
    if (!m_active)
        reportFailure(nullptr, engineCode(error), error.text(), m_procedure,
                      m_ctx.dialect().classify(error, SqlOp::Other, false));
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    QSqlDatabase db = m_ctx.database();
    if (db.commit()) {
        m_active = false;
        return true;
    }
    const QSqlError error = db.lastError();
    rollback();
    reportFailure(nullptr, engineCode(error), error.text(), m_procedure);
    return false;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_ctx.database().rollback();
}
