/*
 * Builds the preview dialog: a row of buttons, a page spin box, a zoom label and a landscape check
 * box above a scroll area that holds a PageView, which paints the current page through the
 * dialog's GridPrint. Page moves go through showPage and zoom changes through setZoom. Orientation
 * changes go through relayout, which recounts the pages and applies the current fit again. Each
 * path ends in updateControls, which brings the spin box and label into step without signalling
 * back. m_fit records whether the zoom follows the area's width or its whole page, and resize
 * events of the area apply that fit again. Printing builds a separate GridPrint whose caption
 * comes from the printer dialog.
 */
#include "GridPrintPreview.h"

#include "FormFramework.h"
#include "FormKeys.h"
#include "PrinterDialog.h"
#include "Session.h"
#include "Skins.h"
#include "UiHooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Counted on both sides of the sheet in sizeHint, fitPage and fitWidth, so a change here moves
// every fit.
constexpr int Gap = 16; // around the sheet, in screen pixels
// setZoom clamps every zoom to these bounds, including the ones fitPage and fitWidth compute.
constexpr double MinZoom = 0.3;
constexpr double MaxZoom = 4.0;

// The sheet on its grey desk; painted straight from the grid, nothing kept.
class PageView : public QWidget
{
public:
    explicit PageView(GridPrint *print) : m_print(print)
    {
        setObjectName(QStringLiteral("PageView"));
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(false);
    }
    void setPage(int page)
    {
        m_page = page;
        update();
    }
    void setZoom(double zoom)
    {
        m_zoom = zoom;
        updateGeometry();
        // The scroll area resizes its widget to the viewport but never below the minimum size, so
        // a sheet larger than the window brings up scroll bars.
        setMinimumSize(sizeHint());
        update();
    }
    QSize sizeHint() const override
    {
        // Paper points times zoom (pixels per point) give pixels. For example, A4 portrait at zoom
        // 1 is 595.28 by 841.89 points, which ceils to 596 by 842; with Gap on each side that is
        // 628 by 874.
        const QSizeF paper = m_print->paperSize() * m_zoom;
        return QSize(qCeil(paper.width()) + 2 * Gap, qCeil(paper.height()) + 2 * Gap);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        const QSizeF paper = m_print->paperSize() * m_zoom;
        // Centred across the widget and Gap below its top; the minimum size keeps the widget at
        // least as wide as the sheet.
        const QRectF sheet((width() - paper.width()) / 2, Gap, paper.width(), paper.height());
        // The shadow is filled first, 3 pixels down and right, so the white sheet covers all of it
        // except that edge.
        p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 70));
        p.fillRect(sheet, Qt::white);
        p.setClipRect(sheet);
        p.translate(sheet.topLeft());
        // paintPage draws in Unit painter units per point, so dividing by Unit maps them to
        // pixels: at zoom 1 the scale is 0.1, and 10 units become one pixel.
        p.scale(m_zoom / GridPrint::Unit, m_zoom / GridPrint::Unit);
        m_print->paintPage(&p, m_page);
    }

private:
    GridPrint *m_print;
    int m_page = 0;
    double m_zoom = 1;
};

// Without auto-default, Enter never presses a button. With tab-only focus, a click leaves the
// keyboard focus on the page view, whose keys the event filter handles.
QPushButton *makeButton(const char *name, const QString &caption, const QString &tip)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

