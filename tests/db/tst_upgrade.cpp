// Bringing databases of older shapes up to date at start-up.
#include "Connection.h"
#include "DataAccess.h"
#include "Dialect.h"
#include "Schema.h"
#include "SchemaDefinition.h"
#include "Session.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QFile>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// Runs a statement as it is, on the main connection, with no bound values. A failure is only
// written as a warning that holds the statement and the error, and the bool lets the callers chain
// steps with &=.
bool sql(const QString &statement)
{
    QSqlQuery q(SqlContext::main().database());
    if (!q.exec(statement)) {
        qWarning().noquote() << statement << q.lastError().text();
        return false;
    }
    return true;
}

// The shape before the picture-folder columns: no Pic_Dir anywhere, Pic_Size required (and no
// thumbnails kept with the rows).
bool makePictureTablesOld(bool pg)
{
    // The &= keeps running every remaining step after a failure, but the result stays false if any
    // step failed.
    bool ok = true;
    // PostgreSQL drops several columns in one ALTER and can add NOT NULL in place. SQLite's ALTER
    // TABLE cannot add a NOT NULL to an existing column, so that branch drops and recreates both
    // picture tables instead, which loses any rows they held.
    if (pg) {
        ok &= sql(QStringLiteral("ALTER TABLE D_Setting DROP COLUMN Pic_Dir, DROP COLUMN IS_Dir"));
        for (const char *t : {"D_PIC_TMP", "D_V_PIC", "D_S_PIC"})
            ok &= sql(QStringLiteral("ALTER TABLE %1 DROP COLUMN Pic_Dir, DROP COLUMN Pic_Thumb")
                          .arg(QLatin1String(t)));
        for (const char *t : {"D_V_PIC", "D_S_PIC"})
            ok &= sql(
                QStringLiteral("ALTER TABLE %1 ALTER COLUMN Pic_Size SET NOT NULL").arg(QLatin1String(t)));
    } else {
        // SQLite drops one column per ALTER TABLE statement, so each column gets its own
        // statement.
        ok &= sql(QStringLiteral("ALTER TABLE D_Setting DROP COLUMN Pic_Dir"));
        ok &= sql(QStringLiteral("ALTER TABLE D_Setting DROP COLUMN IS_Dir"));
        ok &= sql(QStringLiteral("ALTER TABLE D_PIC_TMP DROP COLUMN Pic_Dir"));
        ok &= sql(QStringLiteral("ALTER TABLE D_PIC_TMP DROP COLUMN Pic_Thumb"));
        ok &= sql(QStringLiteral("DROP TABLE D_V_PIC"));
        ok &= sql(QStringLiteral("DROP TABLE D_S_PIC"));
        ok &= sql(QStringLiteral(
            "CREATE TABLE D_V_PIC (ID_VPey INTEGER PRIMARY KEY AUTOINCREMENT, Matn TEXT, Picture BLOB, "
            "Pic_Size INTEGER NOT NULL, Code_Vr INTEGER REFERENCES D_Varede(Code_Vr) ON DELETE CASCADE)"));
        ok &= sql(QStringLiteral(
            "CREATE TABLE D_S_PIC (ID_SPey INTEGER PRIMARY KEY AUTOINCREMENT, Matn TEXT, Picture BLOB, "
            "Pic_Size INTEGER NOT NULL, Code_Sr INTEGER REFERENCES D_Sadere(Code_Sr) ON DELETE CASCADE)"));
    }
    // One row is left in the old D_S_PIC, so the upgrade must carry a row through the change;
    // fromFirstShape reads its Matn back.
    ok &= sql(QStringLiteral("INSERT INTO D_S_PIC (Matn, Pic_Size) VALUES ('صفحه 1', 10)"));
    return ok;
}

