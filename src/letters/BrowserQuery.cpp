#include "BrowserQuery.h"

#include "PersianText.h"
#include "SearchIndex.h"

#include <QRegularExpression>

namespace {

BrowserField code(const QString &column)
{
    return {BrowserField::Code, column, {}, {}};
}
BrowserField text(const QString &column)
{
    return {BrowserField::Text, column, {}, {}};
}
BrowserField number(const QString &column)
{
    return {BrowserField::Number, column, {}, {}};
}
BrowserField lookup(const QString &word)
{
    return {BrowserField::Lookup, QStringLiteral("ID_D_") + word, QStringLiteral("Ds_") + word,
            QStringLiteral("Name_D_") + word};
}

QList<BrowserKindInfo> buildKinds()
{
    QList<BrowserKindInfo> kinds;
    auto letters = [](int kind) {
        const bool in = kind == 1;
        BrowserKindInfo k;
        k.kind = kind;
        k.table = in ? QStringLiteral("D_Varede") : QStringLiteral("D_Sadere");
        k.keyColumn = in ? QStringLiteral("Code_Vr") : QStringLiteral("Code_Sr");
        k.caption = QStringLiteral("حذف و اصلاح ") +
                    (in ? QStringLiteral("نامه هاي وارده") : QStringLiteral("نامه هاي صادره"));
        k.recordForm = in ? QStringLiteral("frm_D_Varede") : QStringLiteral("frm_D_Sadere");
        k.headers = {k.keyColumn,
                     QStringLiteral("شرح مختصر نامه"),
                     QStringLiteral("پيوست"),
                     QStringLiteral("ارجحيت"),
                     QStringLiteral("موضوع نامه"),
                     in ? QStringLiteral("نام فرستنده") : QStringLiteral("نام گيرنده"),
                     QStringLiteral("تاريخ نامه"),
                     QStringLiteral("شماره نامه"),
                     QStringLiteral("كد نامه"),
                     QStringLiteral("رديف")};
        k.fields = {code(k.keyColumn),
                    text(in ? QStringLiteral("Num_N_Vr") : QStringLiteral("Num_Sr")),
                    text(in ? QStringLiteral("Date_N_Vr") : QStringLiteral("Date_Sr")),
                    lookup(QStringLiteral("Sazman")),
                    lookup(QStringLiteral("Mozo")),
                    lookup(QStringLiteral("Fori")),
                    number(QStringLiteral("Num_Peyvast")),
                    text(QStringLiteral("Matn"))};
        return k;
    };
    kinds << letters(1) << letters(2);

    BrowserKindInfo c;
    c.kind = 3;
    c.table = QStringLiteral("Ds_Sazman");
    c.keyColumn = QStringLiteral("ID_D_Sazman");
    c.caption = QStringLiteral("حذف و اصلاح گيرنده و فرستنده نامه");
    c.recordForm = QStringLiteral("frm_D_Sazman");
    c.headers = {c.keyColumn,
                 QStringLiteral("گروه"),
                 QStringLiteral("نوع"),
                 QStringLiteral("عنوان مخاطب"),
                 QStringLiteral("عنوان"),
                 QStringLiteral("كد "),
                 QStringLiteral("رديف")};
    c.fields = {code(c.keyColumn), text(QStringLiteral("Name_D_Sazman")), text(QStringLiteral("Name_SZ")),
                lookup(QStringLiteral("ZNoe")), lookup(QStringLiteral("Groh"))};
    kinds << c;

    BrowserKindInfo t;
    t.kind = 4;
    t.table = QStringLiteral("D_Word");
    t.keyColumn = QStringLiteral("ID_D_Word");
    t.caption = QStringLiteral("حذف و اصلاح قالبهاي نامه");
    t.recordForm = QStringLiteral("frm_D_Word");
    t.headers = {t.keyColumn, QStringLiteral("توضيحات"), QStringLiteral("عنوان"), QStringLiteral("كد"),
                 QStringLiteral("رديف")};
    t.fields = {code(t.keyColumn), text(QStringLiteral("Name_D_Word")), text(QStringLiteral("Matn_D_Word"))};
    kinds << t;
    return kinds;
}

bool isPsql(const SqlContext &ctx)
{
    return ctx.dialect().engine() == Engine::Psql;
}

// LIKE with the pattern's escape sign: PostgreSQL's default is the backslash already, and
// without an ESCAPE clause its trigram index takes the pattern as it is.
QString likeClause(const SqlContext &ctx, const QString &expression)
{
    return isPsql(ctx) ? QStringLiteral("%1 LIKE ?").arg(expression)
                       : QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(expression);
}

// How a condition row on PostgreSQL's stored folded texts is put: as the set of keys it finds
// (a semi-join the planner may answer from the trigram index, or beside the list in key
// order), or looked up for each row the list reads (under OR and NOT, where a set of keys would
// have to be read whole before the first row is listed).
enum class Reading { KeySet, EachRow };

// Rows of `table` (key `key`) whose text column `column` holds `typed`, folded.
SqlPiece containsPiece(const SqlContext &ctx, const QString &table, const QString &key, const QString &column,
                       const QString &typed, Reading reading = Reading::KeySet)
{
    const QString folded = foldForSearch(typed);
    const bool indexed = !isPsql(ctx) && folded.size() >= SearchIndexMinimumTerm &&
                         isIndexedColumn(table, column) && searchIndexAvailable(ctx);
    if (indexed) {
        const QString fts = searchTableName(table);
        return {QStringLiteral("%1.%2 IN (SELECT rowid FROM %3 WHERE %3 MATCH ?)").arg(table, key, fts),
                {ftsPhraseQuery(column, folded)}};
    }
    if (isIndexedColumn(table, column) && foldedTextsStored(ctx, table)) {
        // An empty text is no match, so NOT finds it as a set of keys would.
        if (reading == Reading::EachRow)
            return {QStringLiteral("COALESCE((SELECT f.%4 FROM %3 f WHERE f.%2 = %1.%2), '') LIKE ?")
                        .arg(table, key, searchTableName(table), column),
                    {foldedLikePattern(typed)}};
        // The stored folded texts: through their trigram index when the term is rare, or read
        // beside the list in key order, stopping after one screen, when it is common.
        return {QStringLiteral("%1.%2 IN (SELECT %2 FROM %3 WHERE %4 LIKE ?)")
                    .arg(table, key, searchTableName(table), column),
                {foldedLikePattern(typed)}};
    }
    // Too short for the index, or no index: every row is looked at.
    return {likeClause(ctx, QStringLiteral("Fold_Fa(%1.%2)").arg(table, column)), {foldedLikePattern(typed)}};
}

SqlPiece fieldPiece(const SqlContext &ctx, const BrowserKindInfo &k, const BrowserCondition &row,
                    Reading reading = Reading::KeySet)
{
    if (row.field < 0 || row.field >= k.fields.size())
        return {};
    const BrowserField &f = k.fields.at(row.field);
    switch (f.type) {
    case BrowserField::Code:
        return {QStringLiteral("%1.%2 = ?").arg(k.table, f.column), {leadingNumber(row.text)}};
    case BrowserField::Text:
        return containsPiece(ctx, k.table, k.keyColumn, f.column, row.text, reading);
    case BrowserField::Number:
        return {likeClause(ctx, QStringLiteral("CAST(%1.%2 AS %3)")
                                    .arg(k.table, f.column,
                                         isPsql(ctx) ? QStringLiteral("text") : QStringLiteral("TEXT"))),
                {foldedLikePattern(row.text)}};
    case BrowserField::Lookup: {
        const QString key = f.column; // the lookup table's key has the reference's name
        if (isPsql(ctx) && isIndexedColumn(f.lookupTable, f.titleColumn) &&
            foldedTextsStored(ctx, f.lookupTable))
            return {QStringLiteral("%1.%2 IN (SELECT %2 FROM %3 WHERE %4 LIKE ?)")
                        .arg(k.table, key, searchTableName(f.lookupTable), f.titleColumn),
                    {foldedLikePattern(row.text)}};
        const SqlPiece inner = containsPiece(ctx, f.lookupTable, key, f.titleColumn, row.text);
        return {QStringLiteral("%1.%2 IN (SELECT %3.%2 FROM %3 WHERE %4)")
                    .arg(k.table, f.column, f.lookupTable, inner.sql),
                inner.values};
    }
    }
    return {};
}

// PostgreSQL: the keys of the rows that one condition row finds, as a SELECT that an index
// answers, or empty when that row can only be answered by looking at every row. Two such sets
// joined by OR are read as their UNION, each through its own index: an OR of two conditions
// on the rows themselves would make the planner look at every row of the list.
SqlPiece keySetPiece(const SqlContext &ctx, const BrowserKindInfo &k, const BrowserCondition &row)
{
    if (!isPsql(ctx) || row.field < 0 || row.field >= k.fields.size())
        return {};
    const BrowserField &f = k.fields.at(row.field);
    switch (f.type) {
    case BrowserField::Code:
        return {QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(k.keyColumn, k.table),
                {leadingNumber(row.text)}};
    case BrowserField::Text:
        if (!isIndexedColumn(k.table, f.column) || !foldedTextsStored(ctx, k.table))
            return {};
        return {QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIKE ?")
                    .arg(k.keyColumn, searchTableName(k.table), f.column),
                {foldedLikePattern(row.text)}};
    case BrowserField::Lookup: {
        // Every reference column has an index of its own.
        const SqlPiece titles = fieldPiece(ctx, k, row);
        return {QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(k.keyColumn, k.table, titles.sql),
                titles.values};
    }
    case BrowserField::Number:
        break;
    }
    return {};
}

} // namespace

