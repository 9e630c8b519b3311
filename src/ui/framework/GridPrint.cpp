/*
 * Prints a table view page by page as it looks on screen. layOut converts paper, margins, fonts
 * and visible columns into painter units once, and keeps the result until the orientation or page
 * size changes. Column widths are the header's section sizes scaled to fill the content width,
 * placed from the right edge in a right-to-left grid. pageCount fetches every row before dividing
 * by rowsPerPage. paintPage draws the header lines, head row, that page's rows, the rules and a
 * footer. print sets up the printer, scales the painter from points to printer dots, and paints
 * the chosen range.
 */
#include "GridPrint.h"

#include "GridQueryModel.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QStyle>
#include <QTableView>
#include <QTextOption>
#include <cmath>

namespace {

constexpr double PointsPerMm = 72.0 / 25.4;
const QColor LineColour(150, 150, 150);
const QColor HeadRowColour(230, 230, 230);

} // namespace

// Nothing is measured here; the first call to rowsPerPage, pageCount or paintPage lays the page
// out.
GridPrint::GridPrint(QTableView *grid, const Settings &settings) : m_grid(grid), m_settings(settings) {}

void GridPrint::setOrientation(QPageLayout::Orientation orientation)
{
    m_settings.orientation = orientation;
    m_laidOut = false;
}

void GridPrint::setPageSize(const QPageSize &size)
{
    m_settings.pageSize = size;
    m_laidOut = false;
}

// QPageSize reports the portrait size; landscape swaps the sides, so A4's 595 × 842 pt becomes 842
// × 595.
QSizeF GridPrint::paperSize() const
{
    const QSizeF portrait = m_settings.pageSize.size(QPageSize::Point);
    return m_settings.orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
}

