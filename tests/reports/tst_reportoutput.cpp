// Reports as a user gets them: the PDF's text (pdftotext) with the company, the title, the
// rows in order and "صفحه n از m" on every page; "My Report" before "Report"; a broken or
// missing layout told in Persian naming the file; the preview's page keys; the spreadsheet
// file; the filter form and the statistics window driven by their buttons.
#include "DataAccess.h"
#include "LetterFilter.h"
#include "LookupField.h"
#include "Paths.h"
#include "PrinterDialog.h"
#include "ReportDocument.h"
#include "ReportFilterForm.h"
#include "ReportFixture.h"
#include "ReportPreview.h"
#include "ReportRunner.h"
#include "Rights.h"
#include "Session.h"
#include "StatisticsWindow.h"
#include "TestSupport.h"
#include "WidgetTestSupport.h"

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

// open() puts this in Session::companyName. pdfPages, setUp in previewKeysAndSpreadsheet and the
// statistics title in filterFormEndToEnd all expect to find it.
const QString Company = QStringLiteral("شركت نمونه پارس");

// 120 more letters after the fixture's five, each with a registry number of its own.
bool addManyLetters()
{
    // Codes 10 to 129 give 120 rows. Num_Vr is 5000 + code (5010..5129), which pdfPages searches
    // for to check row order. Num_N_Vr is the code as text. The loop stops and returns false at
    // the first failed insert.
    for (int code = 10; code < 130; ++code)
        if (!execCommand(
                QStringLiteral(
                    "INSERT INTO D_Varede (Code_Vr, Num_N_Vr, Date_N_Vr, ID_D_Sazman, Num_Vr, Date_Vr, "
                    "ID_D_Shive, ID_D_Noe, ID_D_Mahramane, ID_D_Fori, ID_D_Parvandeh, ID_D_Mozo, "
                    "ID_D_Vahed, ID_D_Poshe, Num_Peyvast, BGN) "
                    "VALUES (?, ?, '1404/02/02', 2, ?, '1404/02/03', 1, 1, 1, 1, 1, 2, 1, 1, 1, 1)"),
                {code, QString::number(code), QString::number(5000 + code)}))
            return false;
    return true;
}

// The PDF's text line by line as it stands on the paper: pdftotext gives letters in their
// joined forms and a line's words from left to right, so the letters are brought back to their
// plain forms and a phrase is looked for in either order of its words.
QString pdfText(const QString &path)
{
    // pdftotext must be on PATH. If it fails to start, runs past 30 s or exits non-zero, the
    // result is an empty string, which pdfPages reports as "pdftotext read nothing".
    QProcess p;
    // -layout keeps a printed row's cells on one text line, which lineOf relies on. "-" sends the
    // text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    // NFKC folds the Arabic presentation forms (the joined shapes) back to plain letters, so they
    // compare equal to the test's literals.
    QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // Strips the directional marks, embeddings, overrides and isolates that may wrap right-to-left
    // runs. Left in, they would sit inside words and break word comparison.
    text.remove(
        QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return text;
}

// The first line (from 0) that holds `phrase`'s words next to each other, in reading order or
// in the paper's left-to-right order; -1 when none does.
int lineOf(const QString &text, const QString &phrase)
{
    // The phrase is split on single spaces. For example, a footer "صفحه ۲ از ۳" becomes four
    // words, which may come out reversed because pdftotext writes a line left to right.
    const QStringList wanted = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList reversed = wanted;
    std::reverse(reversed.begin(), reversed.end());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList words =
            lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Slides a window the length of the phrase along the line and accepts either order. An
        // empty phrase matches at w = 0 of the first line, so it returns 0.
        for (int w = 0; w + wanted.size() <= words.size(); ++w)
            if (words.mid(w, wanted.size()) == wanted || words.mid(w, wanted.size()) == reversed)
                return i;
        // A number beside a word can lose the space between them.
        const QString compact = words.join(QString());
        // Compares with all whitespace removed, so "تعداد نامه" still matches when a number is
        // glued to it. This also matches a phrase that spans parts of neighbouring words.
        if (compact.contains(wanted.join(QString())) || compact.contains(reversed.join(QString())))
            return i;
    }
    return -1;
}

