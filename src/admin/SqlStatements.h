#pragma once
// What the SQL console is about to run: its statements one by one, and whether the text is
// a single statement that only reads (run without a question) or anything else (asked first).

#include <QString>
#include <QStringList>

// The statements of `text`, cut at semicolons outside quotes, quoted names, dollar-quoted
// bodies and comments; statements that hold only blanks and comments are left out.
QStringList splitSqlStatements(const QString &text);

// Whether `statement` (one statement) only reads: SELECT, VALUES, TABLE, SHOW, WITH ... SELECT
// without a data-changing part, EXPLAIN without ANALYZE, and a PRAGMA that sets nothing.
// SELECT ... INTO makes a table and counts as a change.
bool isReadOnlyStatement(const QString &statement);

enum class ConsoleStatementKind {
    Empty,    // nothing to run
    ReadOnly, // one statement that only reads: no question
    Changing, // one statement that may change data: asked first
    Several,  // more than one statement: asked first
};
ConsoleStatementKind classifyConsoleText(const QString &text);
