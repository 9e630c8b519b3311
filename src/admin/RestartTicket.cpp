/*
 * Hands the logged-in user over to a fresh copy of the program after a restore. writeRestartTicket
 * stores a SHA-256 digest of a random secret, plus the user's code, identifier, full-rights state
 * and an expiry, in a per-user file. restartAsCurrentUser passes the plain secret to the detached
 * child in its environment. resumeFromRestartTicket, in the child, reads and deletes the file,
 * compares digests and logs the user in. The file and the environment variable are the only shared
 * state, so the ticket is written before the child starts, and the child finds it only under the
 * same user id, which is part of the path.
 */
#include "RestartTicket.h"

#include "ErrorReporter.h"
#include "Rights.h"
#include "Session.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Seconds between writing the ticket and the latest moment the child may accept it; stored as an
// absolute epoch second in "expires".
constexpr qint64 TicketLifetimeSeconds = 120;
// The master login and the maintenance mode own no PUser row.
constexpr qint32 NoUserRow = -1;

// The runtime folder when the platform has one, else the temporary folder; the getuid() suffix
// keeps different users' tickets under different names.
QString ticketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/velor-restart-") + QString::number(::getuid()) +
           QStringLiteral(".ticket");
}

// The file holds only this hex digest; the child hashes the secret it received and compares the
// two hex strings.
QByteArray digest(const QByteArray &secret)
{
    return QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex();
}

} // namespace

QString writeRestartTicket()
{
    // 32 random bytes, filled as eight 32-bit words, then turned into 64 hex characters; that hex
    // text is both what gets hashed and what is returned.
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.data()), secret.size() / 4);
    secret = secret.toHex();
    QJsonObject ticket;
    ticket[QStringLiteral("secret")] = QString::fromLatin1(digest(secret));
    ticket[QStringLiteral("code")] = CurrentUser::code;
    ticket[QStringLiteral("id")] = CurrentUser::id;
    ticket[QStringLiteral("fullRights")] = Session::fullRights;
    ticket[QStringLiteral("expires")] = QDateTime::currentSecsSinceEpoch() + TicketLifetimeSeconds;
    const QString path = ticketPath();
    // Any left-over ticket is removed first, because the O_EXCL open below fails when the name
    // already exists.
    QFile::remove(path);
    // Created for its owner alone, and never through a name someone else put there.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return QString();
    const QByteArray bytes = QJsonDocument(ticket).toJson(QJsonDocument::Compact);
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    if (!written) {
        QFile::remove(path);
        return QString();
    }
    return QString::fromLatin1(secret);
}

bool restartAsCurrentUser()
{
    const QString secret = writeRestartTicket();
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({});
    process.setWorkingDirectory(QCoreApplication::applicationDirPath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // When no ticket could be written, the child still starts, but without the variable, so its
    // resumeFromRestartTicket returns false at once.
    if (!secret.isEmpty())
        env.insert(QLatin1String(RestartTicketVariable), secret);
    process.setProcessEnvironment(env);
    const bool started = process.startDetached();
    if (!started)
        logError(nullptr, QStringLiteral("0"), QStringLiteral("The program could not be started again"),
                 QStringLiteral("MD_Restore_Data"));
    return started;
}

bool resumeFromRestartTicket()
{
    const QByteArray secret = qgetenv(RestartTicketVariable);
    if (secret.isEmpty())
        return false;
    // Neither the secret nor the ticket outlives this look; programs this one starts never see it.
    qunsetenv(RestartTicketVariable);
    const QString path = ticketPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 4096 bytes are read; text that does not parse gives an empty object, whose missing
    // secret fails the comparison. The file is removed before the checks, so a wrong or expired
    // ticket cannot be used twice.
    const QJsonObject ticket = QJsonDocument::fromJson(file.read(4096)).object();
    file.close();
    QFile::remove(path);
    if (ticket.value(QStringLiteral("secret")).toString().toLatin1() != digest(secret) ||
        ticket.value(QStringLiteral("expires")).toInteger() < QDateTime::currentSecsSinceEpoch())
        return false;
    // A full-rights session with identifier -1 has no PUser row to load, so its state is rebuilt
    // from the ticket with all six flags set; every other user is reloaded from PUser by code.
    if (ticket.value(QStringLiteral("fullRights")).toBool() &&
        ticket.value(QStringLiteral("id")).toInt() == NoUserRow) {
        CurrentUser::loggedIn = true;
        CurrentUser::code = qint32(ticket.value(QStringLiteral("code")).toInt());
        CurrentUser::id = NoUserRow;
        CurrentUser::flags.fill(true);
        Session::fullRights = true;
        return true;
    }
    return loadUser(ticket.value(QStringLiteral("code")).toInt());
}