const BrowserKindInfo *browserKind(int kind)
{
    static const QList<BrowserKindInfo> kinds = buildKinds();
    return kind >= 1 && kind <= kinds.size() ? &kinds.at(kind - 1) : nullptr;
}

QStringList browserFieldTitles(int kind)
{
    QStringList titles;
    if (const BrowserKindInfo *k = browserKind(kind))
        for (qsizetype i = k->headers.size() - 2; i >= 1; --i)
            titles << k->headers.at(i);
    return titles;
}

SqlPiece browserCondition(const SqlContext &ctx, int kind, const BrowserSearch &search)
{
    const BrowserKindInfo *k = browserKind(kind);
    if (!k || search.first.text.isEmpty())
        return {};
    if (search.connector == BrowserConnector::Or) {
        const SqlPiece a = keySetPiece(ctx, *k, search.first);
        const SqlPiece b = keySetPiece(ctx, *k, search.second);
        if (!a.sql.isEmpty() && !b.sql.isEmpty()) {
            const SqlPiece keys{a.sql + QStringLiteral(" UNION ") + b.sql, a.values + b.values};
            // Few keys: read them through the indexes and list them. Many: walk the list in key
            // order with each row looked at, which stops after a screen. The two cost the same
            // at about sqrt(200 x rows) keys (about 14,000 of a million letters).
            const double found = estimatedRows(ctx, keys.sql, keys.values);
            const double all = estimatedRows(ctx, QStringLiteral("SELECT 1 FROM %1").arg(k->table), {});
            if (found >= 0 && all >= 0 && found * found <= 200 * all)
                return {QStringLiteral("(%1.%2 IN (%3))").arg(k->table, k->keyColumn, keys.sql), keys.values};
        }
    }
    const bool either =
        search.connector == BrowserConnector::Or || search.connector == BrowserConnector::OrNot;
    const SqlPiece first = fieldPiece(ctx, *k, search.first, either ? Reading::EachRow : Reading::KeySet);
    const SqlPiece second =
        search.connector == BrowserConnector::None
            ? SqlPiece{}
            : fieldPiece(ctx, *k, search.second,
                         search.connector == BrowserConnector::And ? Reading::KeySet : Reading::EachRow);
    if (second.sql.isEmpty())
        return first.sql.isEmpty() ? SqlPiece{}
                                   : SqlPiece{QLatin1Char('(') + first.sql + QLatin1Char(')'), first.values};
    const bool negated =
        search.connector == BrowserConnector::AndNot || search.connector == BrowserConnector::OrNot;
    const QString rhs =
        (negated ? QStringLiteral("NOT (") : QStringLiteral("(")) + second.sql + QLatin1Char(')');
    if (first.sql.isEmpty())
        return {rhs, second.values};
    const bool any = search.connector == BrowserConnector::Or || search.connector == BrowserConnector::OrNot;
    return {QStringLiteral("((%1) %2 %3)")
                .arg(first.sql, any ? QStringLiteral("OR") : QStringLiteral("AND"), rhs),
            first.values + second.values};
}

