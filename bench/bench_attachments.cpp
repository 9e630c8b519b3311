// A letter with 30 scanned pages (A4 at 200 dpi, grey, stored as PNG as scans are): saving it in
// each storage mode (time and peak memory of the save), opening it into a set as the letter form
// does, and the attachment list opening with every thumbnail shown, first and second time.
// Run under scripts/test.sh's server or alone (SQLite only):  build/bin/bench_attachments [pages]
#include "AttachmentListForm.h"
#include "AttachmentSet.h"
#include "DataAccess.h"
#include "PictureBytes.h"
#include "Session.h"
#include "TestData.h"
#include "TestSupport.h"
#include "Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A page as a scanner gives it: lines of text on paper that is not quite white, with grain.
QImage scannedPage(int number)
{
    QImage page(1654, 2339, QImage::Format_Grayscale8); // A4 at 200 dpi
    page.fill(242);
    page.setDotsPerMeterX(qRound(200 / 0.0254));
    page.setDotsPerMeterY(qRound(200 / 0.0254));
    {
        QPainter p(&page);
        QFont font = p.font();
        font.setPixelSize(30);
        p.setFont(font);
        p.setPen(QColor(30, 30, 30));
        for (int line = 0; line < 55; ++line)
            p.drawText(QRect(120, 160 + line * 38, 1414, 36), Qt::AlignRight,
                       QStringLiteral("نامه شماره %1، سطر %2: متن نامه براي آزمايش ضمائم اسكن شده")
                           .arg(number)
                           .arg(line));
    }
    QRandomGenerator random{quint32(number)};
    for (int y = 0; y < page.height(); ++y) {
        uchar *row = page.scanLine(y);
        for (int x = 0; x < page.width(); x += 1 + int(random.bounded(12)))
            row[x] = uchar(qBound(0, int(row[x]) + int(random.bounded(17)) - 8, 255));
    }
    return page;
}

// The peak of resident memory since the last reset, in megabytes.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool saveLetter(AttachmentSet &set, qint64 code, bool isNew)
{
    LetterAttachmentSave save(set, LetterKind::Incoming, isNew ? 0 : code, code);
    Transaction txn(SqlContext::main(), QStringLiteral("S_Data"));
    if (!save.releaseOldRows(SqlContext::main()) || (isNew && !addIncomingLetter(int(code))) ||
        !save.writeRows(SqlContext::main()))
        return false;
    if (!txn.commit())
        return false;
    return save.finish();
}

struct ListTimes
{
    double shown = 0, complete = 0;
};

// From creating the list to its window painted with every row, and to its last thumbnail.
ListTimes openList(AttachmentSet &set)
{
    ListTimes times;
    QElapsedTimer t;
    t.start();
    AttachmentListForm form(set, false);
    QSignalSpy finished(&form, &AttachmentListForm::thumbnailsFinished);
    form.show();
    form.repaint();
    times.shown = t.nsecsElapsed() / 1e6;
    if (!form.thumbnailsReady())
        finished.wait(60000);
    form.repaint();
    times.complete = t.nsecsElapsed() / 1e6;
    return times;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Waits until every row of the set has its thumbnail, as while the clerk reads the letter.
void waitForThumbnails(AttachmentSet &set)
{
    QElapsedTimer t;
    t.start();
    const QList<AttachmentRow> rows = set.rows();
    while (t.elapsed() < 60000 && !std::all_of(rows.begin(), rows.end(), [&set](const AttachmentRow &r) {
               return set.thumbnails().has(r.id);
           }))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

int runOne(const QString &engine, bool files, int pages)
{
    QList<QByteArray> scans;
    for (int i = 0; i < pages; ++i)
        scans << pictureToPng(scannedPage(i + 1));
    QString why;
    if (!openTestDatabase(engine, &why)) {
        printf("%s: %s\n", qPrintable(engine), qPrintable(why));
        return 1;
    }
    QTemporaryDir pictures;
    Session::picturesInFolder = files;
    Session::pictureFolder = pictures.path();
    seedLookups();
    {
        AttachmentSet form;
        form.renew();
        for (const QByteArray &scan : std::as_const(scans))
            form.add(scan, QStringLiteral("صفحه"));
        const double before = residentMegabytes();
        resetPeak();
        QElapsedTimer t;
        t.start();
        const bool saved = saveLetter(form, 7, true);
        const double saveMs = t.nsecsElapsed() / 1e6;
        const double savePeak = peakMegabytes();
        form.drop();

        // Opened by the letter form, the list asked for at once.
        AttachmentSet opened;
        t.restart();
        opened.loadFromLetter(LetterKind::Incoming, 7);
        const double loadMs = t.nsecsElapsed() / 1e6;
        const ListTimes atOnce = openList(opened);
        const ListTimes again = openList(opened);
        opened.drop();

        // Opened, and the list asked for once the clerk has read the letter.
        AttachmentSet read;
        read.loadFromLetter(LetterKind::Incoming, 7);
        t.restart();
        waitForThumbnails(read);
        const double preparedMs = t.nsecsElapsed() / 1e6;
        const ListTimes afterReading = openList(read);
        const double peak = peakMegabytes();

        t.restart();
        const bool savedAgain = saveLetter(read, 7, false);
        const double saveAgainMs = t.nsecsElapsed() / 1e6;
        printf("%-6s %-8s | save %s %6.0f ms, memory %3.0f MB before, peak %3.0f MB | open %5.0f ms | list "
               "at once: "
               "rows %4.0f ms, thumbnails %5.0f ms | thumbnails ready %5.0f ms after opening, list then "
               "%4.0f ms | "
               "list again %4.0f ms | peak %3.0f MB | save again %s %5.0f ms\n",
               qPrintable(engine), files ? "files" : "database", saved ? "ok" : "FAILED", saveMs, before,
               savePeak, loadMs, atOnce.shown, atOnce.complete, preparedMs, afterReading.complete,
               again.complete, peak, savedAgain ? "ok" : "FAILED", saveAgainMs);
    }
    dropTestDatabase();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pages = argc > 1 ? atoi(argv[1]) : 30;
    initTestEnvironment();
    QTemporaryDir sets;
    setAttachmentSetsRootOverride(sets.path());
    if (argc > 3)
        return runOne(QString::fromLatin1(argv[2]), QByteArray(argv[3]) == "files", pages);

    const QByteArray page = pictureToPng(scannedPage(1));
    printf("%d pages of A4 at 200 dpi, grey, PNG of about %.0f KB each\n", pages, page.size() / 1024.0);
    // Each case in a process of its own: its memory figures are its own.
    for (const char *engine : {"sqlite", "psql"})
        for (const char *mode : {"database", "files"}) {
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedOutputChannel);
            run.start(QCoreApplication::applicationFilePath(),
                      {QString::number(pages), QString::fromLatin1(engine), QString::fromLatin1(mode)});
            run.waitForFinished(-1);
        }
    return 0;
}
