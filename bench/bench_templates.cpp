// An outgoing letter made into a Word document: a template of about 200 KB (text and a picture)
// with 20 bookmarks, each filled from the letter, written as a new .docx. Median and worst of
// the runs, the package alone and the whole command's work with the letter read from each
// engine. Run under scripts/test.sh's server:
//   scripts/test.sh --with-server build/bin/bench_templates [runs]
#include "DataAccess.h"
#include "DocxDocument.h"
#include "DocxFixture.h"
#include "LetterDocument.h"
#include "Session.h"
#include "TemplateFiles.h"
#include "TemplateStore.h"
#include "TestData.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace {

// Used both for placing the bookmarks in body() and for the rows that fill them, so the two always
// agree.
constexpr int Bookmarks = 20;

// Twenty paragraphs with a bookmark each among 300 of running text.
QByteArray body()
{
    QByteArray xml;
    for (int i = 0; i < 300; ++i) {
        xml += "<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:rPr><w:rFonts w:cs=\"B Nazanin\"/><w:szCs w:val=\"28\"/>"
               "<w:rtl/></w:rPr><w:t xml:space=\"preserve\">";
        // Each of the 300 paragraphs holds its numbered sentence repeated three times.
        xml += QStringLiteral("بند %1 متن نامه كه در قالب ثابت است و هر بار همين است. ")
                   .arg(i)
                   .repeated(3)
                   .toUtf8();
        xml += "</w:t></w:r>";
        // Paragraphs 0, 15, 30, … 285 get a bookmark, because i/15 runs from 0 to 19, all below
        // 20. That makes exactly 20 bookmarks, named B0 to B19, each with an id equal to its
        // number.
        if (i % 15 == 0 && i / 15 < Bookmarks)
            xml += QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"B%1\"/><w:bookmarkEnd w:id=\"%1\"/>")
                       .arg(i / 15)
                       .toUtf8();
        xml += "</w:p>";
    }
    return xml;
}

QList<BookmarkRow> rows()
{
    QList<BookmarkRow> out;
    for (int i = 0; i < Bookmarks; ++i)
        out << BookmarkRow{QStringLiteral("B%1").arg(i), i % 2, 1 + i % 14, QStringLiteral(" - ")};
    return out;
}

struct Figures
{
    QList<double> ms;
    QString text()
    {
        // Sorts in place, then takes the upper middle as the median and the last value as the
        // worst; at least one run is expected.
        std::sort(ms.begin(), ms.end());
        return QStringLiteral("median %1 ms, worst %2 ms (%3 runs)")
            .arg(ms.at(ms.size() / 2), 0, 'f', 1)
            .arg(ms.last(), 0, 'f', 1)
            .arg(ms.size());
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    initTestEnvironment();
    // Text that is not a number yields 0.
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
    QDir().mkpath(templateFolder());
    const QString file = templateFilePath(QStringLiteral("bench.docx"));
    if (!writeLetterTemplate(file, false, body(), 190 * 1024)) {
        printf("cannot write the template\n");
        return 1;
    }
    // Shows the size actually written, which may differ from the size argument passed above.
    printf("template: %lld bytes, %d bookmarks\n", QFileInfo(file).size(), Bookmarks);

    // The insertions are built once, outside the timer, from the same rows that are later saved
    // with the template.
    QList<BookmarkInsertion> insertions;
    for (const BookmarkRow &r : rows())
        insertions << BookmarkInsertion{r.bookmark, r.position, QStringLiteral("مقدار نمونه") + r.extraText};
    Figures package;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // Only the package fill is timed. Any status other than Made, or any missing bookmark,
        // ends the program with 1.
        const DocxResult made =
            fillDocxTemplate(file, QDir(lettersFolder()).filePath(QStringLiteral("p.docx")), insertions);
        package.ms << double(t.nsecsElapsed()) / 1e6;
        if (made.status != DocxStatus::Made || !made.missingBookmarks.isEmpty()) {
            printf("not made: %s\n", qPrintable(made.detail));
            return 1;
        }
        // Each output is removed so that every run writes a fresh file.
        QFile::remove(made.path);
    }
    printf("package alone:        %s\n", qPrintable(package.text()));

    for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("psql")}) {
        QString why;
        if (!openTestDatabase(engine, &why)) {
            printf("%s: %s\n", qPrintable(engine), qPrintable(why));
            continue;
        }
        Session::fullRights = true;
        seedLookups();
        // The single outgoing letter, code 1, that makeLetterDocument reads below.
        execCommand(QStringLiteral(
            "INSERT INTO D_Sadere (Code_Sr, Num_Sr, Date_Sr, ID_D_Sazman, ID_D_Shive, ID_D_Noe, "
            "ID_D_Mahramane, "
            "ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, ID_D_Vahed, ID_D_Poshe, ID_D_Eghdam, ID_D_Emza, "
            "ID_D_Paraf, "
            "Num_Peyvast, Matn, BGN) VALUES (1, '۱۲۳', '1405/02/10', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, "
            "'شرح نامه', 1)"));
        // Template record 1 points at bench.docx and carries the same 20 bookmark rows.
        saveTemplate(SqlContext::main(), 0,
                     TemplateRecord{1, QStringLiteral("بنچ"), QStringLiteral("bench.docx"), {}}, rows(),
                     false);
        Figures whole;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            // Times the whole command, including reading the letter from this engine, unlike the
            // package-only figure above.
            const LetterDocumentResult made = makeLetterDocument(SqlContext::main(), 1, 1);
            whole.ms << double(t.nsecsElapsed()) / 1e6;
            if (made.status != LetterDocumentStatus::Made) {
                printf("not made: %s\n", qPrintable(made.detail));
                return 1;
            }
            QFile::remove(made.path);
        }
        printf("letter document (%s): %s\n", qPrintable(engine), qPrintable(whole.text()));
        dropTestDatabase();
    }
    return 0;
}
