#pragma once
// The bytes of an attachment or a logo. A picture chosen from a file keeps the file's own
// bytes (nothing re-encoded or enlarged); a scanned page becomes PNG. Reading accepts every
// format Qt reads, the BMP bytes of older data included.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

struct PictureFile
{
    QByteArray bytes;
    QImage image;
};

// The file's bytes and its picture. False with `message` (Persian, naming the file) when the
// file cannot be read or is not a picture Qt reads; `result` is then untouched.
bool readPictureFile(const QString &path, PictureFile &result, QString &message);

// A picture that has no file of its own (a scanned page) as PNG bytes.
QByteArray pictureToPng(const QImage &image);

// The picture in stored bytes; a null image for empty or unreadable bytes.
QImage pictureFromBytes(const QByteArray &bytes);

// A small copy of the picture in stored bytes that fits `box`, keeping its proportions; made
// while reading where the format allows (JPEG), so a page never needs its full size in memory
// twice. Null for empty or unreadable bytes.
QImage pictureThumbnail(const QByteArray &bytes, const QSize &box);

// The picture made small enough to fit `box`, in its own proportions; never enlarged.
QImage fitThumbnail(const QImage &image, const QSize &box);

// The formats "save image to file" offers, by their file suffix (png, jpg, bmp).
bool writePictureFile(const QImage &image, const QString &path, QString &message);

// The filter of the open dialog for pictures.
QString pictureFileFilter();
