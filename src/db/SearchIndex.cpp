#include "SearchIndex.h"

#include "DataAccess.h"
#include "ErrorReporter.h"
#include "PersianText.h"
#include "Session.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>

namespace {

// The procedure name given to reportFailure and logEvent, so that every failure here is filed
// under one name.
const QString Procedure = QStringLiteral("MDL_Search_Index");

// Runs `sql` with `name` as its only bound value. It is true when at least one row comes back, and
// false when the query itself fails, so a failed check reads as "not there".
bool exists(const SqlContext &ctx, const QString &sql, const QString &name)
{
    QSqlQuery q(ctx.database());
    q.prepare(sql);
    q.addBindValue(name);
    return q.exec() && q.next();
}

// Statements of one step in one transaction; the first failure is reported and undone.
bool runStep(const SqlContext &ctx, const QStringList &statements)
{
    QSqlDatabase db = ctx.database();
    // If the transaction cannot begin, no statement of the step runs.
    if (!db.transaction()) {
        reportFailure(Session::activeForm, QStringLiteral("0"), db.lastError().text(), Procedure);
        return false;
    }
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        // A failing statement rolls back the whole step, so a step is never left half done. The
        // report carries the native error code ("0" when the driver gives none) and the
        // statement's first 80 characters.
        if (!q.exec(sql)) {
            const QSqlError e = q.lastError();
            db.rollback();
            reportFailure(Session::activeForm,
                          e.nativeErrorCode().isEmpty() ? QStringLiteral("0") : e.nativeErrorCode(),
                          e.text() + QStringLiteral(" [") + sql.left(80) + QLatin1Char(']'), Procedure);
            return false;
        }
    }
    // A failed commit is reported and rolled back too, so the caller sees false for it.
    if (db.commit())
        return true;
    reportFailure(Session::activeForm, QStringLiteral("0"), db.lastError().text(), Procedure);
    db.rollback();
    return false;
}

// Wraps each searched column in Fold_Fa, with `prefix` before its name, in the order of d.columns.
// For D_Sadere with prefix "new." this gives "Fold_Fa(new.Num_Sr), Fold_Fa(new.Date_Sr),
// Fold_Fa(new.Matn)".
QString foldedList(const SearchIndexDef &d, const QString &prefix)
{
    QStringList out;
    for (const QString &c : d.columns)
        out << QStringLiteral("Fold_Fa(%1%2)").arg(prefix, c);
    return out.join(QStringLiteral(", "));
}

// Empties the FTS5 table and refills it from the whole table. The key goes in as the rowid, which
// the delete and update triggers use to find the row again.
QStringList sqliteFillStatements(const SearchIndexDef &d)
{
    const QString fts = searchTableName(d.table);
    return {
        QStringLiteral("DELETE FROM %1").arg(fts),
        QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT %3, %4 FROM %5")
            .arg(fts, d.columns.join(QStringLiteral(", ")), d.keyColumn, foldedList(d, QString()), d.table)};
}

// Used only when the FTS5 table is missing. Only the INSERT of the fill is appended (constLast),
// because a new table has nothing to delete.
QStringList sqliteCreateStatements(const SearchIndexDef &d)
{
    const QString fts = searchTableName(d.table);
    const QString cols = d.columns.join(QStringLiteral(", "));
    // insertNew and deleteOld are shared by the triggers. The update trigger runs both, so a
    // changed key or text replaces the row.
    const QString insertNew = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.%3, %4);")
                                  .arg(fts, cols, d.keyColumn, foldedList(d, QStringLiteral("new.")));
    const QString deleteOld = QStringLiteral("DELETE FROM %1 WHERE rowid = old.%2;").arg(fts, d.keyColumn);
    QStringList s;
    // Triggers left behind by a table dropped by hand would stop the new ones.
    for (const char *suffix : {"_AI", "_AD", "_AU"})
        s << QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(fts, QLatin1String(suffix));
    // The trigram tokenizer lets MATCH find any substring of three characters or more, which is
    // SearchIndexMinimumTerm.
    s << QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize = 'trigram')").arg(fts, cols);
    s << QStringLiteral("CREATE TRIGGER %1_AI AFTER INSERT ON %2 BEGIN %3 END").arg(fts, d.table, insertNew);
    s << QStringLiteral("CREATE TRIGGER %1_AD AFTER DELETE ON %2 BEGIN %3 END").arg(fts, d.table, deleteOld);
    // Archiving changes BGN alone: it does not touch the index.
    s << QStringLiteral("CREATE TRIGGER %1_AU AFTER UPDATE OF %2, %3 ON %4 BEGIN %5 %6 END")
             .arg(fts, d.keyColumn, cols, d.table, deleteOld, insertNew);
    s << sqliteFillStatements(d).constLast();
    return s;
}

