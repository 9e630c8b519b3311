#pragma once
// The scan window: which scanner, colour or grey, how many dots per inch; "اسکن" scans one page
// with a progress bar, "انصراف" stops a running scan or, when none runs, closes the window
// without a picture. A scanned page closes the window as accepted and image() holds it; a
// failed scan says "اسکن انجام نشد" and the window stays for another try. The scanner list
// fills in the background ("در حال جستجوي اسكنرها…" meanwhile); the scanner, the colour choice
// and the resolution last used are remembered per user.

#include "ScanSettings.h"
#include "ScannerDevice.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class ScanJob;
class ScannerList;

class ScanDialog : public QDialog
{
    Q_OBJECT

public:
    // `defaults` gives the starting colour choice and resolution when the user has none
    // remembered, and the device options every scan of this window sets.
    explicit ScanDialog(QWidget *parent = nullptr, const ScanSettings &defaults = ScanSettings());
    ~ScanDialog() override;

    // The scanned page once the window was accepted; null otherwise.
    QImage image() const { return m_image; }

    // Keeps `button` enabled only while SANE knows at least one scanner: at once from the
    // process's last listing (disabled while none has ended), then from a fresh listing in the
    // background.
    static void enableWhenScannerFound(QWidget *button);

    // The resolutions offered, in dots per inch.
    static QList<int> resolutions();

public slots:
    // Esc and the close box: a running scan is stopped first, then the window closes.
    void reject() override;

private:
    void fillScanners(const QList<ScannerDevice> &devices);
    void startScan();
    void cancelOrClose();
    void showProgress(qint64 done, qint64 expected);
    void scanEnded();
    void updateControls();
    void rememberChoices() const;

    ScanSettings m_defaults;
    ScannerList *m_list;
    ScanJob *m_job;
    QComboBox *m_scanners;
    QRadioButton *m_color;
    QRadioButton *m_gray;
    QComboBox *m_resolution;
    QPushButton *m_refresh;
    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_scan;
    QPushButton *m_cancel;
    QString m_rememberedScanner;
    QImage m_image;
    bool m_closeWhenStopped = false;
};
