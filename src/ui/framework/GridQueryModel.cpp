#include "GridQueryModel.h"

#include "DataAccess.h"
#include "Dialect.h"
#include "ErrorReporter.h"
#include "Session.h"
#include "UiHooks.h"

#include <QBrush>
#include <QColor>
#include <QElapsedTimer>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace {

const QColor RowNumberGrey(200, 200, 200);
const QColor AmountBlue(0, 0, 255);
const QColor AmountRed(255, 0, 0);
const QColor AmountTwice(193, 0, 0);

// The statement cut into tokens, without a parser: enough to find its top-level clauses.
// Literals, quoted names and comments never count.
struct Token
{
    enum Kind { Word, Quoted, Open, Close, Comma, Semicolon, Placeholder, Other };
    Kind kind;
    qsizetype start;
    qsizetype end;
    QString word; // upper case, for words
};

qsizetype skipQuoted(const QString &sql, qsizetype i)
{
    const QChar open = sql.at(i);
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    for (qsizetype j = i + 1; j < sql.size(); ++j) {
        if (sql.at(j) != close)
            continue;
        if (close != QLatin1Char(']') && j + 1 < sql.size() && sql.at(j + 1) == close) {
            ++j; // a doubled quote stands for itself
            continue;
        }
        return j + 1;
    }
    return sql.size();
}

// PostgreSQL's $tag$ ... $tag$; -1 when `i` does not start one.
qsizetype skipDollarQuoted(const QString &sql, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
        ++j;
    if (j >= sql.size() || sql.at(j) != QLatin1Char('$'))
        return -1;
    const QString tag = sql.mid(i, j - i + 1);
    const qsizetype end = sql.indexOf(tag, j + 1);
    return end < 0 ? sql.size() : end + tag.size();
}

QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype nl = sql.indexOf(QLatin1Char('\n'), i);
            i = nl < 0 ? n : nl + 1;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            continue;
        }
        Token t{Token::Other, i, i + 1, {}};
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('[')) {
            t = {Token::Quoted, i, skipQuoted(sql, i), {}};
        } else if (const qsizetype past = c == QLatin1Char('$') ? skipDollarQuoted(sql, i) : -1; past > 0) {
            t = {Token::Quoted, i, past, {}};
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            t = {Token::Word, i, j, sql.mid(i, j - i).toUpper()};
        } else if (c == QLatin1Char('(')) {
            t.kind = Token::Open;
        } else if (c == QLatin1Char(')')) {
            t.kind = Token::Close;
        } else if (c == QLatin1Char(',')) {
            t.kind = Token::Comma;
        } else if (c == QLatin1Char(';')) {
            t.kind = Token::Semicolon;
        } else if (c == QLatin1Char('?')) {
            t.kind = Token::Placeholder;
        }
        tokens.append(t);
        i = t.end;
    }
    return tokens;
}

// What the statement looks like at its top level.
struct SqlShape
{
    QString body;             // without a trailing ";" or comment
    qsizetype orderBy = -1;   // where its final top-level ORDER BY starts
    qsizetype orderList = -1; // where the terms after that ORDER BY start
    bool limited = false;     // it has its own top-level LIMIT, OFFSET, FETCH or FOR
    bool windowable = false;  // a plain query that may run once per window
    bool placeholderInOrder = false;
    // A single SELECT without DISTINCT, grouping or set operators at its top level: its rows
    // can be named by their first column and asked for by it.
    bool plainSelect = false;
    QList<std::pair<qsizetype, qsizetype>> selectItems; // the top-level select list
    bool placeholderInSelect = false;                   // after the first item
    qsizetype from = -1;                                // the top-level FROM
    qsizetype whereEnd = -1;                            // just after the top-level WHERE
};

