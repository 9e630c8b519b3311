// Scanning through SANE's test backend, which draws a test picture without hardware: the device
// list, one page in every frame layout the backend sends, a scan stopped half-way, and the scan
// window driven by clicks.
#include "Framework.h"
#include "MessageBox.h"
#include "ScanDialog.h"
#include "ScanJob.h"
#include "ScannerList.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>

Q_DECLARE_METATYPE(ScanSettings::ColorMode)
Q_DECLARE_METATYPE(QImage::Format)

namespace {

using Options = QList<QPair<QString, QVariant>>;

// The test backend's picture only at a resolution this low keeps each page small.
constexpr int LowResolution = 50;

// What `millimetres` come to at `dpi`, give or take the backend's rounding.
bool closeToPixels(int pixels, double millimetres, int dpi)
{
    return qAbs(pixels - millimetres / 25.4 * dpi) <= 1.0;
}

// The test backend keeps its options from one opening of a device to the next, so every scan
// states all that the tests change: the backend's defaults, then `changes`.
Options backendOptions(const Options &changes = Options())
{
    return Options{{QStringLiteral("depth"), 8},
                   {QStringLiteral("three-pass"), false},
                   {QStringLiteral("hand-scanner"), false},
                   {QStringLiteral("read-delay"), false},
                   {QStringLiteral("read-return-value"), QStringLiteral("Default")}} +
           changes;
}

ScanSettings withBackendOptions(const Options &changes = Options())
{
    ScanSettings settings;
    settings.deviceOptions = backendOptions(changes);
    return settings;
}

// The delay the backend adds to every block of data: a page at 600 dpi then takes minutes.
Options slowReading()
{
    return {{QStringLiteral("read-delay"), true}, {QStringLiteral("read-delay-duration"), 200000}};
}

struct Scanned
{
    ScanJob::Outcome outcome = ScanJob::Outcome::None;
    QImage image;
    QList<QPair<qint64, qint64>> progress;
};

Scanned scanWith(const QString &device, const ScanSettings &settings)
{
    Scanned result;
    ScanJob job;
    QSignalSpy finished(&job, &ScanJob::finished);
    QObject::connect(&job, &ScanJob::progress, [&result](qint64 done, qint64 expected) {
        result.progress.append({done, expected});
    });
    if (!job.start(device, settings) || !finished.wait(60000))
        return result;
    result.outcome = job.outcome();
    result.image = job.image();
    return result;
}

int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

bool hasColour(const QImage &image)
{
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return true;
        }
    return false;
}

// Waits until the window's own listing has ended and shows `count` scanners.
bool listed(ScanDialog *dialog, int count)
{
    auto *scanners = child<QComboBox>(dialog, "cboScanner");
    auto *refresh = child<QPushButton>(dialog, "cmdRefresh");
    return QTest::qWaitFor([&] { return refresh->isEnabled() && scanners->count() == count; }, 30000);
}

} // namespace

