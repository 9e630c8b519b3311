/*
 * Implements the letter-store functions: reading one letter row, proposing the next code and
 * registry number, checking for duplicate registry numbers, and saving. Every statement is built
 * from the table and column names in the LetterDefinition, each quoted through the SqlContext.
 * Registry numbers are matched in every digit form that registryForms produces, so a number typed
 * in Latin digits finds the same number stored in Persian or Arabic-Indic digits. saveLetter works
 * inside one writing transaction. It resolves clashes, runs beforeRow, writes the row, runs
 * afterRow and commits; any failure returns before the commit with ok still false.
 */
#include "LetterStore.h"

#include "DataAccess.h"
#include "ErrorReporter.h"
#include "PersianText.h"
#include "Recordset.h"
#include "SchemaSql.h"
#include "Session.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Names the save for the Transaction and for reportFailure.
const QString SaveProcedure = QStringLiteral("S_Data");

// True as soon as the query yields any value, that is, when some row carries `code` as its key.
bool letterExists(const SqlContext &ctx, const LetterDefinition &def, qint64 code)
{
    return queryValue(ctx,
                      QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                          .arg(ctx.quoteName(def.table), ctx.quoteName(def.keyColumn)),
                      {code})
        .isValid();
}

// Other writers of the table wait until this transaction ends; readers do not.
bool lockForWriting(const SqlContext &ctx, const LetterDefinition &def)
{
    if (ctx.dialect().engine() != Engine::Psql)
        return true; // the transaction began IMMEDIATE: SQLite has one writer at a time
    // On PostgreSQL this lock mode conflicts with itself, so two saves to the same table queue
    // behind each other until one transaction ends, while plain SELECTs go on.
    return execCommand(
        ctx, QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(ctx.quoteName(def.table)));
}

// A registry number as it may stand in a row: as typed, in Latin, Persian or Arabic-Indic
// digits. An IN over these uses the column's index where folding every row could not.
QVariantList registryForms(const QString &number)
{
    // Traced for " 405 ": latin is "405". Each ASCII digit d becomes 0x06F0+d in the Persian form
    // and 0x0660+d in the Arabic-Indic form. Characters that are not digits, such as "/", are left
    // in place in all three forms.
    const QString latin = latinDigits(number.trimmed());
    QString persian = latin, arabic = latin;
    for (int i = 0; i < latin.size(); ++i)
        if (latin.at(i).isDigit() && latin.at(i).unicode() < 128) {
            persian[i] = QChar(char16_t(0x06F0 + (latin.at(i).unicode() - u'0')));
            arabic[i] = QChar(char16_t(0x0660 + (latin.at(i).unicode() - u'0')));
        }
    // The trimmed text as typed comes first. The contains check keeps each form only once, so a
    // number with no digits binds a single value.
    QVariantList forms{number.trimmed()};
    for (const QString &f : {latin, persian, arabic})
        if (!forms.contains(f))
            forms << f;
    return forms;
}

QString placeholders(qsizetype n)
{
    // n is at least 1 here, because the forms list always holds the typed text.
    return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", "));
}

// True when a row whose key is not exceptCode carries any digit form of `number`. With exceptCode
// 0, the only row left out is one keyed 0.
bool registryTaken(const SqlContext &ctx, const LetterDefinition &def, const QString &number,
                   qint64 exceptCode)
{
    const QVariantList forms = registryForms(number);
    return queryValue(ctx,
                      QStringLiteral("SELECT 1 FROM %1 WHERE %2 IN (%4) AND %3 <> ?")
                          .arg(ctx.quoteName(def.table), ctx.quoteName(def.registryColumn),
                               ctx.quoteName(def.keyColumn), placeholders(forms.size())),
                      forms + QVariantList{exceptCode})
        .isValid();
}

} // namespace

