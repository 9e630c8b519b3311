#pragma once
// One page from one scanner, in a worker thread: opens the device by its SANE name, sets the
// scan's options where the device has them, reads the page (every frame kind SANE sends for an
// image, with or without a known height) into a QImage, and always closes the device again.
// Progress and the end arrive as signals on the thread that owns the job. cancel() stops the
// device at once; the job ends within a moment as Cancelled.

#include "ScanSettings.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

class QThread;

class ScanJob : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { None, Scanned, Cancelled, Failed };

    explicit ScanJob(QObject *parent = nullptr);
    // Cancels a running scan and waits for the device to close.
    ~ScanJob() override;

    // Starts scanning; false (and nothing happens) while a scan of this job runs.
    bool start(const QString &deviceName, const ScanSettings &settings = ScanSettings());
    // Stops the scan; finished() follows with Cancelled. Nothing when no scan runs.
    void cancel();
    bool isRunning() const { return m_thread != nullptr; }

    // The last scan's result, valid from finished() on.
    Outcome outcome() const { return m_outcome; }
    QImage image() const { return m_image; }
    // Why it failed, as a Persian sentence for the clerk (empty unless Failed).
    QString failureSentence() const { return m_failureSentence; }
    // What failed, in SANE's words, as the log has it (empty unless Failed).
    QString failureDetail() const { return m_failureDetail; }

signals:
    // Bytes read so far and the bytes the page will have (0: the device does not know).
    void progress(qint64 bytesRead, qint64 bytesExpected);
    // The scan ended; outcome() tells how. A failure has been written to Log.log.
    void finished(ScanJob::Outcome outcome);

public:
    struct Shared; // what the worker thread and cancel() share

private:
    void collectResult();

    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    QString m_deviceName;
    Outcome m_outcome = Outcome::None;
    QImage m_image;
    QString m_failureSentence;
    QString m_failureDetail;
};