bool ensureSqlite(const SqlContext &ctx)
{
    // user_version holds the fingerprint of the folding that filled the FTS5 tables. A new file
    // reads 0, which never matches because the fingerprint is never 0. Missing tables are created
    // and filled; existing ones are refilled only when the folding differs.
    const qint32 fingerprint = qint32(foldingFingerprint());
    QSqlQuery v(ctx.database());
    const bool sameFolding =
        v.exec(QStringLiteral("PRAGMA user_version")) && v.next() && v.value(0).toInt() == fingerprint;
    QStringList statements;
    for (const SearchIndexDef &d : searchIndexes()) {
        if (!exists(ctx, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                    searchTableName(d.table)))
            statements << sqliteCreateStatements(d);
        else if (!sameFolding)
            statements << sqliteFillStatements(d);
    }
    // Nothing is missing and the folding matches: no transaction is opened.
    if (statements.isEmpty() && sameFolding)
        return true;
    statements << QStringLiteral("PRAGMA user_version = %1").arg(fingerprint);
    return runStep(ctx, statements);
}

// True only when pg_trgm is recorded in pg_extension of this database.
bool trigramInstalled(const SqlContext &ctx)
{
    return exists(ctx, QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = ?"),
                  QStringLiteral("pg_trgm"));
}

bool psqlTableExists(const SqlContext &ctx, const QString &table)
{
    // The names are created unquoted, so PostgreSQL stores them in lower case: FTS_D_Varede is
    // found as fts_d_varede.
    return exists(
        ctx, QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = current_schema() AND tablename = ?"),
        table.toLower());
}

// The folding a side table was filled with, and the shape of its triggers, kept as its comment.
QString psqlFoldingMark()
{
    // psqlSideTableCurrent compares the whole text, so any other fingerprint or trigger shape
    // means a rebuild. A fingerprint of 12345 gives "folding 12345, triggers 2".
    return QStringLiteral("folding %1, triggers 2").arg(foldingFingerprint());
}

QString psqlSyncFunction(const SearchIndexDef &d)
{
    // FTS_D_Varede gives FTS_D_Varede_Sync, the name of both the trigger function and the row
    // trigger; the statement trigger adds "_Truncate".
    return searchTableName(d.table) + QStringLiteral("_Sync");
}

