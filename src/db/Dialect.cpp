/*
 * Gives SQLite and PostgreSQL one object each that does what differs between the engines. That
 * covers preparing each new connection, listing the schema statements, mapping a native error and
 * the statement's kind onto a FailureKind, and beginning a write transaction. It also tells
 * whether a transaction is open or the connection broke, checks for tables, views and columns, and
 * supplies the current-time expression and how bare names fold. On SQLite, prepareConnection
 * registers on each connection the SQL functions and the PERSIAN collation that the schema and
 * statements call, backed by the fn callbacks and persianCompare. dialect(engine) hands out one
 * shared instance of each, and sqlOpOf supplies the statement kind classify needs.
 */
#include "Dialect.h"

#include "PersianText.h"
#include "SchemaSql.h"

#include <QCollator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <libpq-fe.h>
#include <sqlite3.h>

// Kind of a statement from its first word, case ignored. WITH counts as a SELECT, and an empty
// text or any other verb gives Other. Example: "  update T set ..." gives Update.
SqlOp sqlOpOf(const QString &sql)
{
    static const QRegularExpression first(QStringLiteral("^\\s*(\\w+)"));
    const QString verb = first.match(sql).captured(1).toUpper();
    if (verb == QLatin1String("SELECT") || verb == QLatin1String("WITH"))
        return SqlOp::Select;
    if (verb == QLatin1String("INSERT"))
        return SqlOp::Insert;
    if (verb == QLatin1String("UPDATE"))
        return SqlOp::Update;
    if (verb == QLatin1String("DELETE"))
        return SqlOp::Delete;
    return SqlOp::Other;
}

namespace {

// A broken foreign key means different things depending on what the statement did.
FailureKind referenceFailure(SqlOp op, bool changesKey)
{
    // A DELETE refused by a foreign key, or an UPDATE that assigned a key, leaves other rows
    // pointing at the key: KeyInUse. An INSERT, or an UPDATE of other columns, points at a row
    // that is not there: MissingReference.
    switch (op) {
    case SqlOp::Delete:
        return FailureKind::KeyInUse;
    case SqlOp::Update:
        return changesKey ? FailureKind::KeyInUse : FailureKind::MissingReference;
    default:
        return FailureKind::MissingReference;
    }
}

// ---------------------------------------------------------------- SQLite

QString argText(sqlite3_value *v)
{
    // SQLite gives a null pointer for a NULL value, which becomes an empty string; the byte count
    // halved is the number of UTF-16 units.
    const auto *p = reinterpret_cast<const char16_t *>(sqlite3_value_text16(v));
    if (!p)
        return {};
    return QString(reinterpret_cast<const QChar *>(p), sqlite3_value_bytes16(v) / 2);
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, since `s` is gone once the callback returns;
    // the length passed is in bytes.
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

// Max over no rows is NULL, so NULL gives 1 and any other value gives itself plus one. Example: 41
// gives 42.
void fnNewCode(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_int64(ctx, 1);
    else
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) + 1);
}

void fnGetBgn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL is passed on as 0, and an empty title comes back as SQL NULL rather than an empty
    // string.
    const QString s = bgnTitle(sqlite3_value_type(argv[0]) == SQLITE_NULL ? 0 : sqlite3_value_int(argv[0]));
    if (s.isEmpty())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, s);
}

void fnGetMah(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // A NULL argument reaches monthAndYear as an empty string.
    resultText(ctx, monthAndYear(argText(argv[0])));
}

void fnFold(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL stays NULL rather than becoming an empty string.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, foldForSearch(argText(argv[0])));
}

