/*
 * Holds a lookup table's rows for the picker's grid in one of two ways. The whole table can be
 * held in memory, sorted in Persian order and filtered by the search locally. Otherwise rows are
 * read page by page through LookupQuery, once a read has found more than MemoryRows rows. In
 * memory, m_all holds the sorted entries, m_indexOfCode maps a code to its index in m_all, and
 * m_shown lists the indexes that pass the search. Paged, m_rows maps list positions to the rows
 * read so far, m_count is the row count the view has been told, and m_more says whether fetchMore
 * can read on. m_tooLarge, once set, keeps holdWholeTable from reading the whole table again.
 */
#include "LookupModel.h"

#include "PersianText.h"

#include <algorithm>
#include <numeric>

LookupModel::LookupModel(const LookupSource &source, QObject *parent)
    : LookupModel(source, SqlContext::main(), parent)
{
}

// The model starts empty and paged (m_count 0) until refill, setSearch or holdWholeTable fills it.
LookupModel::LookupModel(const LookupSource &source, const SqlContext &ctx, QObject *parent)
    : QAbstractTableModel(parent), m_query(source, ctx)
{
}

// With MemoryRows at 200000, an answer of 200001 rows sets fits false. It still returns true
// because the read itself worked, leaving all and indexOfCode untouched.
bool LookupModel::readAll(QList<Entry> *all, QHash<qint64, int> *indexOfCode, bool *fits) const
{
    QList<LookupQuery::Row> rows;
    // One row more than the limit tells that the table is too large to hold.
    if (!m_query.fetchUnordered(MemoryRows + 1, &rows))
        return false;
    *fits = rows.size() <= MemoryRows;
    if (!*fits)
        return true;
    // The order the database gives with COLLATE PERSIAN (a missing title as an empty one),
    // the code breaking ties. Sort keys make each comparison a plain byte comparison.
    QList<int> order(rows.size());
    // The sort permutes row indexes, not rows, so keys and rows stay addressed by their original
    // index throughout.
    std::iota(order.begin(), order.end(), 0);
    // A one-letter probe tells whether sort keys are available. When the key comes back empty,
    // each comparison calls the collator on the two titles instead.
    if (!persianSortKey(QStringLiteral("ا")).isEmpty()) {
        QList<QByteArray> keys;
        keys.reserve(rows.size());
        for (const LookupQuery::Row &r : std::as_const(rows))
            keys.append(persianSortKey(r.title));
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = keys.at(a).compare(keys.at(b));
            return c != 0 ? c < 0 : rows.at(a).code < rows.at(b).code;
        });
    } else {
        const QCollator collator = persianCollator();
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = collator.compare(rows.at(a).title, rows.at(b).title);
            return c != 0 ? c < 0 : rows.at(a).code < rows.at(b).code;
        });
    }
    all->reserve(rows.size());
    indexOfCode->reserve(rows.size());
    // indexOfCode records each entry's sorted position in all, which rowOfCode later searches for
    // in m_shown. If a code appears twice, the later insert replaces the earlier value.
    for (int i : std::as_const(order)) {
        LookupQuery::Row &r = rows[i];
        indexOfCode->insert(r.code, int(all->size()));
        // The title is folded once here, so applySearch compares stored folded strings instead of
        // refolding on every keystroke.
        all->append({r.code, r.title, foldForSearch(r.title)});
    }
    return true;
}

// The paged state is cleared because rowCount and data read m_shown once m_inMemory is set. The
// search is applied inside the reset, so the view sees the filtered list at once.
void LookupModel::showAll(QList<Entry> &&all, QHash<qint64, int> &&indexOfCode)
{
    beginResetModel();
    m_inMemory = true;
    m_all = std::move(all);
    m_indexOfCode = std::move(indexOfCode);
    m_rows.clear();
    m_count = 0;
    m_more = false;
    applySearch();
    endResetModel();
}