// The side table, the triggers that keep it, and its rows. Archiving changes BGN alone, so
// the row trigger does not fire for it. A row is written over whatever its key finds there,
// so that no save fails on a side table that went out of step (a restore of the table alone,
// say); TRUNCATE, which fires no row trigger, empties it too.
QStringList psqlCreateStatements(const SearchIndexDef &d)
{
    const QString fts = searchTableName(d.table);
    const QString sync = psqlSyncFunction(d);
    const QString cols = d.columns.join(QStringLiteral(", "));
    QStringList typed;
    QStringList assigned;
    for (const QString &c : d.columns) {
        typed << c + QStringLiteral(" text");
        assigned << QStringLiteral("%1 = EXCLUDED.%1").arg(c);
    }
    // IF NOT EXISTS keeps an existing side table and CREATE OR REPLACE replaces the function. Each
    // trigger is dropped before it is created, so the step can run again on a database that
    // already has them. When an update changes the key, the old key's row is deleted before the
    // upsert.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 integer PRIMARY KEY, %3)")
            .arg(fts, d.keyColumn, typed.join(QStringLiteral(", "))),
        QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF TG_OP = 'TRUNCATE' THEN DELETE FROM %2; RETURN NULL; END IF; "
                       "IF TG_OP = 'DELETE' OR (TG_OP = 'UPDATE' AND OLD.%3 IS DISTINCT FROM NEW.%3) THEN "
                       "DELETE FROM %2 WHERE %3 = OLD.%3; END IF; "
                       "IF TG_OP <> 'DELETE' THEN INSERT INTO %2 (%3, %4) VALUES (NEW.%3, %5) "
                       "ON CONFLICT (%3) DO UPDATE SET %6; END IF; RETURN NULL; END $$")
            .arg(sync, fts, d.keyColumn, cols, foldedList(d, QStringLiteral("NEW.")),
                 assigned.join(QStringLiteral(", "))),
        QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(sync, d.table),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR DELETE OR UPDATE OF %2, %3 ON %4 FOR EACH ROW "
                       "EXECUTE FUNCTION %1()")
            .arg(sync, d.keyColumn, cols, d.table),
        QStringLiteral("DROP TRIGGER IF EXISTS %1_Truncate ON %2").arg(sync, d.table),
        QStringLiteral(
            "CREATE TRIGGER %1_Truncate AFTER TRUNCATE ON %2 FOR EACH STATEMENT EXECUTE FUNCTION %1()")
            .arg(sync, d.table)};
}

QStringList psqlFillStatements(const SearchIndexDef &d)
{
    const QString fts = searchTableName(d.table);
    QStringList s;
    // A GIN index filled row by row takes many times longer than one built over the filled
    // table: they go, and ensurePsql builds them again afterwards.
    for (const QString &c : d.columns)
        s << QStringLiteral("DROP INDEX IF EXISTS %1").arg(trigramIndexName(d.table, c));
    // The mark is written last in the step, so it names this folding only once the refill has
    // committed with it.
    return s + QStringList{QStringLiteral("TRUNCATE %1").arg(fts),
                           QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %2, %4 FROM %5")
                               .arg(fts, d.keyColumn, d.columns.join(QStringLiteral(", ")),
                                    foldedList(d, QString()), d.table),
                           QStringLiteral("COMMENT ON TABLE %1 IS '%2'").arg(fts, psqlFoldingMark())};
}

bool psqlSideTableCurrent(const SqlContext &ctx, const SearchIndexDef &d)
{
    QSqlQuery q(ctx.database());
    // No row comes back when either table is missing, since to_regclass gives NULL for an unknown
    // name. Column 0 is the side table's comment; column 1 tells whether both triggers sit on the
    // main table.
    q.prepare(
        QStringLiteral("SELECT obj_description(c.oid, 'pg_class'), (SELECT count(*) FROM pg_trigger t "
                       "WHERE t.tgrelid = m.oid AND t.tgname IN (?, ?)) = 2 FROM pg_class c, pg_class m "
                       "WHERE c.oid = to_regclass(?) AND m.oid = to_regclass(?)"));
    // Trigger names are stored folded to lower case, hence toLower and the lower-case "_truncate".
    q.addBindValue(psqlSyncFunction(d).toLower());
    q.addBindValue(psqlSyncFunction(d).toLower() + QStringLiteral("_truncate"));
    q.addBindValue(searchTableName(d.table).toLower());
    q.addBindValue(d.table.toLower());
    return q.exec() && q.next() && q.value(0).toString() == psqlFoldingMark() && q.value(1).toBool();
}