// Returns Failed when the statement cannot be opened and Missing when there is no row; in both
// cases `row` is left as the caller passed it. On Found, the map holds only this row's columns,
// keyed by lower-case names.
LetterRead readLetter(const SqlContext &ctx, const LetterDefinition &def, qint64 code, QVariantMap &row)
{
    Recordset rs;
    if (!openRecordset(ctx, rs,
                       QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                           .arg(ctx.quoteName(def.table), ctx.quoteName(def.keyColumn)),
                       {code}))
        return LetterRead::Failed;
    if (rs.recordCount() == 0)
        return LetterRead::Missing;
    rs.moveFirst();
    row.clear();
    // By the schema's spelling, whatever case the engine reports names in.
    for (int i = 0; i < rs.fieldCount(); ++i)
        row.insert(rs.fieldName(i).toLower(), rs.field(i));
    return LetterRead::Found;
}

qint64 proposedLetterCode(const SqlContext &ctx, const LetterDefinition &def)
{
    return nextKey(ctx, def.keyColumn, def.table, 1).toLongLong();
}

// MAX runs over registryNumberValue of the column, and only over rows that registryNumberIsWhole
// accepts; both expressions come from the engine-specific helpers.
QString registryNumberMaxStatement(const SqlContext &ctx, const LetterDefinition &def)
{
    const QString column = ctx.quoteName(def.registryColumn);
    const Engine engine = ctx.dialect().engine();
    return QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3")
        .arg(registryNumberValue(column, engine), ctx.quoteName(def.table),
             registryNumberIsWhole(column, engine));
}

QString proposedRegistryNumber(const SqlContext &ctx, const LetterDefinition &def)
{
    // Registry numbers are text: "12/ب" is a fine number for a clerk but no base for the next,
    // while "۴۰۵" typed on a Persian keyboard is 405. The whole numbers are indexed by value,
    // so the greatest is the index's last entry however long the register.
    const QString column = ctx.quoteName(def.registryColumn);
    const QString table = ctx.quoteName(def.table);
    // A Null MAX, as on an empty register, converts to 0, so the first proposal is "1".
    qint64 max = queryValue(ctx, registryNumberMaxStatement(ctx, def)).toLongLong();
    // Only SQLite adds the non-Latin rows here; other engines take the MAX statement's result
    // alone.
    if (ctx.dialect().engine() == Engine::Sqlite) {
        // The few written in Persian or Arabic-Indic digits: a range of the column's index,
        // converted here.
        Recordset rs;
        // These are half-open text ranges: from the Persian zero up to the code point after its
        // nine, and the same for the Arabic-Indic digits. So only values whose first character is
        // such a digit come back.
        if (openRecordset(
                ctx, rs,
                QStringLiteral("SELECT %1 FROM %2 WHERE (%1 >= ? AND %1 < ?) OR (%1 >= ? AND %1 < ?)")
                    .arg(column, table),
                {QString(QChar(0x06F0)), QString(QChar(0x06FA)), QString(QChar(0x0660)),
                 QString(QChar(0x066A))}))
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                const QString latin = latinDigits(rs.field(0).toString());
                bool ok = false;
                // A limit of 15 digits keeps the value well inside qint64. A longer value leaves
                // ok false and is skipped.
                const qint64 v = latin.size() <= 15 ? latin.toLongLong(&ok) : 0;
                // toLongLong accepts a leading sign, so values with a sign are refused. Example:
                // Persian "405" folds to "405", which beats a max of 399, and the proposal becomes
                // "406".
                if (ok && !latin.contains(QLatin1Char('+')) && !latin.contains(QLatin1Char('-')) && v > max)
                    max = v;
            }
    }
    return QString::number(max + 1);
}

bool registryNumberInUse(const SqlContext &ctx, const LetterDefinition &def, const QString &number,
                         const QString &date, qint64 exceptCode)
{
    // An empty number, or a date too short to hold a year, counts as free without any query being
    // run.
    if (number.trimmed().isEmpty() || date.size() < 4)
        return false;
    const QVariantList forms = registryForms(number);
    const QString yearColumn = ctx.quoteName(registryYearColumn(def));
    // For a date whose first four characters are the year Y, the year column is compared as text
    // against "Y/" and "(Y+1)/". This covers every yyyy/mm/dd date within year Y.
    return queryValue(ctx,
                      QStringLiteral("SELECT 1 FROM %1 WHERE %2 IN (%5) AND %3 >= ? AND %3 < ? AND %4 <> ?")
                          .arg(ctx.quoteName(def.table), ctx.quoteName(def.registryColumn), yearColumn,
                               ctx.quoteName(def.keyColumn), placeholders(forms.size())),
                      forms + QVariantList{date.left(4) + QStringLiteral("/"),
                                           QString::number(date.left(4).toInt() + 1) + QStringLiteral("/"),
                                           exceptCode})
        .isValid();
}