// Persian order as bytes, for sorting a whole list: comparing these is a memcmp, where the
// PERSIAN collation asks ICU for every pair.
void fnPersianKey(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray key = persianSortKey(argText(argv[0]));
    // SQLite copies the key (SQLITE_TRANSIENT) before the QByteArray is freed.
    sqlite3_result_blob(ctx, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

void fnGetAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QString street;
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        // Reads from the same database the calling statement runs on. A NULL first argument or a
        // failed prepare leaves street empty; a failed prepare leaves st null, which
        // sqlite3_finalize accepts.
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(sqlite3_context_db_handle(ctx),
                               "SELECT Name_AK FROM AD_Koche WHERE ID_AKx = ?", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(st, 1, sqlite3_value_int64(argv[0]));
            // No matching row, or a NULL Name_AK whose text pointer is null, leaves street empty.
            if (sqlite3_step(st) == SQLITE_ROW)
                street = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    resultText(ctx, addressText(street, argText(argv[1]), argText(argv[2])));
}

// Qt's driver hands out its native handle in a QVariant. The type name is checked before the cast,
// so another driver's handle is never read as a sqlite3 pointer; an invalid database gives null.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    return handle.isValid() && qstrcmp(handle.metaType().name(), "sqlite3*") == 0
               ? *static_cast<sqlite3 *const *>(handle.data())
               : nullptr;
}

PGconn *psqlHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt 6 names the type after the struct behind libpq's typedef.
    const char *type = handle.metaType().name();
    return handle.isValid() && (qstrcmp(type, "PGconn*") == 0 || qstrcmp(type, "pg_conn*") == 0)
               ? *static_cast<PGconn *const *>(handle.data())
               : nullptr;
}

int persianCompare(void *, int l1, const void *s1, int l2, const void *s2)
{
    // Built on the first comparison and kept for the program's life.
    static QCollator collator = persianCollator();
    // Views over SQLite's own buffers: a sort calls this for every pair it compares.
    const QStringView a(reinterpret_cast<const QChar *>(s1), l1 / 2);
    const QStringView b(reinterpret_cast<const QChar *>(s2), l2 / 2);
    return collator.compare(a, b);
}

class SqliteDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::Sqlite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    bool prepareConnection(QSqlDatabase &db, QString *error) const override
    {
        // Functions and collations belong to one sqlite3 connection, so every connection must pass
        // through here before a statement calls NewCode, Get_BGN or PERSIAN.
        sqlite3 *h = sqliteHandle(db);
        if (!h) {
            if (error)
                *error = QStringLiteral("no SQLite handle");
            return false;
        }
        const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        // The result codes are OR-ed: any failing call leaves rc non-zero, and the message is then
        // sqlite3's latest error for the handle.
        int rc = SQLITE_OK;
        rc |= sqlite3_create_function_v2(h, "NewCode", 1, det, nullptr, fnNewCode, nullptr, nullptr, nullptr);
        rc |= sqlite3_create_function_v2(h, "Get_BGN", 1, det, nullptr, fnGetBgn, nullptr, nullptr, nullptr);
        rc |= sqlite3_create_function_v2(h, "Get_Mah", 1, det, nullptr, fnGetMah, nullptr, nullptr, nullptr);
        rc |= sqlite3_create_function_v2(h, "Fold_Fa", 1, det, nullptr, fnFold, nullptr, nullptr, nullptr);
        rc |= sqlite3_create_function_v2(h, "Persian_Key", 1, det, nullptr, fnPersianKey, nullptr, nullptr,
                                         nullptr);
        // Get_Add reads a table, so its result can change between calls; unlike the others it is
        // not declared deterministic.
        rc |= sqlite3_create_function_v2(h, "Get_Add", 3, SQLITE_UTF8, nullptr, fnGetAdd, nullptr, nullptr,
                                         nullptr);
        rc |=
            sqlite3_create_collation_v2(h, "PERSIAN", SQLITE_UTF16_ALIGNED, nullptr, persianCompare, nullptr);
        // A quoted name that names no column must fail, not turn into a string literal.
        rc |= sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        if (rc != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(h));
            return false;
        }
        QSqlQuery q(db);
        // After a very large transaction the write-ahead log would otherwise keep its size for
        // good, and whoever closes or replaces the database last pays to free it.
        for (const char *pragma :
             {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL",
              "PRAGMA busy_timeout = 5000", "PRAGMA journal_size_limit = 67108864"}) {
            if (!q.exec(QString::fromLatin1(pragma))) {
                if (error)
                    *error = q.lastError().text();
                return false;
            }
        }
        return true;
    }

    // Tables come first, then the indexes over them, then the two views, so each statement finds
    // what it refers to.
    QStringList schemaScript() const override
    {
        QStringList out;
        for (const TableDef &t : schemaTables())
            out << createTableStatements(t, Engine::Sqlite);
        for (const NamedIndex &i :
             persianOrderIndexes(Engine::Sqlite) + registryNumberIndexes(Engine::Sqlite))
            out << i.sql;
        out << viewVaredeSql() << viewSadereSql();
        return out;
    }

    FailureKind classify(const QSqlError &e, SqlOp op, bool changesKey) const override
    {
        // A missing or non-numeric code reads as 0; extended codes carry the primary code in their
        // low byte.
        const int code = e.nativeErrorCode().toInt();
        switch (code) {
        case 1555: // SQLITE_CONSTRAINT_PRIMARYKEY
        case 2067: // SQLITE_CONSTRAINT_UNIQUE
            return FailureKind::DuplicateKey;
        case 787: // SQLITE_CONSTRAINT_FOREIGNKEY
            return referenceFailure(op, changesKey);
        case 14: // SQLITE_CANTOPEN
        case 526:
        case 1038:
        case 1294:
            return FailureKind::DatabaseMissing;
        }
        // The exact codes above are tested before the low byte. Example: 266 has low byte 10,
        // SQLITE_IOERR, and counts as a lost connection.
        if ((code & 0xff) == 10 /* SQLITE_IOERR */ || (code & 0xff) == 26 /* SQLITE_NOTADB */)
            return FailureKind::ConnectionLost;
        // Qt's SQLite driver files every failed step as a ConnectionError, so the type alone
        // says nothing; only a statement that never reached the engine (no code at all, or
        // no error recorded because the connection is closed) means the connection is gone.
        if (code == 0 && (e.type() == QSqlError::ConnectionError || e.type() == QSqlError::NoError))
            return FailureKind::ConnectionLost;
        return FailureKind::Other;
    }

    bool beginWriteTransaction(QSqlDatabase &db, QSqlError *error) const override
    {
        QSqlQuery q(db);
        // BEGIN IMMEDIATE takes the write lock at once, so a competing writer makes the begin
        // itself fail after busy_timeout, not a statement halfway through the transaction.
        if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return true;
        *error = q.lastError();
        return false;
    }
    bool inTransaction(const QSqlDatabase &db) const override
    {
        sqlite3 *h = db.isOpen() ? sqliteHandle(db) : nullptr;
        // sqlite3_get_autocommit is 0 inside any transaction however it began, so this also sees
        // one opened by BEGIN IMMEDIATE text.
        return h && !sqlite3_get_autocommit(h);
    }
    bool connectionBroken(const QSqlDatabase &db, const QSqlError &error) const override
    {
        // A closed connection counts as broken whatever the error says.
        if (!db.isOpen())
            return true;
        const int code = error.nativeErrorCode().toInt() & 0xff;
        // The file went away under the connection (an unmounted share, say).
        return code == 10 /* SQLITE_IOERR */ || code == 26 /* SQLITE_NOTADB */;
    }

    bool hasTable(const QSqlDatabase &db, const QString &name) const override
    {
        return objectExists(db, QStringLiteral("table"), name);
    }
    bool hasView(const QSqlDatabase &db, const QString &name) const override
    {
        return objectExists(db, QStringLiteral("view"), name);
    }
    bool hasColumn(const QSqlDatabase &db, const QString &table, const QString &column) const override
    {
        // A missing table gives an empty record, and so false.
        return db.record(table).indexOf(column) >= 0;
    }
    QString nowExpression() const override
    {
        // Local time with fractional seconds, a 'T' between date and time.
        return QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f','now','localtime')");
    }
    // SQLite compares names without regard to case and keeps them as written.
    QString foldBareName(const QString &name) const override { return name; }

private:
    static bool objectExists(const QSqlDatabase &db, const QString &type, const QString &name)
    {
        QSqlQuery q(db);
        // The name is matched with case ignored. A failed prepare makes exec fail, and the answer
        // is then false.
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND lower(name) = lower(?)"));
        q.addBindValue(type);
        q.addBindValue(name);
        return q.exec() && q.next();
    }
};

// ---------------------------------------------------------------- PostgreSQL

class PsqlDialect final : public Dialect
{
public:
    Engine engine() const override { return Engine::Psql; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }

