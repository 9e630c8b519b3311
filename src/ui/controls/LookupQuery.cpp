/*
 * Builds the SQL behind lookup fields and the picker from a LookupSource. Every function first
 * runs namesOf, which checks and quotes the table and column names and reports a failure; on
 * failure it returns a fallback without touching the database. whereText joins a leading condition
 * with the source's own conditions and collects their bound values in placeholder order. The free
 * functions read, count, open or delete single rows. LookupQuery pages through the listed rows,
 * ordered by orderKey with the key breaking ties, and uses that same order to find a row's
 * position or to start a page at a given row.
 */
#include "LookupQuery.h"

#include "DataAccess.h"
#include "ErrorReporter.h"
#include "PersianText.h"
#include "Reconnect.h"

#include <QSqlQuery>

namespace {

// The source's names as they go into SQL text: checked, then quoted for `ctx`.
bool namesOf(const LookupSource &source, const SqlContext &ctx, const char *procedure,
             LookupQuery::Names *names)
{
    // Names are quoted only after isValid passes. On failure the problem is reported under the
    // calling procedure's name and *names is left as it was.
    if (source.isValid()) {
        *names = {ctx.quoteName(source.table), ctx.quoteName(source.keyColumn),
                  ctx.quoteName(source.titleColumn)};
        return true;
    }
    reportFailure(Session::activeForm, QStringLiteral("0"),
                  QStringLiteral("Lookup source is not plain names with matching values: %1.%2/%3")
                      .arg(source.table, source.keyColumn, source.titleColumn),
                  QString::fromLatin1(procedure));
    return false;
}

// `first`, then the source's own conditions, all of which must hold. The names were
// checked by namesOf.
QString whereText(const SqlContext &ctx, const SqlConditions &first, const LookupSource &source,
                  QVariantList *values)
{
    QString text;
    // The leading conditions come first and SqlJoin::All joins everything with AND. Their values
    // are appended to *values in the same order as their placeholders, so callers add any later
    // values after these.
    conditionText(ctx, first + source.conditions, SqlJoin::All, &text, values);
    return text;
}

} // namespace

QVariant lookupTitle(const LookupSource &source, qint64 code, const SqlContext &ctx)
{
    LookupQuery::Names n;
    // A code of 0 or below returns an invalid QVariant without running any statement.
    if (code <= 0 || !namesOf(source, ctx, "lookupTitle", &n))
        return {};
    QVariantList values;
    const QString where = whereText(ctx, {{source.keyColumn, SqlCondition::Equal, code}}, source, &values);
    return queryValue(ctx, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(n.title, n.table, where), values);
}

bool lookupCodeTaken(const LookupSource &source, qint64 code, qint64 exceptCode, const SqlContext &ctx)
{
    LookupQuery::Names n;
    if (!namesOf(source, ctx, "lookupCodeTaken", &n))
        return false;
    QVariantList values;
    const QString where = whereText(ctx,
                                    {{source.keyColumn, SqlCondition::Equal, code},
                                     {source.keyColumn, SqlCondition::NotEqual, exceptCode}},
                                    source, &values);
    // Passing the edited row's own code as exceptCode lets an edit keep its code: for code 5 and
    // exceptCode 5 the condition is key = 5 AND key <> 5, so the count is 0. Invalid names answer
    // false.
    return queryValue(ctx, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(n.table, where), values)
               .toLongLong() > 0;
}

qint64 lookupNextCode(const LookupSource &source, const SqlContext &ctx)
{
    LookupQuery::Names n;
    // Invalid names still yield 1, so a new row always gets a proposal.
    if (!namesOf(source, ctx, "lookupNextCode", &n))
        return 1;
    // Only rows with a positive key inside the source's conditions are considered.
    return nextKey(ctx, source.keyColumn, source.table, 1,
                   SqlConditions{{source.keyColumn, SqlCondition::Greater, 0}} + source.conditions)
        .toLongLong();
}

bool lookupOpenRow(const LookupSource &source, qint64 code, Recordset &rs, const SqlContext &ctx)
{
    LookupQuery::Names n;
    if (!namesOf(source, ctx, "lookupOpenRow", &n))
        return false;
    // The key > 0 condition means a code of 0 gives key = 0 AND key > 0, which selects nothing, so
    // rs opens with no row.
    return openEditable(ctx, rs, source.table,
                        SqlConditions{{source.keyColumn, SqlCondition::Equal, code},
                                      {source.keyColumn, SqlCondition::Greater, 0}} +
                            source.conditions);
}

bool lookupDelete(const LookupSource &source, qint64 code, const QString &title, const SqlContext &ctx)
{
    LookupQuery::Names n;
    if (!namesOf(source, ctx, "lookupDelete", &n))
        return false;
    // Unlike the other statements, this one has no key > 0 guard: only the code and the source's
    // conditions limit the delete.
    return confirmAndDeleteRows(ctx, title, source.table,
                                SqlConditions{{source.keyColumn, SqlCondition::Equal, code}} +
                                    source.conditions);
}

QString titleSearchCondition(const QString &column, const QString &text, QVariant *value)
{
    // An empty text leaves *value untouched and adds no condition.
    if (text.isEmpty())
        return {};
    *value = foldedLikePattern(text);
    // The column is folded with Fold_Fa to match the folded pattern. Backslash is the LIKE escape,
    // so characters that the pattern marks with it match literally.
    return QStringLiteral("Fold_Fa(%1) LIKE ? ESCAPE '\\'").arg(column);
}

// ------------------------------------------------------------------ LookupQuery

