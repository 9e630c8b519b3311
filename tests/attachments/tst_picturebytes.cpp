// The bytes of pictures: a chosen file is kept as it is, a scan becomes PNG, and what is not
// a picture is refused with a message instead of replacing anything.
#include "PictureBytes.h"

#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class PictureBytesTest : public QObject
{
    Q_OBJECT

private:
    // Builds a 40 by 30 RGB32 image whose pixels change with position, so a round trip that drops,
    // shifts or blurs pixels fails an exact comparison; the largest values stay in range, e.g.
    // pixel (39, 29) is qRgb(234, 232, 90).
    static QImage sample()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 6, y * 8, 90));
        return image;
    }

private slots:
    // Each row gives a Qt format name and the size the file must decode to; the name, lowercased,
    // also becomes the file suffix, so "TIFF" writes page.tiff.
    void chosenFileKeepsItsBytes_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        for (const char *format : {"JPEG", "PNG", "BMP", "TIFF"})
            QTest::newRow(format) << QByteArray(format) << QSize(40, 30);
        // Qt reads GIF but does not write it: a one-pixel file made by another program.
        QTest::newRow("GIF") << QByteArray("GIF") << QSize(1, 1);
    }
    void chosenFileKeepsItsBytes()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.") + QString::fromLatin1(format).toLower());
        if (format == "GIF") {
            QFile gif(path);
            QVERIFY(gif.open(QIODevice::WriteOnly));
            gif.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));
        } else {
            QImageWriter writer(path, format);
            QVERIFY2(writer.write(sample()), qPrintable(writer.errorString()));
        }
        // The file is read back on its own, so the comparison below is against the exact bytes on
        // disk and not against a fresh encoding.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();

        PictureFile picture;
        QString message;
        QVERIFY2(readPictureFile(path, picture, message), qPrintable(message));
        // The bytes must be identical to the file, so a JPEG, for example, is kept without being
        // decoded and compressed again.
        QCOMPARE(picture.bytes, onDisk);
        QCOMPARE(picture.image.size(), size);
        // Decoding the kept bytes alone must give the same size, so they are enough to show the
        // picture later.
        QCOMPARE(pictureFromBytes(picture.bytes).size(), size);
    }

    // The kinds are ordinary text, a zero-length file, a PNG cut short, a named pipe, and no file
    // at all.
    void notAPictureIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << QStringLiteral("text");
        QTest::newRow("empty") << QStringLiteral("empty");
        QTest::newRow("truncated png") << QStringLiteral("truncated");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("missing") << QStringLiteral("missing");
    }
    void notAPictureIsRefused()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // Every kind carries the .png suffix, so a refusal has to come from what the file holds,
        // not from its name.
        const QString path = dir.filePath(QStringLiteral("scan.png"));
        if (kind == QLatin1String("fifo")) {
            // A named pipe is not a regular file, and a blocking read on it would wait for a
            // writer that never comes.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind != QLatin1String("missing")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text"))
                file.write("not a picture\n");
            else if (kind == QLatin1String("truncated"))
                file.write(pictureToPng(sample()).left(30));
        }
        // The picture is filled beforehand with marker bytes, so the test can see that a refused
        // read leaves the earlier contents in place.
        PictureFile picture{QByteArrayLiteral("previous"), sample()};
        QString message;
        QVERIFY(!readPictureFile(path, picture, message));
        QVERIFY2(message.contains(QStringLiteral("scan.png")), qPrintable(message));
        QCOMPARE(picture.bytes, QByteArrayLiteral("previous"));
    }

    void scannedPageBecomesPng_data()
    {
        QTest::addColumn<QImage>("page");
        QTest::newRow("colour") << sample();
        // The grey row checks that pictureToPng keeps a grayscale page grayscale instead of
        // widening it to colour.
        QTest::newRow("grey") << sample().convertToFormat(QImage::Format_Grayscale8);
    }
    void scannedPageBecomesPng()
    {
        QFETCH(QImage, page);
        const QByteArray bytes = pictureToPng(page);
        QVERIFY(bytes.startsWith("\x89PNG"));
        const QImage back = pictureFromBytes(bytes);
        QCOMPARE(back.isGrayscale(), page.isGrayscale());
        // The decoded image may come back in another QImage format, so it is converted to the
        // page's format first; the pixels must then match exactly, since PNG loses nothing.
        QCOMPARE(back.convertToFormat(page.format()), page);
        // An empty image gives empty bytes, and empty bytes give a null image.
        QVERIFY(pictureToPng(QImage()).isEmpty());
        QVERIFY(pictureFromBytes(QByteArray()).isNull());
    }

    void savedImageFormatFollowsTheSuffix()
    {
        QTemporaryDir dir;
        QString message;
        // The uppercase "b.JPG" shows that the suffix is matched without regard to case.
        for (const QString &name :
             {QStringLiteral("a.png"), QStringLiteral("b.JPG"), QStringLiteral("c.bmp")}) {
            QVERIFY2(writePictureFile(sample(), dir.filePath(name), message), qPrintable(message));
            PictureFile picture;
            QVERIFY(readPictureFile(dir.filePath(name), picture, message));
        }
        // Qt cannot write GIF, so this save must fail, set a message and leave no file behind.
        QVERIFY(!writePictureFile(sample(), dir.filePath(QStringLiteral("d.gif")), message));
        QVERIFY(!message.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("d.gif"))));
    }
};

QTEST_GUILESS_MAIN(PictureBytesTest)
#include "tst_picturebytes.moc"
