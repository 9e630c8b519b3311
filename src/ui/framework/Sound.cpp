#include "Sound.h"

#include "Paths.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

#ifdef VELOR_HAVE_CANBERRA
#include <canberra.h>
#endif

namespace {

QString &mediaOverride()
{
    static QString folder;
    return folder;
}

#ifdef VELOR_HAVE_CANBERRA
// One context for the whole run: opening the sound service is the slow part.
ca_context *soundContext()
{
    static ca_context *ctx = [] {
        ca_context *c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return static_cast<ca_context *>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Velor", CA_PROP_APPLICATION_ID, "velor",
                                nullptr);
        if (ca_context_open(c) != CA_SUCCESS) {
            ca_context_destroy(c);
            return static_cast<ca_context *>(nullptr);
        }
        return c;
    }();
    return ctx;
}
#endif

bool playFile(const QString &path)
{
#ifdef VELOR_HAVE_CANBERRA
    // A machine without a sound device fails every time, slowly and noisily: after a
    // failure the beep stands in for a while before the service is asked again.
    static QDeadlineTimer quietUntil(0);
    if (!quietUntil.hasExpired())
        return false;
    ca_context *ctx = soundContext();
    if (!ctx)
        return false;
    const QByteArray file = QFileInfo(path).absoluteFilePath().toLocal8Bit();
    // ca_context_play queues the sound and returns; the service plays it on its own.
    if (ca_context_play(ctx, 0, CA_PROP_MEDIA_FILENAME, file.constData(), CA_PROP_CANBERRA_CACHE_CONTROL,
                        "permanent", nullptr) == CA_SUCCESS)
        return true;
    quietUntil.setRemainingTime(60 * 1000);
    return false;
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

void setMediaFolderOverride(const QString &folder)
{
    mediaOverride() = folder;
}

QString soundFile(int kind)
{
    static const char *const names[] = {"Ding.Wav", "Error.Wav", "Critical.Wav"};
    if (kind < 0 || kind > 2)
        return {};
    const QString folder =
        mediaOverride().isEmpty() ? programFolder() + QStringLiteral("/Media") : mediaOverride();
    return folder + QLatin1Char('/') + QLatin1String(names[kind]);
}

SoundPlayed playSound(int kind)
{
    const QString file = soundFile(kind);
    if (file.isEmpty())
        return SoundPlayed::Nothing;
    if (QFileInfo::exists(file) && playFile(file))
        return SoundPlayed::File;
    QApplication::beep();
    return SoundPlayed::Beep;
}
