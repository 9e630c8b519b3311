/*
 * Finds where the program reads its shipped files and where it writes its own. For the writable
 * folder, an override set by setHomeFolderOverride comes first, then VELOR_HOME, then the
 * executable's folder if writable, then the application data folder.
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString homeFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    const QString env = qEnvironmentVariable("VELOR_HOME");
    if (!env.isEmpty()) {
        // A VELOR_HOME folder that does not exist yet is made first, so callers can write into it
        // at once.
        QDir().mkpath(env);
        return QDir(env).absolutePath();
    }
    const QString exe = programFolder();
    if (QFileInfo(exe).isWritable())
        return exe;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
}

void setHomeFolderOverride(const QString &folder)
{
    overrideFolder() = folder;
}
