/*
 * Reads and fills Word packages (zipped .docx and .dotx) through QuaZip: it lists bookmark names,
 * writes text at bookmarks into a new file, and checks that a package can be read. Each XML part
 * is parsed into a flat list of tokens whose start and end indices point at one another.
 * Insertions are built as lists of tokens keyed by the index of the token they go before, and the
 * part is written back with those lists spliced in. [Content_Types].xml decides which entries are
 * the main part and the headers and footers, and only those are searched for w:bookmarkStart.
 * Filling changes every part in memory first, then writes the whole package to a temporary file in
 * the output folder and renames it to the first free numbered name.
 */
#include "DocxDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <quazipnewinfo.h>

namespace {

// Both the transitional and the strict WordprocessingML namespaces count as Word, for elements and
// for attribute lookups alike.
const QString WordNamespace = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString StrictWordNamespace = QStringLiteral("http://purl.oclc.org/ooxml/wordprocessingml/main");
const QString ContentTypesPart = QStringLiteral("[Content_Types].xml");
// readPackage treats a package as a template only when its main part has exactly this type;
// contentTypesAsDocument swaps it for the document type below.
const QString TemplateMainType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
const QString DocumentMainType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");

// One token of a part as the reader gave it. Elements keep their qualified name, their
// attributes and their namespace declarations as written, so that writing them again gives
// the same names.
struct Token
{
    QXmlStreamReader::TokenType type = QXmlStreamReader::NoToken;
    QString qualifiedName;
    QString localName;
    bool word = false; // an element of WordprocessingML
    QXmlStreamAttributes attributes;
    QXmlStreamNamespaceDeclarations namespaces;
    QString text; // characters, comment, DTD; a processing instruction's target
    QString data; // a processing instruction's data
    bool cdata = false;
    int match = -1;     // a start's end, an end's start
    int paragraph = -1; // a start's nearest enclosing w:p
};

// A parsed part whose token indices are stable addresses, used by match, paragraph and the
// insertion keys of writePart; the XML declaration is kept apart in these fields and written again
// from them.
struct XmlPart
{
    bool declaration = false;
    QString version;
    bool standalone = false;
    QList<Token> tokens;
};

// Fills `part` in document order, skipping the declaration (kept in the part's fields), the end of
// the document and invalid tokens. A stack of open start indices links each end to its start both
// ways. It also gives each start the index of its nearest enclosing w:p: the parent itself when
// the parent is one, otherwise the parent's own value. On a read error the message gets the
// reader's line and column and false is returned, with the tokens read so far left in `part`.
bool parsePart(const QByteArray &bytes, XmlPart &part, QString *error)
{
    QXmlStreamReader reader(bytes);
    QList<int> open;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType type = reader.readNext();
        Token t;
        t.type = type;
        switch (type) {
        case QXmlStreamReader::StartDocument:
            part.declaration = true;
            part.version = reader.documentVersion().toString();
            part.standalone = reader.isStandaloneDocument();
            continue;
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::Invalid:
            continue;
        case QXmlStreamReader::StartElement: {
            t.qualifiedName = reader.qualifiedName().toString();
            t.localName = reader.name().toString();
            const QStringView ns = reader.namespaceUri();
            t.word = ns == WordNamespace || ns == StrictWordNamespace;
            t.attributes = reader.attributes();
            t.namespaces = reader.namespaceDeclarations();
            if (!open.isEmpty()) {
                const Token &parent = part.tokens.at(open.last());
                t.paragraph =
                    parent.word && parent.localName == QLatin1String("p") ? open.last() : parent.paragraph;
            }
            // The index is pushed only after the paragraph is worked out, so a w:p start never
            // counts itself as its own paragraph.
            open << int(part.tokens.size());
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (open.isEmpty())
                break;
            t.qualifiedName = reader.qualifiedName().toString();
            t.match = open.takeLast();
            // The start learns its end's index, which is the position this end token is about to
            // take.
            part.tokens[t.match].match = int(part.tokens.size());
            break;
        }
        case QXmlStreamReader::Characters:
            t.text = reader.text().toString();
            // Kept so that a CDATA section is written back as CDATA and not as escaped text.
            t.cdata = reader.isCDATA();
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::DTD:
            t.text = reader.text().toString();
            break;
        case QXmlStreamReader::EntityReference:
            t.text = reader.name().toString();
            break;
        case QXmlStreamReader::ProcessingInstruction:
            t.text = reader.processingInstructionTarget().toString();
            t.data = reader.processingInstructionData().toString();
            break;
        }
        part.tokens << t;
    }
    if (reader.hasError()) {
        if (error)
            *error = QStringLiteral("%1 (line %2, column %3)")
                         .arg(reader.errorString())
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber());
        return false;
    }
    return true;
}

