/*
 * Shows a ReportDocument one page at a time in a scroll area, and only the current page is
 * rendered to an image at the chosen zoom. The constructor builds the toolbar and wires each
 * button to showPage, setZoom, or the print and save methods. showPage and setZoom clamp their
 * argument, store it in m_page or m_zoom, and call render. render repaints the sheet and refreshes
 * the page caption and the previous and next buttons. keyPressEvent gives the same moves from the
 * keyboard. The document is held by reference, so it must outlive the dialog.
 */
#include "ReportPreview.h"

#include "FormFramework.h"
#include "PrinterDialog.h"
#include "UiHooks.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Auto-default is off, so Enter never presses a toolbar button as the dialog's default. Focus
// comes only by Tab, so clicking a button leaves the keyboard focus where it was.
QPushButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Used as the starting folder of both save dialogs: the Documents folder when Qt reports one that
// exists, otherwise the home folder.
QString saveFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath();
}

} // namespace

ReportPreview::ReportPreview(const ReportDocument &doc, const QString &title, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_title(title)
{
    setObjectName(QStringLiteral("frmRPT"));
    setWindowTitle(title);
    setLayoutDirection(Qt::RightToLeft);

    auto *first = toolButton(this, "cmdFirst", QStringLiteral("اول"), QStringLiteral("صفحه اول (Home)"));
    m_prev = toolButton(this, "cmdPrev", QStringLiteral("قبلي"), QStringLiteral("صفحه قبل (Page Up)"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("lblPage"));
    m_next = toolButton(this, "cmdNext", QStringLiteral("بعدي"), QStringLiteral("صفحه بعد (Page Down)"));
    auto *last = toolButton(this, "cmdLast", QStringLiteral("آخر"), QStringLiteral("صفحه آخر (End)"));
    auto *zoomIn = toolButton(this, "cmdZoomIn", QStringLiteral("بزرگ نمايي"), QStringLiteral("Ctrl++"));
    auto *zoomOut = toolButton(this, "cmdZoomOut", QStringLiteral("كوچك نمايي"), QStringLiteral("Ctrl+-"));
    auto *print = toolButton(this, "cmdPrint", QStringLiteral("چاپ"), QStringLiteral("Ctrl+P"));
    auto *pdf = toolButton(this, "cmdPdf", QStringLiteral("ذخيره PDF"), QStringLiteral("ذخيره به صورت PDF"));
    auto *csv = toolButton(this, "cmdCsv", QStringLiteral("ذخيره اكسل"),
                           QStringLiteral("ذخيره به صورت فايل صفحه گسترده (CSV)"));
    auto *exit = toolButton(this, "cmdExit", QStringLiteral("خروج"), QStringLiteral("Esc"));

    auto *bar = new QHBoxLayout;
    for (QWidget *w :
         {static_cast<QWidget *>(first), static_cast<QWidget *>(m_prev), static_cast<QWidget *>(m_pageLabel),
          static_cast<QWidget *>(m_next), static_cast<QWidget *>(last), static_cast<QWidget *>(zoomIn),
          static_cast<QWidget *>(zoomOut)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addWidget(csv);
    bar->addWidget(exit);

    // The sheet label is created without a parent; setWidget below makes the scroll area its
    // owner.
    m_sheet = new QLabel;
    m_sheet->setObjectName(QStringLiteral("Sheet"));
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("MSH"));
    m_area->setWidget(m_sheet);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_area, 1);

    connect(first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_prev, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(last, &QPushButton::clicked, this, [this] { showPage(m_doc.pageCount() - 1); });
    // Each zoom step multiplies or divides by 1.25, and setZoom clamps the result. Starting from
    // 1.0, six steps in reach about 3.81, and the seventh stops at 4.0.
    connect(zoomIn, &QPushButton::clicked, this, [this] { setZoom(m_zoom * 1.25); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { setZoom(m_zoom / 1.25); });
    connect(print, &QPushButton::clicked, this, &ReportPreview::printReport);
    connect(pdf, &QPushButton::clicked, this, &ReportPreview::savePdf);
    connect(csv, &QPushButton::clicked, this, &ReportPreview::saveCsv);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    const QSizeF paper = m_doc.paperSize();
    // The width follows the paper width converted from points to pixels at 96 per inch, plus 60,
    // capped at 1100. For example, a 595-point page gives 793 + 60 = 853.
    resize(qMin(1100, int(paper.width() * 96 / 72) + 60), 800);
    m_area->setFocus();
    // The first render happens here; nothing is drawn on the sheet before this call.
    showPage(0);
}

void ReportPreview::showPage(int page)
{
    // Out-of-range requests are clamped. Previous on the first page, or next on the last, just
    // re-renders the same page.
    m_page = qBound(0, page, m_doc.pageCount() - 1);
    render();
}

void ReportPreview::setZoom(double zoom)
{
    m_zoom = qBound(0.25, zoom, 4.0);
    render();
}

void ReportPreview::render()
{
    // Only the page on screen is painted.
    const QSizeF paper = m_doc.paperSize() * (96.0 / 72.0) * m_zoom;
    // The sheet size is in logical pixels: points × 96/72 × zoom. The image is made
    // devicePixelRatio times larger and tagged with that ratio, so a high-density screen shows it
    // at the same logical size with full detail.
    const qreal ratio = devicePixelRatioF();
    QImage image((paper * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // paperSize().width() × Unit is the page width in the units paintPage draws in. Dividing the
    // pixel width by it makes the painted page fill the image at any zoom.
    const double scale = paper.width() / (m_doc.paperSize().width() * ReportDocument::Unit);
    painter.scale(scale, scale);
    m_doc.paintPage(&painter, m_page);
    painter.end();
    m_sheet->setPixmap(QPixmap::fromImage(image));
    // The label is sized to the logical page so the scroll area knows how far it can scroll.
    m_sheet->resize(paper.toSize());
    m_pageLabel->setText(QStringLiteral("صفحه %1 از %2")
                             .arg(persianDigits(QString::number(m_page + 1)),
                                  persianDigits(QString::number(m_doc.pageCount()))));
    // Both buttons are disabled on a one-page report.
    m_prev->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < m_doc.pageCount());
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    // Unhandled keys, including plus or minus without Ctrl, go on to QDialog, which closes the
    // dialog on Esc. Ctrl with Equal also zooms in, since plus shares that key on common
    // keyboards.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_page - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        showPage(m_doc.pageCount() - 1);
        return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (ctrl) {
            setZoom(m_zoom * 1.25);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (ctrl) {
            setZoom(m_zoom / 1.25);
            return;
        }
        break;
    case Qt::Key_P:
        if (ctrl) {
            printReport();
            return;
        }
        break;
    case Qt::Key_F12:
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ReportPreview::printReport()
{
    // The title is copied because askPrinter may change it. The changed text names the print job,
    // while m_title is kept for the file names.
    QString title = m_title;
    if (!askPrinter(this, title))
        return false;
    QPrinter &printer = currentPrinter();
    printer.setDocName(title);
    // Full page with zero margins lets the report layout place everything itself, on the layout's
    // own page size and orientation.
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(m_doc.layout().pageSize, m_doc.layout().orientation, QMarginsF(0, 0, 0, 0)));
    BusyPointer busy;
    if (!m_doc.paintAll(&printer)) {
        messageBox(QStringLiteral("چاپ انجام نشد؛ لطفا چاپگر يا محل ذخيره پرونده را بررسي نمائيد"), 1);
        return false;
    }
    return true;
}

bool ReportPreview::savePdf()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("ذخيره به صورت PDF"),
                                                QDir(saveFolder()).filePath(m_title + QStringLiteral(".pdf")),
                                                QStringLiteral("PDF (*.pdf)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return false;
    // The extension is added only when missing: "Sales" becomes "Sales.pdf", and "Sales.PDF" is
    // kept as typed.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString error;
    BusyPointer busy;
    // On failure, writePdf fills error, which is shown unchanged.
    if (!m_doc.writePdf(path, &error)) {
        messageBox(error, 1);
        return false;
    }
    return true;
}

bool ReportPreview::saveCsv()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("ذخيره به صورت فايل صفحه گسترده"),
                                                QDir(saveFolder()).filePath(m_title + QStringLiteral(".csv")),
                                                QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    QString error;
    // The CSV file is written the same way, but without the busy pointer.
    if (!m_doc.writeCsv(path, &error)) {
        messageBox(error, 1);
        return false;
    }
    return true;
}