namespace {

// The list's rows: the archive state, then the search. Every condition names the kind's own
// table only (other tables through subqueries), so the rows can be counted without the joins
// that fetch names.
QString listWhere(const BrowserKindInfo &k, bool archived, const SqlPiece &condition)
{
    QString where =
        QStringLiteral("%1.BGN %2").arg(k.table, archived ? QStringLiteral("<> 1") : QStringLiteral("= 1"));
    if (!condition.sql.isEmpty())
        where += QStringLiteral(" AND ") + condition.sql;
    return where;
}

} // namespace

SqlPiece browserCountQuery(int kind, bool archived, const SqlPiece &condition)
{
    const BrowserKindInfo *k = browserKind(kind);
    if (!k)
        return {};
    return {
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(k->table, listWhere(*k, archived, condition)),
        condition.values};
}

// What a grid column of `kind` is ordered by; empty for the key and the row number.
QString orderExpression(int kind, const QString &table, int column)
{
    static const QStringList letters = {QString(),
                                        QStringLiteral("%1.Matn"),
                                        QStringLiteral("%1.Num_Peyvast"),
                                        QStringLiteral("Ds_Fori.Name_D_Fori"),
                                        QStringLiteral("Ds_Mozo.Name_D_Mozo"),
                                        QStringLiteral("Ds_Sazman.Name_D_Sazman"),
                                        QStringLiteral("%1.%2"),
                                        QStringLiteral("%1.%3")};
    static const QStringList correspondents = {
        QString(), QStringLiteral("Ds_Groh.Name_D_Groh"), QStringLiteral("Ds_ZNoe.Name_D_ZNoe"),
        QStringLiteral("Ds_Sazman.Name_SZ"), QStringLiteral("Ds_Sazman.Name_D_Sazman")};
    static const QStringList templates = {QString(), QStringLiteral("D_Word.Matn_D_Word"),
                                          QStringLiteral("D_Word.Name_D_Word")};
    const QStringList &columns = kind <= 2 ? letters : kind == 3 ? correspondents : templates;
    if (column <= 0 || column >= columns.size())
        return {};
    QString e = columns.at(column);
    if (kind <= 2)
        e.replace(QLatin1String("%1"), table)
            .replace(QLatin1String("%2"), kind == 1 ? QStringLiteral("Date_N_Vr") : QStringLiteral("Date_Sr"))
            .replace(QLatin1String("%3"), kind == 1 ? QStringLiteral("Num_N_Vr") : QStringLiteral("Num_Sr"));
    // The number of attachments is a number; every other column a text.
    return kind <= 2 && column == 2 ? e : e + QStringLiteral(" COLLATE PERSIAN");
}

