/*
 * Describes the filterable rows and sort choices of the two letter report kinds, turns the user's
 * ticked rows into checked range conditions, and writes those conditions as SQL. letterKindInfo
 * builds each kind's table once and shares it. buildLetterFilter matches inputs[i] with rows[i] of
 * that table and keeps a LetterFilter only when every ticked row passes its checks. whereText then
 * gives the WHERE tail with ? placeholders and bound values, literalWhereText gives the same tail
 * with literal values, and letterSourceSql gives the FROM part with only the joins a statement
 * names. createSmsView uses the literal form to build a view for each workstation.
 */
#include "LetterFilter.h"

#include "DataAccess.h"
#include "DateRules.h"
#include "ErrorReporter.h"
#include "LetterDefinition.h"
#include "PersianText.h"
#include "Transaction.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>

namespace {

// A row filtered by a record code whose title can be looked up in `table`. The rows below pass 1,
// 2 or 3 as `browser`, the same kind numbers the record browser takes.
FilterRow codeRow(const QString &caption, const QString &column, const QString &table, const QString &key,
                  const QString &title, int browser)
{
    FilterRow r;
    r.caption = caption;
    r.kind = FilterRowKind::Code;
    r.column = column;
    r.lookupTable = table;
    r.lookupKey = key;
    r.lookupTitle = title;
    r.browserKind = browser;
    return r;
}

// Gets all three lookup names from one word. For example, "Mozo" gives table Ds_Mozo, key
// ID_D_Mozo and title Name_D_Mozo. letterSourceSql joins these tables with the same pattern.
FilterRow lookupRow(const QString &caption, const QString &column, const QString &word)
{
    FilterRow r;
    r.caption = caption;
    r.kind = FilterRowKind::Lookup;
    r.column = column;
    r.lookupTable = QStringLiteral("Ds_") + word;
    r.lookupKey = QStringLiteral("ID_D_") + word;
    r.lookupTitle = QStringLiteral("Name_D_") + word;
    return r;
}

// A row with no lookup: a date, a text or a number. maxLength stays 0 unless a limit is given.
FilterRow plainRow(const QString &caption, FilterRowKind kind, const QString &column, int maxLength = 0)
{
    FilterRow r;
    r.caption = caption;
    r.kind = kind;
    r.column = column;
    r.maxLength = maxLength;
    return r;
}

// Takes the row by value and returns the copy with settingColumn set. The rows wrapped this way
// have an empty caption.
FilterRow fromSetting(FilterRow r, const QString &setting)
{
    r.settingColumn = setting;
    return r;
}

// Names sort in Persian order whatever their codes; a letter with no name sorts first.
QString byName(const QString &column)
{
    // COALESCE turns NULL into '' so NULL values sort with the empty ones and do not depend on how
    // the database places NULLs.
    return QStringLiteral("COALESCE(%1, '') COLLATE PERSIAN").arg(column);
}

// The lists a letter of `kind` refers to, its extra list last: the letter's own definition.
QStringList lookupWordsOf(int kind)
{
    // The letter definition lists the lookups. The result is the list that letterSourceSql walks
    // to decide which Ds_ tables it may join.
    const LetterDefinition &def = letterDefinition(kind);
    QStringList words;
    for (const LetterLookupColumn &l : def.lookups)
        words << l.word;
    return words << def.extraLookupWord;
}

LetterKindInfo incomingInfo()
{
    // Kind 1. The kind number is kept in the info so that a filter built from it names its own
    // table again in whereText.
    LetterKindInfo k;
    k.kind = 1;
    k.formName = QStringLiteral("frm_D_G_Varede");
    k.title = QStringLiteral("گزارش نامه هاي وارده");
    k.table = QStringLiteral("D_Varede");
    k.keyColumn = QStringLiteral("Code_Vr");
    k.reportName = QStringLiteral("D_Varede");
    const QString t = QStringLiteral("D_Varede.");
    // The order of these rows is part of the contract: buildLetterFilter pairs the i-th input with
    // the i-th row by index, so inserting or moving a row shifts every input below it. The ZNoe
    // and Groh rows filter on Ds_Sazman columns, which need the Ds_Sazman join that
    // letterSourceSql adds for them.
    k.rows = {
        codeRow(QStringLiteral("كد نامه"), t + QStringLiteral("Code_Vr"), QStringLiteral("D_Varede"),
                QStringLiteral("Code_Vr"), QStringLiteral("Num_Vr"), 1),
        codeRow(QStringLiteral("فرستنده"), t + QStringLiteral("ID_D_Sazman"), QStringLiteral("Ds_Sazman"),
                QStringLiteral("ID_D_Sazman"), QStringLiteral("Name_D_Sazman"), 3),
        lookupRow(QStringLiteral("فرستنده/نوع"), QStringLiteral("Ds_Sazman.ID_D_ZNoe"),
                  QStringLiteral("ZNoe")),
        lookupRow(QStringLiteral("فرستنده/گروه"), QStringLiteral("Ds_Sazman.ID_D_Groh"),
                  QStringLiteral("Groh")),
        lookupRow(QStringLiteral("شيوه دريافت"), t + QStringLiteral("ID_D_Shive"), QStringLiteral("Shive")),
        lookupRow(QStringLiteral("نوع نامه"), t + QStringLiteral("ID_D_Noe"), QStringLiteral("Noe")),
        lookupRow(QStringLiteral("طبقه بندي"), t + QStringLiteral("ID_D_Mahramane"),
                  QStringLiteral("Mahramane")),
        lookupRow(QStringLiteral("ارجحيت"), t + QStringLiteral("ID_D_Fori"), QStringLiteral("Fori")),
        lookupRow(QStringLiteral("پرونده "), t + QStringLiteral("ID_D_Parvandeh"),
                  QStringLiteral("Parvandeh")),
        lookupRow(QStringLiteral("موضوع نامه"), t + QStringLiteral("ID_D_Mozo"), QStringLiteral("Mozo")),
        lookupRow(QStringLiteral("مخاطب نامه"), t + QStringLiteral("ID_D_Vahed"), QStringLiteral("Vahed")),
        lookupRow(QStringLiteral("محل فيزيكي نامه"), t + QStringLiteral("ID_D_Poshe"),
                  QStringLiteral("Poshe")),
        fromSetting(lookupRow(QString(), t + QStringLiteral("ID_D_VX1"), QStringLiteral("VX1")),
                    QStringLiteral("DID_D_VX1")),
        plainRow(QStringLiteral("تاريخ نامه"), FilterRowKind::Date, t + QStringLiteral("Date_N_Vr")),
        plainRow(QStringLiteral("تاريخ دريافت"), FilterRowKind::Date, t + QStringLiteral("Date_Vr")),
        plainRow(QStringLiteral("شماره نامه"), FilterRowKind::Text, t + QStringLiteral("Num_N_Vr"), 15),
        plainRow(QStringLiteral("شماره دفتري"), FilterRowKind::Text, t + QStringLiteral("Num_Vr"), 15),
        plainRow(QStringLiteral("تعداد پيوست"), FilterRowKind::Number, t + QStringLiteral("Num_Peyvast"), 4),
        fromSetting(plainRow(QString(), FilterRowKind::Text, t + QStringLiteral("M_VX1"), 50),
                    QStringLiteral("DM_VX1")),
        fromSetting(plainRow(QString(), FilterRowKind::Text, t + QStringLiteral("M_VX2"), 50),
                    QStringLiteral("DM_VX2")),
    };
    // Each sort entry holds a caption, a bare column name and the ORDER BY expression. Columns
    // that hold names or numbers typed as text go through byName. Codes and dates are ordered by
    // their raw column.
    k.sorts = {
        {QStringLiteral("كد نامه"), QStringLiteral("Code_Vr"), t + QStringLiteral("Code_Vr")},
        {QStringLiteral("شماره نامه"), QStringLiteral("Num_N_Vr"), byName(t + QStringLiteral("Num_N_Vr"))},
        {QStringLiteral("تاريخ نامه"), QStringLiteral("Date_N_Vr"), t + QStringLiteral("Date_N_Vr")},
        {QStringLiteral("فرستنده"), QStringLiteral("Name_D_Sazman"),
         byName(QStringLiteral("Ds_Sazman.Name_D_Sazman"))},
        {QStringLiteral("شماره دفتري"), QStringLiteral("Num_Vr"), byName(t + QStringLiteral("Num_Vr"))},
        {QStringLiteral("تاريخ دريافت"), QStringLiteral("Date_Vr"), t + QStringLiteral("Date_Vr")},
        {QStringLiteral("پرونده"), QStringLiteral("Name_D_Parvandeh"),
         byName(QStringLiteral("Ds_Parvandeh.Name_D_Parvandeh"))},
        {QStringLiteral("موضوع نامه"), QStringLiteral("Name_D_Mozo"),
         byName(QStringLiteral("Ds_Mozo.Name_D_Mozo"))},
        {QStringLiteral("مخاطب نامه"), QStringLiteral("Name_D_Vahed"),
         byName(QStringLiteral("Ds_Vahed.Name_D_Vahed"))},
        {QStringLiteral("محل فيزيكي نامه"), QStringLiteral("Name_D_Poshe"),
         byName(QStringLiteral("Ds_Poshe.Name_D_Poshe"))},
    };
    k.lookupWords = lookupWordsOf(1);
    return k;
}

LetterKindInfo outgoingInfo()
{
    // Kind 2. Its rows follow the same pattern as kind 1, with more person lookups and a single
    // date row. Inputs must follow this row order too.
    LetterKindInfo k;
    k.kind = 2;
    k.formName = QStringLiteral("frm_D_G_Sadere");
    k.title = QStringLiteral("گزارش نامه هاي صادره");
    k.table = QStringLiteral("D_Sadere");
    k.keyColumn = QStringLiteral("Code_Sr");
    k.reportName = QStringLiteral("D_Sadere");
    const QString t = QStringLiteral("D_Sadere.");
    k.rows = {
        codeRow(QStringLiteral("كد نامه"), t + QStringLiteral("Code_Sr"), QStringLiteral("D_Sadere"),
                QStringLiteral("Code_Sr"), QStringLiteral("Num_Sr"), 2),
        codeRow(QStringLiteral("گيرنده"), t + QStringLiteral("ID_D_Sazman"), QStringLiteral("Ds_Sazman"),
                QStringLiteral("ID_D_Sazman"), QStringLiteral("Name_D_Sazman"), 3),
        lookupRow(QStringLiteral("گيرنده/نوع"), QStringLiteral("Ds_Sazman.ID_D_ZNoe"),
                  QStringLiteral("ZNoe")),
        lookupRow(QStringLiteral("گيرنده/گروه"), QStringLiteral("Ds_Sazman.ID_D_Groh"),
                  QStringLiteral("Groh")),
        lookupRow(QStringLiteral("شيوه ارسال"), t + QStringLiteral("ID_D_Shive"), QStringLiteral("Shive")),
        lookupRow(QStringLiteral("نوع نامه"), t + QStringLiteral("ID_D_Noe"), QStringLiteral("Noe")),
        lookupRow(QStringLiteral("طبقه بندي"), t + QStringLiteral("ID_D_Mahramane"),
                  QStringLiteral("Mahramane")),
        lookupRow(QStringLiteral("ارجحيت"), t + QStringLiteral("ID_D_Fori"), QStringLiteral("Fori")),
        lookupRow(QStringLiteral("پرونده "), t + QStringLiteral("ID_D_Parvandeh"),
                  QStringLiteral("Parvandeh")),
        lookupRow(QStringLiteral("موضوع نامه"), t + QStringLiteral("ID_D_Mozo"), QStringLiteral("Mozo")),
        lookupRow(QStringLiteral("فرستنده"), t + QStringLiteral("ID_D_Vahed"), QStringLiteral("Vahed")),
        lookupRow(QStringLiteral("محل فيزيكي نامه"), t + QStringLiteral("ID_D_Poshe"),
                  QStringLiteral("Poshe")),
        lookupRow(QStringLiteral("اقدام كننده"), t + QStringLiteral("ID_D_Eghdam"), QStringLiteral("Eghdam")),
        lookupRow(QStringLiteral("امضا كننده"), t + QStringLiteral("ID_D_Emza"), QStringLiteral("Emza")),
        lookupRow(QStringLiteral("پاراف كننده"), t + QStringLiteral("ID_D_Paraf"), QStringLiteral("Paraf")),
        fromSetting(lookupRow(QString(), t + QStringLiteral("ID_D_SX1"), QStringLiteral("SX1")),
                    QStringLiteral("DID_D_SX1")),
        plainRow(QStringLiteral("تاريخ نامه"), FilterRowKind::Date, t + QStringLiteral("Date_Sr")),
        plainRow(QStringLiteral("شماره دفتري"), FilterRowKind::Text, t + QStringLiteral("Num_Sr"), 15),
        plainRow(QStringLiteral("تعداد پيوست"), FilterRowKind::Number, t + QStringLiteral("Num_Peyvast"), 4),
        fromSetting(plainRow(QString(), FilterRowKind::Text, t + QStringLiteral("M_SX1"), 50),
                    QStringLiteral("DM_SX1")),
        fromSetting(plainRow(QString(), FilterRowKind::Text, t + QStringLiteral("M_SX2"), 50),
                    QStringLiteral("DM_SX2")),
    };
    // Same layout as the kind 1 sorts. Every Ds_ column named here is reached through a join that
    // letterSourceSql adds when the statement text names that table.
    k.sorts = {
        {QStringLiteral("كد نامه"), QStringLiteral("Code_Sr"), t + QStringLiteral("Code_Sr")},
        {QStringLiteral("شماره دفتري"), QStringLiteral("Num_Sr"), byName(t + QStringLiteral("Num_Sr"))},
        {QStringLiteral("تاريخ نامه"), QStringLiteral("Date_Sr"), t + QStringLiteral("Date_Sr")},
        {QStringLiteral("نام گيرنده"), QStringLiteral("Name_D_Sazman"),
         byName(QStringLiteral("Ds_Sazman.Name_D_Sazman"))},
        {QStringLiteral("رونوشت"), QStringLiteral("Ronevesht"), byName(t + QStringLiteral("Ronevesht"))},
        {QStringLiteral("پرونده"), QStringLiteral("Name_D_Parvandeh"),
         byName(QStringLiteral("Ds_Parvandeh.Name_D_Parvandeh"))},
        {QStringLiteral("موضوع نامه"), QStringLiteral("Name_D_Mozo"),
         byName(QStringLiteral("Ds_Mozo.Name_D_Mozo"))},
        {QStringLiteral("فرستنده"), QStringLiteral("Name_D_Vahed"),
         byName(QStringLiteral("Ds_Vahed.Name_D_Vahed"))},
        {QStringLiteral("محل فيزيكي نامه"), QStringLiteral("Name_D_Poshe"),
         byName(QStringLiteral("Ds_Poshe.Name_D_Poshe"))},
        {QStringLiteral("اقدام كننده"), QStringLiteral("Name_D_Eghdam"),
         byName(QStringLiteral("Ds_Eghdam.Name_D_Eghdam"))},
        {QStringLiteral("امضاء كننده"), QStringLiteral("Name_D_Emza"),
         byName(QStringLiteral("Ds_Emza.Name_D_Emza"))},
        {QStringLiteral("پاراف كننده"), QStringLiteral("Name_D_Paraf"),
         byName(QStringLiteral("Ds_Paraf.Name_D_Paraf"))},
    };
    k.lookupWords = lookupWordsOf(2);
    return k;
}

bool isDateText(const QString &text)
{
    // Dates must be exactly four, two and two digits with slashes. For example, "1402/7/5" fails
    // the shape check before any number is read.
    static const QRegularExpression shape(QStringLiteral("^(\\d{4})/(\\d{2})/(\\d{2})$"));
    const auto m = shape.match(text);
    if (!m.hasMatch())
        return false;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    // The month reaches only solarMonthLength here. The day must be between 1 and that month's
    // length, and the year at least MinDateYear. For example, "1402/07/31" passes when
    // solarMonthLength(1402, 7) is at least 31.
    return year >= MinDateYear && day >= 1 && day <= solarMonthLength(year, month);
}

QString rowName(const LetterKindInfo &info, int row, const QString &caption)
{
    // When no caption is passed, the row's own caption is used. trimmed() removes the trailing
    // spaces some captions carry, so error messages quote the name without them.
    const QString c = caption.isEmpty() ? info.rows[row].caption : caption;
    return c.trimmed();
}

// The value as SQL compares it: the same operand for the check of the range and the bound value.
QString foldedBound(const QString &text)
{
    // buildLetterFilter both checks from > to and stores the bound from this one result, so the
    // order check and the SQL comparison see the same text.
    return foldForSearch(text);
}

QString columnExpression(const FilterCondition &c)
{
    // Texts are compared the way they are searched, so a number typed with Persian digits
    // finds the letter whose number was typed with Latin ones.
    if (c.kind == FilterRowKind::Text)
        return QStringLiteral("Fold_Fa(COALESCE(%1, ''))").arg(c.column);
    return c.column;
}

} // namespace

