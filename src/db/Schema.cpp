#include "Schema.h"

#include "DataAccess.h"
#include "Dialect.h"
#include "ErrorReporter.h"
#include "SchemaDefinition.h"
#include "SchemaSql.h"
#include "SearchIndex.h"
#include "Session.h"
#include "UiHooks.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool run(QSqlDatabase &db, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(db);
    if (!execBound(q, sql, values)) {
        if (error)
            *error = q.lastError().text() + QStringLiteral(" [") + sql.left(80) + QLatin1Char(']');
        return false;
    }
    return true;
}

// One upgrade stage: its statements in one transaction, reported as one failure.
class Stage
{
public:
    explicit Stage(const SqlContext &ctx) : m_db(ctx.database()) { m_db.transaction(); }
    ~Stage()
    {
        if (!m_done)
            m_db.rollback();
    }
    bool exec(const QString &sql, const QVariantList &values = {})
    {
        if (!m_error.isEmpty())
            return false;
        QSqlQuery q(m_db);
        if (!execBound(q, sql, values)) {
            m_error = q.lastError().text();
            m_number = q.lastError().nativeErrorCode();
            return false;
        }
        return true;
    }
    bool finish(const QString &procedure)
    {
        if (m_error.isEmpty() && m_db.commit()) {
            m_done = true;
            return true;
        }
        if (m_error.isEmpty())
            m_error = m_db.lastError().text();
        m_db.rollback();
        m_done = true;
        reportFailure(Session::activeForm, m_number.isEmpty() ? QStringLiteral("0") : m_number, m_error,
                      procedure);
        return false;
    }
    QSqlDatabase &db() { return m_db; }
    void fail(const QString &why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

private:
    QSqlDatabase m_db;
    QString m_error;
    QString m_number;
    bool m_done = false;
};

// SQLite cannot drop NOT NULL from a column: the table is rebuilt in its current shape.
void rebuildSqliteTable(Stage &stage, const TableDef &t)
{
    QSqlDatabase &db = stage.db();
    const QSqlRecord old = db.record(t.name);
    QStringList common;
    for (const ColumnDef &c : t.columns)
        if (old.indexOf(c.name) >= 0)
            common << c.name;
    QStringList create = createTableStatements(t, Engine::Sqlite);
    const QString tmp = t.name + QStringLiteral("_upgrade");
    create[0].replace(QStringLiteral("CREATE TABLE %1 (").arg(t.name),
                      QStringLiteral("CREATE TABLE %1 (").arg(tmp));
    stage.exec(create[0]);
    stage.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                   .arg(tmp, common.join(QLatin1Char(',')), t.name));
    stage.exec(QStringLiteral("DROP TABLE %1").arg(t.name));
    stage.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(tmp, t.name));
    for (int i = 1; i < create.size(); ++i)
        stage.exec(
            create[i].replace(QStringLiteral("CREATE INDEX"), QStringLiteral("CREATE INDEX IF NOT EXISTS")));
}

bool sqliteColumnNotNull(QSqlDatabase &db, const QString &table, const QString &column)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return false;
    while (q.next())
        if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
            return q.value(3).toInt() != 0;
    return false;
}

// Views, and on PostgreSQL the functions, that the first upgrade brought.
bool upgradeTo13880405(const SqlContext &ctx)
{
    const Dialect &d = ctx.dialect();
    const QSqlDatabase db = ctx.database();
    Stage s(ctx);
    if (d.engine() == Engine::Psql) {
        s.exec(psqlFunctionGetBgn());
        s.exec(psqlFunctionGetMah());
    }
    if (!d.hasView(db, QStringLiteral("V_D_Varede")))
        s.exec(viewVaredeSql());
    if (!d.hasView(db, QStringLiteral("V_D_Sadere")))
        s.exec(viewSadereSql());
    return s.finish(QStringLiteral("MDL_Update_Schema"));
}

