#include "LookupModel.h"

LookupModel::LookupModel(const LookupSource &source, QObject *parent)
    : LookupModel(source, SqlContext::main(), parent)
{
}

LookupModel::LookupModel(const LookupSource &source, const SqlContext &ctx, QObject *parent)
    : QAbstractTableModel(parent), m_query(source, ctx)
{
}

bool LookupModel::setSearch(const QString &text)
{
    LookupQuery query = m_query;
    query.setSearch(text);
    QList<LookupQuery::Row> rows;
    // One row beyond the page tells whether there is more to read.
    if (!query.fetch(0, PageSize + 1, &rows))
        return false;
    beginResetModel();
    m_query = query;
    m_more = rows.size() > PageSize;
    if (m_more)
        rows.removeLast();
    m_rows.clear();
    store(0, rows);
    m_count = int(rows.size());
    endResetModel();
    return true;
}

void LookupModel::store(int position, const QList<LookupQuery::Row> &rows) const
{
    for (int i = 0; i < rows.size(); ++i)
        m_rows.insert(position + i, rows.at(i));
}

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

qint64 LookupModel::codeAt(int row) const
{
    const LookupQuery::Row *r = rowAt(row);
    return r ? r->code : 0;
}

QString LookupModel::titleAt(int row) const
{
    const LookupQuery::Row *r = rowAt(row);
    return r ? r->title : QString();
}

void LookupModel::grow(int count, bool more)
{
    if (count > m_count) {
        beginInsertRows({}, m_count, count - 1);
        m_count = count;
        endInsertRows();
    }
    m_more = more;
}

int LookupModel::rowOfCode(qint64 code)
{
    int first = -1;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (it.value().code == code && (first < 0 || it.key() < first))
            first = it.key();
    if (first >= 0 || (!m_more && m_rows.size() == m_count))
        return first;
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
    return parent.isValid() ? 0 : m_count;
}

int LookupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant LookupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole && index.column() < 2)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return index.row() + 1;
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
    return !parent.isValid() && m_more;
}

void LookupModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_more)
        return;
    QList<LookupQuery::Row> rows;
    if (!m_query.fetch(m_count, PageSize + 1, &rows)) {
        m_more = false;
        return;
    }
    const bool more = rows.size() > PageSize;
    if (more)
        rows.removeLast();
    store(m_count, rows);
    grow(m_count + int(rows.size()), more);
}
