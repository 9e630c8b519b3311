/*
 * Keeps Setting.Inf: reads and writes its fixed CRLF line layout, checks what a person typed
 * before saving, and turns a successful read into the Session values at start-up. loadSettingsFile
 * reads the file, calls the supplied askServerSettings when it is missing or short, and reads
 * again. decideServerHost then derives Session::serverHost, Session::localHost and
 * Session::isServer from Session::serverName and Session::engine, so it must follow a successful
 * load. The dialog side uses serverProposal when the engine changes and saveTypedSettings, which
 * ends in writeSettingFile.
 */
#include "SettingsFile.h"

#include "Cipher.h"
#include "ErrorReporter.h"
#include "MachineSettings.h"
#include "Paths.h"
#include "UiHooks.h"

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
    // `"PC7\SQL", old` gives PC7\SQL: the part after the first comma is dropped, then the
    // surrounding quotes, then the spaces.
    line = line.section(QLatin1Char(','), 0, 0);
    if (line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')))
        line = line.mid(1, line.size() - 2);
    return line.trimmed();
}

QString hostPart(const QString &serverText)
{
    // "PC7\SQL" gives PC7 and "db1:5432" gives db1; two or more colons, as in ::1, leave the text
    // whole.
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
    // Name forms are checked first, all without case; after that only a literal address can match,
    // as loopback or as one of this computer's interface addresses, with IPv4-mapped forms counted
    // equal.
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
    // Other_Control covers NUL, tab, CR and LF; the replacement character is refused because
    // readSettingFile takes it in the server line as a sign of a file that is not text.
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
        value.size() > MaxSettingLength)
        return false;
    // The reader takes the file as lines of text: no line break, NUL or other control character.
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter)
            return false;
    return true;
}

SettingFile defaultSettings()
{
    SettingFile s;
    s.server = localHostName().toUpper() + QStringLiteral("\\") + Session::sqlInstance;
    s.user = machineDefault(MachineKey::DefaultSqlUser);
    s.password = machineDefault(MachineKey::DefaultSqlPassword);
    s.dataPath = QDir::toNativeSeparators(homeFolder() + QStringLiteral("/Data/"));
    s.engine = Engine::Sqlite;
    return s;
}

QString serverProposal(Engine engine, const QString &current, const QString &embeddedProposal)
{
    // An unchanged proposal follows the engine: with embeddedProposal PC7\X, choosing PSQL gives
    // localhost:5432 and choosing SQLite again gives PC7\X back, while a typed db2:5433 stays
    // under both.
    if (engine == Engine::Psql && current == embeddedProposal)
        return PsqlDefaultServer;
    if (engine == Engine::Sqlite && current == PsqlDefaultServer)
        return embeddedProposal;
    return current;
}

SettingSave saveTypedSettings(SettingFile typed, SettingField *field, QString *reason)
{
    // `typed` is a copy, so the trimming does not reach the caller; the password is kept exactly
    // as typed.
    typed.server = typed.server.trimmed();
    typed.user = typed.user.trimmed();
    typed.dataPath = typed.dataPath.trimmed();
    // NoServer returns before `*field` or `*reason` is touched.
    if (typed.server.isEmpty())
        return SettingSave::NoServer;
    const QList<std::pair<SettingField, QString>> values = {{SettingField::Server, typed.server},
                                                            {SettingField::User, typed.user},
                                                            {SettingField::Password, typed.password},
                                                            {SettingField::DataPath, typed.dataPath}};
    // The checks run in file order, so with both a bad user and a bad folder `*field` names User;
    // an empty user, password or folder passes.
    for (const auto &[which, value] : values) {
        // The password is stored enciphered: its cipher text never holds a comma or a quote.
        const bool allowed =
            which == SettingField::Password ? value.size() <= MaxSettingLength : settingValueAllowed(value);
        if (!allowed) {
            *field = which;
            return SettingSave::ValueNotAllowed;
        }
    }
    if (!writeSettingFile(settingFilePath(), typed, reason))
        return SettingSave::WriteFailed;
    return SettingSave::Saved;
}

SettingRead readSettingFile(const QString &path, SettingFile *out, QString *reason)
{
    QFile f(path);
    if (!f.exists())
        return SettingRead::Missing;
    // A pipe or a device in its place would block the start for ever.
    if (!QFileInfo(path).isFile()) {
        *reason = QStringLiteral("not a regular file");
        return SettingRead::Unreadable;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *reason = f.errorString();
        return SettingRead::Unreadable;
    }
    // The file is a handful of short lines; anything far bigger is not this file.
    const QByteArray raw = f.read(64 * 1024);
    QStringList lines = QString::fromUtf8(raw).split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    // Too few lines reads as Missing, not Unreadable, so loadSettingsFile asks again rather than
    // showing an error.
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
    // On every Unreadable path `*out` stays as it was; it is set only on Ok.
    if (raw.contains('\0') || s.server.contains(QChar::ReplacementCharacter)) {
        *reason = QStringLiteral("the file is not text");
        return SettingRead::Unreadable;
    }
    *out = s;
    return SettingRead::Ok;
}

bool writeSettingFile(const QString &path, const SettingFile &c, QString *reason)
{
    // The folder is made first; QSaveFile keeps an earlier Setting.Inf untouched until commit,
    // also when cancelWriting ends a failed encryption.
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

bool loadSettingsFile(const std::function<bool()> &askServerSettings, bool *writtenNow)
{
    if (writtenNow)
        *writtenNow = false;
    const QString path = settingFilePath();
    SettingFile s;
    QString reason;
    SettingRead r = readSettingFile(path, &s, &reason);
    if (r == SettingRead::Missing) {
        // An empty std::function, or a dialog returning false, ends start-up with false and no
        // message.
        if (!askServerSettings || !askServerSettings())
            return false;
        // `*writtenNow` is set before the second read, so it stays true even when that read then
        // fails.
        if (writtenNow)
            *writtenNow = true;
        r = readSettingFile(path, &s, &reason);
        // A file still missing after the dialog is turned into Unreadable, so the error is shown
        // instead of asking in a loop.
        if (r == SettingRead::Missing) {
            reason = QStringLiteral("the file is still missing or short after the server dialog");
            r = SettingRead::Unreadable;
        }
    }
    if (r != SettingRead::Ok) {
        logEvent(nullptr, QStringLiteral("53"), QStringLiteral("Setting.Inf: ") + reason,
                 QStringLiteral("Mdl_Setting"));
        messageBox(
            QStringLiteral("فايل تنظيمات Setting.Inf قابل خواندن نيست؛ آن را حذف كنيد تا برنامه مشخصات "
                           "سرور را دوباره بپرسد.\n") +
                QDir::toNativeSeparators(path),
            4, QStringLiteral("خطا"));
        return false;
    }

    Session::serverName = s.server;
    Session::sqlUser = s.user;
    Session::sqlPassword = s.password;
    Session::dataFolder = s.dataPath;
    Session::engine = s.engine;
    return true;
}

bool decideServerHost()
{
    Session::localHost = localHostName();
    // For example, serverName db2:5433 with PSQL gives serverHost db2 and isServer false unless
    // db2 is this computer; SQLite always gives isServer true.
    Session::serverHost = hostPart(Session::serverName);
    if (Session::engine == Engine::Sqlite || isThisComputer(Session::serverHost))
        Session::serverHost = Session::localHost;
    // With the embedded database this workstation is its own server.
    Session::isServer = Session::engine == Engine::Sqlite ||
                        Session::serverHost.compare(Session::localHost, Qt::CaseInsensitive) == 0;
    return Session::isServer;
}
