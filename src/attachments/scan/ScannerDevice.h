#pragma once
// One scanner as SANE names it: the name opens it, the rest tells the clerk which one it is.

#include <QList>
#include <QMetaType>
#include <QString>

struct ScannerDevice
{
    // What ScanJob opens: "test:0", "epson2:libusb:001:004", "net:office-pc:epson2:libusb:001:004".
    QString name;
    QString vendor;
    QString model;
    QString type; // "flatbed scanner", "virtual device", ...
    // What the source list shows: "vendor model (type)", the computer's name for a scanner
    // shared over the network, and the device name where two would read the same.
    QString displayText;

    // Reached through another computer's SANE daemon (SANE's net backend).
    bool isNetwork() const { return name.startsWith(QLatin1String("net:")); }
    // The computer a network scanner is attached to; empty for a local one.
    QString host() const;
};

// The display texts of a device list, in the list's order.
QList<ScannerDevice> withDisplayTexts(QList<ScannerDevice> devices);

Q_DECLARE_METATYPE(ScannerDevice)