SqlShape analyse(const QString &sql)
{
    static const QStringList writes = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),  QStringLiteral("INTO"),   QStringLiteral("CREATE"),
        QStringLiteral("DROP"),   QStringLiteral("ALTER"),  QStringLiteral("TRUNCATE")};
    static const QStringList reads = {QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                      QStringLiteral("VALUES")};
    static const QStringList limits = {QStringLiteral("LIMIT"), QStringLiteral("OFFSET"),
                                       QStringLiteral("FETCH"), QStringLiteral("FOR")};
    SqlShape s;
    QList<Token> tokens = tokenize(sql);
    // A final ";" goes; anything after one makes several statements.
    bool several = false;
    while (!tokens.isEmpty() && tokens.constLast().kind == Token::Semicolon)
        tokens.removeLast();
    static const QStringList grouping = {QStringLiteral("DISTINCT"),  QStringLiteral("GROUP"),
                                         QStringLiteral("HAVING"),    QStringLiteral("UNION"),
                                         QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
                                         QStringLiteral("WINDOW"),    QStringLiteral("SELECT")};
    int depth = 0;
    bool writesData = false;
    bool grouped = false;
    qsizetype itemStart = -1; // the select item being read
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens.at(k);
        if (k == 1 && tokens.constFirst().word == QLatin1String("SELECT"))
            itemStart = t.start;
        switch (t.kind) {
        case Token::Open:
            ++depth;
            break;
        case Token::Close:
            --depth;
            break;
        case Token::Semicolon:
            several = several || depth == 0;
            break;
        case Token::Comma:
            if (depth == 0 && itemStart >= 0 && s.from < 0) {
                s.selectItems.append({itemStart, tokens.at(k - 1).end});
                itemStart = k + 1 < tokens.size() ? tokens.at(k + 1).start : -1;
            }
            break;
        case Token::Placeholder:
            if (s.orderBy >= 0)
                s.placeholderInOrder = true;
            if (s.from < 0 && !s.selectItems.isEmpty())
                s.placeholderInSelect = true;
            break;
        case Token::Word:
            writesData = writesData || writes.contains(t.word);
            if (depth != 0)
                break;
            if (k > 0 && grouping.contains(t.word))
                grouped = true;
            if (t.word == QLatin1String("FROM") && s.from < 0) {
                if (itemStart >= 0 && k > 0)
                    s.selectItems.append({itemStart, tokens.at(k - 1).end});
                s.from = t.start;
            } else if (t.word == QLatin1String("WHERE") && s.whereEnd < 0) {
                s.whereEnd = t.end;
            }
            if (t.word == QLatin1String("BY") && k > 0 && tokens.at(k - 1).word == QLatin1String("ORDER")) {
                s.orderBy = tokens.at(k - 1).start;
                s.orderList = t.end;
                s.placeholderInOrder = false;
            } else if (limits.contains(t.word)) {
                s.limited = true;
            }
            break;
        default:
            break;
        }
    }
    s.body = sql.left(tokens.isEmpty() ? 0 : tokens.constLast().end);
    s.windowable = !tokens.isEmpty() && reads.contains(tokens.constFirst().word) && !writesData && !several &&
                   depth == 0;
    s.plainSelect = s.windowable && !grouped && !s.limited &&
                    tokens.constFirst().word == QLatin1String("SELECT") && !s.selectItems.isEmpty() &&
                    s.from > 0 && s.orderBy > s.from && (s.whereEnd < 0 || s.whereEnd < s.orderBy) &&
                    !s.placeholderInOrder;
    return s;
}

// The terms of an ORDER BY list, each as its tokens.
QList<QList<Token>> orderTerms(const QString &list)
{
    QList<QList<Token>> terms(1);
    int depth = 0;
    for (const Token &t : tokenize(list)) {
        if (t.kind == Token::Open)
            ++depth;
        else if (t.kind == Token::Close)
            --depth;
        if (t.kind == Token::Comma && depth == 0)
            terms.append(QList<Token>());
        else
            terms.last().append(t);
    }
    return terms;
}

// Where a term's expression ends: before ASC, DESC and NULLS FIRST/LAST.
qsizetype termCore(const QList<Token> &term)
{
    static const QStringList modifiers = {QStringLiteral("ASC"), QStringLiteral("DESC"),
                                          QStringLiteral("NULLS"), QStringLiteral("FIRST"),
                                          QStringLiteral("LAST")};
    qsizetype core = term.size();
    while (core > 1 && modifiers.contains(term.at(core - 1).word))
        --core;
    return core;
}

// On SQLite a term "x COLLATE PERSIAN" becomes "Persian_Key(x)": the same order, by sort keys
// compared as bytes instead of the collation asked for every pair, and the form that an index
// in Persian order (IX_..._Fa) is made of. Empty when the term is not one of those.
QString persianKeyTerm(const QString &list, const QList<Token> &term, qsizetype core)
{
    if (core < 3 || term.at(core - 2).word != QLatin1String("COLLATE") ||
        term.at(core - 1).word != QLatin1String("PERSIAN"))
        return {};
    return QStringLiteral("Persian_Key(") +
           list.mid(term.constFirst().start, term.at(core - 3).end - term.constFirst().start) +
           QLatin1Char(')');
}

// The ORDER BY list with its Persian terms written as sort keys on SQLite; as it is elsewhere.
QString engineOrder(const QString &list, Engine engine)
{
    if (engine != Engine::Sqlite || !list.contains(QLatin1String("PERSIAN"), Qt::CaseInsensitive))
        return list;
    QStringList out;
    for (const QList<Token> &term : orderTerms(list)) {
        if (term.isEmpty())
            return list;
        const qsizetype core = termCore(term);
        const QString key = persianKeyTerm(list, term, core);
        const qsizetype from = key.isEmpty() ? term.constFirst().start : term.at(core - 1).end;
        out << key + list.mid(from, term.constLast().end - from);
    }
    return out.join(QStringLiteral(", "));
}

