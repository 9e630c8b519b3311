#include "ProposedKey.h"

#include "DataAccess.h"
#include "ErrorReporter.h"
#include "Reconnect.h"
#include "Session.h"
#include "Transaction.h"

#include <QSqlQuery>
#include <atomic>
#include <optional>

namespace {

const QString Procedure = QStringLiteral("MDL_Max_Data");

// Savepoint statements take no values (PostgreSQL cannot prepare them).
bool runPlain(const SqlContext &ctx, const QString &sql)
{
    QSqlQuery q(ctx.database());
    QSqlError error;
    const StatementOutcome outcome = runStatement(ctx, q, sql, {}, &error);
    if (outcome == StatementOutcome::Done)
        return true;
    reportStatement(ctx, outcome, Session::activeForm, error, Procedure,
                    ctx.dialect().classify(error, SqlOp::Other, false));
    return false;
}

// Whether a row with `key` is there now: the duplicate was the key's, not another column's.
bool keyTaken(const SqlContext &ctx, const QString &table, const QString &keyColumn, qint64 key,
              const SqlConditions &scope)
{
    QString where;
    QVariantList values;
    if (!conditionText(ctx, SqlConditions{{keyColumn, SqlCondition::Equal, key}} + scope, SqlJoin::All,
                       &where, &values))
        return false;
    return queryValue(ctx, QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(ctx.quoteName(table), where),
                      values)
        .isValid();
}

} // namespace

bool isUniqueViolation(const SqlContext &ctx, const QSqlError &error)
{
    return ctx.dialect().classify(error, SqlOp::Insert, false) == FailureKind::DuplicateKey;
}

ProposedKeyResult insertWithProposedKey(const SqlContext &ctx, const QString &table, const QString &keyColumn,
                                        qint64 proposed, bool typedByUser,
                                        const std::function<bool(qint64 key)> &insertRow,
                                        const QList<SqlCondition> &scope)
{
    ProposedKeyResult result;
    result.key = proposed;
    if (ctx.quoteName(table).isEmpty() || ctx.quoteName(keyColumn).isEmpty()) {
        reportFailure(Session::activeForm, QStringLiteral("5"),
                      QStringLiteral("Not a plain SQL name: %1.%2").arg(table, keyColumn), Procedure);
        return result;
    }
    // A savepoint lives only inside a transaction; a caller without one gets one for the row.
    std::optional<Transaction> own;
    if (!Transaction::isOpenOn(ctx.connectionName()) && !ctx.dialect().inTransaction(ctx.database())) {
        own.emplace(ctx, Procedure, Transaction::Writing);
        if (!own->isActive())
            return result;
    }
    // Unique among the savepoints of this process: insertRow may itself insert rows this way.
    static std::atomic<int> counter{0};
    const QString savepoint = QStringLiteral("velor_key_%1").arg(++counter);

    for (int attempt = 1;; ++attempt) {
        if (!runPlain(ctx, QStringLiteral("SAVEPOINT ") + savepoint))
            return result;
        FailureHold duplicates(FailureKind::DuplicateKey);
        if (insertRow(result.key)) {
            if (!runPlain(ctx, QStringLiteral("RELEASE SAVEPOINT ") + savepoint))
                return result;
            duplicates.release(); // a duplicate the row put right itself is still reported
            result.ok = !own || own->commit();
            return result;
        }
        // PostgreSQL refuses every statement of a transaction after a failed one until this.
        const bool undone = runPlain(ctx, QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint) &&
                            runPlain(ctx, QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
        // Not a duplicate (reported as it came), a number the user typed, or the duplicate
        // of another column: the duplicate goes to the user as it would have.
        if (!undone || duplicates.isEmpty() || typedByUser || attempt >= ProposedKeyAttempts ||
            !keyTaken(ctx, table, keyColumn, result.key, scope))
            return result;
        duplicates.discard();
        const qint64 next = nextKey(ctx, keyColumn, table, result.key + 1, scope).toLongLong();
        result.key = qMax(next, result.key + 1);
        result.changed = true;
    }
}