// The table an index of this name belongs to; empty when there is none.
QString psqlIndexTable(const SqlContext &ctx, const QString &index)
{
    QSqlQuery q(ctx.database());
    q.prepare(QStringLiteral(
        "SELECT tablename FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?"));
    q.addBindValue(index.toLower());
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

bool ensurePsql(const SqlContext &ctx)
{
    // A failed step does not stop the others: each result is ANDed into ok after runStep, so every
    // step still runs.
    bool ok = true;
    bool analyse = false;
    // The folded texts are stored beside the table, so that neither a search nor the index
    // folds a row while it reads; without pg_trgm they are scanned, which still folds nothing.
    for (const SearchIndexDef &d : searchIndexes()) {
        if (psqlSideTableCurrent(ctx, d))
            continue;
        // Create and fill run as one step, so a failure leaves the old state, which is still not
        // current and is tried again at the next ensure.
        ok = runStep(ctx, psqlCreateStatements(d) + psqlFillStatements(d)) && ok;
        analyse = true;
    }
    // A missing pg_trgm is logged through logEvent, not reported, and leaves ok unchanged, so the
    // function can return true without trigram indexes.
    bool trigram = trigramInstalled(ctx);
    if (!trigram) {
        // Its own statement: a refusal must not undo anything else.
        QSqlQuery q(ctx.database());
        trigram = q.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
        if (!trigram)
            logEvent(nullptr, q.lastError().nativeErrorCode(),
                     QStringLiteral("pg_trgm cannot be created by this login (%1); searches of letters and "
                                    "correspondents scan their folded texts")
                         .arg(q.lastError().databaseText()),
                     Procedure);
    }
    for (const SearchIndexDef &d : searchIndexes())
        for (const QString &c : d.columns) {
            const QString name = trigramIndexName(d.table, c);
            const QString fts = searchTableName(d.table);
            const QString on = psqlIndexTable(ctx, name);
            // The index already sits on the side table, so there is nothing to do.
            if (on == fts.toLower())
                continue;
            QStringList statements;
            // Earlier databases indexed Fold_Fa(column) on the table itself, which folded every
            // row the index proposed.
            if (!on.isEmpty())
                statements << QStringLiteral("DROP INDEX %1").arg(name);
            // gin_trgm_ops indexes the side table's raw column, which already holds folded text.
            if (trigram)
                statements
                    << QStringLiteral("CREATE INDEX %1 ON %2 USING gin (%3 gin_trgm_ops)").arg(name, fts, c);
            // No old index to drop and no pg_trgm to build with: the column is left to be scanned.
            if (statements.isEmpty())
                continue;
            ok = runStep(ctx, statements) && ok;
            analyse = true;
        }
    // The planner weighs a search by what the folded texts hold: a common word walks the list
    // in key order and stops after one screen, a rare one starts from the index.
    if (analyse)
        for (const SearchIndexDef &d : searchIndexes())
            QSqlQuery(ctx.database()).exec(QStringLiteral("ANALYZE %1").arg(searchTableName(d.table)));
    return ok;
}

} // namespace

const QList<SearchIndexDef> &searchIndexes()
{
    // A function-local static built on the first call, so the returned reference and the pointers
    // from searchIndexOf stay valid. The column order here is the column order of the FTS5 tables
    // and side tables.
    static const QList<SearchIndexDef> defs = {
        {QStringLiteral("D_Varede"),
         QStringLiteral("Code_Vr"),
         {QStringLiteral("Num_N_Vr"), QStringLiteral("Date_N_Vr"), QStringLiteral("Matn")}},
        {QStringLiteral("D_Sadere"),
         QStringLiteral("Code_Sr"),
         {QStringLiteral("Num_Sr"), QStringLiteral("Date_Sr"), QStringLiteral("Matn")}},
        {QStringLiteral("Ds_Sazman"),
         QStringLiteral("ID_D_Sazman"),
         {QStringLiteral("Name_D_Sazman"), QStringLiteral("Name_SZ")}},
    };
    return defs;
}

