/*
 * Lists scanners through SaneSession, either in a worker thread or in the caller's thread.
 * refresh() has the worker fill a shared Listing. When the thread finishes, a connection run in
 * this object's thread copies the devices, logs a failed listing and emits finished(). m_searching
 * blocks a second refresh() until that connection clears it.
 */
#include "ScannerList.h"

#include "ErrorReporter.h"
#include "SaneSession.h"

#include <QThread>
#include <memory>

namespace {

struct Listing
{
    QList<ScannerDevice> devices;
    bool ok = true;
    int status = 0;
};

} // namespace

ScannerList::ScannerList(QObject *parent) : QObject(parent) {}

void ScannerList::refresh()
{
    if (m_searching)
        return;
    m_searching = true;
    auto listing = std::make_shared<Listing>();
    // The thread owns nothing of this object, which may be gone before SANE answers; the
    // thread then ends on its own and deletes itself.
    QThread *worker = QThread::create(
        [listing] { listing->ok = SaneSession::listDevices(&listing->devices, &listing->status); });
    connect(worker, &QThread::finished, this, [this, listing] {
        m_searching = false;
        // A failed listing still replaces the devices, with whatever the worker left in the
        // listing.
        m_devices = listing->devices;
        if (!listing->ok)
            logEvent(nullptr, QString::number(listing->status),
                     QStringLiteral("sane_get_devices: ") + SaneSession::statusName(listing->status),
                     QStringLiteral("ScannerList"));
        emit finished(m_devices);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

std::optional<QList<ScannerDevice>> ScannerList::lastKnown()
{
    return SaneSession::lastListing();
}

QList<ScannerDevice> ScannerList::listNow()
{
    QList<ScannerDevice> devices;
    SaneSession::listDevices(&devices);
    return devices;
}
