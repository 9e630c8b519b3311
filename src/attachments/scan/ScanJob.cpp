#include "ScanJob.h"

#include "ErrorReporter.h"
#include "SaneSession.h"
#include "ScanFrames.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <sane/sane.h>
#include <sane/saneopts.h>

struct ScanJob::Shared
{
    // Guards `handle`: cancel() may stop the device only while the worker has it open.
    QMutex handleLock;
    SANE_Handle handle = nullptr;
    std::atomic<bool> cancelled{false};

    // Written by the worker before it ends, read after the thread finished.
    ScanJob::Outcome outcome = ScanJob::Outcome::None;
    QImage image;
    int status = SANE_STATUS_GOOD;
    QString step; // the SANE call that failed, for the log
};

namespace {

// Pages larger than this are refused before they exhaust memory (a 600 dpi A3 colour page
// is about 210 MB).
constexpr qint64 MaxPageBytes = qint64(1) << 30;
// An unreadable frame kind (JPEG, infrared, ...) is reported as this.
constexpr int UnreadableFrame = -1;

using ProgressFn = std::function<void(qint64 done, qint64 expected)>;

// A device's option by its SANE name; the descriptor stays valid until the next option is set.
struct Option
{
    int index = 0;
    const SANE_Option_Descriptor *descriptor = nullptr;
};

std::optional<Option> findOption(SANE_Handle h, const char *name)
{
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        if (d && d->name && std::strcmp(d->name, name) == 0) {
            if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
                return std::nullopt;
            return Option{i, d};
        }
    }
    return std::nullopt;
}

// The allowed value nearest to `wanted`, in the option's own units.
double constrained(const SANE_Option_Descriptor *d, double wanted)
{
    const bool fixed = d->type == SANE_TYPE_FIXED;
    auto value = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const double min = value(d->constraint.range->min), max = value(d->constraint.range->max);
        const double quant = value(d->constraint.range->quant);
        double v = qBound(min, wanted, max);
        if (quant > 0)
            v = qMin(max, min + std::round((v - min) / quant) * quant);
        return v;
    }
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list &&
        d->constraint.word_list[0] > 0) {
        double best = value(d->constraint.word_list[1]);
        for (int i = 2; i <= d->constraint.word_list[0]; ++i) {
            const double v = value(d->constraint.word_list[i]);
            if (std::abs(v - wanted) < std::abs(best - wanted))
                best = v;
        }
        return best;
    }
    return wanted;
}

// Sets one option as the device allows it: numbers to the nearest allowed value, texts of a
// list to the entry that matches regardless of case. False when the device has no such
// option or refused the value; the device's own value then stays.
bool setOption(SANE_Handle h, const char *name, const QVariant &value)
{
    const std::optional<Option> option = findOption(h, name);
    if (!option)
        return false;
    const SANE_Option_Descriptor *d = option->descriptor;
    SANE_Status status = SANE_STATUS_INVAL;
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        SANE_Bool b = value.toBool() ? SANE_TRUE : SANE_FALSE;
        status = sane_control_option(h, option->index, SANE_ACTION_SET_VALUE, &b, nullptr);
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        if (d->size != SANE_Int(sizeof(SANE_Word)))
            return false; // arrays (gamma tables) are not ours to set
        const double v = constrained(d, value.toDouble());
        SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
        status = sane_control_option(h, option->index, SANE_ACTION_SET_VALUE, &w, nullptr);
        break;
    }
    case SANE_TYPE_STRING: {
        QByteArray text = value.toString().toUtf8();
        if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
            QByteArray match;
            for (int i = 0; d->constraint.string_list[i]; ++i) {
                const QByteArray entry(d->constraint.string_list[i]);
                if (entry.compare(text, Qt::CaseInsensitive) == 0)
                    match = entry;
            }
            if (match.isNull())
                return false;
            text = match;
        }
        if (d->size <= 0)
            return false;
        QByteArray buffer(d->size, '\0');
        std::memcpy(buffer.data(), text.constData(), qMin<qsizetype>(text.size(), d->size - 1));
        status = sane_control_option(h, option->index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
        break;
    }
    case SANE_TYPE_BUTTON:
        if (value.toBool())
            status = sane_control_option(h, option->index, SANE_ACTION_SET_VALUE, nullptr, nullptr);
        break;
    default:
        return false;
    }
    return status == SANE_STATUS_GOOD;
}

