#pragma once
// A report laid out on pages: a layout, the rows it prints and the values of its formulas.
// Every line has one height, so the pages are known from the number of rows alone and any
// page is painted on its own, the first one as soon as the rows are there.

#include "ReportData.h"
#include "ReportLayout.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QStaticText>
#include <QString>

class QPainter;
class QPagedPaintDevice;

// Latin and Arabic-Indic digits as Persian digits.
QString persianDigits(const QString &text);

struct ReportFormulas
{
    QString company; // Company
    QString date;    // Date_P, yyyy/mm/dd
    QString title;
};

class ReportDocument
{
public:
    // Painter units per point.
    static constexpr double Unit = 10.0;

    // False with a Persian sentence naming the layout's file and the field it reads that the
    // rows do not have.
    bool setUp(const ReportLayout &layout, const ReportTable &table, const ReportFormulas &formulas,
               QString *error);

    const ReportLayout &layout() const { return m_layout; }
    const ReportTable &table() const { return m_table; }
    int pageCount() const { return int(m_pages.size()); }
    // The paper in points, orientation applied.
    QSizeF paperSize() const;

    // Paints `page` (from 0), the painter in Unit per point with its origin at the paper's corner.
    void paintPage(QPainter *painter, int page) const;
    // Every page on a paged device whose page is the paper (no margins): a PDF writer or a
    // printer set to full page. False when it cannot be painted on.
    bool paintAll(QPagedPaintDevice *device, int fromPage = 0, int toPage = -1) const;

    bool writePdf(const QString &path, QString *error) const;
    // One column per report column, headers first, UTF-8 with a byte-order mark; dates as
    // yyyy/mm/dd and numbers with Latin digits, as spreadsheets read them.
    bool writeCsv(const QString &path, QString *error) const;

    // The text of a cell as the report prints it.
    QString cellText(int row, int column) const;

private:
    enum class ItemKind { GroupHeader, Row, GroupFooter, Totals, Summary };
    struct Item
    {
        ItemKind kind;
        int index; // row, or summary line; for group lines the first row of the group
        int last;  // group lines: the last row of the group
    };

    QString expand(const QString &text, int page, int firstRow = -1, int lastRow = -1) const;
    double sumOf(int field, int firstRow, int lastRow) const;
    QFont font(double size, bool bold) const;
    double lineHeight(double size) const;
    void paintLines(QPainter *painter, const QList<LayoutLine> &lines, double *y, int page) const;
    void paintCells(QPainter *painter, double y, const QStringList &texts, bool bold,
                    const QColor &background, int barRow = -1) const;
    void drawCellText(QPainter *painter, const QRectF &cell, const QString &text, const QFont &font,
                      Qt::Alignment align, bool shrink) const;
    void layOut();

    ReportLayout m_layout;
    ReportTable m_table;
    ReportFormulas m_formulas;
    QList<int> m_columnField; // field index of each column
    QList<int> m_groupField;
    QList<double> m_columnX, m_columnW;
    QList<Item> m_items;
    QList<QPair<int, int>> m_pages; // first item, end item
    double m_contentLeft = 0, m_contentTop = 0, m_contentWidth = 0, m_contentBottom = 0;
    double m_rowHeight = 0;
    double m_maxBar = 0;
    double m_total = 0; // of the first percentage column, for shares
    mutable QHash<QString, QStaticText> m_textCache;
};