LookupQuery::LookupQuery(const LookupSource &source, const SqlContext &ctx) : m_source(source), m_context(ctx)
{
}

QString LookupQuery::condition(const Names &n, QVariantList *values) const
{
    // The values are rebuilt from scratch each call. Callers append their paging or key values
    // after the returned ones.
    values->clear();
    // Rows with a key of 0 or below are never listed.
    QString where = whereText(m_context, {{m_source.keyColumn, SqlCondition::Greater, 0}}, m_source, values);
    QVariant pattern;
    const QString search = titleSearchCondition(n.title, m_search, &pattern);
    // The search placeholder comes last in the text, so its value is appended last.
    if (!search.isEmpty()) {
        where += QStringLiteral(" AND ") + search;
        values->append(pattern);
    }
    return where;
}

// The same expression is used in ORDER BY and in the comparisons of keyOf, fetchFrom and
// positionOf, so pages and positions agree on one order.
QString LookupQuery::orderKey(const Names &n) const
{
    // A missing title sorts as an empty one; PERSIAN is the program's order on both engines
    // (Persian letters, numbers inside titles counted as numbers).
    return QStringLiteral("COALESCE(%1, '') COLLATE PERSIAN").arg(n.title);
}

bool LookupQuery::read(const QString &sql, const QVariantList &values, QList<Row> *rows) const
{
    Recordset rs;
    if (!openRecordset(m_context, rs, sql, values))
        return false;
    // Field 0 is the key and field 1 the title, as every SELECT here lists them.
    rows->reserve(rs.recordCount());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows->append({rs.field(0).toLongLong(), rs.field(1).toString()});
    return true;
}

bool LookupQuery::fetch(int offset, int limit, QList<Row> *rows) const
{
    rows->clear();
    Names n;
    if (!namesOf(m_source, m_context, "LookupQuery::fetch", &n))
        return false;
    QVariantList values;
    // Sorting by title and then by key makes the order total, so consecutive offsets neither
    // repeat nor skip a row among equal titles.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %5, %1 LIMIT ? OFFSET ?")
                            .arg(n.key, n.title, n.table, condition(n, &values), orderKey(n));
    // The values follow the placeholders: for offset 100 and limit 50 the list ends with 50, 100.
    return read(sql, values << limit << offset, rows);
}

bool LookupQuery::fetchUnordered(int limit, QList<Row> *rows) const
{
    rows->clear();
    Names n;
    if (!namesOf(m_source, m_context, "LookupQuery::fetchUnordered", &n))
        return false;
    QVariantList values;
    // whereText is used instead of condition, so the search text is ignored and no ORDER BY is
    // paid for.
    const QString where =
        whereText(m_context, {{m_source.keyColumn, SqlCondition::Greater, 0}}, m_source, &values);
    // The whole table: read straight, without a recordset's copies of every row.
    QSqlQuery q(m_context.database());
    q.setForwardOnly(true);
    QSqlError error;
    const StatementOutcome outcome = runStatement(
        m_context, q,
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 LIMIT ?").arg(n.key, n.title, n.table, where),
        values << limit, &error);
    // A failed statement is reported and false is returned; rows stays cleared.
    if (outcome != StatementOutcome::Done) {
        reportStatement(m_context, outcome, Session::activeForm, error, QStringLiteral("MDL_Open_Recordset"),
                        m_context.dialect().classify(error, SqlOp::Select, false));
        return false;
    }
    while (q.next())
        rows->append({q.value(0).toLongLong(), q.value(1).toString()});
    return true;
}

// The code's placeholder follows the where values, matching its place at the end of the text.
QVariant LookupQuery::keyOf(const Names &n, qint64 code, const QString &where,
                            const QVariantList &values) const
{
    // Found through the table's key: no scan.
    return queryValue(
        m_context,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4 = ?").arg(orderKey(n), n.table, where, n.key),
        values + QVariantList{code});
}

bool LookupQuery::fetchFrom(qint64 code, int limit, QList<Row> *rows) const
{
    rows->clear();
    Names n;
    if (code <= 0 || !namesOf(m_source, m_context, "LookupQuery::fetchFrom", &n))
        return false;
    QVariantList values;
    const QString where = condition(n, &values);
    const QVariant key = keyOf(n, code, where, values);
    // A code that is not listed under the current search is not a failure: true is returned with
    // no rows.
    if (!key.isValid())
        return true;
    const QString sql =
        QStringLiteral(
            "SELECT %1, %2 FROM %3 WHERE %4 AND (%5 > ? OR (%5 = ? AND %1 >= ?)) ORDER BY %5, %1 LIMIT ?")
            .arg(n.key, n.title, n.table, where, orderKey(n));
    // Keyset start: a row with sort key "B" and code 7 yields rows whose key is above "B", or
    // equal to it with code 7 or more. The values are bound as key, key, code, limit after the
    // where values.
    return read(sql, values << key << key << code << limit, rows);
}

int LookupQuery::positionOf(qint64 code) const
{
    Names n;
    if (code <= 0 || !namesOf(m_source, m_context, "LookupQuery::positionOf", &n))
        return -1;
    QVariantList values;
    const QString where = condition(n, &values);
    const QVariant key = keyOf(n, code, where, values);
    if (!key.isValid())
        return -1;
    // Counts the rows strictly before the (sort key, code) pair. If three rows sort before it, the
    // position is 3, the same zero-based index fetch uses for its offset.
    const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 AND (%3 < ? OR (%3 = ? AND %4 < ?))")
                            .arg(n.table, where, orderKey(n), n.key);
    return queryValue(m_context, sql, values + QVariantList{key, key, code}).toInt();
}
