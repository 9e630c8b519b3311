// A letter with 30 scanned pages (A4 at 200 dpi, grey, stored as PNG as scans are): saving it in
// each storage mode (time and peak memory of the save), opening it into a set as the letter form
// does, and the attachment list opening with every thumbnail shown: right after the letter loads
// and again; then for rows of older data without thumbnails, on the first showing (they are
// made) and after the letter is opened again (they were kept).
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

constexpr int Rounds = 5;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Every row of the letter back to the state of older data: no thumbnail kept.
bool forgetThumbnails(qint64 code)
{
    return execCommand(QStringLiteral("UPDATE D_V_PIC SET Pic_Thumb = NULL WHERE Code_Vr = ?"), {code});
}

int runOne(const QString &engine, bool files, int pages)
{
    // The pages as the one-attachment window has them: the bytes to keep and, from the picture in
    // hand, the thumbnail.
    QList<QByteArray> scans;
    QList<QImage> thumbnails;
    for (int i = 0; i < pages; ++i) {
        const QImage page = scannedPage(i + 1);
        scans << pictureToPng(page);
        thumbnails << fitThumbnail(page, ThumbnailCache::size());
    }
    QString why;
    if (!openTestDatabase(engine, &why)) {
        printf("%s: %s\n", qPrintable(engine), qPrintable(why));
        return 1;
    }
    QTemporaryDir pictures;
    Session::picturesInFolder = files;
    Session::pictureFolder = pictures.path();
    seedLookups();
    const QString name =
        engine + QStringLiteral(", ") + (files ? QStringLiteral("files") : QStringLiteral("database"));
    {
        AttachmentSet form;
        form.renew();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < pages; ++i)
            form.add(scans.at(i), QStringLiteral("صفحه"), nullptr, thumbnails.at(i));
        const double addMs = t.nsecsElapsed() / 1e6;
        const double before = residentMegabytes();
        resetPeak();
        t.restart();
        const bool saved = saveLetter(form, 7, true);
        const double saveMs = t.nsecsElapsed() / 1e6;
        const double savePeak = peakMegabytes();
        form.drop();
        printf(
            "%-16s added %d pages in %5.0f ms; saved %s in %5.0f ms, memory %3.0f MB before, peak %3.0f MB\n",
            qPrintable(name), pages, addMs, saved ? "ok" : "FAILED", saveMs, before, savePeak);

        // Opened by the letter form, the list asked for at once: the thumbnails kept with the rows.
        QList<double> loads, shown, cold, warm;
        for (int round = 0; round < Rounds; ++round) {
            AttachmentSet opened;
            t.restart();
            opened.loadFromLetter(LetterKind::Incoming, 7);
            loads << t.nsecsElapsed() / 1e6;
            const ListTimes first = openList(opened);
            shown << first.shown;
            cold << first.complete;
            warm << openList(opened).complete;
        }
        printf(
            "%-16s medians of %d: letter loaded in %4.0f ms; list right after: rows %4.0f ms, all thumbnails "
            "%4.0f ms; again: %4.0f ms\n",
            qPrintable(name), Rounds, median(loads), median(shown), median(cold), median(warm));

        // Rows of older data, without thumbnails: made on the first showing and kept.
        QList<double> made, kept;
        for (int round = 0; round < Rounds; ++round) {
            forgetThumbnails(7);
            {
                AttachmentSet older;
                older.loadFromLetter(LetterKind::Incoming, 7);
                made << openList(older).complete;
            }
            AttachmentSet reopened;
            reopened.loadFromLetter(LetterKind::Incoming, 7);
            kept << openList(reopened).complete;
        }
        const double peak = peakMegabytes();
        AttachmentSet reopened;
        reopened.loadFromLetter(LetterKind::Incoming, 7);
        t.restart();
        const bool savedAgain = saveLetter(reopened, 7, false);
        const double saveAgainMs = t.nsecsElapsed() / 1e6;
        printf(
            "%-16s older rows, medians of %d: first list %5.0f ms (thumbnails made), list after the letter "
            "is opened again %4.0f ms (kept); peak %3.0f MB; saved again %s in %5.0f ms\n",
            qPrintable(name), Rounds, median(made), median(kept), peak, savedAgain ? "ok" : "FAILED",
            saveAgainMs);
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
