// A computer where SANE finds no scanner: the list is empty, the scan button goes off, and the
// scan window says so and offers nothing to scan with.
#include "ScanDialog.h"
#include "ScannerList.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

class tst_noscanner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initWidgetTestEnvironment();
        QApplication::setLayoutDirection(Qt::RightToLeft);
        // SANE with no backend at all.
        QVERIFY(m_config.isValid());
        QFile dll(m_config.filePath(QStringLiteral("dll.conf")));
        QVERIFY(dll.open(QIODevice::WriteOnly));
        dll.close();
        qputenv("SANE_CONFIG_DIR", m_config.path().toLocal8Bit());
    }

    void nothingIsAvailable()
    {
        QPushButton button;
        ScanDialog::enableWhenScannerFound(&button);
        QVERIFY(!button.isEnabled());

        ScannerList list;
        QSignalSpy finished(&list, &ScannerList::finished);
        list.refresh();
        QVERIFY(finished.wait(30000));
        QVERIFY(list.devices().isEmpty());
        QVERIFY(!list.isAvailable());
        QVERIFY(ScannerList::lastKnown().has_value());
        QVERIFY(ScannerList::lastKnown()->isEmpty());
        QVERIFY(ScannerList::listNow().isEmpty());
        // The button's own listing has ended by now, too, and left it off.
        QTRY_VERIFY(!button.findChild<ScannerList *>());
        QVERIFY(!button.isEnabled());
    }

    void scanWindowHasNothingToScanWith()
    {
        ScanDialog dialog;
        QVERIFY(showActive(&dialog));
        auto *scanners = child<QComboBox>(&dialog, "cboScanner");
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(&dialog, "cmdRefresh")->isEnabled(), 30000);
        QCOMPARE(scanners->count(), 0);
        QCOMPARE(scanners->placeholderText(), QStringLiteral("اسكنري پيدا نشد"));
        QVERIFY(!child<QPushButton>(&dialog, "cmdScan")->isEnabled());
        QVERIFY(child<QLabel>(&dialog, "lblStatus")->text().contains(QStringLiteral("جستجوي دوباره")));
        // Searching again says so while it runs.
        QTest::mouseClick(child<QPushButton>(&dialog, "cmdRefresh"), Qt::LeftButton);
        QCOMPARE(scanners->placeholderText(), QStringLiteral("در حال جستجوي اسكنرها…"));
        QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(&dialog, "cmdRefresh")->isEnabled(), 30000);
        QCOMPARE(scanners->placeholderText(), QStringLiteral("اسكنري پيدا نشد"));
        // "انصراف" closes the window without a picture.
        QTest::mouseClick(child<QPushButton>(&dialog, "cmdCancel"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.image().isNull());
    }

private:
    QTemporaryDir m_config;
};

QTEST_MAIN(tst_noscanner)
#include "tst_noscanner.moc"
