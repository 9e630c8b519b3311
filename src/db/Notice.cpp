#include "Notice.h"

#include "Session.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>

namespace {

quint16 &remotePort()
{
    static quint16 port = 11;
    return port;
}

// Notices that wait for the server's name to resolve; a few are enough to tell a story.
constexpr int MaxPending = 32;
// After a failed lookup, notices are dropped for a while instead of asking again each time.
constexpr int RetryAfterMs = 60 * 1000;

struct Channel
{
    QPointer<QUdpSocket> socket;
    QString host; // the Session::serverHost the address below belongs to
    QHostAddress address;
    bool resolving = false;
    QDeadlineTimer retryAfter{0};
    QList<QByteArray> pending;
};

Channel &channel()
{
    static Channel c;
    return c;
}

QUdpSocket *socket()
{
    Channel &c = channel();
    if (!c.socket) {
        c.socket = new QUdpSocket(QCoreApplication::instance());
        // Port 10 needs privileges on most systems; any free port serves when it is refused.
        // Dual-stack first, so that a server known by an IPv6 address is reached too.
        if (!c.socket->bind(QHostAddress::Any, 10) && !c.socket->bind(QHostAddress::AnyIPv4, 10) &&
            !c.socket->bind(QHostAddress::Any, 0))
            c.socket->bind(QHostAddress::AnyIPv4, 0);
        // Whatever arrives on the channel is read and thrown away.
        QUdpSocket *s = c.socket;
        QObject::connect(s, &QUdpSocket::readyRead, s, [s] {
            while (s->hasPendingDatagrams())
                s->receiveDatagram(0);
        });
    }
    return c.socket;
}

void send(const QByteArray &datagram)
{
    Channel &c = channel();
    socket()->writeDatagram(datagram, c.address, remotePort());
}

// Resolves the server's name once, without blocking the window that sends the notice;
// notices sent meanwhile go out when the answer comes.
void resolve(const QString &host)
{
    Channel &c = channel();
    c.resolving = true;
    QHostInfo::lookupHost(host, socket(), [host](const QHostInfo &info) {
        Channel &c = channel();
        if (c.host != host)
            return; // the server changed meanwhile
        c.resolving = false;
        const QList<QByteArray> waiting = std::exchange(c.pending, {});
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            c.address.clear();
            c.retryAfter.setRemainingTime(RetryAfterMs);
            return;
        }
        c.address = info.addresses().constFirst();
        for (const QByteArray &d : waiting)
            send(d);
    });
}

} // namespace

QString noticeText(int code, const QString &text)
{
    return QString::number(code) + QStringLiteral("(") + Session::localHost + QStringLiteral("\\") +
           CurrentUser::name + QStringLiteral(") : ") + QStringLiteral(" Date = ") + Session::today +
           QStringLiteral(" [") + text + QStringLiteral("]");
}

void setNoticePort(quint16 port)
{
    remotePort() = port;
}

void sendNotice(int code, const QString &text)
{
    if (Session::serverHost.isEmpty() || !QCoreApplication::instance())
        return;
    Channel &c = channel();
    const QByteArray datagram = noticeText(code, text).toUtf8();
    if (c.host != Session::serverHost) {
        c.host = Session::serverHost;
        c.pending.clear();
        c.resolving = false;
        c.retryAfter.setRemainingTime(0);
        if (!c.address.setAddress(Session::serverHost))
            c.address.clear();
    }
    if (!c.address.isNull()) {
        send(datagram);
        return;
    }
    if (!c.resolving && !c.retryAfter.hasExpired())
        return;
    if (c.pending.size() < MaxPending)
        c.pending.append(datagram);
    if (!c.resolving)
        resolve(c.host);
}