// The terms of an ORDER BY in the opposite direction: ASC and DESC swap (DESC is added
// where neither is written), and so do NULLS FIRST and LAST, so that the order read
// backwards is exactly the order read forwards. Empty when a term is not understood.
QString reversedOrder(const QString &list)
{
    QList<QList<Token>> terms = orderTerms(list);
    QStringList reversed;
    for (QList<Token> &term : terms) {
        auto word = [&term](qsizetype fromEnd) {
            return fromEnd < term.size() ? term.at(term.size() - 1 - fromEnd).word : QString();
        };
        QString nulls;
        if (word(1) == QLatin1String("NULLS")) {
            if (word(0) == QLatin1String("FIRST"))
                nulls = QStringLiteral(" NULLS LAST");
            else if (word(0) == QLatin1String("LAST"))
                nulls = QStringLiteral(" NULLS FIRST");
            else
                return {};
            term.resize(term.size() - 2);
        }
        QString direction = QStringLiteral(" DESC");
        if (word(0) == QLatin1String("ASC") || word(0) == QLatin1String("DESC")) {
            direction = word(0) == QLatin1String("ASC") ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
            term.removeLast();
        }
        if (term.isEmpty())
            return {};
        for (const Token &t : std::as_const(term))
            if (t.word == QLatin1String("USING"))
                return {};
        reversed << list.mid(term.constFirst().start, term.constLast().end - term.constFirst().start) +
                        direction + nulls;
    }
    return reversed.join(QStringLiteral(", "));
}

// The statements a grid's windows are cut from: `forward` in the query's order, and where
// that order can be turned round, `backward` in the opposite one, so that the rows near
// the end of a long list are read from its end rather than after skipping all the others.
struct Windows
{
    QString forward;
    QString backward;
};

// First the form whose order is total, so that every window agrees with the others: the
// key (column 1 of the result) breaks ties. PostgreSQL's scans of large tables need not
// start at the same place twice, so there a statement without an order gets the key's.
// Then the statement as written.
QList<Windows> windowForms(const SqlShape &s, Engine engine)
{
    if (!s.windowable)
        return {};
    if (s.limited)
        return {{QStringLiteral("SELECT * FROM (\n") + s.body + QStringLiteral("\n) AS msh_rows"), {}}};
    QList<Windows> forms;
    if (s.orderBy >= 0) {
        const QString list = engineOrder(s.body.mid(s.orderList), engine) + QStringLiteral(", 1");
        const QString backward = reversedOrder(list);
        forms.append(
            {s.body.left(s.orderList) + QLatin1Char(' ') + list,
             backward.isEmpty() ? QString() : s.body.left(s.orderList) + QLatin1Char(' ') + backward});
    } else if (engine == Engine::Psql) {
        forms.append({s.body + QStringLiteral("\nORDER BY 1"), s.body + QStringLiteral("\nORDER BY 1 DESC")});
    }
    forms.append({s.body, {}});
    return forms;
}

// A select item without its alias: `expression` and the `alias` after AS (unquoted; empty
// when there is none).
struct SelectItem
{
    QString expression;
    QString alias;
};

QString unquoted(const QString &name)
{
    if (name.size() >= 2 && (name.startsWith(QLatin1Char('"')) || name.startsWith(QLatin1Char('[')) ||
                             name.startsWith(QLatin1Char('`'))))
        return name.mid(1, name.size() - 2);
    return name;
}

SelectItem selectItem(const QString &text)
{
    const QList<Token> tokens = tokenize(text);
    if (tokens.size() >= 3 && tokens.at(tokens.size() - 2).word == QLatin1String("AS")) {
        const Token &as = tokens.at(tokens.size() - 2);
        const Token &name = tokens.constLast();
        return {text.left(as.start).trimmed(), unquoted(text.mid(name.start, name.end - name.start))};
    }
    return {text.trimmed(), {}};
}

// The ORDER BY terms written so that they hold in a statement whose select list is only the
// first item: a position or an alias of another item becomes that item's expression. Empty
// when a position names no item.
QString orderOverFirstItem(const QString &list, const QList<SelectItem> &items, Engine engine)
{
    QStringList out;
    for (const QList<Token> &term : orderTerms(list)) {
        if (term.isEmpty())
            return {};
        const qsizetype core = termCore(term);
        const QString rest = list.mid(term.at(core - 1).end, term.constLast().end - term.at(core - 1).end);
        QString expression =
            list.mid(term.constFirst().start, term.at(core - 1).end - term.constFirst().start);
        const QString key = engine == Engine::Sqlite ? persianKeyTerm(list, term, core) : QString();
        if (!key.isEmpty()) {
            expression = key;
        } else if (core == 1) {
            bool isNumber = false;
            const int position = expression.toInt(&isNumber);
            if (isNumber) {
                if (position < 1 || position > items.size())
                    return {};
                expression = position == 1 ? QStringLiteral("1") : items.at(position - 1).expression;
            } else {
                const QString name = unquoted(expression);
                for (qsizetype i = 1; i < items.size(); ++i)
                    if (!items.at(i).alias.isEmpty() &&
                        items.at(i).alias.compare(name, Qt::CaseInsensitive) == 0)
                        expression = items.at(i).expression;
            }
        }
        out << expression + rest;
    }
    return out.join(QStringLiteral(", "));
}

