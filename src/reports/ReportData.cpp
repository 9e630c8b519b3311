/*
 * Reads the filtered letters for the printed reports and counts them by a chosen grouping for the
 * charts. loadLetterRows builds one SELECT from selectList, letterSourceSql and the filter's bound
 * whereText, reads it forward-only into a ReportTable, and renames its fields to the schema's
 * spelling by position. computeStatistics counts the letters in an inner query, then labels and
 * sums the counts in an outer one. It replaces this workstation's Chart rows inside one
 * transaction and reads them back, and loadChartRows reads those same rows for the chart reports.
 * Failed statements are reported with the procedure name.
 */
#include "ReportData.h"

#include "DataAccess.h"
#include "ErrorReporter.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Lists the letter table's own columns (kind 1 has one set, every other kind the other), the
// shared columns, the archive name from Get_BGN and the Ds_ names for Sazman, ZNoe, Groh and the
// kind's lookupWords. Each part is aliased. loadLetterRows maps result columns back to these parts
// by position, so their order matters.
QString selectList(int kind)
{
    const LetterKindInfo &info = letterKindInfo(kind);
    const QString &t = info.table;
    QStringList own;
    if (kind == 1)
        own = {QStringLiteral("Code_Vr"), QStringLiteral("Num_N_Vr"), QStringLiteral("Date_N_Vr"),
               QStringLiteral("Num_Vr"),  QStringLiteral("Date_Vr"),  QStringLiteral("M_VX1"),
               QStringLiteral("M_VX2")};
    else
        own = {QStringLiteral("Code_Sr"),   QStringLiteral("Num_Sr"), QStringLiteral("Date_Sr"),
               QStringLiteral("Ronevesht"), QStringLiteral("M_SX1"),  QStringLiteral("M_SX2")};
    own << QStringLiteral("Peyro") << QStringLiteral("Atf") << QStringLiteral("Num_Peyvast")
        << QStringLiteral("Matn_Peyvast") << QStringLiteral("BGN");
    QStringList parts;
    for (const QString &c : own)
        parts << QStringLiteral("%1.%2 AS %2").arg(t, c);
    parts << QStringLiteral("Get_BGN(%1.BGN) AS Name_BGN").arg(t);
    QStringList names = {QStringLiteral("Sazman"), QStringLiteral("ZNoe"), QStringLiteral("Groh")};
    names << info.lookupWords;
    for (const QString &w : names)
        parts << QStringLiteral("Ds_%1.Name_D_%1 AS Name_D_%1").arg(w);
    return parts.join(QStringLiteral(", "));
}

// Passes the driver's native code and text of q's last error, classified by the dialect as a
// failed Select.
void reportQueryFailure(const QSqlQuery &q, const SqlContext &ctx, const QString &procedure)
{
    const QSqlError e = q.lastError();
    reportFailure(nullptr, e.nativeErrorCode(), e.text(), procedure,
                  ctx.dialect().classify(e, SqlOp::Select, false));
}

} // namespace

bool loadLetterRows(const SqlContext &ctx, const LetterFilter &filter, int sortChoice, ReportTable *table,
                    const ReportProgress &progress, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    const LetterKindInfo &info = letterKindInfo(filter.kind);
    QVariantList values;
    const QString where = filter.whereText(&values);
    // Clamps the choice into the list. With three sorts, -1 picks the first and 7 picks the last.
    const SortChoice &sort = info.sorts.value(qBound(0, sortChoice, int(info.sorts.size()) - 1));
    // "key > -1" gives the appended " AND ..." conditions a WHERE to follow. Ordering by the key
    // last fixes the order of letters that tie on the sort expression.
    const QString sql = QStringLiteral("SELECT %1%2 WHERE %3.%4 > -1%5 ORDER BY %6, %3.%4")
                            .arg(selectList(filter.kind), letterSourceSql(filter.kind), info.table,
                                 info.keyColumn, where, sort.expression);
    QSqlQuery q(ctx.database());
    q.setForwardOnly(true);
    if (!execBound(q, sql, values)) {
        reportQueryFailure(q, ctx, QStringLiteral("Mdl_Report_Load"));
        return false;
    }
    ReportTable out;
    const QSqlRecord rec = q.record();
    // The schema's spelling of every field: PostgreSQL hands names back in lower case.
    const QStringList parts = selectList(filter.kind).split(QStringLiteral(", "));
    // Maps the driver's column names back by position. "Get_BGN(D_Varede.BGN) AS Name_BGN" yields
    // "Name_BGN". Columns past the list keep the driver's name.
    for (int i = 0; i < rec.count(); ++i)
        out.fields << (i < parts.size() ? parts[i].section(QStringLiteral(" AS "), 1) : rec.fieldName(i));
    const int columns = rec.count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        out.rows << row;
        // Asks at 500, 1000, 1500 rows and so on. A false answer stops the reading, sets cancelled
        // and leaves *table untouched.
        if (progress && out.rows.size() % 500 == 0 && !progress(int(out.rows.size()))) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    }
    // next() also returns false on a failed fetch, so the error is checked after the loop.
    if (q.lastError().isValid()) {
        reportQueryFailure(q, ctx, QStringLiteral("Mdl_Report_Load"));
        return false;
    }
    *table = out;
    return true;
}

