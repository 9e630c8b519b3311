// Word documents made from a template package the test writes itself: texts before and after
// bookmarks in the body, a table cell, a range around a paragraph and a header, in the order a
// word processor puts them; escaping, line breaks, the formatting of the text at the bookmark
// marked right-to-left; missing bookmarks reported; a package that stays whole and valid while
// the template stays as it was; the names a template's bookmarks offer; the file-name rules.
#include "DocxDocument.h"
#include "DocxFixture.h"
#include "TemplateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Insertions = QList<BookmarkInsertion>;
// Registers the list type so addColumn and QFETCH can carry it in a data column.
Q_DECLARE_METATYPE(Insertions)

namespace {

// SHA-256 of the whole file, to show the template is unchanged byte for byte.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The fixture's paragraphs with nothing inserted, in document order: the Num paragraph, the Date
// paragraph with its three runs joined, the table cell and the paragraph inside Body. The last two
// hold no text.
const QStringList Untouched{QStringLiteral("شماره: "), QStringLiteral("تاريخXپايان"), QString(), QString()};

// Untouched with one paragraph replaced; paragraph runs from 0 to 3, as in Untouched.
QStringList with(int paragraph, const QString &text)
{
    QStringList p = Untouched;
    p[paragraph] = text;
    return p;
}

} // namespace

