#include "Reconnect.h"

#include "DataAccess.h"
#include "Dialect.h"
#include "Transaction.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct ConnectionState
{
    ConnectionSettings settings;
    quint64 session = 0;
    bool triedThisAction = false;
    bool toldLostThisAction = false;
    quint64 toldSaveAgainIn = 0; // the session in which "save again" was said
};

QMutex stateMutex;
QHash<QString, ConnectionState> &states()
{
    static QHash<QString, ConnectionState> s;
    return s;
}
// While a report's window is open its own event loop turns: that is not the next action.
int reportsShowing = 0;
bool actionEndWaiting = false;

void endAction()
{
    QMutexLocker lock(&stateMutex);
    if (reportsShowing > 0) {
        actionEndWaiting = true;
        return;
    }
    actionEndWaiting = false;
    for (ConnectionState &s : states()) {
        s.triedThisAction = false;
        s.toldLostThisAction = false;
    }
}

// The user's next action begins at the next turn of the event loop.
void endActionLater()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &endAction, Qt::QueuedConnection);
    else
        endAction(); // no event loop: every statement is an action of its own
}

QString codeOf(const QSqlError &error)
{
    return error.nativeErrorCode().isEmpty() ? QStringLiteral("0") : error.nativeErrorCode();
}

QString textOf(const QSqlError &error)
{
    // A closed connection records no error of its own: the log still says what happened.
    return error.text().trimmed().isEmpty() ? QStringLiteral("Database connection is not open")
                                            : error.text();
}

// Reports through the reporter, keeping the action open while its window is.
void reportShowing(QObject *form, const QSqlError &error, const QString &procedure, FailureKind kind)
{
    {
        QMutexLocker lock(&stateMutex);
        ++reportsShowing;
    }
    reportFailure(form, codeOf(error), textOf(error), procedure, kind);
    bool waiting = false;
    {
        QMutexLocker lock(&stateMutex);
        waiting = --reportsShowing == 0 && actionEndWaiting;
    }
    if (waiting)
        endActionLater();
}

} // namespace

void connectionOpened(const QString &connectionName, const ConnectionSettings &settings)
{
    QMutexLocker lock(&stateMutex);
    ConnectionState &s = states()[connectionName];
    s.settings = settings;
    s.settings.mayCreate = false; // once there, a database is never made again behind the user's back
    ++s.session;
}

void connectionClosed(const QString &connectionName)
{
    QMutexLocker lock(&stateMutex);
    states().remove(connectionName);
}

quint64 connectionSession(const QString &connectionName)
{
    QMutexLocker lock(&stateMutex);
    const auto it = states().constFind(connectionName);
    return it == states().cend() ? 0 : it->session;
}

bool reconnect(const SqlContext &ctx)
{
    const QString name = ctx.connectionName();
    ConnectionSettings settings;
    {
        QMutexLocker lock(&stateMutex);
        auto it = states().find(name);
        if (it == states().end() || it->triedThisAction)
            return false;
        it->triedThisAction = true;
        settings = it->settings;
    }
    endActionLater();
    QSqlError error;
    const bool reopened = reopenConnection(name, settings, &error);
    logEvent(nullptr, reopened ? QStringLiteral("0") : codeOf(error),
             reopened
                 ? QStringLiteral("Connection to the database opened again after it broke")
                 : QStringLiteral("Connection to the database could not be opened again: ") + textOf(error),
             QStringLiteral("MDL_Open_Connection"));
    return reopened;
}

StatementOutcome runStatement(const SqlContext &ctx, QSqlQuery &q, const QString &sql,
                              const QVariantList &values, QSqlError *error)
{
    const QString name = ctx.connectionName();
    // Nothing more is written in the name of a transaction whose session is gone: it would
    // land outside any transaction, half a save.
    if (Transaction::isBrokenOn(name)) {
        *error = QSqlError(QStringLiteral("The transaction was lost with the connection"), QString(),
                           QSqlError::ConnectionError);
        return StatementOutcome::SaveAgain;
    }
    QSqlDatabase db = ctx.database();
    const bool inTransaction = Transaction::isOpenOn(name) || ctx.dialect().inTransaction(db);
    if (execBound(q, sql, values))
        return StatementOutcome::Done;
    *error = q.lastError();
    if (!ctx.dialect().connectionBroken(db, *error))
        return StatementOutcome::Refused;
    if (!reconnect(ctx))
        return StatementOutcome::Lost;
    // Only a read outside a transaction left nothing behind that the new session lacks.
    if (inTransaction || sqlOpOf(sql) != SqlOp::Select)
        return StatementOutcome::SaveAgain;
    const bool forwardOnly = q.isForwardOnly();
    q = QSqlQuery(ctx.database());
    q.setForwardOnly(forwardOnly);
    if (execBound(q, sql, values))
        return StatementOutcome::Done;
    *error = q.lastError();
    return ctx.dialect().connectionBroken(ctx.database(), *error) ? StatementOutcome::Lost
                                                                  : StatementOutcome::Refused;
}

void reportSaveAgain(const SqlContext &ctx, QObject *form, const QSqlError &error, const QString &procedure)
{
    bool tell = false;
    {
        QMutexLocker lock(&stateMutex);
        ConnectionState &s = states()[ctx.connectionName()];
        tell = s.toldSaveAgainIn != s.session;
        s.toldSaveAgainIn = s.session;
    }
    if (tell)
        reportShowing(form, error, procedure, FailureKind::SaveAgain);
    else
        logEvent(form, codeOf(error), textOf(error), procedure);
}

void reportLostConnection(const SqlContext &ctx, QObject *form, const QSqlError &error,
                          const QString &procedure)
{
    bool tell = false;
    {
        QMutexLocker lock(&stateMutex);
        ConnectionState &s = states()[ctx.connectionName()];
        tell = !s.toldLostThisAction;
        s.toldLostThisAction = true;
    }
    endActionLater();
    if (tell)
        reportShowing(form, error, procedure, FailureKind::ConnectionLost);
    else
        logEvent(form, codeOf(error), textOf(error), procedure);
}

void reportStatement(const SqlContext &ctx, StatementOutcome outcome, QObject *form, const QSqlError &error,
                     const QString &procedure, FailureKind kind)
{
    switch (outcome) {
    case StatementOutcome::Done:
        return;
    case StatementOutcome::Refused:
        reportFailure(form, codeOf(error), textOf(error), procedure, kind);
        return;
    case StatementOutcome::Lost:
        reportLostConnection(ctx, form, error, procedure);
        return;
    case StatementOutcome::SaveAgain:
        reportSaveAgain(ctx, form, error, procedure);
        return;
    }
}