void LookupModel::applySearch()
{
    // LIKE's "contains", on the folded title; Latin letters in either case, as SQLite's LIKE.
    const QString folded = foldForSearch(m_query.search());
    // m_shown is built in increasing index order, by iota or by the loop, so it stays ascending;
    // rowOfCode's lower_bound depends on that.
    m_shown.clear();
    if (folded.isEmpty()) {
        m_shown.resize(m_all.size());
        std::iota(m_shown.begin(), m_shown.end(), 0);
        return;
    }
    for (int i = 0; i < m_all.size(); ++i)
        if (m_all.at(i).folded.contains(folded, Qt::CaseInsensitive))
            m_shown.append(i);
}

// A read failure returns false with nothing changed and m_tooLarge unset, so a later call tries
// again. A table found too large is never reread.
bool LookupModel::holdWholeTable()
{
    if (m_inMemory)
        return true;
    if (m_tooLarge)
        return false;
    QList<Entry> all;
    QHash<qint64, int> indexOfCode;
    bool fits = true;
    if (!readAll(&all, &indexOfCode, &fits))
        return false;
    if (!fits) {
        m_tooLarge = true;
        return false;
    }
    showAll(std::move(all), std::move(indexOfCode));
    return true;
}

bool LookupModel::setSearch(const QString &text)
{
    // Its result is not used; m_inMemory decides the path.
    holdWholeTable();
    if (m_inMemory) {
        beginResetModel();
        m_query.setSearch(text);
        applySearch();
        endResetModel();
        return true;
    }
    // The search is set on a copy. readFirstPage stores the copy in m_query only after a
    // successful fetch, so a failed read keeps the old search.
    LookupQuery query = m_query;
    query.setSearch(text);
    return readFirstPage(query);
}

bool LookupModel::refill()
{
    if (m_inMemory) {
        // Clearing the flag makes holdWholeTable reread instead of returning early. If the reread
        // fails or finds the table too large, the flag is restored and the old m_all stays listed.
        m_inMemory = false;
        if (holdWholeTable())
            return true;
        m_inMemory = true; // the list stays as it was
        return false;
    }
    // readFirstPage takes a non-const reference and assigns it back to m_query, hence the copy.
    LookupQuery query = m_query;
    return readFirstPage(query);
}

// ------------------------------------------------------------------ page by page

bool LookupModel::readFirstPage(LookupQuery &query)
{
    QList<LookupQuery::Row> rows;
    // One row beyond the page tells whether there is more to read.
    if (!query.fetch(0, PageSize + 1, &rows))
        return false;
    // The reset starts only after the fetch succeeded, so a failed read leaves the list as it was.
    beginResetModel();
    m_query = query;
    m_inMemory = false;
    m_all.clear();
    m_indexOfCode.clear();
    m_shown.clear();
    // With PageSize 100, a 101-row answer sets m_more, drops row 101 and shows 100.
    m_more = rows.size() > PageSize;
    if (m_more)
        rows.removeLast();
    m_rows.clear();
    store(0, rows);
    m_count = int(rows.size());
    endResetModel();
    return true;
}

// m_rows is mutable, so the const rowAt can cache the pages it reads.
void LookupModel::store(int position, const QList<LookupQuery::Row> &rows) const
{
    for (int i = 0; i < rows.size(); ++i)
        m_rows.insert(position + i, rows.at(i));
}

// A missing row reads the whole page that holds it; position 250 with PageSize 100 reads 100 rows
// from 200. The result is null when the fetch fails or the page ends before the position.
const LookupQuery::Row *LookupModel::rowAt(int position) const
{
    if (position < 0 || position >= m_count)
        return nullptr;
    auto it = m_rows.constFind(position);
    if (it == m_rows.constEnd()) {
        QList<LookupQuery::Row> rows;
        const int start = position - position % PageSize;
        if (!m_query.fetch(start, PageSize, &rows))
            return nullptr;
        store(start, rows);
        it = m_rows.constFind(position);
    }
    return it == m_rows.constEnd() ? nullptr : &it.value();
}

void LookupModel::grow(int count, bool more)
{
    // Only ever increases the count. The rows from the old count to count-1 are announced; m_more
    // is updated either way.
    if (count > m_count) {
        beginInsertRows({}, m_count, count - 1);
        m_count = count;
        endInsertRows();
    }
    m_more = more;
}

