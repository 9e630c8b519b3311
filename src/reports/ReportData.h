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

struct StatisticsGrouping
{
    QString caption;
    QString expression;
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
