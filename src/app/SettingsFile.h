#pragma once
// Setting.Inf: where this workstation finds its database. Four lines (server, login,
// encrypted password, data folder) and a fifth naming the engine (SQLITE or PSQL).

#include "Session.h"

#include <QString>
#include <functional>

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

// A text that the file's comma-separated reading would cut or change, or longer than any
// server, login or folder name needs to be.
bool settingValueAllowed(const QString &value);
inline constexpr int MaxSettingLength = 255;

// The dialog's proposals for a workstation without a settings file.
SettingFile defaultSettings();

// The server a PostgreSQL choice proposes.
inline const QString PsqlDefaultServer = QStringLiteral("localhost:5432");

// The server text once the engine choice changed to `engine`: an untouched proposal
// (`embeddedProposal` or PsqlDefaultServer) follows the engine; anything typed stays.
QString serverProposal(Engine engine, const QString &current, const QString &embeddedProposal);

// The values of Setting.Inf in their order on the file.
enum class SettingField { Server, User, Password, DataPath };
enum class SettingSave { Saved, NoServer, ValueNotAllowed, WriteFailed };

// Trims what a person typed (not the password), checks that the file can hold it and
// writes Setting.Inf. NoServer writes nothing and needs no message; with ValueNotAllowed
// `*field` is the first value the file cannot hold; with WriteFailed `*reason` says why.
SettingSave saveTypedSettings(SettingFile typed, SettingField *field, QString *reason);

// Reads Setting.Inf into the globals; when the file is missing or short, asks for it
// through `askServerSettings` (true once the file was saved). False ends the start-up.
// `*writtenNow` tells whether this start wrote the file: only then is it a first start.
bool loadSettingsFile(const std::function<bool()> &askServerSettings, bool *writtenNow = nullptr);

// Decides Session::serverHost, Session::localHost and Session::isServer and points the notice channel at the
// server.
bool decideServerHost();

// "(local)", ".", localhost, this computer's name or one of its addresses, in any case,
// with or without an instance or port after it.
bool isThisComputer(const QString &serverText);
QString localHostName();
