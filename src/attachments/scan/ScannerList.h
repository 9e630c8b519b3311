#pragma once
// The scanners SANE knows, asked off the interface thread: with SANE's default configuration
// the answer takes seconds (network scanners come through SANE's net backend, which probes
// the network). refresh() starts a listing; finished() brings its devices.

#include "ScannerDevice.h"

#include <QList>
#include <QObject>
#include <optional>

class ScannerList : public QObject
{
    Q_OBJECT

public:
    explicit ScannerList(QObject *parent = nullptr);

    // Asks SANE again in a worker thread; finished() follows. Nothing while a listing runs.
    void refresh();
    bool isSearching() const { return m_searching; }

    // The devices of this list's last listing (empty before its first).
    QList<ScannerDevice> devices() const { return m_devices; }
    // Whether this list's last listing found at least one scanner.
    bool isAvailable() const { return !m_devices.isEmpty(); }

    // The devices of the most recent listing anywhere in the process; nothing before one ended.
    // A window can show them at once and correct them when its own listing arrives.
    static std::optional<QList<ScannerDevice>> lastKnown();
    // Lists in the calling thread and waits (seconds, with the default configuration): for
    // programs and tests without an event loop, never for the interface thread.
    static QList<ScannerDevice> listNow();

signals:
    void finished(const QList<ScannerDevice> &devices);

private:
    QList<ScannerDevice> m_devices;
    bool m_searching = false;
};
