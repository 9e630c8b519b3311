#pragma once
// Runs a report: its layout (My Report before Report), the rows, the formulas Company and
// Date_P, then the preview window, or the printer straight away.

#include "LetterFilter.h"
#include "ReportData.h"

#include <QString>

class QWidget;

struct ReportRun
{
    QString title;
    QString name;            // the layout's base name
    bool askPrinter = false; // the printer dialog first; cancelling opens nothing
    bool printDirectly = false;
};

// The layout of `run.name` over `table`. A missing or broken layout is told in Persian,
// naming the file. True when the preview opened (or the pages were printed).
bool runReport(QWidget *caller, const ReportRun &run, const ReportTable &table);

// The layout's base name of a letter report type (1 portrait, 3 landscape, 4 follow-up);
// empty for the types that have none.
QString letterReportName(int kind, int reportType);

// A letter report: the layout first (so a broken one is told before anything is read), the
// letters with a progress window that can cancel, then the preview.
bool runLetterReport(QWidget *caller, const LetterFilter &filter, int sortChoice, int reportType);

// The chart reports "Chart" and "ChartP" over this workstation's rows of Chart: the printer
// dialog first (cancelling opens nothing), then the preview.
bool runChartReport(QWidget *caller, const QString &title, const QString &name);
