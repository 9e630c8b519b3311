#pragma once
// SANE for the whole process: initialised once, on first use from any thread, and let go when
// the application ends. SANE's process-wide calls (initialising, listing, opening and closing
// devices) are not safe from two threads at once, so they all pass one lock; work on an open
// device (options, reading, cancelling) does not need it.

#include "ScannerDevice.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

namespace SaneSession {

// Initialises SANE unless it already is. False when SANE refused (its status in *status) or the
// application has ended. Call with globalLock() held.
bool startLocked(int *status = nullptr);
QMutex &globalLock();

// Every device SANE finds now, network scanners included. May take seconds (SANE probes the
// network and the buses): never call it on the interface thread. False, with SANE's status,
// when SANE could not be asked; the list is empty then.
bool listDevices(QList<ScannerDevice> *devices, int *status = nullptr);

// The devices of the most recent listing in this process; nothing before the first one ended.
std::optional<QList<ScannerDevice>> lastListing();

// SANE's own English name of a status, for the log.
QString statusName(int status);
// The sentence the clerk reads for a status that ended a scan.
QString statusSentence(int status);

} // namespace SaneSession