    bool prepareConnection(QSqlDatabase &db, QString *error) const override
    {
        QSqlQuery q(db);
        // Messages stay in one language whatever the server's locale, and dates never shift.
        if (!q.exec(QStringLiteral("SET client_min_messages = warning"))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        return true;
    }

    // Same order as SQLite's: tables, then the server functions and the PERSIAN collation, then
    // the indexes and views.
    QStringList schemaScript() const override
    {
        QStringList out;
        for (const TableDef &t : schemaTables())
            out << createTableStatements(t, Engine::Psql);
        // Function bodies are checked against the tables when they are created.
        out << psqlFunctionStatements() << psqlFunctionFold() << psqlPersianCollation();
        for (const NamedIndex &i : persianOrderIndexes(Engine::Psql) + registryNumberIndexes(Engine::Psql))
            out << i.sql;
        out << viewVaredeSql() << viewSadereSql();
        return out;
    }

    FailureKind classify(const QSqlError &e, SqlOp op, bool changesKey) const override
    {
        // SQLSTATE 23505 is a unique violation, 23503 a foreign-key violation, 3D000 an unknown
        // database, class 08 a connection exception and class 28 an authorization failure. Class
        // 08 is tested before the ConnectionError check, so a dropped link is Lost rather than
        // Failed.
        const QString state = e.nativeErrorCode();
        if (state == QLatin1String("23505"))
            return FailureKind::DuplicateKey;
        if (state == QLatin1String("23503"))
            return referenceFailure(op, changesKey);
        if (state == QLatin1String("3D000"))
            return FailureKind::DatabaseMissing;
        if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01"))
            return FailureKind::ConnectionLost;
        if (state.startsWith(QLatin1String("28")))
            return FailureKind::ConnectionFailed;
        if (e.type() == QSqlError::ConnectionError && !state.isEmpty())
            return FailureKind::ConnectionFailed;
        // Every error the server sends carries an SQLSTATE; one without comes from the client
        // library itself: the connection broke (a statement prepared on a dead session, say).
        if (state.isEmpty())
            return FailureKind::ConnectionLost;
        return FailureKind::Other;
    }

    bool beginWriteTransaction(QSqlDatabase &db, QSqlError *error) const override
    {
        // Qt's driver begins the transaction; on failure the error comes from the database, not
        // from a query.
        if (db.transaction())
            return true;
        *error = db.lastError();
        return false;
    }
    bool inTransaction(const QSqlDatabase &db) const override
    {
        PGconn *c = db.isOpen() ? psqlHandle(db) : nullptr;
        if (!c)
            return false;
        const PGTransactionStatusType t = PQtransactionStatus(c);
        // INERROR is a transaction whose statement failed and that still awaits ROLLBACK; ACTIVE
        // has a command running. Both count as open.
        return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
    }
    bool connectionBroken(const QSqlDatabase &db, const QSqlError &error) const override
    {
        PGconn *c = db.isOpen() ? psqlHandle(db) : nullptr;
        // A closed database, no handle, or a libpq status other than CONNECTION_OK is broken
        // whatever the error says.
        if (!c || PQstatus(c) != CONNECTION_OK)
            return true;
        // Class 08 is the connection's own (08P01, a malformed message, leaves it working);
        // 57P01..57P03: the server is shutting down or starting.
        const QString state = error.nativeErrorCode();
        return (state.startsWith(QLatin1String("08")) && state != QLatin1String("08P01")) ||
               state == QLatin1String("57P01") || state == QLatin1String("57P02") ||
               state == QLatin1String("57P03");
    }

    bool hasTable(const QSqlDatabase &db, const QString &name) const override
    {
        // PostgreSQL stores unquoted names in lower case, so the given name is lowered, and only
        // the current schema is searched.
        return exists(
            db,
            QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                           "AND table_type = 'BASE TABLE' AND table_name = lower(?)"),
            {name});
    }
    bool hasView(const QSqlDatabase &db, const QString &name) const override
    {
        return exists(
            db,
            QStringLiteral("SELECT 1 FROM information_schema.views WHERE table_schema = current_schema() "
                           "AND table_name = lower(?)"),
            {name});
    }
    bool hasColumn(const QSqlDatabase &db, const QString &table, const QString &column) const override
    {
        return exists(
            db,
            QStringLiteral("SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
                           "AND table_name = lower(?) AND column_name = lower(?)"),
            {table, column});
    }
    QString nowExpression() const override { return QStringLiteral("LOCALTIMESTAMP"); }
    // Follows the server's own folding of unquoted names.
    QString foldBareName(const QString &name) const override { return name.toLower(); }

private:
    // Values bind by position; a failed prepare makes exec fail, and the answer is then false.
    static bool exists(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec() && q.next();
    }
};

} // namespace

const Dialect &dialect(Engine engine)
{
    // Each is built on the first call and shared for the program's life; any engine other than
    // Psql gets the SQLite one.
    static const SqliteDialect sqlite;
    static const PsqlDialect psql;
    return engine == Engine::Psql ? static_cast<const Dialect &>(psql) : sqlite;
}
