// Opening the shared connection, and creating the database when it is not there yet.
#include "Connection.h"
#include "DataAccess.h"
#include "ErrorReporter.h"
#include "Session.h"
#include "SqlContext.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The sentence shown when a database is created and attached; tests count it to tell a first start
// from a later one.
const QString Attached = QStringLiteral("بانك اطلاعاتي با موفقيت متصل شد");

// Opens the main connection from the Session fields, so a test changes the outcome by changing
// Session before the call.
bool openShared()
{
    return openMainConnection(Session::databaseName, Session::serverName, Session::sqlUser,
                              Session::sqlPassword, QStringLiteral("\\"), Session::databaseName);
}

// PostgreSQL settings for the named database, with Session's server and credentials;
// serverMaintenance is set only for "postgres", the database the admin connections below use to
// create and drop others.
ConnectionSettings serverSettings(const QString &database)
{
    ConnectionSettings s;
    s.engine = Engine::Psql;
    s.databaseName = database;
    s.serverName = Session::serverName;
    s.user = Session::sqlUser;
    s.password = Session::sqlPassword;
    s.serverMaintenance = database == QLatin1String("postgres");
    return s;
}

// The files that may stand where a workstation expects its database.
enum class BadFile { Empty, ForeignSqlite, Truncated, Text, ReadOnly, MissingOnLaterStart };

// A folder that another user may enter: the test's own home is private.
struct SharedFolder
{
    // Lives under /tmp because the test's home is private; the six X characters are replaced with
    // a unique suffix.
    QTemporaryDir dir{QStringLiteral("/tmp/velor-data-XXXXXX")};
    // The owner gets everything and others only read and enter, so a child running as another user
    // can open files here but can never create new ones beside the database.
    SharedFolder()
    {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
    }
    // The fixed name lets the entry checks name the -wal and -shm files that go with it.
    QString database() const { return dir.filePath(QStringLiteral("E_Tamsik.sqlite")); }
    // Hidden files are listed too, so a dot-named file left behind would still show up.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

// Runs the database opener as a workstation would start: "open" a database that should be
// there, or "create" it on a first start. `asNobody` drops root's rights in the child, so a
// file mode holds as it does for a clerk.
QProcess *startOpener(const QString &mode, const QString &path, bool asNobody = false)
{
    // The caller owns the process, and finishOpener deletes it.
    auto *p = new QProcess;
    p->setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/database_opener"));
    p->setArguments({mode, path});
    // Only a root test drops rights; otherwise the child runs as the current user. The modifier
    // runs in the child before exec and clears groups first, then the group, then the user, since
    // after the user changes the others can no longer be set; any failure exits with 3, so the
    // opener never goes on with root's rights.
    if (asNobody && ::geteuid() == 0)
        p->setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
        });
    p->start();
    return p;
}

QStringList finishOpener(QProcess *p, int *exitCode)
{
    // Waits up to a minute; a crash or kill gives -1, so it cannot pass as exit code 0 or 1.
    p->waitForFinished(60000);
    *exitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    const QStringList lines =
        QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    delete p;
    return lines;
}

// Only the Attached prompt counts; any other message is ignored here.
int attachedMessages(const MessageRecorder &r)
{
    int n = 0;
    for (const ShownMessage &m : r.messages)
        n += m.prompt == Attached ? 1 : 0;
    return n;
}
} // namespace

// Registers BadFile so it can serve as a QTest data column.
Q_DECLARE_METATYPE(BadFile)

