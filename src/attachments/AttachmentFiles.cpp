/*
 * Places and copies the files of letter attachments. Letter folders are derived from
 * Session::pictureFolder, with "Send" or "Recive" under it, and every path helper returns empty
 * while that folder is unset. Files are written and copied through QSaveFile, so a failure leaves
 * the target as it was. The temporary attachment sets get a private root folder, which tests can
 * redirect. settleLetterAttachmentFolder puts a letter's folder back in order after a swap that
 * was cut short. File failures are logged and shown through reportAttachmentFileFailure.
 */
#include "AttachmentFiles.h"

#include "DataAccess.h"
#include "ErrorReporter.h"
#include "Session.h"
#include "UiHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Set only by setAttachmentSetsRootOverride; empty means the default root.
QString &rootOverride()
{
    static QString folder;
    return folder;
}

// Returns empty when no picture folder is set, and letterAttachmentFolder passes that on.
QString letterParent(LetterKind kind)
{
    if (Session::pictureFolder.isEmpty())
        return {};
    return QDir(Session::pictureFolder)
        .filePath(kind == LetterKind::Incoming ? QStringLiteral("Send") : QStringLiteral("Recive"));
}

// The user's own folder at `path`, private to the user; false when something else is there.
bool makePrivateFolder(const QString &path, QString *why)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because the folder stays from an earlier run; the checks below then
    // decide whether it may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *why = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    struct stat info;
    // lstat: a link planted in a shared temporary folder must not lead the sets elsewhere.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        *why = QStringLiteral("not a folder of this user");
        return false;
    }
    // Any group or other permission bit leads to a chmod, for example 0755 becomes 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        *why = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    return true;
#else
    // On other platforms only its existence is made sure of.
    if (!QDir().mkpath(path)) {
        *why = QStringLiteral("cannot be made");
        return false;
    }
    return true;
#endif
}

} // namespace

LetterAttachmentTable letterAttachmentTable(LetterKind kind)
{
    if (kind == LetterKind::Incoming)
        return {QStringLiteral("D_V_PIC"), QStringLiteral("Code_Vr"), QStringLiteral("ID_VPey")};
    return {QStringLiteral("D_S_PIC"), QStringLiteral("Code_Sr"), QStringLiteral("ID_SPey")};
}

QString letterAttachmentFolder(LetterKind kind, qint64 code)
{
    const QString parent = letterParent(kind);
    return parent.isEmpty() ? QString() : QDir(parent).filePath(QString::number(code));
}

bool deleteLetterAttachmentRows(const SqlContext &ctx, LetterKind kind, qint64 code)
{
    const LetterAttachmentTable t = letterAttachmentTable(kind);
    // The table and column come from fixed names; only the letter code is bound as a parameter.
    return execCommand(ctx, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.table, t.letterColumn),
                       {code});
}

void removeLetterAttachmentFolder(LetterKind kind, qint64 code)
{
    const QString folder = letterAttachmentFolder(kind, code);
    // With no picture folder there is nothing to remove.
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

QString attachmentFileName(const QString &fileNumber)
{
    // Letters, digits, underscore and hyphen, 1 to 50 of them: no slash or dot, so the name stays
    // inside the folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,50}$"));
    // For example " 12 " gives "12.epd", an empty number gives "e.epd", and "../x" gives an empty
    // result.
    const QString name = fileNumber.trimmed().isEmpty() ? QStringLiteral("e") : fileNumber.trimmed();
    if (!plain.match(name).hasMatch())
        return {};
    return name + QStringLiteral(".epd");
}

bool writeAttachmentFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // The bytes go to a temporary file that commit renames over `path`; after a short write or a
    // failed commit `path` is untouched. `error` may be null.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool copyAttachmentFile(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    // A FIFO or a device would never end; a folder is no picture.
    if (!QFileInfo(from).isFile() || !source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source.errorString().isEmpty() ? QStringLiteral("not a file") : source.errorString();
        return false;
    }
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly)) {
        if (error)
            *error = target.errorString();
        return false;
    }
    // Pages of a few megabytes each: copied in blocks, never whole in memory.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(block.data(), block.size());
        // A read error cancels the temporary file, so `to` keeps its old content.
        if (n < 0) {
            if (error)
                *error = source.errorString();
            target.cancelWriting();
            return false;
        }
        // A read of 0 bytes means the end of the source.
        if (n == 0)
            break;
        if (target.write(block.constData(), n) != n) {
            if (error)
                *error = target.errorString();
            target.cancelWriting();
            return false;
        }
    }
    if (!target.commit()) {
        if (error)
            *error = target.errorString();
        return false;
    }
    return true;
}

QString attachmentSetsRoot()
{
    // With an override, the result of mkpath is not checked and the folder is returned as it is.
    if (!rootOverride().isEmpty()) {
        QDir().mkpath(rootOverride());
        return rootOverride();
    }
#ifdef Q_OS_UNIX
    // The effective uid in the name keeps users apart on a shared temporary folder, for example
    // velor-attachments-1000.
    const QString path =
        QDir(QDir::tempPath()).filePath(QStringLiteral("velor-attachments-%1").arg(uint(::geteuid())));
#else
    // The temporary folder of Windows is the user's own.
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("Velor attachments"));
#endif
    QString why;
    // Failure is reported here, and callers only see the empty path.
    if (!makePrivateFolder(path, &why)) {
        reportAttachmentFileFailure(QStringLiteral("پوشه موقت ضمائم قابل استفاده نيست"), path, why,
                                    QStringLiteral("MDL_Temp_Path"));
        return {};
    }
    return path;
}

void setAttachmentSetsRootOverride(const QString &folder)
{
    rootOverride() = folder;
}

void reportAttachmentFileFailure(const QString &sentence, const QString &path, const QString &reason,
                                 const QString &procedure)
{
    // The reason and the path go to the log; the user sees the sentence with the native path.
    logEvent(Session::activeForm, QStringLiteral("75"), reason + QStringLiteral(": ") + path, procedure);
    messageBox(sentence + QLatin1Char('\n') + QDir::toNativeSeparators(path), 4,
               QStringLiteral("ضمائم نامه"));
}

void settleLetterAttachmentFolder(LetterKind kind, qint64 code)
{
    const QString folder = letterAttachmentFolder(kind, code);
    if (folder.isEmpty())
        return;
    const QDir parent(letterParent(kind));
    // For code 42 the prefix is ".42.old-"; a saved copy ".42.old-3" has the suffix "3", and its
    // new folder is ".42.new-3".
    const QString oldPrefix = QStringLiteral(".%1.old-").arg(code);
    // Hidden is needed because the names start with a dot.
    const QStringList saved =
        parent.entryList({oldPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : saved) {
        const QString suffix = name.mid(oldPrefix.size());
        // Repair happens only while the letter's folder is missing. Once a copy has taken its
        // place, later saved copies fail this test and are deleted.
        if (!QFileInfo::exists(folder)) {
            const QString fresh = parent.filePath(QStringLiteral(".%1.new-%2").arg(code).arg(suffix));
            // The old folder was moved aside only after the commit: the new one is the letter's.
            if (QFileInfo(fresh).isDir() && QDir().rename(fresh, folder))
                logEvent(nullptr, QStringLiteral("0"), QStringLiteral("finished the swap of ") + folder,
                         QStringLiteral("MDL_Pic_FromTmp"));
            else if (QDir().rename(parent.filePath(name), folder))
                continue;
        }
        // Reached when the letter's folder already exists or the new folder has just taken its
        // place, so the saved copy is no longer needed.
        QDir(parent.filePath(name)).removeRecursively();
    }
}
