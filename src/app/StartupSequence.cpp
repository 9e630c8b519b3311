#include "StartupSequence.h"

#include "AttachmentSet.h"
#include "Connection.h"
#include "DataAccess.h"
#include "DateTexts.h"
#include "ErrorReporter.h"
#include "Paths.h"
#include "ProgramSettings.h"
#include "RestartTicket.h"
#include "Rights.h"
#include "Schema.h"
#include "Session.h"
#include "SettingsFile.h"
#include "StartupUi.h"
#include "UserSettings.h"
#include "Workstation.h"

#include <QDir>
#include <cstdio>

void StartupUi::showHelp(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

StartupSequence::StartupSequence(StartupUi &ui) : m_ui(ui) {}

int StartupSequence::run()
{
    if (!openDatabase())
        return 1;

    // 5. Command line
    if (!Session::commandLine.isEmpty()) {
        switch (handleCommandLine(Session::commandLine, m_ui)) {
        case CommandLineResult::Continue:
            break;
        case CommandLineResult::End:
            return 1;
        case CommandLineResult::Done:
            return 0;
        case CommandLineResult::RestoreStarted:
            return -1;
        }
    }

    return afterConnection();
}

bool StartupSequence::openDatabase()
{
    // 1. Initial values
    resetSession();
    resetCurrentUser();

    // 2. Settings file (the server dialog on a first start)
    bool firstStart = false;
    if (!loadSettingsFile([this] { return m_ui.askServerSettings(); }, &firstStart))
        return false;

    for (;;) {
        // 3. Server host, this workstation's role, notice channel
        decideServerHost();

        // 4. The shared connection (creating the database on the first start only)
        lastFailureKind = FailureKind::Other;
        if (openMainConnection(Session::databaseName, Session::serverName, Session::sqlUser,
                               Session::sqlPassword, QStringLiteral("\\"), Session::databaseName, firstStart))
            return true;
        // A refused login or an unreachable server was told already; the dialog comes back with
        // what the file holds, so a wrong password is put right without deleting the file.
        if (Session::engine != Engine::Psql || lastFailureKind != FailureKind::ConnectionFailed)
            return false;
        SettingFile stored;
        stored.server = Session::serverName;
        stored.user = Session::sqlUser;
        stored.dataPath = Session::dataFolder;
        stored.engine = Session::engine;
        if (!m_ui.correctServerSettings(stored) || !loadSettingsFile(nullptr))
            return false;
        // This start wrote the file: as on a first start, a database not there yet may be made.
        firstStart = true;
    }
}

int StartupSequence::afterConnection()
{
    // 6. Workstation check (not on the server machine)
    if (!Session::isServer && !checkWorkstation())
        return 1;

    // 7. Login, unless the command line already logged someone in or a restore started this
    // process again for the user who ran it
    if (CurrentUser::code == 0 && !CurrentUser::loggedIn && !resumeFromRestartTicket() && !m_ui.logIn())
        return 1;

    // 8. Today's date (the status bar does not exist yet)
    updateToday(false);

    // 9. Skin of this user's windows
    Session::skin = quint8(qBound(0, userSettings()->value(QStringLiteral("sknForm"), 0).toInt(), 11));

    // 10. Schema check and upgrade
    if (!upgradeSchema())
        return 1;

    // 11. Organisation name and address, the captions of the outgoing letters' extra fields and
    // where attachments are kept (a missing settings row leaves them empty)
    ProgramSettings settings;
    if (readProgramSettings(SqlContext::main(), settings))
        applyProgramSettings(settings);

    // Attachment sets of windows that ended without closing (this workstation's number is known
    // now, and the running windows' sets are locked)
    AttachmentSet::removeLeftovers(SqlContext::main());

    // 12. Background picture of the main window
    {
        auto s = userSettings();
        if (s->value(QStringLiteral("PicBack")).toString().isEmpty())
            s->setValue(QStringLiteral("PicBack"),
                        QDir::toNativeSeparators(programFolder() + QStringLiteral("/Media/Back.jpg")));
    }

    // 13. The main window
    m_ui.showMainWindow();
    return -1;
}