// The statements that name a list's rows by its first column (the record key): `keys` reads
// that column for every row in the list's order as one text of numbers joined by commas,
// with the number of rows beside it; `rowsByKey` is the list without its order, narrowed to
// the keys whose placeholders follow it (closed by a ")"). Empty for anything but a plain
// select with an order.
struct KeyedForms
{
    QString keys;               // every key of the list, in its order, joined, and their count
    QString windowKeys;         // the keys alone in the list's order, to be cut with LIMIT/OFFSET
    QString windowKeysBackward; // the same in the opposite order (empty: none)
    QString count;              // counts the keys alone, so the joins that only name things can go
    QString rowsByKey;
    bool withoutJoins = false; // joins that only name things were left out of the others
};

// The FROM and WHERE of `s` without the LEFT JOINs that only name things: each joins one row at
// most (on the joined table's whole primary key), and nothing but its own ON mentions it, so the
// rows are the same without it. SQLite keeps such a join and reads, for every row it skips, the
// table row the join needs, in the list's order (random places when an index on a text gives the
// order); without the join the index alone gives the keys. `others` is the rest of the statement
// the result goes into.
QString withoutNamingJoins(const QString &from, const QString &others, const QSqlDatabase &db, Engine engine)
{
    if (!from.contains(QLatin1String("LEFT"), Qt::CaseInsensitive))
        return from;
    static const QStringList ends = {
        QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),   QStringLiteral("INNER"),
        QStringLiteral("FULL"),  QStringLiteral("CROSS"),   QStringLiteral("JOIN"),
        QStringLiteral("WHERE"), QStringLiteral("NATURAL"), QStringLiteral("ORDER")};
    const QList<Token> tokens = tokenize(from);
    auto isIn = [](const QList<Token> &ts, const QString &text, qsizetype k, QChar c) {
        return k < ts.size() && ts.at(k).kind == Token::Other && text.at(ts.at(k).start) == c;
    };
    auto is = [&](qsizetype k, QChar c) { return isIn(tokens, from, k, c); };
    auto word = [&](qsizetype k) { return k < tokens.size() ? tokens.at(k).word : QString(); };
    struct Piece
    {
        qsizetype first, past; // tokens
        QString name;          // what the rest of the statement would call it (upper case)
    };
    QList<Piece> pieces;
    int depth = 0;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        depth += tokens.at(k).kind == Token::Open ? 1 : tokens.at(k).kind == Token::Close ? -1 : 0;
        if (depth != 0 || word(k) != QLatin1String("LEFT"))
            continue;
        qsizetype j = k + 1;
        if (word(j) == QLatin1String("OUTER"))
            ++j;
        if (word(j) != QLatin1String("JOIN") || j + 1 >= tokens.size() ||
            tokens.at(j + 1).kind != Token::Word)
            continue;
        const Token &table = tokens.at(++j);
        QString name = table.word;
        ++j;
        if (word(j) == QLatin1String("AS"))
            ++j;
        if (j < tokens.size() && tokens.at(j).kind == Token::Word && word(j) != QLatin1String("ON"))
            name = tokens.at(j++).word;
        // ON a.b = c.d, and nothing more before the next join or the WHERE.
        if (word(j) != QLatin1String("ON") || !is(j + 2, QLatin1Char('.')) || !is(j + 4, QLatin1Char('=')) ||
            !is(j + 6, QLatin1Char('.')) || j + 7 >= tokens.size())
            continue;
        const qsizetype past = j + 8;
        if (past < tokens.size() && !ends.contains(word(past)) && tokens.at(past).kind != Token::Comma)
            continue;
        QString column;
        if (word(j + 1) == name && word(j + 5) != name)
            column = word(j + 3);
        else if (word(j + 5) == name && word(j + 1) != name)
            column = word(j + 7);
        if (column.isEmpty())
            continue;
        const QString tableName = from.mid(table.start, table.end - table.start);
        const QSqlIndex key = db.primaryIndex(engine == Engine::Psql ? tableName.toLower() : tableName);
        if (key.count() != 1 || key.fieldName(0).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        pieces.append({k, past, name});
    }
    if (pieces.isEmpty())
        return from;
    // A join is kept where anything outside its own ON names it ("name.column").
    const QList<Token> rest = tokenize(others);
    auto names = [&](const QList<Token> &ts, const QString &text, const Piece &p, qsizetype skip,
                     qsizetype past) {
        for (qsizetype k = 0; k + 1 < ts.size(); ++k)
            if ((k < skip || k >= past) && ts.at(k).word == p.name && isIn(ts, text, k + 1, QLatin1Char('.')))
                return true;
        return false;
    };
    auto named = [&](const Piece &p) {
        return names(tokens, from, p, p.first, p.past) || names(rest, others, p, 0, 0);
    };
    QString out;
    qsizetype copied = 0;
    for (const Piece &p : std::as_const(pieces)) {
        if (named(p))
            continue;
        out += from.mid(copied, tokens.at(p.first).start - copied);
        copied = p.past < tokens.size() ? tokens.at(p.past).start : from.size();
    }
    return out + from.mid(copied);
}