class tst_connection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }
    // Dropping the test database after each test means every test starts with no database.
    void cleanup() { dropTestDatabase(); }

    void createsOnceThenOpens_data() { addEngineRows(); }
    void createsOnceThenOpens()
    {
        QFETCH(QString, engine);
        QString why;
        REQUIRE(selectEngine(engine, &why), why);
        MessageRecorder r;
        QVERIFY(openShared());
        QCOMPARE(attachedMessages(r), 1);
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().type, 0);
        QCOMPARE(r.messages.constFirst().title, QStringLiteral("Velor"));
        if (engine == QLatin1String("sqlite"))
            QVERIFY(QFile::exists(sqliteFilePath(Session::databaseName)));
        // count(*) always yields one row, so next() is true exactly when the D_Setting table
        // exists and the query runs.
        QCOMPARE(QSqlQuery(QStringLiteral("SELECT count(*) FROM D_Setting WHERE ID_ST = -10"),
                           SqlContext::main().database())
                     .next(),
                 true);

        // A second start finds the database and says nothing.
        closeMainConnection();
        // The recorder is cleared, so anything the second start shows is counted on its own.
        r.clear();
        QVERIFY(openShared());
        QCOMPARE(r.messages.size(), 0);
        QCOMPARE(r.errorHeadlines.size(), 0);
    }

    void psqlDatabaseSortsPersian()
    {
        QString why;
        REQUIRE(openTestDatabase(QStringLiteral("psql"), &why), why);
        QSqlQuery q(SqlContext::main().database());
        QVERIFY(q.exec(QStringLiteral(
            "SELECT datlocprovider, daticulocale FROM pg_database WHERE datname = current_database()")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("i"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("fa-IR"));
    }

    void wrongPasswordReportsOnceAndCreatesNothing()
    {
        QString why;
        REQUIRE(selectEngine(QStringLiteral("psql"), &why), why);
        // Only the password is wrong, so the failure comes from authentication and not from a
        // missing server.
        Session::sqlPassword = QStringLiteral("not-the-password");
        const int before = logLines(QStringLiteral("Log.log")).size();
        MessageRecorder r;
        QVERIFY(!openShared());
        QCOMPARE(logLines(QStringLiteral("Log.log")).size(), before + 1);
        QVERIFY(
            logLines(QStringLiteral("Log.log")).constLast().contains(QStringLiteral("MDL_Open_Connection")));
        QCOMPARE(attachedMessages(r), 0);
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, Sentence::NoConnection);
        // The password never reaches a log.
        QVERIFY(!logLines(QStringLiteral("Log.log")).join(QLatin1Char('\n')).contains(Session::sqlPassword));
        QVERIFY(
            !logLines(QStringLiteral("Error.log")).join(QLatin1Char('\n')).contains(Session::sqlPassword));

        // Nothing was created: with the right password the database is still missing.
        Session::sqlPassword = qEnvironmentVariable("VELOR_TEST_PG_PASSWORD");
        r.clear();
        QVERIFY(openShared());
        QCOMPARE(attachedMessages(r), 1);
    }

    // The database name is written into CREATE and DROP DATABASE (a restore takes it from the
    // command line): anything but a plain identifier is refused with a sentence, before any
    // statement, and no database is created or dropped.
    void badDatabaseNameCreatesAndDropsNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quoted, options after") << QStringLiteral("\"velor_injected\" OWNER pg_monitor --\"");
        QTest::newRow("quote at the end") << QStringLiteral("velor_canary\"");
        QTest::newRow("semicolon") << QStringLiteral("velor_x;DROP DATABASE velor_canary");
        QTest::newRow("space") << QStringLiteral("velor canary");
        QTest::newRow("comment") << QStringLiteral("velor_x--");
        QTest::newRow("empty") << QString();
        QTest::newRow("leading digit") << QStringLiteral("1velor");
    }
    void badDatabaseNameCreatesAndDropsNothing()
    {
        QFETCH(QString, name);
        QString why;
        REQUIRE(selectEngine(QStringLiteral("psql"), &why), why);
        const QString adminName = QStringLiteral("bad_name_admin");
        REQUIRE(openConnection(adminName, serverSettings(QStringLiteral("postgres"))),
                QStringLiteral("no admin"));
        // The guard closes the admin connection and drops the canary even when a check returns
        // early from the test.
        const auto done = qScopeGuard([&adminName] {
            closeConnection(adminName);
            dropPsqlDatabase(QStringLiteral("velor_canary"));
        });
        const SqlContext admin(adminName, Engine::Psql);
        QVERIFY(execCommand(admin, QStringLiteral("CREATE DATABASE velor_canary")));
        // Other test programs create and drop their own e_tamsik_ databases meanwhile.
        const QString databases = QStringLiteral("SELECT string_agg(datname, ',' ORDER BY datname) FROM "
                                                 "pg_database WHERE datname NOT ILIKE 'e\\_tamsik%'");
        const QString before = queryValue(admin, databases).toString();

        Session::databaseName = name;
        const int logged = logLines(QStringLiteral("Log.log")).size();
        MessageRecorder r;
        QVERIFY(!openShared());
        // Both the open and the direct create must refuse, giving two BadDatabaseName sentences,
        // no error window, and two log lines, the open first and then the attach.
        QVERIFY(!createDatabase(serverSettings(name)));
        QCOMPARE(r.messages.size(), 2);
        for (const ShownMessage &m : std::as_const(r.messages))
            QCOMPARE(m.prompt, Sentence::BadDatabaseName);
        QCOMPARE(r.errorHeadlines.size(), 0);
        const QStringList log = logLines(QStringLiteral("Log.log")).mid(logged);
        QCOMPARE(log.size(), 2);
        QVERIFY(log.at(0).contains(QStringLiteral("MDL_Open_Connection")));
        QVERIFY(log.at(1).contains(QStringLiteral("MDL_Atach_DataBase")));
        QCOMPARE(queryValue(admin, databases).toString(), before);
        // The canary must be in the list, so the unchanged list cannot pass merely by being empty.
        QVERIFY(before.split(QLatin1Char(',')).contains(QStringLiteral("velor_canary")));
    }

    void unreachableServerSaysSo()
    {
        QString why;
        REQUIRE(selectEngine(QStringLiteral("psql"), &why), why);
        // The server address names a port where the connection fails, and the result must be the
        // same NoConnection sentence as a wrong password.
        Session::serverName = QStringLiteral("127.0.0.1:1");
        MessageRecorder r;
        QVERIFY(!openShared());
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, Sentence::NoConnection);
    }

    void sqliteFileThatIsNotADatabase()
    {
        QString why;
        REQUIRE(selectEngine(QStringLiteral("sqlite"), &why), why);
        QDir().mkpath(QDir::fromNativeSeparators(Session::dataFolder));
        QFile f(sqliteFilePath(Session::databaseName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Filler bytes with no SQLite header.
        f.write(QByteArray(4096, '\x5a'));
        f.close();
        MessageRecorder r;
        QVERIFY(!openShared());
        QCOMPARE(attachedMessages(r), 0);
        // Exactly one report, either a message box or an error window.
        QCOMPARE(r.messages.size() + r.errorHeadlines.size(), 1);
        // The file is left as it was: nothing overwrites what may be someone's data.
        QCOMPARE(QFileInfo(sqliteFilePath(Session::databaseName)).size(), 4096);
    }

    // Whatever stands in place of the database, the user reads one sentence naming the file,
    // and the file is left exactly as it was: no journal switch, no views, nothing made.
    void badDatabaseFileIsLeftAlone_data()
    {
        QTest::addColumn<BadFile>("file");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("empty") << BadFile::Empty << Sentence::ForeignDatabase;
        QTest::newRow("foreign SQLite") << BadFile::ForeignSqlite << Sentence::ForeignDatabase;
        QTest::newRow("truncated") << BadFile::Truncated << Sentence::DamagedDatabase;
        QTest::newRow("text") << BadFile::Text << Sentence::DamagedDatabase;
        QTest::newRow("read-only") << BadFile::ReadOnly << Sentence::ReadOnlyDatabase;
        QTest::newRow("missing on a later start")
            << BadFile::MissingOnLaterStart << Sentence::DatabaseMissing;
    }
    // The file's bytes and the folder's entries are taken before the opener runs and compared
    // after it, so any change to the file or any new file fails the test.
    void badDatabaseFileIsLeftAlone()
    {
        QFETCH(BadFile, file);
        QFETCH(QString, sentence);
        SharedFolder folder;
        QVERIFY(folder.dir.isValid());
        const QString path = folder.database();
        const auto write = [&path](const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        const auto makeOurs = [&path] {
            MessageRecorder quiet;
            ConnectionSettings s;
            s.sqliteFile = path;
            QVERIFY(createDatabase(s));
        };
        switch (file) {
        case BadFile::Empty:
            write({});
            break;
        // A valid SQLite database holding an unrelated table; the handle is emptied before
        // removeDatabase because Qt warns when a connection is removed while still in use, and the
        // file is fully closed before the opener runs.
        case BadFile::ForeignSqlite: {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO notes (body) VALUES ('kept')")));
            q.finish();
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            break;
        }
        case BadFile::Truncated: {
            makeOurs();
            QFile f(path);
            // Cuts the file to half its size, rounded down to a multiple of 4096, e.g. 100000
            // bytes become 49152, so the header page survives and the file still starts like
            // SQLite.
            QVERIFY(f.resize((f.size() / 2) & ~qint64(4095)));
            break;
        }
        case BadFile::Text:
            write(QStringLiteral("اين يادداشت است، نه بانك اطلاعاتي\n").repeated(40).toUtf8());
            break;
        case BadFile::ReadOnly:
            makeOurs();
            // Read-only for everyone, and the opener runs as another user, so it cannot write the
            // file or create journal files in the folder.
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            break;
        // No file is made: an "open" start must report the database missing and must not create
        // it.
        case BadFile::MissingOnLaterStart:
            break;
        }
        QFile before(path);
        // A missing file reads as empty bytes both here and after the opener, so the comparison
        // still holds.
        const QByteArray bytes = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
        before.close();
        const QStringList entries = folder.entries();

        int exitCode = 0;
        const QStringList shown =
            finishOpener(startOpener(QStringLiteral("open"), path, file == BadFile::ReadOnly), &exitCode);
        QCOMPARE(exitCode, 1);
        QCOMPARE(shown.size(), 1);
        const QString named = sentence + QLatin1Char('|') + QDir::toNativeSeparators(path);
        if (file == BadFile::ReadOnly)
            QCOMPARE(shown.constFirst(), named + QStringLiteral(" (r--r--r-- root:root)"));
        else
            QCOMPARE(shown.constFirst(), named);

        // The same entries means no journal, -wal or -shm file was created beside the file.
        QCOMPARE(folder.entries(), entries);
        QFile after(path);
        QCOMPARE(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), bytes);
    }

    // Someone else's database E_Tamsik on the server is named and left as it was.
    void foreignServerDatabaseIsLeftAlone()
    {
        QString why;
        REQUIRE(selectEngine(QStringLiteral("psql"), &why), why);
        const QString adminName = QStringLiteral("foreign_admin");
        REQUIRE(openConnection(adminName, serverSettings(QStringLiteral("postgres"))),
                QStringLiteral("no admin"));
        // The database is made under Session's name on the server, then the admin connection is
        // closed before the checks.
        QVERIFY(execCommand(SqlContext(adminName, Engine::Psql),
                            QStringLiteral("CREATE DATABASE %1").arg(Session::databaseName)));
        closeConnection(adminName);
        // The other program's own connection: nothing of ours looks at the database.
        const auto objects = [] {
            QString list;
            {
                QSqlDatabase other =
                    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other"));
                const ServerAddress a = parseServerAddress(Session::serverName);
                other.setHostName(a.host);
                other.setPort(a.port);
                other.setDatabaseName(Session::databaseName);
                other.setUserName(Session::sqlUser);
                other.setPassword(Session::sqlPassword);
                if (other.open()) {
                    QSqlQuery q(other);
                    q.exec(QStringLiteral(
                        "CREATE TABLE IF NOT EXISTS notes (id integer PRIMARY KEY, body text)"));
                    if (q.exec(
                            QStringLiteral("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class "
                                           "WHERE relnamespace = 'public'::regnamespace")) &&
                        q.next())
                        list = q.value(0).toString();
                }
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            return list;
        };
        const QString before = objects();
        // The notes table and its primary key index are the only objects to start with.
        QCOMPARE(before, QStringLiteral("notes,notes_pkey"));

        MessageRecorder r;
        QVERIFY(!openShared());
        QCOMPARE(r.messages.size(), 1);
        QCOMPARE(r.messages.constFirst().prompt, Sentence::ForeignDatabase + QLatin1Char('\n') +
                                                     Session::databaseName + QStringLiteral(" @ ") +
                                                     Session::serverName);
        QCOMPARE(r.errorHeadlines.size(), 0);
        // A second call runs CREATE TABLE IF NOT EXISTS again, which changes nothing, so an equal
        // list shows the failed open added no object.
        QCOMPARE(objects(), before);
    }

    // Workstations starting together on an empty shared folder: each makes the database, and
    // exactly one complete database results, which every one of them then opens.
    void workstationsCreatingTogetherShareOneDatabase()
    {
        // Twenty rounds of three simultaneous starts make a race between creators likely to show
        // up.
        const int rounds = 20, together = 3;
        for (int round = 0; round < rounds; ++round) {
            SharedFolder folder;
            const QString path = folder.database();
            QList<QProcess *> starts;
            for (int i = 0; i < together; ++i)
                starts << startOpener(QStringLiteral("create"), path);
            // One that comes late finds the database made and opens it without a word.
            int attached = 0;
            for (QProcess *p : std::as_const(starts)) {
                int exitCode = 0;
                const QStringList shown = finishOpener(p, &exitCode);
                // Each opener shows either nothing or exactly the Attached sentence, and exits
                // with 0.
                QCOMPARE(shown, shown.isEmpty() ? QStringList() : QStringList{Attached});
                QCOMPARE(exitCode, 0);
                attached += int(shown.size());
            }
            // At least one opener created the database.
            QVERIFY(attached >= 1);
            // Nothing half-built or temporary stays beside the database. Its -wal and -shm files
            // may: SQLite removes them only when a closing connection finds itself the last,
            // which two programs closing at the same moment can both miss.
            QStringList left = folder.entries();
            left.removeAll(QStringLiteral("E_Tamsik.sqlite-wal"));
            left.removeAll(QStringLiteral("E_Tamsik.sqlite-shm"));
            QCOMPARE(left, QStringList{QStringLiteral("E_Tamsik.sqlite")});
            QString tables;
            {
                QSqlDatabase made =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
                made.setDatabaseName(path);
                // Opening read-only keeps the check itself from creating files or changing the
                // database.
                made.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
                QVERIFY(made.open());
                QSqlQuery q(made);
                // The result reads as "rows/tables", e.g. "1/34": one row in Version and more than
                // twenty tables mean the creation finished.
                QVERIFY(q.exec(QStringLiteral("SELECT (SELECT count(*) FROM Version) || '/' || "
                                              "(SELECT count(*) FROM sqlite_master WHERE type = 'table')")));
                QVERIFY(q.next());
                tables = q.value(0).toString();
                made.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("made"));
            QCOMPARE(tables.section(QLatin1Char('/'), 0, 0), QStringLiteral("1"));
            QVERIFY2(tables.section(QLatin1Char('/'), 1).toInt() > 20, qPrintable(tables));
        }
    }

    // The database holds the password hashes: its folder and files are its owner's alone.
    void databaseFilesAreOwnerOnly()
    {
        QString why;
        REQUIRE(selectEngine(QStringLiteral("sqlite"), &why), why);
        // A folder of its own under the test home, so the modes checked below belong to a folder
        // this open created.
        const QString folder = testHome() + QStringLiteral("/Private_") + Session::databaseName;
        Session::dataFolder = folder + QStringLiteral("/Data/");
        MessageRecorder r;
        QVERIFY(openShared());
        const QString path = sqliteFilePath(Session::databaseName);
        // The connection is open in WAL mode: its -wal and -shm files are there now.
        QCOMPARE(QDir(folder + QStringLiteral("/Data")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QFileInfo(path).fileName(), QFileInfo(path).fileName() + QStringLiteral("-shm"),
                              QFileInfo(path).fileName() + QStringLiteral("-wal")}));
        const auto mode = [](const QString &p) {
            struct stat st;
            // Keeps the nine permission bits; a failed stat gives -1, so a missing file fails the
            // comparison.
            return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QCOMPARE(mode(path + suffix), 0600);
        QCOMPARE(mode(folder + QStringLiteral("/Data")), 0700);
    }

    void dataFolderThatCannotBeMade()
    {
        QString why;
        REQUIRE(selectEngine(QStringLiteral("sqlite"), &why), why);
        // A regular file stands where the data folder must be made, so creating Data under it
        // fails.
        const QString blocker = testHome() + QStringLiteral("/blocker");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Session::dataFolder = blocker + QStringLiteral("/Data/");
        const int before = logLines(QStringLiteral("Log.log")).size();
        MessageRecorder r;
        QVERIFY(!openShared());
        const QStringList log = logLines(QStringLiteral("Log.log")).mid(before);
        // Two log lines, the attach first and then the open, the reverse of the order in the bad
        // name test.
        QCOMPARE(log.size(), 2);
        QVERIFY(log.at(0).contains(QStringLiteral("MDL_Atach_DataBase")));
        QVERIFY(log.at(1).contains(QStringLiteral("MDL_Open_Connection")));
        QCOMPARE(attachedMessages(r), 0);
    }
};

QTEST_MAIN(tst_connection)
#include "tst_connection.moc"
