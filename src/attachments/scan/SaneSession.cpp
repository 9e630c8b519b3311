/*
 * Keeps SANE's process-wide state behind one mutex: whether sane_init succeeded, whether the
 * application has already let SANE go, and the devices of the last successful listing. startLocked
 * initialises SANE on first use and registers shutDown as a Qt post routine. As a result,
 * sane_exit runs when the application object goes, after any listing holding the lock has
 * returned. listDevices holds the lock through sane_get_devices, copies each entry's strings into
 * ScannerDevice values and stores them for lastListing. The status helpers turn SANE's numbers
 * into a log name and a Persian sentence.
 */
#include "SaneSession.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <sane/sane.h>

namespace {

struct State
{
    bool started = false;
    bool ended = false; // the application has gone: SANE is not started again
    // Empty until a listing succeeds; a failed listing returns before this is set and leaves the
    // previous one in place.
    std::optional<QList<ScannerDevice>> lastListing;
};

State &state()
{
    // A function-local static, built on first use by whichever thread comes first, which C++ makes
    // thread-safe.
    static State s;
    return s;
}

// Runs when the application object goes; a listing still probing the network holds the lock,
// so SANE is let go only after it returned.
void shutDown()
{
    QMutexLocker lock(&SaneSession::globalLock());
    if (state().started)
        sane_exit();
    state().started = false;
    // ended stays true, so a thread still running later makes startLocked refuse instead of
    // initialising SANE again after exit.
    state().ended = true;
}

// Statuses of later SANE versions that some backends already return.
constexpr int WarmingUp = 12;
constexpr int HardwareLocked = 13;

QString fromSane(const char *text)
{
    // A field a backend leaves null becomes an empty QString.
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

QMutex &SaneSession::globalLock()
{
    static QMutex lock;
    return lock;
}

bool SaneSession::startLocked(int *status)
{
    // The flags have no lock of their own; this relies on the caller holding globalLock.
    if (state().started)
        return true;
    if (state().ended) {
        // After shutdown the answer is SANE_STATUS_CANCELLED, which statusSentence maps to its
        // general sentence.
        if (status)
            *status = SANE_STATUS_CANCELLED;
        return false;
    }
    SANE_Int version = 0;
    const SANE_Status s = sane_init(&version, nullptr);
    if (status)
        *status = s;
    if (s != SANE_STATUS_GOOD)
        return false;
    state().started = true;
    // Reached at most once, because started is then true and later calls return early, so shutDown
    // pairs with a single successful sane_init.
    qAddPostRoutine(shutDown);
    return true;
}

bool SaneSession::listDevices(QList<ScannerDevice> *devices, int *status)
{
    // Cleared before the lock is taken, so every false return leaves the list empty.
    devices->clear();
    QMutexLocker lock(&globalLock());
    int s = SANE_STATUS_GOOD;
    if (!startLocked(&s)) {
        if (status)
            *status = s;
        return false;
    }
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones, which is what can make this take
    // seconds.
    s = sane_get_devices(&list, SANE_FALSE);
    if (status)
        *status = s;
    if (s != SANE_STATUS_GOOD || !list)
        return false;
    QList<ScannerDevice> found;
    // SANE's array ends with a null pointer, and each string is copied into Qt values while the
    // lock is still held.
    for (int i = 0; list[i]; ++i)
        found.append({fromSane(list[i]->name), fromSane(list[i]->vendor), fromSane(list[i]->model),
                      fromSane(list[i]->type), QString()});
    *devices = withDisplayTexts(found);
    // Stored under the same lock, so lastListing never sees a half-written list.
    state().lastListing = *devices;
    return true;
}

std::optional<QList<ScannerDevice>> SaneSession::lastListing()
{
    QMutexLocker lock(&globalLock());
    return state().lastListing;
}

QString SaneSession::statusName(int status)
{
    return fromSane(sane_strstatus(SANE_Status(status)));
}

QString SaneSession::statusSentence(int status)
{
    // Statuses without a sentence of their own, cancelled included, share the general sentence.
    switch (status) {
    case SANE_STATUS_DEVICE_BUSY:
        return QStringLiteral("اسكنر مشغول است؛ كمي بعد دوباره امتحان كنيد");
    case SANE_STATUS_JAMMED:
        return QStringLiteral("كاغذ در اسكنر گير كرده است");
    case SANE_STATUS_NO_DOCS:
        return QStringLiteral("كاغذي در اسكنر نيست");
    case SANE_STATUS_COVER_OPEN:
        return QStringLiteral("درب اسكنر باز است");
    case SANE_STATUS_IO_ERROR:
        return QStringLiteral("ارتباط با اسكنر قطع شد؛ روشن بودن و اتصال آن را بررسي كنيد");
    case SANE_STATUS_NO_MEM:
        return QStringLiteral("حافظه براي اين اسكن كافي نيست؛ وضوح كمتري انتخاب كنيد");
    case SANE_STATUS_ACCESS_DENIED:
        return QStringLiteral("اجازه استفاده از اين اسكنر داده نشد");
    case WarmingUp:
        return QStringLiteral("لامپ اسكنر هنوز گرم نشده است؛ كمي بعد دوباره امتحان كنيد");
    case HardwareLocked:
        return QStringLiteral("قفل حمل و نقل اسكنر بسته است");
    default:
        return QStringLiteral("اسكنر درخواست را انجام نداد");
    }
}
