/*
 * Turns the frames SANE delivered for one page into a QImage. A single frame is either grey (1-bit
 * lineart, 8 or 16 bits) or interleaved RGB. Three frames are red, green and blue planes, woven
 * into one RGB888 image. Every frame must pass plausible, whose line length has to hold all its
 * pixels' samples. The height is the number of whole lines received, capped at what the device
 * announced. Sixteen-bit samples keep their high byte. Any other shape of input, or an image Qt
 * cannot allocate, gives a null image.
 */
#include "ScanFrames.h"

#include <array>
#include <cstring>

namespace {

// The lines a frame holds: what the device announced, or what came when it did not know.
int wholeLines(const ScanFrame &f)
{
    if (f.bytesPerLine <= 0)
        return 0;
    // Only whole lines count. Example: 10,000 bytes at 2,550 per line are 3 lines, so an announced
    // 5 becomes 3, and a negative (unknown) count also takes the 3.
    const qint64 received = f.data.size() / f.bytesPerLine;
    return int(f.lines >= 0 ? qMin<qint64>(f.lines, received) : received);
}

bool plausible(const ScanFrame &f)
{
    if (f.pixelsPerLine <= 0 || f.bytesPerLine <= 0 || (f.depth != 1 && f.depth != 8 && f.depth != 16))
        return false;
    const int samples = f.kind == ScanFrame::Kind::Rgb ? 3 : 1;
    // Example: 2550 RGB pixels at 16 bits need (2550·3·16+7)/8 = 15300 bytes per line. A smaller
    // bytesPerLine is refused, since sampling would run past each line.
    const qint64 needed = (qint64(f.pixelsPerLine) * samples * f.depth + 7) / 8;
    return needed <= f.bytesPerLine;
}

// Sample `index` of a line as 8 bits. 16-bit samples come in the machine's byte order.
inline uchar sample(const uchar *line, qint64 index, int depth)
{
    if (depth == 8)
        return line[index];
    if (depth == 16) {
        quint16 v;
        // memcpy avoids an unaligned 16-bit read; the value's high byte is the sample's top 8
        // bits.
        std::memcpy(&v, line + 2 * index, 2);
        return uchar(v >> 8);
    }
    // For 1 bit, pixel 0 is the top bit of byte 0, and a set bit gives 0xff.
    return (line[index >> 3] & (0x80 >> (index & 7))) ? 0xff : 0x00;
}

QImage grayImage(const ScanFrame &f, int lines)
{
    if (f.depth == 1) {
        // SANE's lineart already has QImage's mono layout (first pixel in the top bit); a set
        // bit is black.
        QImage image(f.pixelsPerLine, lines, QImage::Format_Mono);
        // A null image here means Qt could not allocate those dimensions; it is returned as the
        // null result.
        if (image.isNull())
            return image;
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Only the pixel bytes are copied: the device's lines may carry padding beyond them, and
        // the image's own lines have different padding.
        const int bytes = (f.pixelsPerLine + 7) / 8;
        for (int y = 0; y < lines; ++y)
            std::memcpy(image.scanLine(y), f.data.constData() + qint64(y) * f.bytesPerLine, bytes);
        return image;
    }
    QImage image(f.pixelsPerLine, lines, QImage::Format_Grayscale8);
    if (image.isNull())
        return image;
    for (int y = 0; y < lines; ++y) {
        const auto *in = reinterpret_cast<const uchar *>(f.data.constData()) + qint64(y) * f.bytesPerLine;
        uchar *out = image.scanLine(y);
        for (int x = 0; x < f.pixelsPerLine; ++x)
            out[x] = sample(in, x, f.depth);
    }
    return image;
}

QImage rgbImage(const ScanFrame &f, int lines)
{
    QImage image(f.pixelsPerLine, lines, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    // The samples come interleaved red, green, blue, the order RGB888 stores, so sample i lands on
    // output byte i.
    const qint64 samples = qint64(f.pixelsPerLine) * 3;
    for (int y = 0; y < lines; ++y) {
        const auto *in = reinterpret_cast<const uchar *>(f.data.constData()) + qint64(y) * f.bytesPerLine;
        uchar *out = image.scanLine(y);
        for (qint64 i = 0; i < samples; ++i)
            out[i] = sample(in, i, f.depth);
    }
    return image;
}

// Three frames of one colour each, in whatever order they came.
QImage planesImage(const QList<ScanFrame> &frames)
{
    std::array<const ScanFrame *, 3> planes{};
    for (const ScanFrame &f : frames) {
        const int channel = f.kind == ScanFrame::Kind::Red     ? 0
                            : f.kind == ScanFrame::Kind::Green ? 1
                            : f.kind == ScanFrame::Kind::Blue  ? 2
                                                               : -1;
        // A frame of any other kind, a second frame of the same colour, or an implausible frame
        // rejects the whole page.
        if (channel < 0 || planes[channel] || !plausible(f))
            return QImage();
        planes[channel] = &f;
    }
    // All three colours must be present and share one width. Their line counts may differ, and the
    // shortest decides the height.
    for (const ScanFrame *p : planes)
        if (!p || p->pixelsPerLine != planes[0]->pixelsPerLine)
            return QImage();
    int lines = wholeLines(*planes[0]);
    for (const ScanFrame *p : planes)
        lines = qMin(lines, wholeLines(*p));
    if (lines <= 0)
        return QImage();
    QImage image(planes[0]->pixelsPerLine, lines, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    for (int c = 0; c < 3; ++c) {
        const ScanFrame &f = *planes[c];
        for (int y = 0; y < lines; ++y) {
            const auto *in = reinterpret_cast<const uchar *>(f.data.constData()) + qint64(y) * f.bytesPerLine;
            // Starting at offset c and stepping by 3 writes this plane into its own byte of every
            // pixel.
            uchar *out = image.scanLine(y) + c;
            for (int x = 0; x < f.pixelsPerLine; ++x)
                out[3 * x] = sample(in, x, f.depth);
        }
    }
    return image;
}

} // namespace

QImage imageFromFrames(const QList<ScanFrame> &frames)
{
    // Any three frames go to planesImage, whatever their kinds; it rejects those that are not one
    // red, one green and one blue.
    if (frames.size() == 3)
        return planesImage(frames);
    if (frames.size() != 1 || !plausible(frames.first()))
        return QImage();
    const ScanFrame &f = frames.first();
    const int lines = wholeLines(f);
    if (lines <= 0)
        return QImage();
    if (f.kind == ScanFrame::Kind::Gray)
        return grayImage(f, lines);
    if (f.kind == ScanFrame::Kind::Rgb)
        return rgbImage(f, lines);
    return QImage();
}