KeyedForms keyedForms(const SqlShape &s, Engine engine, const QSqlDatabase *db)
{
    if (!s.plainSelect || s.placeholderInSelect)
        return {};
    QList<SelectItem> items;
    for (const auto &[start, end] : s.selectItems)
        items.append(selectItem(s.body.mid(start, end - start)));
    const QString key = items.constFirst().expression;
    const QString order = orderOverFirstItem(s.body.mid(s.orderList) + QStringLiteral(", 1"), items, engine);
    if (key.isEmpty() || key == QLatin1String("*") || order.isEmpty())
        return {};
    const QString written = s.body.mid(s.from, s.orderBy - s.from);
    const QString from =
        db ? withoutNamingJoins(written, key + QStringLiteral(" ORDER BY ") + order, *db, engine) : written;
    const QString keysFrom = QStringLiteral("SELECT ") + key + QStringLiteral(" AS msh_k ") + from;
    const QString inner = keysFrom + QStringLiteral(" ORDER BY ") + order;
    KeyedForms f;
    f.withoutJoins = from.size() != written.size();
    f.windowKeys = inner;
    const QString backward = reversedOrder(order);
    if (!backward.isEmpty())
        f.windowKeysBackward = keysFrom + QStringLiteral(" ORDER BY ") + backward;
    if (!s.placeholderInOrder)
        f.count = QStringLiteral("SELECT count(*) FROM (\n") + keysFrom + QStringLiteral("\n) AS msh_count");
    // A sorted subquery feeds the aggregate in its order on both engines.
    f.keys =
        (engine == Engine::Psql ? QStringLiteral("SELECT string_agg(msh_k::text, ','), count(*) FROM (\n")
                                : QStringLiteral("SELECT group_concat(msh_k, ','), count(*) FROM (\n")) +
        inner + QStringLiteral("\n) AS msh_keys");
    if (s.whereEnd > 0)
        f.rowsByKey = s.body.left(s.whereEnd) + QStringLiteral(" (") +
                      s.body.mid(s.whereEnd, s.orderBy - s.whereEnd) + QStringLiteral(") AND ");
    else
        f.rowsByKey = s.body.left(s.orderBy) + QStringLiteral(" WHERE ");
    f.rowsByKey += key + QStringLiteral(" IN (");
    return f;
}

// Whole numbers joined by commas; false when one is not a whole number.
bool parseKeys(const QString &text, QList<qint64> *keys)
{
    keys->clear();
    if (text.isEmpty())
        return true;
    keys->reserve(text.size() / 4);
    const QChar *c = text.constData();
    const QChar *end = c + text.size();
    while (c < end) {
        bool negative = false;
        if (*c == QLatin1Char('-')) {
            negative = true;
            ++c;
        }
        qint64 n = 0;
        const QChar *digits = c;
        while (c < end && c->unicode() >= '0' && c->unicode() <= '9' && c - digits < 18)
            n = n * 10 + (c++->unicode() - '0');
        if (c == digits || (c < end && *c != QLatin1Char(',')))
            return false;
        keys->append(negative ? -n : n);
        if (c < end)
            ++c;
    }
    return true;
}

QString countStatement(const SqlShape &s)
{
    // The order costs a sort and changes no count.
    const bool dropOrder = s.orderBy >= 0 && !s.limited && !s.placeholderInOrder;
    return QStringLiteral("SELECT count(*) FROM (\n") + (dropOrder ? s.body.left(s.orderBy) : s.body) +
           QStringLiteral("\n) AS msh_count");
}

void report(const SqlContext &ctx, StatementOutcome outcome, const QSqlError &e)
{
    reportStatement(ctx, outcome, Session::activeForm, e, QStringLiteral("MDL_MSH_Fill"),
                    ctx.dialect().classify(e, SqlOp::Select, false));
}

} // namespace

GridQueryModel::GridQueryModel(QObject *parent) : QAbstractTableModel(parent) {}

bool GridQueryModel::readWindow(const QString &pageSql, qint64 limit, qint64 offset, Rows *rows,
                                QStringList *headers, QSqlError *error) const
{
    QSqlQuery q(m_context.database());
    // SQLite steps row by row when nothing is cached; PostgreSQL reads a window in one reply.
    q.setForwardOnly(m_context.dialect().engine() == Engine::Sqlite);
    const QString sql = pageSql + QStringLiteral("\nLIMIT ") + QString::number(limit) +
                        QStringLiteral(" OFFSET ") + QString::number(offset);
    // A connection that broke since the last window is opened again and the window read anew.
    m_outcome = runStatement(m_context, q, sql, m_values, error);
    if (m_outcome != StatementOutcome::Done)
        return false;
    const QSqlRecord record = q.record();
    const int columns = record.count();
    if (headers)
        for (int c = 0; c < columns; ++c)
            headers->append(record.fieldName(c));
    while (q.next()) {
        QVariantList r;
        r.reserve(columns);
        for (int c = 0; c < columns; ++c)
            r.append(q.value(c));
        rows->append(std::move(r));
    }
    if (q.lastError().isValid()) {
        *error = q.lastError();
        return false;
    }
    m_rowsRead += rows->size();
    return true;
}

