/*
 * Makes small WordprocessingML packages for the tests and reads parts of generated ones back.
 * writeLetterTemplate builds six entries and passes them to writePackage: content types, package
 * and document relationships, the document, one header and a random-byte picture. writePackage
 * zips them with QuaZip in list order and stops at the first entry that fails. packageEntry and
 * packageEntries only read a package. paragraphTexts and runProperties walk one part's XML with
 * QXmlStreamReader, matching elements by namespace URI and local name rather than by prefix.
 */
#include "DocxFixture.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {

const QByteArray WordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

QByteArray contentTypes(bool asTemplate)
{
    // Only the main part's content type differs: a .dotx declares the template type, a .docx the
    // document type, which is what templateGivesDocument checks.
    const QByteArray main =
        asTemplate ? "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"
                   : "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>"
           "<Override PartName=\"/word/document.xml\" ContentType=\"" +
           main +
           "\"/>"
           "<Override PartName=\"/word/header1.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
           "</Types>";
}

const QByteArray PackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

// rId2 is the header named by the section properties that document() appends. fixtureBody and
// header() never refer to rId3, so the picture only adds size.
const QByteArray DocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
    "Target=\"header1.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
    "Target=\"media/image1.png\"/></Relationships>";

QByteArray document(const QByteArray &body)
{
    // The empty mc:Ignorable attribute and the w and r prefixes are what packageStaysWhole expects
    // a filled document to keep. The section properties follow the body, so the header reference
    // stays last.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"" +
           WordNs +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"\">"
           "<w:body>" +
           body +
           "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/></w:sectPr></w:body></w:document>";
}

QByteArray header()
{
    // w:sz counts half-points, so 20 is 10 pt; bookmark id 10 stays clear of the body's ids 0 to
    // 4.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:hdr xmlns:w=\"" +
           WordNs +
           "\"><w:p><w:pPr><w:bidi/></w:pPr><w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:t>سربرگ</w:t></w:r>"
           "<w:bookmarkStart w:id=\"10\" w:name=\"Head\"/><w:bookmarkEnd w:id=\"10\"/></w:p></w:hdr>";
}

bool isWord(const QXmlStreamReader &r, const char *local)
{
    return r.namespaceUri() == QLatin1String(WordNs) && r.name() == QLatin1String(local);
}

} // namespace

