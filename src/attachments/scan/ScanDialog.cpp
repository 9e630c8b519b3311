/*
 * Builds the scan window and drives it from two helpers: a ScannerList that lists devices in the
 * background, and a ScanJob that scans one page and reports progress. Every change in either of
 * them passes through updateControls. It derives each control's enabled state and the status line
 * from the job's and the list's current state, not from flags of its own. The colour and
 * resolution start from the user's remembered settings and fall back to the caller's defaults.
 * They are written back only after a successful scan. Closing while a scan runs cancels it first;
 * the window closes once the job reports it has ended.
 */
#include "ScanDialog.h"

#include "FormFramework.h"
#include "FormKeys.h"
#include "ScanJob.h"
#include "ScannerList.h"
#include "Session.h"
#include "Skins.h"
#include "UiHooks.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("اسکن");
const QString Failed = QStringLiteral("اسکن انجام نشد");
const QString Searching = QStringLiteral("در حال جستجوي اسكنرها…");
const QString NoneFound = QStringLiteral("اسكنري پيدا نشد");
const QString NoneFoundHint =
    QStringLiteral("اسكنر را روشن كنيد و به اين رايانه يا به شبكه وصل كنيد، سپس «جستجوي دوباره» را بزنيد");
const QString Scanning = QStringLiteral("در حال اسكن…");
const QString Stopping = QStringLiteral("در حال توقف اسكن…");
const QString Stopped = QStringLiteral("اسكن متوقف شد");

// The per-user section of the program's settings, as the rest of the program keeps it.
std::unique_ptr<QSettings> userSection()
{
    auto s = std::make_unique<QSettings>(QStringLiteral("Velor"), QStringLiteral("Velor"));
    // The user's code names the group, so each user gets back their own scanner, colour and
    // resolution.
    s->beginGroup(QString::number(CurrentUser::code));
    return s;
}

const QString DeviceKey = QStringLiteral("ScanDevice");
const QString ColorKey = QStringLiteral("ScanColor");
const QString ResolutionKey = QStringLiteral("ScanDpi");

// Progress is counted in thousandths of the page, finer than whole percentages.
constexpr int ProgressSteps = 1000;

} // namespace

QList<int> ScanDialog::resolutions()
{
    return {75, 100, 150, 200, 300, 400, 600};
}