bool GridQueryModel::readWindowKeys(qint64 first, qint64 count, QList<qint64> *keys, QSqlError *error) const
{
    QSqlQuery q(m_context.database());
    q.setForwardOnly(true);
    // From whichever end is nearer: the keys skipped cost even when an index gives them.
    const bool fromEnd = !m_windowKeysBackwardSql.isEmpty() && first >= m_known / 2;
    const QString sql = (fromEnd ? m_windowKeysBackwardSql : m_windowKeysSql) + QStringLiteral("\nLIMIT ") +
                        QString::number(count) + QStringLiteral(" OFFSET ") +
                        QString::number(fromEnd ? m_known - first - count : first);
    m_outcome = runStatement(m_context, q, sql, m_values, error);
    if (m_outcome != StatementOutcome::Done)
        return false;
    while (q.next()) {
        bool whole = false;
        keys->append(q.value(0).toLongLong(&whole));
        if (!whole) {
            *error = QSqlError();
            return false;
        }
    }
    if (q.lastError().isValid()) {
        *error = q.lastError();
        return false;
    }
    if (fromEnd)
        std::reverse(keys->begin(), keys->end());
    return true;
}

bool GridQueryModel::readRowsByKeys(const QList<qint64> &keys, Rows *rows, QSqlError *error) const
{
    QString sql = m_rowsByKeySql;
    QVariantList values = m_values;
    QHash<qint64, qsizetype> place;
    place.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        sql += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
        values.append(keys.at(i));
        place.insert(keys.at(i), i);
    }
    sql += QLatin1Char(')');
    QSqlQuery q(m_context.database());
    q.setForwardOnly(true);
    m_outcome = runStatement(m_context, q, sql, values, error);
    if (m_outcome != StatementOutcome::Done)
        return false;
    // A row deleted since the keys were read stays an empty line.
    rows->fill(QVariantList(), keys.size());
    const int columns = q.record().count();
    qsizetype found = 0;
    while (q.next()) {
        const auto at = place.constFind(q.value(0).toLongLong());
        if (at == place.cend() || !rows->at(*at).isEmpty()) {
            // The first column does not name one row: these keys cannot stand for the list.
            *error = QSqlError();
            return false;
        }
        QVariantList r;
        r.reserve(columns);
        for (int c = 0; c < columns; ++c)
            r.append(q.value(c));
        (*rows)[*at] = std::move(r);
        ++found;
    }
    if (q.lastError().isValid()) {
        *error = q.lastError();
        return false;
    }
    m_rowsRead += found;
    return true;
}

bool GridQueryModel::readKeys(qint64 *total) const
{
    if (m_keysSql.isEmpty())
        return false;
    QSqlQuery q(m_context.database());
    QSqlError error;
    // Not every statement can be read this way; the count below says what went wrong with it.
    if (runStatement(m_context, q, m_keysSql, m_values, &error) != StatementOutcome::Done || !q.next()) {
        m_keysSql.clear();
        return false;
    }
    *total = q.value(1).toLongLong();
    QList<qint64> keys;
    if (!parseKeys(q.value(0).toString(), &keys) || keys.size() != *total) {
        // Keys that are not whole numbers, or missing ones: the count alone is of use.
        m_keysSql.clear();
        return true;
    }
    m_keys = std::move(keys);
    m_keyed = true;
    return true;
}

