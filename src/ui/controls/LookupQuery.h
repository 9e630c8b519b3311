#pragma once
// The statements behind the lookup fields and the picker. Table and column names come only
// from the LookupSource; codes, the extra condition's values and the search text are bound.
// Lists run in Persian alphabetical order of the title and are read a page at a time. Each
// runs on the connection of its context, the main one unless a caller names another.

#include "LookupSource.h"
#include "Session.h"
#include "SqlContext.h"

#include <QList>
#include <QString>
#include <QVariant>

class Recordset;

// Title of the row with `code` (Empty when there is none, its title is Null, or code <= 0).
QVariant lookupTitle(const LookupSource &source, qint64 code, const SqlContext &ctx = SqlContext::main());

// Whether another row than `exceptCode` already holds `code`.
bool lookupCodeTaken(const LookupSource &source, qint64 code, qint64 exceptCode,
                     const SqlContext &ctx = SqlContext::main());

// The next free code of the table (1 when it is empty).
qint64 lookupNextCode(const LookupSource &source, const SqlContext &ctx = SqlContext::main());

// The editable row with `code` (none matches for code <= 0, so a new row can be added).
bool lookupOpenRow(const LookupSource &source, qint64 code, Recordset &rs,
                   const SqlContext &ctx = SqlContext::main());

// Asks the delete question naming `title`, then deletes the row with `code`.
bool lookupDelete(const LookupSource &source, qint64 code, const QString &title,
                  const SqlContext &ctx = SqlContext::main());

// A search condition on `column` through the program's one folding (foldForSearch on this
// side, Fold_Fa in SQL), so a word is found however it was typed; every other character of
// `text` is taken literally. The condition holds one placeholder, whose value is `*value`.
// Empty for an empty text.
QString titleSearchCondition(const QString &column, const QString &text, QVariant *value);

class LookupQuery
{
public:
    struct Row
    {
        qint64 code = 0;
        QString title;
    };

    explicit LookupQuery(const LookupSource &source, const SqlContext &ctx = SqlContext::main());

    const LookupSource &source() const { return m_source; }
    const SqlContext &context() const { return m_context; }
    QString search() const { return m_search; }
    void setSearch(const QString &text) { m_search = text; }

    // Up to `limit` rows from list position `offset`; false (reported) when the statement failed.
    bool fetch(int offset, int limit, QList<Row> *rows) const;

    // Up to `limit` rows of the table in no particular order, whatever the search.
    bool fetchUnordered(int limit, QList<Row> *rows) const;

    // Up to `limit` rows from the row with `code` on (that row first), found by its place
    // in the order rather than by counting rows before it.
    bool fetchFrom(qint64 code, int limit, QList<Row> *rows) const;

    // List position of the row with `code` under the current search; -1 when it is not listed.
    int positionOf(qint64 code) const;

    // The source's table, key and title as they go into SQL text (checked and quoted).
    struct Names
    {
        QString table, key, title;
    };

private:
    QString condition(const Names &n, QVariantList *values) const;
    QString orderKey(const Names &n) const;
    // The sort key of the listed row with `code`; Empty when it is not listed.
    QVariant keyOf(const Names &n, qint64 code, const QString &where, const QVariantList &values) const;
    bool read(const QString &sql, const QVariantList &values, QList<Row> *rows) const;

    LookupSource m_source;
    SqlContext m_context;
    QString m_search;
};