bool hasPhrase(const QString &text, const QString &phrase)
{
    return lineOf(text, phrase) >= 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the folder first so the "My Report" file can be written when the folder does not
    // exist yet. The result is true only when every byte was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray shipped(const QString &name)
{
    // The layout shipped beside the program. An empty result means it could not be read, which
    // myReportOverrides checks before editing it.
    QFile f(programFolder() + QStringLiteral("/Report/") + name + QStringLiteral(".rpt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

LetterFilter allLetters()
{
    LetterFilter f;
    // The tests use this filter as their whole-data filter. The last argument is passed as null.
    buildLetterFilter(1, {}, 0, &f, nullptr);
    return f;
}

} // namespace

// Each test opens a fresh database for its engine row, and cleanup drops it. cleanup also resets
// the rights and the per-user "My Report" folder, so no test sees another's layout or permissions.
// m_dir collects the PDF, CSV and PNG files the tests write, and goes away with the object.
class tst_reportoutput : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    bool open(const QString &engine)
    {
        QString why;
        // On failure the current test is marked failed with the database's reason, and false is
        // returned so the caller's QVERIFY stops too.
        if (!openTestDatabase(engine, &why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        // These session globals are what reports print. The date shows up in pdfPages in Persian
        // digits.
        Session::companyName = Company;
        Session::today = QStringLiteral("1405/03/01");
        // cleanup sets this back to false and clears CurrentUser::flags.
        Session::fullRights = true;
        return seedReportLetters();
    }

    // The report of `filter` as the runner makes it, to a PDF through the preview's button.
    QString reportToPdf(const LetterFilter &filter, int sort, int type, const QString &file,
                        int *pages = nullptr)
    {
        // Prefixes the file with the row's data tag, spaces turned to dashes. For example, "sqlite
        // landscape" plus "type.pdf" gives "sqlite-landscape-type.pdf", so the rows of one test
        // never overwrite each other's output.
        const QString path = m_dir.filePath(
            QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')) +
            QLatin1Char('-') + file);
        QWidget caller;
        ModalScript script;
        // The script expects, in this order, the modal preview and then the file name asked for by
        // its PDF button. The preview step records the page count only when the caller asked for
        // it.
        script
            .next<ReportPreview>([pages](ReportPreview *preview) {
                if (pages)
                    *pages = preview->document().pageCount();
                QTest::mouseClick(child<QPushButton>(preview, "cmdPdf"), Qt::LeftButton);
                // Closes the modal preview so runLetterReport can return.
                preview->reject();
            })
            .fileName(path);
        // An empty string here, like an empty pdftotext result, makes every later phrase check
        // fail.
        if (!runLetterReport(&caller, filter, sort, type))
            return QString();
        return pdfText(path);
    }

private slots:
    void initTestCase()
    {
        initWidgetTestEnvironment();
        loadCatalogue();
        QVERIFY(m_dir.isValid());
    }
    void cleanup()
    {
        // Removes any layout written by myReportOverrides or brokenLayout, so later tests get the
        // shipped one again.
        QDir(homeFolder() + QStringLiteral("/My Report")).removeRecursively();
        Session::fullRights = false;
        CurrentUser::flags = {};
        dropTestDatabase();
    }

    void pdfPages_data() { addEngineRows(); }
    void pdfPages()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        // 125 letters in all, enough for the `pages >= 3` check below.
        QVERIFY(addManyLetters());
        int pages = 0;
        const QString text = reportToPdf(allLetters(), 0, 1, QStringLiteral("letters.pdf"), &pages);
        QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
        QVERIFY(pages >= 3);
        QVERIFY2(hasPhrase(text, Company), qPrintable(text.left(600)));
        QVERIFY(hasPhrase(text, QStringLiteral("گزارش نامه هاي وارده")));
        QVERIFY(text.contains(persianDigits(QStringLiteral("1405/03/01"))));
        // Pages are split by form feeds; each has its own footer.
        const QStringList sheets = text.split(QChar(0x0C), Qt::SkipEmptyParts);
        QCOMPARE(sheets.size(), pages);
        for (int p = 0; p < pages; ++p) {
            // A 1-based footer for each page. For example, with 4 pages the third must show "صفحه
            // ۳ از ۴".
            const QString footer =
                QStringLiteral("صفحه %1 از %2")
                    .arg(persianDigits(QString::number(p + 1)), persianDigits(QString::number(pages)));
            QVERIFY2(hasPhrase(sheets[p], footer), qPrintable(footer));
        }
        // The rows in code order, with their senders' names.
        int last = -1;
        // Each registry number must be found after the previous one. Since `last` starts at -1, a
        // missing number (-1) fails at its own code.
        for (int code = 10; code < 130; ++code) {
            const int at = text.indexOf(persianDigits(QString::number(5000 + code)));
            QVERIFY2(at > last, qPrintable(QString::number(code)));
            last = at;
        }
        QVERIFY(hasPhrase(text, QStringLiteral("اداره آب")));
        // 125 is the five seeded letters plus the 120 added.
        QVERIFY(hasPhrase(text, persianDigits(QStringLiteral("125"))));
        // The line with "تعداد نامه" must come below the row holding the last registry number,
        // 5129.
        QVERIFY(lineOf(text, QStringLiteral("تعداد نامه")) >
                lineOf(text, persianDigits(QStringLiteral("5129"))));
    }

    void reportTypes_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("column");
        // Two layouts per engine, each with a column header that must appear in the PDF.
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            QTest::newRow(qPrintable(en + QStringLiteral(" landscape")))
                << en << 3 << QStringLiteral("مخاطب نامه");
            QTest::newRow(qPrintable(en + QStringLiteral(" follow-up"))) << en << 4 << QStringLiteral("عطف");
        }
    }
    void reportTypes()
    {
        QFETCH(QString, engine);
        QFETCH(int, type);
        QFETCH(QString, column);
        QVERIFY(open(engine));
        const QString text = reportToPdf(allLetters(), 3, type, QStringLiteral("type.pdf"));
        QVERIFY(hasPhrase(text, column));
        // Sorted by the sender's name in Persian order: alef, beh, peh, seen.
        const int a = lineOf(text, QStringLiteral("اداره آب")), b = lineOf(text, QStringLiteral("بانك ملي")),
                  p = lineOf(text, QStringLiteral("پست")), s = lineOf(text, QStringLiteral("سازمان برنامه"));
        // a >= 0 makes sure the first name was found. The chained comparisons then fix the order
        // of all four rows.
        QVERIFY2(a >= 0 && a < b && b < p && p < s, qPrintable(text));
    }

    void myReportOverrides_data() { addEngineRows(); }
    void myReportOverrides()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        // Copies the shipped layout and swaps its "{Title}" value for a fixed title. The override
        // must then be the path layoutPath resolves to, and its title must replace the shipped one
        // in the PDF.
        QByteArray own = shipped(QStringLiteral("D_Varede"));
        QVERIFY(!own.isEmpty());
        // The quotes are part of both search and replacement, so only a JSON string that is
        // exactly "{Title}" changes.
        own.replace(QByteArray("\"{Title}\""), QStringLiteral("\"دفتر ثبت ويژه\"").toUtf8());
        const QString mine = homeFolder() + QStringLiteral("/My Report/D_Varede.rpt");
        QVERIFY(writeFile(mine, own));
        QCOMPARE(layoutPath(QStringLiteral("D_Varede")), mine);
        const QString text = reportToPdf(allLetters(), 0, 1, QStringLiteral("mine.pdf"));
        QVERIFY(hasPhrase(text, QStringLiteral("دفتر ثبت ويژه")));
        QVERIFY(!hasPhrase(text, QStringLiteral("گزارش نامه هاي وارده")));
    }

    void brokenLayout_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Four faulty layouts per engine: cut-off JSON, an unknown field, no columns and an
        // unknown format. Each comes with a fragment the error message must contain.
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            QTest::newRow(qPrintable(en + QStringLiteral(" not JSON")))
                << en << QByteArray("{\"page\": ") << QStringLiteral("خوانا نيست");
            QTest::newRow(qPrintable(en + QStringLiteral(" unknown field")))
                << en << QByteArray("{\"columns\": [{\"header\": \"x\", \"field\": \"Nope\"}]}")
                << QStringLiteral("فيلد «Nope»");
            QTest::newRow(qPrintable(en + QStringLiteral(" no columns")))
                << en << QByteArray("{}") << QStringLiteral("هيچ ستوني");
            QTest::newRow(qPrintable(en + QStringLiteral(" unknown format")))
                << en << QByteArray("{\"columns\": [{\"field\": \"Code_Vr\", \"format\": \"roman\"}]}")
                << QStringLiteral("قالب «roman»");
        }
    }
    void brokenLayout()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QVERIFY(open(engine));
        const QString mine = homeFolder() + QStringLiteral("/My Report/D_Varede.rpt");
        QVERIFY(writeFile(mine, content));
        MessageRecorder recorder;
        QWidget caller;
        // A faulty override must stop the run with exactly one message, which holds both the fault
        // and the file's path in native separators.
        QVERIFY(!runLetterReport(&caller, allLetters(), 0, 1)); // no preview opens
        QCOMPARE(recorder.messages.size(), 1);
        const QString shown = recorder.messages.first().prompt;
        QVERIFY2(shown.contains(message), qPrintable(shown));
        QVERIFY2(shown.contains(QDir::toNativeSeparators(mine)), qPrintable(shown));
    }

    void missingLayout()
    {
        MessageRecorder recorder;
        QWidget caller;
        // Needs no database. The layout "Nowhere" has no file, so runReport must refuse and show
        // one message naming "Nowhere.rpt".
        QVERIFY(!runReport(&caller, {QStringLiteral("x"), QStringLiteral("Nowhere"), false, false},
                           ReportTable{}));
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY(recorder.messages.first().prompt.contains(QStringLiteral("Nowhere.rpt» پيدا نشد")));
    }

    void previewKeysAndSpreadsheet_data() { addEngineRows(); }
    void previewKeysAndSpreadsheet()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        QVERIFY(addManyLetters());
        // Builds the document directly from the layout, rows and header values, without the
        // runner, so the preview can be shown non-modally and keys sent to it.
        ReportLayout layout;
        QString error;
        QVERIFY(readLayout(layoutPath(QStringLiteral("D_Varede")), &layout, &error));
        ReportTable table;
        QVERIFY(loadLetterRows(SqlContext::main(), allLetters(), 0, &table));
        ReportDocument doc;
        QVERIFY2(doc.setUp(layout, table, {Company, Session::today, QStringLiteral("t")}, &error),
                 qPrintable(error));
        ReportPreview preview(doc, QStringLiteral("t"));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const int pages = doc.pageCount();
        // Pages count from 0. PageDown on the last page stays put, with cmdNext disabled. The
        // first comparison needs at least two pages, which the 125 letters give.
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(preview.page(), 1);
        QTest::keyClick(&preview, Qt::Key_End);
        QCOMPARE(preview.page(), pages - 1);
        QVERIFY(!child<QPushButton>(&preview, "cmdNext")->isEnabled());
        QTest::keyClick(&preview, Qt::Key_PageDown);
        QCOMPARE(preview.page(), pages - 1);
        QTest::keyClick(&preview, Qt::Key_Home);
        QCOMPARE(preview.page(), 0);
        // The label is 1-based and uses Persian digits, for example "صفحه ۱ از ۳" after Home.
        QCOMPARE(child<QLabel>(&preview, "lblPage")->text(),
                 QStringLiteral("صفحه ۱ از ") + persianDigits(QString::number(pages)));
        const int width = child<QLabel>(&preview, "Sheet")->width();
        // Ctrl with + zooms in, and the test measures it by the width of the Sheet label.
        QTest::keyClick(&preview, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(child<QLabel>(&preview, "Sheet")->width() > width);

        const QString csv =
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral("-letters.csv"));
        ModalScript script;
        // cmdCsv asks for a file name, which the script answers with `csv`.
        script.fileName(csv);
        QTest::mouseClick(child<QPushButton>(&preview, "cmdCsv"), Qt::LeftButton);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file must start with the UTF-8 byte order mark EF BB BF, and lines end in CRLF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines =
            QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // One header line plus 125 letters.
        QCOMPARE(lines.size(), 126);
        QCOMPARE(lines[0].split(QLatin1Char(',')).size(), layout.columns.size());
        QVERIFY(lines[0].startsWith(QStringLiteral("كد,شماره دفتري,تاريخ دريافت")));
        // The first data row must be the fixture's letter with code 1.
        QVERIFY2(lines[1].startsWith(QStringLiteral("1,100,1402/01/16,A-10,1402/01/15,سازمان برنامه")),
                 qPrintable(lines[1]));
    }

    // The chart reports come after the printer dialog; cancelling it opens nothing.
    void chartReports_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("phrase");
        // Per engine, two confirmed runs, each with a phrase its PDF must show (a subject label
        // for Chart, a share in Persian digits for ChartP), and one cancelled run with no phrase.
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            QTest::newRow(qPrintable(en + QStringLiteral(" Chart")))
                << en << QStringLiteral("Chart") << true << QStringLiteral("اداري");
            QTest::newRow(qPrintable(en + QStringLiteral(" ChartP, shares")))
                << en << QStringLiteral("ChartP") << true << QStringLiteral("۶۰٫۰٪");
            QTest::newRow(qPrintable(en + QStringLiteral(" cancelled")))
                << en << QStringLiteral("Chart") << false << QString();
        }
    }
    void chartReports()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(bool, confirm);
        QFETCH(QString, phrase);
        QVERIFY(open(engine));
        QList<ChartRow> rows;
        QVERIFY(computeStatistics(SqlContext::main(), allLetters(), 8, Session::workstationId, &rows));
        const QString path =
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
        // The number of rows in the preview's table. It stays 0 when the dialog is cancelled.
        int shown = 0;
        QWidget caller;
        {
            ModalScript script;
            script.next<PrinterDialog>([confirm](PrinterDialog *dialog) {
                auto *printers = child<QComboBox>(dialog, "Combo1");
                printers->setCurrentIndex(printers->count() - 1); // printing to a PDF file
                QTest::mouseClick(child<QPushButton>(dialog, confirm ? "cmdPrint" : "cmdExit"),
                                  Qt::LeftButton);
            });
            // When confirmed, the script expects in turn the name for the printer's PDF, the
            // preview, and the name its PDF button asks for.
            if (confirm)
                script.fileName(m_dir.filePath(QStringLiteral("printer.pdf")))
                    .next<ReportPreview>([&shown](ReportPreview *preview) {
                        shown = int(preview->document().table().rows.size());
                        QTest::mouseClick(child<QPushButton>(preview, "cmdPdf"), Qt::LeftButton);
                        preview->reject();
                    })
                    .fileName(path);
            // runChartReport must return true exactly when the printer dialog was confirmed.
            QCOMPARE(runChartReport(&caller, QStringLiteral("آمار موضوعها"), name), confirm);
        }
        if (!confirm)
            return;
        QCOMPARE(shown, 2);
        const QString text = pdfText(path);
        QVERIFY(hasPhrase(text, QStringLiteral("آمار موضوعها")));
        QVERIFY2(hasPhrase(text, phrase), qPrintable(text));
    }

    // The form as a clerk uses it: rows ticked and filled, the report, a refused range, the chart.
    void filterFormEndToEnd_data() { addEngineRows(); }
    void filterFormEndToEnd()
    {
        QFETCH(QString, engine);
        QVERIFY(open(engine));
        // Z_Select_14 stays disabled until CheBox_9 is ticked with Space.
        ReportFilterForm form(1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("گزارش نامه هاي وارده"));
        QVERIFY(!child<QWidget>(&form, "Z_Select_14")->isEnabled());
        QTest::keyClick(child<QCheckBox>(&form, "CheBox_9"), Qt::Key_Space);
        QVERIFY(child<QWidget>(&form, "Z_Select_14")->isEnabled());
        // With both lookups set to 2 and Combox_4 at index 3, the preview must list codes 2 and 4,
        // in that order.
        child<LookupField>(&form, "Z_Select_14")->setId(QStringLiteral("2"));
        child<LookupField>(&form, "Z_Select_15")->setId(QStringLiteral("2"));
        child<QComboBox>(&form, "Combox_4")->setCurrentIndex(3);
        QList<int> shown;
        {
            ModalScript script;
            script.next<ReportPreview>([&shown](ReportPreview *preview) {
                const ReportTable &t = preview->document().table();
                for (const QVariantList &row : t.rows)
                    shown << row[t.indexOf(QStringLiteral("Code_Vr"))].toInt();
                preview->reject();
            });
            QTest::mouseClick(child<QPushButton>(&form, "cmdSelect"), Qt::LeftButton);
        }
        QCOMPARE(shown, (QList<int>{2, 4}));

        // A reversed range is refused before anything runs.
        child<LookupField>(&form, "Z_Select_14")->setId(QStringLiteral("2"));
        // A range from 2 down to 1 must bring exactly one message, with the field name in «», and
        // no preview. So no script is set up.
        child<LookupField>(&form, "Z_Select_15")->setId(QStringLiteral("1"));
        {
            MessageRecorder recorder;
            QTest::mouseClick(child<QPushButton>(&form, "cmdSelect"), Qt::LeftButton);
            QCOMPARE(recorder.messages.size(), 1);
            QVERIFY(recorder.messages.first().prompt.contains(QStringLiteral("«موضوع نامه»")));
        }
        QVERIFY(!qobject_cast<QStandardItemModel *>(child<QComboBox>(&form, "Combox_5")->model())
                     ->item(1)
                     ->isEnabled());

        // The statistics of all letters by subject; saved as a picture. Only with the right to report.
        QTest::keyClick(child<QCheckBox>(&form, "CheBox_9"), Qt::Key_Space);
        {
            MessageRecorder recorder;
            QTest::mouseClick(child<QPushButton>(&form, "cmdChart"), Qt::LeftButton);
            QCOMPARE(recorder.messages.size(), 1);
            QCOMPARE(recorder.messages.first().prompt,
                     QStringLiteral("شما اجازه گزارشگيري از اطلاعات را نداريد"));
        }
        // cleanup clears this flag again.
        CurrentUser::flags[size_t(UserFlag::Report)] = true;
        const QString png =
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral("-chart.png"));
        QList<ChartRow> rows;
        QString title, legend;
        {
            ModalScript script;
            script
                .next<StatisticsWindow>([&](StatisticsWindow *w) {
                    child<QComboBox>(w, "xCombox")->setCurrentIndex(8);
                    rows = w->rows();
                    title = child<QLineEdit>(w, "TXT_0")->text();
                    w->selectSeries(1);
                    legend = child<QLineEdit>(w, "TXT_3")->text();
                    QTest::keyClick(child<QCheckBox>(w, "Chebox_2"), Qt::Key_Space);
                    QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
                    w->reject();
                })
                .fileName(png);
            QTest::mouseClick(child<QPushButton>(&form, "cmdChart"), Qt::LeftButton);
        }
        // Two rows, and the second has 3 letters, as its legend "مالي : ۳ نامه" also says.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].label, QStringLiteral("اداري"));
        QCOMPARE(rows[1].count, 3);
        // The title starts with a space and ends with the company name set by open().
        QCOMPARE(title, QStringLiteral(" گزارش آماري موضوع نامه در ") + Company);
        QCOMPARE(legend, QStringLiteral("مالي : ۳ نامه"));
        QImage picture(png);
        // A null image means no readable picture was written to `png`.
        QVERIFY(!picture.isNull());
    }
};

// The moc include is needed because this Q_OBJECT class is declared in the .cpp.
QTEST_MAIN(tst_reportoutput)
#include "tst_reportoutput.moc"