// A pixel-sized font reports a point size of -1 and is converted at 96 px per inch, so 16 px gives
// 12 pt. The result is points × Unit, at least 1, so the painter scale set in print fixes its size
// on paper.
QFont GridPrint::inUnits(const QFont &font) const
{
    // Pixel sizes in painter units: the same text measures the same on paper and on screen.
    QFont f = font;
    double points = font.pointSizeF();
    if (points <= 0)
        points = font.pixelSize() * 72.0 / 96.0;
    f.setPixelSize(qMax(1, qRound(points * Unit)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void GridPrint::layOut()
{
    // Later calls return at once until setOrientation or setPageSize clears the flag.
    if (m_laidOut)
        return;
    m_laidOut = true;
    m_columns.clear();
    const QSizeF paper = paperSize() * Unit;
    const QMarginsF &m = m_settings.marginsMm;
    m_content = QRectF(QPointF(m.left() * PointsPerMm * Unit, m.top() * PointsPerMm * Unit),
                       QPointF(paper.width() - m.right() * PointsPerMm * Unit,
                               paper.height() - m.bottom() * PointsPerMm * Unit));

    m_titleFont = inUnits(m_settings.font);
    m_lineHeight = QFontMetricsF(m_titleFont).height();
    m_headerLines.clear();
    // Header and caption are joined and split again, so each line of either becomes one centred
    // line. Carriage returns are removed and blank or whitespace-only lines are dropped.
    for (QString line :
         (m_settings.header + QLatin1Char('\n') + m_settings.caption).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (!line.trimmed().isEmpty())
            m_headerLines << line;
    }
    const double spacing = m_settings.spacingPt * Unit;
    // Spacing below the header lines is added only when there is at least one line. The footer
    // takes one line height plus spacing from the bottom.
    m_gridTop =
        m_content.top() + m_headerLines.size() * m_lineHeight + (m_headerLines.isEmpty() ? 0 : spacing);
    m_gridBottom = m_content.bottom() - m_lineHeight - spacing;

    QTableView *grid = m_grid;
    QAbstractItemModel *model = grid ? grid->model() : nullptr;
    m_direction = grid ? grid->layoutDirection() : Qt::RightToLeft;
    const QFont gridFont = grid ? grid->font() : QFont();
    m_headerFont = inUnits(gridFont);
    m_headerFont.setBold(true);
    m_headRowHeight = QFontMetricsF(m_headerFont).height() * 1.4;
    double textHeight = QFontMetricsF(inUnits(gridFont)).height();

    if (model) {
        const QHeaderView *header = grid->horizontalHeader();
        // Screen pixels to painter units through the grid's logical DPI: at 96 DPI one pixel is
        // 0.75 pt, times Unit. qMax keeps a zero DPI from dividing by zero.
        const double unitsPerPixel = 72.0 * Unit / qMax(1, grid->logicalDpiX());
        double total = 0;
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            // Columns are visited in visual order, so a moved column prints where it is shown;
            // hidden and zero-width columns are left out.
            if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0)
                continue;
            Column c;
            c.logical = logical;
            c.width = header->sectionSize(logical) * unitsPerPixel;
            // The first row's FontRole sets a column's font. An empty model, or a column without
            // that role, uses the grid font; the row height then fits the tallest column font.
            const QVariant font = model->index(0, logical).data(Qt::FontRole);
            c.font =
                inUnits(font.canConvert<QFont>() && model->rowCount() > 0 ? font.value<QFont>() : gridFont);
            textHeight = qMax(textHeight, QFontMetricsF(c.font).height());
            total += c.width;
            m_columns << c;
        }
        // The grid as shown, fitted to the paper's width; the first column where a reader starts.
        const double scale = total > 0 ? m_content.width() / total : 1;
        double edge = m_direction == Qt::RightToLeft ? m_content.right() : m_content.left();
        // Example: content 500 wide and columns of 100 and 150 px give widths 200 and 300. Right
        // to left, the first spans the rightmost 200 and the second lies to its left.
        for (Column &c : m_columns) {
            c.width *= scale;
            if (m_direction == Qt::RightToLeft) {
                edge -= c.width;
                c.x = edge;
            } else {
                c.x = edge;
                edge += c.width;
            }
        }
    }
    // Rows are 1.35 times the tallest text. Example: 600 units between the grid top and bottom, a
    // head row of 28 and rows of 20 give floor(572 / 20) = 28 rows; at least 1 row even when none
    // fit.
    m_rowHeight = textHeight * 1.35;
    m_rowsPerPage = qMax(1, int(std::floor((m_gridBottom - m_gridTop - m_headRowHeight) / m_rowHeight)));
}

int GridPrint::rowsPerPage()
{
    layOut();
    return m_rowsPerPage;
}

// Fetches the whole model first, so rowCount is the true total, then rounds up: 61 rows at 28 per
// page gives (61 + 27) / 28 = 3 pages. No model, or no rows, still gives 1 page.
int GridPrint::pageCount()
{
    layOut();
    QAbstractItemModel *model = m_grid ? m_grid->model() : nullptr;
    if (!model)
        return 1;
    if (auto *msh = qobject_cast<GridQueryModel *>(model))
        msh->fetchAll();
    else
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
    const int rows = model->rowCount();
    return qMax(1, (rows + m_rowsPerPage - 1) / m_rowsPerPage);
}

// Pads 2.5 pt × Unit on each side, elides overlong text with ElideRight and never wraps. A cell
// narrower than its padding draws nothing.
void GridPrint::drawCell(QPainter *painter, const QRectF &rect, const QString &text, const QFont &font,
                         Qt::Alignment align, const QColor &colour) const
{
    const double pad = 2.5 * Unit;
    const QRectF inner = rect.adjusted(pad, 0, -pad, 0);
    if (inner.width() <= 0)
        return;
    const QFontMetricsF fm(font);
    const QString shown = fm.elidedText(text, Qt::ElideRight, inner.width());
    // visualAlignment with AlignAbsolute resolves Leading and Trailing by the grid's direction, so
    // a leading cell in a right-to-left grid aligns right.
    QTextOption option(QStyle::visualAlignment(m_direction, align) | Qt::AlignAbsolute);
    option.setTextDirection(m_direction);
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(inner, shown, option);
}

void GridPrint::paintPage(QPainter *painter, int page)
{
    layOut();
    QTableView *grid = m_grid;
    QAbstractItemModel *model = grid ? grid->model() : nullptr;
    // save and restore keep the caller's painter state, since cell drawing changes the font, pen
    // and render hints.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    // The page total is needed for the [pages] placeholder; fetching every row here also makes
    // rowCount below complete.
    const int pages = pageCount();
    double y = m_content.top();
    for (const QString &line : std::as_const(m_headerLines)) {
        drawCell(painter, QRectF(m_content.left(), y, m_content.width(), m_lineHeight), line, m_titleFont,
                 Qt::AlignHCenter | Qt::AlignVCenter, Qt::black);
        y += m_lineHeight;
    }

    if (model && !m_columns.isEmpty()) {
        const bool transparent = m_settings.transparent;
        const QPen line(LineColour, 0.5 * Unit);
        // The leftmost column is the last one right to left and the first one otherwise; right is
        // the furthest column edge. Together they bound the outer frame.
        const double left = m_columns.constLast().x < m_columns.constFirst().x ? m_columns.constLast().x
                                                                               : m_columns.constFirst().x;
        double right = left;
        for (const Column &c : m_columns)
            right = qMax(right, c.x + c.width);

        for (const Column &c : m_columns) {
            const QRectF cell(c.x, m_gridTop, c.width, m_headRowHeight);
            // A transparent print fills no backgrounds. Otherwise the head row uses the model's
            // header BackgroundRole, or light grey without one.
            if (!transparent) {
                const QVariant brush = model->headerData(c.logical, Qt::Horizontal, Qt::BackgroundRole);
                painter->fillRect(cell,
                                  brush.canConvert<QBrush>() ? brush.value<QBrush>() : QBrush(HeadRowColour));
            }
            drawCell(painter, cell, model->headerData(c.logical, Qt::Horizontal).toString(), m_headerFont,
                     Qt::AlignCenter, Qt::black);
        }

        // Page p holds rows p × rowsPerPage up to min(rowCount, (p + 1) × rowsPerPage); a page
        // past the end draws only the head row.
        const int first = page * m_rowsPerPage;
        const int last = qMin(model->rowCount(), first + m_rowsPerPage);
        const QColor alternate = grid->palette().color(QPalette::AlternateBase);
        for (int r = first; r < last; ++r) {
            const double top = m_gridTop + m_headRowHeight + (r - first) * m_rowHeight;
            for (const Column &c : m_columns) {
                const QModelIndex index = model->index(r, c.logical);
                const QRectF cell(c.x, top, c.width, m_rowHeight);
                if (!transparent) {
                    const QVariant brush = index.data(Qt::BackgroundRole);
                    // A cell's own BackgroundRole wins. Failing that, odd model rows get the
                    // alternate colour when the grid alternates, so the stripes continue across
                    // pages.
                    if (brush.canConvert<QBrush>())
                        painter->fillRect(cell, brush.value<QBrush>());
                    else if (grid->alternatingRowColors() && (r % 2) == 1)
                        painter->fillRect(cell, alternate);
                }
                const QVariant align = index.data(Qt::TextAlignmentRole);
                const QVariant fore = index.data(Qt::ForegroundRole);
                // Cells without TextAlignmentRole align to the leading edge and vertical centre;
                // without ForegroundRole the text is black.
                drawCell(painter, cell, index.data(Qt::DisplayRole).toString(), c.font,
                         align.isValid() ? Qt::Alignment(align.toInt())
                                         : (Qt::AlignLeading | Qt::AlignVCenter),
                         fore.canConvert<QBrush>() ? fore.value<QBrush>().color() : QColor(Qt::black));
            }
        }

        // Rules: around the head row and between the columns, over the rows this page holds.
        const double bottom = m_gridTop + m_headRowHeight + (last - first) * m_rowHeight;
        painter->setPen(line);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(QPointF(left, m_gridTop), QPointF(right, bottom)));
        painter->drawLine(QPointF(left, m_gridTop + m_headRowHeight),
                          QPointF(right, m_gridTop + m_headRowHeight));
        for (int i = 1; i < m_columns.size(); ++i) {
            const Column &c = m_columns.at(i);
            // A vertical rule sits on the edge shared with the previous column: the column's right
            // edge right to left, its left edge otherwise. The first column is skipped because the
            // frame draws its outer edge.
            const double x = m_direction == Qt::RightToLeft ? c.x + c.width : c.x;
            painter->drawLine(QPointF(x, m_gridTop), QPointF(x, bottom));
        }
        const QPen thin(LineColour.lighter(130), 0.25 * Unit);
        painter->setPen(thin);
        // Lighter, thinner lines go between rows. The first row is skipped because the rule under
        // the head row already separates it.
        for (int r = first + 1; r < last; ++r) {
            const double top = m_gridTop + m_headRowHeight + (r - first) * m_rowHeight;
            painter->drawLine(QPointF(left, top), QPointF(right, top));
        }
    }

    const QRectF footer(m_content.left(), m_content.bottom() - m_lineHeight, m_content.width(), m_lineHeight);
    painter->setPen(QPen(LineColour, 0.5 * Unit));
    painter->drawLine(footer.topLeft(), footer.topRight());
    QString pageText = m_settings.footer;
    // Example: the footer "[page] / [pages]" on the second of five pages prints "2 / 5".
    pageText.replace(QStringLiteral("[pages]"), QString::number(pages));
    pageText.replace(QStringLiteral("[page]"), QString::number(page + 1));
    // The page text goes to the leading edge and footerNote to the trailing edge of the same
    // strip.
    drawCell(painter, footer, pageText, m_titleFont, Qt::AlignLeading | Qt::AlignVCenter, Qt::black);
    drawCell(painter, footer, m_settings.footerNote, m_titleFont, Qt::AlignTrailing | Qt::AlignVCenter,
             Qt::black);
    painter->restore();
}

