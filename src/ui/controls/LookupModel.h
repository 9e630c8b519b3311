#pragma once
// The picker's list: row number, code and title of a lookup table, read a page at a time as
// the view scrolls, so that a table of any size opens and filters at once.

#include "LookupQuery.h"

#include <QAbstractTableModel>

class LookupModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit LookupModel(const LookupSource &source, QObject *parent = nullptr);

    const LookupSource &source() const { return m_query.source(); }
    QString search() const { return m_query.search(); }

    // Reads the list again from its first row under `text`; on failure the list stays.
    bool setSearch(const QString &text);
    bool refill() { return setSearch(m_query.search()); }

    qint64 codeAt(int row) const;
    QString titleAt(int row) const;

    // The row of `code`, reading further pages up to it when needed; -1 when not listed.
    int rowOfCode(qint64 code);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    static constexpr int PageSize = 100;

private:
    bool readUpTo(int lastRow);
    bool readRows(int count);

    LookupQuery m_query;
    QList<LookupQuery::Row> m_rows;
    bool m_more = false;
};