LetterSaveResult saveLetter(const SqlContext &ctx, const LetterDefinition &def, const LetterSave &save)
{
    // The result starts with ok false, and each early return below hands it back that way.
    LetterSaveResult result;
    Transaction tx(ctx, SaveProcedure, Transaction::Writing);
    if (!tx.isActive() || !lockForWriting(ctx, def))
        return result;

    QVariantMap values = save.values;
    qint64 code = save.code;
    // If the edited row was deleted elsewhere, existing is false: the save takes the INSERT path
    // and reports reinserted.
    const bool existing = save.oldCode > 0 && letterExists(ctx, def, save.oldCode);
    result.reinserted = save.oldCode > 0 && !existing;
    // The code is replaced only when it was the proposal and another row now holds it. An existing
    // letter that keeps its own code is not checked. Example: the clerk kept 57, another
    // workstation saved 57 first, so nextKey supplies the next code.
    if ((!existing || code != save.oldCode) && save.codeProposed && letterExists(ctx, def, code)) {
        code = proposedLetterCode(ctx, def);
        result.codeMoved = true;
    }
    QString registry = values.value(def.registryColumn).toString();
    if (save.registryProposed && !registry.isEmpty() &&
        registryTaken(ctx, def, registry, existing ? save.oldCode : 0)) {
        registry = proposedRegistryNumber(ctx, def);
        // A number typed by hand above the others may already stand there: the next free one.
        for (int i = 0; i < 100 && registryTaken(ctx, def, registry, 0); ++i)
            registry = QString::number(registry.toLongLong() + 1);
        values.insert(def.registryColumn, registry);
        result.registryMoved = true;
    }

    // Gets the final code, after any move; returning false abandons the save before the row is
    // written.
    if (save.beforeRow && !save.beforeRow(ctx, code))
        return result;

    // Columns and bound values are built in the same order: key, the map's entries in key order,
    // then Code_U.
    QStringList columns{def.keyColumn};
    QVariantList bound{code};
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        bound << it.value();
    }
    columns << QStringLiteral("Code_U");
    bound << CurrentUser::code;
    QStringList quoted;
    for (const QString &c : columns) {
        const QString q = ctx.quoteName(c);
        // An empty result from quoteName means the name was refused; the save stops before any
        // statement is built from it.
        if (q.isEmpty()) {
            reportFailure(nullptr, QStringLiteral("0"), QStringLiteral("Not a plain column name: ") + c,
                          SaveProcedure);
            return result;
        }
        quoted << q;
    }
    bool written;
    if (existing) {
        // The archive state stays as it is: correcting an archived letter does not bring it back.
        written = execCommand(ctx,
                              QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                  .arg(ctx.quoteName(def.table), quoted.join(QStringLiteral(" = ?, ")),
                                       ctx.quoteName(def.keyColumn)),
                              bound + QVariantList{save.oldCode});
    } else {
        // Only new rows get BGN, set to 1.
        quoted << ctx.quoteName(QStringLiteral("BGN"));
        bound << 1;
        written =
            execCommand(ctx,
                        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(ctx.quoteName(def.table), quoted.join(QStringLiteral(", ")),
                                 QStringList(quoted.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                        bound);
    }
    if (!written)
        return result;
    // Runs with the code the row was saved under, still inside the transaction.
    if (save.afterRow && !save.afterRow(ctx, code))
        return result;
    if (!tx.commit())
        return result;
    // ok is set only after the commit; code and registryNumber report what was actually stored.
    result.ok = true;
    result.code = code;
    result.registryNumber = registry;
    return result;
}
