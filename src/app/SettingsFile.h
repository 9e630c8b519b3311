#pragma once
// Setting.Inf: where this workstation finds its database. Four lines (server, login,
// encrypted password, data folder) and a fifth naming the engine (SQLITE or PSQL).

#include "Session.h"

#include <QString>

struct SettingFile
{
    QString server;
    QString user;
    QString password; // plain text in memory only
    QString dataPath;
    Engine engine = Engine::Sqlite;
};

enum class SettingRead { Ok, Missing, Unreadable };

QString settingFilePath();
SettingRead readSettingFile(const QString &path, SettingFile *out, QString *reason);
bool writeSettingFile(const QString &path, const SettingFile &content, QString *reason);

// A text that the file's comma-separated reading would cut or change.
bool settingValueAllowed(const QString &value);

// The dialog's proposals for a workstation without a settings file.
SettingFile defaultSettings();

// Reads Setting.Inf into the globals; opens the server dialog when the file is missing or
// short. False ends the start-up.
bool loadSettingsFile();

// Decides Session::serverHost, Session::localHost and Session::isServer and points the notice channel at the
// server.
bool decideServerHost();

// "(local)", ".", localhost, this computer's name or one of its addresses, in any case,
// with or without an instance or port after it.
bool isThisComputer(const QString &serverText);
QString localHostName();
