#pragma once
// The bytes a scanner sends for one page, made into an image. A page comes as one frame (grey,
// or red, green and blue side by side) or as three frames of one colour each, with 1, 8 or 16
// bits per sample.

#include <QByteArray>
#include <QImage>
#include <QList>

struct ScanFrame
{
    enum class Kind { Gray, Rgb, Red, Green, Blue, Other };

    Kind kind = Kind::Other;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1; // -1: the device did not know; the data tells
    int depth = 8;
    QByteArray data;
};

// The page as an image: Format_Mono for 1-bit grey (lineart), Format_Grayscale8 for grey,
// Format_RGB888 for colour; 16-bit samples keep their upper 8 bits. Only whole lines count.
// A null image when the frames make no page (no lines, a kind or depth not listed above, a
// frame of a colour missing or sizes that disagree).
QImage imageFromFrames(const QList<ScanFrame> &frames);