// Returns -1 when there is no printer or painting cannot begin, otherwise the number of pages
// printed.
int GridPrint::print(QPrinter *printer)
{
    if (!printer)
        return -1;
    // In full-page mode the painter origin is the paper corner, so the margins computed in layOut
    // are the only ones.
    printer->setFullPage(true);
    printer->setPageOrientation(m_settings.orientation);
    printer->setDocName(m_settings.documentName);
    // Takes the printer's page size, which also marks the layout for recomputation.
    setPageSize(printer->pageLayout().pageSize());
    QPainter painter;
    if (!painter.begin(printer))
        return -1;
    // Points × Unit to printer dots: at 600 dpi one point is 600 / 72 ≈ 8.33 dots, divided by
    // Unit.
    const double scale = printer->resolution() / 72.0 / Unit;
    painter.scale(scale, scale);
    const int pages = pageCount();
    // fromPage and toPage are 1-based and 0 when no range was chosen; here they become 0-based,
    // and the end is clamped to the page count. Example: a range of 2 to 10 over 4 pages prints
    // indices 1 to 3.
    int from = printer->fromPage() > 0 ? printer->fromPage() - 1 : 0;
    int to = printer->toPage() > 0 ? qMin(printer->toPage(), pages) - 1 : pages - 1;
    int printed = 0;
    for (int p = from; p <= to; ++p) {
        // newPage comes before every page but the first; if it fails, printing stops and the count
        // reports only the pages painted.
        if (printed > 0 && !printer->newPage())
            break;
        paintPage(&painter, p);
        ++printed;
    }
    painter.end();
    return printed;
}
