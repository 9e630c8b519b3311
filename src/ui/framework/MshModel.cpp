/*
 * A read-only table model for the result of one SQL statement. setQuery scans the statement
 * without a parser; when it is a single plain query, the model reads it in windows of WindowRows
 * rows by adding LIMIT and OFFSET, trying a stabilised order first and then the statement as
 * written. Rows past the first window appear only once fetchAll runs the count statement. After
 * that, row() loads each missing window on demand into a small cache that drops the window used
 * longest ago. Other statements are read whole. The last result column is shown as the 1-based row
 * number.
 */
#include "MshModel.h"

#include "Connection.h"
#include "DataBank.h"
#include "Dialect.h"
#include "ErrorReporter.h"
#include "Globals.h"
#include "UiHooks.h"

#include <QBrush>
#include <QColor>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <climits>

namespace {

const QColor RowNumberGrey(200, 200, 200);
const QColor AmountBlue(0, 0, 255);
const QColor AmountRed(255, 0, 0);
const QColor AmountTwice(193, 0, 0);

// What the statement looks like at its top level, found without a parser: enough to cut
// windows from it and to count it. Literals, quoted names and comments are skipped.
struct SqlShape
{
    QString body;            // without a trailing ";" or comment
    qsizetype orderBy = -1;  // where its final top-level ORDER BY starts
    bool limited = false;    // it has its own top-level LIMIT, OFFSET, FETCH or FOR
    bool windowable = false; // a plain query that may run once per window
    bool placeholderInOrder = false;
};

// Returns the index just past the closing quote, or the string's end when the quote never closes.
// A '[' closes with ']', which has no doubled form. For `'it''s' x` from 0 the doubled quote at 3
// and 4 is stepped over, and the quote at 6 gives 7.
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
    // The tag keeps both dollar signs: for "$$abc$$" the tag is "$$", found again at 5, so 7 is
    // returned. A "$1" placeholder has no second '$' right after its name, so it gives -1 and is
    // read as an ordinary character.
    qsizetype j = i + 1;
    while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
        ++j;
    if (j >= sql.size() || sql.at(j) != QLatin1Char('$'))
        return -1;
    const QString tag = sql.mid(i, j - i + 1);
    const qsizetype end = sql.indexOf(tag, j + 1);
    return end < 0 ? sql.size() : end + tag.size();
}

// A single pass over the statement. `end` stays just past the last real token, so `body` leaves
// out a trailing semicolon, comments and blanks. For "SELECT a, b FROM t ORDER BY b; -- done" the
// body ends at "b", orderBy is 19 and the statement is windowable.
SqlShape analyse(const QString &sql)
{
    static const QStringList writes = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),  QStringLiteral("INTO"),   QStringLiteral("CREATE"),
        QStringLiteral("DROP"),   QStringLiteral("ALTER"),  QStringLiteral("TRUNCATE")};
    static const QStringList reads = {QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                      QStringLiteral("VALUES")};
    SqlShape s;
    int depth = 0;
    qsizetype end = 0;
    bool afterSemicolon = false, more = false, writesData = false;
    QString first, previous;
    qsizetype previousAt = -1;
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
        // Anything but blanks and comments after a top-level ';' counts as a second statement,
        // even another ';'.
        if (afterSemicolon)
            more = true;
        if (c == QLatin1Char(';') && depth == 0) {
            afterSemicolon = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('[')) {
            i = end = skipQuoted(sql, i);
            continue;
        }
        if (c == QLatin1Char('$')) {
            const qsizetype past = skipDollarQuoted(sql, i);
            if (past > 0) {
                i = end = past;
                continue;
            }
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString word = sql.mid(i, j - i).toUpper();
            if (first.isEmpty())
                first = word;
            if (writes.contains(word))
                writesData = true;
            if (depth == 0) {
                // Only top-level ORDER BY counts, so one inside OVER(...) or a subquery is
                // ignored. A later one replaces an earlier one. A '?' seen before this point is
                // not part of the final order list, so the flag starts over.
                if (word == QLatin1String("BY") && previous == QLatin1String("ORDER")) {
                    s.orderBy = previousAt;
                    s.placeholderInOrder = false;
                } else if (word == QLatin1String("LIMIT") || word == QLatin1String("OFFSET") ||
                           word == QLatin1String("FETCH") || word == QLatin1String("FOR")) {
                    // These words mark the statement as limited wherever they stand at top level.
                    s.limited = true;
                }
            }
            previous = word;
            previousAt = i;
            i = end = j;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char('?') && s.orderBy >= 0)
            s.placeholderInOrder = true;
        i = end = i + 1;
    }
    s.body = sql.left(end);
    // Only a statement that starts with SELECT, WITH or VALUES can be windowed. It must also have
    // no write word anywhere, even nested (INTO excludes SELECT ... INTO), be a single statement
    // and have balanced parentheses.
    s.windowable = reads.contains(first) && !writesData && !more && depth == 0;
    return s;
}

