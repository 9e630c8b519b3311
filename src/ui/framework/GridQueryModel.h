#pragma once
// The rows of one query for a grid, read a window at a time as the grid shows them, so a
// list of a million rows opens as fast as a list of ten. Each window is a statement of its
// own on the shared connection, so no cursor or open statement outlives a call and other work
// on the connection is never in its way; the key (the first column) breaks ties in the order,
// so that windows agree. The first window is the statement's first rows. Once the grid needs
// more (it scrolls past them, Ctrl+End), the rows are counted, and windows near either end are
// read directly (the last ones from the end, in the opposite order). A window far from both
// ends is read by its keys: the keys alone are cut from the list (an index gives them without
// reading the rows skipped), then their rows. When a window costs a sort of its own (an order
// no index serves), the keys of the whole list are read once in its order, and any window is
// then read by its keys, so a screen anywhere costs what the first one did. Statements whose
// rows the first column cannot name (grouping, set operators, a key that is not a whole number
// or not unique) are cut with LIMIT/OFFSET instead, the second half read backwards from the
// end. Windows are kept in a small cache, so memory stays flat however far the user scrolls.
// The last column is the row number "رديف", computed here rather than read.

#include "Reconnect.h"
#include "SqlContext.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QList>
#include <QSqlError>
#include <QStringList>
#include <QVariantList>

class GridQueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Format
    {
        int amount1 = -1;         // shown as "###,###,###,##0" in blue (-1: none)
        int amount2 = -1;         // the same in red; the same column twice: dark red
        int tableFontColumns = 0; // the last n columns take the table font
        bool greyLast = false;    // the whole row-number column grey, not only its header
        QFont tableFont;
    };

    explicit GridQueryModel(QObject *parent = nullptr);

    // Runs `sql` on the connection of `ctx` for its first window; later windows are read on
    // the same connection. False when it cannot be opened: the failure is reported once and
    // the model keeps what it showed.
    bool setQuery(const QString &sql, const QVariantList &values, const Format &format,
                  const SqlContext &ctx = SqlContext::main());
    const Format &format() const { return m_format; }
    // A statement that counts the rows with the same bound values more cheaply than the query
    // itself can be counted (without joins that only fetch names, say); a failing one is
    // dropped and the query counted as before.
    void setCountQuery(const QString &sql);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

    // Whether rowCount() is the query's total (otherwise: the rows known so far).
    bool isComplete() const { return m_complete; }
    // Learns the total (with the keys of the list in its order, where they name its rows); rows
    // are still read only when asked for.
    void fetchAll();
    // Rows read from the database since the query was set.
    qint64 rowsRead() const { return m_rowsRead; }
    // The statements windows and their keys are cut from (LIMIT and OFFSET follow them), for a
    // look at how the engine runs them.
    QStringList windowStatements() const;

    // The value as read (the row number for the last column); invalid outside the rows.
    QVariant value(int row, int column) const;
    // The text the grid shows.
    QString text(int row, int column) const;

    // "###,###,###,##0"; a value that is not a number is shown as it is.
    static QString amountText(const QVariant &value);

    static constexpr int WindowRows = 256;
    static constexpr int CachedWindows = 48;
    // Windows this close to either end are read directly (from the start, or from the end).
    static constexpr int NearEndRows = 4 * WindowRows;
    // A window read without the list's keys that takes longer than this makes the next one
    // read them all first (tests set 0 to follow that path on a small table).
    static inline int slowWindowMs = 150;

private:
    using Rows = QList<QVariantList>;

    bool readWindow(const QString &pageSql, qint64 limit, qint64 offset, Rows *rows, QStringList *headers,
                    QSqlError *error) const;
    bool readWindowKeys(qint64 first, qint64 count, QList<qint64> *keys, QSqlError *error) const;
    bool readRowsByKeys(const QList<qint64> &keys, Rows *rows, QSqlError *error) const;
    bool readKeys(qint64 *total) const;
    const QVariantList *row(int row) const;
    void reportLater(const QSqlError &error) const;

    SqlContext m_context = SqlContext::main();
    QString m_pageSql;                       // the statement the windows are cut from
    mutable QString m_backwardSql;           // the same in the opposite order (empty: none)
    QString m_countSql;                      // counts its rows
    QString m_keysCountSql;                  // counts its keys alone (empty: cannot)
    mutable QString m_keysSql;               // reads the keys in the list's order (empty: cannot)
    mutable QString m_windowKeysSql;         // the keys alone in that order, cut into windows (empty: cannot)
    mutable QString m_windowKeysBackwardSql; // the same in the opposite order (empty: none)
    mutable QString m_rowsByKeySql;          // reads the rows of some keys (empty: cannot)
    // The list's order materialised: the key of every row, once the list was read past its
    // first window. Any window is then read by its keys, which costs what the first one did.
    mutable QList<qint64> m_keys;
    mutable bool m_keyed = false;
    // A window read without the keys was slow (an order no index serves): the next one first
    // reads the keys of the whole list.
    mutable bool m_readKeysNext = false;
    QVariantList m_values;
    QStringList m_headers;
    Format m_format;
    bool m_paged = false; // false: every row was read at once (statements that cannot be windowed)
    int m_known = 0;
    bool m_complete = true;

    mutable QHash<qint64, Rows> m_windows;
    mutable QList<qint64> m_recent; // window numbers, most recent last
    mutable qint64 m_rowsRead = 0;
    mutable bool m_failed = false;
    mutable StatementOutcome m_outcome = StatementOutcome::Done; // of the last read
};
