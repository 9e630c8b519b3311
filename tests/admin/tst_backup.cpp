// Backup and restore on both engines, through the real online backup API, pg_dump and
// pg_restore of the private test server.

#include "BackupFile.h"
#include "BackupJob.h"
#include "Connection.h"
#include "DataAccess.h"
#include "Session.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Copies the current Session values into fresh settings at each call, so a later change to
// Session, such as a switch of engine, is seen by the next BackupJob built from them.
ConnectionSettings mainSettings()
{
    ConnectionSettings s;
    s.engine = Session::engine;
    s.sqliteFile = sqliteFilePath(Session::databaseName);
    s.databaseName = Session::databaseName;
    s.serverName = Session::serverName;
    s.user = Session::sqlUser;
    s.password = Session::sqlPassword;
    s.mayCreate = false;
    return s;
}

// Opens the main connection again with the Session credentials. A restore releases that connection
// (the tests check SqlContext::main() is closed afterwards), so reads after a restore need this
// first.
bool reopenMain()
{
    return openMainConnection(Session::databaseName, Session::serverName, Session::sqlUser,
                              Session::sqlPassword, QStringLiteral("\\"), Session::databaseName, false);
}

// The subjects, in code order, as one text.
QString subjects()
{
    QStringList names;
    Recordset rs;
    // A failed query yields a marker instead of an empty string, so the text can't match the
    // contents of an empty table by accident.
    if (!openRecordset(rs, QStringLiteral("SELECT Name_D_Mozo FROM Ds_Mozo ORDER BY ID_D_Mozo"), {}))
        return QStringLiteral("<unreadable>");
    // Rows are read in ID_D_Mozo order and joined with '|': rows 1 "a" and 2 "b" give "a|b".
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        names << rs.field(0).toString();
    return names.join(QLatin1Char('|'));
}

bool addSubject(int code, const QString &name)
{
    // The parameters bind by position: code fills ID_D_Mozo and name fills Name_D_Mozo.
    return execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) VALUES (?, ?)"),
                       {code, name});
}

// Runs one backup to completion: waitForFinished blocks until the job ends. On failure, why
// receives the failure text and detail joined by " | ". It is written without a null check, so
// callers must always pass a string.
bool backUp(const QString &file, QString *why)
{
    BackupJob job(mainSettings());
    job.startBackup(file);
    if (job.waitForFinished())
        return true;
    *why = job.failureText() + QStringLiteral(" | ") + job.failureDetail();
    return false;
}

// A real backup of the other engine's database.
QString otherEngineBackup(const QString &engine, const QString &folder)
{
    // "sqlite" maps to "psql", and any other engine name maps to "sqlite".
    const QString other =
        engine == QLatin1String("sqlite") ? QStringLiteral("psql") : QStringLiteral("sqlite");
    QString why;
    // An empty result means no file; callers test it with isEmpty().
    if (!openTestDatabase(other, &why))
        return QString();
    const QString file = folder + QStringLiteral("/other.BAK");
    const bool ok = backUp(file, &why);
    // The other engine's test database is dropped before returning, so only the backup file
    // outlives this call.
    dropTestDatabase();
    return ok ? file : QString();
}

} // namespace