const SearchIndexDef *searchIndexOf(const QString &table)
{
    // Matched ignoring case, so "d_varede" finds D_Varede; any table not listed gives nullptr.
    for (const SearchIndexDef &d : searchIndexes())
        if (d.table.compare(table, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

bool isIndexedColumn(const QString &table, const QString &column)
{
    const SearchIndexDef *d = searchIndexOf(table);
    return d && d->columns.contains(column, Qt::CaseInsensitive);
}

QString searchTableName(const QString &table)
{
    // No quoting is added: "D_Varede" gives "FTS_D_Varede".
    return QStringLiteral("FTS_") + table;
}

QString trigramIndexName(const QString &table, const QString &column)
{
    // "D_Varede" and "Matn" give "IX_Trgm_D_Varede_Matn".
    return QStringLiteral("IX_Trgm_%1_%2").arg(table, column);
}

bool ensureSearchIndexes(const SqlContext &ctx)
{
    // Without an open connection nothing is checked and the result is false.
    if (!ctx.isOpen())
        return false;
    return ctx.dialect().engine() == Engine::Psql ? ensurePsql(ctx) : ensureSqlite(ctx);
}

bool searchIndexAvailable(const SqlContext &ctx)
{
    // Only the extension is checked, not the indexes. On SQLite, D_Varede's FTS5 table alone is
    // checked.
    if (ctx.dialect().engine() == Engine::Psql)
        return trigramInstalled(ctx);
    return exists(ctx, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  searchTableName(QStringLiteral("D_Varede")));
}

bool foldedTextsStored(const SqlContext &ctx, const QString &table)
{
    // Only whether the side table exists, not whether its mark is current.
    if (ctx.dialect().engine() != Engine::Psql || !searchIndexOf(table))
        return false;
    return psqlTableExists(ctx, searchTableName(table));
}

QString ftsPhraseQuery(const QString &column, const QString &foldedTerm)
{
    // A term ab"c on column Matn gives Matn : "ab""c".
    QString phrase = foldedTerm;
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return column + QStringLiteral(" : \"") + phrase + QLatin1Char('"');
}

quint32 foldingFingerprint()
{
    const FoldTable &t = foldTable();
    // The folding's from, to and dropped texts are joined by '|', hashed with SHA-1, and the
    // digest's first four bytes are read big-endian.
    const QByteArray bytes = (t.from + QLatin1Char('|') + t.to + QLatin1Char('|') + t.dropped).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    const quint32 value = (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16) |
                          (quint32(quint8(digest[2])) << 8) | quint32(quint8(digest[3]));
    // Positive and not 0 (a new file's value), so that it reads back the same as the pragma.
    return (value & 0x7fffffffu) | 1u;
}

double estimatedRows(const SqlContext &ctx, const QString &select, const QVariantList &values)
{
    if (ctx.dialect().engine() != Engine::Psql || !ctx.isOpen())
        return -1;
    // The libpq connection under the Qt driver is used only when the handle's type name is PGconn*
    // or pg_conn*.
    const QVariant handle = ctx.database().driver()->handle();
    const char *type = handle.metaType().name();
    PGconn *c = handle.isValid() && (qstrcmp(type, "PGconn*") == 0 || qstrcmp(type, "pg_conn*") == 0)
                    ? *static_cast<PGconn *const *>(handle.data())
                    : nullptr;
    // Only between statements: a failed EXPLAIN inside a transaction would end it.
    if (!c || PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE)
        return -1;
    QString sql = QStringLiteral("EXPLAIN (FORMAT JSON) ");
    int n = 0;
    // Each '?' becomes $1, $2, … in order: "a = ? AND b = ?" becomes "a = $1 AND b = $2". A count
    // that differs from values gives -1.
    for (const QChar ch : select) {
        if (ch == QLatin1Char('?'))
            sql += QLatin1Char('$') + QString::number(++n);
        else
            sql += ch;
    }
    if (n != values.size())
        return -1;
    // Values are sent as UTF-8 text with no types given, so the server infers each parameter's
    // type; texts must outlive the pointers passed to PQexecParams.
    QList<QByteArray> texts;
    QList<const char *> pointers;
    for (const QVariant &v : values)
        texts << v.toString().toUtf8();
    for (const QByteArray &t : texts)
        pointers << t.constData();
    PGresult *r =
        PQexecParams(c, sql.toUtf8().constData(), n, nullptr, pointers.constData(), nullptr, nullptr, 0);
    double rows = -1;
    // The estimate is "Plan Rows" of the top plan node in the JSON array's first element; any
    // other shape leaves -1.
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        const QJsonDocument plan = QJsonDocument::fromJson(QByteArray(PQgetvalue(r, 0, 0)));
        const QJsonValue v = plan.array()
                                 .at(0)
                                 .toObject()
                                 .value(QStringLiteral("Plan"))
                                 .toObject()
                                 .value(QStringLiteral("Plan Rows"));
        if (v.isDouble())
            rows = v.toDouble();
    }
    // The result is freed on every path, including a failed EXPLAIN.
    PQclear(r);
    return rows;
}