GridPrintPreview::GridPrintPreview(QTableView *grid, const GridPrint::Settings &settings, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_grid(grid), m_print(std::make_unique<GridPrint>(grid, settings))
{
    setObjectName(QStringLiteral("P_frm_MSH"));
    setLayoutDirection(Qt::RightToLeft);

    auto *cmdPrint = makeButton("cmdPrint", QStringLiteral("چاپ"), QStringLiteral("چاپ\nCtrl+P"));
    auto *cmdFirst = makeButton("cmdFirst", QStringLiteral("اولين"), QStringLiteral("صفحه اول\nCtrl+Home"));
    auto *cmdPrevious =
        makeButton("cmdPrevious", QStringLiteral("قبلي"), QStringLiteral("صفحه قبل\nPage Up"));
    auto *cmdNext = makeButton("cmdNext", QStringLiteral("بعدي"), QStringLiteral("صفحه بعد\nPage Down"));
    auto *cmdLast = makeButton("cmdLast", QStringLiteral("آخرين"), QStringLiteral("صفحه آخر\nCtrl+End"));
    auto *cmdZoomIn = makeButton("cmdZoomIn", QStringLiteral("+"), QStringLiteral("بزرگ نمايي\n+"));
    auto *cmdZoomOut = makeButton("cmdZoomOut", QStringLiteral("-"), QStringLiteral("كوچك نمايي\n-"));
    auto *cmdFitWidth =
        makeButton("cmdFitWidth", QStringLiteral("عرض صفحه"), QStringLiteral("اندازه عرض صفحه"));
    auto *cmdFitPage =
        makeButton("cmdFitPage", QStringLiteral("تمام صفحه"), QStringLiteral("تمام صفحه در پنجره"));
    m_cmdExit = makeButton("cmdExit", QStringLiteral("خروج"), QStringLiteral("خروج\nEsc"));
    // Both buttons show a single character, so they get a narrow fixed width.
    for (QPushButton *b : {cmdZoomIn, cmdZoomOut})
        b->setFixedWidth(36);

    m_pageBox = new QSpinBox;
    m_pageBox->setObjectName(QStringLiteral("spnPage"));
    m_pageBox->setPrefix(QStringLiteral("صفحه "));
    m_pageBox->setAlignment(Qt::AlignCenter);
    m_pageBox->setMinimumWidth(150);
    m_zoomLabel = new QLabel;
    m_zoomLabel->setObjectName(QStringLiteral("lblZoom"));
    m_zoomLabel->setMinimumWidth(48);
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    m_landscape = new QCheckBox(QStringLiteral("افقي"));
    m_landscape->setObjectName(QStringLiteral("CheBox_0"));
    m_landscape->setChecked(settings.orientation == QPageLayout::Landscape);
    m_landscape->setFocusPolicy(Qt::TabFocus);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(4);
    bar->addWidget(cmdPrint);
    bar->addSpacing(12);
    bar->addWidget(cmdFirst);
    bar->addWidget(cmdPrevious);
    bar->addWidget(m_pageBox);
    bar->addWidget(cmdNext);
    bar->addWidget(cmdLast);
    bar->addSpacing(12);
    bar->addWidget(cmdZoomIn);
    bar->addWidget(m_zoomLabel);
    bar->addWidget(cmdZoomOut);
    bar->addWidget(cmdFitWidth);
    bar->addWidget(cmdFitPage);
    bar->addSpacing(12);
    bar->addWidget(m_landscape);
    bar->addStretch();
    bar->addWidget(m_cmdExit);

    m_view = new PageView(m_print.get());
    m_area = new QScrollArea;
    m_area->setObjectName(QStringLiteral("itGridPreview"));
    m_area->setWidget(m_view);
    m_area->setWidgetResizable(true);
    // The view takes the area's focus; the filters watch the area for resizes and the view for
    // keys.
    m_area->setFocusProxy(m_view);
    m_view->installEventFilter(this);
    m_area->installEventFilter(this);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addLayout(bar);
    main->addWidget(m_area, 1);

    connect(cmdPrint, &QPushButton::clicked, this, &GridPrintPreview::printNow);
    connect(cmdFirst, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { showPage(m_pages - 1); });
    connect(cmdZoomIn, &QPushButton::clicked, this, [this] { setZoom(m_zoom * 1.25); });
    connect(cmdZoomOut, &QPushButton::clicked, this, [this] { setZoom(m_zoom / 1.25); });
    connect(cmdFitWidth, &QPushButton::clicked, this, &GridPrintPreview::fitWidth);
    connect(cmdFitPage, &QPushButton::clicked, this, &GridPrintPreview::fitPage);
    connect(m_landscape, &QCheckBox::toggled, this, &GridPrintPreview::setLandscape);
    // The spin box counts from 1 while showPage counts from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(m_cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    if (const QScreen *screen = parent ? parent->screen() : QApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 0.9);
    applySkin(this, Session::skin);
    installFormKeys(this);
    setCancelRole(this, m_cmdExit);

    // pageCount asks the model for its total row count first, which may take a while.
    BusyPointer busy;
    m_pages = m_print->pageCount();
    updateControls();
    m_view->setFocus();
}

GridPrintPreview::~GridPrintPreview() = default;

void GridPrintPreview::showPage(int page)
{
    page = qBound(0, page, m_pages - 1);
    // This returns early only when the page and the spin box already agree, so a spin box that has
    // fallen out of step is still corrected.
    if (page == m_page && m_pageBox->value() == page + 1)
        return;
    m_page = page;
    static_cast<PageView *>(m_view)->setPage(page);
    // Each new page starts at its top.
    m_area->verticalScrollBar()->setValue(0);
    updateControls();
}

void GridPrintPreview::setZoom(double zoom)
{
    // Any explicit zoom ends the fit; fitPage and fitWidth set m_fit again after calling this.
    m_fit = Fit::None;
    m_zoom = qBound(MinZoom, zoom, MaxZoom);
    static_cast<PageView *>(m_view)->setZoom(m_zoom);
    updateControls();
}

void GridPrintPreview::fitPage()
{
    // Measured on the area, not its viewport, so that a scroll bar coming or going does
    // not change the fit.
    const QSizeF paper = m_print->paperSize();
    const QSize room =
        m_area->size() - QSize(2 * (m_area->frameWidth() + Gap), 2 * (m_area->frameWidth() + Gap));
    // The smaller of the two ratios fits both dimensions. For example, an 800 by 600 area with a
    // 1-pixel frame leaves 766 by 566; for A4 that gives min(1.287, 0.672) = 0.672.
    setZoom(qMin(room.width() / paper.width(), room.height() / paper.height()));
    m_fit = Fit::Page;
}

void GridPrintPreview::fitWidth()
{
    // Room is kept for a vertical scroll bar, which appears once the sheet fitted to the width is
    // taller than the area.
    const int scrollBar = m_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_area);
    setZoom((m_area->width() - 2 * (m_area->frameWidth() + Gap) - scrollBar) / m_print->paperSize().width());
    m_fit = Fit::Width;
}

