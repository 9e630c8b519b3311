/*
 * Reads, decodes, shrinks and writes the picture bytes kept for attachments and logos, using Qt's
 * image reader and writer on in-memory buffers. readPictureFile keeps the file's exact bytes, and
 * accepts them only when pictureFromBytes can decode them. pictureThumbnail decodes at a reduced
 * size where the reader allows it, then passes the result to fitThumbnail for the final fit. Every
 * decode turns on automatic orientation, so stored pictures and thumbnails stand the same way up.
 * Failures come back as a null image, empty bytes, or false with a Persian message.
 */
#include "PictureBytes.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace {

QString notAPictureMessage(const QString &path)
{
    return QStringLiteral("فايل \"%1\" تصوير قابل خواندن نيست").arg(QFileInfo(path).fileName());
}

} // namespace

bool readPictureFile(const QString &path, PictureFile &result, QString &message)
{
    QFile file(path);
    // A FIFO or device would block the interface for ever.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        message = QStringLiteral("فايل \"%1\" خوانده نشد").arg(QFileInfo(path).fileName());
        return false;
    }
    // readAll can stop short without failing itself, so the device's error is checked afterwards
    // instead of trusting whatever bytes came back.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        message = QStringLiteral("فايل \"%1\" خوانده نشد").arg(QFileInfo(path).fileName());
        return false;
    }
    const QImage image = pictureFromBytes(bytes);
    if (image.isNull()) {
        message = notAPictureMessage(path);
        return false;
    }
    // result is written only after every check has passed, so a failed call leaves the caller's
    // value untouched.
    result.bytes = bytes;
    result.image = image;
    return true;
}

QByteArray pictureToPng(const QImage &image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage pictureFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Scans and photographs carry their orientation; the page should stand as it was held.
    reader.setAutoTransform(true);
    return reader.read();
}

QImage pictureThumbnail(const QByteArray &bytes, const QSize &box)
{
    if (bytes.isEmpty() || box.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size comes from the header without decoding. It is invalid when the format cannot tell
    // it, and then the full picture is decoded and shrunk afterwards by fitThumbnail.
    QSize size = reader.size();
    if (size.isValid()) {
        // The stored size is before the page is turned upright.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        // Example: a stored 3508 by 2480 page marked as turned a quarter is transposed to 2480 by
        // 3508. That fits the 125 by 61 box as 43 by 61, and the reader is asked for 61 by 43,
        // which it turns upright after decoding.
        QSize target = (turned ? size.transposed() : size).scaled(box, Qt::KeepAspectRatio);
        // A very thin page could scale to zero in one direction; at least one pixel each way keeps
        // the size valid.
        target = target.expandedTo(QSize(1, 1));
        if (target.width() < size.width() || target.height() < size.height())
            reader.setScaledSize(turned ? target.transposed() : target);
    }
    // fitThumbnail still runs, because the reader may have returned the full picture when no size
    // was known.
    return fitThumbnail(reader.read(), box);
}

QImage fitThumbnail(const QImage &image, const QSize &box)
{
    if (image.isNull() || box.isEmpty())
        return QImage();
    if (image.width() > box.width() || image.height() > box.height())
        return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

bool writePictureFile(const QImage &image, const QString &path, QString &message)
{
    // Only the suffix decides the format, compared in lower case, so PHOTO.JPG and photo.jpeg both
    // become JPEG. Any other suffix, or none, is refused before the file is touched.
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray format;
    if (suffix == QLatin1String("png"))
        format = "PNG";
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        format = "JPEG";
    else if (suffix == QLatin1String("bmp"))
        format = "BMP";
    if (format.isEmpty() || image.isNull()) {
        message = QStringLiteral("تصوير فقط با پسوند PNG، JPG يا BMP ذخيره مي شود");
        return false;
    }
    QImageWriter writer(path, format);
    if (format == "JPEG")
        writer.setQuality(92);
    if (!writer.write(image)) {
        message = QStringLiteral("تصوير در فايل \"%1\" ذخيره نشد").arg(QFileInfo(path).fileName());
        return false;
    }
    return true;
}

QString pictureFileFilter()
{
    QStringList patterns;
    // Each suffix is listed in both cases, giving "*.jpg *.JPG *.jpeg *.JPEG …". The open filter
    // also offers gif and tif, which writePictureFile does not save.
    for (const char *suffix : {"jpg", "jpeg", "png", "bmp", "gif", "tif", "tiff"})
        patterns
            << QStringLiteral("*.%1 *.%2").arg(QLatin1String(suffix), QString::fromLatin1(suffix).toUpper());
    return QStringLiteral("تصوير (%1)").arg(patterns.join(QLatin1Char(' ')));
}
