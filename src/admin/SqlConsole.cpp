/*
 * Runs SQL typed into the window, or loaded from a file, on the window's own named connection to
 * the current database, separate from the main connection. runStatement classifies the text.
 * Read-only text goes to runReading, which puts the session into read-only mode and shows the rows
 * in the grid through a lazily fetching query model. Any other text first needs the user's
 * confirmation, then goes to runChanging, which switches the session back to read-write and runs
 * the split statements, inside one transaction when there is more than one. The messages list and
 * the grid share a stacked layout, and each run picks which one shows. openSqlConsole switches the
 * keyboard layout for the window's lifetime.
 */
#include "SqlConsole.h"

#include "Connection.h"
#include "ErrorReporter.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "GridQueryModel.h"
#include "Grids.h"
#include "InputLanguage.h"
#include "Paths.h"
#include "Session.h"
#include "Skins.h"
#include "SqlContext.h"
#include "SqlStatements.h"
#include "UiHooks.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStackedLayout>
#include <QStyle>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A fresh context on each call for the console's connection name and the session's engine; only
// its database() is used.
SqlContext consoleContext()
{
    return SqlContext(SqlConsoleConnectionName, Session::engine);
}

} // namespace

SqlConsole::SqlConsole(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSQL"));
    setWindowTitle(SqlConsoleTitle);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtSQL"));
    // Statements read left to right, in a fixed-width font.
    m_text->setLayoutDirection(Qt::LeftToRight);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setMinimumHeight(120);
    setLatinInput(m_text);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("MSH"));
    // The grid only shows results; no cell can be edited.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_messages = new QListWidget(this);
    m_messages->setObjectName(QStringLiteral("ListError"));
    // The messages list sits at index 0 and the grid at index 1; each run calls setCurrentWidget
    // to choose.
    m_results = new QStackedLayout;
    m_results->addWidget(m_messages);
    m_results->addWidget(m_grid);

    auto *open = dialogButton("cmdOpen", QStringLiteral("اجرا از روي فايل"), this);
    auto *print = dialogButton("cmd_MSHPrint", QString(), this);
    print->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    print->setToolTip(QStringLiteral("چاپ"));
    auto *run = dialogButton("cmdSave", QStringLiteral("ذخيره"), this);
    auto *exit = dialogButton("cmdExit", QStringLiteral("خروج"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(run);
    buttons->addWidget(open);
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(exit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(m_results, 2);
    layout->addLayout(buttons);
    resize(760, 520);

    connect(run, &QPushButton::clicked, this, &SqlConsole::runStatement);
    connect(open, &QPushButton::clicked, this, &SqlConsole::loadFile);
    connect(print, &QPushButton::clicked, this, [this] { previewGrid(m_grid, QString(), false, 1); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    installFormKeys(this);
    setCancelRole(this, exit);
    applySkin(this, 0);

    ConnectionSettings s;
    s.engine = Session::engine;
    s.sqliteFile = sqliteFilePath(Session::databaseName);
    s.databaseName = Session::databaseName;
    s.serverName = Session::serverName;
    s.user = Session::sqlUser;
    s.password = Session::sqlPassword;
    s.mayCreate = false;
    // The outcome is kept so that runStatement can report the missing connection instead of
    // handing statements to a closed database.
    m_connected = openConnection(SqlConsoleConnectionName, s);
}

SqlConsole::~SqlConsole()
{
    // The grid's model reads through the connection: it goes first.
    m_grid->setModel(nullptr);
    closeConnection(SqlConsoleConnectionName);
}

void SqlConsole::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_text->setFocus(Qt::OtherFocusReason);
}

void SqlConsole::runStatement()
{
    const QString text = m_text->toPlainText().trimmed();
    if (text.isEmpty())
        return;
    m_messages->clear();
    // The previous model is detached and freed later, so the grid is empty even when this run
    // fails.
    if (QAbstractItemModel *old = m_grid->model()) {
        m_grid->setModel(nullptr);
        old->deleteLater();
    }
    const ConsoleStatementKind kind = classifyConsoleText(text);
    if (kind == ConsoleStatementKind::Empty)
        return;
    // The full text is part of the question; any answer but 6 stops before anything is logged or
    // run.
    if (kind != ConsoleStatementKind::ReadOnly &&
        messageBox(SqlConsoleQuestion + QStringLiteral("\n\n") + text, 5, SqlConsoleTitle) != 6)
        return;
    if (!m_connected) {
        m_messages->addItem(Sentence::NoConnection);
        return;
    }
    // Each confirmed run is logged with the user's code and the full text before it executes,
    // whether or not it succeeds.
    logEvent(this, QStringLiteral("0"), QStringLiteral("User %1 runs: %2").arg(CurrentUser::code).arg(text),
             QStringLiteral("frmSQL"));
    const bool ok =
        kind == ConsoleStatementKind::ReadOnly ? runReading(text) : runChanging(splitSqlStatements(text));
    if (!ok) {
        showFailure();
        m_results->setCurrentWidget(m_messages);
        return;
    }
    m_messages->addItem(SqlConsoleSuccess);
    // runChanging leaves no model, so a changing run shows the messages with the success line and
    // the row count; a read returning no columns does the same.
    const bool rows = m_grid->model() && m_grid->model()->columnCount() > 0;
    m_results->setCurrentWidget(rows ? static_cast<QWidget *>(m_grid) : m_messages);
}

bool SqlConsole::runReading(const QString &statement)
{
    QSqlDatabase db = consoleContext().database();
    QSqlQuery guard(db);
    // The engine itself refuses any write while the statement runs.
    const bool psql = Session::engine == Engine::Psql;
    // A session-wide setting: it stays on this connection for later statements until runChanging
    // switches it back. Whether it succeeded is not checked.
    guard.exec(psql ? QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")
                    : QStringLiteral("PRAGMA query_only = ON"));
    QString single = statement;
    // Trailing semicolons are dropped, so "SELECT 1;;" becomes "SELECT 1".
    while (single.endsWith(QLatin1Char(';')))
        single.chop(1);
    // Any statement's own columns, read as the grid scrolls.
    auto *model = new QSqlQueryModel(m_grid);
    model->setQuery(single, db);
    // On an error the model is deleted here and never reaches the grid; an empty native error code
    // is reported as "0".
    if (model->lastError().isValid()) {
        const QSqlError error = model->lastError();
        delete model;
        reportFailure(this, error.nativeErrorCode().isEmpty() ? QStringLiteral("0") : error.nativeErrorCode(),
                      error.text(), QStringLiteral("frmSQL"));
        return false;
    }
    m_grid->setModel(model);
    return true;
}

bool SqlConsole::runChanging(const QStringList &statements)
{
    QSqlDatabase db = consoleContext().database();
    QSqlQuery reset(db);
    // Needed because an earlier runReading left the session read-only.
    reset.exec(Session::engine == Engine::Psql
                   ? QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE")
                   : QStringLiteral("PRAGMA query_only = OFF"));
    // Several statements hold together: all of them or none.
    const bool together = statements.size() > 1;
    // A single statement runs without an explicit transaction, in the driver's autocommit.
    if (together && !db.transaction()) {
        reportFailure(this, db.lastError().nativeErrorCode(), db.lastError().text(),
                      QStringLiteral("frmSQL"));
        return false;
    }
    int changed = 0;
    for (const QString &statement : statements) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            const QSqlError error = q.lastError();
            if (together)
                db.rollback();
            reportFailure(this,
                          error.nativeErrorCode().isEmpty() ? QStringLiteral("0") : error.nativeErrorCode(),
                          error.text(), QStringLiteral("frmSQL"));
            return false;
        }
        // numRowsAffected is -1 when the count is unknown, so only positive counts are summed: an
        // UPDATE of 3 rows and then a DELETE of 2 report 5.
        if (q.numRowsAffected() > 0)
            changed += q.numRowsAffected();
    }
    if (together && !db.commit()) {
        reportFailure(this, db.lastError().nativeErrorCode(), db.lastError().text(),
                      QStringLiteral("frmSQL"));
        db.rollback();
        return false;
    }
    // The total is written with Persian-locale digits.
    m_messages->addItem(QStringLiteral("تعداد رديفهاي تغيير يافته: ") +
                        QLocale(QLocale::Persian, QLocale::Iran).toString(changed));
    return true;
}

void SqlConsole::showFailure()
{
    // Shows the number and description that reportFailure recorded earlier in the same run.
    m_messages->addItem(QStringLiteral("Error ") + lastFailureNumber + QStringLiteral(" : ") +
                        lastFailureDescription);
}

void SqlConsole::loadFile()
{
    const QString file = chooseFileToOpen(this, QStringLiteral("*.SQL"), QStringLiteral("SQL (*.SQL *.sql)"),
                                          SqlConsoleTitle, programFolder());
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        reportFailure(this, QStringLiteral("53"), f.errorString(), QStringLiteral("cmdOpen_Click"));
        return;
    }
    // Decoded with the local 8-bit encoding; the text only replaces the editor's contents and is
    // not run.
    m_text->setPlainText(QString::fromLocal8Bit(f.readAll()));
}

void openSqlConsole(QWidget *parent)
{
    // The current layout is saved before switching to layout 2. The console lives in its own
    // block, so its destructor closes the connection before the saved layout is restored.
    const int layout = InputLanguage::instance().layout();
    setKeyboardLayout(2);
    {
        SqlConsole console(parent);
        showForm(&console);
    }
    setKeyboardLayout(layout);
}