// Writes one token back. An end token carries no name: the writer closes whatever element it
// opened last, so starts and ends in any inserted token list must balance.
void writeToken(QXmlStreamWriter &w, const Token &t)
{
    switch (t.type) {
    case QXmlStreamReader::StartElement:
        w.writeStartElement(t.qualifiedName);
        // Declarations and attributes by the names they were read with: no prefix of the
        // writer's own making.
        for (const QXmlStreamNamespaceDeclaration &d : t.namespaces)
            w.writeAttribute(d.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                  : QStringLiteral("xmlns:") + d.prefix().toString(),
                             d.namespaceUri().toString());
        for (const QXmlStreamAttribute &a : t.attributes)
            w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        break;
    case QXmlStreamReader::EndElement:
        w.writeEndElement();
        break;
    case QXmlStreamReader::Characters:
        if (t.cdata)
            w.writeCDATA(t.text);
        else
            w.writeCharacters(t.text);
        break;
    case QXmlStreamReader::Comment:
        w.writeComment(t.text);
        break;
    case QXmlStreamReader::DTD:
        w.writeDTD(t.text);
        break;
    case QXmlStreamReader::EntityReference:
        w.writeEntityReference(t.text);
        break;
    case QXmlStreamReader::ProcessingInstruction:
        w.writeProcessingInstruction(t.text, t.data);
        break;
    default:
        break;
    }
}

// The part written again, with `inserted[i]` written before token i (the key past the last
// token: at the end).
QByteArray writePart(const XmlPart &part, const QHash<int, QList<Token>> &inserted = {})
{
    QByteArray out;
    // 24 bytes per token is only a first size for the buffer; it grows as needed.
    out.reserve(int(part.tokens.size()) * 24);
    QXmlStreamWriter w(&out);
    // The declaration is written only when the source had one; an empty version falls back to 1.0,
    // and standalone is written only when it was yes.
    if (part.declaration) {
        if (part.standalone)
            w.writeStartDocument(part.version.isEmpty() ? QStringLiteral("1.0") : part.version, true);
        else
            w.writeStartDocument(part.version.isEmpty() ? QStringLiteral("1.0") : part.version);
    }
    // The loop runs one past the last token so that insertions keyed by the token count are
    // written after everything else.
    for (int i = 0; i <= part.tokens.size(); ++i) {
        if (auto it = inserted.constFind(i); it != inserted.cend())
            for (const Token &t : *it)
                writeToken(w, t);
        if (i < part.tokens.size())
            writeToken(w, part.tokens.at(i));
    }
    // writeEndDocument also closes any element still left open.
    if (part.declaration)
        w.writeEndDocument();
    return out;
}

// The value of the attribute with this local name in either Word namespace; an empty string when
// there is none.
QString wordAttribute(const Token &t, QLatin1String local)
{
    for (const QXmlStreamAttribute &a : t.attributes)
        if (a.name() == local &&
            (a.namespaceUri() == WordNamespace || a.namespaceUri() == StrictWordNamespace))
            return a.value().toString();
    return QString();
}

bool isWordElement(const Token &t, QLatin1String local)
{
    return t.type == QXmlStreamReader::StartElement && t.word && t.localName == local;
}

// The first child element of the start `index` when it is the Word element `local`; -1 otherwise.
int firstChildIf(const XmlPart &part, int index, QLatin1String local)
{
    const Token &parent = part.tokens.at(index);
    // Text, comments and similar tokens before the first child are passed over, and the first
    // start or end element decides. Bounding the loop by the parent's match keeps the search
    // inside the parent.
    for (int j = index + 1; j < parent.match; ++j) {
        const Token &t = part.tokens.at(j);
        if (t.type == QXmlStreamReader::StartElement)
            return isWordElement(t, local) ? j : -1;
        if (t.type == QXmlStreamReader::EndElement)
            return -1;
    }
    return -1;
}