const LetterKindInfo &letterKindInfo(int kind)
{
    // Function-local statics are built on first use, once, and live until the program ends, so the
    // returned references stay valid.
    static const LetterKindInfo in = incomingInfo();
    static const LetterKindInfo out = outgoingInfo();
    // Any kind other than 2 gets the kind 1 info.
    return kind == 2 ? out : in;
}

QString LetterFilter::whereText(QVariantList *values) const
{
    QString text;
    // Each condition adds two placeholders and appends two values in the same order, from then to.
    // The returned text and `values` must stay in step for binding by position.
    for (const FilterCondition &c : conditions) {
        text += QStringLiteral(" AND %1 BETWEEN ? AND ?").arg(columnExpression(c));
        values->append(c.from);
        values->append(c.to);
    }
    // Only archive values 1 and 2 add a BGN test. Any other value leaves the text unfiltered by
    // BGN.
    if (archive == 1 || archive == 2) {
        text += QStringLiteral(" AND %1.BGN = ?").arg(letterKindInfo(kind).table);
        values->append(archive);
    }
    return text;
}

bool buildLetterFilter(int kind, const QList<FilterRowInput> &inputs, int archive, LetterFilter *filter,
                       QString *error, int *errorRow)
{
    const LetterKindInfo &info = letterKindInfo(kind);
    // Built in a local and copied out only on success, so a refused input leaves *filter as it
    // was.
    LetterFilter f;
    f.kind = info.kind;
    f.archive = archive;
    // error and errorRow are optional. The row reported is the index into the kind's rows, which
    // is also the index into inputs.
    auto refuse = [&](int row, const QString &message) {
        if (error)
            *error = message;
        if (errorRow)
            *errorRow = row;
        return false;
    };
    // Rows without an input and inputs without a row are ignored: the loop stops at the shorter
    // list.
    for (int i = 0; i < info.rows.size() && i < inputs.size(); ++i) {
        const FilterRowInput &in = inputs[i];
        if (!in.ticked)
            continue;
        const FilterRow &row = info.rows[i];
        const QString name = rowName(info, i, QString());
        // The bounds start empty and are filled in by the switch.
        FilterCondition c{row.column, row.kind, {}, {}};
        switch (row.kind) {
        case FilterRowKind::Code:
        case FilterRowKind::Lookup:
        case FilterRowKind::Number: {
            // An empty box is 0, as the lower bound of every code.
            qint64 bounds[2] = {0, 0};
            // Both boxes are trimmed and then passed through latinDigits before toLongLong reads
            // them.
            const QString texts[2] = {latinDigits(in.from.trimmed()), latinDigits(in.to.trimmed())};
            for (int b = 0; b < 2; ++b) {
                if (texts[b].isEmpty())
                    continue;
                bool ok = false;
                bounds[b] = texts[b].toLongLong(&ok);
                // Negative and non-numeric values are refused.
                if (!ok || bounds[b] < 0)
                    return refuse(i, QStringLiteral("در رديف «%1» فقط عدد بنويسيد").arg(name));
            }
            // Worked example: from "12" and an empty to give bounds {12, 0}. That is refused,
            // because an empty to is 0, not "no limit".
            if (bounds[0] > bounds[1])
                return refuse(i,
                              QStringLiteral("در رديف «%1» مقدار «از» بزرگتر از مقدار «تا» است").arg(name));
            c.from = bounds[0];
            c.to = bounds[1];
            break;
        }
        case FilterRowKind::Date: {
            const QString from = latinDigits(in.from.trimmed());
            const QString to = latinDigits(in.to.trimmed());
            // Both dates are required. An empty box fails isDateText and is reported with empty
            // quotes.
            for (const QString &d : {from, to})
                if (!isDateText(d))
                    return refuse(i, QStringLiteral("تاريخ «%1» در رديف «%2» درست نيست").arg(d, name));
            // A plain string comparison is enough, because isDateText fixed the shape to
            // yyyy/mm/dd with zero padding. For example, "1402/01/05" < "1402/11/01".
            if (from > to)
                return refuse(i, QStringLiteral("در رديف «%1» تاريخ «از» بعد از تاريخ «تا» است").arg(name));
            c.from = from;
            c.to = to;
            break;
        }
        case FilterRowKind::Text: {
            // Text bounds are not trimmed. Folding happens before the comparison, so the check
            // matches how columnExpression compares the column.
            const QString from = foldedBound(in.from);
            const QString to = foldedBound(in.to);
            if (from > to)
                return refuse(i,
                              QStringLiteral("در رديف «%1» مقدار «از» بزرگتر از مقدار «تا» است").arg(name));
            c.from = from;
            c.to = to;
            break;
        }
        }
        f.conditions.append(c);
    }
    *filter = f;
    return true;
}

