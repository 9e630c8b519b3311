/*
 * Reads, checks and writes Setting.Inf, one field per CRLF line in fixed order with the password
 * enciphered by settingFileKey. Mdl_Setting reads it, asks through frmZ_Server when it is missing
 * or short, copies the values into the globals Server_Name, SQL_User, SQL_Password, Data_Path and
 * Db_Engine, and resets the client alias. MDL_Server_Host derives Server_Host, Local_Host and
 * Is_Server from those globals, so it needs a successful Mdl_Setting first.
 */
#include "Setting.h"

#include "Cipher.h"
#include "ErrorReporter.h"
#include "MachineSettings.h"
#include "Paths.h"
#include "UiHooks.h"
#include "frmZ_Server.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSaveFile>

namespace {

// The file's reading rule: a comma ends a field, quotes around a field are removed.
QString fieldOf(QString line)
{
    // Only the text before the first comma counts, so `"PC7\SQL",x` gives PC7\SQL; the quote test
    // runs before trimming, so a value with a leading space keeps its quotes.
    line = line.section(QLatin1Char(','), 0, 0);
    if (line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')))
        line = line.mid(1, line.size() - 2);
    return line.trimmed();
}

QString hostPart(const QString &serverText)
{
    // Exactly one colon is taken as a port, so "db1:5432" gives db1, while an IPv6 literal such as
    // ::1 has several colons and stays whole.
    QString host = serverText.section(QLatin1Char('\\'), 0, 0).trimmed();
    if (host.count(QLatin1Char(':')) == 1)
        host = host.section(QLatin1Char(':'), 0, 0);
    return host;
}

} // namespace

QString settingFilePath()
{
    return QDir(homeFolder()).filePath(QStringLiteral("Setting.Inf"));
}

QString localHostName()
{
    return QHostInfo::localHostName();
}

bool isThisComputer(const QString &serverText)
{
    const QString host = hostPart(serverText);
    if (host.isEmpty())
        return false;
    // Names are matched without case first; a name that is not a literal address then ends as
    // false, without any name lookup.
    if (host == QLatin1String(".") || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 ||
        host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        host.compare(localHostName(), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    if (address.isLoopback())
        return true;
    const auto mine = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : mine)
        if (a.isEqual(address, QHostAddress::TolerantConversion))
            return true;
    return false;
}

bool settingValueAllowed(const QString &value)
{
    // Each of these would end a field or a line when readSettingFile reads the value back, cutting
    // it short.
    return !value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
           !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'));
}

SettingFile defaultSettings()
{
    SettingFile s;
    // For example, a computer named pc7 gives PC7 followed by a backslash and SQL_Instance.
    s.server = localHostName().toUpper() + QStringLiteral("\\") + SQL_Instance;
    s.user = machineDefault(MachineKey::DefaultSqlUser);
    s.password = machineDefault(MachineKey::DefaultSqlPassword);
    s.dataPath = QDir::toNativeSeparators(homeFolder() + QStringLiteral("/Data/"));
    s.engine = Engine::Sqlite;
    return s;
}

SettingRead readSettingFile(const QString &path, SettingFile *out, QString *reason)
{
    QFile f(path);
    if (!f.exists())
        return SettingRead::Missing;
    if (!f.open(QIODevice::ReadOnly)) {
        *reason = f.errorString();
        return SettingRead::Unreadable;
    }
    // The file is a handful of short lines; anything far bigger is not this file.
    const QByteArray raw = f.read(64 * 1024);
    // At most 64 KiB are read; a CR before each LF is dropped and trailing empty lines are
    // removed, so a final line break does not count as a line.
    QStringList lines = QString::fromUtf8(raw).split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    // A short file counts as Missing, like no file at all, so the caller asks again; `*reason` is
    // not set on this path.
    if (lines.size() < 4)
        return SettingRead::Missing;

    SettingFile s;
    s.server = fieldOf(lines.at(0));
    s.user = fieldOf(lines.at(1));
    s.dataPath = fieldOf(lines.at(3));
    const auto password = secretDecrypt(fieldOf(lines.at(2)), settingFileKey());
    if (!password) {
        *reason = QStringLiteral("the password line cannot be decrypted on this computer");
        return SettingRead::Unreadable;
    }
    s.password = *password;
    const QString engine = lines.size() > 4 ? fieldOf(lines.at(4)).toUpper() : QString();
    if (engine.isEmpty() || engine == QLatin1String("SQLITE"))
        s.engine = Engine::Sqlite;
    else if (engine == QLatin1String("PSQL"))
        s.engine = Engine::Psql;
    else {
        *reason = QStringLiteral("unknown engine on line 5");
        return SettingRead::Unreadable;
    }
    if (raw.contains('\0') || s.server.contains(QChar::ReplacementCharacter)) {
        *reason = QStringLiteral("the file is not text");
        return SettingRead::Unreadable;
    }
    *out = s;
    return SettingRead::Ok;
}

bool writeSettingFile(const QString &path, const SettingFile &c, QString *reason)
{
    // QSaveFile writes a temporary file and replaces Setting.Inf only on commit, so each early
    // return, including the one after cancelWriting, leaves any earlier file as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *reason = f.errorString();
        return false;
    }
    const QString encrypted = secretEncrypt(c.password, settingFileKey());
    if (encrypted.isEmpty()) {
        *reason = QStringLiteral("the password could not be encrypted");
        f.cancelWriting();
        return false;
    }
    const QString text = c.server + QStringLiteral("\r\n") + c.user + QStringLiteral("\r\n") + encrypted +
                         QStringLiteral("\r\n") + c.dataPath + QStringLiteral("\r\n") +
                         (c.engine == Engine::Psql ? QStringLiteral("PSQL") : QStringLiteral("SQLITE")) +
                         QStringLiteral("\r\n");
    f.write(text.toUtf8());
    // It holds the database password, however well wrapped: its owner alone may read it.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!f.commit()) {
        *reason = f.errorString();
        return false;
    }
    return true;
}