SqlPiece browserListQuery(const SqlContext &ctx, int kind, bool archived, const SqlPiece &condition,
                          const BrowserOrder &order)
{
    Q_UNUSED(ctx);
    const BrowserKindInfo *k = browserKind(kind);
    if (!k)
        return {};
    const QStringList &h = k->headers;
    auto as = [&h](int i) { return QStringLiteral(" AS \"%1\"").arg(h.at(i)); };
    QString select;
    QString from;
    if (kind == 1 || kind == 2) {
        const QString t = k->table;
        const QString number = kind == 1 ? QStringLiteral("Num_N_Vr") : QStringLiteral("Num_Sr");
        const QString date = kind == 1 ? QStringLiteral("Date_N_Vr") : QStringLiteral("Date_Sr");
        select = QStringLiteral(
                     "%1.%2, %1.Matn%3, %1.Num_Peyvast%4, Ds_Fori.Name_D_Fori%5, Ds_Mozo.Name_D_Mozo%6, "
                     "Ds_Sazman.Name_D_Sazman%7, %1.%8%9, %1.%10%11, %1.%2%12, 1%13")
                     .arg(t, k->keyColumn, as(1), as(2), as(3), as(4), as(5), date, as(6), number, as(7),
                          as(8), as(9));
        // Outer joins: a letter whose lookup row is missing is still listed, not hidden.
        from = QStringLiteral("%1 LEFT JOIN Ds_Sazman ON %1.ID_D_Sazman = Ds_Sazman.ID_D_Sazman "
                              "LEFT JOIN Ds_Mozo ON %1.ID_D_Mozo = Ds_Mozo.ID_D_Mozo "
                              "LEFT JOIN Ds_Fori ON %1.ID_D_Fori = Ds_Fori.ID_D_Fori")
                   .arg(t);
    } else if (kind == 3) {
        select =
            QStringLiteral("Ds_Sazman.ID_D_Sazman, Ds_Groh.Name_D_Groh%1, Ds_ZNoe.Name_D_ZNoe%2, "
                           "Ds_Sazman.Name_SZ%3, Ds_Sazman.Name_D_Sazman%4, Ds_Sazman.ID_D_Sazman%5, 1%6")
                .arg(as(1), as(2), as(3), as(4), as(5), as(6));
        from = QStringLiteral("Ds_Sazman LEFT JOIN Ds_ZNoe ON Ds_Sazman.ID_D_ZNoe = Ds_ZNoe.ID_D_ZNoe "
                              "LEFT JOIN Ds_Groh ON Ds_Sazman.ID_D_Groh = Ds_Groh.ID_D_Groh");
    } else {
        select = QStringLiteral(
                     "D_Word.ID_D_Word, D_Word.Matn_D_Word%1, D_Word.Name_D_Word%2, D_Word.ID_D_Word%3, 1%4")
                     .arg(as(1), as(2), as(3), as(4));
        from = QStringLiteral("D_Word");
    }
    const QString key = k->table + QLatin1Char('.') + k->keyColumn;
    const QString direction = order.descending ? QStringLiteral(" DESC") : QString();
    const QString by = orderExpression(kind, k->table, order.column);
    // The grid breaks ties by the key itself.
    return {QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                .arg(select, from, listWhere(*k, archived, condition), (by.isEmpty() ? key : by) + direction),
            condition.values};
}

qint64 leadingNumber(const QString &text)
{
    static const QRegularExpression lead(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch m = lead.match(latinDigits(text));
    return m.hasMatch() ? m.captured(1).left(18).toLongLong() : 0;
}