bool GridQueryModel::setQuery(const QString &sql, const QVariantList &values, const Format &format,
                              const SqlContext &ctx)
{
    BusyPointer busy;
    const SqlShape shape = analyse(sql);
    const QVariantList previousValues = m_values;
    const SqlContext previousContext = m_context;
    m_values = values;
    m_context = ctx;
    for (const Windows &form : windowForms(shape, ctx.dialect().engine())) {
        Rows first;
        QStringList headers;
        QSqlError error;
        const qint64 readBefore = m_rowsRead;
        if (!readWindow(form.forward, WindowRows, 0, &first, &headers, &error))
            continue; // the plainer form, or the whole statement below, says what is wrong
        beginResetModel();
        m_pageSql = form.forward;
        m_backwardSql = form.backward;
        m_countSql = countStatement(shape);
        const Engine engine = ctx.dialect().engine();
        QSqlDatabase db = ctx.database();
        KeyedForms keyed = keyedForms(shape, engine, &db);
        if (keyed.withoutJoins) {
            // Without the joins that only name things, where the statement still holds; as
            // written otherwise (a column of a dropped table named without its table, say).
            QSqlQuery check(db);
            if (!execBound(check, keyed.windowKeys + QStringLiteral("\nLIMIT 0"), m_values))
                keyed = keyedForms(shape, engine, nullptr);
        }
        m_keysSql = keyed.keys;
        m_windowKeysSql = keyed.windowKeys;
        m_windowKeysBackwardSql = keyed.windowKeysBackward;
        m_keysCountSql = keyed.count;
        m_rowsByKeySql = keyed.rowsByKey;
        m_readKeysNext = false;
        m_keys.clear();
        m_keyed = false;
        m_headers = headers;
        m_format = format;
        m_paged = true;
        m_windows.clear();
        m_recent.clear();
        m_known = int(first.size());
        m_complete = first.size() < WindowRows;
        m_windows.insert(0, std::move(first));
        m_recent.append(0);
        m_rowsRead -= readBefore;
        m_failed = false;
        endResetModel();
        return true;
    }

    // Statements that cannot be cut into windows are read whole, as every other read is.
    Recordset rs;
    if (!openRecordset(ctx, rs, sql, values)) {
        m_values = previousValues;
        m_context = previousContext;
        return false;
    }
    beginResetModel();
    m_pageSql.clear();
    m_countSql.clear();
    m_keysCountSql.clear();
    m_keysSql.clear();
    m_windowKeysSql.clear();
    m_windowKeysBackwardSql.clear();
    m_rowsByKeySql.clear();
    m_keys.clear();
    m_keyed = false;
    m_headers.clear();
    for (int c = 0; c < rs.fieldCount(); ++c)
        m_headers << rs.fieldName(c);
    m_format = format;
    m_paged = false;
    m_backwardSql.clear();
    m_windows.clear();
    m_recent.clear();
    Rows all;
    all.reserve(rs.recordCount());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QVariantList r;
        for (int c = 0; c < rs.fieldCount(); ++c)
            r.append(rs.field(c));
        all.append(std::move(r));
    }
    m_known = int(qMin<qsizetype>(all.size(), INT_MAX - 1));
    m_rowsRead = all.size();
    m_windows.insert(0, std::move(all));
    m_complete = true;
    m_failed = false;
    endResetModel();
    return true;
}

QStringList GridQueryModel::windowStatements() const
{
    QStringList out;
    for (const QString *sql : std::initializer_list<const QString *>{
             &m_pageSql, &m_backwardSql, &m_windowKeysSql, &m_windowKeysBackwardSql})
        if (!sql->isEmpty())
            out << *sql;
    return out;
}

void GridQueryModel::setCountQuery(const QString &sql)
{
    if (m_paged && !sql.isEmpty())
        m_keysCountSql = sql;
}

int GridQueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_known;
}

int GridQueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

bool GridQueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_complete && !m_failed;
}

void GridQueryModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        fetchAll();
}

void GridQueryModel::fetchAll()
{
    if (m_complete || m_failed)
        return;
    m_complete = true;
    BusyPointer busy;
    // The count alone: the last screen is then read from the end, and the keys of the whole
    // list only once a screen far from both ends is wanted.
    qint64 total = 0;
    QSqlQuery q(m_context.database());
    QSqlError error;
    if (!m_keysCountSql.isEmpty()) {
        // The keys alone: joins that only fetch names need not run. A statement this cannot
        // be made of is counted whole below.
        m_outcome = runStatement(m_context, q, m_keysCountSql, m_values, &error);
        if (m_outcome != StatementOutcome::Done && m_outcome != StatementOutcome::Refused) {
            reportLater(error);
            return;
        }
        if (m_outcome != StatementOutcome::Done || !q.next())
            m_keysCountSql.clear();
    }
    if (m_keysCountSql.isEmpty()) {
        m_outcome = runStatement(m_context, q, m_countSql, m_values, &error);
        if (m_outcome != StatementOutcome::Done || !q.next()) {
            reportLater(m_outcome != StatementOutcome::Done ? error : q.lastError());
            return;
        }
    }
    total = q.value(0).toLongLong();
    total = qMin<qint64>(total, INT_MAX - 1);
    if (total > m_known) {
        beginInsertRows(QModelIndex(), m_known, int(total) - 1);
        m_known = int(total);
        endInsertRows();
    }
}

