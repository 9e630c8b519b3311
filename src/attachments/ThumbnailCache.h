#pragma once
// The thumbnails of an attachment set's rows, made once per row and kept with the set. A
// scanned page takes tens of milliseconds to decode, so they are made on the thread pool,
// from the moment a letter's attachments are loaded into the set: by the time the clerk opens
// the attachment list they are usually there. The rows' bytes are read on the interface thread
// (the connection belongs to it), one row per turn of the event loop, a few pages in flight.

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>

class AttachmentSet;

class ThumbnailCache : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailCache(AttachmentSet &set);

    // The size a thumbnail fits: the image cell of the attachment list.
    static QSize size();

    // Whether the row's thumbnail was made (null when the row has no readable picture).
    bool has(qint64 id) const { return m_made.contains(id); }
    QImage thumbnail(qint64 id) const { return m_made.value(id); }
    // A thumbnail made elsewhere (from the picture just chosen or scanned).
    void insert(qint64 id, const QImage &thumbnail);
    void forget(qint64 id);
    // Everything forgotten, work under way included: the set is a new one.
    void clear();

    // The thumbnails of `ids` not on hand or under way yet: those kept with the rows at once, the
    // others made in the background.
    void request(const QList<qint64> &ids);
    bool isWaiting(qint64 id) const { return m_queue.contains(id) || m_inFlight.contains(id); }

signals:
    // The row's thumbnail is made (has(id) is true now).
    void made(qint64 id);

private:
    void readNext();
    void scheduleRead();

    AttachmentSet &m_set;
    QHash<qint64, QImage> m_made;
    QList<qint64> m_queue;
    QHash<qint64, quint64> m_inFlight; // row -> the decoding that will answer for it
    quint64 m_lastToken = 0;
    bool m_readScheduled = false;
};