QString letterSourceSql(int kind, const QString &uses)
{
    const LetterKindInfo &info = letterKindInfo(kind);
    const QString &t = info.table;
    // Only the lookups a statement names are joined: a count over a million letters should
    // not read a dozen tables it never looks at.
    auto used = [&uses](const QString &word) {
        // A null `uses` joins every lookup. An empty but non-null string joins none, because
        // contains() finds nothing. The test looks for the table name followed by a dot, as in
        // "Ds_Mozo.".
        return uses.isNull() || uses.contains(QStringLiteral("Ds_%1.").arg(word));
    };
    QString sql = QStringLiteral(" FROM %1").arg(t);
    // Ds_ZNoe and Ds_Groh are reached through Ds_Sazman. Their use forces the Ds_Sazman join, and
    // that join is added first so their ON clauses can refer to it.
    const bool kindOrGroup = used(QStringLiteral("ZNoe")) || used(QStringLiteral("Groh"));
    if (used(QStringLiteral("Sazman")) || kindOrGroup)
        sql += QStringLiteral(" LEFT JOIN Ds_Sazman ON Ds_Sazman.ID_D_Sazman = %1.ID_D_Sazman").arg(t);
    if (used(QStringLiteral("ZNoe")))
        sql += QStringLiteral(" LEFT JOIN Ds_ZNoe ON Ds_ZNoe.ID_D_ZNoe = Ds_Sazman.ID_D_ZNoe");
    if (used(QStringLiteral("Groh")))
        sql += QStringLiteral(" LEFT JOIN Ds_Groh ON Ds_Groh.ID_D_Groh = Ds_Sazman.ID_D_Groh");
    // Every join is LEFT, so a letter whose lookup key has no match is still listed, with NULL
    // names.
    for (const QString &w : info.lookupWords)
        if (used(w))
            sql += QStringLiteral(" LEFT JOIN Ds_%1 ON Ds_%1.ID_D_%1 = %2.ID_D_%1").arg(w, t);
    return sql;
}

