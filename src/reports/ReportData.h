#pragma once
// The rows a report prints and the counts a chart draws, read straight from the letter tables
// with the filter's values bound: nothing is left behind in the database for another
// workstation to read, except this workstation's own rows of Chart.

#include "LetterFilter.h"
#include "SqlContext.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <functional>

struct ReportTable
{
    QStringList fields;
    QList<QVariantList> rows;
    int indexOf(const QString &field) const { return int(fields.indexOf(field)); }
};

// Called every few hundred rows with the rows read so far; false cancels.
using ReportProgress = std::function<bool(int rows)>;

// The letters of the filter, one row each with the names of their lookups, sorted by the
// sort choice (names in Persian order), then by code. False when the query failed (reported)
// or was cancelled (`cancelled` set).
bool loadLetterRows(const SqlContext &ctx, const LetterFilter &filter, int sortChoice, ReportTable *table,
                    const ReportProgress &progress = {}, bool *cancelled = nullptr);

// Letters are first counted by one column of their own (an indexed code, a date, a number),
// a few hundred or thousand counts at most; the label is then formed from those keys, joined for
// their names, and the counts of keys sharing a label added up. Counting a million letters by a
// name straight away would sort them all by the name and call the label's function on each.
struct StatisticsGrouping
{
    QString caption;
    QString keyColumn; // the letter table's column, unqualified: ID_D_Mozo
    QString label;     // the group's label over Counted.k
    QString joins;     // what the label needs joined to Counted
};

// The grouping list of a kind, in list order.
const QList<StatisticsGrouping> &statisticsGroupings(int kind);

// The unit the counts are given in.
QString statisticsUnit();

struct ChartRow
{
    QString label;
    qint64 count = 0;
};

// Counts the filter's letters per group into this workstation's rows of Chart (replacing
// them, in one transaction) and reads them back in ascending order of the count. A group
// whose value is NULL is left out. False when a statement failed (reported); Chart keeps
// the rows it had.
bool computeStatistics(const SqlContext &ctx, const LetterFilter &filter, int grouping, int workstation,
                       QList<ChartRow> *rows);

// This workstation's rows of Chart as the chart reports read them: Onvan, Jame, Vahed.
bool loadChartRows(const SqlContext &ctx, int workstation, ReportTable *table);
