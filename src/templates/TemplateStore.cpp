/*
 * Reads and saves a letter template as one D_Word row plus its bookmark rows in D_Word_S.
 * readTemplate fetches the D_Word row and then calls readBookmarkRows, which lists the rows in
 * ID_WS order. saveTemplate does all its work inside one writing Transaction; on PostgreSQL it
 * also locks D_Word. It then inserts, updates or re-codes the template row and rewrites the
 * bookmark rows by position. Every failure returns before commit, with ok still false.
 */
#include "TemplateStore.h"

#include "DataAccess.h"
#include "Recordset.h"
#include "Transaction.h"

namespace {

const QString SaveProcedure = QStringLiteral("S_Data");

bool templateExists(const SqlContext &ctx, qint64 code)
{
    return queryValue(ctx, QStringLiteral("SELECT 1 FROM D_Word WHERE ID_D_Word = ?"), {code}).isValid();
}

// Other writers of D_Word wait until this transaction ends (SQLite's write transaction is
// already the only one).
bool lockTemplates(const SqlContext &ctx)
{
    // Only the Psql engine takes an explicit table lock; any other engine goes on without running
    // a command.
    if (ctx.dialect().engine() != Engine::Psql)
        return true;
    return execCommand(ctx, QStringLiteral("LOCK TABLE D_Word IN SHARE ROW EXCLUSIVE MODE"));
}

} // namespace

bool readBookmarkRows(const SqlContext &ctx, qint64 code, QList<BookmarkRow> &rows)
{
    // The list is emptied first, so a failed open leaves no rows from an earlier call.
    rows.clear();
    Recordset rs;
    if (!openRecordset(ctx, rs,
                       QStringLiteral("SELECT BokkMark, After, Noe, Matn FROM D_Word_S WHERE ID_D_Word = ? "
                                      "ORDER BY ID_WS"),
                       {code}))
        return false;
    // ID_WS order is the order saveTemplate pairs stored keys with rows, so a read followed by a
    // save keeps each row on its key.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows << BookmarkRow{rs.field(0).toString(), rs.field(1).toInt(), rs.field(2).toInt(),
                            rs.field(3).toString()};
    return true;
}

TemplateRead readTemplate(const SqlContext &ctx, qint64 code, TemplateRecord &record,
                          QList<BookmarkRow> &rows)
{
    Recordset rs;
    if (!openRecordset(ctx, rs,
                       QStringLiteral("SELECT ID_D_Word, Name_D_Word, Dir_D_Word, Matn_D_Word FROM D_Word "
                                      "WHERE ID_D_Word = ?"),
                       {code}))
        return TemplateRead::Failed;
    // An absent template is told apart from a failed query, so the caller can report it
    // differently.
    if (rs.recordCount() == 0)
        return TemplateRead::Missing;
    rs.moveFirst();
    record = TemplateRecord{rs.field(0).toLongLong(), rs.field(1).toString(), rs.field(2).toString(),
                            rs.field(3).toString()};
    // `record` is already filled when the bookmark read fails and Failed is returned.
    return readBookmarkRows(ctx, code, rows) ? TemplateRead::Found : TemplateRead::Failed;
}

qint64 proposedTemplateCode(const SqlContext &ctx)
{
    return nextKey(ctx, QStringLiteral("ID_D_Word"), QStringLiteral("D_Word"), 1).toLongLong();
}

TemplateSaveResult saveTemplate(const SqlContext &ctx, qint64 oldCode, const TemplateRecord &record,
                                const QList<BookmarkRow> &rows, bool codeProposed)
{
    TemplateSaveResult result;
    Transaction tx(ctx, SaveProcedure, Transaction::Writing);
    if (!tx.isActive() || !lockTemplates(ctx))
        return result;

    // A code of 0 or below, or a row deleted since the form opened, is saved as a new template.
    const bool existing = oldCode > 0 && templateExists(ctx, oldCode);
    qint64 code = record.code;
    // Only a proposed code moves silently. Example: a new template proposed as 12, while 12 was
    // saved by someone else meanwhile, gets the next free code and codeMoved. A typed code that is
    // taken goes on to the INSERT, which then fails.
    if ((!existing || code != oldCode) && codeProposed && templateExists(ctx, code)) {
        code = proposedTemplateCode(ctx);
        result.codeMoved = true;
    }
    const QVariantList values{record.title, record.fileName, record.description};
    // Same code on an existing row: update in place. Both branches set BGN to 1.
    if (existing && code == oldCode) {
        if (!execCommand(ctx,
                         QStringLiteral("UPDATE D_Word SET Name_D_Word = ?, Dir_D_Word = ?, Matn_D_Word = ?, "
                                        "BGN = 1 WHERE ID_D_Word = ?"),
                         values + QVariantList{code}))
            return result;
    } else {
        // The new row is inserted before the bookmark rows are pointed at its code and before the
        // old row is deleted.
        if (!execCommand(
                ctx,
                QStringLiteral("INSERT INTO D_Word (ID_D_Word, Name_D_Word, Dir_D_Word, Matn_D_Word, BGN) "
                               "VALUES (?, ?, ?, ?, 1)"),
                QVariantList{code} + values))
            return result;
        // A changed code: the bookmark rows move with the template, whose old row then goes.
        if (existing &&
            (!execCommand(ctx, QStringLiteral("UPDATE D_Word_S SET ID_D_Word = ? WHERE ID_D_Word = ?"),
                          {code, oldCode}) ||
             !execCommand(ctx, QStringLiteral("DELETE FROM D_Word WHERE ID_D_Word = ?"), {oldCode})))
            return result;
    }

    // The keys come back in the same ID_WS order that readBookmarkRows uses.
    Recordset stored;
    if (!openRecordset(ctx, stored,
                       QStringLiteral("SELECT ID_WS FROM D_Word_S WHERE ID_D_Word = ? ORDER BY ID_WS"),
                       {code}))
        return result;
    QList<qint64> keys;
    for (stored.moveFirst(); !stored.eof(); stored.moveNext())
        keys << stored.field(0).toLongLong();
    // Row i overwrites the i-th stored key. Example: with stored keys 10, 11 and 12, two rows
    // update 10 and 11 and key 12 is deleted, while five rows update all three and insert two
    // more.
    for (int i = 0; i < rows.size(); ++i) {
        const BookmarkRow &row = rows.at(i);
        const QVariantList rowValues{row.bookmark, row.position, row.field, row.extraText};
        const bool ok =
            i < keys.size()
                ? execCommand(ctx,
                              QStringLiteral("UPDATE D_Word_S SET BokkMark = ?, After = ?, Noe = ?, Matn = ? "
                                             "WHERE ID_WS = ?"),
                              rowValues + QVariantList{keys.at(i)})
                : execCommand(ctx,
                              QStringLiteral("INSERT INTO D_Word_S (ID_D_Word, BokkMark, After, Noe, Matn) "
                                             "VALUES (?, ?, ?, ?, ?)"),
                              QVariantList{code} + rowValues);
        if (!ok)
            return result;
    }
    // Stored rows beyond the new count are removed, one command per key.
    for (qsizetype i = rows.size(); i < keys.size(); ++i)
        if (!execCommand(ctx, QStringLiteral("DELETE FROM D_Word_S WHERE ID_WS = ?"), {keys.at(i)}))
            return result;
    // ok and code are set only after a successful commit.
    if (!tx.commit())
        return result;
    result.ok = true;
    result.code = code;
    return result;
}
