#pragma once
// A grid laid out on paper: the columns the grid shows, in the order and direction it shows
// them, fitted to the page's width; a header and a footer on every page. Rows are read from
// the grid's model as each page is painted, so a long list prints without being copied
// anywhere first, and the preview paints only the page on screen.

#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QRectF>
#include <QString>

class QPainter;
class QPrinter;
class QTableView;

class GridPrint
{
public:
    struct Settings
    {
        QString documentName;     // the job's name in the print queue
        QString header;           // lines above the caption (line breaks between), centred
        QString caption;          // the last line of the header
        QString footer;           // "[page]" and "[pages]" stand for the numbers
        QString footerNote;       // at the other end of the footer line
        QFont font;               // header and footer
        bool transparent = false; // no backgrounds: rows, header and row numbers stay white
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QPageSize pageSize = QPageSize(QPageSize::A4);
        QMarginsF marginsMm = {10, 7, 10, 7}; // left, top, right, bottom
        double spacingPt = 20;                // header to grid, grid to footer
    };

    // Painter units per point: tenths of a point keep text metrics free of rounding.
    static constexpr double Unit = 10.0;

    GridPrint(QTableView *grid, const Settings &settings);

    const Settings &settings() const { return m_settings; }
    void setOrientation(QPageLayout::Orientation orientation);
    void setPageSize(const QPageSize &size);

    // The paper in points, orientation applied.
    QSizeF paperSize() const;
    // Pages of the whole grid (the model is asked for its total first).
    int pageCount();
    int rowsPerPage();
    // Paints `page` (from 0) with the painter in Unit per point, origin at the paper's corner.
    void paintPage(QPainter *painter, int page);
    // Prints every page, or the printer's page range, with the printer's paper; the number
    // of pages printed, -1 when the printer cannot be painted on.
    int print(QPrinter *printer);

private:
    struct Column
    {
        int logical = 0;
        double x = 0;
        double width = 0;
        QFont font;
    };

    void layOut();
    QFont inUnits(const QFont &font) const;
    void drawCell(QPainter *painter, const QRectF &rect, const QString &text, const QFont &font,
                  Qt::Alignment align, const QColor &colour) const;

    QPointer<QTableView> m_grid;
    Settings m_settings;
    bool m_laidOut = false;
    QRectF m_content;
    QList<Column> m_columns;
    QFont m_headerFont;
    QFont m_titleFont;
    QStringList m_headerLines;
    double m_lineHeight = 0;
    double m_gridTop = 0;
    double m_gridBottom = 0;
    double m_headRowHeight = 0;
    double m_rowHeight = 0;
    int m_rowsPerPage = 1;
    Qt::LayoutDirection m_direction = Qt::RightToLeft;
};
