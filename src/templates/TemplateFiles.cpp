/*
 * Gives the paths of the Template and Letters folders under homeFolder(), the rule a template's
 * file name must meet, and the copy of a chosen file into the Template folder.
 * templateFileNameProblem returns only the first problem, checked in a fixed order: blank, too
 * long, path characters, then extension. copyIntoTemplateFolder writes through QSaveFile, so a
 * file already under the name is replaced only when the new copy commits.
 */
#include "TemplateFiles.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString templateFolder()
{
    return QDir(homeFolder()).filePath(QStringLiteral("Template"));
}

QString lettersFolder()
{
    return QDir(homeFolder()).filePath(QStringLiteral("Letters"));
}

QString templateFileNameProblem(const QString &name)
{
    // A name of spaces only counts as empty.
    if (name.trimmed().isEmpty())
        return QStringLiteral("نام فايل اصلي قالب را وارد كنيد");
    // Counted in UTF-16 units: 31 characters fail.
    if (name.size() > TemplateFileNameLength)
        return QStringLiteral("نام فايل اصلي حداكثر %1 حرف است").arg(TemplateFileNameLength);
    // Only a name inside the Template folder: nothing that leads out of it or to another drive.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // ".." anywhere fails, e.g. "a..b.docx" as well. Leading or trailing spaces fail too, since
    // the trimmed name must equal the name.
    bool plain = !name.contains(QStringLiteral("..")) && name.trimmed() == name;
    for (const QChar c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            plain = false;
    if (!plain)
        return QStringLiteral("نام فايل اصلي فقط نام يك فايل در پوشه Template است، بدون مسير و بدون \"..\"");
    const QString lower = name.toLower();
    const bool word = lower.endsWith(QLatin1String(".docx")) || lower.endsWith(QLatin1String(".dotx"));
    // The length check rejects ".docx" alone: at least one character must stand before the
    // extension, e.g. "x.docx" passes.
    if (!word || lower.size() <= 5)
        return QStringLiteral("فايل قالب بايد يك سند Word از نوع docx يا dotx باشد");
    return QString();
}

QString templateFilePath(const QString &name)
{
    return QDir(templateFolder()).filePath(name);
}

TemplateCopy copyIntoTemplateFolder(const QString &source, QString *error)
{
    const QFileInfo from(source);
    const QString target = templateFilePath(from.fileName());
    // canonicalFilePath() is empty for a missing file. The exists() test stops a missing source
    // from matching a missing target through two empty strings, so a missing source goes on to
    // fail at open.
    if (QFileInfo(target).canonicalFilePath() == from.canonicalFilePath() && from.exists())
        return TemplateCopy::AlreadyThere;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return TemplateCopy::Failed;
    }
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(templateFolder())) {
        if (error)
            *error = QStringLiteral("cannot make %1").arg(templateFolder());
        return TemplateCopy::Failed;
    }
    // A template being replaced stays whole until the new one is complete.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return TemplateCopy::Failed;
    }
    while (!in.atEnd()) {
        // Copied in 64 KiB chunks.
        const QByteArray chunk = in.read(1 << 16);
        // An empty read before atEnd() is a read error, and a short write is a write error.
        // cancelWriting() discards the partial copy and leaves any earlier file in place.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            if (error)
                *error = in.error() != QFile::NoError ? in.errorString() : out.errorString();
            out.cancelWriting();
            return TemplateCopy::Failed;
        }
    }
    // The copy replaces the target only here; a failed commit leaves the previous file.
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return TemplateCopy::Failed;
    }
    return TemplateCopy::Copied;
}
