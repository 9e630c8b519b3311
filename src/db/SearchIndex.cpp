#include "SearchIndex.h"

#include "DataAccess.h"
#include "ErrorReporter.h"
#include "PersianText.h"
#include "Session.h"

#include <QCryptographicHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString Procedure = QStringLiteral("MDL_Search_Index");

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
    if (!db.transaction()) {
        reportFailure(Session::activeForm, QStringLiteral("0"), db.lastError().text(), Procedure);
        return false;
    }
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            const QSqlError e = q.lastError();
            db.rollback();
            reportFailure(Session::activeForm,
                          e.nativeErrorCode().isEmpty() ? QStringLiteral("0") : e.nativeErrorCode(),
                          e.text() + QStringLiteral(" [") + sql.left(80) + QLatin1Char(']'), Procedure);
            return false;
        }
    }
    if (db.commit())
        return true;
    reportFailure(Session::activeForm, QStringLiteral("0"), db.lastError().text(), Procedure);
    db.rollback();
    return false;
}

QString foldedList(const SearchIndexDef &d, const QString &prefix)
{
    QStringList out;
    for (const QString &c : d.columns)
        out << QStringLiteral("Fold_Fa(%1%2)").arg(prefix, c);
    return out.join(QStringLiteral(", "));
}

QStringList sqliteFillStatements(const SearchIndexDef &d)
{
    const QString fts = searchTableName(d.table);
    return {
        QStringLiteral("DELETE FROM %1").arg(fts),
        QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT %3, %4 FROM %5")
            .arg(fts, d.columns.join(QStringLiteral(", ")), d.keyColumn, foldedList(d, QString()), d.table)};
}

QStringList sqliteCreateStatements(const SearchIndexDef &d)
{
    const QString fts = searchTableName(d.table);
    const QString cols = d.columns.join(QStringLiteral(", "));
    const QString insertNew = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.%3, %4);")
                                  .arg(fts, cols, d.keyColumn, foldedList(d, QStringLiteral("new.")));
    const QString deleteOld = QStringLiteral("DELETE FROM %1 WHERE rowid = old.%2;").arg(fts, d.keyColumn);
    QStringList s;
    // Triggers left behind by a table dropped by hand would stop the new ones.
    for (const char *suffix : {"_AI", "_AD", "_AU"})
        s << QStringLiteral("DROP TRIGGER IF EXISTS %1%2").arg(fts, QLatin1String(suffix));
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
    if (statements.isEmpty() && sameFolding)
        return true;
    statements << QStringLiteral("PRAGMA user_version = %1").arg(fingerprint);
    return runStep(ctx, statements);
}

bool trigramInstalled(const SqlContext &ctx)
{
    return exists(ctx, QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = ?"),
                  QStringLiteral("pg_trgm"));
}

bool ensurePsql(const SqlContext &ctx)
{
    if (!trigramInstalled(ctx)) {
        // Its own statement: a refusal must not undo anything else.
        QSqlQuery q(ctx.database());
        if (!q.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"))) {
            logEvent(nullptr, q.lastError().nativeErrorCode(),
                     QStringLiteral("pg_trgm cannot be created by this login (%1); searches of letters and "
                                    "correspondents scan their tables")
                         .arg(q.lastError().databaseText()),
                     Procedure);
            return true;
        }
    }
    bool ok = true;
    for (const SearchIndexDef &d : searchIndexes())
        for (const QString &c : d.columns) {
            const QString name = trigramIndexName(d.table, c);
            if (exists(ctx,
                       QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND "
                                      "indexname = ?"),
                       name.toLower()))
                continue;
            ok = runStep(ctx, {QStringLiteral("CREATE INDEX %1 ON %2 USING gin (Fold_Fa(%3) gin_trgm_ops)")
                                   .arg(name, d.table, c)}) &&
                 ok;
        }
    return ok;
}

} // namespace

const QList<SearchIndexDef> &searchIndexes()
{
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
    return QStringLiteral("FTS_") + table;
}

QString trigramIndexName(const QString &table, const QString &column)
{
    return QStringLiteral("IX_Trgm_%1_%2").arg(table, column);
}

bool ensureSearchIndexes(const SqlContext &ctx)
{
    if (!ctx.isOpen())
        return false;
    return ctx.dialect().engine() == Engine::Psql ? ensurePsql(ctx) : ensureSqlite(ctx);
}

bool searchIndexAvailable(const SqlContext &ctx)
{
    if (ctx.dialect().engine() == Engine::Psql)
        return trigramInstalled(ctx);
    return exists(ctx, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  searchTableName(QStringLiteral("D_Varede")));
}

QString ftsPhraseQuery(const QString &column, const QString &foldedTerm)
{
    QString phrase = foldedTerm;
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return column + QStringLiteral(" : \"") + phrase + QLatin1Char('"');
}

quint32 foldingFingerprint()
{
    const FoldTable &t = foldTable();
    const QByteArray bytes = (t.from + QLatin1Char('|') + t.to + QLatin1Char('|') + t.dropped).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    const quint32 value = (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16) |
                          (quint32(quint8(digest[2])) << 8) | quint32(quint8(digest[3]));
    // Positive and not 0 (a new file's value), so that it reads back the same as the pragma.
    return (value & 0x7fffffffu) | 1u;
}
