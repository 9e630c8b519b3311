#pragma once
// An outgoing letter as a Word document: the template's bookmark rows filled from the letter
// and written as a new .docx in the Letters folder. No widgets: the print command shows what
// happened.

#include "DocxDocument.h"
#include "SqlContext.h"
#include "TemplateStore.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

enum class LetterDocumentStatus {
    Made,
    LetterMissing,   // no outgoing letter of that code
    TemplateMissing, // no template row of that code
    TemplateFileMissing,
    TemplateUnreadable,
    OutputFailed,
    DatabaseFailed, // already reported
};

struct LetterDocumentResult
{
    LetterDocumentStatus status = LetterDocumentStatus::DatabaseFailed;
    QString path;   // the document made, or the template file that failed
    QString detail; // for the log
    QStringList missingBookmarks;
};

// The letter's values by lower-case column name: its own columns and the titles of what it
// refers to. What it refers to and is not there (a signatory deleted, say) reads as Null.
// False when the letter is not there or the query failed (`failed` tells which).
bool readLetterValues(const SqlContext &ctx, qint64 letterCode, QVariantMap &values, bool *failed = nullptr);

// The insertions of `rows` with the letter's `values`: each value as the database gives it
// (Null as empty), followed directly by the row's extra text.
QList<BookmarkInsertion> letterInsertions(const QList<BookmarkRow> &rows, const QVariantMap &values);

// The name a new document of letter `letterCode` made with template `templateCode` gets now:
// both codes, the date (Solar Hijri) and the time.
QString letterDocumentName(qint64 letterCode, qint64 templateCode);

// Makes the document of letter `letterCode` with template `templateCode` in lettersFolder().
LetterDocumentResult makeLetterDocument(const SqlContext &ctx, qint64 letterCode, qint64 templateCode);