ScanDialog::ScanDialog(QWidget *parent, const ScanSettings &defaults)
    : QDialog(parent), m_defaults(defaults), m_list(new ScannerList(this)), m_job(new ScanJob(this))
{
    setObjectName(QStringLiteral("frmScan"));
    setWindowTitle(Title);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setLayoutDirection(Qt::RightToLeft);

    const auto settings = userSection();
    // Empty when nothing is remembered; fillScanners then falls back to the first device found.
    m_rememberedScanner = settings->value(DeviceKey).toString();
    // A stored choice wins; the caller's defaults apply only when the key is absent.
    const bool color =
        settings->value(ColorKey, defaults.colorMode == ScanSettings::ColorMode::Color).toBool();
    const int dpi = settings->value(ResolutionKey, defaults.resolution).toInt();

    m_scanners = new QComboBox;
    m_scanners->setObjectName(QStringLiteral("cboScanner"));
    m_scanners->setMinimumWidth(340);
    m_refresh = dialogButton("cmdRefresh", QStringLiteral("جستجوي دوباره"));
    auto *scannerRow = new QHBoxLayout;
    scannerRow->addWidget(m_scanners, 1);
    scannerRow->addWidget(m_refresh);

    m_color = new QRadioButton(QStringLiteral("رنگي"));
    m_color->setObjectName(QStringLiteral("optColor"));
    m_gray = new QRadioButton(QStringLiteral("خاكستري"));
    m_gray->setObjectName(QStringLiteral("optGray"));
    auto *colorGroup = new QButtonGroup(this);
    colorGroup->addButton(m_color);
    colorGroup->addButton(m_gray);
    (color ? m_color : m_gray)->setChecked(true);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(m_color);
    colorRow->addWidget(m_gray);
    colorRow->addStretch();

    m_resolution = new QComboBox;
    m_resolution->setObjectName(QStringLiteral("cboResolution"));
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    for (int r : resolutions())
        m_resolution->addItem(persian.toString(r) + QStringLiteral(" نقطه در اينچ"), r);
    int at = m_resolution->findData(dpi);
    // A remembered resolution that is no longer offered falls back to 200, which resolutions()
    // always contains.
    if (at < 0)
        at = m_resolution->findData(200);
    m_resolution->setCurrentIndex(at);

    auto *resolutionRow = new QHBoxLayout;
    resolutionRow->addWidget(m_resolution);
    resolutionRow->addStretch();

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("اسكنر:"), scannerRow);
    fields->addRow(QStringLiteral("رنگ:"), colorRow);
    fields->addRow(QStringLiteral("وضوح:"), resolutionRow);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("prgScan"));
    m_progress->setRange(0, ProgressSteps);
    m_progress->setValue(0);
    m_progress->setLocale(persian); // its percentage in Persian digits

    m_scan = dialogButton("cmdScan", Title);
    m_scan->setDefault(true);
    m_cancel = dialogButton("cmdCancel", QStringLiteral("انصراف"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_scan);
    buttons->addStretch();
    buttons->addWidget(m_cancel);

    auto *main = new QVBoxLayout(this);
    main->addLayout(fields);
    main->addWidget(m_status);
    main->addWidget(m_progress);
    main->addLayout(buttons);
    // The window takes its size hint and follows the length of the status text instead of being
    // resized by hand.
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_list, &ScannerList::finished, this, &ScanDialog::fillScanners);
    connect(m_refresh, &QPushButton::clicked, this, [this] {
        m_list->refresh();
        // Called right after refresh, so the controls show the listing that has just started.
        updateControls();
    });
    connect(m_scan, &QPushButton::clicked, this, &ScanDialog::startScan);
    connect(m_cancel, &QPushButton::clicked, this, &ScanDialog::cancelOrClose);
    connect(m_job, &ScanJob::progress, this, &ScanDialog::showProgress);
    connect(m_job, &ScanJob::finished, this, &ScanDialog::scanEnded);

    applySkin(this, Session::skin);
    installFormKeys(this);
    setCancelRole(this, m_cancel);

    // What an earlier listing found shows at once; the fresh listing corrects it.
    if (const auto known = ScannerList::lastKnown())
        fillScanners(*known);
    // Started after the cached fill, so the fresh result replaces it through fillScanners when the
    // finished signal arrives.
    m_list->refresh();
    updateControls();
    m_scanners->setFocus();
}

ScanDialog::~ScanDialog() = default;

void ScanDialog::fillScanners(const QList<ScannerDevice> &devices)
{
    // The scanner on show wins over the remembered one, so a refresh does not undo a choice just
    // made. The remembered name matters only while nothing is selected.
    QString keep = m_scanners->currentData().toString();
    if (keep.isEmpty())
        keep = m_rememberedScanner;
    m_scanners->clear();
    for (const ScannerDevice &d : devices) {
        m_scanners->addItem(d.displayText, d.name);
        m_scanners->setItemData(m_scanners->count() - 1, d.name, Qt::ToolTipRole);
    }
    const int at = m_scanners->findData(keep);
    // Example: if the kept scanner is missing from a fresh list of three, the first is chosen.
    // With an empty list the index is -1 and the placeholder shows.
    m_scanners->setCurrentIndex(at >= 0 ? at : (devices.isEmpty() ? -1 : 0));
    updateControls();
}

void ScanDialog::updateControls()
{
    const bool scanning = m_job->isRunning();
    const bool searching = m_list->isSearching();
    const bool haveScanner = m_scanners->count() > 0;
    // The placeholder shows only while no item is current, so it reads "searching" or "none found"
    // exactly when the list is empty.
    m_scanners->setPlaceholderText(searching ? Searching : NoneFound);
    m_scanners->setEnabled(!scanning && haveScanner);
    m_refresh->setEnabled(!scanning && !searching);
    m_color->setEnabled(!scanning);
    m_gray->setEnabled(!scanning);
    m_resolution->setEnabled(!scanning);
    m_scan->setEnabled(!scanning && haveScanner);
    // During a scan the status line carries the scan's own messages, so it is left alone.
    if (scanning)
        return;
    // Once a scanner is found, only the two listing messages are cleared; a scan outcome such as
    // Stopped stays on the line.
    if (searching)
        m_status->setText(Searching);
    else if (!haveScanner)
        m_status->setText(NoneFoundHint);
    else if (m_status->text() == Searching || m_status->text() == NoneFoundHint)
        m_status->clear();
}