// With the Version row gone, no date is stored, and the upgrade must start from its first stage.
// The dropped indexes, views and functions are the ones the checks expect it to rebuild. Because
// of &&, the picture tables are changed only if every earlier step succeeded.
bool makeFirstShape(bool pg)
{
    bool ok = sql(QStringLiteral("DELETE FROM Version"));
    ok &= sql(QStringLiteral("DROP INDEX IX_D_Varede_Matn_Fa"));
    ok &= sql(QStringLiteral("DROP INDEX IX_D_Sadere_Matn_Fa"));
    ok &= sql(QStringLiteral("DROP INDEX IX_D_Varede_Num_Vr_Value"));
    ok &= sql(QStringLiteral("DROP VIEW V_D_Varede"));
    ok &= sql(QStringLiteral("DROP VIEW V_D_Sadere"));
    if (pg) {
        // The archive state's index without the row's key.
        ok &= sql(QStringLiteral("DROP INDEX IX_D_Varede_BGN"));
        ok &= sql(QStringLiteral("CREATE INDEX IX_D_Varede_BGN ON D_Varede (BGN)"));
        // These functions are dropped only on PostgreSQL, and the later Get_BGN(2) check shows
        // that the upgrade made them again.
        ok &= sql(QStringLiteral("DROP FUNCTION Get_BGN(integer)"));
        ok &= sql(QStringLiteral("DROP FUNCTION Get_Mah(varchar)"));
    }
    return ok && makePictureTablesOld(pg);
}

// What another SQLite tool sees of the file: the sqlite3 library alone, without the
// functions and collation the program registers. Every row of both views and the check of
// the file's structure, or the first error. (The full integrity check also recomputes the
// indexes in Persian order, which only the program can.)
QString readWithoutTheProgram(const QString &file)
{
    // The file is opened read-only through the sqlite3 library alone, so nothing the program
    // registers is present. If the open fails, the handle is still closed, as sqlite3_open_v2 can
    // return one even on error.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        const QString e = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return e;
    }
    QString result;
    // A new file gives "0 0 ok": the row counts of both views, then the quick_check result, joined
    // with spaces.
    for (const char *sql :
         {"SELECT count(*) FROM V_D_Varede", "SELECT count(*) FROM V_D_Sadere", "PRAGMA quick_check"}) {
        sqlite3_stmt *st = nullptr;
        // An error replaces everything collected so far, so the result is either the full output
        // or just the first error.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            result = QString::fromUtf8(sqlite3_errmsg(db));
            break;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            result += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) +
                      QLatin1Char(' ');
        // sqlite3_finalize returns the error of the statement's last step, so a failure while
        // reading rows, such as an unknown collation, is also reported here.
        if (sqlite3_finalize(st) != SQLITE_OK) {
            result = QString::fromUtf8(sqlite3_errmsg(db));
            break;
        }
    }
    sqlite3_close(db);
    // The trim removes the space left after the last value.
    return result.trimmed();
}

bool indexExists(bool pg, const QString &name)
{
    // PostgreSQL lists unquoted index names in lowercase, so the name is lowercased there;
    // sqlite_master keeps the name as declared, and its '=' is case-sensitive, so the name is
    // passed unchanged.
    return queryValue(pg ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = '%1'")
                               .arg(name.toLower())
                         : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '%1'").arg(name))
               .toInt() == 1;
}

QString sqliteFile()
{
    return sqliteFilePath(Session::databaseName);
}

QString versionDate()
{
    return queryValue(QStringLiteral("SELECT Date_Up FROM Version")).toString();
}

} // namespace