// The mode list's entry for colour or grey. Backends name them differently ("Color",
// "Colour", "24bit Color", "Gray", "Grayscale", "True Gray"): the standard name first, then
// any entry that mentions the word.
QString modeEntry(SANE_Handle h, ScanSettings::ColorMode mode)
{
    const std::optional<Option> option = findOption(h, SANE_NAME_SCAN_MODE);
    if (!option || option->descriptor->type != SANE_TYPE_STRING ||
        option->descriptor->constraint_type != SANE_CONSTRAINT_STRING_LIST ||
        !option->descriptor->constraint.string_list)
        return QString();
    const bool color = mode == ScanSettings::ColorMode::Color;
    const QStringList words = color ? QStringList{QStringLiteral("color"), QStringLiteral("colour")}
                                    : QStringList{QStringLiteral("gray"), QStringLiteral("grey")};
    QStringList entries;
    for (int i = 0; option->descriptor->constraint.string_list[i]; ++i)
        entries << QString::fromUtf8(option->descriptor->constraint.string_list[i]);
    const QString standard =
        QString::fromLatin1(color ? SANE_VALUE_SCAN_MODE_COLOR : SANE_VALUE_SCAN_MODE_GRAY);
    if (entries.contains(standard, Qt::CaseInsensitive))
        return standard;
    for (const QString &entry : entries)
        for (const QString &word : words)
            if (entry.contains(word, Qt::CaseInsensitive))
                return entry;
    return QString();
}

void setFullArea(SANE_Handle h)
{
    // Top-left to the range's minimum, bottom-right to its maximum.
    const std::pair<const char *, bool> corners[] = {{SANE_NAME_SCAN_TL_X, false},
                                                     {SANE_NAME_SCAN_TL_Y, false},
                                                     {SANE_NAME_SCAN_BR_X, true},
                                                     {SANE_NAME_SCAN_BR_Y, true}};
    for (const auto &[name, toMaximum] : corners) {
        const std::optional<Option> option = findOption(h, name);
        if (!option || option->descriptor->constraint_type != SANE_CONSTRAINT_RANGE ||
            !option->descriptor->constraint.range)
            continue;
        const SANE_Word w =
            toMaximum ? option->descriptor->constraint.range->max : option->descriptor->constraint.range->min;
        const double v = option->descriptor->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
        setOption(h, name, v);
    }
}

void applySettings(SANE_Handle h, const ScanSettings &settings)
{
    // The mode first: it changes which other options a device offers.
    const QString mode = modeEntry(h, settings.colorMode);
    if (!mode.isEmpty())
        setOption(h, SANE_NAME_SCAN_MODE, mode);
    if (settings.resolution > 0)
        setOption(h, SANE_NAME_SCAN_RESOLUTION, settings.resolution);
    if (settings.fullArea)
        setFullArea(h);
    for (const auto &[name, value] : settings.deviceOptions)
        setOption(h, name.toUtf8().constData(), value);
}

ScanFrame::Kind frameKind(SANE_Frame format)
{
    switch (format) {
    case SANE_FRAME_GRAY:
        return ScanFrame::Kind::Gray;
    case SANE_FRAME_RGB:
        return ScanFrame::Kind::Rgb;
    case SANE_FRAME_RED:
        return ScanFrame::Kind::Red;
    case SANE_FRAME_GREEN:
        return ScanFrame::Kind::Green;
    case SANE_FRAME_BLUE:
        return ScanFrame::Kind::Blue;
    default:
        return ScanFrame::Kind::Other;
    }
}

// Reads every frame of one page. Returns SANE_STATUS_GOOD with the frames, or the status
// that ended it (`step` names the call).
SANE_Status readPage(SANE_Handle h, ScanJob::Shared &shared, QList<ScanFrame> &frames, QString &step,
                     const ProgressFn &report)
{
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 expected = 0, done = 0, reported = -1;
    for (;;) {
        if (shared.cancelled)
            return SANE_STATUS_CANCELLED;
        step = QStringLiteral("sane_start");
        SANE_Status status = sane_start(h);
        if (status != SANE_STATUS_GOOD)
            return status;
        step = QStringLiteral("sane_get_parameters");
        SANE_Parameters p;
        status = sane_get_parameters(h, &p);
        if (status != SANE_STATUS_GOOD)
            return status;
        ScanFrame frame;
        frame.kind = frameKind(p.format);
        frame.bytesPerLine = p.bytes_per_line;
        frame.pixelsPerLine = p.pixels_per_line;
        frame.lines = p.lines;
        frame.depth = p.depth;
        step = QStringLiteral("frame format %1, depth %2").arg(int(p.format)).arg(p.depth);
        if (frame.kind == ScanFrame::Kind::Other || p.bytes_per_line <= 0)
            return SANE_Status(UnreadableFrame);
        const bool onePlane = frame.kind == ScanFrame::Kind::Red || frame.kind == ScanFrame::Kind::Green ||
                              frame.kind == ScanFrame::Kind::Blue;
        const qint64 frameBytes = p.lines >= 0 ? qint64(p.bytes_per_line) * p.lines : 0;
        if (frames.isEmpty())
            expected = frameBytes * (onePlane ? 3 : 1);
        if (frameBytes * (onePlane ? 3 : 1) > MaxPageBytes)
            return SANE_STATUS_NO_MEM;
        frame.data.reserve(frameBytes);
        step = QStringLiteral("sane_read");
        for (;;) {
            SANE_Int length = 0;
            status =
                sane_read(h, reinterpret_cast<SANE_Byte *>(buffer.data()), SANE_Int(buffer.size()), &length);
            // A stopped device may answer with the end of the data rather than "cancelled".
            if (shared.cancelled)
                return SANE_STATUS_CANCELLED;
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD)
                return status;
            if (frame.data.size() + length > MaxPageBytes)
                return SANE_STATUS_NO_MEM;
            frame.data.append(buffer.constData(), length);
            done += length;
            // At most every per mille of the page (or 256 KB when its size is unknown).
            const qint64 every = expected > 0 ? qMax<qint64>(1, expected / 1000) : 256 * 1024;
            if (reported < 0 || done - reported >= every) {
                report(done, expected);
                reported = done;
            }
        }
        frames.append(std::move(frame));
        if (p.last_frame)
            break;
    }
    report(done, expected > 0 ? expected : done);
    return SANE_STATUS_GOOD;
}