// The run properties of the paragraph mark: w:pPr/w:rPr.
int paragraphMarkProperties(const XmlPart &part, int paragraph)
{
    // pPr has to be the paragraph's first child element, and rPr a direct child of pPr, found by
    // jumping over each other child's subtree.
    const int pPr = firstChildIf(part, paragraph, QLatin1String("pPr"));
    if (pPr < 0)
        return -1;
    for (int j = pPr + 1; j < part.tokens.at(pPr).match; ++j) {
        const Token &t = part.tokens.at(j);
        if (t.type != QXmlStreamReader::StartElement)
            continue;
        if (isWordElement(t, QLatin1String("rPr")))
            return j;
        j = t.match; // its children are not the paragraph's
    }
    return -1;
}

// The run properties that text put in at `at` of `paragraph` takes: those of the run after
// it (forward) or before it, the other direction next, and the paragraph mark's last.
int formattingAt(const XmlPart &part, int paragraph, int at, bool forward)
{
    // Example: inserting at the start of a paragraph whose first run has a bold rPr, with forward
    // true, returns that rPr. With no run in the paragraph at all, the paragraph mark's rPr (or
    // -1) is used.
    const int end = part.tokens.at(paragraph).match;
    // Only runs whose nearest paragraph is this one count, so runs of paragraphs nested inside it
    // are not taken.
    auto runOf = [&](int j) {
        return isWordElement(part.tokens.at(j), QLatin1String("r")) &&
               part.tokens.at(j).paragraph == paragraph;
    };
    auto after = [&]() -> int {
        for (int j = at; j < end; ++j)
            if (runOf(j))
                return j;
        return -1;
    };
    auto before = [&]() -> int {
        // Scans backward from just before `at`, bounded by the paragraph's end, and stops above
        // the paragraph's own start.
        for (int j = std::min(at, end) - 1; j > paragraph; --j)
            if (part.tokens.at(j).type == QXmlStreamReader::StartElement && runOf(j))
                return j;
        return -1;
    };
    int run = forward ? after() : before();
    if (run < 0)
        run = forward ? before() : after();
    if (run >= 0)
        if (const int rPr = firstChildIf(part, run, QLatin1String("rPr")); rPr >= 0)
            return rPr;
    // A run found without rPr means plain formatting, so -1; the paragraph mark is consulted only
    // when the paragraph has no run on either side.
    return run >= 0 ? -1 : paragraphMarkProperties(part, paragraph);
}

// A new Word element under the caller's prefix, which is the bookmark's own prefix. No namespace
// declaration is added, so the prefix must already be in scope where the token is written.
Token startToken(const QString &prefix, const QString &local)
{
    Token t;
    t.type = QXmlStreamReader::StartElement;
    t.qualifiedName = prefix.isEmpty() ? local : prefix + QLatin1Char(':') + local;
    t.localName = local;
    t.word = true;
    return t;
}

Token endToken()
{
    Token t;
    t.type = QXmlStreamReader::EndElement;
    return t;
}

void appendEmptyElement(QList<Token> &out, const QString &prefix, const QString &local)
{
    out << startToken(prefix, local) << endToken();
}