// The picture folder setting and the per-attachment folder.
bool upgradeTo13910122(const SqlContext &ctx)
{
    const Dialect &d = ctx.dialect();
    QSqlDatabase db = ctx.database();
    const bool pg = d.engine() == Engine::Psql;
    const QString picDir = pg ? QStringLiteral("varchar(300)") : QStringLiteral("TEXT");
    Stage s(ctx);
    if (!d.hasColumn(db, QStringLiteral("D_Setting"), QStringLiteral("Pic_Dir"))) {
        s.exec(QStringLiteral("ALTER TABLE D_Setting ADD Pic_Dir %1").arg(picDir));
        s.exec(QStringLiteral("UPDATE D_Setting SET Pic_Dir = ''"));
    }
    if (!d.hasColumn(db, QStringLiteral("D_Setting"), QStringLiteral("IS_Dir"))) {
        s.exec(QStringLiteral("ALTER TABLE D_Setting ADD IS_Dir %1")
                   .arg(pg ? QStringLiteral("smallint") : QStringLiteral("INTEGER")));
        s.exec(QStringLiteral("UPDATE D_Setting SET IS_Dir = 0"));
    }
    for (const char *table : {"D_PIC_TMP", "D_V_PIC", "D_S_PIC"}) {
        const QString t = QString::fromLatin1(table);
        if (!d.hasColumn(db, t, QStringLiteral("Pic_Dir"))) {
            s.exec(QStringLiteral("ALTER TABLE %1 ADD Pic_Dir %2").arg(t, picDir));
            s.exec(QStringLiteral("UPDATE %1 SET Pic_Dir = ''").arg(t));
        }
    }
    for (const char *table : {"D_V_PIC", "D_S_PIC"}) {
        const QString t = QString::fromLatin1(table);
        if (pg)
            s.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN Pic_Size DROP NOT NULL").arg(t));
        else if (sqliteColumnNotNull(db, t, QStringLiteral("Pic_Size")))
            rebuildSqliteTable(s, *findTable(t));
    }
    return s.finish(QStringLiteral("MDL_Update_Schema"));
}

// One shortcut row per user and button: the bar places each row by its own number, so a
// second row for the same button could only hide behind the first.
const QString ShortcutKeyName = QStringLiteral("UQ_User_SC_ID_U_Index_Sc");

QString shortcutKeySql()
{
    return QStringLiteral("CREATE UNIQUE INDEX %1 ON User_SC (ID_U, Index_Sc)").arg(ShortcutKeyName);
}

bool hasIndex(const SqlContext &ctx, const QString &name)
{
    const bool pg = ctx.dialect().engine() == Engine::Psql;
    QSqlQuery q(ctx.database());
    q.prepare(
        pg ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?")
           : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    q.addBindValue(pg ? name.toLower() : name);
    return q.exec() && q.next();
}

// Databases made before the key: of duplicated rows the one added first stays.
bool upgradeShortcutKey(const SqlContext &ctx)
{
    if (hasIndex(ctx, ShortcutKeyName))
        return true;
    Stage s(ctx);
    s.exec(QStringLiteral("DELETE FROM User_SC WHERE ID_SC NOT IN "
                          "(SELECT MIN(ID_SC) FROM User_SC GROUP BY ID_U, Index_Sc)"));
    s.exec(shortcutKeySql());
    return s.finish(QStringLiteral("MDL_Update_Schema"));
}

// Columns of a PostgreSQL index, or 0 when there is none.
int psqlIndexColumns(const SqlContext &ctx, const QString &name)
{
    return queryValue(
               ctx,
               QStringLiteral("SELECT i.indnatts FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                              "WHERE c.relname = ? AND c.relnamespace = current_schema()::regnamespace"),
               {name.toLower()})
        .toInt();
}

// Databases made before the registry numbers had an index of their own, or before PostgreSQL's
// index of the archive state carried the row's key.
bool upgradeLookupIndexes(const SqlContext &ctx)
{
    const Engine engine = ctx.dialect().engine();
    bool ok = true;
    for (const TableDef &t : schemaTables())
        for (const QString &c : t.indexed) {
            const QString name = QStringLiteral("IX_%1_%2").arg(t.name, c);
            const QString columns = indexColumns(t, c, engine);
            const bool present = hasIndex(ctx, name);
            if (present && (engine != Engine::Psql ||
                            psqlIndexColumns(ctx, name) == columns.count(QLatin1Char(',')) + 1))
                continue;
            Stage s(ctx);
            if (present)
                s.exec(QStringLiteral("DROP INDEX %1").arg(name));
            s.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(name, t.name, columns));
            ok = s.finish(QStringLiteral("MDL_Update_Schema")) && ok;
        }
    return ok;
}

// Databases made before lists ordered by a text found their screens in an index, or before the
// next registry number was proposed from one. Built once, on the first start after the change
// (seconds for a million letters); a database that refuses one (a login that does not own the
// table) keeps working without it.
bool upgradeSpeedIndexes(const SqlContext &ctx)
{
    const Engine engine = ctx.dialect().engine();
    bool ok = true;
    for (const NamedIndex &i : persianOrderIndexes(engine) + registryNumberIndexes(engine)) {
        if (hasIndex(ctx, i.name))
            continue;
        // Only speed is at stake: the log says why, nobody is stopped at every start.
        QSqlQuery q(ctx.database());
        if (!q.exec(i.sql)) {
            logEvent(Session::activeForm, q.lastError().nativeErrorCode(), q.lastError().text(),
                     QStringLiteral("MDL_Update_Schema"));
            ok = false;
        }
    }
    return ok;
}

// Databases made when text columns named the PERSIAN collation, which only this program
// registers: no other SQLite tool could read their views or check them. The tables are
// rebuilt in their present shape, rows kept; lists name the collation in ORDER BY instead.
bool upgradeSqliteCollation(const SqlContext &ctx)
{
    if (ctx.dialect().engine() != Engine::Sqlite)
        return true;
    QSqlDatabase db = ctx.database();
    QList<const TableDef *> tables;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE "
                                   "'%COLLATE PERSIAN%'")))
            return false;
        while (q.next())
            if (const TableDef *t = findTable(q.value(0).toString()))
                tables << t;
    }
    if (tables.isEmpty())
        return true;
    // A parent table is dropped and made again: its children's references must not act.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    bool ok = false;
    {
        Stage s(ctx);
        const Dialect &d = ctx.dialect();
        const bool varede = d.hasView(db, QStringLiteral("V_D_Varede"));
        const bool sadere = d.hasView(db, QStringLiteral("V_D_Sadere"));
        // Renaming a table checks every view: views of a dropped table would stop it.
        if (varede)
            s.exec(QStringLiteral("DROP VIEW V_D_Varede"));
        if (sadere)
            s.exec(QStringLiteral("DROP VIEW V_D_Sadere"));
        for (const TableDef *t : std::as_const(tables))
            rebuildSqliteTable(s, *t);
        if (varede)
            s.exec(viewVaredeSql());
        if (sadere)
            s.exec(viewSadereSql());
        QSqlQuery check(db);
        if (check.exec(QStringLiteral("PRAGMA foreign_key_check")) && check.next())
            s.fail(QStringLiteral("rebuilt table %1 has a row without its parent")
                       .arg(check.value(0).toString()));
        ok = s.finish(QStringLiteral("MDL_Update_Schema"));
    }
    QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return ok;
}