// Gives the same tail as whereText, but with the values inside the text, for statements that
// cannot take bound parameters. The stored values are checked again here before they reach the
// SQL.
bool literalWhereText(const SqlContext &ctx, const LetterFilter &filter, QString *text, QString *error)
{
    QSqlDriver *driver = ctx.database().driver();
    // The driver formats the value as a string literal in its own quoting rules.
    auto quoted = [&](const QString &value) {
        QSqlField field(QStringLiteral("v"), QMetaType(QMetaType::QString));
        field.setValue(value);
        return driver->formatValue(field);
    };
    QString out;
    for (const FilterCondition &c : filter.conditions) {
        QString from, to;
        switch (c.kind) {
        case FilterRowKind::Code:
        case FilterRowKind::Lookup:
        case FilterRowKind::Number: {
            bool okFrom = false, okTo = false;
            // A number is read back from the variant and written out again with QString::number,
            // so only the parsed integer reaches the text.
            const qint64 a = c.from.toString().toLongLong(&okFrom);
            const qint64 b = c.to.toString().toLongLong(&okTo);
            if (!okFrom || !okTo) {
                *error =
                    QStringLiteral("مقدار «%1» عدد نيست").arg(okFrom ? c.to.toString() : c.from.toString());
                return false;
            }
            from = QString::number(a);
            to = QString::number(b);
            break;
        }
        case FilterRowKind::Date:
            // Dates are checked again with isDateText, because a filter not made by
            // buildLetterFilter could hold any text.
            for (const QVariant &v : {c.from, c.to})
                if (!isDateText(v.toString())) {
                    *error = QStringLiteral("تاريخ «%1» درست نيست").arg(v.toString());
                    return false;
                }
            from = quoted(c.from.toString());
            to = quoted(c.to.toString());
            break;
        case FilterRowKind::Text:
            from = quoted(c.from.toString());
            to = quoted(c.to.toString());
            break;
        }
        out += QStringLiteral(" AND %1 BETWEEN %2 AND %3").arg(columnExpression(c), from, to);
    }
    if (filter.archive == 1 || filter.archive == 2)
        out += QStringLiteral(" AND %1.BGN = %2").arg(letterKindInfo(filter.kind).table).arg(filter.archive);
    *text = out;
    return true;
}