class tst_upgrade : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }
    // Resetting fullRights matters because newerDatabaseAsks sets it, and a true value left over
    // would stop later rows from being asked.
    void cleanup()
    {
        Session::fullRights = false;
        dropTestDatabase();
    }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // Versions compare part by part as numbers: 10 is after 9, although as text "1.0.10" sorts
        // before "1.0.9". "00" equals "0", and "1.1" comes before "1.1.1".
        QTest::newRow("tenth after ninth") << "1.0.10"
                                           << "1.0.9" << 1;
        QTest::newRow("equal") << "1.0.20"
                               << "1.0.20" << 0;
        QTest::newRow("leading zeros") << "1.00.000"
                                       << "1.0.0" << 0;
        QTest::newRow("older") << "1.0.0"
                               << "2.0.0" << -1;
        QTest::newRow("shorter") << "1.1"
                                 << "1.1.1" << -1;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const int c = ::compareVersions(a, b);
        // Only the sign of the result is specified, so it is reduced to -1, 0 or 1 before the
        // comparison.
        QCOMPARE(c < 0 ? -1 : c > 0 ? 1 : 0, order);
    }

    void fromFirstShape_data() { addEngineRows(); }
    void fromFirstShape()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        const bool pg = engine == QLatin1String("psql");
        QVERIFY(makeFirstShape(pg));

        MessageRecorder r;
        // From the first shape, the upgrade must succeed without showing any message or error
        // headline.
        QVERIFY(upgradeSchema());
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 0);
        const Dialect &d = SqlContext::main().dialect();
        QVERIFY(d.hasView(SqlContext::main().database(), QStringLiteral("V_D_Varede")));
        QVERIFY(d.hasView(SqlContext::main().database(), QStringLiteral("V_D_Sadere")));
        for (const char *t : {"D_PIC_TMP", "D_V_PIC", "D_S_PIC", "D_Setting"})
            QVERIFY2(d.hasColumn(SqlContext::main().database(), QLatin1String(t), QStringLiteral("Pic_Dir")),
                     t);
        for (const char *t : {"D_PIC_TMP", "D_V_PIC", "D_S_PIC"})
            QVERIFY2(
                d.hasColumn(SqlContext::main().database(), QLatin1String(t), QStringLiteral("Pic_Thumb")), t);
        // The existing -10 settings row must get IS_Dir 0 and an empty Pic_Dir; a NULL Pic_Dir
        // also compares as empty text here.
        QCOMPARE(queryValue(QStringLiteral("SELECT IS_Dir FROM D_Setting WHERE ID_ST = -10")).toInt(), 0);
        QCOMPARE(queryValue(QStringLiteral("SELECT Pic_Dir FROM D_Setting WHERE ID_ST = -10")).toString(),
                 QString());
        QCOMPARE(queryValue(QStringLiteral("SELECT Get_BGN(2)")).toString(), QStringLiteral("بايگاني"));
        QVERIFY(indexExists(pg, QStringLiteral("IX_D_Varede_Matn_Fa")));
        QVERIFY(indexExists(pg, QStringLiteral("IX_D_Sadere_Matn_Fa")));
        QVERIFY(indexExists(pg, QStringLiteral("IX_D_Varede_Num_Vr_Value")));
        // section() keeps what follows the first '('; an indexdef such as "CREATE INDEX
        // ix_d_varede_bgn ON public.d_varede USING btree (bgn, code_vr)" leaves "bgn, code_vr)".
        if (pg)
            QCOMPARE(queryValue(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = "
                                               "'ix_d_varede_bgn'"))
                         .toString()
                         .section(QLatin1Char('('), 1),
                     QStringLiteral("bgn, code_vr)"));
        // Rows survive, and the size may now be left out.
        QCOMPARE(queryValue(QStringLiteral("SELECT Matn FROM D_S_PIC")).toString(), QStringLiteral("صفحه 1"));
        // A NULL Pic_Size must now be accepted, so the upgrade removed NOT NULL, and Pic_Dir must
        // exist for this insert to work.
        QVERIFY(execCommand(
            QStringLiteral("INSERT INTO D_V_PIC (Matn, Pic_Size, Pic_Dir) VALUES ('x', NULL, '')")));

        QVariant version;
        QCOMPARE(queryRow(QStringLiteral("SELECT Date_Up, Version FROM Version"), {}, &version).toString(),
                 SchemaDateCurrent);
        QCOMPARE(version.toString(), programVersionText());
        // The Version row was deleted beforehand, so the upgrade must write exactly one row, not
        // one per stage.
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM Version")).toInt(), 1);

        // Running again finds nothing to do and reports nothing.
        QVERIFY(upgradeSchema());
        // The recorder is not cleared, so zero means that neither run reported anything.
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 0);
    }

    // The embedded database is an ordinary SQLite file: no column names the collation only
    // this program registers. A file of the earlier shape is brought to it, rows kept.
    void readableWithoutTheProgram()
    {
        QString why;
        REQUIRE(openTestDatabase(QStringLiteral("sqlite"), &why), why);
        // Before any change, the plain library reads both views and finds the file's structure
        // sound.
        QCOMPARE(readWithoutTheProgram(sqliteFile()), QStringLiteral("0 0 ok"));

        // The earlier shape: every text column declared with the collation.
        QVERIFY(sql(QStringLiteral("PRAGMA writable_schema = ON")));
        // writable_schema lets this UPDATE rewrite the stored CREATE TABLE text, which adds
        // COLLATE PERSIAN in front of every 'TEXT CHECK'.
        QVERIFY(sql(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'TEXT CHECK', 'TEXT COLLATE "
                                   "PERSIAN CHECK') WHERE type = 'table'")));
        QVERIFY(sql(QStringLiteral("PRAGMA writable_schema = OFF")));
        // The connection is closed and opened again so that SQLite parses the rewritten table
        // definitions.
        closeMainConnection();
        REQUIRE(openMainConnection(Session::databaseName, Session::serverName, Session::sqlUser,
                                   Session::sqlPassword, QStringLiteral("\\"), Session::databaseName),
                QStringLiteral("reopening"));
        // Rows go into the parent tables and into Ds_Sazman, which refers to them, so the upgrade
        // must keep both the rows and the references.
        QVERIFY(sql(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (1, 'قرارداد')")));
        QVERIFY(sql(QStringLiteral("INSERT INTO Ds_ZNoe (ID_D_ZNoe, Name_D_ZNoe) VALUES (1, 'دولتي')")));
        QVERIFY(sql(QStringLiteral("INSERT INTO Ds_Groh (ID_D_Groh, Name_D_Groh) VALUES (1, 'وزارتخانه')")));
        QVERIFY(sql(QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, ID_D_ZNoe, ID_D_Groh) "
                                   "VALUES (1, 'وزارت', 1, 1)")));
        // Reading the changed file without the program fails with an error that names the PERSIAN
        // collation.
        QVERIFY(readWithoutTheProgram(sqliteFile()).contains(QStringLiteral("PERSIAN")));

        MessageRecorder r;
        QVERIFY(upgradeSchema());
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 0);
        // After the upgrade, no stored table or index definition mentions the collation anymore.
        QCOMPARE(queryValue(
                     QStringLiteral("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%COLLATE PERSIAN%'"))
                     .toInt(),
                 0);
        QCOMPARE(queryValue(QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo WHERE ID_D_Mozo = 1")).toString(),
                 QStringLiteral("قرارداد"));
        // Foreign key enforcement must be back on after the tables were rebuilt.
        QCOMPARE(queryValue(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        // References still hold after the parents were made again.
        QVERIFY(!execCommand(
            QStringLiteral("INSERT INTO Ds_Sazman (ID_D_Sazman, Name_D_Sazman, ID_D_ZNoe, ID_D_Groh) "
                           "VALUES (2, 'x', 99, 1)")));
        QCOMPARE(queryValue(QStringLiteral("SELECT Name_D_Sazman FROM Ds_Sazman")).toString(),
                 QStringLiteral("وزارت"));
        // The rejected insert left a message, so the recorder is cleared before the final checks.
        r.clear();
        QCOMPARE(readWithoutTheProgram(sqliteFile()), QStringLiteral("0 0 ok"));
        // integrity_check runs on the program's connection, which has the collation, so it also
        // checks the Persian-ordered indexes that quick_check above leaves out.
        QCOMPARE(queryValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    void fromSecondShapeRunsOnlyTheLastStage_data() { addEngineRows(); }
    void fromSecondShapeRunsOnlyTheLastStage()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        const bool pg = engine == QLatin1String("psql");
        // The stored date and version put the database at the second shape, so only the picture
        // stage should run.
        QVERIFY(sql(QStringLiteral("UPDATE Version SET Date_Up = '1388/04/05', Version = '1.0.0'")));
        // A marker view in place of the letters view shows whether the earlier stage ran.
        QVERIFY(sql(QStringLiteral("DROP VIEW V_D_Varede")));
        QVERIFY(sql(QStringLiteral("CREATE VIEW V_D_Varede AS SELECT 1 AS marker")));
        QVERIFY(makePictureTablesOld(pg));

        MessageRecorder r;
        QVERIFY(upgradeSchema());
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 0);
        // If the earlier stage had run, it would have replaced this view, and the marker column
        // would be gone.
        QCOMPARE(queryValue(QStringLiteral("SELECT marker FROM V_D_Varede")).toInt(), 1);
        QVERIFY(SqlContext::main().dialect().hasColumn(SqlContext::main().database(),
                                                       QStringLiteral("D_V_PIC"), QStringLiteral("Pic_Dir")));
        QCOMPARE(versionDate(), SchemaDateCurrent);
    }

    void failedStageKeepsItsDate_data() { addEngineRows(); }
    void failedStageKeepsItsDate()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(makeFirstShape(engine == QLatin1String("psql")));
        // Without D_PIC_TMP, a step of the picture stage fails.
        QVERIFY(sql(QStringLiteral("DROP TABLE D_PIC_TMP")));

        MessageRecorder r;
        // The upgrade still returns true, but it reports one error headline. The stored date stays
        // at the second shape, so the earlier stage finished and recorded its date, while the
        // failed one did not.
        QVERIFY(upgradeSchema());
        QCOMPARE(r.errorHeadlines.size(), 1);
        QCOMPARE(versionDate(), SchemaDateSecond);
        // Nothing of the failed stage stays half done.
        QVERIFY(!SqlContext::main().dialect().hasColumn(
            SqlContext::main().database(), QStringLiteral("D_Setting"), QStringLiteral("Pic_Dir")));
    }

    void sameVersionChangesNothing_data() { addEngineRows(); }
    void sameVersionChangesNothing()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // DT_UP is read before the upgrade, so an unchanged value shows that nothing was written
        // to Version.
        const QString stamp = queryValue(QStringLiteral("SELECT DT_UP FROM Version")).toString();
        MessageRecorder r;
        QVERIFY(upgradeSchema());
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 0);
        QCOMPARE(queryValue(QStringLiteral("SELECT DT_UP FROM Version")).toString(), stamp);
        QCOMPARE(versionDate(), SchemaDateCurrent);
    }

    void duplicateShortcutsGiveWayToTheKey_data() { addEngineRows(); }
    void duplicateShortcutsGiveWayToTheKey()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        // Without the unique index, the duplicate pair (user, 3) below can be inserted.
        QVERIFY(sql(QStringLiteral("DROP INDEX UQ_User_SC_ID_U_Index_Sc")));
        QVERIFY(sql(QStringLiteral("INSERT INTO PUser (Code_U, Name_U) VALUES (5, 'u')")));
        const QVariant id = queryValue(QStringLiteral("SELECT ID_U FROM PUser"));
        const QString add = QStringLiteral("INSERT INTO User_SC (ID_U, Index_Sc, Caption) VALUES (?, ?, ?)");
        QVERIFY(execCommand(add, {id, 3, QStringLiteral("first")}));
        QVERIFY(execCommand(add, {id, 3, QStringLiteral("second")}));
        QVERIFY(execCommand(add, {id, 4, QStringLiteral("other")}));

        MessageRecorder r;
        QVERIFY(upgradeSchema());
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 0);
        // Three rows become two: one row is kept for each (ID_U, Index_Sc) pair, and for index 3
        // it is the one inserted first.
        QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM User_SC")).toInt(), 2);
        QCOMPARE(queryValue(QStringLiteral("SELECT Caption FROM User_SC WHERE Index_Sc = 3")).toString(),
                 QStringLiteral("first"));
        // The unique key is back, so a second row for index 4 is rejected, with one message.
        QVERIFY(!execCommand(add, {id, 4, QStringLiteral("again")}));
        QCOMPARE(r.messages.size(), 1);
    }

    // A login that may not make the summaries' index in Persian order (it does not own the
    // table) starts without a message; the log says why, and lists are only slower.
    void psqlPersianIndexRefusedQuietly()
    {
        QString why;
        REQUIRE(openTestDatabase(QStringLiteral("psql"), &why), why);
        QVERIFY(sql(QStringLiteral("DROP INDEX IX_D_Varede_Matn_Fa")));
        // The role name is built from the database's name, so each test database gets its own
        // role.
        const QString role = SqlContext::main().database().databaseName() + QStringLiteral("_reader");
        QVERIFY(sql(QStringLiteral("CREATE ROLE %1").arg(role)));
        QVERIFY(sql(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(role)));
        // Under this role the tables can be used but are not owned, and PostgreSQL lets only a
        // table's owner create an index on it.
        QVERIFY(sql(QStringLiteral("SET ROLE %1").arg(role)));
        // The line count is taken first, so mid() keeps only the lines this upgrade writes.
        const qsizetype logBefore = logLines(QStringLiteral("Log.log")).size();
        MessageRecorder r;
        const bool upgraded = upgradeSchema();
        const QStringList log = logLines(QStringLiteral("Log.log")).mid(logBefore);
        // The role is reset and dropped before any QVERIFY on the results, since a failing QVERIFY
        // returns early and would leave the role behind; DROP OWNED BY removes its privileges,
        // without which DROP ROLE is refused.
        QVERIFY(sql(QStringLiteral("RESET ROLE")));
        QVERIFY(sql(QStringLiteral("DROP OWNED BY %1").arg(role)));
        QVERIFY(sql(QStringLiteral("DROP ROLE %1").arg(role)));
        QVERIFY(upgraded);
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 0);
        QVERIFY(!indexExists(true, QStringLiteral("IX_D_Varede_Matn_Fa")));
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.constFirst().contains(QStringLiteral("d_varede")), qPrintable(log.constFirst()));
    }

    // Label functions made before they were declared parallel safe are made again, so that a
    // chart by month or archive state is counted by the server's parallel workers.
    void psqlLabelFunctionsBecomeParallelSafe()
    {
        QString why;
        REQUIRE(openTestDatabase(QStringLiteral("psql"), &why), why);
        QVERIFY(sql(QStringLiteral("ALTER FUNCTION Get_BGN(integer) PARALLEL UNSAFE")));
        QVERIFY(sql(QStringLiteral("ALTER FUNCTION Get_Mah(varchar) PARALLEL UNSAFE")));
        MessageRecorder r;
        QVERIFY(upgradeSchema());
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 0);
        // proparallel is 's' for a parallel-safe function, and the ordered string_agg gives one
        // letter per function, so "ss" means both are safe.
        QCOMPARE(queryValue(QStringLiteral("SELECT string_agg(proparallel::text, '' ORDER BY proname) FROM "
                                           "pg_proc WHERE proname IN ('get_bgn', 'get_mah')"))
                     .toString(),
                 QStringLiteral("ss"));
        // The remade function must still turn month 07 into its name with the year appended.
        QCOMPARE(queryValue(QStringLiteral("SELECT Get_Mah('1403/07/20')")).toString(),
                 QStringLiteral("مهر1403"));
    }

    void newerDatabaseAsks_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("fullRights");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<int>("questions");
        for (const char *e : {"sqlite", "psql"}) {
            const QString en = QString::fromLatin1(e);
            // The rows name what each answer is: 6 lets the program go on, while 7 and 2 stop it.
            // With full rights no question is asked, so even 7 goes on.
            QTest::addRow("%s confirmed", e) << en << false << 6 << true << 1;
            QTest::addRow("%s declined", e) << en << false << 7 << false << 1;
            QTest::addRow("%s cancelled", e) << en << false << 2 << false << 1;
            QTest::addRow("%s full rights", e) << en << true << 7 << true << 0;
        }
    }
    void newerDatabaseAsks()
    {
        QFETCH(QString, engine);
        QFETCH(bool, fullRights);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QFETCH(int, questions);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(sql(QStringLiteral("UPDATE Version SET Version = '1.0.10'")));
        // This stored version makes the database the newer one, which is the case where the
        // question is asked.
        QVERIFY(sql(QStringLiteral("UPDATE Version SET Version = '99.0.0'")));
        Session::fullRights = fullRights;
        MessageRecorder r;
        // The recorder hands this answer to the question, in place of a user.
        r.answers = {answer};
        QCOMPARE(upgradeSchema(), goesOn);
        QCOMPARE(r.messages.size(), questions);
        if (questions) {
            QCOMPARE(r.messages.constFirst().type, 2);
            QCOMPARE(r.messages.constFirst().title, QStringLiteral("اخطار نسخه نرم افزار"));
            QCOMPARE(r.messages.constFirst().prompt,
                     QStringLiteral("نسخه نرم افزار شما قديمي تر از بانك اطلاعاتي شماست آيا ادامه مي دهيد؟"));
        }
        // Whatever the answer, the stored version stays as it was: the upgrade does not lower it.
        QCOMPARE(queryValue(QStringLiteral("SELECT Version FROM Version")).toString(),
                 QStringLiteral("99.0.0"));
    }
};

QTEST_MAIN(tst_upgrade)
#include "tst_upgrade.moc"