void ScanDialog::startScan()
{
    const QString device = m_scanners->currentData().toString();
    // Ignores an empty selection, and a second click or Enter arriving while a scan runs.
    if (device.isEmpty() || m_job->isRunning())
        return;
    // Starts from the caller's defaults so their device options carry over; only colour and
    // resolution come from the window.
    ScanSettings settings = m_defaults;
    settings.colorMode =
        m_color->isChecked() ? ScanSettings::ColorMode::Color : ScanSettings::ColorMode::Gray;
    settings.resolution = m_resolution->currentData().toInt();
    // Reset for each scan, so only a close asked for during this scan closes the window when it
    // ends.
    m_closeWhenStopped = false;
    m_progress->setRange(0, ProgressSteps);
    m_progress->setValue(0);
    m_status->setText(Scanning);
    m_job->start(device, settings);
    updateControls();
    m_cancel->setFocus();
}

void ScanDialog::showProgress(qint64 done, qint64 expected)
{
    // A zero or unknown expected length turns the bar into its busy animation instead of dividing
    // by zero.
    if (expected <= 0) {
        m_progress->setRange(0, 0); // the device does not know the page's length
        return;
    }
    m_progress->setRange(0, ProgressSteps);
    // Example: 3,000,000 bytes of 12,000,000 gives 250, a quarter of the bar. qMin holds it at
    // 1000 if a device sends more than it announced.
    m_progress->setValue(int(qMin<qint64>(ProgressSteps, done * ProgressSteps / expected)));
}

void ScanDialog::cancelOrClose()
{
    // The Cancel button stops a running scan but keeps the window open; reject closes it as well.
    if (!m_job->isRunning()) {
        QDialog::reject();
        return;
    }
    m_status->setText(Stopping);
    m_job->cancel();
}

void ScanDialog::reject()
{
    if (!m_job->isRunning()) {
        QDialog::reject();
        return;
    }
    // The close waits for scanEnded, which runs once the job reports that the scan has stopped.
    m_closeWhenStopped = true;
    m_status->setText(Stopping);
    m_job->cancel();
}

void ScanDialog::scanEnded()
{
    // Restores a measured range, in case the last progress report switched the bar to busy.
    m_progress->setRange(0, ProgressSteps);
    updateControls();
    // A close asked for during the scan wins over any outcome, a finished page included, which is
    // then dropped.
    if (m_closeWhenStopped) {
        QDialog::reject();
        return;
    }
    switch (m_job->outcome()) {
    case ScanJob::Outcome::Scanned:
        m_image = m_job->image();
        m_progress->setValue(ProgressSteps);
        // Choices are remembered only after a page was scanned, so failed tries do not replace
        // them.
        rememberChoices();
        accept();
        return;
    case ScanJob::Outcome::Cancelled:
        m_progress->setValue(0);
        m_status->setText(Stopped);
        break;
    default:
        m_progress->setValue(0);
        m_status->clear();
        // The failure is reported in a message box, and the window keeps its choices for another
        // try.
        messageBox(Failed + QLatin1Char('\n') + m_job->failureSentence(), 4, Title);
        break;
    }
    m_scan->setFocus();
}

void ScanDialog::rememberChoices() const
{
    auto settings = userSection();
    settings->setValue(DeviceKey, m_scanners->currentData().toString());
    settings->setValue(ColorKey, m_color->isChecked());
    settings->setValue(ResolutionKey, m_resolution->currentData().toInt());
}

void ScanDialog::enableWhenScannerFound(QWidget *button)
{
    const auto known = ScannerList::lastKnown();
    // Answers at once from the cached listing; with no listing finished yet, the button starts
    // disabled.
    button->setEnabled(known && !known->isEmpty());
    // The list is the button's child, so it goes with the button; otherwise it deletes itself
    // after its one answer.
    auto *list = new ScannerList(button);
    connect(list, &ScannerList::finished, button, [button, list](const QList<ScannerDevice> &devices) {
        button->setEnabled(!devices.isEmpty());
        list->deleteLater();
    });
    list->refresh();
}
