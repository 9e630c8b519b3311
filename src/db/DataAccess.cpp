/*
 * Carries out every read, write and delete through runStatement on the connection of a SqlContext,
 * turning each outcome into a flag or a value and reporting failures itself, classified by the
 * engine's dialect. openRecordset copies a query's rows into a Recordset in memory. openEditable
 * adds the table and the columns that find a row again. saveRecordset writes changed columns back
 * through saveRow as one INSERT or UPDATE per row, then refreshes the row from what the database
 * stored. saveRow reports nothing: it leaves a short word ("name", "sql", "lost", "save again",
 * "row changed") that saveRecordset turns into one report. A name enters statement text only after
 * quoteName accepts it; a refused name is reported and no statement runs.
 */
#include "DataAccess.h"

#include "Dialect.h"
#include "ErrorReporter.h"
#include "ProposedKey.h"
#include "Reconnect.h"
#include "SchemaDefinition.h"
#include "Session.h"
#include "Transaction.h"
#include "UiHooks.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>

// Values bind by position in list order, so the list must follow the order of the '?' marks in the
// text; a failed prepare returns false with the error left on q.
bool execBound(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    // Statements without values go straight to the server: PostgreSQL cannot prepare DDL.
    if (values.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

namespace {

// The schema's key for a table findTable knows, otherwise the driver's primary index; an empty
// list when neither has one, which openEditable turns into all columns.
QStringList primaryKeyOf(const SqlContext &ctx, const QString &table)
{
    // The program's own tables are known; the driver is asked only for others.
    if (const TableDef *t = findTable(table))
        return t->primaryKey;
    // PostgreSQL keeps unquoted names in lower case, so the driver is asked for the lowered name
    // there.
    const QSqlIndex index =
        ctx.database().primaryIndex(ctx.dialect().engine() == Engine::Psql ? table.toLower() : table);
    QStringList keys;
    for (int i = 0; i < index.count(); ++i)
        keys << index.fieldName(i);
    return keys;
}

// Whether an UPDATE statement assigns one of its table's key columns.
bool updateChangesKey(const SqlContext &ctx, const QString &sql)
{
    // Captures the table name and the SET clause up to the first " where". A table written with
    // quotes or a schema prefix does not match, and the answer is then false. Example: "UPDATE T
    // SET Code = ?, Name = ? WHERE Id = ?" gives T and "Code = ?, Name = ?".
    static const QRegularExpression re(
        QStringLiteral("^\\s*update\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+set\\s+(.*?)(\\s+where\\s+.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return false;
    const QStringList keys = primaryKeyOf(ctx, m.captured(1));
    // Each name directly followed by '=' counts as assigned, and it is matched against the key
    // columns with case ignored.
    static const QRegularExpression assigned(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\s*="));
    auto it = assigned.globalMatch(m.captured(2));
    while (it.hasNext()) {
        const QString col = it.next().captured(1);
        for (const QString &k : keys)
            if (k.compare(col, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// The dialect turns the native error, the statement's kind and whether it assigned a key into a
// FailureKind before the report; without an outcome the statement counts as Refused.
void report(const SqlContext &ctx, QObject *form, const QSqlError &e, const QString &sql,
            const QString &procedure, bool changesKey, StatementOutcome outcome = StatementOutcome::Refused)
{
    reportStatement(ctx, outcome, form, e, procedure, ctx.dialect().classify(e, sqlOpOf(sql), changesKey));
}

// A name that failed isPlainIdentifier is the caller's mistake: no statement ran.
void reportBadName(const QString &name, const QString &procedure)
{
    reportFailure(Session::activeForm, QStringLiteral("5"),
                  QStringLiteral("Not a plain SQL name: %1").arg(name), procedure);
}

} // namespace

// Writes one row as one INSERT or UPDATE; the row then holds what the database stored.
bool saveRow(Recordset &rs, int index, QSqlError *sqlError, QString *error, QString *failedSql,
             bool *changesKey)
{
    // A reference into the recordset, but the row is changed only after the statement succeeds, so
    // every early return leaves its edits and flags as they were.
    Recordset::Row &row = rs.m_rows[index];
    const SqlContext &ctx = rs.m_context;
    QSqlDatabase db = ctx.database();
    const bool pg = ctx.dialect().engine() == Engine::Psql;
    // Every name is checked and quoted before it goes into the text.
    bool namesOk = true;
    // Records only the first refused name, in *error and *failedSql. The text is still built, with
    // an empty name, but it never runs, because namesOk is checked before the statement.
    auto quoted = [&](const QString &name) {
        const QString q = ctx.quoteName(name);
        if (q.isEmpty() && namesOk) {
            namesOk = false;
            *error = QStringLiteral("name");
            *failedSql = name;
        }
        return q;
    };
    const QString table = quoted(rs.m_table);
    QStringList cols;
    QVariantList values;
    // Only columns flagged as changed are written, their values collected in column order.
    for (int i = 0; i < row.values.count(); ++i) {
        if (row.changed.value(i)) {
            cols << row.values.fieldName(i);
            values << row.values.value(i);
        }
    }
    QStringList quotedCols;
    for (const QString &c : cols)
        quotedCols << quoted(c);
    QSqlQuery q(db);
    QString sql;
    if (row.isNew) {
        // A new row with nothing set is still inserted, every column taking its default.
        if (cols.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, quotedCols.join(QLatin1Char(',')),
                           QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        // The insert itself then yields the stored row, defaults and generated values included,
        // which is read back below.
        if (pg)
            sql += QStringLiteral(" RETURNING *");
    } else {
        // An existing row with no changes needs no statement and counts as saved.
        if (cols.isEmpty())
            return true;
        QStringList sets, where;
        for (const QString &c : std::as_const(quotedCols))
            sets << c + QStringLiteral(" = ?");
        // The row is found by the key values it had when read, so a changed key still finds the
        // old row. Those values follow the SET values, as the '?' marks do. Example: Name changed,
        // key Id read as 7: UPDATE <t> SET <Name> = ? WHERE <Id> = ? with values [new name, 7].
        const QStringList keys = rs.m_keyColumns;
        for (const QString &k : keys) {
            const QVariant v = row.original.value(k);
            // "= NULL" never matches in SQL, so a null key value is tested with IS NULL and binds
            // nothing.
            if (v.isNull()) {
                where << quoted(k) + QStringLiteral(" IS NULL");
            } else {
                where << quoted(k) + QStringLiteral(" = ?");
                values << v;
            }
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
        // Tells the caller the update assigned a key column, so a foreign-key refusal is classed
        // as a key still in use rather than a missing reference.
        for (const QString &c : cols)
            for (const QString &k : keys)
                if (c.compare(k, Qt::CaseInsensitive) == 0)
                    *changesKey = true;
    }
    // Here *failedSql still holds the refused name, which saveRecordset reports.
    if (!namesOk)
        return false;
    *failedSql = sql;
    // Each outcome other than Done becomes a word that saveRecordset maps back to the same outcome
    // for its report.
    switch (runStatement(ctx, q, sql, values, sqlError)) {
    case StatementOutcome::Done:
        break;
    case StatementOutcome::Refused:
        *error = QStringLiteral("sql");
        return false;
    case StatementOutcome::Lost:
        *error = QStringLiteral("lost");
        return false;
    case StatementOutcome::SaveAgain:
        *error = QStringLiteral("save again");
        return false;
    }
    // The WHERE matched nothing: the engine raised no error, yet no row was written.
    if (!row.isNew && q.numRowsAffected() == 0) {
        // Another workstation deleted or changed the row since it was read.
        *error = QStringLiteral("row changed");
        return false;
    }
    if (row.isNew) {
        QSqlQuery back(db);
        bool have = false;
        // On SQLite the row is read again by its rowid, taken from lastInsertId. When neither read
        // yields a row, the values stay as they were sent.
        if (pg)
            have = q.next();
        else
            have = execBound(back, QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(table),
                             {q.lastInsertId()}) &&
                   back.next();
        const QSqlRecord stored = pg ? q.record() : back.record();
        if (have)
            for (int i = 0; i < row.values.count(); ++i)
                row.values.setValue(i, stored.value(row.values.fieldName(i)));
    }
    // The stored values become the new originals, so a later update finds the row by them and
    // starts with nothing changed.
    row.original = row.values;
    row.changed.fill(false);
    row.isNew = false;
    return true;
}

// ------------------------------------------------------------------ helpers

bool openRecordset(const SqlContext &ctx, Recordset &rs, const QString &sql, const QVariantList &values)
{
    // Closing first means a failed open leaves the recordset closed rather than holding earlier
    // rows.
    BusyPointer busy;
    rs.close();
    QSqlQuery q(ctx.database());
    // Forward-only is enough: every row is copied into rs.m_rows once and the query is not kept.
    q.setForwardOnly(true);
    QSqlError error;
    if (const StatementOutcome outcome = runStatement(ctx, q, sql, values, &error);
        outcome != StatementOutcome::Done) {
        report(ctx, Session::activeForm, error, sql, QStringLiteral("MDL_Open_Recordset"), false, outcome);
        return false;
    }
    // Taken before the first next(), so the column names are known even when no row comes back.
    rs.m_fields = q.record();
    while (q.next()) {
        Recordset::Row row;
        row.values = q.record();
        row.original = row.values;
        row.changed = QList<bool>(row.values.count(), false);
        rs.m_rows.append(row);
    }
    // Kept so that saves and later calls on this recordset use the same connection and dialect.
    rs.m_context = ctx;
    rs.m_open = true;
    rs.m_pos = 0;
    return true;
}

bool openEditable(const SqlContext &ctx, Recordset &rs, const QString &table, const SqlConditions &conditions)
{
    BusyPointer busy;
    rs.close();
    // An empty quoted text means quoteName refused the table; conditionText names a refused column
    // in `bad`.
    const QString from = ctx.quoteName(table);
    QString where, bad;
    QVariantList values;
    if (from.isEmpty() || !conditionText(ctx, conditions, SqlJoin::All, &where, &values, &bad)) {
        reportBadName(from.isEmpty() ? table : bad, QStringLiteral("MDL_Open_Recordset"));
        return false;
    }
    QString sql = QStringLiteral("SELECT * FROM ") + from;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!openRecordset(ctx, rs, sql, values))
        return false;
    // Set only after the rows opened; a failed open returns earlier, so a recordset never looks
    // editable without them.
    rs.m_editable = true;
    rs.m_table = table;
    // A row is found again by its key; a table without one by all its columns.
    rs.m_keyColumns = primaryKeyOf(ctx, table);
    if (rs.m_keyColumns.isEmpty())
        for (int i = 0; i < rs.m_fields.count(); ++i)
            rs.m_keyColumns << rs.m_fields.fieldName(i);
    return true;
}

// Mode 0 saves the current row alone, without a transaction; any other mode saves each row of
// rs.m_rows inside one write transaction. Only one report is made, at the end.
bool saveRecordset(Recordset &rs, int mode)
{
    BusyPointer busy;
    if (!rs.isOpen() || !rs.isEditable())
        return false;
    QString error, sql;
    QSqlError sqlError;
    bool changesKey = false;
    bool ok = true;
    if (mode == 0) {
        // Before the first row or past the last there is no current row: false, nothing reported.
        if (rs.eof() || rs.bof())
            return false;
        ok = saveRow(rs, rs.position(), &sqlError, &error, &sql, &changesKey);
    } else {
        Transaction transaction(rs.m_context, QStringLiteral("MDL_Update_Recordset"), Transaction::Writing);
        if (!transaction.isActive())
            return false;
        // Saved copies first: a failure part-way leaves the rows as they were.
        const auto before = rs.m_rows;
        // Stops at the first failing row. saveRow has already reset the originals and flags of
        // rows saved in this pass, so after a rollback they must come back from the copy or they
        // would look saved.
        for (int i = 0; ok && i < rs.m_rows.size(); ++i)
            ok = saveRow(rs, i, &sqlError, &error, &sql, &changesKey);
        // A refused commit also rolls back; `ok` still true then means the commit, not a row,
        // failed.
        if (!ok || !transaction.commit()) {
            transaction.rollback();
            rs.m_rows = before;
            if (ok)
                return false; // the commit reported its own refusal
        }
    }
    if (ok)
        return true;
    // A failed mode-0 save keeps the row's edits for another try, since saveRow changes the row
    // only on success.
    if (error == QLatin1String("name"))
        reportBadName(sql, QStringLiteral("MDL_Update_Recordset"));
    else if (error == QLatin1String("row changed"))
        reportFailure(nullptr, QStringLiteral("0"),
                      QStringLiteral("Row not found for update: changed or deleted by another workstation"),
                      QStringLiteral("MDL_Update_Recordset"));
    else
        report(rs.m_context, nullptr, sqlError, sql, QStringLiteral("MDL_Update_Recordset"), changesKey,
               error == QLatin1String("lost")         ? StatementOutcome::Lost
               : error == QLatin1String("save again") ? StatementOutcome::SaveAgain
                                                      : StatementOutcome::Refused);
    return false;
}

// Only for a current row that is new. The first key to try comes from nextKey;
// insertWithProposedKey calls the lambda with each key it tries, which writes it into the row and
// saves the current row (mode 0).
bool saveNewRowWithNextKey(Recordset &rs, const QString &keyColumn, const QVariant &firstKey,
                           const SqlConditions &scope)
{
    BusyPointer busy;
    if (!rs.isOpen() || !rs.isEditable() || rs.eof() || rs.bof() || !rs.isNewRow())
        return false;
    const SqlContext ctx = rs.context();
    const qint64 proposed = nextKey(ctx, keyColumn, rs.table(), firstKey, scope).toLongLong();
    return insertWithProposedKey(
               ctx, rs.table(), keyColumn, proposed, false,
               [&](qint64 key) {
                   rs.setField(keyColumn, key);
                   return saveRecordset(rs);
               },
               scope)
        .ok;
}

bool confirmAndDelete(const SqlContext &ctx, const QString &name, const QString &sql,
                      const QVariantList &values)
{
    // Any answer other than 6 returns false with no statement run; the busy pointer comes after
    // the question, so it is not shown while the user decides.
    if (messageBox(QStringLiteral("آيا مايل به حذف ") + name + QStringLiteral(" هستيد؟"), 3,
                   QStringLiteral("حذف")) != 6)
        return false;
    BusyPointer busy;
    QSqlQuery q(ctx.database());
    QSqlError error;
    if (const StatementOutcome outcome = runStatement(ctx, q, sql, values, &error);
        outcome != StatementOutcome::Done) {
        // Failures here are reported against the main form, not the active one.
        report(ctx, Session::mainForm, error, sql, QStringLiteral("MDL_Delete_Recordset"), false, outcome);
        return false;
    }
    return true;
}

bool confirmAndDeleteRows(const SqlContext &ctx, const QString &name, const QString &table,
                          const SqlConditions &conditions)
{
    const QString from = ctx.quoteName(table);
    QString where, bad;
    QVariantList values;
    // An empty condition list is refused like a bad name and reported as "(no condition)", so no
    // DELETE is built without a WHERE.
    if (from.isEmpty() || conditions.isEmpty() ||
        !conditionText(ctx, conditions, SqlJoin::All, &where, &values, &bad)) {
        reportBadName(from.isEmpty()         ? table
                      : conditions.isEmpty() ? QStringLiteral("(no condition)")
                                             : bad,
                      QStringLiteral("MDL_Delete_Recordset"));
        return false;
    }
    return confirmAndDelete(ctx, name, QStringLiteral("DELETE FROM %1 WHERE %2").arg(from, where), values);
}

QVariant queryValue(const SqlContext &ctx, const QString &sql, const QVariantList &values)
{
    Recordset rs;
    // Empty both when the open failed, already reported by openRecordset, and when no row came
    // back.
    if (!openRecordset(ctx, rs, sql, values) || rs.eof())
        return {};
    return nullToEmpty(rs.field(0));
}

QVariant queryRow(const SqlContext &ctx, const QString &sql, const QVariantList &values, QVariant *out1,
                  QVariant *out2, QVariant *out3, QVariant *out4, QVariant *out5)
{
    Recordset rs;
    if (!openRecordset(ctx, rs, sql, values) || rs.eof())
        return {};
    // Column 0 is the result and the outputs start at column 1, so one column leaves nothing for
    // them.
    if (rs.fieldCount() < 2) {
        reportFailure(Session::activeForm, QStringLiteral("9"),
                      QStringLiteral("Subscript out of range: the statement has one column"),
                      QStringLiteral("MDL_Find_DualData"));
        return {};
    }
    // outN takes column N. Example: three columns fill out1 and out2 from columns 1 and 2; out3 to
    // out5 keep their values, and a null pointer is skipped.
    QVariant *outs[] = {out1, out2, out3, out4, out5};
    for (int i = 1; i <= 5; ++i)
        if (outs[i - 1] && rs.fieldCount() > i)
            *outs[i - 1] = nullToEmpty(rs.field(i));
    return nullToEmpty(rs.field(0));
}

bool execCommand(const SqlContext &ctx, const QString &sql, const QVariantList &values)
{
    BusyPointer busy;
    QSqlQuery q(ctx.database());
    QSqlError error;
    if (const StatementOutcome outcome = runStatement(ctx, q, sql, values, &error);
        outcome != StatementOutcome::Done) {
        // Worked out only after a failure, and only for an UPDATE, so the dialect can tell a
        // refused key change from a missing reference.
        const bool changesKey = sqlOpOf(sql) == SqlOp::Update && updateChangesKey(ctx, sql);
        report(ctx, Session::activeForm, error, sql, QStringLiteral("MDL_Command_Recordset"), changesKey,
               outcome);
        return false;
    }
    return true;
}

QVariant nextKey(const SqlContext &ctx, const QString &keyColumn, const QString &table,
                 const QVariant &defaultValue, const SqlConditions &conditions)
{
    const QString column = ctx.quoteName(keyColumn), from = ctx.quoteName(table);
    QString where, bad;
    QVariantList values;
    if (column.isEmpty() || from.isEmpty() ||
        !conditionText(ctx, conditions, SqlJoin::All, &where, &values, &bad)) {
        reportBadName(column.isEmpty() ? keyColumn
                      : from.isEmpty() ? table
                                       : bad,
                      QStringLiteral("MDL_Max_Data"));
        return defaultValue;
    }
    // On SQLite, NewCode gives the maximum plus one, or 1 when Max is NULL because no row matched.
    QString sql = QStringLiteral("SELECT NewCode(Max(%1)) FROM %2").arg(column, from);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    const QVariant v = queryValue(ctx, sql, values);
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // A result of 1 means no rows, so the default is used; so it is for a failed query or a
    // non-numeric result. Example: maximum 41 gives 42; an empty table gives 1 and returns
    // defaultValue.
    if (ok && n > 1)
        return n;
    return defaultValue;
}

// Only an invalid QVariant is Empty; a valid Null value is not.
bool isEmptyValue(const QVariant &value)
{
    return !value.isValid();
}

QVariant nullToEmpty(const QVariant &value)
{
    // A typed null, such as a NULL column read by the driver, becomes an invalid QVariant.
    if (value.isValid() && value.isNull())
        return {};
    return value;
}

QVariant emptyToNull(const QVariant &value)
{
    // Empty, an empty string and a numeric zero all become a null QString. Example: QVariant() and
    // QString("") give Null, int 0 and 0.0 give Null, and QString("0") stays as it is because the
    // string test comes first. A byte array is never made Null by the zero test.
    const QVariant null{QMetaType::fromType<QString>()};
    if (!value.isValid())
        return null;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty() ? null : value;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok && d == 0.0 && value.typeId() != QMetaType::QByteArray)
        return null;
    return value;
}
