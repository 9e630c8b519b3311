/*
 * Builds the text the source list shows for each scanner. host() takes the computer's name out of
 * a net-backend device name. withDisplayTexts joins vendor, model, type and host into one text per
 * device, then in a second pass adds the device name to each text that more than one device
 * shares.
 */
#include "ScannerDevice.h"

#include <QHash>

QString ScannerDevice::host() const
{
    if (!isNetwork())
        return QString();
    // "net:HOST:backend:..." where an IPv6 host is written in brackets.
    const QString rest = name.mid(4);
    // A bracketed IPv6 host keeps its colons, so "[::1]:epson2" gives "::1"; with no closing
    // bracket the host is empty.
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        return close > 0 ? rest.mid(1, close - 1) : QString();
    }
    return rest.section(QLatin1Char(':'), 0, 0);
}

QList<ScannerDevice> withDisplayTexts(QList<ScannerDevice> devices)
{
    QHash<QString, int> seen;
    for (ScannerDevice &d : devices) {
        QString text = QStringList{d.vendor.trimmed(), d.model.trimmed()}.join(QLatin1Char(' ')).trimmed();
        if (text.isEmpty())
            text = d.name;
        if (!d.type.trimmed().isEmpty())
            text += QStringLiteral(" (") + d.type.trimmed() + QLatin1Char(')');
        if (d.isNetwork() && !d.host().isEmpty())
            text += QStringLiteral(" - ") + d.host();
        d.displayText = text;
        // Counted only once the text is complete, so two devices that differ in host stay apart.
        ++seen[text];
    }
    for (ScannerDevice &d : devices)
        if (seen.value(d.displayText) > 1)
            d.displayText += QStringLiteral(" [") + d.name + QLatin1Char(']');
    return devices;
}
