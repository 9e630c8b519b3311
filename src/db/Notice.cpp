#include "Notice.h"

#include "Globals.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

quint16 &remotePort()
{
    static quint16 port = 11;
    return port;
}

QUdpSocket *channel()
{
    static QUdpSocket *socket = nullptr;
    if (!socket) {
        socket = new QUdpSocket;
        // Port 10 needs privileges on most systems; any port serves when it is refused.
        if (!socket->bind(QHostAddress::AnyIPv4, 10))
            socket->bind(QHostAddress::AnyIPv4, 0);
        // Whatever arrives on the channel is read and thrown away.
        QObject::connect(socket, &QUdpSocket::readyRead, socket, [] {
            while (socket->hasPendingDatagrams())
                socket->receiveDatagram(0);
        });
    }
    return socket;
}

} // namespace

QString noticeText(int code, const QString &text)
{
    return QString::number(code) + QStringLiteral("(") + Local_Host + QStringLiteral("\\") + Cur_Name_U +
           QStringLiteral(") : ") + QStringLiteral(" Date = ") + Date_Today + QStringLiteral(" [") + text +
           QStringLiteral("]");
}

void setNoticePort(quint16 port)
{
    remotePort() = port;
}

void MDL_Send_Notice(int code, const QString &text)
{
    if (Server_Host.isEmpty())
        return;
    QHostAddress address;
    if (!address.setAddress(Server_Host)) {
        const QHostInfo info = QHostInfo::fromName(Server_Host);
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            return;
        address = info.addresses().constFirst();
    }
    channel()->writeDatagram(noticeText(code, text).toUtf8(), address, remotePort());
}
