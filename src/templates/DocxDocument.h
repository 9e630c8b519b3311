#pragma once
// A Word (.docx or .dotx) package read and written as a zip of XML parts: the names of its
// bookmarks, and a new document with texts put in at its bookmarks. The XML is streamed
// (QXmlStreamReader/Writer) token by token and written back with the names exactly as read;
// nothing is searched for in the XML text. The template package itself is never written.

#include <QList>
#include <QString>
#include <QStringList>

// One text to put in at a bookmark: position 0 at the start of the bookmark's range, 1 at its
// end (any other position puts in nothing). The range grows with what is put in, as a word
// processor's insert-before and insert-after make it: a second text at the start stands
// before the first, a second text at the end after it. Line breaks in the text become line
// breaks in the document, tabs tabs.
struct BookmarkInsertion
{
    QString bookmark;
    int position = 1;
    QString text;
};

enum class DocxStatus {
    Made,
    TemplateMissing,    // no such file
    TemplateUnreadable, // not a zip of a Word document, or a part that is not well-formed XML
    OutputFailed,       // the new file could not be written
};

struct DocxResult
{
    DocxStatus status = DocxStatus::TemplateUnreadable;
    // Where the document was written (Made).
    QString path;
    // What went wrong, for the log (English, technical).
    QString detail;
    // Bookmarks of the insertions that the document lacks (or where no text can stand), each
    // once, in the order of the insertions.
    QStringList missingBookmarks;
};

// The names of the bookmarks of the document, its headers and its footers, each once, in
// that order; the word processor's hidden ones (beginning with "_") left out. An empty list
// and `error` set when the file cannot be read as a Word document.
QStringList docxBookmarkNames(const QString &path, QString *error = nullptr);

// Writes the document made from `templatePath` with `insertions` under `outputPath`, or,
// when a file of that name is there, under the same name with "-2", "-3", ... before its
// extension: an existing file is never replaced. It is written beside its final name and
// moved there only when complete. A .dotx template gives a document (.docx) all the same.
DocxResult fillDocxTemplate(const QString &templatePath, const QString &outputPath,
                            const QList<BookmarkInsertion> &insertions);

// Whether `path` is a complete zip package (every entry's checksum right) whose XML parts
// all read without an error; the first problem in `error`.
bool docxPackageIsValid(const QString &path, QString *error = nullptr);