// The statement whose order is total, so that every window agrees with the others: the
// key (column 1 of the result) breaks ties. PostgreSQL's scans of large tables need not
// start at the same place twice, so there a statement without an order gets the key's.
QString stabilised(const SqlShape &s)
{
    // Text appended to a limited body would land after its own LIMIT or FOR, so such a statement
    // gets no added order.
    if (s.limited)
        return {};
    // The ORDER BY is known to be the last clause here, so "ORDER BY b" becomes "ORDER BY b, 1".
    if (s.orderBy >= 0)
        return s.body + QStringLiteral(", 1");
    if (Db_Engine == Engine::Psql)
        return s.body + QStringLiteral("\nORDER BY 1");
    return {};
}

QString windowBase(const QString &body, bool limited)
{
    // A limited statement is wrapped so that readWindow's LIMIT and OFFSET apply to its whole
    // result. Any other body takes them directly.
    return limited ? QStringLiteral("SELECT * FROM (\n") + body + QStringLiteral("\n) AS msh_rows") : body;
}

QString countStatement(const SqlShape &s)
{
    // The order costs a sort and changes no count.
    const bool dropOrder = s.orderBy >= 0 && !s.limited && !s.placeholderInOrder;
    // Values are bound by position. Cutting an order list that holds a '?' would leave one value
    // too many, so that order stays.
    return QStringLiteral("SELECT count(*) FROM (\n") + (dropOrder ? s.body.left(s.orderBy) : s.body) +
           QStringLiteral("\n) AS msh_count");
}

bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    // Without values the text runs as is. With values, each is bound to the next '?' in the order
    // given.
    if (values.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

void report(const QSqlError &e)
{
    // An empty native code is reported as "0", and a blank message as a closed connection.
    MDL_Error(Active_Form, e.nativeErrorCode().isEmpty() ? QStringLiteral("0") : e.nativeErrorCode(),
              e.text().trimmed().isEmpty() ? QStringLiteral("Database connection is not open") : e.text(),
              QStringLiteral("MDL_MSH_Fill"), currentDialect().classify(e, SqlOp::Select, false));
}

} // namespace

MshModel::MshModel(QObject *parent) : QAbstractTableModel(parent) {}

bool MshModel::readWindow(const QString &pageSql, qint64 offset, Rows *rows, QStringList *headers,
                          QSqlError *error) const
{
    // Reads rows offset to offset+WindowRows-1. Window w starts at w*WindowRows. Any failure,
    // while running or while stepping through rows, leaves the error in *error and returns false.
    QSqlQuery q(DB_Con());
    // SQLite steps row by row when nothing is cached; PostgreSQL reads a window in one reply.
    q.setForwardOnly(Db_Engine == Engine::Sqlite);
    const QString sql = pageSql + QStringLiteral("\nLIMIT ") + QString::number(WindowRows) +
                        QStringLiteral(" OFFSET ") + QString::number(offset);
    if (!run(q, sql, m_values)) {
        *error = q.lastError();
        return false;
    }
    const QSqlRecord record = q.record();
    const int columns = record.count();
    // Only the first read of a query asks for headers; later windows pass null.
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
    // m_rowsRead keeps a running total of rows read; setQuery resets it to the first window's
    // size.
    m_rowsRead += rows->size();
    return true;
}

bool MshModel::setQuery(const QString &sql, const QVariantList &values, const Format &format)
{
    BusyPointer busy;
    const SqlShape shape = analyse(sql);
    QStringList bases;
    // The stabilised form comes first, so that windows read at different times agree on row order.
    // The plain form is tried if it fails.
    if (shape.windowable) {
        const QString stable = stabilised(shape);
        if (!stable.isEmpty())
            bases << windowBase(stable, shape.limited);
        bases << windowBase(shape.body, shape.limited);
    }

    const QVariantList previousValues = m_values;
    // readWindow binds m_values, so the new values must be in place before any attempt. They are
    // put back only if every way of reading fails.
    m_values = values;
    for (const QString &base : std::as_const(bases)) {
        Rows first;
        QStringList headers;
        QSqlError error;
        const qint64 readBefore = m_rowsRead;
        if (!readWindow(base, 0, &first, &headers, &error))
            continue; // the plainer form, or the whole statement below, says what is wrong
        beginResetModel();
        m_pageSql = base;
        m_countSql = countStatement(shape);
        m_headers = headers;
        m_format = format;
        m_paged = true;
        m_windows.clear();
        m_recent.clear();
        // A short first window means there is nothing more, so no count is ever run.
        m_known = int(first.size());
        m_complete = first.size() < WindowRows;
        m_windows.insert(0, std::move(first));
        m_recent.append(0);
        // Subtracting the earlier total leaves only the rows of this first window in the counter.
        m_rowsRead -= readBefore;
        m_failed = false;
        endResetModel();
        return true;
    }

    // Statements that cannot be cut into windows are read whole, as every other read is.
    Recordset rs;
    // Reached for statements that cannot be windowed, and when both windowed forms failed.
    if (!MDL_Open_Recordset(rs, sql, values)) {
        m_values = previousValues;
        return false;
    }
    beginResetModel();
    m_pageSql.clear();
    m_countSql.clear();
    m_headers.clear();
    for (int c = 0; c < rs.fieldCount(); ++c)
        m_headers << rs.fieldName(c);
    m_format = format;
    m_paged = false;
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
    // rowCount returns int, so the count is capped below INT_MAX.
    m_known = int(qMin<qsizetype>(all.size(), INT_MAX - 1));
    m_rowsRead = all.size();
    m_windows.insert(0, std::move(all));
    m_complete = true;
    m_failed = false;
    endResetModel();
    return true;
}

int MshModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_known;
}

int MshModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

bool MshModel::canFetchMore(const QModelIndex &parent) const
{
    // Unwindowed results are complete from the start, so this is true only for a windowed query
    // that has not yet counted or failed.
    return !parent.isValid() && !m_complete && !m_failed;
}

void MshModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        fetchAll();
}

void MshModel::fetchAll()
{
    if (m_complete || m_failed)
        return;
    // Set before the count runs, so a failed count is not retried and canFetchMore turns false
    // either way.
    m_complete = true;
    BusyPointer busy;
    QSqlQuery q(DB_Con());
    if (!run(q, m_countSql, m_values) || !q.next()) {
        reportLater(q.lastError());
        return;
    }
    const qint64 total = qMin<qint64>(q.value(0).toLongLong(), INT_MAX - 1);
    // The count may be no larger than the rows already known, for example when rows were deleted.
    // Then no rows are added.
    if (total > m_known) {
        beginInsertRows(QModelIndex(), m_known, int(total) - 1);
        m_known = int(total);
        endInsertRows();
    }
}

// Returns null for rows outside the known count, rows missing from the database, and any read
// after a failure. For a windowed query, if WindowRows were 500, row 1234 lies in window 2 at
// index 234.
const QVariantList *MshModel::row(int r) const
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
        Rows rows;
        QSqlError error;
        if (!readWindow(m_pageSql, w * WindowRows, &rows, nullptr, &error)) {
            reportLater(error);
            return nullptr;
        }
        // Drops the window used longest ago, which is the front of m_recent, until there is room
        // for one more.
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
    return i < it->size() ? &it->at(i) : nullptr;
}

void MshModel::reportLater(const QSqlError &error) const
{
    // Reads happen while the grid paints: the report waits for the event loop, and comes
    // once however many cells asked.
    if (m_failed)
        return;
    m_failed = true;
    // The model is the timer's context, so the report is dropped if the model is destroyed first.
    // m_failed stays set until the next setQuery, so later cells read nothing.
    QTimer::singleShot(0, const_cast<MshModel *>(this), [error] { report(error); });
}

QVariant MshModel::value(int row, int column) const
{
    if (row < 0 || row >= m_known || column < 0 || column >= columnCount())
        return {};
    // The last column never reads data: row 0 shows 1.
    if (column == columnCount() - 1)
        return qint64(row) + 1;
    const QVariantList *r = this->row(row);
    // Columns beyond a short row's width come back as null.
    return r ? r->value(column) : QVariant();
}

QString MshModel::text(int row, int column) const
{
    const QVariant v = value(row, column);
    // The row-number column is never formatted as an amount, even when a format index points at
    // it.
    if (column >= 0 && column < columnCount() - 1 &&
        (column == m_format.amount1 || column == m_format.amount2))
        return amountText(v);
    return v.toString();
}

// Null gives empty text and a non-number keeps its own text. A number is rounded to a whole value
// and grouped by threes: -1234567.6 becomes 1234568, then "1234,568", then "1,234,568", shown as
// "-1,234,568".
QString MshModel::amountText(const QVariant &value)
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

QVariant MshModel::data(const QModelIndex &index, int role) const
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
        // A column named as both amounts gets its own colour.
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
        // The last tableFontColumns columns use the table font. With five columns and a value of
        // 2, columns 3 and 4 do; with 0, none do beyond the amounts.
        if (amount1 || amount2 || c >= columnCount() - m_format.tableFontColumns)
            return m_format.tableFont;
        return {};
    case Qt::TextAlignmentRole:
        return c == last ? QVariant(Qt::AlignCenter) : QVariant();
    default:
        return {};
    }
}

QVariant MshModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers number rows from 1, matching the last column.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_headers.at(section);
    case Qt::BackgroundRole:
        // The row-number header is grey whether or not greyLast is set.
        return section == columnCount() - 1 ? QVariant(QBrush(RowNumberGrey)) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags MshModel::flags(const QModelIndex &index) const
{
    // Cells can be selected but not edited.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}