// Copies the run properties `rPr` (or none: -1) marked right-to-left. What marks a change
// (tracked formatting, the paragraph mark's insertions and deletions) is not the text's.
void appendRunProperties(const XmlPart &part, int rPr, const QString &prefix, QList<Token> &out)
{
    // An existing w:rtl is dropped so that the one added below is the only one.
    static const QSet<QString> dropped{QStringLiteral("rtl"),      QStringLiteral("rPrChange"),
                                       QStringLiteral("ins"),      QStringLiteral("del"),
                                       QStringLiteral("moveFrom"), QStringLiteral("moveTo")};
    // The children that follow w:rtl in the schema's order.
    static const QSet<QString> afterRtl{QStringLiteral("cs"),         QStringLiteral("em"),
                                        QStringLiteral("lang"),       QStringLiteral("eastAsianLayout"),
                                        QStringLiteral("specVanish"), QStringLiteral("oMath")};
    // With no source properties the run gets just an rPr holding an empty rtl element.
    if (rPr < 0) {
        out << startToken(prefix, QStringLiteral("rPr"));
        appendEmptyElement(out, prefix, QStringLiteral("rtl"));
        out << endToken();
        return;
    }
    const Token &properties = part.tokens.at(rPr);
    Token start = startToken(prefix, QStringLiteral("rPr"));
    // The copied rPr keeps the source's qualified name but none of its attributes.
    start.qualifiedName = properties.qualifiedName;
    out << start;
    bool rtl = false;
    for (int j = rPr + 1; j < properties.match; ++j) {
        const Token &t = part.tokens.at(j);
        if (t.type != QXmlStreamReader::StartElement)
            continue;
        const int end = t.match;
        if (!(t.word && dropped.contains(t.localName))) {
            // w:rtl goes in just before the first child that the schema orders after it, such as
            // w:lang; if no such child is met, it is appended at the end.
            if (!rtl && t.word && afterRtl.contains(t.localName)) {
                appendEmptyElement(out, prefix, QStringLiteral("rtl"));
                rtl = true;
            }
            // The child's whole subtree is copied, its end token included. match is cleared
            // because the copies sit in another list, where the source indices mean nothing.
            for (int k = j; k <= end; ++k) {
                Token copy = part.tokens.at(k);
                copy.match = -1;
                out << copy;
            }
        }
        j = end;
    }
    if (!rtl)
        appendEmptyElement(out, prefix, QStringLiteral("rtl"));
    out << endToken();
}

// What XML 1.0 cannot carry (control characters, lone surrogates) left out.
QString xmlSafe(const QString &text)
{
    // Example: a U+0001 between two letters is dropped, and so is a high surrogate not followed by
    // a low one, while a complete pair is copied as two units. Tab, line feed and carriage return
    // are kept for appendRun to turn into w:tab and w:br.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
                   (u >= 0xE000 && u <= 0xFFFD)) {
            out += c;
        }
    }
    return out;
}

// One run of `text` with the run properties `rPr`: w:br at each line break, w:tab at each tab.
void appendRun(const XmlPart &part, int rPr, const QString &prefix, const QString &text, QList<Token> &out)
{
    QString clean = xmlSafe(text);
    // Carriage returns are unified first, so CRLF gives one break and not two.
    clean.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out << startToken(prefix, QStringLiteral("r"));
    appendRunProperties(part, rPr, prefix, out);
    // Example: the text A, tab, B, newline, C gives t(A), tab, t(B), br, t(C). Empty pieces write
    // no w:t, so a leading tab or an empty line still yields its w:tab or w:br.
    const QStringList lines = clean.split(QLatin1Char('\n'));
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (l > 0)
            appendEmptyElement(out, prefix, QStringLiteral("br"));
        const QStringList pieces = lines.at(l).split(QLatin1Char('\t'));
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            if (p > 0)
                appendEmptyElement(out, prefix, QStringLiteral("tab"));
            if (pieces.at(p).isEmpty())
                continue;
            Token t = startToken(prefix, QStringLiteral("t"));
            // xml:space set to preserve keeps the piece's leading and trailing spaces when the
            // document is read.
            t.attributes.append(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            Token chars;
            chars.type = QXmlStreamReader::Characters;
            chars.text = pieces.at(p);
            out << t << chars << endToken();
        }
    }
    out << endToken();
}

QString prefixOf(const Token &t)
{
    // The part of the qualified name before the colon; empty when the name has no prefix.
    const qsizetype colon = t.qualifiedName.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : t.qualifiedName.left(colon);
}