// Each attachment keeps a small copy of its picture (PNG), made once when the page is added or
// first shown: a list of scanned pages then opens without decoding a single page. Rows of older
// databases start without one.
bool upgradeThumbnailColumns(const SqlContext &ctx)
{
    const Dialect &d = ctx.dialect();
    QSqlDatabase db = ctx.database();
    QStringList missing;
    for (const char *table : {"D_PIC_TMP", "D_V_PIC", "D_S_PIC"}) {
        const QString t = QString::fromLatin1(table);
        // A table that is missing altogether is the failed stage's to report.
        if (d.hasTable(db, t) && !d.hasColumn(db, t, QStringLiteral("Pic_Thumb")))
            missing << t;
    }
    if (missing.isEmpty())
        return true;
    Stage s(ctx);
    for (const QString &t : std::as_const(missing))
        s.exec(QStringLiteral("ALTER TABLE %1 ADD Pic_Thumb %2")
                   .arg(t, d.engine() == Engine::Psql ? QStringLiteral("bytea") : QStringLiteral("BLOB")));
    return s.finish(QStringLiteral("MDL_Update_Schema"));
}

// The search folding and the Persian number-aware order, in databases made before either
// took its present form.
bool upgradePsqlSearch(const SqlContext &ctx)
{
    if (ctx.dialect().engine() != Engine::Psql)
        return true;
    const QString body =
        queryValue(ctx, QStringLiteral("SELECT prosrc FROM pg_proc WHERE proname = 'fold_fa'")).toString();
    const bool collation =
        queryValue(ctx, QStringLiteral("SELECT count(*) FROM pg_collation WHERE collname = 'persian'"))
            .toInt() > 0;
    if (body == psqlFunctionFoldBody() && collation)
        return true;
    Stage s(ctx);
    s.exec(psqlPersianCollation());
    // The folded side tables follow: ensureSearchIndexes fills them again when their
    // folding is not the program's.
    s.exec(psqlFunctionFold());
    return s.finish(QStringLiteral("MDL_Update_Schema"));
}