namespace {

// By the name of a lookup the letter refers to.
StatisticsGrouping byName(const QString &caption, const QString &word)
{
    // Counts by ID_D_<word> and names each key from Ds_<word>. For Mozo the outer query joins
    // Ds_Mozo ON Ds_Mozo.ID_D_Mozo = Counted.k.
    return {caption, QStringLiteral("ID_D_") + word, QStringLiteral("Ds_%1.Name_D_%1").arg(word),
            QStringLiteral(" LEFT JOIN Ds_%1 ON Ds_%1.ID_D_%1 = Counted.k").arg(word)};
}

// By the name of a lookup of the letter's correspondent: counted by correspondent first.
StatisticsGrouping byCorrespondentName(const QString &caption, const QString &word)
{
    // Counts by ID_D_Sazman, then goes through Ds_Sazman to its ID_D_<word> for the name.
    // Correspondents that share a name end up under one label, and the outer GROUP BY adds their
    // counts.
    return {caption, QStringLiteral("ID_D_Sazman"), QStringLiteral("Ds_%1.Name_D_%1").arg(word),
            QStringLiteral(" LEFT JOIN Ds_Sazman ON Ds_Sazman.ID_D_Sazman = Counted.k"
                           " LEFT JOIN Ds_%1 ON Ds_%1.ID_D_%1 = Ds_Sazman.ID_D_%1")
                .arg(word)};
}

StatisticsGrouping byValue(const QString &caption, const QString &column, const QString &label)
{
    // Joins nothing: the label is an expression over the key Counted.k itself.
    return {caption, column, label, QString()};
}

QList<StatisticsGrouping> groupingsOf(int kind)
{
    // Kind 2 takes the second caption of each pair, the date column Date_Sr and three extra
    // groupings. Any other kind takes the first captions and Date_N_Vr.
    const bool in = kind != 2;
    const QString date = in ? QStringLiteral("Date_N_Vr") : QStringLiteral("Date_Sr");
    QList<StatisticsGrouping> g = {
        byName(in ? QStringLiteral("فرستنده") : QStringLiteral("گيرنده"), QStringLiteral("Sazman")),
        byCorrespondentName(in ? QStringLiteral("فرستنده/نوع") : QStringLiteral("گيرنده/نوع"),
                            QStringLiteral("ZNoe")),
        byCorrespondentName(in ? QStringLiteral("فرستنده/گروه") : QStringLiteral("گيرنده/گروه"),
                            QStringLiteral("Groh")),
        byName(in ? QStringLiteral("شيوه دريافت") : QStringLiteral("شيوه ارسال"), QStringLiteral("Shive")),
        byName(QStringLiteral("نوع نامه"), QStringLiteral("Noe")),
        byName(QStringLiteral("طبقه بندي"), QStringLiteral("Mahramane")),
        byName(QStringLiteral("ارجحيت"), QStringLiteral("Fori")),
        byName(QStringLiteral("پرونده "), QStringLiteral("Parvandeh")),
        byName(QStringLiteral("موضوع نامه"), QStringLiteral("Mozo")),
        byName(in ? QStringLiteral("مخاطب نامه") : QStringLiteral("فرستنده"), QStringLiteral("Vahed")),
        byName(QStringLiteral("محل فيزيكي نامه"), QStringLiteral("Poshe")),
    };
    if (!in)
        g << byName(QStringLiteral("اقدام كننده"), QStringLiteral("Eghdam"))
          << byName(QStringLiteral("امضا كننده"), QStringLiteral("Emza"))
          << byName(QStringLiteral("پاراف كننده"), QStringLiteral("Paraf"));
    // The year label keeps the key's first four characters, so 1401/05/12 and 1401/11/02 share one
    // label and their counts are summed.
    g << byValue(QStringLiteral("تعداد پيوست"), QStringLiteral("Num_Peyvast"),
                 QStringLiteral("substr(CAST(Counted.k AS varchar(20)), 1, 4) || ' پيوست'"))
      << byValue(QStringLiteral("تاريخ نامه/سال"), date, QStringLiteral("'سال ' || substr(Counted.k, 1, 4)"))
      << byValue(QStringLiteral("تاريخ نامه/ماه"), date, QStringLiteral("Get_Mah(Counted.k)"))
      << byValue(QStringLiteral("وضعيت بايگاني"), QStringLiteral("BGN"),
                 QStringLiteral("Get_BGN(Counted.k)"));
    return g;
}

} // namespace