void scanPage(ScanJob::Shared &shared, const QByteArray &device, const ScanSettings &settings,
              const ProgressFn &report)
{
    auto fail = [&shared](int status, const QString &step) {
        shared.outcome = shared.cancelled || status == SANE_STATUS_CANCELLED ? ScanJob::Outcome::Cancelled
                                                                             : ScanJob::Outcome::Failed;
        shared.status = status;
        shared.step = step;
    };
    SANE_Handle h = nullptr;
    {
        QMutexLocker lock(&SaneSession::globalLock());
        int status = SANE_STATUS_GOOD;
        if (!SaneSession::startLocked(&status))
            return fail(status, QStringLiteral("sane_init"));
        status = sane_open(device.constData(), &h);
        if (status != SANE_STATUS_GOOD)
            return fail(status, QStringLiteral("sane_open"));
    }
    {
        QMutexLocker lock(&shared.handleLock);
        shared.handle = h;
    }
    applySettings(h, settings);
    QList<ScanFrame> frames;
    QString step;
    const SANE_Status status = readPage(h, shared, frames, step, report);
    {
        // From here cancel() leaves the device alone: it is being closed.
        QMutexLocker lock(&shared.handleLock);
        shared.handle = nullptr;
    }
    sane_cancel(h); // ends the scan, also after the last frame, as SANE asks
    {
        QMutexLocker lock(&SaneSession::globalLock());
        sane_close(h);
    }
    if (status != SANE_STATUS_GOOD)
        return fail(status, step);
    QImage image = imageFromFrames(frames);
    if (image.isNull())
        return fail(UnreadableFrame, QStringLiteral("image of %1 frames").arg(frames.size()));
    frames.clear();
    shared.image = std::move(image);
    shared.outcome = ScanJob::Outcome::Scanned;
}

} // namespace

ScanJob::ScanJob(QObject *parent) : QObject(parent) {}

ScanJob::~ScanJob()
{
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

bool ScanJob::start(const QString &deviceName, const ScanSettings &settings)
{
    if (m_thread)
        return false;
    m_outcome = Outcome::None;
    m_image = QImage();
    m_failureSentence.clear();
    m_failureDetail.clear();
    m_deviceName = deviceName;
    m_shared = std::make_shared<Shared>();
    // Progress is posted to this object, so it arrives on its thread; the destructor waits for
    // the worker, so the job outlives every post.
    ProgressFn report = [this](qint64 done, qint64 expected) {
        QMetaObject::invokeMethod(
            this, [this, done, expected] { emit progress(done, expected); }, Qt::QueuedConnection);
    };
    m_thread = QThread::create([shared = m_shared, device = deviceName.toUtf8(), settings, report] {
        scanPage(*shared, device, settings, report);
    });
    connect(m_thread, &QThread::finished, this, &ScanJob::collectResult);
    m_thread->start();
    return true;
}

void ScanJob::cancel()
{
    if (!m_thread || !m_shared)
        return;
    QMutexLocker lock(&m_shared->handleLock);
    m_shared->cancelled = true;
    // SANE allows this from another thread while the worker waits for data; the worker's
    // sane_read then returns at once.
    if (m_shared->handle)
        sane_cancel(m_shared->handle);
}

void ScanJob::collectResult()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_outcome = m_shared->outcome;
    m_image = std::move(m_shared->image);
    if (m_outcome == Outcome::Failed) {
        const int status = m_shared->status;
        if (status == UnreadableFrame)
            m_failureSentence = QStringLiteral("اين اسكنر تصوير را به شكلي مي فرستد كه برنامه نمي شناسد");
        else if (m_shared->step == QLatin1String("sane_open") && status == SANE_STATUS_INVAL)
            m_failureSentence = QStringLiteral("اسكنر پيدا نشد؛ روشن بودن و اتصال آن را بررسي كنيد");
        else
            m_failureSentence = SaneSession::statusSentence(status);
        m_failureDetail = m_shared->step + QStringLiteral(": ") +
                          (status == UnreadableFrame ? QStringLiteral("unreadable image data")
                                                     : SaneSession::statusName(status)) +
                          QStringLiteral(" (") + m_deviceName + QLatin1Char(')');
        logEvent(nullptr, QString::number(status), m_failureDetail, QStringLiteral("ScanJob"));
    }
    emit finished(m_outcome);
}