bool createSmsView(const SqlContext &ctx, const LetterFilter &filter, int workstation)
{
    // The same procedure name tags both the failure report and the transaction.
    static const QString procedure = QStringLiteral("S_Data");
    QString where, error;
    // The || short-circuits. A workstation below 1 skips literalWhereText, leaves `error` empty,
    // and reports the workstation message instead.
    if (workstation < 1 || !literalWhereText(ctx, filter, &where, &error)) {
        reportFailure(nullptr, QStringLiteral("0"),
                      error.isEmpty() ? QStringLiteral("شماره ايستگاه درست نيست") : error, procedure);
        return false;
    }
    // One view per workstation number. For example, workstation 3 writes V_tmp_SMS_3 and leaves
    // other stations' views alone.
    const QString view = QStringLiteral("V_tmp_SMS_%1").arg(workstation);
    Transaction txn(ctx, procedure, Transaction::Writing);
    // If the transaction could not start, nothing is dropped or created.
    if (!txn.isActive())
        return false;
    // The fixed (Code_S > -1) test gives the WHERE clause a first term, so the filter tail, which
    // starts with " AND", can be appended as it is.
    const QString sql =
        QStringLiteral("CREATE VIEW %1 AS SELECT S_SANDOGH.Code_S, S_SANDOGH.Mobile, "
                       "S_SANDOGH.Name_S || ' ' || S_SANDOGH.Fame_S AS Name_S, S_SANDOGH.Tel, "
                       "Get_Add(S_SANDOGH.ID_AKx, S_SANDOGH.P_ADD, S_SANDOGH.Pelak) AS P_ADD FROM S_SANDOGH "
                       "INNER JOIN AD_Koche ON S_SANDOGH.ID_AKx = AD_Koche.ID_AKx "
                       "INNER JOIN AD_Mantaghe ON AD_Koche.ID_AM = AD_Mantaghe.ID_AM "
                       "WHERE (S_SANDOGH.Code_S > -1)%2")
            .arg(view, where);
    // The old view must be dropped before the new one is created, because CREATE VIEW fails on an
    // existing name. Both run inside the transaction.
    if (!execCommand(ctx, QStringLiteral("DROP VIEW IF EXISTS %1").arg(view)) || !execCommand(ctx, sql))
        return false; // the transaction puts the previous view back
    // The caller learns the outcome from the commit result.
    return txn.commit();
}
