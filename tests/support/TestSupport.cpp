/*
 * Builds a throwaway environment for each test program and points the program's Session globals at
 * a fresh SQLite or PostgreSQL database. initTestEnvironment sends the XDG folders, the machine
 * settings file and the home folder into one temporary folder. selectEngine then gives Session a
 * random database name, openTestDatabase opens it through openMainConnection, and dropTestDatabase
 * closes it and drops the PostgreSQL database it remembered. MessageRecorder swaps the uiHooks
 * callbacks for recording ones while it lives.
 */
#include "TestSupport.h"

#include "Connection.h"
#include "Paths.h"
#include "Session.h"
#include "UiHooks.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Created on first use and kept until the program ends, so every call in one program reuses the
// same root; QTemporaryDir deletes it with its contents when destroyed.
QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Only the psql branch of selectEngine writes it, so SQLite databases are left to the temporary
// folder; an empty name means there is nothing to drop.
QString &currentPsqlDatabase()
{
    static QString name;
    return name;
}

} // namespace

void initTestEnvironment()
{
    const QString root = tempDir().path();
    QDir().mkpath(root + QStringLiteral("/runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("VELOR_MACHINE_CONFIG", (root + QStringLiteral("/machine/Machine.conf")).toUtf8());
    QDir().mkpath(root + QStringLiteral("/home"));
    setHomeFolderOverride(root + QStringLiteral("/home"));
    resetSession();
}

QString testHome()
{
    return homeFolder();
}

void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("psql") << QStringLiteral("psql");
}

bool psqlAvailable(QString *why)
{
    if (qEnvironmentVariableIsEmpty("VELOR_TEST_PG_PORT")) {
        if (why)
            *why = QStringLiteral("No PostgreSQL test server: run the tests through scripts/test.sh");
        return false;
    }
    return true;
}

bool selectEngine(const QString &engine, QString *why)
{
    closeMainConnection();
    resetSession();
    Session::dataFolder = QDir::toNativeSeparators(testHome() + QStringLiteral("/Data/"));
    // Id128 gives 32 hex digits without braces or dashes; the first 12 make the name unique per
    // call, e.g. E_Tamsik_ followed by 12 hex digits for SQLite.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (engine == QLatin1String("psql")) {
        if (!psqlAvailable(why))
            return false;
        Session::engine = Engine::Psql;
        Session::serverName = qEnvironmentVariable("VELOR_TEST_PG_HOST") + QLatin1Char(':') +
                              qEnvironmentVariable("VELOR_TEST_PG_PORT");
        Session::sqlUser = qEnvironmentVariable("VELOR_TEST_PG_USER");
        Session::sqlPassword = qEnvironmentVariable("VELOR_TEST_PG_PASSWORD");
        Session::databaseName = QStringLiteral("e_tamsik_") + suffix;
        // Kept apart from Session so dropTestDatabase still knows the name after a later
        // resetSession or selectEngine.
        currentPsqlDatabase() = Session::databaseName;
    } else {
        Session::engine = Engine::Sqlite;
        Session::serverName = QStringLiteral("(local)\\NORVAK");
        Session::databaseName = QStringLiteral("E_Tamsik_") + suffix;
    }
    return true;
}

bool openTestDatabase(const QString &engine, QString *why)
{
    if (!selectEngine(engine, why))
        return false;
    // Keeps windows raised while opening off the screen and supplies the failure reason; its
    // destructor clears the hooks again.
    MessageRecorder quiet;
    if (!openMainConnection(Session::databaseName, Session::serverName, Session::sqlUser,
                            Session::sqlPassword, QStringLiteral("\\"), Session::databaseName)) {
        // The reason joins the last error detail and the last message prompt, each left out when
        // none was recorded.
        if (why)
            *why = QStringLiteral("opening the test database failed: ") +
                   (quiet.errorDetails.isEmpty() ? QString() : quiet.errorDetails.constLast()) +
                   (quiet.messages.isEmpty() ? QString() : quiet.messages.constLast().prompt);
        return false;
    }
    return true;
}

ConnectionSettings testDatabaseSettings()
{
    ConnectionSettings settings;
    settings.engine = Session::engine;
    settings.sqliteFile = sqliteFilePath(Session::databaseName);
    settings.databaseName = Session::databaseName;
    settings.serverName = Session::serverName;
    settings.user = Session::sqlUser;
    settings.password = Session::sqlPassword;
    settings.mayCreate = false;
    return settings;
}

void dropTestDatabase()
{
    closeMainConnection();
    // Also true after a SQLite run or a second call, since the name is cleared once it has been
    // dropped.
    if (currentPsqlDatabase().isEmpty())
        return;
    dropPsqlDatabase(currentPsqlDatabase());
    currentPsqlDatabase().clear();
}

void dropPsqlDatabase(const QString &name)
{
    if (!psqlAvailable(nullptr))
        return;
    {
        // Connects to the maintenance database postgres, because PostgreSQL cannot drop the
        // database a session is connected to; FORCE ends other sessions still using it.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test_admin"));
        admin.setHostName(qEnvironmentVariable("VELOR_TEST_PG_HOST"));
        admin.setPort(qEnvironmentVariable("VELOR_TEST_PG_PORT").toInt());
        admin.setUserName(qEnvironmentVariable("VELOR_TEST_PG_USER"));
        admin.setPassword(qEnvironmentVariable("VELOR_TEST_PG_PASSWORD"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open())
            QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        admin.close();
    }
    // The inner block destroys the admin handle first; removing a connection while a QSqlDatabase
    // still refers to it makes Qt warn that it is in use.
    QSqlDatabase::removeDatabase(QStringLiteral("test_admin"));
}

MessageRecorder::MessageRecorder()
{
    uiHooks().msgBox = [this](const QString &prompt, int type, const QString &title) {
        messages.append({prompt, type, title});
        // Answers are taken front to back; once the queue is empty every message window gets 6.
        return answers.isEmpty() ? 6 : answers.takeFirst();
    };
    uiHooks().errorWindow = [this](const QString &headline, const QString &details) {
        errorHeadlines << headline;
        errorDetails << details;
    };
}

MessageRecorder::~MessageRecorder()
{
    // Hooks do not stack: ending any recorder clears both, even when another recorder set them
    // later.
    uiHooks().msgBox = nullptr;
    uiHooks().errorWindow = nullptr;
}

QStringList logLines(const QString &fileName)
{
    QFile f(QDir(Session::logFolder).filePath(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Blank lines are dropped, including the one after a final newline: a, an empty line, b and a
    // trailing newline give two lines.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}