// Puts the insertions into one part; the bookmarks met (lower case) are added to `found`.
// False when nothing changed.
bool fillPart(XmlPart &part, const QList<BookmarkInsertion> &insertions, QSet<QString> &found,
              QSet<QString> &unplaced, QByteArray &out)
{
    // A list of tokens to splice in before token `at`; `order` breaks ties between placements at
    // the same token.
    struct Placement
    {
        int at;
        int order;
        QList<Token> tokens;
    };
    QList<Placement> placements;
    // The start tokens of bookmarkEnd elements, by w:id; when an id appears twice, the later index
    // is kept.
    QHash<QString, int> endById;
    for (int i = 0; i < part.tokens.size(); ++i)
        if (isWordElement(part.tokens.at(i), QLatin1String("bookmarkEnd")))
            endById.insert(wordAttribute(part.tokens.at(i), QLatin1String("id")), i);

    int order = 0;
    for (int s = 0; s < part.tokens.size(); ++s) {
        const Token &start = part.tokens.at(s);
        if (!isWordElement(start, QLatin1String("bookmarkStart")))
            continue;
        // Names compare in lower case, so Intro and INTRO fill the same mark.
        const QString name = wordAttribute(start, QLatin1String("name")).toLower();
        QStringList before, after;
        for (const BookmarkInsertion &ins : insertions) {
            if (ins.bookmark.toLower() != name)
                continue;
            // Found is recorded even for empty text, so an empty insertion still counts its
            // bookmark as present.
            found.insert(name);
            if (ins.text.isEmpty())
                continue;
            // Position 0 texts are prepended and position 1 texts appended: insertions A then B at
            // position 0 come out as B, A at the range's start, and at position 1 as A, B at its
            // end. Any other position is ignored.
            if (ins.position == 0)
                before.prepend(ins.text);
            else if (ins.position == 1)
                after.append(ins.text);
        }
        if (before.isEmpty() && after.isEmpty())
            continue;
        const QString prefix = prefixOf(start);
        // The end mark is looked up by the start's w:id.
        const int e = endById.value(wordAttribute(start, QLatin1String("id")), start.match);

        // Where the range begins and ends in running text: beside the bookmark's marks when
        // they stand in a paragraph, otherwise at the start of the next paragraph and at the
        // end of the last one before the range ends.
        int beginParagraph = start.paragraph, beginAt = start.match + 1;
        // The start mark stands outside any paragraph: the text goes into the first w:p after it,
        // past that paragraph's pPr when it has one.
        if (beginParagraph < 0) {
            beginAt = -1;
            for (int j = s + 1; j < part.tokens.size(); ++j)
                if (isWordElement(part.tokens.at(j), QLatin1String("p"))) {
                    beginParagraph = j;
                    const int pPr = firstChildIf(part, j, QLatin1String("pPr"));
                    beginAt = pPr >= 0 ? part.tokens.at(pPr).match + 1 : j + 1;
                    break;
                }
        }
        // endAt is the end mark's own token, so the text is placed just before it, inside the
        // range.
        int endParagraph = part.tokens.at(e).paragraph, endAt = e;
        if (endParagraph < 0) {
            endAt = -1;
            // Searches backward for the nearest closing w:p; inserting before that end token puts
            // the text at the end of that paragraph.
            for (int j = e - 1; j >= 0; --j) {
                const Token &t = part.tokens.at(j);
                if (t.type == QXmlStreamReader::EndElement &&
                    isWordElement(part.tokens.at(t.match), QLatin1String("p"))) {
                    endParagraph = t.match;
                    endAt = j;
                    break;
                }
            }
        }

        // With no paragraph to hold them, the texts are not written and the name is reported as
        // unplaced.
        if (!before.isEmpty()) {
            if (beginAt < 0) {
                unplaced.insert(name);
            } else {
                Placement p{beginAt, order, {}};
                // Text at the range's start takes the formatting of the run after it; text at its
                // end, below, takes the formatting of the run before it.
                const int rPr = formattingAt(part, beginParagraph, beginAt, true);
                for (const QString &text : before)
                    appendRun(part, rPr, prefix, text, p.tokens);
                placements << p;
            }
        }
        if (!after.isEmpty()) {
            if (endAt < 0) {
                unplaced.insert(name);
            } else {
                // order+1 keeps after-texts behind before-texts at the same token. Example: an
                // empty range whose marks are adjacent puts both lists at one index, and the
                // start's texts come first.
                Placement p{endAt, order + 1, {}};
                const int rPr = formattingAt(part, endParagraph, endAt, false);
                for (const QString &text : after)
                    appendRun(part, rPr, prefix, text, p.tokens);
                placements << p;
            }
        }
        // Each bookmark that has text takes two order slots, so at a shared position an earlier
        // bookmark's texts come first.
        order += 2;
    }
    // With nothing to place, `out` is left untouched and the caller keeps the entry as stored.
    if (placements.isEmpty())
        return false;
    std::stable_sort(placements.begin(), placements.end(), [](const Placement &a, const Placement &b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    QHash<int, QList<Token>> inserted;
    // Placements at one index are joined in sorted order into one list for writePart.
    for (const Placement &p : placements)
        inserted[p.at] += p.tokens;
    out = writePart(part, inserted);
    return true;
}

enum class PartKind { Other, Main, HeaderFooter };

struct Package
{
    QHash<QString, QString> contentTypes; // part name (lower case, no leading "/") -> type
    QString mainPart;                     // as the zip names it
    QStringList headerFooterParts;
    bool isTemplate = false;
};

bool readEntry(QuaZip &zip, const QString &name, QByteArray &bytes, QString *error)
{
    // Selects the entry by name and reads it whole.
    if (!zip.setCurrentFile(name)) {
        if (error)
            *error = QStringLiteral("no entry %1").arg(name);
        return false;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open entry %1 (%2)").arg(name).arg(file.getZipError());
        return false;
    }
    bytes = file.readAll();
    file.close();
    // The zip error is checked after close, so that a fault reported only on closing, such as a
    // checksum mismatch, still fails the read.
    if (file.getZipError() != UNZ_OK) {
        if (error)
            *error = QStringLiteral("entry %1 is damaged (%2)").arg(name).arg(file.getZipError());
        return false;
    }
    return true;
}

// What kind of part each entry is, from [Content_Types].xml.
bool readPackage(QuaZip &zip, Package &package, QString *error)
{
    QByteArray bytes;
    if (!readEntry(zip, ContentTypesPart, bytes, error))
        return false;
    XmlPart types;
    if (!parsePart(bytes, types, error))
        return false;
    // Only Override elements are read. Types given by Default for an extension are not looked at,
    // so the main part and the headers and footers need overrides to be found.
    for (const Token &t : std::as_const(types.tokens))
        if (t.type == QXmlStreamReader::StartElement && t.localName == QLatin1String("Override")) {
            QString name = t.attributes.value(QStringLiteral("PartName")).toString().toLower();
            if (name.startsWith(QLatin1Char('/')))
                name.remove(0, 1);
            package.contentTypes.insert(name, t.attributes.value(QStringLiteral("ContentType")).toString());
        }
    // Zip entries are matched in lower case against the normalized part names; when several
    // entries have a main type, the last one listed wins.
    for (const QString &entry : zip.getFileNameList()) {
        const QString type = package.contentTypes.value(entry.toLower());
        if (type.endsWith(QLatin1String(".main+xml")) && type.contains(QLatin1String("wordprocessingml"))) {
            package.mainPart = entry;
            package.isTemplate = type == TemplateMainType;
        } else if (type.endsWith(QLatin1String("wordprocessingml.header+xml")) ||
                   type.endsWith(QLatin1String("wordprocessingml.footer+xml"))) {
            package.headerFooterParts << entry;
        }
    }
    if (package.mainPart.isEmpty()) {
        if (error)
            *error = QStringLiteral("no WordprocessingML main part");
        return false;
    }
    return true;
}

// A .dotx's main part declared as a document's, so that the new file is a .docx.
QByteArray contentTypesAsDocument(const QByteArray &bytes, QString *error, bool *ok)
{
    XmlPart types;
    *ok = parsePart(bytes, types, error);
    if (!*ok)
        return {};
    // Every element whose ContentType is the template type gets the document type, and its other
    // attributes keep their names, values and order. The part is written again from its tokens
    // even when nothing matched.
    for (Token &t : types.tokens) {
        if (t.type != QXmlStreamReader::StartElement ||
            t.attributes.value(QStringLiteral("ContentType")) != TemplateMainType)
            continue;
        QXmlStreamAttributes changed;
        for (const QXmlStreamAttribute &a : std::as_const(t.attributes))
            changed.append(a.qualifiedName().toString(), a.name() == QLatin1String("ContentType")
                                                             ? DocumentMainType
                                                             : a.value().toString());
        t.attributes = changed;
    }
    return writePart(types);
}

QString numberedName(const QString &path, int n)
{
    // Example: /out/letter.docx with n=2 gives /out/letter-2.docx, and /out/letter gives
    // /out/letter-2. Only the last suffix moves, so a.b.docx gives a.b-2.docx.
    if (n <= 1)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = path.left(path.size() - suffix.size());
    return QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix);
}

} // namespace

