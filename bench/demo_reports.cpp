// The report windows for looking at them as a user would. Not part of the product.
//   demo_reports filter [seconds]     the incoming letters' filter with three rows ticked
//   demo_reports outgoing [seconds]   the outgoing letters' filter, nothing ticked
//   demo_reports preview [seconds]    the first page of the incoming letters' report
//   demo_reports landscape [seconds]  the same letters in the landscape report
//   demo_reports chart [seconds]      the statistics window by sender
//   demo_reports pdf FILE [LAYOUT]    the report (D_Varede, D_Varede3, D_Varede4, Chart, ChartP)
//                                     written to FILE
#include "DataAccess.h"
#include "Framework.h"
#include "LetterFilter.h"
#include "LookupField.h"
#include "ReportData.h"
#include "ReportDocument.h"
#include "ReportFilterForm.h"
#include "ReportLayout.h"
#include "ReportPreview.h"
#include "Session.h"
#include "StatisticsWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

namespace {

// Fills the lookup tables and 64 incoming letters with values derived from each letter's code, so
// every run shows the same rows.
void seed()
{
    // Each of these eight tables gets one row, ID 1, with the same title, and the letters refer to
    // ID 1 in all of them. The table name also builds the column names, e.g. Ds_Noe with ID_D_Noe
    // and Name_D_Noe.
    for (const char *w : {"Shive", "Noe", "Mahramane", "Fori", "Vahed", "Poshe", "ZNoe", "Groh"})
        execCommand(
            QStringLiteral("INSERT INTO Ds_%1 (ID_D_%1, Name_D_%1) VALUES (1, ?)").arg(QLatin1String(w)),
            {QStringLiteral("عادي")});
    const QStringList subjects = {QStringLiteral("درخواست همكاري"), QStringLiteral("صورتحساب خريد"),
                                  QStringLiteral("دعوت به جلسه"), QStringLiteral("گزارش عملكرد"),
                                  QStringLiteral("استعلام قيمت")};
    const QStringList senders = {QStringLiteral("وزارت نيرو"),     QStringLiteral("شهرداري منطقه ۳"),
                                 QStringLiteral("بانك ملت"),       QStringLiteral("اداره كل بيمه"),
                                 QStringLiteral("پژوهشگاه فضايي"), QStringLiteral("سازمان برنامه و بودجه"),
                                 QStringLiteral("دانشگاه تهران")};
    const QStringList dossiers = {QStringLiteral("قراردادها"), QStringLiteral("مالي"),
                                  QStringLiteral("اداري")};
    for (int i = 0; i < subjects.size(); ++i)
        execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                    {i + 1, subjects[i]});
    for (int i = 0; i < dossiers.size(); ++i)
        execCommand(
            QStringLiteral("INSERT INTO Ds_Parvandeh (ID_D_Parvandeh, Name_D_Parvandeh) VALUES (?, ?)"),
            {i + 1, dossiers[i]});
    // Senders take IDs 1 to 7 in list order, each with ID_D_ZNoe, ID_D_Groh and BGN set to 1.
    for (int i = 0; i < senders.size(); ++i)
        execCommand(
            QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, ID_D_ZNoe, ID_D_Groh, BGN) "
                           "VALUES (?, ?, 1, 1, 1)"),
            {i + 1, senders[i]});
    for (int code = 1; code <= 64; ++code) {
        // Month and day come from the code: code 1 gives month 6, day 8, and code 12 gives month
        // 1, day 1. Days stay within 1 to 28, so every month has them.
        const int month = 1 + (code * 5) % 12, day = 1 + (code * 7) % 28;
        const QString date = QStringLiteral("1404/%1/%2")
                                 .arg(month, 2, 10, QLatin1Char('0'))
                                 .arg(day, 2, 10, QLatin1Char('0'));
        // For each letter, the sender is 1 + code² mod 7 (code 3 gives 3), the dossier is 1 + code
        // mod 3, the subject is 1 + 3·code mod 5, and the attachments are code mod 4. Every ninth
        // code refers to the Num_Vr of the code five lower (code 9 gives 1004), and every eleventh
        // has BGN 2.
        execCommand(QStringLiteral(
                        "INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, ID_D_Sazman, Num_Vr, Date_Vr, "
                        "ID_D_Shive, ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, "
                        "ID_D_Vahed, ID_D_Poshe, Num_Peyvast, Peyro, Atf, BGN) "
                        "VALUES (?, ?, ?, ?, ?, ?, 1, 1, 1, 1, ?, ?, 1, 1, ?, ?, '', ?)"),
                    {code, QStringLiteral("%1/ص/%2").arg(200 + code * 3).arg(1404), date,
                     1 + (code * code) % senders.size(), QString::number(1000 + code), date,
                     1 + code % dossiers.size(), 1 + (code * 3) % subjects.size(), code % 4,
                     code % 9 == 0 ? QString::number(1000 + code - 5) : QString(), 1 + (code % 11 == 0)});
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyProgramLook();
    // Any mode not named below falls through to the portrait report preview.
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("preview");
    // In pdf mode the second argument is the output file, not seconds; that path returns before
    // any event loop runs.
    const int seconds = argc > 2 ? atoi(argv[2]) : 8;
    initTestEnvironment();
    QString why;
    if (!openTestDatabase(QStringLiteral("sqlite"), &why)) {
        fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    installFrameworkHooks();
    // The company name and today's date reach the report header through doc.setUp.
    Session::companyName = QStringLiteral("شركت توسعه فناوري پارس");
    Session::today = QStringLiteral("1405/03/01");
    Session::fullRights = true;
    seed();
    // The timer is set before the branches, so every windowed mode quits after the given seconds.
    QTimer::singleShot(seconds * 1000, &app, [] { QApplication::exit(0); });
    LetterFilter filter;
    buildLetterFilter(1, {}, 0, &filter, nullptr);
    if (mode == QLatin1String("outgoing")) {
        // Each windowed mode makes its window without a parent and runs the event loop until the
        // quit timer fires.
        auto *form = new ReportFilterForm(2);
        form->move(10, 10);
        form->show();
        return app.exec();
    }
    if (mode == QLatin1String("filter")) {
        auto *form = new ReportFilterForm(1);
        // Senders 2 to 5 and subjects 1 to 3, each code with its name beside it.
        for (const char *row : {"CheBox_1", "CheBox_9", "CheBox_13"})
            form->findChild<QCheckBox *>(QLatin1String(row))->setChecked(true);
        // Lookup field names paired with the code each one is set to.
        const QList<std::pair<const char *, const char *>> codes = {
            {"Z_SH_2", "2"}, {"Z_SH_3", "5"}, {"Z_Select_14", "1"}, {"Z_Select_15", "3"}};
        for (const auto &[field, code] : codes)
            form->findChild<LookupField *>(QLatin1String(field))->setId(QLatin1String(code));
        form->move(10, 10);
        form->show();
        return app.exec();
    }
    if (mode == QLatin1String("chart")) {
        auto *w = new StatisticsWindow(filter);
        w->move(10, 10);
        w->show();
        return app.exec();
    }
    ReportTable table;
    QString name =
        mode == QLatin1String("landscape") ? QStringLiteral("D_Varede3") : QStringLiteral("D_Varede");
    // Only pdf takes a layout from the third argument; without one it writes D_Varede.
    if (mode == QLatin1String("pdf") && argc > 3)
        name = QString::fromLatin1(argv[3]);
    QString title = letterKindInfo(1).title;
    // For chart layouts, computeStatistics runs first for Session::workstationId, then
    // loadChartRows reads the table for the same workstation; counts is not used further here.
    if (name.startsWith(QStringLiteral("Chart"))) {
        QList<ChartRow> counts;
        computeStatistics(SqlContext::main(), filter, 0, Session::workstationId, &counts);
        loadChartRows(SqlContext::main(), Session::workstationId, &table);
        title = QStringLiteral("گزارش آماري فرستنده");
    } else {
        loadLetterRows(SqlContext::main(), filter, 3, &table);
    }
    ReportLayout layout;
    QString error;
    if (!readLayout(layoutPath(name), &layout, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ReportDocument doc;
    // The header gets the company name, today's date and the title chosen above; a failure prints
    // its error and exits 1.
    if (!doc.setUp(layout, table, {Session::companyName, Session::today, title}, &error)) {
        fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (mode == QLatin1String("pdf"))
        return doc.writePdf(QString::fromLocal8Bit(argv[2]), &error) ? 0 : 1;
    // Only preview and landscape get here, since chart and pdf returned above, so the title of
    // letter kind 1 fits these rows.
    auto *preview = new ReportPreview(doc, letterKindInfo(1).title);
    preview->move(10, 10);
    preview->resize(900, 1000);
    preview->show();
    return app.exec();
}