void MDL_Set_ClientAlias(const QString &machine, const QString &instance)
{
    // The value is named machine\instance under ClientAliasKey and holds a DBNMPNTW named-pipe
    // path to that instance on that machine.
    MDL_Reg_SetValue(ClientAliasKey, machine + QStringLiteral("\\") + instance,
                     QStringLiteral("DBNMPNTW,\\\\") + machine + QStringLiteral("\\pipe\\MSSQL$") + instance +
                         QStringLiteral("\\sql\\query"));
}

void MDL_Clear_ClientAlias()
{
    MDL_Reg_DeleteKey(ClientAliasKey);
}

bool Mdl_Setting()
{
    const QString path = settingFilePath();
    SettingFile s;
    QString reason;
    SettingRead r = readSettingFile(path, &s, &reason);
    if (r == SettingRead::Missing) {
        if (!frmZ_Server::showModal())
            return false;
        r = readSettingFile(path, &s, &reason);
        // A second Missing becomes Unreadable, so the user gets the error message instead of the
        // dialog again.
        if (r == SettingRead::Missing) {
            reason = QStringLiteral("the file is still missing or short after the server dialog");
            r = SettingRead::Unreadable;
        }
    }
    if (r != SettingRead::Ok) {
        MDL_Log(nullptr, QStringLiteral("53"), QStringLiteral("Setting.Inf: ") + reason,
                QStringLiteral("Mdl_Setting"));
        MDL_MsgBox(QStringLiteral("فايل تنظيمات Setting.Inf قابل خواندن نيست؛ آن را حذف كنيد تا برنامه مشخصات "
                                  "سرور را دوباره بپرسد.\n") +
                       QDir::toNativeSeparators(path),
                   4, QStringLiteral("خطا"));
        return false;
    }

    Server_Name = s.server;
    SQL_User = s.user;
    SQL_Password = s.password;
    Data_Path = s.dataPath;
    Db_Engine = s.engine;

    // The alias is reset only when the server text has an instance part: the old key is deleted,
    // and a new one naming SQL_Instance is set only when the host is another computer.
    const QStringList pieces = Server_Name.split(QLatin1Char('\\'));
    Server_Host = pieces.constFirst();
    if (pieces.size() >= 2) {
        MDL_Clear_ClientAlias();
        if (!isThisComputer(Server_Host))
            MDL_Set_ClientAlias(Server_Host, SQL_Instance);
    }
    return true;
}

bool MDL_Server_Host()
{
    Local_Host = localHostName();
    // For example, "DB2:1433" with PSQL gives Server_Host DB2 and Is_Server false unless DB2 is
    // this computer; with SQLite, Is_Server is always true.
    Server_Host = hostPart(Server_Name);
    if (Db_Engine == Engine::Sqlite || isThisComputer(Server_Host))
        Server_Host = Local_Host;
    // With the embedded database this workstation is its own server.
    Is_Server = Db_Engine == Engine::Sqlite || Server_Host.compare(Local_Host, Qt::CaseInsensitive) == 0;
    return Is_Server;
}
