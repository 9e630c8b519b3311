/*
 * Turns one outgoing letter and one template into a new .docx. makeLetterDocument reads the
 * template row and its bookmark rows, then the letter's values, and checks the stored file name.
 * It then passes the insertions built by letterInsertions to fillDocxTemplate, under a name from
 * letterDocumentName in lettersFolder(). readLetterValues keys every column by its lower-case
 * name, so letterInsertions lowers each catalogue column before the lookup. Processing stops at
 * the first step that fails and sets one LetterDocumentStatus; result.path then holds the template
 * file or, when the output fails, the Letters folder.
 */
#include "LetterDocument.h"

#include "DataAccess.h"
#include "Recordset.h"
#include "TemplateFields.h"
#include "TemplateFiles.h"

#include <QCalendar>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

bool readLetterValues(const SqlContext &ctx, qint64 letterCode, QVariantMap &values, bool *failed)
{
    // Reset first: a false return with `failed` still false means the query ran and found no row.
    if (failed)
        *failed = false;
    // Outer joins: a letter whose signatory, action taker, dossier, receiver or classification
    // row is missing still has its document, with those titles empty.
    Recordset rs;
    if (!openRecordset(
            ctx, rs,
            QStringLiteral(
                "SELECT s.*, z.Name_D_Sazman, z.Name_SZ, m.Name_D_Mahramane, e.Name_D_Emza, "
                "q.Name_D_Eghdam, p.ID_D_Parvandeh AS Parvandeh_Code, p.Name_D_Parvandeh, x.Name_D_SX1 "
                "FROM D_Sadere s "
                "LEFT JOIN Ds_Parvandeh p ON s.ID_D_Parvandeh = p.ID_D_Parvandeh "
                "LEFT JOIN Ds_Eghdam q ON s.ID_D_Eghdam = q.ID_D_Eghdam "
                "LEFT JOIN Ds_Emza e ON s.ID_D_Emza = e.ID_D_Emza "
                "LEFT JOIN Ds_Sazman z ON s.ID_D_Sazman = z.ID_D_Sazman "
                "LEFT JOIN Ds_Mahramane m ON s.ID_D_Mahramane = m.ID_D_Mahramane "
                "LEFT JOIN Ds_SX1 x ON s.ID_D_SX1 = x.ID_D_SX1 "
                "WHERE s.Code_Sr = ?"),
            {letterCode})) {
        if (failed)
            *failed = true;
        return false;
    }
    // No row: false with `failed` left false, which makeLetterDocument reports as LetterMissing.
    if (rs.recordCount() == 0)
        return false;
    rs.moveFirst();
    // Cleared only once a row is found, so on either false return the caller's map is left as it
    // was.
    values.clear();
    // Each name is lowered, e.g. "Num_Sr" becomes "num_sr". Because s.* is read first and the
    // joined titles after, a later column of the same lowered name replaces the earlier one.
    for (int i = 0; i < rs.fieldCount(); ++i)
        values.insert(rs.fieldName(i).toLower(), rs.field(i));
    // The dossier code is the dossier's own: empty when its row is missing.
    values.insert(QStringLiteral("id_d_parvandeh"), values.take(QStringLiteral("parvandeh_code")));
    return true;
}

QList<BookmarkInsertion> letterInsertions(const QList<BookmarkRow> &rows, const QVariantMap &values)
{
    QList<BookmarkInsertion> out;
    for (const BookmarkRow &row : rows) {
        // Lowered to match readLetterValues' keys. Index 0 and indices outside the catalogue give
        // an empty column, and so no value.
        const QString column = templateFieldColumn(row.field).toLower();
        // A column that is empty or absent from `values` gives an invalid QVariant, which isNull()
        // reports as null. The row then contributes only its extra text.
        const QVariant v = column.isEmpty() ? QVariant() : values.value(column);
        // For example, a value 3 with extra text " pages" gives "3 pages". The position is passed
        // on as stored.
        out << BookmarkInsertion{row.bookmark, row.position,
                                 (v.isNull() ? QString() : v.toString()) + row.extraText};
    }
    return out;
}

QString letterDocumentName(qint64 letterCode, qint64 templateCode)
{
    const QDateTime now = QDateTime::currentDateTime();
    // For example, letter 15 and template 3 give "letter-15-template-3-<Solar Hijri
    // date>-<HHmmss>.docx". Two documents made within the same second get the same name, which
    // fillDocxTemplate then suffixes with "-2".
    return QStringLiteral("letter-%1-template-%2-%3-%4.docx")
        .arg(letterCode)
        .arg(templateCode)
        .arg(now.date().toString(QStringLiteral("yyyy-MM-dd"), QCalendar(QCalendar::System::Jalali)),
             now.time().toString(QStringLiteral("HHmmss")));
}

LetterDocumentResult makeLetterDocument(const SqlContext &ctx, qint64 letterCode, qint64 templateCode)
{
    LetterDocumentResult result;
    TemplateRecord record;
    QList<BookmarkRow> rows;
    // Failed keeps the default status DatabaseFailed.
    switch (readTemplate(ctx, templateCode, record, rows)) {
    case TemplateRead::Failed:
        return result;
    case TemplateRead::Missing:
        result.status = LetterDocumentStatus::TemplateMissing;
        return result;
    case TemplateRead::Found:
        break;
    }
    QVariantMap values;
    bool failed = false;
    // Read after the template, so a missing template row is reported before a missing letter.
    if (!readLetterValues(ctx, letterCode, values, &failed)) {
        result.status = failed ? LetterDocumentStatus::DatabaseFailed : LetterDocumentStatus::LetterMissing;
        return result;
    }
    // A name stored before names were checked is not followed out of the Template folder.
    if (record.fileName.contains(QLatin1Char('/')) || record.fileName.contains(QLatin1Char('\\')) ||
        record.fileName.contains(QStringLiteral(".."))) {
        // Here path is the stored name itself, not a path in the Template folder.
        result.status = LetterDocumentStatus::TemplateFileMissing;
        result.path = record.fileName;
        return result;
    }
    result.path = templateFilePath(record.fileName);
    // A blank name, an absent file or a folder of that name all count as a missing file. path is
    // already the full path, so the message can show where the file was looked for.
    if (record.fileName.trimmed().isEmpty() || !QFileInfo(result.path).isFile()) {
        result.status = LetterDocumentStatus::TemplateFileMissing;
        return result;
    }
    const DocxResult made = fillDocxTemplate(
        result.path, QDir(lettersFolder()).filePath(letterDocumentName(letterCode, templateCode)),
        letterInsertions(rows, values));
    // Detail and missing bookmarks are passed on whatever the status.
    result.detail = made.detail;
    result.missingBookmarks = made.missingBookmarks;
    switch (made.status) {
    case DocxStatus::Made:
        result.status = LetterDocumentStatus::Made;
        result.path = made.path;
        break;
    // The file can disappear between the isFile() check above and its reading.
    case DocxStatus::TemplateMissing:
        result.status = LetterDocumentStatus::TemplateFileMissing;
        break;
    case DocxStatus::TemplateUnreadable:
        result.status = LetterDocumentStatus::TemplateUnreadable;
        break;
    case DocxStatus::OutputFailed:
        result.status = LetterDocumentStatus::OutputFailed;
        // The folder replaces the template path, so the message names the place that could not be
        // written.
        result.path = lettersFolder();
        break;
    }
    return result;
}
