#pragma once
// Reading and saving a letter template: its D_Word row and its bookmark rows in D_Word_S. No
// widgets: the template window, the letter documents and the tests share it.

#include "SqlContext.h"

#include <QList>
#include <QString>

// One bookmark row: which field of the letter goes to the bookmark, before (0) or after (1)
// it, followed by the extra text.
struct BookmarkRow
{
    QString bookmark;  // BokkMark
    int position = 0;  // After
    int field = 0;     // Noe, an index of the field catalogue
    QString extraText; // Matn

    bool operator==(const BookmarkRow &) const = default;
};

struct TemplateRecord
{
    qint64 code = 0;     // ID_D_Word
    QString title;       // Name_D_Word
    QString fileName;    // Dir_D_Word, a file in the Template folder
    QString description; // Matn_D_Word
};

enum class TemplateRead { Found, Missing, Failed };

// The template `code` and its bookmark rows in the order they were stored. Failed has been
// reported.
TemplateRead readTemplate(const SqlContext &ctx, qint64 code, TemplateRecord &record,
                          QList<BookmarkRow> &rows);
// Only the bookmark rows (none when the template has none).
bool readBookmarkRows(const SqlContext &ctx, qint64 code, QList<BookmarkRow> &rows);

struct TemplateSaveResult
{
    bool ok = false;
    qint64 code = 0;        // the code saved under
    bool codeMoved = false; // the proposed code was taken meanwhile: the next free one
};

// Saves `record` (a new row when `oldCode` is 0 or gone, otherwise that row, its code changed
// when the record's differs) and makes its bookmark rows those of `rows`, in one transaction:
// all of it or nothing. Stored rows are overwritten in their order, further ones added and
// those left over deleted, so the first rows keep their keys. When `codeProposed` and the
// code is taken by another template meanwhile, the next free code is used. Failures are
// reported (a code typed that is taken as a duplicate).
TemplateSaveResult saveTemplate(const SqlContext &ctx, qint64 oldCode, const TemplateRecord &record,
                                const QList<BookmarkRow> &rows, bool codeProposed);

// The next free template code.
qint64 proposedTemplateCode(const SqlContext &ctx);
