#pragma once
// The picker's list: row number, code and title of a lookup table, in Persian order.
//
// The first screen is the first page read from the database. Then the table is read once,
// whole, and ordered here (the list's order materialised): every keystroke in the search box
// filters the titles in memory, folded as the database folds them, and a jump to a typed code
// or the next screen costs nothing more, however long the table. A table too large to hold
// (more than MemoryRows rows) goes on a page at a time: the next page seeks on from the last
// row shown, a jump to a code reads the rows from that code on.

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

    // Lists the rows whose title holds `text` (all of them for an empty text), from the first
    // row; the whole table is read when it was not yet. On failure the list stays.
    bool setSearch(const QString &text);
    // Reads the list again (after a row was added, changed or deleted), under the same search:
    // the whole table when it is held, otherwise its first page.
    bool refill();
    // Reads the whole table to hold it (the list starts again from its first row); true when
    // it is held.
    bool holdWholeTable();
    bool holdsWholeTable() const { return m_inMemory; }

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
    static constexpr int MemoryRows = 200000;

private:
    struct Entry
    {
        qint64 code = 0;
        QString title;
        QString folded; // as the search compares it
    };

    // Reads the whole table in Persian order into `all`; `fits` false (and `all` empty) when
    // it is too large to hold. False when it could not be read (reported).
    bool readAll(QList<Entry> *all, QHash<qint64, int> *indexOfCode, bool *fits) const;
    // Takes what readAll read, under the current search.
    void showAll(QList<Entry> &&all, QHash<qint64, int> &&indexOfCode);
    void applySearch();

    // Page by page, for tables too large to hold.
    bool readFirstPage(LookupQuery &query);
    const LookupQuery::Row *rowAt(int position) const;
    void store(int position, const QList<LookupQuery::Row> &rows) const;
    void grow(int count, bool more);

    LookupQuery m_query;
    bool m_tooLarge = false; // the table was found too large to hold
    bool m_inMemory = false; // the whole table is in m_all
    QList<Entry> m_all;      // in Persian order
    QHash<qint64, int> m_indexOfCode;
    QList<int> m_shown; // indexes into m_all of the listed rows, ascending

    // Rows read so far by list position; a jump leaves gaps that fill as they are shown.
    mutable QHash<int, LookupQuery::Row> m_rows;
    int m_count = 0;
    bool m_more = false;
};