// Databases whose label functions were made before they were declared safe for parallel workers.
bool upgradePsqlParallelFunctions(const SqlContext &ctx)
{
    if (ctx.dialect().engine() != Engine::Psql)
        return true;
    const int unsafe =
        queryValue(ctx, QStringLiteral("SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                                       "p.pronamespace WHERE n.nspname = current_schema() AND p.proname IN "
                                       "('get_bgn', 'get_mah') AND p.proparallel <> 's'"))
            .toInt();
    if (unsafe == 0)
        return true;
    Stage s(ctx);
    s.exec(psqlFunctionGetBgn());
    s.exec(psqlFunctionGetMah());
    return s.finish(QStringLiteral("MDL_Update_Schema"));
}

} // namespace

bool installSchema(const SqlContext &ctx, QString *error)
{
    QSqlDatabase db = ctx.database();
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    const QStringList script = ctx.dialect().schemaScript();
    bool ok = true;
    for (const QString &statement : script) {
        if (!run(db, statement, {}, error)) {
            ok = false;
            break;
        }
    }
    ok = ok && run(db, shortcutKeySql(), {}, error);
    ok = ok && run(db,
                   QStringLiteral(
                       "INSERT INTO D_Setting (ID_ST, Name_Company, Add_Company, DM_VX1, DM_VX2, DID_D_VX1, "
                       "DM_SX1, DM_SX2, DID_D_SX1, Pic_Dir, IS_Dir) VALUES (-10, '', '', '', '', '', '', '', "
                       "'', '', 0)"),
                   {}, error);
    ok = ok && run(db, QStringLiteral("INSERT INTO Version (Date_Up, Version, DT_UP) VALUES (?, ?, ?)"),
                   {SchemaDateCurrent, programVersionText(), QDateTime::currentDateTime()}, error);
    if (ok && db.commit()) {
        // Its own steps: a PostgreSQL login that may not add pg_trgm still gets its database.
        ensureSearchIndexes(ctx);
        return true;
    }
    if (ok && error)
        *error = db.lastError().text();
    db.rollback();
    return false;
}

int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qlonglong x = i < pa.size() ? pa.at(i).trimmed().toLongLong() : 0;
        const qlonglong y = i < pb.size() ? pb.at(i).trimmed().toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool upgradeSchema(const SqlContext &ctx)
{
    const QString program = programVersionText();
    QVariant version;
    QString date =
        queryRow(ctx, QStringLiteral("SELECT Date_Up, Version FROM Version"), {}, &version).toString();
    QString dbVersion = version.toString();

    if (date.isEmpty()) {
        Recordset rs;
        if (openEditable(ctx, rs, QStringLiteral("Version"))) {
            rs.addNew();
            rs.setField(QStringLiteral("Date_Up"), SchemaDateFirst);
            rs.setField(QStringLiteral("Version"), QStringLiteral("1.00.000"));
            rs.setField(QStringLiteral("DT_UP"), QDateTime::currentDateTime());
            saveRecordset(rs);
        }
    }

    // The schema date moves forward only as far as the stages really went.
    QString reached = date.isEmpty() ? SchemaDateFirst : date;
    bool ok = true;
    if (reached < SchemaDateSecond) {
        ok = upgradeTo13880405(ctx);
        if (ok)
            reached = SchemaDateSecond;
    }
    if (ok && reached < SchemaDateCurrent) {
        ok = upgradeTo13910122(ctx);
        if (ok)
            reached = SchemaDateCurrent;
    }

    // Keys and shapes that do not belong to a schema date: checked at every start.
    upgradeThumbnailColumns(ctx);
    upgradeShortcutKey(ctx);
    upgradeSqliteCollation(ctx);
    upgradeLookupIndexes(ctx);
    upgradePsqlSearch(ctx);
    upgradeSpeedIndexes(ctx);
    upgradePsqlParallelFunctions(ctx);
    ensureSearchIndexes(ctx);

    const int order = compareVersions(dbVersion, program);
    if (!dbVersion.isEmpty() && order > 0) {
        if (!Session::fullRights &&
            messageBox(
                QStringLiteral("نسخه نرم افزار شما قديمي تر از بانك اطلاعاتي شماست آيا ادامه مي دهيد؟"), 2,
                QStringLiteral("اخطار نسخه نرم افزار")) != 6)
            return false;
        return true;
    }
    if (reached > date || order < 0 || dbVersion.isEmpty()) {
        if (order < 0 || dbVersion.isEmpty())
            execCommand(ctx, QStringLiteral("UPDATE Version SET Date_Up = ?, DT_UP = ?, Version = ?"),
                        {qMax(reached, date), QDateTime::currentDateTime(), program});
        else
            execCommand(ctx, QStringLiteral("UPDATE Version SET Date_Up = ?"), {qMax(reached, date)});
    }
    return true;
}
