#pragma once
// The picker's list: row number, code and title of a lookup table. Rows are read a page at a
// time as the view shows them, and a jump to a code far down reads only the rows around it,
// so that a table of any size opens, filters and jumps at once.

#include "LookupQuery.h"

#include <QAbstractTableModel>
#include <QHash>

class LookupModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit LookupModel(const LookupSource &source, QObject *parent = nullptr);
    // The list read on the connection of `ctx`.
    LookupModel(const LookupSource &source, const SqlContext &ctx, QObject *parent = nullptr);

    const LookupSource &source() const { return m_query.source(); }
    QString search() const { return m_query.search(); }

    // Reads the list again from its first row under `text`; on failure the list stays.
    bool setSearch(const QString &text);
    bool refill() { return setSearch(m_query.search()); }

    qint64 codeAt(int row) const;
    QString titleAt(int row) const;

    // The row of `code`, reading the rows there when needed; -1 when it is not listed.
    int rowOfCode(qint64 code);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    static constexpr int PageSize = 100;

private:
    // The row at `position`, reading its page when it was skipped by a jump; nullptr when
    // it cannot be read.
    const LookupQuery::Row *rowAt(int position) const;
    void store(int position, const QList<LookupQuery::Row> &rows) const;
    // Shows rows up to `count` (more may follow when `more`).
    void grow(int count, bool more);

    LookupQuery m_query;
    // Rows read so far by list position; a jump leaves gaps that fill as they are shown.
    mutable QHash<int, LookupQuery::Row> m_rows;
    int m_count = 0;
    bool m_more = false;
};
