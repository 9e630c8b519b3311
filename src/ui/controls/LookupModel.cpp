#include "LookupModel.h"

LookupModel::LookupModel(const LookupSource &source, QObject *parent)
    : QAbstractTableModel(parent), m_query(source)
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
    m_rows = rows;
    endResetModel();
    return true;
}

qint64 LookupModel::codeAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).code : 0;
}

QString LookupModel::titleAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).title : QString();
}

int LookupModel::rowOfCode(qint64 code)
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).code == code)
            return i;
    if (!m_more)
        return -1;
    const int position = m_query.positionOf(code);
    if (position < 0 || !readUpTo(position))
        return -1;
    return m_rows.value(position).code == code ? position : -1;
}

bool LookupModel::readUpTo(int lastRow)
{
    // One statement however far down the row lies, and a page beyond it to scroll on.
    if (m_more && m_rows.size() <= lastRow)
        readRows(lastRow + 1 - int(m_rows.size()) + PageSize);
    return m_rows.size() > lastRow;
}

bool LookupModel::readRows(int count)
{
    QList<LookupQuery::Row> rows;
    if (!m_query.fetch(int(m_rows.size()), count + 1, &rows)) {
        m_more = false;
        return false;
    }
    m_more = rows.size() > count;
    if (m_more)
        rows.removeLast();
    if (!rows.isEmpty()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
        m_rows += rows;
        endInsertRows();
    }
    return true;
}

int LookupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LookupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant LookupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::TextAlignmentRole && index.column() < 2)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return index.row() + 1;
    case 1:
        return m_rows.at(index.row()).code;
    default:
        return m_rows.at(index.row()).title;
    }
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
    if (!parent.isValid() && m_more)
        readRows(PageSize);
}
