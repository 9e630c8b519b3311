#pragma once
// A report's layout as the user can read and write it: one JSON file per report in "Report"
// beside the program, a file of the same name in "My Report" taking its place. The README
// describes the format; this reads and checks it.

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

struct LayoutLine
{
    QString text; // {Company}, {Date_P}, {Title}, {Page}, {Pages}, {Count}, {Sum:Field}
    Qt::Alignment align = Qt::AlignHCenter;
    double size = 0; // points; 0: the layout's font size
    bool bold = false;
};

struct LayoutColumn
{
    QString header;
    QString field;
    double width = 10; // a share of the page's width
    Qt::Alignment align = Qt::AlignRight;
    QString format;     // text, number, digits, date, bar, percent
    bool total = false; // summed in group and report totals
};

struct LayoutGroup
{
    QString field;
    QString header = QStringLiteral("{Value}"); // {Value}, {Count}
    QString footer;                             // empty: no footer line
};

struct ReportLayout
{
    QString file;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double marginsMm[4] = {12, 12, 12, 12}; // left, top, right, bottom
    QString fontFamily;
    double fontSize = 9;
    QList<LayoutLine> title;      // the first page, above everything
    QList<LayoutLine> pageHeader; // every page, above the column headers
    QList<LayoutLine> pageFooter; // every page, at the bottom
    QList<LayoutLine> summary;    // after the last row and the totals
    QList<LayoutColumn> columns;
    QList<LayoutGroup> groups;
    QString totalsCaption = QStringLiteral("جمع"); // the totals line's first cell; empty: none

    // Every field the layout reads.
    QStringList fields() const;
};

// Where the layout of `name` is read from: "My Report/<name>.rpt" under the folder the program
// writes to when it is there, else "Report/<name>.rpt" beside the program.
QString layoutPath(const QString &name);

// Reads and checks a layout; false with a Persian sentence naming the file and what is wrong.
bool readLayout(const QString &path, ReportLayout *layout, QString *error);