class tst_docx : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Written once in initTestCase and shared by every test, which is why insertions checks that
    // filling leaves it unchanged.
    QString m_template;

    // Only existingDocumentKept creates out/ itself; the other tests expect fillDocxTemplate to
    // make the folder.
    QString output(const QString &name) const { return m_dir.filePath(QStringLiteral("out/") + name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_template = m_dir.filePath(QStringLiteral("letter.docx"));
        QVERIFY(writeLetterTemplate(m_template));
    }

    void insertions_data()
    {
        QTest::addColumn<Insertions>("insertions");
        QTest::addColumn<QStringList>("paragraphs");
        // Position 0 puts the text before the bookmark and 1 after it, as the rows show.
        auto ins = [](const char *name, int position, const QString &text) {
            return BookmarkInsertion{QLatin1String(name), position, text};
        };
        // Num is an empty bookmark at the end of paragraph 0, so the text lands at the end of that
        // paragraph.
        QTest::newRow("after an empty bookmark")
            << Insertions{ins("Num", 1, QStringLiteral("۱۲/ص"))} << with(0, QStringLiteral("شماره: ۱۲/ص"));
        QTest::newRow("before a range") << Insertions{ins("Date", 0, QStringLiteral("1405/02/10 "))}
                                        << with(1, QStringLiteral("تاريخ1405/02/10 Xپايان"));
        QTest::newRow("after a range")
            << Insertions{ins("Date", 1, QStringLiteral("!"))} << with(1, QStringLiteral("تاريخX!پايان"));
        // Rows for the same side go outward, each later row farther from the bookmark: after the
        // range, a then b gives Xab; before it (next row), they give baX.
        QTest::newRow("two rows after, in order")
            << Insertions{ins("Date", 1, QStringLiteral("a")), ins("Date", 1, QStringLiteral("b"))}
            << with(1, QStringLiteral("تاريخXabپايان"));
        QTest::newRow("two rows before, the later first")
            << Insertions{ins("Date", 0, QStringLiteral("a")), ins("Date", 0, QStringLiteral("b"))}
            << with(1, QStringLiteral("تاريخbaXپايان"));
        // Row order across the two sides does not matter: the before text still lands ahead of the
        // after text.
        QTest::newRow("before and after an empty bookmark")
            << Insertions{ins("Num", 1, QStringLiteral("b")), ins("Num", 0, QStringLiteral("a"))}
            << with(0, QStringLiteral("شماره: ab"));
        QTest::newRow("table cell") << Insertions{ins("Cell", 1, QStringLiteral("خانه"))}
                                    << with(2, QStringLiteral("خانه"));
        // Body spans a whole empty paragraph, and both texts go into that paragraph.
        QTest::newRow("range around a paragraph")
            << Insertions{ins("Body", 1, QStringLiteral("e")), ins("Body", 0, QStringLiteral("s"))}
            << with(3, QStringLiteral("se"));
        // Markup comes back as literal text, &amp; included, so the text is escaped exactly once
        // when written.
        QTest::newRow("markup characters") << Insertions{ins("Num", 1, QStringLiteral("<b>&amp; \"x\" 'y'"))}
                                           << with(0, QStringLiteral("شماره: <b>&amp; \"x\" 'y'"));
        // CR LF and a lone CR each become one line break, read back as LF; the tab stays a tab.
        QTest::newRow("line breaks and tabs")
            << Insertions{ins("Num", 1, QStringLiteral("يك\nدو\r\nسه\rچهار\tپنج"))}
            << with(0, QStringLiteral("شماره: يك\nدو\nسه\nچهار\tپنج"));
        // The literal is split so the hex escape ends after 1f instead of swallowing the b; both
        // control characters are dropped.
        QTest::newRow("control characters left out") << Insertions{ins("Num", 1,
                                                                       QStringLiteral("a\x01\x1f"
                                                                                      "b"))}
                                                     << with(0, QStringLiteral("شماره: ab"));
        // Bookmark names match regardless of case.
        QTest::newRow("name in another case")
            << Insertions{ins("NUM", 1, QStringLiteral("x"))} << with(0, QStringLiteral("شماره: x"));
        // Neither the empty text nor position 2 changes the document, and neither counts as a
        // missing bookmark.
        QTest::newRow("empty text, other position")
            << Insertions{ins("Num", 1, QString()), ins("Num", 2, QStringLiteral("x"))} << Untouched;
    }
    void insertions()
    {
        QFETCH(Insertions, insertions);
        QFETCH(QStringList, paragraphs);
        const QByteArray before = fileHash(m_template);
        const DocxResult made =
            fillDocxTemplate(m_template, output(QStringLiteral("letter.docx")), insertions);
        QCOMPARE(made.status, DocxStatus::Made);
        // Every bookmark named in the rows exists, so none may be reported.
        QVERIFY(made.missingBookmarks.isEmpty());
        QString problem;
        QVERIFY2(docxPackageIsValid(made.path, &problem), qPrintable(problem));
        QCOMPARE(paragraphTexts(packageEntry(made.path, QStringLiteral("word/document.xml"))), paragraphs);
        // The template stays as it was; the header without insertions too.
        QCOMPARE(fileHash(m_template), before);
        // Parts without insertions are copied byte for byte.
        QCOMPARE(packageEntry(made.path, QStringLiteral("word/header1.xml")),
                 packageEntry(m_template, QStringLiteral("word/header1.xml")));
        // Removed so the next row can write the same name again instead of getting a numbered one,
        // as existingDocumentKept shows.
        QVERIFY(QFile::remove(made.path));
    }

    // The text put in looks like the text at the bookmark, marked right-to-left once.
    void formatting_data()
    {
        QTest::addColumn<QString>("bookmark");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("properties");
        QTest::addColumn<QString>("font");
        // The text after Num copies the four properties of the run before it. rtl is added between
        // szCs and lang, and the comparison depends on that order.
        QTest::newRow("the run before an empty bookmark")
            << QStringLiteral("Num") << 1
            << QStringList{QStringLiteral("rFonts"), QStringLiteral("b"),   QStringLiteral("sz"),
                           QStringLiteral("szCs"),   QStringLiteral("rtl"), QStringLiteral("lang")}
            << QStringLiteral("B Nazanin");
        // The run inside Date already has rtl, and it appears only once.
        QTest::newRow("the run in the range, already right-to-left")
            << QStringLiteral("Date") << 0 << QStringList{QStringLiteral("i"), QStringLiteral("rtl")}
            << QString();
        // Body's paragraph mark gives its underline, but its insertion mark is left out.
        QTest::newRow("the paragraph mark, without its change marks")
            << QStringLiteral("Body") << 1 << QStringList{QStringLiteral("u"), QStringLiteral("rtl")}
            << QString();
        // The cell paragraph has no run, so only rtl is added.
        QTest::newRow("nothing to take")
            << QStringLiteral("Cell") << 1 << QStringList{QStringLiteral("rtl")} << QString();
    }
    void formatting()
    {
        QFETCH(QString, bookmark);
        QFETCH(int, position);
        QFETCH(QStringList, properties);
        QFETCH(QString, font);
        const QString value = QStringLiteral("مقدار");
        const DocxResult made =
            fillDocxTemplate(m_template, output(QStringLiteral("f.docx")), {{bookmark, position, value}});
        QCOMPARE(made.status, DocxStatus::Made);
        QString runFont;
        // runProperties finds the run whose whole text is value, so the value must land in a
        // single run.
        QCOMPARE(runProperties(packageEntry(made.path, QStringLiteral("word/document.xml")), value, &runFont),
                 properties);
        QCOMPARE(runFont, font);
        QVERIFY(QFile::remove(made.path));
    }

    void headerBookmark()
    {
        // Lower-case head reaches the header bookmark Head: header parts are searched too, with
        // the same case rule.
        const DocxResult made = fillDocxTemplate(m_template, output(QStringLiteral("h.docx")),
                                                 {{QStringLiteral("head"), 1, QStringLiteral(" اداره كل")}});
        QCOMPARE(made.status, DocxStatus::Made);
        const QByteArray header = packageEntry(made.path, QStringLiteral("word/header1.xml"));
        QCOMPARE(paragraphTexts(header), QStringList{QStringLiteral("سربرگ اداره كل")});
        // The header run's size is copied and rtl is added.
        QCOMPARE(runProperties(header, QStringLiteral(" اداره كل")),
                 (QStringList{QStringLiteral("sz"), QStringLiteral("rtl")}));
        // A header insertion leaves the body as it was.
        QCOMPARE(paragraphTexts(packageEntry(made.path, QStringLiteral("word/document.xml"))), Untouched);
        QVERIFY(QFile::remove(made.path));
    }

    // The document is made with what can be put in; the others are named once, in list order.
    void missingBookmarks()
    {
        // Nope and nope differ only in case, so that missing name is reported once, in its first
        // spelling. _GoBack2 is reported even with an empty text, while Num is still filled.
        const DocxResult made = fillDocxTemplate(m_template, output(QStringLiteral("m.docx")),
                                                 {{QStringLiteral("Nope"), 1, QStringLiteral("x")},
                                                  {QStringLiteral("Num"), 1, QStringLiteral("1")},
                                                  {QStringLiteral("_GoBack2"), 0, QString()},
                                                  {QStringLiteral("nope"), 0, QStringLiteral("y")}});
        QCOMPARE(made.status, DocxStatus::Made);
        QCOMPARE(made.missingBookmarks, (QStringList{QStringLiteral("Nope"), QStringLiteral("_GoBack2")}));
        QCOMPARE(paragraphTexts(packageEntry(made.path, QStringLiteral("word/document.xml"))),
                 with(0, QStringLiteral("شماره: 1")));
        QVERIFY(QFile::remove(made.path));
    }

    // Every entry is there in the same order, the untouched ones byte for byte; the parts keep
    // their declaration and prefixes.
    void packageStaysWhole()
    {
        const QString big = m_dir.filePath(QStringLiteral("big.docx"));
        // A 150 KiB picture of random bytes makes the untouched entries large and incompressible.
        QVERIFY(writeLetterTemplate(big, false, QByteArray(), 150 * 1024));
        const DocxResult made = fillDocxTemplate(big, output(QStringLiteral("w.docx")),
                                                 {{QStringLiteral("Num"), 1, QStringLiteral("1")}});
        QCOMPARE(made.status, DocxStatus::Made);
        QString problem;
        QVERIFY2(docxPackageIsValid(made.path, &problem), qPrintable(problem));
        QCOMPARE(packageEntries(made.path), packageEntries(big));
        for (const QString &entry : packageEntries(big))
            if (entry != QLatin1String("word/document.xml"))
                QCOMPARE(packageEntry(made.path, entry), packageEntry(big, entry));
        const QByteArray xml = packageEntry(made.path, QStringLiteral("word/document.xml"));
        // The rewritten part keeps the declaration, the w prefix on the root and the empty
        // mc:Ignorable, and gains rtl from the inserted run.
        QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
        QVERIFY(xml.contains(
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""));
        QVERIFY(xml.contains("mc:Ignorable=\"\""));
        QVERIFY(xml.contains("<w:rtl/>"));
        QVERIFY(QFile::remove(made.path));
    }

    void templateGivesDocument()
    {
        const QString dotx = m_dir.filePath(QStringLiteral("letter.dotx"));
        QVERIFY(writeLetterTemplate(dotx, true));
        // With nothing to insert, the only change expected is the main content type, from template
        // to document.
        const DocxResult made = fillDocxTemplate(dotx, output(QStringLiteral("t.docx")), {});
        QCOMPARE(made.status, DocxStatus::Made);
        const QByteArray types = packageEntry(made.path, QStringLiteral("[Content_Types].xml"));
        QVERIFY(types.contains("wordprocessingml.document.main+xml"));
        QVERIFY(!types.contains("template.main+xml"));
        QVERIFY(docxPackageIsValid(made.path));
        QVERIFY(QFile::remove(made.path));
    }

    // A ready document is never replaced: the new one takes the next free name.
    void existingDocumentKept()
    {
        const QString taken = output(QStringLiteral("k.docx"));
        QDir().mkpath(QFileInfo(taken).absolutePath());
        QFile f(taken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ready");
        f.close();
        const DocxResult made = fillDocxTemplate(m_template, taken, {});
        QCOMPARE(made.status, DocxStatus::Made);
        // k.docx is taken, so the new document becomes k-2.docx and the old file keeps its bytes.
        QCOMPARE(made.path, output(QStringLiteral("k-2.docx")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("ready"));
    }

    void unreadableTemplates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("missing") << QStringLiteral("missing") << int(DocxStatus::TemplateMissing);
        QTest::newRow("not a zip") << QStringLiteral("text") << int(DocxStatus::TemplateUnreadable);
        QTest::newRow("broken XML") << QStringLiteral("xml") << int(DocxStatus::TemplateUnreadable);
        QTest::newRow("no Word document in it")
            << QStringLiteral("zip") << int(DocxStatus::TemplateUnreadable);
    }
    void unreadableTemplates()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        // The missing kind writes nothing, so this path does not exist.
        const QString path = m_dir.filePath(QStringLiteral("bad-") + kind + QStringLiteral(".docx"));
        if (kind == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a package");
        } else if (kind == QLatin1String("xml")) {
            // The mismatched end tag makes document.xml malformed while the zip itself is sound.
            QVERIFY(writeLetterTemplate(path, false, "<w:p><w:r></w:p>"));
        } else if (kind == QLatin1String("zip")) {
            // A readable zip without word/document.xml.
            QVERIFY(writePackage(path, {{QStringLiteral("a.txt"), "x"}}));
        }
        const QString folder = m_dir.filePath(QStringLiteral("bad-out"));
        const DocxResult made = fillDocxTemplate(path, folder + QStringLiteral("/x.docx"), {});
        QCOMPARE(int(made.status), status);
        QVERIFY(!made.detail.isEmpty());
        // A failed fill leaves no file in the output folder, hidden ones included.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QString error;
        // Reading the bookmark names fails the same way, with a reason.
        QVERIFY(docxBookmarkNames(path, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void bookmarkNames()
    {
        // Body bookmarks in document order, then the header's; the hidden _GoBack is not offered.
        QCOMPARE(docxBookmarkNames(m_template),
                 (QStringList{QStringLiteral("Num"), QStringLiteral("Date"), QStringLiteral("Cell"),
                              QStringLiteral("Body"), QStringLiteral("Head")}));
    }

    void fileNameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("docx") << QStringLiteral("نامه اداري.docx") << true;
        QTest::newRow("dotx, upper case") << QStringLiteral("Letter.DOTX") << true;
        // 25 letters plus .docx make 30 characters, the longest accepted; the too-long row has 31.
        QTest::newRow("thirty characters")
            << QStringLiteral("a").repeated(25) + QStringLiteral(".docx") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("too long") << QStringLiteral("a").repeated(26) + QStringLiteral(".docx") << false;
        QTest::newRow("a folder") << QStringLiteral("sub/a.docx") << false;
        QTest::newRow("a Windows folder") << QStringLiteral("sub\\a.docx") << false;
        QTest::newRow("up and out") << QStringLiteral("../a.docx") << false;
        QTest::newRow("dots only") << QStringLiteral("..docx") << false;
        QTest::newRow("a drive") << QStringLiteral("C:a.docx") << false;
        QTest::newRow("old Word format") << QStringLiteral("a.doc") << false;
        QTest::newRow("macros") << QStringLiteral("a.docm") << false;
        QTest::newRow("no name before the extension") << QStringLiteral(".docx") << false;
        QTest::newRow("spaces around") << QStringLiteral(" a.docx") << false;
    }
    void fileNameRules()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        // An empty problem text means the name is accepted.
        QCOMPARE(templateFileNameProblem(name).isEmpty(), accepted);
    }
};

// Runs without a QApplication, since nothing here shows a window; the moc include is needed
// because a Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_docx)
#include "tst_docx.moc"
