#include "ThumbnailCache.h"

#include "AttachmentSet.h"
#include "PictureBytes.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Pages read and waiting for a thread at most: enough to keep every core busy, few enough that
// thirty pages never sit in memory at once.
int pagesInFlight()
{
    return QThreadPool::globalInstance()->maxThreadCount() + 1;
}

} // namespace

ThumbnailCache::ThumbnailCache(AttachmentSet &set) : m_set(set) {}

QSize ThumbnailCache::size()
{
    // The image column is 2000 twips wide and its rows 1000 twips high (133 by 67 pixels).
    return QSize(125, 61);
}

void ThumbnailCache::insert(qint64 id, const QImage &thumbnail)
{
    m_queue.removeAll(id);
    m_inFlight.remove(id);
    m_made.insert(id, thumbnail);
    emit made(id);
}

void ThumbnailCache::forget(qint64 id)
{
    m_made.remove(id);
    m_queue.removeAll(id);
    // A page under way belongs to the row's old picture: its result is dropped.
    m_inFlight.remove(id);
    scheduleRead();
}

void ThumbnailCache::clear()
{
    m_made.clear();
    m_queue.clear();
    m_inFlight.clear();
}

void ThumbnailCache::request(const QList<qint64> &ids)
{
    QList<qint64> missing;
    for (const qint64 id : ids)
        if (!has(id) && !isWaiting(id))
            missing << id;
    if (missing.isEmpty())
        return;
    // Thumbnails kept with the rows are a few kilobytes each: read at once, in one statement.
    const QHash<qint64, QByteArray> stored = m_set.storedThumbnails();
    for (const qint64 id : std::as_const(missing)) {
        const QImage kept = pictureFromBytes(stored.value(id));
        if (kept.isNull()) {
            m_queue.append(id);
            continue;
        }
        m_made.insert(id, kept);
        emit made(id);
    }
    scheduleRead();
}

void ThumbnailCache::scheduleRead()
{
    if (m_readScheduled || m_queue.isEmpty() || m_inFlight.size() >= pagesInFlight())
        return;
    m_readScheduled = true;
    QTimer::singleShot(0, this, &ThumbnailCache::readNext);
}

void ThumbnailCache::readNext()
{
    m_readScheduled = false;
    if (m_queue.isEmpty() || m_inFlight.size() >= pagesInFlight())
        return;
    const qint64 id = m_queue.takeFirst();
    QByteArray bytes;
    if (!m_set.readBytes(id, bytes)) {
        insert(id, QImage());
        scheduleRead();
        return;
    }
    const quint64 token = ++m_lastToken;
    m_inFlight.insert(id, token);
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, token, id] {
        watcher->deleteLater();
        // Dropped when the row was forgotten (or the set renewed) meanwhile.
        if (m_inFlight.value(id) != token)
            return;
        m_inFlight.remove(id);
        const QImage thumbnail = watcher->result();
        m_made.insert(id, thumbnail);
        // Made once: kept with the row for every later showing.
        m_set.keepThumbnail(id, thumbnail);
        emit made(id);
        scheduleRead();
    });
    watcher->setFuture(QtConcurrent::run([bytes, box = size()] { return pictureThumbnail(bytes, box); }));
    scheduleRead();
}
