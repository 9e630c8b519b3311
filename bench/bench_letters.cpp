// A clerk's day over a register of 100,000 letters of each kind: opening the letter window
// (New with its proposals, or an existing letter with its attachments) and saving a letter
// with one scanned page, through the window's own Save. Median and worst of the runs.
// Run under scripts/test.sh's server:
//   scripts/test.sh --with-server build/bin/bench_letters [letters] [runs]
#include "AttachmentSet.h"
#include "DataAccess.h"
#include "FormFramework.h"
#include "LetterForm.h"
#include "LookupField.h"
#include "Rights.h"
#include "Session.h"
#include "SolarDateEdit.h"
#include "SqlContext.h"
#include "TestData.h"
#include "TestSupport.h"
#include "UiHooks.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Inserts letters rows into D_Varede in one transaction, with Code_Vr = n and every foreign id set
// to 1. The year is 1395 + n % 10, so n = 23 gives dates 1398/01/01 and 1398/01/02.
void fill(int letters)
{
    QSqlDatabase db = SqlContext::main().database();
    db.transaction();
    QSqlQuery q(db);
    const bool pg = SqlContext::main().dialect().engine() == Engine::Psql;
    // Both engines produce a column n, which the insert reads as subquery t, so one INSERT text
    // serves both.
    const QString series =
        pg ? QStringLiteral("SELECT g AS n FROM generate_series(1, %1) g").arg(letters)
           : QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                            "WHERE n < %1) SELECT n FROM s")
                 .arg(letters);
    // This is SQL text rather than a value; it is substituted for both %2 places, so the two dates
    // of a row share one year.
    const QString year = QStringLiteral("CAST(1395 + n % 10 AS TEXT)");
    // A failure prints the driver's error, and the commit below still runs.
    if (!q.exec(
            QStringLiteral(
                "INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, ID_D_Sazman, Num_Vr, Date_Vr, "
                "ID_D_Shive, ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, "
                "ID_D_Vahed, ID_D_Poshe, Matn, BGN) SELECT n, 'ن-' || n, %2 || '/01/01', 1, "
                "CAST(n AS TEXT), %2 || '/01/02', 1, 1, 1, 1, 1, 1, 1, 1, 'شرح نامه ' || n, 1 FROM (%1) t")
                .arg(series, year)))
        printf("fill failed: %s\n", qPrintable(q.lastError().text()));
    db.commit();
    QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
}

// Called once in main, and the same bytes are attached on every save, so drawing and PNG encoding
// are never inside a timed span.
QByteArray scannedPage()
{
    // An A4 page at 200 dpi, grey, with lines of "text": what a scanner hands over.
    QImage page(1654, 2339, QImage::Format_Grayscale8);
    page.fill(255);
    QPainter p(&page);
    // Bar width is 1350 - (y % 7) * 40. For example, y = 200 gives 1190 and y = 248 gives 1230, so
    // the lines differ in length.
    for (int y = 200; y < 2200; y += 48)
        p.fillRect(150, y, 1350 - (y % 7) * 40, 18, QColor(40, 40, 40));
    p.end();
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    page.save(&b, "PNG");
    return png;
}

// Holds run times in milliseconds. text() sorts ms in place and reports the upper middle value as
// the median and the last as the worst.
struct Figures
{
    QList<double> ms;
    void add(qint64 ns) { ms << double(ns) / 1e6; }
    QString text()
    {
        std::sort(ms.begin(), ms.end());
        return QStringLiteral("median %1 ms, worst %2 ms (%3 runs)")
            .arg(ms.at(ms.size() / 2), 0, 'f', 1)
            .arg(ms.last(), 0, 'f', 1)
            .arg(ms.size());
    }
};

// Each named child must exist with the cast type, because the result of qobject_cast is used
// without a check. TxT_1 gets a different text per run (i), while the eight Z_Select_ lookups and
// Z_SH_0 all get id 1.
void fillRequired(LetterForm &form, int i)
{
    qobject_cast<QLineEdit *>(form.findChild<QWidget *>(QStringLiteral("TxT_1")))
        ->setText(QStringLiteral("ب-%1").arg(i));
    qobject_cast<LookupField *>(form.findChild<QWidget *>(QStringLiteral("Z_SH_0")))
        ->setId(QStringLiteral("1"));
    for (int k = 0; k < 8; ++k)
        qobject_cast<LookupField *>(form.findChild<QWidget *>(QStringLiteral("Z_Select_%1").arg(k)))
            ->setId(QStringLiteral("1"));
    qobject_cast<SolarDateEdit *>(form.findChild<QWidget *>(QStringLiteral("Z_Date_0")))
        ->setText(QStringLiteral("1405/02/01"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int letters = argc > 1 ? atoi(argv[1]) : 100000;
    // Defaults are 100,000 letters and 100 save runs.
    const int runs = argc > 2 ? atoi(argv[2]) : 100;
    initTestEnvironment();
    MessageRecorder noPerson; // every question is answered "yes", nothing waits

    // Built before the engine loop and shared by every run on both engines.
    const QByteArray page = scannedPage();
    printf("one scanned page: %lld bytes of PNG\n", qint64(page.size()));
    for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("psql")}) {
        QString why;
        if (!openTestDatabase(engine, &why)) {
            printf("%s: skipped (%s)\n", qPrintable(engine), qPrintable(why));
            continue;
        }
        // Session state is set after the database opens and before seedLookups and fill, with a
        // fixed today so the runs do not depend on the clock.
        Session::fullRights = true;
        Session::today = QStringLiteral("1405/03/01");
        seedLookups();
        fill(letters);

        Figures openNew, openExisting, save;
        // Each run times opening a new form on record 0 and showing it, and separately times
        // save(). Filling the fields and adding the page fall between the two timers and are not
        // counted.
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            LetterForm form(1);
            form.openOnRecord(0);
            form.show();
            openNew.add(t.nsecsElapsed());
            fillRequired(form, i);
            form.attachments().add(page, QStringLiteral("برگ ۱"));
            t.restart();
            form.save();
            save.add(t.nsecsElapsed());
            // A form still in editing after save() counts as a failed save. The loop stops, so the
            // save and open-new figures then cover fewer runs.
            if (form.isEditing()) {
                printf("%s: save %d failed\n", qPrintable(engine), i);
                break;
            }
        }
        // The two counts show how many saves reached D_Varede and D_V_PIC on top of the filled
        // letters.
        printf("%s: %d letters and %d attachment rows after the saves\n", qPrintable(engine),
               queryValue(QStringLiteral("SELECT COUNT(*) FROM D_Varede")).toInt(),
               queryValue(QStringLiteral("SELECT COUNT(*) FROM D_V_PIC")).toInt());
        // At most 30 opens, of numbers letters + 1 upward, past the 1..letters that fill gave its
        // rows.
        for (int i = 0; i < std::min(runs, 30); ++i) {
            QElapsedTimer t;
            t.start();
            LetterForm form(1);
            form.openLetter(letters + 1 + i);
            form.show();
            openExisting.add(t.nsecsElapsed());
        }
        printf("%s, %d letters: open New %s\n", qPrintable(engine), letters, qPrintable(openNew.text()));
        printf("%s: open a letter with one page %s\n", qPrintable(engine), qPrintable(openExisting.text()));
        printf("%s: save with one page %s\n", qPrintable(engine), qPrintable(save.text()));
        // Dropped before the next engine, so its fill starts from an empty register.
        dropTestDatabase();
    }
    return 0;
}
