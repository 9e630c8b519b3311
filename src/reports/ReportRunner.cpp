/*
 * Turns a report name and a table of rows into a previewed or printed ReportDocument. runReport is
 * the common path: optional printer dialog, layout file, document set-up with the session's
 * company name, today's date and the title, a notice, then direct printing or a modal preview.
 * runLetterReport and runChartReport read their rows first, then call runReport with the flags
 * their report needs. Every failure is shown to the user and ends the run with false.
 */
#include "ReportRunner.h"

#include "ErrorReporter.h"
#include "FormFramework.h"
#include "Notice.h"
#include "PrinterDialog.h"
#include "ReportDocument.h"
#include "ReportPreview.h"
#include "Session.h"
#include "UiHooks.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QProgressDialog>
#include <memory>

namespace {

const QString RunnerProcedure = QStringLiteral("Mdl_Report_Load");

// On failure, the reader's error text is both shown and logged, and false is returned.
bool loadLayoutFor(const QString &name, ReportLayout *layout)
{
    QString error;
    if (readLayout(layoutPath(name), layout, &error))
        return true;
    messageBox(error, 1);
    logError(nullptr, QStringLiteral("0"), error, QStringLiteral("Report_Load_Action"));
    return false;
}

bool printDocument(const ReportDocument &doc, const QString &title)
{
    QPrinter &printer = currentPrinter();
    printer.setDocName(title);
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(doc.layout().pageSize, doc.layout().orientation, QMarginsF(0, 0, 0, 0)));
    BusyPointer busy;
    if (!doc.paintAll(&printer)) {
        messageBox(QStringLiteral("چاپ انجام نشد؛ لطفا چاپگر يا محل ذخيره پرونده را بررسي نمائيد"), 1);
        return false;
    }
    return true;
}

} // namespace

bool runReport(QWidget *caller, const ReportRun &run, const ReportTable &table)
{
    QString title = run.title;
    // The title goes by reference so the printer dialog can change it. A cancel stops here, before
    // any layout file is read.
    if (run.askPrinter && !askPrinter(caller, title))
        return false;
    ReportLayout layout;
    if (!loadLayoutFor(run.name, &layout))
        return false;
    ReportDocument doc;
    QString error;
    if (!doc.setUp(layout, table, {Session::companyName, Session::today, title}, &error)) {
        messageBox(error, 1);
        logError(nullptr, QStringLiteral("0"), error, QStringLiteral("Report_Load_Action"));
        return false;
    }
    sendNotice(5, QStringLiteral("گزارش: ") + title);
    if (run.printDirectly)
        return printDocument(doc, title);
    // The preview keeps a reference to doc; exec blocks until the window closes, so doc outlives
    // it. The result is true however the preview is closed.
    ReportPreview preview(doc, title, caller);
    preview.exec();
    return true;
}

QString letterReportName(int kind, int reportType)
{
    const QString base = letterKindInfo(kind).reportName;
    // For a base name "X", type 1 gives "X", type 3 gives "X3" and type 4 gives "X4". Any other
    // type gives an empty name, and runLetterReport then returns false.
    switch (reportType) {
    case 1:
        return base;
    case 3:
    case 4:
        return base + QString::number(reportType);
    }
    return QString();
}

bool runLetterReport(QWidget *caller, const LetterFilter &filter, int sortChoice, int reportType)
{
    const QString name = letterReportName(filter.kind, reportType);
    if (name.isEmpty())
        return false;
    ReportLayout layout;
    if (!loadLayoutFor(name, &layout))
        return false;
    // The progress window appears only for a long report, with a cancel that works.
    std::unique_ptr<QProgressDialog> progress;
    ReportTable table;
    bool cancelled = false;
    const bool read = loadLetterRows(
        SqlContext::main(), filter, sortChoice, &table,
        [&progress, caller](int rows) {
            if (!progress) {
                progress = std::make_unique<QProgressDialog>(QStringLiteral(". . . در حال گزارشگيري"),
                                                             QStringLiteral("انصراف"), 0, 0, caller);
                progress->setObjectName(QStringLiteral("frmRPT"));
                progress->setWindowTitle(QStringLiteral("گزارش"));
                progress->setMinimumDuration(0);
                progress->setWindowModality(Qt::WindowModal);
                progress->show();
            }
            progress->setLabelText(
                QStringLiteral(". . . در حال گزارشگيري (%1 نامه)").arg(persianDigits(QString::number(rows))));
            QCoreApplication::processEvents();
            return !progress->wasCanceled();
        },
        &cancelled);
    // Closes the progress window before the preview opens or the failure returns.
    progress.reset();
    if (!read)
        return false;
    // Letter reports open the preview directly, without the printer dialog.
    return runReport(caller, {letterKindInfo(filter.kind).title, name, false, false}, table);
}

bool runChartReport(QWidget *caller, const QString &title, const QString &name)
{
    ReportTable table;
    if (!loadChartRows(SqlContext::main(), Session::workstationId, &table))
        return false;
    // Chart reports ask for the printer first, then open the preview.
    return runReport(caller, {title, name, true, false}, table);
}