const QVariantList *GridQueryModel::row(int r) const
{
    if (r < 0 || r >= m_known)
        return nullptr;
    if (!m_paged) {
        const auto all = m_windows.constFind(0);
        return all != m_windows.cend() && r < all->size() ? &all->at(r) : nullptr;
    }
    const qint64 w = r / WindowRows;
    auto it = m_windows.find(w);
    if (it == m_windows.end()) {
        if (m_failed)
            return nullptr;
        const qint64 first = w * WindowRows;
        const qint64 past = qMin<qint64>(first + WindowRows, m_known);
        Rows rows;
        QSqlError error;
        bool read = false;
        if (!m_keyed && m_readKeysNext && !m_keysSql.isEmpty()) {
            // The list's order costs a sort of its own: pay it once for every later screen.
            m_readKeysNext = false;
            qint64 total = 0;
            readKeys(&total);
        }
        if (m_keyed && past <= m_keys.size()) {
            read = readRowsByKeys(m_keys.mid(first, past - first), &rows, &error);
            if (!read && m_outcome != StatementOutcome::Done && m_outcome != StatementOutcome::Refused) {
                reportLater(error);
                return nullptr;
            }
            if (!read) {
                // Read as before from here on.
                m_keyed = false;
                rows.clear();
            }
        }
        QElapsedTimer clock;
        clock.start();
        const bool nearAnEnd = first < NearEndRows || m_known - past < NearEndRows;
        if (!read && m_complete && !nearAnEnd && !m_windowKeysSql.isEmpty()) {
            // Far from both ends: the window's keys alone, which an index can give without
            // reading the rows it skips, then its rows by their keys.
            QList<qint64> keys;
            read = readWindowKeys(first, past - first, &keys, &error) && readRowsByKeys(keys, &rows, &error);
            if (!read && m_outcome != StatementOutcome::Done && m_outcome != StatementOutcome::Refused) {
                reportLater(error);
                return nullptr;
            }
            if (!read) {
                m_windowKeysSql.clear();
                m_windowKeysBackwardSql.clear();
                m_windowKeysBackwardSql.clear();
                rows.clear();
            }
        }
        if (!read && m_complete && !m_backwardSql.isEmpty() && first >= m_known / 2) {
            // The same rows counted from the end: far fewer to skip.
            read = readWindow(m_backwardSql, past - first, m_known - past, &rows, nullptr, &error);
            if (read)
                std::reverse(rows.begin(), rows.end());
            else
                m_backwardSql.clear(); // an order the database would not turn round
        }
        if (!read && !readWindow(m_pageSql, WindowRows, first, &rows, nullptr, &error)) {
            reportLater(error);
            return nullptr;
        }
        if (!m_keyed && clock.elapsed() > slowWindowMs)
            m_readKeysNext = true;
        while (m_windows.size() >= CachedWindows)
            m_windows.remove(m_recent.takeFirst());
        it = m_windows.insert(w, std::move(rows));
        m_recent.append(w);
    } else if (m_recent.constLast() != w) {
        m_recent.removeOne(w);
        m_recent.append(w);
    }
    const qsizetype i = r % WindowRows;
    // Rows deleted since the count leave the end of the list empty.
    return i < it->size() && !it->at(i).isEmpty() ? &it->at(i) : nullptr;
}

void GridQueryModel::reportLater(const QSqlError &error) const
{
    // Reads happen while the grid paints: the report waits for the event loop, and comes
    // once however many cells asked.
    if (m_failed)
        return;
    m_failed = true;
    const SqlContext ctx = m_context;
    const StatementOutcome outcome =
        m_outcome == StatementOutcome::Done ? StatementOutcome::Refused : m_outcome;
    QTimer::singleShot(0, const_cast<GridQueryModel *>(this),
                       [ctx, outcome, error] { report(ctx, outcome, error); });
}

QVariant GridQueryModel::value(int row, int column) const
{
    if (row < 0 || row >= m_known || column < 0 || column >= columnCount())
        return {};
    if (column == columnCount() - 1)
        return qint64(row) + 1;
    const QVariantList *r = this->row(row);
    return r ? r->value(column) : QVariant();
}

QString GridQueryModel::text(int row, int column) const
{
    const QVariant v = value(row, column);
    // A database Null of a number would read as 0.
    if (v.isNull())
        return {};
    if (column >= 0 && column < columnCount() - 1 &&
        (column == m_format.amount1 || column == m_format.amount2))
        return amountText(v);
    return v.toString();
}

QString GridQueryModel::amountText(const QVariant &value)
{
    if (value.isNull())
        return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    const qint64 n = qRound64(d);
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QVariant GridQueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int c = index.column();
    const int last = columnCount() - 1;
    const bool amount1 = m_format.amount1 >= 0 && c == m_format.amount1;
    const bool amount2 = m_format.amount2 >= 0 && c == m_format.amount2;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(index.row(), c);
    case Qt::EditRole:
        return value(index.row(), c);
    case Qt::ForegroundRole:
        if (amount1 && amount2)
            return QBrush(AmountTwice);
        if (amount1)
            return QBrush(AmountBlue);
        if (amount2)
            return QBrush(AmountRed);
        return {};
    case Qt::BackgroundRole:
        return m_format.greyLast && c == last ? QVariant(QBrush(RowNumberGrey)) : QVariant();
    case Qt::FontRole:
        if (amount1 || amount2 || c >= columnCount() - m_format.tableFontColumns)
            return m_format.tableFont;
        return {};
    case Qt::TextAlignmentRole:
        return c == last ? QVariant(Qt::AlignCenter) : QVariant();
    default:
        return {};
    }
}

QVariant GridQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_headers.at(section);
    case Qt::BackgroundRole:
        return section == columnCount() - 1 ? QVariant(QBrush(RowNumberGrey)) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags GridQueryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}
