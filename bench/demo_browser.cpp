// The record browser and the correspondent window for looking at them as a user would. Not
// part of the product.
//   demo_browser browser [seconds] [psql] incoming letters with a search typed and run
//   demo_browser correspondent [seconds]  a correspondent opened for editing
#include "CorrespondentForm.h"
#include "DataAccess.h"
#include "Framework.h"
#include "RecordBrowser.h"
#include "Rights.h"
#include "Session.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace {

void seed()
{
    // Gives these lookups one row each, id 1. Ds_Fori and Ds_Mozo are left out so that the loops
    // below can fill them from id 1.
    for (const char *t : {"Shive", "Noe", "Mahramane", "Parvandeh", "Vahed", "Poshe", "ZNoe", "Groh"})
        execCommand(QStringLiteral("INSERT INTO Ds_%1 (ID_D_%1, Name_D_%1) VALUES (1, 'عادي')")
                        .arg(QLatin1String(t)));
    const QStringList priorities{QStringLiteral("عادي"), QStringLiteral("فوري"), QStringLiteral("خيلي فوري")};
    for (int i = 0; i < priorities.size(); ++i)
        execCommand(QStringLiteral("INSERT INTO Ds_Fori VALUES (?, ?)"), {i + 1, priorities.at(i)});
    const QStringList subjects{QStringLiteral("بودجه"), QStringLiteral("استخدام"), QStringLiteral("قرارداد"),
                               QStringLiteral("آموزش")};
    for (int i = 0; i < subjects.size(); ++i)
        execCommand(QStringLiteral("INSERT INTO Ds_Mozo VALUES (?, ?)"), {i + 1, subjects.at(i)});
    // A second Ds_Groh row and a second Ds_ZNoe row, both with id 2, which the correspondents
    // below use.
    execCommand(QStringLiteral("INSERT INTO Ds_Groh VALUES (2, 'دولتي')"));
    execCommand(QStringLiteral("INSERT INTO Ds_ZNoe VALUES (2, 'سازمان')"));
    const QStringList senders{QStringLiteral("وزارت نيرو"), QStringLiteral("شهرداري منطقه ۶"),
                              QStringLiteral("دانشگاه تهران"), QStringLiteral("شركت مخابرات ايران")};
    const QStringList people{QStringLiteral("مدير كل امور اداري"), QStringLiteral("معاون فني"),
                             QStringLiteral("رئيس دانشكده فني"), QStringLiteral("مدير منطقه")};
    // Correspondents 1 to 4 are given by column order, each with a name and a person.
    for (int i = 0; i < senders.size(); ++i)
        execCommand(QStringLiteral("INSERT INTO Ds_Sazman VALUES (?, ?, ?, 2, 2, 1)"),
                    {i + 1, senders.at(i), people.at(i)});
    const QStringList summaries{QStringLiteral("درخواست تمديد قرارداد پشتيباني شبكه"),
                                QStringLiteral("ارسال گزارش عملكرد فصل دوم"),
                                QStringLiteral("درخواست بودجه دوره آموزش كاركنان"),
                                QStringLiteral("دعوت به جلسه هماهنگي طرح"),
                                QStringLiteral("پاسخ به درخواست استخدام كارشناس"),
                                QStringLiteral("ارسال صورتحساب خدمات مخابراتي"),
                                QStringLiteral("درخواست‌هاي معوق واحد مالي"),
                                QStringLiteral("اعلام نتايج مناقصه تجهيزات")};
    // Letter i gets number 120 + 7i, a date in month i%6+1 on day 1i, organization i%4+1, priority
    // i%3+1, subject i%4+1 and i%3 attachments. For example, i = 3 gives '141/ن/۱۴۰۵', 1405/04/13,
    // organization 4, priority 1, subject 4 and 0 attachments.
    for (int i = 0; i < summaries.size(); ++i)
        execCommand(
            QStringLiteral(
                "INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, ID_D_Sazman, ID_D_Shive, "
                "ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, ID_D_Vahed, "
                "ID_D_Poshe, Num_Peyvast, Matn, BGN) VALUES (?, ?, ?, ?, 1, 1, 1, ?, 1, ?, 1, 1, ?, ?, 1)"),
            {i + 1, QStringLiteral("%1/ن/۱۴۰۵").arg(120 + i * 7),
             QStringLiteral("1405/0%1/1%2").arg(i % 6 + 1).arg(i), i % 4 + 1, i % 3 + 1, i % 4 + 1, i % 3,
             summaries.at(i)});
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    applyProgramLook();
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("browser");
    const int seconds = argc > 2 ? atoi(argv[2]) : 8;
    initTestEnvironment();
    QString why;
    // A third argument names the engine: sqlite (the default) or psql, under scripts/test.sh's server.
    if (!openTestDatabase(argc > 3 ? QString::fromLatin1(argv[3]) : QStringLiteral("sqlite"), &why)) {
        fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    installFrameworkHooks();
    Session::fullRights = true;
    // Every user right flag is switched on, alongside fullRights.
    CurrentUser::flags.fill(true);
    Session::today = QStringLiteral("1405/06/01");
    seed();
    // Closing all windows after `seconds` seconds ends app.exec, because the last window has
    // closed.
    QTimer::singleShot(seconds * 1000, &app, &QApplication::closeAllWindows);
    if (mode == QLatin1String("correspondent")) {
        CorrespondentForm form;
        // Opens on the second correspondent seeded above.
        form.openOnRecord(2);
        form.show();
        return app.exec();
    }
    RecordBrowser browser(1, false, false);
    browser.show();
    // Two search criteria are filled through their widgets by object name before the search runs.
    browser.findChild<QComboBox *>(QStringLiteral("Combox_0"))->setCurrentIndex(7);
    browser.findChild<QLineEdit *>(QStringLiteral("TxT_0"))->setText(QStringLiteral("درخواست"));
    browser.findChild<QComboBox *>(QStringLiteral("Combox_2"))->setCurrentIndex(3);
    browser.findChild<QComboBox *>(QStringLiteral("Combox_1"))->setCurrentIndex(3);
    browser.findChild<QLineEdit *>(QStringLiteral("TxT_1"))->setText(QStringLiteral("شهرداري"));
    browser.search();
    return app.exec();
}