bool writePackage(const QString &path, const QList<FixtureEntry> &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const FixtureEntry &e : entries) {
        QuaZipFile file(&zip);
        // A short write counts as a failure, the same as a failed open.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(e.name)) || file.write(e.bytes) != e.bytes.size())
            return false;
        file.close();
        // Checked after close because finishing an entry can fail on its own.
        if (file.getZipError() != ZIP_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

QByteArray fixtureBody()
{
    // The literal holds non-ASCII text, so it is built as a QString and converted to UTF-8. Body
    // starts and ends between paragraphs at body level. The paragraph it encloses carries a change
    // mark and an underline, but only in its paragraph-mark properties.
    return QStringLiteral("<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"B Nazanin\" w:cs=\"B "
                          "Nazanin\"/><w:b/>"
                          "<w:sz w:val=\"28\"/><w:szCs w:val=\"28\"/><w:lang w:bidi=\"fa-IR\"/></w:rPr>"
                          "<w:t xml:space=\"preserve\">شماره: </w:t></w:r>"
                          "<w:bookmarkStart w:id=\"0\" w:name=\"Num\"/><w:bookmarkEnd w:id=\"0\"/></w:p>"
                          "<w:p><w:r><w:t>تاريخ</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"Date\"/>"
                          "<w:r><w:rPr><w:i/><w:rtl/></w:rPr><w:t>X</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
                          "<w:r><w:t>پايان</w:t></w:r></w:p>"
                          "<w:tbl><w:tr><w:tc><w:p><w:bookmarkStart w:id=\"2\" "
                          "w:name=\"Cell\"/><w:bookmarkEnd w:id=\"2\"/>"
                          "</w:p></w:tc></w:tr></w:tbl>"
                          "<w:bookmarkStart w:id=\"3\" w:name=\"Body\"/>"
                          "<w:p><w:pPr><w:rPr><w:ins w:id=\"9\" w:author=\"a\"/><w:u "
                          "w:val=\"single\"/></w:rPr></w:pPr></w:p>"
                          "<w:bookmarkEnd w:id=\"3\"/>"
                          "<w:bookmarkStart w:id=\"4\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"4\"/>")
        .toUtf8();
}

bool writeLetterTemplate(const QString &path, bool asTemplate, const QByteArray &body, int pictureBytes)
{
    // Random bytes keep compression from shrinking the picture, so pictureBytes sets the package
    // size; packageStaysWhole uses 150 KiB.
    QByteArray picture(pictureBytes, Qt::Uninitialized);
    for (char &c : picture)
        c = char(QRandomGenerator::global()->bounded(256));
    return writePackage(
        path, {{QStringLiteral("[Content_Types].xml"), contentTypes(asTemplate)},
               {QStringLiteral("_rels/.rels"), PackageRels},
               {QStringLiteral("word/document.xml"), document(body.isEmpty() ? fixtureBody() : body)},
               {QStringLiteral("word/_rels/document.xml.rels"), DocumentRels},
               {QStringLiteral("word/header1.xml"), header()},
               {QStringLiteral("word/media/image1.png"), picture}});
}

QByteArray packageEntry(const QString &path, const QString &name)
{
    QuaZip zip(path);
    // A missing package, a missing entry and an empty entry all give an empty array.
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name))
        return {};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList packageEntries(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    return zip.getFileNameList();
}

QStringList paragraphTexts(const QByteArray &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    // A stack of paragraphs being read. A paragraph joins the result when it closes, so a
    // paragraph nested inside another is listed before it.
    QList<QString> open;
    bool inText = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (isWord(r, "p"))
                open << QString();
            else if (isWord(r, "t"))
                inText = true;
            else if (isWord(r, "br") && !open.isEmpty())
                open.last() += QLatin1Char('\n');
            else if (isWord(r, "tab") && !open.isEmpty())
                open.last() += QLatin1Char('\t');
        } else if (r.isEndElement()) {
            if (isWord(r, "p"))
                out << open.takeLast();
            else if (isWord(r, "t"))
                inText = false;
        } else if (r.isCharacters() && inText && !open.isEmpty()) {
            // Only text inside w:t counts; whitespace between elements is skipped. On malformed
            // XML atEnd becomes true at the error, and the paragraphs closed so far are returned.
            open.last() += r.text();
        }
    }
    return out;
}

QStringList runProperties(const QByteArray &xml, const QString &text, QString *font)
{
    QXmlStreamReader r(xml);
    QStringList properties;
    QString runFont, runText;
    // depth counts open elements. rPrDepth is the depth of the current run's w:rPr, or -1, so only
    // its direct children are recorded: w:rPr at depth 5 records elements at depth 6. A paragraph
    // mark's w:rPr lies outside any w:r and is ignored.
    int depth = 0, rPrDepth = -1;
    bool inRun = false, inText = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (isWord(r, "r")) {
                inRun = true;
                // Each run starts over, so nothing from an earlier run leaks into the one that
                // matches.
                properties.clear();
                runFont.clear();
                runText.clear();
            } else if (inRun && isWord(r, "rPr")) {
                rPrDepth = depth;
            } else if (inRun && rPrDepth >= 0 && depth == rPrDepth + 1) {
                // Local names without prefix, in document order; the tests compare the order too.
                properties << r.name().toString();
                if (isWord(r, "rFonts"))
                    runFont =
                        r.attributes().value(QString::fromLatin1(WordNs), QStringLiteral("ascii")).toString();
            } else if (inRun && isWord(r, "t")) {
                inText = true;
            }
        } else if (r.isEndElement()) {
            if (rPrDepth == depth && isWord(r, "rPr"))
                rPrDepth = -1;
            else if (isWord(r, "t"))
                inText = false;
            else if (isWord(r, "r")) {
                inRun = false;
                // The whole run text must equal text, so a value split over several runs is never
                // found. The first matching run wins.
                if (runText == text) {
                    if (font)
                        *font = runFont;
                    return properties;
                }
            }
            // depth drops only after the end checks, so the rPr test compares against the depth it
            // recorded.
            --depth;
        } else if (r.isCharacters() && inText) {
            runText += r.text();
        }
    }
    return {};
}
