#pragma once
// Shared fixtures: a throwaway home, machine and user settings per test program, the two
// engines as test data, and a recorder that answers the message window.

#include "Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Points every file the program writes at a fresh temporary folder. Call first.
void initTestEnvironment();
QString testHome();

// Data rows "sqlite" and "psql" for a column named "engine".
void addEngineRows();

// The private PostgreSQL server of the test run; QFAIL-worthy when it is missing.
bool psqlAvailable(QString *why);

// Sets the globals for `engine` with a database name of its own (unique per call), and
// creates the database through the program's own opening. False (with a reason) on failure.
bool openTestDatabase(const QString &engine, QString *why);
// The settings of the database the test opened: another connection to it (a second
// workstation) opens with these. Never creates it.
ConnectionSettings testDatabaseSettings();

// Forgets the shared connection and removes the database made by openTestDatabase.
void dropTestDatabase();
// Removes a PostgreSQL database of the test server by name (nothing without a server).
void dropPsqlDatabase(const QString &name);

// Sets only the globals of an engine (server, login, data folder, a fresh database name).
bool selectEngine(const QString &engine, QString *why);

// Records what the message and error windows were asked to show, and answers them.
struct ShownMessage
{
    QString prompt;
    int type = -1;
    QString title;
};

class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    QList<ShownMessage> messages;
    QStringList errorHeadlines;
    QStringList errorDetails;
    QList<int> answers; // consumed in order; 6 when empty
    void clear()
    {
        messages.clear();
        errorHeadlines.clear();
        errorDetails.clear();
    }
};

// Lines of a log file in the Error folder (empty list when missing).
QStringList logLines(const QString &fileName);

#define REQUIRE(cond, why)                                                                                   \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            QFAIL(qPrintable(why));                                                                          \
    } while (false)
