#include "ReportData.h"

#include "DataAccess.h"
#include "ErrorReporter.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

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
    const SortChoice &sort = info.sorts.value(qBound(0, sortChoice, int(info.sorts.size()) - 1));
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
    for (int i = 0; i < rec.count(); ++i)
        out.fields << (i < parts.size() ? parts[i].section(QStringLiteral(" AS "), 1) : rec.fieldName(i));
    const int columns = rec.count();
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        out.rows << row;
        if (progress && out.rows.size() % 500 == 0 && !progress(int(out.rows.size()))) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    }
    if (q.lastError().isValid()) {
        reportQueryFailure(q, ctx, QStringLiteral("Mdl_Report_Load"));
        return false;
    }
    *table = out;
    return true;
}

const QList<StatisticsGrouping> &statisticsGroupings(int kind)
{
    auto attachments = [](const QString &t) {
        return QStringLiteral("substr(CAST(%1.Num_Peyvast AS varchar(20)), 1, 4) || ' پيوست'").arg(t);
    };
    auto year = [](const QString &column) {
        return QStringLiteral("'سال ' || substr(%1, 1, 4)").arg(column);
    };
    auto month = [](const QString &column) { return QStringLiteral("Get_Mah(%1)").arg(column); };
    auto name = [](const QString &w) { return QStringLiteral("Ds_%1.Name_D_%1").arg(w); };
    static const QList<StatisticsGrouping> in = {
        {QStringLiteral("فرستنده"), name(QStringLiteral("Sazman"))},
        {QStringLiteral("فرستنده/نوع"), name(QStringLiteral("ZNoe"))},
        {QStringLiteral("فرستنده/گروه"), name(QStringLiteral("Groh"))},
        {QStringLiteral("شيوه دريافت"), name(QStringLiteral("Shive"))},
        {QStringLiteral("نوع نامه"), name(QStringLiteral("Noe"))},
        {QStringLiteral("طبقه بندي"), name(QStringLiteral("Mahramane"))},
        {QStringLiteral("ارجحيت"), name(QStringLiteral("Fori"))},
        {QStringLiteral("پرونده "), name(QStringLiteral("Parvandeh"))},
        {QStringLiteral("موضوع نامه"), name(QStringLiteral("Mozo"))},
        {QStringLiteral("مخاطب نامه"), name(QStringLiteral("Vahed"))},
        {QStringLiteral("محل فيزيكي نامه"), name(QStringLiteral("Poshe"))},
        {QStringLiteral("تعداد پيوست"), attachments(QStringLiteral("D_Varede"))},
        {QStringLiteral("تاريخ نامه/سال"), year(QStringLiteral("D_Varede.Date_N_Vr"))},
        {QStringLiteral("تاريخ نامه/ماه"), month(QStringLiteral("D_Varede.Date_N_Vr"))},
        {QStringLiteral("وضعيت بايگاني"), QStringLiteral("Get_BGN(D_Varede.BGN)")},
    };
    static const QList<StatisticsGrouping> out = {
        {QStringLiteral("گيرنده"), name(QStringLiteral("Sazman"))},
        {QStringLiteral("گيرنده/نوع"), name(QStringLiteral("ZNoe"))},
        {QStringLiteral("گيرنده/گروه"), name(QStringLiteral("Groh"))},
        {QStringLiteral("شيوه ارسال"), name(QStringLiteral("Shive"))},
        {QStringLiteral("نوع نامه"), name(QStringLiteral("Noe"))},
        {QStringLiteral("طبقه بندي"), name(QStringLiteral("Mahramane"))},
        {QStringLiteral("ارجحيت"), name(QStringLiteral("Fori"))},
        {QStringLiteral("پرونده "), name(QStringLiteral("Parvandeh"))},
        {QStringLiteral("موضوع نامه"), name(QStringLiteral("Mozo"))},
        {QStringLiteral("فرستنده"), name(QStringLiteral("Vahed"))},
        {QStringLiteral("محل فيزيكي نامه"), name(QStringLiteral("Poshe"))},
        {QStringLiteral("اقدام كننده"), name(QStringLiteral("Eghdam"))},
        {QStringLiteral("امضا كننده"), name(QStringLiteral("Emza"))},
        {QStringLiteral("پاراف كننده"), name(QStringLiteral("Paraf"))},
        {QStringLiteral("تعداد پيوست"), attachments(QStringLiteral("D_Sadere"))},
        {QStringLiteral("تاريخ نامه/سال"), year(QStringLiteral("D_Sadere.Date_Sr"))},
        {QStringLiteral("تاريخ نامه/ماه"), month(QStringLiteral("D_Sadere.Date_Sr"))},
        {QStringLiteral("وضعيت بايگاني"), QStringLiteral("Get_BGN(D_Sadere.BGN)")},
    };
    return kind == 2 ? out : in;
}

QString statisticsUnit()
{
    return QStringLiteral(" نامه");
}

bool computeStatistics(const SqlContext &ctx, const LetterFilter &filter, int grouping, int workstation,
                       QList<ChartRow> *rows)
{
    const QList<StatisticsGrouping> &groupings = statisticsGroupings(filter.kind);
    if (grouping < 0 || grouping >= groupings.size())
        return false;
    const QString g = groupings[grouping].expression;
    const LetterKindInfo &info = letterKindInfo(filter.kind);
    QVariantList values;
    const QString where = filter.whereText(&values);
    // The counting is a plain SELECT, which PostgreSQL may share among several workers (an
    // INSERT ... SELECT it never does); its few rows are then written in the same transaction.
    const QString count =
        QStringLiteral("SELECT %1, COUNT(*)%2 WHERE %3.%4 > -1%5 GROUP BY %1 HAVING %1 IS NOT NULL")
            .arg(g, letterSourceSql(filter.kind, g + where), info.table, info.keyColumn, where);
    {
        Transaction txn(ctx, QStringLiteral("Mdls_SetAdoDataSet"), Transaction::Writing);
        if (!txn.isActive() ||
            !execCommand(ctx, QStringLiteral("DELETE FROM Chart WHERE ID_Sys = ?"), {workstation}))
            return false;
        Recordset groups;
        if (!openRecordset(ctx, groups, count, values))
            return false;
        QSqlQuery insert(ctx.database());
        if (!insert.prepare(
                QStringLiteral("INSERT INTO Chart (Onvan, Jame, Vahed, ID_Sys) VALUES (?, ?, ?, ?)"))) {
            reportQueryFailure(insert, ctx, QStringLiteral("Mdls_SetAdoDataSet"));
            return false;
        }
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