class tst_scanner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initWidgetTestEnvironment();
        installFrameworkHooks();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // SANE reads its configuration once, when it starts: the test backend alone, two
        // devices, drawing its colour pattern.
        QVERIFY(m_config.isValid());
        QFile dll(m_config.filePath(QStringLiteral("dll.conf")));
        QVERIFY(dll.open(QIODevice::WriteOnly));
        dll.write("test\n");
        dll.close();
        QFile test(m_config.filePath(QStringLiteral("test.conf")));
        QVERIFY(test.open(QIODevice::WriteOnly));
        test.write("number_of_devices 2\ntest-picture \"Color pattern\"\n");
        test.close();
        qputenv("SANE_CONFIG_DIR", m_config.path().toLocal8Bit());
    }

    void listsTheDevices()
    {
        // Before any listing has ended the scan button stays off; the listing turns it on.
        QPushButton button;
        QVERIFY(button.isEnabled());
        ScanDialog::enableWhenScannerFound(&button);
        QVERIFY(!button.isEnabled());

        ScannerList list;
        QSignalSpy finished(&list, &ScannerList::finished);
        list.refresh();
        QVERIFY(list.isSearching());
        QVERIFY(finished.wait(30000));
        QVERIFY(!list.isSearching());
        QVERIFY(list.isAvailable());
        QStringList names, texts;
        for (const ScannerDevice &d : list.devices()) {
            names << d.name;
            texts << d.displayText;
        }
        QCOMPARE(names, (QStringList{QStringLiteral("test:0"), QStringLiteral("test:1")}));
        // Two devices of the same make and model are told apart by their names.
        QVERIFY2(texts.at(0) != texts.at(1), qPrintable(texts.join(QStringLiteral(" | "))));
        QVERIFY(texts.at(0).contains(QStringLiteral("frontend-tester")));
        QVERIFY(ScannerList::lastKnown().has_value());
        QCOMPARE(ScannerList::lastKnown()->size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(button.isEnabled(), 30000);
    }

    void scansOnePage_data()
    {
        QTest::addColumn<ScanSettings::ColorMode>("mode");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<double>("widthMm");
        QTest::addColumn<bool>("knownLength");
        const auto Gray = ScanSettings::ColorMode::Gray;
        const auto Color = ScanSettings::ColorMode::Color;
        QTest::newRow("grey") << Gray << Options() << QImage::Format_Grayscale8 << 200.0 << true;
        QTest::newRow("colour") << Color << Options() << QImage::Format_RGB888 << 200.0 << true;
        QTest::newRow("lineart, 1 bit")
            << Gray << Options{{QStringLiteral("depth"), 1}} << QImage::Format_Mono << 200.0 << true;
        QTest::newRow("colour, 16 bit")
            << Color << Options{{QStringLiteral("depth"), 16}} << QImage::Format_RGB888 << 200.0 << true;
        QTest::newRow("colour in three passes") << Color << Options{{QStringLiteral("three-pass"), true}}
                                                << QImage::Format_RGB888 << 200.0 << true;
        // A hand scanner does not know the page's length; its width is fixed at 11 cm.
        QTest::newRow("hand scanner, length unknown")
            << Gray << Options{{QStringLiteral("hand-scanner"), true}} << QImage::Format_Grayscale8 << 110.0
            << false;
    }
    void scansOnePage()
    {
        QFETCH(ScanSettings::ColorMode, mode);
        QFETCH(Options, options);
        QFETCH(QImage::Format, format);
        QFETCH(double, widthMm);
        QFETCH(bool, knownLength);
        ScanSettings settings;
        settings.colorMode = mode;
        settings.resolution = LowResolution;
        settings.deviceOptions = backendOptions(options);
        const Scanned s = scanWith(QStringLiteral("test:0"), settings);
        QCOMPARE(s.outcome, ScanJob::Outcome::Scanned);
        QCOMPARE(s.image.format(), format);
        // The whole area the backend offers, 200 mm square, at the resolution asked for.
        QVERIFY2(closeToPixels(s.image.width(), widthMm, LowResolution),
                 qPrintable(QString::number(s.image.width())));
        if (knownLength)
            QVERIFY2(closeToPixels(s.image.height(), 200.0, LowResolution),
                     qPrintable(QString::number(s.image.height())));
        else
            QVERIFY(s.image.height() > 10);
        QVERIFY(distinctColours(s.image) > 1);
        QCOMPARE(hasColour(s.image), mode == ScanSettings::ColorMode::Color && format != QImage::Format_Mono);
        // Progress counts up to the whole page; a page of unknown length reports no total
        // until it has ended.
        QVERIFY(!s.progress.isEmpty());
        QCOMPARE(s.progress.first().second == 0, !knownLength);
        QCOMPARE(s.progress.last().first, s.progress.last().second);

        // Three single-colour frames make the same picture as one frame of all three.
        if (options.contains({QStringLiteral("three-pass"), true})) {
            settings.deviceOptions = backendOptions();
            const Scanned onePass = scanWith(QStringLiteral("test:0"), settings);
            QCOMPARE(onePass.outcome, ScanJob::Outcome::Scanned);
            QCOMPARE(s.image, onePass.image);
        }
    }

    void cancelStopsARunningScan()
    {
        ScanSettings slow = withBackendOptions(slowReading());
        slow.colorMode = ScanSettings::ColorMode::Gray;
        slow.resolution = 600;
        ScanJob job;
        QSignalSpy progress(&job, &ScanJob::progress);
        QSignalSpy finished(&job, &ScanJob::finished);
        QVERIFY(job.start(QStringLiteral("test:1"), slow));
        QVERIFY(job.isRunning());
        QVERIFY(!job.start(QStringLiteral("test:1"), slow)); // one scan at a time
        QVERIFY(progress.wait(30000));
        QVERIFY(finished.isEmpty());
        QElapsedTimer clock;
        clock.start();
        job.cancel();
        // Reading the whole page would take minutes.
        QVERIFY(finished.wait(10000));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(job.outcome(), ScanJob::Outcome::Cancelled);
        QVERIFY(job.image().isNull());
        QVERIFY(!job.isRunning());

        // The device was closed and scans again.
        ScanSettings quick = withBackendOptions();
        quick.resolution = LowResolution;
        QVERIFY(job.start(QStringLiteral("test:1"), quick));
        QVERIFY(finished.wait(30000));
        QCOMPARE(job.outcome(), ScanJob::Outcome::Scanned);
        QVERIFY(!job.image().isNull());
    }

    void dialogScansAPage()
    {
        QList<int> steps;
        ScanDialog dialog(nullptr, withBackendOptions());
        ModalScript script;
        script.next<ScanDialog>([&steps](ScanDialog *d) {
            QVERIFY(listed(d, 2));
            auto *scanners = child<QComboBox>(d, "cboScanner");
            QCOMPARE(scanners->currentIndex(), 0);
            scanners->setFocus();
            QTest::keyClick(scanners, Qt::Key_Down);
            QCOMPARE(scanners->currentData().toString(), QStringLiteral("test:1"));
            QTest::mouseClick(child<QRadioButton>(d, "optGray"), Qt::LeftButton);
            auto *resolution = child<QComboBox>(d, "cboResolution");
            resolution->setCurrentIndex(resolution->findData(100));
            auto *bar = child<QProgressBar>(d, "prgScan");
            QObject::connect(bar, &QProgressBar::valueChanged, bar, [&steps](int v) { steps << v; });
            QTest::mouseClick(child<QPushButton>(d, "cmdScan"), Qt::LeftButton);
            QVERIFY(!child<QPushButton>(d, "cmdScan")->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 60000);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.image().format(), QImage::Format_Grayscale8);
        QVERIFY(closeToPixels(dialog.image().width(), 200.0, 100));
        QVERIFY(distinctColours(dialog.image()) > 1);
        // The bar moved through the page and ended full.
        const int full = child<QProgressBar>(&dialog, "prgScan")->maximum();
        QVERIFY2(std::any_of(steps.begin(), steps.end(), [full](int v) { return v > 0 && v < full; }),
                 qPrintable(QString::number(steps.size())));
        QCOMPARE(steps.last(), full);

        // The next scan window starts with the scanner and choices of this one.
        ScanDialog next;
        QCOMPARE(child<QComboBox>(&next, "cboScanner")->currentData().toString(), QStringLiteral("test:1"));
        QVERIFY(child<QRadioButton>(&next, "optGray")->isChecked());
        QCOMPARE(child<QComboBox>(&next, "cboResolution")->currentData().toInt(), 100);
    }

    void dialogReportsAFailedScanAndStays()
    {
        ScanSettings jammed =
            withBackendOptions({{QStringLiteral("read-return-value"), QStringLiteral("SANE_STATUS_JAMMED")}});
        jammed.resolution = LowResolution;
        ScanDialog dialog(nullptr, jammed);
        ModalScript script;
        script
            .next<ScanDialog>([](ScanDialog *d) {
                QVERIFY(listed(d, 2));
                QTest::mouseClick(child<QPushButton>(d, "cmdScan"), Qt::LeftButton);
                // The message window meets the next entry; afterwards the window is ready again.
                QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(d, "cmdScan")->isEnabled(), 30000);
                QVERIFY(d->isVisible());
                QCOMPARE(child<QProgressBar>(d, "prgScan")->value(), 0);
                QTest::mouseClick(child<QPushButton>(d, "cmdCancel"), Qt::LeftButton);
            })
            .next<MessageBox>([](MessageBox *box) {
                QCOMPARE(box->windowTitle(), QStringLiteral("اسکن"));
                QCOMPARE(box->type(), 4); // the critical picture
                QCOMPARE(box->prompt(), QStringLiteral("اسکن انجام نشد\nكاغذ در اسكنر گير كرده است"));
                child<QPushButton>(box, "cmdSelect")->click();
            });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(dialog.image().isNull());
        const QStringList log = logLines(QStringLiteral("Log.log"));
        QVERIFY(std::any_of(log.begin(), log.end(), [](const QString &line) {
            return line.contains(QStringLiteral("Document feeder jammed")) &&
                   line.contains(QStringLiteral("test:"));
        }));
    }

    void dialogStopsARunningScan()
    {
        ScanDialog dialog(nullptr, withBackendOptions(slowReading()));
        ModalScript script;
        script.next<ScanDialog>([](ScanDialog *d) {
            QVERIFY(listed(d, 2));
            child<QComboBox>(d, "cboResolution")->setCurrentIndex(ScanDialog::resolutions().indexOf(600));
            auto *scan = child<QPushButton>(d, "cmdScan");
            auto *cancel = child<QPushButton>(d, "cmdCancel");
            auto *bar = child<QProgressBar>(d, "prgScan");
            // "انصراف" during a scan stops the scan and keeps the window.
            QTest::mouseClick(scan, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 30000);
            QTest::mouseClick(cancel, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(scan->isEnabled(), 10000);
            QVERIFY(d->isVisible());
            QCOMPARE(child<QLabel>(d, "lblStatus")->text(), QStringLiteral("اسكن متوقف شد"));
            // The close box during a scan stops it, then closes the window.
            QTest::mouseClick(scan, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 30000);
            d->close();
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 10000);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(dialog.image().isNull());
    }

private:
    QTemporaryDir m_config;
};

QTEST_MAIN(tst_scanner)
#include "tst_scanner.moc"