// Data-driven tests run once per engine row. cleanup drops the test database after each run, so
// the next row opens its own database.
class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }
    void cleanup() { dropTestDatabase(); }

    void namesAndRecognition()
    {
        // Expected layout: the base name, then the time as zero-padded HH-mm (9:07 gives 09-07),
        // then the date in parentheses with '/' turned into '_'.
        QCOMPARE(proposedBackupName(QStringLiteral("E_Tamsik"), QStringLiteral("1388/04/05"), QTime(9, 7)),
                 QStringLiteral("E_Tamsik_09-07(1388_04_05)"));
        // A ".bak" extension already present, here in lower case, is kept. A name without one gets
        // ".BAK" appended.
        QCOMPARE(withBackupExtension(QStringLiteral("/b/x.bak")), QStringLiteral("/b/x.bak"));
        QCOMPARE(withBackupExtension(QStringLiteral("/b/x")), QStringLiteral("/b/x.BAK"));
        // The safety path ends in a Norvak/Back_Before_Restore/<database> folder, and its file
        // name carries the date and time as yyyy-MM-dd_HH-mm-ss.
        const QString safety =
            safetyBackupPath(QStringLiteral("E_Tamsik"), QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9)));
        QVERIFY(safety.endsWith(QStringLiteral(
            "/Norvak/Back_Before_Restore/E_Tamsik/E_Tamsik_2026-12-13_08-05-09_Restor_Back.Back")));
    }

    void roundTrip_data() { addEngineRows(); }
    void roundTrip()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        MessageRecorder quiet;
        QTemporaryDir dir;
        QVERIFY(addSubject(1, QStringLiteral("قرارداد")));
        QVERIFY(addSubject(2, QStringLiteral("مكاتبات اداري")));
        const QString file = dir.filePath(QStringLiteral("round.BAK"));
        REQUIRE(backUp(file, &why), why);
        // The kind read back from the file must match the engine that wrote it.
        QCOMPARE(recogniseBackupFile(file),
                 engine == QLatin1String("sqlite") ? BackupKind::SqliteBackup : BackupKind::PsqlBackup);
        // A finished backup must leave no ".part" file behind.
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".part")));
        if (engine == QLatin1String("sqlite")) {
            // One file that reads anywhere: rollback-journal format (header bytes 18 and 19), no
            // log or journal beside it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.read(20).mid(18), QByteArray("\x01\x01", 2));
            const QStringList beside =
                QDir(dir.path()).entryList({QStringLiteral("round.BAK*")}, QDir::Files | QDir::Hidden);
            // Only the backup itself may match "round.BAK*"; any journal or log file with that
            // prefix would show up here.
            QCOMPARE(beside, QStringList{QStringLiteral("round.BAK")});
        }

        // Changed after the backup: one row renamed, one removed, one added.
        QVERIFY(execCommand(QStringLiteral("UPDATE Ds_Mozo SET Name_D_Mozo = ? WHERE ID_D_Mozo = 1"),
                            {QStringLiteral("تغيير")}));
        QVERIFY(execCommand(QStringLiteral("DELETE FROM Ds_Mozo WHERE ID_D_Mozo = 2"), {}));
        QVERIFY(addSubject(3, QStringLiteral("بعد از پشتيبان")));
        // changed holds the contents after the three edits. The safety backup made by the restore
        // must bring exactly this back.
        const QString changed = subjects();

        BackupJob job(mainSettings());
        job.setConnectionsToRelease({MainConnectionName});
        QList<int> progress;
        connect(&job, &BackupJob::progressChanged, this, [&progress](int p) { progress << p; });
        job.startRestore(file);
        REQUIRE(job.waitForFinished(), job.failureText() + QStringLiteral(" | ") + job.failureDetail());
        QVERIFY(!SqlContext::main().isOpen());
        // Progress must end at 100. std::is_sorted only requires values that never fall, so
        // repeated values are allowed.
        QCOMPARE(progress.constLast(), 100);
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));

        QVERIFY(reopenMain());
        // The restored contents are the two rows present when the backup was taken, in code order.
        QCOMPARE(subjects(), QStringLiteral("قرارداد|مكاتبات اداري"));
        // The safety backup holds the database as it was just before the restore.
        QVERIFY(QFileInfo(job.safetyBackupFile())
                    .fileName()
                    .contains(QDate::currentDate().toString(Qt::ISODate)));
        // Restoring the first job's safety backup shows that it holds the edited state and not the
        // backup's state.
        BackupJob back(mainSettings());
        back.setConnectionsToRelease({MainConnectionName});
        // The second restore gets its own safety path inside the temporary folder.
        back.setSafetyBackupPath(dir.filePath(QStringLiteral("second.Back")));
        back.startRestore(job.safetyBackupFile());
        REQUIRE(back.waitForFinished(), back.failureDetail());
        QVERIFY(reopenMain());
        QCOMPARE(subjects(), changed);
        // Nothing of the restores stays beside the database.
        if (engine == QLatin1String("sqlite")) {
            // A leftover "*.restoring-*" file beside the SQLite database would be a work file the
            // restore did not remove.
            const QStringList left = QDir(QFileInfo(mainSettings().sqliteFile).absolutePath())
                                         .entryList({QStringLiteral("*.restoring-*")}, QDir::Files);
            QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        } else {
            // Any database named after the test database followed by "_" counts as leftover. The
            // "\\_" escapes the underscore, which LIKE would otherwise take as any single
            // character.
            QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname LIKE ?"),
                                {Session::databaseName + QStringLiteral("\\_%")})
                         .toInt(),
                     0);
        }
    }

    void refusedFiles_data()
    {
        // Two engines times four kinds of bad file give eight rows.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("kind");
        for (const char *engine : {"sqlite", "psql"})
            for (const char *kind : {"other engine", "truncated", "text", "foreign sqlite"})
                QTest::addRow("%s, %s", engine, kind)
                    << QString::fromLatin1(engine) << QString::fromLatin1(kind);
    }
    void refusedFiles()
    {
        QFETCH(QString, engine);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        MessageRecorder quiet;
        QString file;
        QString why;
        if (kind == QLatin1String("other engine")) {
            // This happens before the test's own database opens, because otherEngineBackup opens
            // and then drops the other engine's test database.
            file = otherEngineBackup(engine, dir.path());
            QVERIFY(!file.isEmpty());
        }
        REQUIRE(openTestDatabase(engine, &why), why);
        QVERIFY(addSubject(7, QStringLiteral("پيش از بازيابي")));
        if (kind == QLatin1String("truncated")) {
            file = dir.filePath(QStringLiteral("cut.BAK"));
            REQUIRE(backUp(file, &why), why);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Halving the size of a valid backup gives a file with a correct start and a missing
            // end.
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == QLatin1String("text")) {
            file = dir.filePath(QStringLiteral("notes.BAK"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A plain text file under a backup name.
            f.write("Backup of 1405/09/22\nnothing to see here\n");
        } else if (kind == QLatin1String("foreign sqlite")) {
            file = dir.filePath(QStringLiteral("foreign.BAK"));
            {
                // A valid SQLite file with an unrelated table. The inner block destroys the
                // QSqlDatabase handle before removeDatabase, because Qt warns when a connection is
                // removed while a handle to it still exists.
                QSqlDatabase other =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
                other.setDatabaseName(file);
                QVERIFY(other.open());
                QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TABLE t (x)")));
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        }
        // before records the contents ahead of the refused restore; they must be the same
        // afterwards.
        const QString before = subjects();
        const QString safety = dir.filePath(QStringLiteral("safety.Back"));
        BackupJob job(mainSettings());
        job.setConnectionsToRelease({MainConnectionName});
        job.setSafetyBackupPath(safety);
        job.startRestore(file);
        // Every kind of file, on either engine, must make the restore fail.
        QVERIFY(!job.waitForFinished());
        if (kind == QLatin1String("other engine"))
            QCOMPARE(job.failureText(), engine == QLatin1String("sqlite") ? BackupText::OtherEngineToSqlite
                                                                          : BackupText::OtherEngineToPsql);
        else if (kind == QLatin1String("text") || kind == QLatin1String("foreign sqlite"))
            QCOMPARE(job.failureText(), BackupText::NotABackup);
        // Refused by their first bytes: nothing was touched, not even a safety backup made. A
        // PostgreSQL archive cut after its table of contents fails while it is restored into a
        // database of its own instead.
        const bool pgCut = engine == QLatin1String("psql") && kind == QLatin1String("truncated");
        if (!pgCut)
            QVERIFY(!QFileInfo::exists(safety));
        // Whether the main connection is still open depends on how far the job got, so it is
        // reopened only when closed.
        if (!SqlContext::main().isOpen())
            QVERIFY(reopenMain());
        QCOMPARE(subjects(), before);
        // A failed PostgreSQL restore must not leave a work database behind.
        if (engine == QLatin1String("psql"))
            QCOMPARE(queryValue(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname LIKE ?"),
                                {Session::databaseName + QStringLiteral("\\_%")})
                         .toInt(),
                     0);
    }

    void failingSafetyBackupStopsTheRestore_data() { addEngineRows(); }
    void failingSafetyBackupStopsTheRestore()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        MessageRecorder quiet;
        QTemporaryDir dir;
        QVERIFY(addSubject(1, QStringLiteral("در پشتيبان")));
        const QString file = dir.filePath(QStringLiteral("good.BAK"));
        REQUIRE(backUp(file, &why), why);
        QVERIFY(addSubject(2, QStringLiteral("بعد از پشتيبان")));
        // A safety backup whose folder cannot exist: a plain file stands where it would be.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        BackupJob job(mainSettings());
        job.setConnectionsToRelease({MainConnectionName});
        job.setSafetyBackupPath(dir.filePath(QStringLiteral("blocker/safety.Back")));
        job.startRestore(file);
        QVERIFY(!job.waitForFinished());
        QCOMPARE(job.failureText(), BackupText::SafetyBackupFailed);
        // The failed safety backup stops the restore before anything is released: the main
        // connection is still open and both rows remain, including the one added after the backup.
        QVERIFY(SqlContext::main().isOpen());
        QCOMPARE(subjects(), QStringLiteral("در پشتيبان|بعد از پشتيبان"));
    }

    void cancelLeavesNothing_data() { addEngineRows(); }
    void cancelLeavesNothing()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(openTestDatabase(engine, &why), why);
        MessageRecorder quiet;
        QTemporaryDir dir;
        QVERIFY(addSubject(1, QStringLiteral("يك")));
        const QString good = dir.filePath(QStringLiteral("good.BAK"));
        REQUIRE(backUp(good, &why), why);
        QVERIFY(addSubject(2, QStringLiteral("دو")));

        // A backup cancelled as soon as it runs leaves no file, finished or not.
        const QString file = dir.filePath(QStringLiteral("cancelled.BAK"));
        BackupJob job(mainSettings());
        // The lambda cancels at the first progress report, so the backup stops at the earliest
        // point the job reports.
        connect(&job, &BackupJob::progressChanged, &job, [&job](int) { job.cancel(); });
        job.startBackup(file);
        QVERIFY(!job.waitForFinished());
        QVERIFY(job.wasCancelled());
        QCOMPARE(job.failureText(), BackupText::Cancelled);
        // Neither the target file nor its ".part" file may remain.
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".part")));

        // A restore cancelled once the restore itself has begun leaves the database as it was.
        BackupJob restore(mainSettings());
        restore.setConnectionsToRelease({MainConnectionName});
        restore.setSafetyBackupPath(dir.filePath(QStringLiteral("safety.Back")));
        // Cancelling only from 40 onward lets the safety backup pass first, so the cancel lands
        // during the restore itself.
        connect(&restore, &BackupJob::progressChanged, &restore, [&restore](int p) {
            if (p >= 40)
                restore.cancel();
        });
        restore.startRestore(good);
        QVERIFY(!restore.waitForFinished());
        QVERIFY(restore.wasCancelled());
        if (!SqlContext::main().isOpen())
            QVERIFY(reopenMain());
        // Both rows, including the one added after the good backup, must still be there.
        QCOMPARE(subjects(), QStringLiteral("يك|دو"));
    }

    // The password reaches pg_dump through a private passfile: neither its arguments nor
    // its environment hold it.
    void noPasswordInTheProcessList()
    {
        QString why;
        REQUIRE(openTestDatabase(QStringLiteral("psql"), &why), why);
        MessageRecorder quiet;
        QTemporaryDir dir;
        // Enough rows for pg_dump to be seen running.
        QVERIFY(
            execCommand(QStringLiteral("INSERT INTO Ds_Mozo (ID_D_Mozo, Name_D_Mozo) SELECT g, 'موضوع ' || g "
                                       "FROM generate_series(1, 200000) g"),
                        {}));
        // The password must be non-empty; an empty QByteArray would count as contained in every
        // argument list and environment.
        const QByteArray password = Session::sqlPassword.toUtf8();
        QVERIFY(!password.isEmpty());
        BackupJob job(mainSettings());
        job.startBackup(dir.filePath(QStringLiteral("seen.BAK")));
        // Our process id as text, compared with the fourth field (parent pid) of each
        // /proc/<pid>/stat.
        const QByteArray me = QByteArray::number(QCoreApplication::applicationPid());
        int seen = 0;
        // The loop polls until the job ends. processEvents keeps the job's signals and
        // child-process handling running between scans.
        while (job.isRunning()) {
            QCoreApplication::processEvents();
            for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
                // Entries of /proc that don't start with a digit are not processes.
                if (!pid.at(0).isDigit() || !stat.open(QIODevice::ReadOnly))
                    continue;
                const QList<QByteArray> fields = stat.readAll().split(' ');
                // After splitting stat on spaces, field 1 is the command name in parentheses and
                // field 3 is the parent pid. Only direct children named pg_dump pass.
                if (fields.size() < 4 || fields.at(3) != me || !fields.at(1).contains("pg_dump"))
                    continue;
                QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
                QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
                if (!cmdline.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray args = cmdline.readAll(), env = environ.readAll();
                // Only a pg_dump whose arguments already hold --dbname= is counted and checked.
                if (!args.contains("--dbname="))
                    continue;
                ++seen;
                QVERIFY2(!args.contains(password), args.constData());
                // The test run's own variables (VELOR_TEST_PG_PASSWORD) are the harness's, not ours.
                for (const QByteArray &entry : env.split('\0'))
                    QVERIFY2(entry.startsWith("VELOR_TEST_") || !entry.contains(password), entry.constData());
                QVERIFY(!env.contains("PGPASSWORD="));
                QVERIFY(env.contains("PGPASSFILE="));
            }
        }
        QVERIFY2(job.succeeded(), qPrintable(job.failureDetail()));
        // seen > 0 shows that at least one pg_dump was actually inspected; without it the loop
        // could pass without checking anything.
        QVERIFY(seen > 0);
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