// ------------------------------------------------------------------ both

qint64 LookupModel::codeAt(int row) const
{
    if (m_inMemory)
        return row >= 0 && row < m_shown.size() ? m_all.at(m_shown.at(row)).code : 0;
    const LookupQuery::Row *r = rowAt(row);
    return r ? r->code : 0;
}

QString LookupModel::titleAt(int row) const
{
    if (m_inMemory)
        return row >= 0 && row < m_shown.size() ? m_all.at(m_shown.at(row)).title : QString();
    const LookupQuery::Row *r = rowAt(row);
    return r ? r->title : QString();
}

int LookupModel::rowOfCode(qint64 code)
{
    // For example, with m_shown {2, 5, 9} and the code at index 5 of m_all, the result is row 1.
    // An unknown code, or one the search filters out, gives -1.
    holdWholeTable();
    if (m_inMemory) {
        const int index = m_indexOfCode.value(code, -1);
        const auto at = std::lower_bound(m_shown.cbegin(), m_shown.cend(), index);
        return index >= 0 && at != m_shown.cend() && *at == index ? int(at - m_shown.cbegin()) : -1;
    }
    // The rows already read are scanned first. If the same code sits at two positions, the
    // smallest is taken.
    int first = -1;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (it.value().code == code && (first < 0 || it.key() < first))
            first = it.key();
    // With nothing more to fetch and every position read, a code not found is surely absent, so no
    // query is made.
    if (first >= 0 || (!m_more && m_rows.size() == m_count))
        return first;
    // Otherwise the query places the code. The rows from that code on are stored at its position,
    // growing m_count when they reach past it. This can leave unread gaps that rowAt fills later.
    const int position = m_query.positionOf(code);
    if (position < 0)
        return -1;
    if (!m_rows.contains(position)) {
        QList<LookupQuery::Row> rows;
        if (!m_query.fetchFrom(code, PageSize + 1, &rows) || rows.isEmpty())
            return -1;
        const bool more = rows.size() > PageSize;
        if (more)
            rows.removeLast();
        store(position, rows);
        if (position + rows.size() > m_count)
            grow(position + int(rows.size()), more);
    }
    return position;
}

int LookupModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_inMemory ? int(m_shown.size()) : m_count;
}

int LookupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant LookupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Row numbers and codes are centred; titles keep the default alignment.
    if (role == Qt::TextAlignmentRole && index.column() < 2)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // Column 0 is not stored: it is the 1-based list position.
    if (index.column() == 0)
        return index.row() + 1;
    if (m_inMemory) {
        if (index.row() >= m_shown.size())
            return {};
        const Entry &e = m_all.at(m_shown.at(index.row()));
        return index.column() == 1 ? QVariant(e.code) : QVariant(e.title);
    }
    const LookupQuery::Row *r = rowAt(index.row());
    if (!r)
        return {};
    return index.column() == 1 ? QVariant(r->code) : QVariant(r->title);
}

QVariant LookupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QStringLiteral("رديف");
    case 1:
        return QStringLiteral("كد ");
    default:
        return QStringLiteral("عنوان ");
    }
}

bool LookupModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_inMemory && m_more;
}

void LookupModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_inMemory || !m_more)
        return;
    // The next page seeks on from the last row shown, however far down it is.
    const LookupQuery::Row *last = rowAt(m_count - 1);
    QList<LookupQuery::Row> rows;
    // The rows from the last code on begin with that row itself, which is dropped. The extra row
    // beyond the page tells whether more follow: of 102 asked, 101 remain after the drop, so more
    // is true and 100 are stored. Any failure stops further fetching.
    if (!last || !m_query.fetchFrom(last->code, PageSize + 2, &rows) || rows.isEmpty()) {
        m_more = false;
        return;
    }
    rows.removeFirst();
    const bool more = rows.size() > PageSize;
    if (more)
        rows.removeLast();
    store(m_count, rows);
    grow(m_count + int(rows.size()), more);
}