const QList<StatisticsGrouping> &statisticsGroupings(int kind)
{
    // Each list is built once, on the first call. Grouping indexes passed to computeStatistics
    // refer to these lists.
    static const QList<StatisticsGrouping> in = groupingsOf(1);
    static const QList<StatisticsGrouping> out = groupingsOf(2);
    return kind == 2 ? out : in;
}

QString statisticsUnit()
{
    // Stored in the Vahed column of every Chart row that computeStatistics writes.
    return QStringLiteral(" نامه");
}

bool computeStatistics(const SqlContext &ctx, const LetterFilter &filter, int grouping, int workstation,
                       QList<ChartRow> *rows)
{
    const QList<StatisticsGrouping> &groupings = statisticsGroupings(filter.kind);
    // An index out of range returns false without a report and without touching Chart.
    if (grouping < 0 || grouping >= groupings.size())
        return false;
    const StatisticsGrouping &g = groupings[grouping];
    const LetterKindInfo &info = letterKindInfo(filter.kind);
    QVariantList values;
    const QString where = filter.whereText(&values);
    // Only the lookups the conditions name are joined for the first count (the text handed
    // on is never null: null would join them all).
    const QString named = QStringLiteral(" ") + where;
    // For the Mozo grouping this reads: SELECT Ds_Mozo.Name_D_Mozo, SUM of the counts FROM (the
    // letters counted by ID_D_Mozo) Counted LEFT JOIN Ds_Mozo. Keys without a matching name get a
    // NULL label, and HAVING drops them.
    const QString count =
        QStringLiteral("SELECT %1, CAST(SUM(Counted.c) AS bigint) FROM (SELECT %2.%3 AS k, COUNT(*) AS c%4 "
                       "WHERE %2.%5 > -1%6 GROUP BY %2.%3) Counted%7 GROUP BY %1 HAVING %1 IS NOT NULL")
            .arg(g.label, info.table, g.keyColumn, letterSourceSql(filter.kind, named), info.keyColumn, where,
                 g.joins);
    // Counted before the writing starts: the other workstations' saves wait only for the
    // few rows of Chart.
    Recordset groups;
    if (!openRecordset(ctx, groups, count, values))
        return false;
    {
        // The DELETE and all the INSERTs run in this one transaction. Each early return below
        // leaves before commit.
        Transaction txn(ctx, QStringLiteral("Mdls_SetAdoDataSet"), Transaction::Writing);
        if (!txn.isActive() ||
            !execCommand(ctx, QStringLiteral("DELETE FROM Chart WHERE ID_Sys = ?"), {workstation}))
            return false;
        QSqlQuery insert(ctx.database());
        if (!insert.prepare(
                QStringLiteral("INSERT INTO Chart (Onvan, Jame, Vahed, ID_Sys) VALUES (?, ?, ?, ?)"))) {
            reportQueryFailure(insert, ctx, QStringLiteral("Mdls_SetAdoDataSet"));
            return false;
        }
        // Each counted group becomes one Chart row of this workstation. The label is cut to 100
        // characters.
        for (groups.moveFirst(); !groups.eof(); groups.moveNext()) {
            insert.addBindValue(groups.field(0).toString().left(100));
            insert.addBindValue(groups.field(1).toLongLong());
            insert.addBindValue(statisticsUnit());
            insert.addBindValue(workstation);
            if (!insert.exec()) {
                reportQueryFailure(insert, ctx, QStringLiteral("Mdls_SetAdoDataSet"));
                return false;
            }
        }
        if (!txn.commit())
            return false;
    }
    Recordset rs;
    // Read back from Chart so that the database does the ordering: ascending count, then the label
    // in PERSIAN collation.
    if (!openRecordset(
            ctx, rs,
            QStringLiteral(
                "SELECT Onvan, Jame FROM Chart WHERE ID_Sys = ? ORDER BY Jame, Onvan COLLATE PERSIAN"),
            {workstation}))
        return false;
    QList<ChartRow> out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.append({rs.field(0).toString(), rs.field(1).toLongLong()});
    *rows = out;
    return true;
}

// Uses the same order as computeStatistics and the field names the chart layouts refer to. The
// values stay as the driver returns them.
bool loadChartRows(const SqlContext &ctx, int workstation, ReportTable *table)
{
    Recordset rs;
    if (!openRecordset(
            ctx, rs,
            QStringLiteral(
                "SELECT Onvan, Jame, Vahed FROM Chart WHERE ID_Sys = ? ORDER BY Jame, Onvan COLLATE PERSIAN"),
            {workstation}))
        return false;
    ReportTable out;
    out.fields = {QStringLiteral("Onvan"), QStringLiteral("Jame"), QStringLiteral("Vahed")};
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.rows.append({rs.field(0), rs.field(1), rs.field(2)});
    *table = out;
    return true;
}