void GridPrintPreview::setLandscape(bool landscape)
{
    m_print->setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    relayout();
}

void GridPrintPreview::relayout()
{
    m_pages = m_print->pageCount();
    // A different orientation can yield fewer pages, so the shown page is clamped again.
    m_page = qBound(0, m_page, m_pages - 1);
    static_cast<PageView *>(m_view)->setPage(m_page);
    // With no fit, setZoom is still called at the old zoom so that the view takes the new paper's
    // size.
    if (m_fit == Fit::Page)
        fitPage();
    else if (m_fit == Fit::Width)
        fitWidth();
    else
        setZoom(m_zoom);
    updateControls();
}

void GridPrintPreview::updateControls()
{
    // Without the blocker, setting the value would emit valueChanged and call showPage again.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setRange(1, m_pages);
    m_pageBox->setSuffix(QStringLiteral(" از ") + QString::number(m_pages));
    m_pageBox->setValue(m_page + 1);
    // Pixels per point times 72 over the screen's logical DPI gives the size relative to real
    // paper. At 96 DPI, a zoom of 1.333 shows as 100%. The qMax guards against dividing by zero.
    m_zoomLabel->setText(QString::number(qRound(m_zoom * 100 * 72 / qMax(1, logicalDpiX()))) +
                         QLatin1Char('%'));
}

bool GridPrintPreview::printNow()
{
    // The grid is held in a QPointer, which becomes null once the grid is deleted.
    if (!m_grid)
        return false;
    GridPrint::Settings settings = m_print->settings();
    QString title = settings.caption;
    if (!askPrinter(this, title))
        return false;
    settings.caption = title;
    // A separate job, built from a copy of the settings with the caption chosen in the dialog,
    // leaves the preview's own GridPrint unchanged.
    GridPrint job(m_grid, settings);
    BusyPointer busy;
    // A negative count means the printer could not be painted on.
    if (job.print(&currentPrinter()) < 0) {
        messageBox(QStringLiteral("چاپ انجام نشد؛ لطفا چاپگر يا محل ذخيره پرونده را بررسي نمائيد"), 1);
        return false;
    }
    return true;
}

bool GridPrintPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The fit follows the room the sheet has, whenever it changes.
    if (watched == m_area && event->type() == QEvent::Resize) {
        // The fit is posted to the event loop, so it runs after this resize has been handled
        // rather than resizing the view from inside it.
        if (m_fit == Fit::Page)
            QTimer::singleShot(0, this, &GridPrintPreview::fitPage);
        else if (m_fit == Fit::Width)
            QTimer::singleShot(0, this, &GridPrintPreview::fitWidth);
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        switch (key->key()) {
        case Qt::Key_PageDown:
            showPage(m_page + 1);
            return true;
        case Qt::Key_PageUp:
            showPage(m_page - 1);
            return true;
        case Qt::Key_Home:
            // Home and End move only with Ctrl; without it they fall through to the default
            // handling.
            if (ctrl) {
                showPage(0);
                return true;
            }
            break;
        case Qt::Key_End:
            if (ctrl) {
                showPage(m_pages - 1);
                return true;
            }
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            setZoom(m_zoom * 1.25);
            return true;
        case Qt::Key_Minus:
            setZoom(m_zoom / 1.25);
            return true;
        default:
            break;
        }
    }
    // Every event not consumed above goes on to QDialog's filter.
    return QDialog::eventFilter(watched, event);
}