// Lists the bookmark names of the main part, then of the headers and footers in zip order, each
// name once in its first spelling, compared in lower case. Names that are empty or start with an
// underscore are left out. Any entry that cannot be read or parsed gives an empty list with
// `error` set.
QStringList docxBookmarkNames(const QString &path, QString *error)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        if (error)
            *error = QStringLiteral("not a zip package (%1)").arg(zip.getZipError());
        return {};
    }
    Package package;
    if (!readPackage(zip, package, error))
        return {};
    QStringList names;
    QSet<QString> seen;
    for (const QString &entry : QStringList{package.mainPart} + package.headerFooterParts) {
        QByteArray bytes;
        XmlPart part;
        if (!readEntry(zip, entry, bytes, error) || !parsePart(bytes, part, error))
            return {};
        for (const Token &t : std::as_const(part.tokens))
            if (isWordElement(t, QLatin1String("bookmarkStart"))) {
                const QString name = wordAttribute(t, QLatin1String("name"));
                if (!name.isEmpty() && !name.startsWith(QLatin1Char('_')) && !seen.contains(name.toLower())) {
                    seen.insert(name.toLower());
                    names << name;
                }
            }
    }
    return names;
}

// Writes the template, with the insertions put in, to `outputPath` or to its first free numbered
// variant, and reports the bookmarks it could not fill. Failures before the output stage leave
// status as a new DocxResult has it and set detail; from the output stage on they report
// OutputFailed.
DocxResult fillDocxTemplate(const QString &templatePath, const QString &outputPath,
                            const QList<BookmarkInsertion> &insertions)
{
    DocxResult result;
    if (!QFileInfo(templatePath).isFile()) {
        result.status = DocxStatus::TemplateMissing;
        result.detail = QStringLiteral("no file %1").arg(templatePath);
        return result;
    }
    QuaZip in(templatePath);
    if (!in.open(QuaZip::mdUnzip)) {
        result.detail = QStringLiteral("not a zip package (%1)").arg(in.getZipError());
        return result;
    }
    Package package;
    if (!readPackage(in, package, &result.detail))
        return result;

    // Every part changed in memory first: a template that cannot be read leaves no file behind.
    QHash<QString, QByteArray> changed;
    QSet<QString> found, unplaced;
    for (const QString &entry : QStringList{package.mainPart} + package.headerFooterParts) {
        QByteArray bytes;
        XmlPart part;
        if (!readEntry(in, entry, bytes, &result.detail) || !parsePart(bytes, part, &result.detail)) {
            // The entry's name is put in front of the reader's message.
            result.detail = entry + QStringLiteral(": ") + result.detail;
            return result;
        }
        QByteArray filled;
        if (fillPart(part, insertions, found, unplaced, filled))
            changed.insert(entry, filled);
    }
    // For a template the content types are rewritten so that the new file opens as a document.
    if (package.isTemplate) {
        QByteArray bytes;
        bool ok = false;
        if (!readEntry(in, ContentTypesPart, bytes, &result.detail))
            return result;
        const QByteArray types = contentTypesAsDocument(bytes, &result.detail, &ok);
        if (!ok)
            return result;
        changed.insert(ContentTypesPart, types);
    }
    QSet<QString> listed;
    // A bookmark is reported once, in its first spelling, when no part had it or when some
    // occurrence had no paragraph to take its text; a name left unplaced in one part is reported
    // even if it was placed in another.
    for (const BookmarkInsertion &ins : insertions) {
        const QString key = ins.bookmark.toLower();
        if ((!found.contains(key) || unplaced.contains(key)) && !listed.contains(key)) {
            listed.insert(key);
            result.missingBookmarks << ins.bookmark;
        }
    }

    result.status = DocxStatus::OutputFailed;
    const QFileInfo target(outputPath);
    if (!QDir().mkpath(target.absolutePath())) {
        result.detail = QStringLiteral("cannot make the folder %1").arg(target.absolutePath());
        return result;
    }
    // Made in the target folder so that the final rename stays within that folder; the file is
    // opened and closed only to claim a unique name, which QuaZip then creates afresh.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.letter-XXXXXX.part"));
    if (!temporary.open()) {
        result.detail =
            QStringLiteral("cannot write in %1: %2").arg(target.absolutePath(), temporary.errorString());
        return result;
    }
    temporary.close();
    const QString partial = temporary.fileName();

    bool written = true;
    {
        QuaZip out(partial);
        if (!out.open(QuaZip::mdCreate)) {
            result.detail = QStringLiteral("cannot create %1 (%2)").arg(partial).arg(out.getZipError());
            return result;
        }
        // Entries in the template's order; those not changed are copied as they are stored.
        for (bool more = in.goToFirstFile(); more && written; more = in.goToNextFile()) {
            QuaZipFileInfo64 info;
            in.getCurrentFileInfo(&info);
            QuaZipFile source(&in);
            QuaZipFile sink(&out);
            // The new entry takes the source entry's header information, its name included.
            QuaZipNewInfo newInfo(info);
            // Changed entries are compressed again from their new bytes, with the size set from
            // them.
            if (auto it = changed.constFind(info.name); it != changed.cend()) {
                newInfo.uncompressedSize = quint64(it->size());
                written = sink.open(QIODevice::WriteOnly, newInfo) && sink.write(*it) == it->size();
                sink.close();
            } else {
                int method = 0, level = 0;
                // Raw mode: the stored bytes are read and written with the old method, level and
                // CRC, so nothing is inflated or compressed again.
                written = source.open(QIODevice::ReadOnly, &method, &level, true);
                const QByteArray raw = written ? source.readAll() : QByteArray();
                source.close();
                written = written &&
                          sink.open(QIODevice::WriteOnly, newInfo, nullptr, info.crc, method, level, true) &&
                          sink.write(raw) == raw.size();
                sink.close();
            }
            // The first failure ends the loop through `written` and leaves its detail.
            written = written && sink.getZipError() == ZIP_OK;
            if (!written)
                result.detail =
                    QStringLiteral("cannot write entry %1 (%2)").arg(info.name).arg(sink.getZipError());
        }
        out.close();
        // Closing writes the zip's central directory; an error there also discards the file.
        if (written && out.getZipError() != ZIP_OK) {
            written = false;
            result.detail = QStringLiteral("cannot finish %1 (%2)").arg(partial).arg(out.getZipError());
        }
    }
    if (!written) {
        QFile::remove(partial);
        return result;
    }
    // QFile::rename never replaces a file: a name taken meanwhile moves on to the next.
    for (int n = 1; n <= 1000; ++n) {
        // Example: with letter.docx and letter-2.docx already present, n=1 and n=2 are skipped and
        // letter-3.docx is taken; at most 1000 names are tried.
        const QString name = numberedName(target.absoluteFilePath(), n);
        if (QFileInfo::exists(name))
            continue;
        if (QFile::rename(partial, name)) {
            result.status = DocxStatus::Made;
            result.path = name;
            return result;
        }
    }
    // When all 1000 names fail, the partial file is removed.
    QFile::remove(partial);
    result.detail = QStringLiteral("cannot move the document to %1").arg(target.absoluteFilePath());
    return result;
}

// Passes when the file opens as a zip and has entries, when every entry reads through without a
// zip error, when each .xml or .rels entry parses, and when the content types name a
// WordprocessingML main part.
bool docxPackageIsValid(const QString &path, QString *error)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        if (error)
            *error = QStringLiteral("not a zip package (%1)").arg(zip.getZipError());
        return false;
    }
    const QStringList entries = zip.getFileNameList();
    if (entries.isEmpty()) {
        if (error)
            *error = QStringLiteral("an empty package");
        return false;
    }
    for (const QString &entry : entries) {
        QByteArray bytes;
        if (!readEntry(zip, entry, bytes, error))
            return false;
        if (entry.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
            entry.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive)) {
            XmlPart part;
            if (!parsePart(bytes, part, error)) {
                if (error)
                    *error = entry + QStringLiteral(": ") + *error;
                return false;
            }
        }
    }
    Package package;
    return readPackage(zip, package, error);
}
