/*
 * Lays a ReportTable out under a ReportLayout as right-to-left pages, then paints them or writes
 * them to PDF or CSV. setUp checks that every layout field is in the table and maps columns and
 * groups to table indexes. It also finds the largest bar value and the percentage whole, then
 * calls layOut, which places the columns, flattens rows, group headers and footers, totals and
 * summary lines into one item list, and splits that list into pages. paintPage draws one page from
 * these lists, so setUp must run before any painting or writing, and paintAll and writePdf drive
 * it over a device. Shown numbers use Persian digits, and shaped cell texts are cached across
 * pages.
 */
#include "ReportDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStaticText>
#include <QTextOption>

namespace {

// 72 points make an inch of 25.4 mm, so a 10 mm margin is about 28.35 points before Unit scaling.
constexpr double PointsPerMm = 72.0 / 25.4;

// Tries an integer first, written in the Persian locale. A value like "12.5" fails that and is
// written with two decimals. Anything else keeps its text with its digits converted.
QString numberText(const QVariant &v)
{
    static const QLocale fa(QLocale::Persian, QLocale::Iran);
    bool ok = false;
    const qint64 whole = v.toLongLong(&ok);
    if (ok)
        return fa.toString(whole);
    const double d = v.toDouble(&ok);
    return ok ? fa.toString(d, 'f', 2) : persianDigits(v.toString());
}

// Quotes a field only when it holds a quote, comma, CR or LF, doubling inner quotes: a"b becomes
// "a""b".
QString csvField(QString text)
{
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(',')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return text;
}

} // namespace

// Maps ASCII digits and Arabic-Indic digits U+0660–U+0669 onto U+06F0–U+06F9, leaving every other
// character as it is.
QString persianDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            c = QChar(0x06F0 + (u - '0'));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(0x06F0 + (u - 0x0660));
    }
    return out;
}

// The members are replaced before the check, so after a failure they hold the new layout and table
// but are not laid out. The message names the first layout field the table lacks.
bool ReportDocument::setUp(const ReportLayout &layout, const ReportTable &table,
                           const ReportFormulas &formulas, QString *error)
{
    m_layout = layout;
    m_table = table;
    m_formulas = formulas;
    for (const QString &f : layout.fields())
        if (table.indexOf(f) < 0) {
            *error =
                QStringLiteral("فايل گزارش «%1» درست نيست: فيلد «%2» در اين گزارش نيست").arg(layout.file, f);
            return false;
        }
    m_columnField.clear();
    for (const LayoutColumn &c : layout.columns)
        m_columnField << table.indexOf(c.field);
    m_groupField.clear();
    for (const LayoutGroup &g : layout.groups)
        m_groupField << table.indexOf(g.field);
    m_maxBar = 0;
    m_total = 0;
    bool percentSeen = false;
    for (int c = 0; c < layout.columns.size(); ++c) {
        const QString &format = layout.columns[c].format;
        // One maximum over all bar columns and rows sets the scale of every bar.
        if (format == QLatin1String("bar"))
            for (const QVariantList &row : table.rows)
                m_maxBar = qMax(m_maxBar, row.value(m_columnField[c]).toDouble());
        // Shares are of the first percentage column's whole.
        if (format == QLatin1String("percent") && !percentSeen) {
            percentSeen = true;
            // Only the first percentage column counts: its sum over all rows is the whole that
            // every percentage cell is divided by.
            m_total = sumOf(m_columnField[c], 0, int(table.rows.size()) - 1);
        }
    }
    layOut();
    return true;
}

QSizeF ReportDocument::paperSize() const
{
    // The page size in points, with width and height swapped for landscape.
    const QSizeF s = m_layout.pageSize.size(QPageSize::Point);
    return m_layout.orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QFont ReportDocument::font(double size, bool bold) const
{
    // A family this machine lacks gives way to a Persian one it has, so that no page falls
    // back to a font without Persian letters.
    static QHash<QString, QString> chosen;
    // The choice is made once per requested family and kept for every later document. If no family
    // is found, the empty entry falls back to the application font.
    auto it = chosen.find(m_layout.fontFamily);
    if (it == chosen.end()) {
        QString family;
        for (const QString &f : {m_layout.fontFamily, QStringLiteral("Vazirmatn"),
                                 QStringLiteral("Noto Sans Arabic UI"), QStringLiteral("Noto Sans Arabic")})
            if (!f.isEmpty() && QFontDatabase::hasFamily(f)) {
                family = f;
                break;
            }
        it = chosen.insert(m_layout.fontFamily, family);
    }
    QFont f = it->isEmpty() ? QGuiApplication::font() : QFont(*it);
    // A size of 0 means the layout's font size. The pixel size is points times Unit, at least 1.
    f.setPixelSize(qMax(1, qRound((size > 0 ? size : m_layout.fontSize) * Unit)));
    f.setBold(bold);
    return f;
}

double ReportDocument::lineHeight(double size) const
{
    // A line is 1.8 times its font size tall, in the same units as the pixel size.
    return (size > 0 ? size : m_layout.fontSize) * Unit * 1.8;
}

double ReportDocument::sumOf(int field, int firstRow, int lastRow) const
{
    double s = 0;
    // The range is clamped to the table. A field index of -1 reads invalid values, so the sum is
    // 0.
    for (int r = qMax(0, firstRow); r <= lastRow && r < m_table.rows.size(); ++r)
        s += m_table.rows[r].value(field).toDouble();
    return s;
}

void ReportDocument::layOut()
{
    // Every position is in points times Unit. The margins are read as left, top, right and bottom.
    const QSizeF paper = paperSize() * Unit;
    m_contentLeft = m_layout.marginsMm[0] * PointsPerMm * Unit;
    m_contentTop = m_layout.marginsMm[1] * PointsPerMm * Unit;
    m_contentWidth = paper.width() - m_contentLeft - m_layout.marginsMm[2] * PointsPerMm * Unit;
    m_contentBottom = paper.height() - m_layout.marginsMm[3] * PointsPerMm * Unit;
    m_rowHeight = lineHeight(0);

    // Right to left: the first column at the right edge.
    double share = 0;
    for (const LayoutColumn &c : m_layout.columns)
        share += c.width;
    m_columnX.clear();
    m_columnW.clear();
    double right = m_contentLeft + m_contentWidth;
    for (const LayoutColumn &c : m_layout.columns) {
        // Widths are shares of the content width. With widths 2, 1, 2 and a content width of 500,
        // the columns get 200, 100 and 200, placed leftward from the right edge.
        const double w = m_contentWidth * c.width / share;
        right -= w;
        m_columnX << right;
        m_columnW << w;
    }

    m_items.clear();
    const int rows = int(m_table.rows.size());
    // Only the first group's field splits the rows.
    const int group = m_groupField.isEmpty() ? -1 : m_groupField.first();
    int groupStart = 0;
    for (int r = 0; r < rows; ++r) {
        if (group >= 0 && (r == 0 || m_table.rows[r].value(group) != m_table.rows[r - 1].value(group))) {
            // The group's last row is known once the next group begins; filled in below.
            groupStart = r;
            m_items.append({ItemKind::GroupHeader, r, r});
        }
        m_items.append({ItemKind::Row, r, r});
        const bool groupEnds =
            group >= 0 && (r + 1 == rows || m_table.rows[r + 1].value(group) != m_table.rows[r].value(group));
        if (groupEnds) {
            // Goes back to the newest header so that it spans its group, for the header's {Count}
            // and {Sum:...}.
            for (int i = int(m_items.size()) - 1; i >= 0; --i)
                if (m_items[i].kind == ItemKind::GroupHeader) {
                    m_items[i].last = r;
                    break;
                }
            // A group footer item exists only when the first group has footer text.
            if (!m_layout.groups.first().footer.isEmpty())
                m_items.append({ItemKind::GroupFooter, groupStart, r});
        }
    }
    if (!m_layout.totalsCaption.isEmpty())
        m_items.append({ItemKind::Totals, 0, rows - 1});
    for (int i = 0; i < m_layout.summary.size(); ++i)
        m_items.append({ItemKind::Summary, i, rows - 1});

    auto linesHeight = [this](const QList<LayoutLine> &lines) {
        double h = 0;
        for (const LayoutLine &l : lines)
            h += lineHeight(l.size);
        return h;
    };
    const double titleH = linesHeight(m_layout.title);
    const double headerH = linesHeight(m_layout.pageHeader) + m_rowHeight;
    const double footerH = linesHeight(m_layout.pageFooter) + m_rowHeight * 0.5;
    m_pages.clear();
    int i = 0;
    // The do/while yields at least one page even when there are no items.
    do {
        const int first = i;
        // The space left for items excludes the footer lines plus half a row, the header lines
        // plus the column-header row and, on the first page only, the title.
        double space = m_contentBottom - footerH - m_contentTop - headerH - (m_pages.isEmpty() ? titleH : 0);
        while (i < m_items.size()) {
            const double h = m_items[i].kind == ItemKind::Summary
                                 ? lineHeight(m_layout.summary[m_items[i].index].size)
                                 : m_rowHeight;
            // An item taller than the whole space still goes on when it is first on its page, so
            // every page takes at least one item and the loop ends. With 100 units of space and
            // 20-unit rows, a page holds 5 rows.
            if (h > space && i > first)
                break;
            space -= h;
            ++i;
        }
        m_pages.append({first, i});
    } while (i < m_items.size());
}

QString ReportDocument::expand(const QString &text, int page, int firstRow, int lastRow) const
{
    if (!text.contains(QLatin1Char('{')))
        return text;
    QString out = text;
    const int rows = int(m_table.rows.size());
    // A negative firstRow means every row of the table.
    if (firstRow < 0) {
        firstRow = 0;
        lastRow = rows - 1;
    }
    out.replace(QStringLiteral("{Company}"), m_formulas.company);
    out.replace(QStringLiteral("{Date_P}"), persianDigits(m_formulas.date));
    out.replace(QStringLiteral("{Title}"), m_formulas.title);
    out.replace(QStringLiteral("{Page}"), persianDigits(QString::number(page + 1)));
    out.replace(QStringLiteral("{Pages}"), persianDigits(QString::number(pageCount())));
    // The number of rows in the range: a group of rows 4..9 gives 6.
    out.replace(QStringLiteral("{Count}"), numberText(qMax(0, lastRow - firstRow + 1)));
    if (!m_groupField.isEmpty() && firstRow < rows)
        out.replace(QStringLiteral("{Value}"),
                    m_table.rows.value(firstRow).value(m_groupField.first()).toString());
    static const QRegularExpression sum(QStringLiteral("\\{Sum:([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QRegularExpressionMatch m;
    // Replaces one {Sum:Field} per pass with its rounded sum until none is left. An unknown field
    // sums to 0, and the replacement holds no braces, so the loop ends.
    while ((m = sum.match(out)).hasMatch())
        out.replace(m.capturedStart(), m.capturedLength(),
                    numberText(qRound64(sumOf(m_table.indexOf(m.captured(1)), firstRow, lastRow))));
    return out;
}

QString ReportDocument::cellText(int row, int column) const
{
    // value() returns a null variant for a row or column out of range, which shows as an empty
    // cell.
    const QVariant v = m_table.rows.value(row).value(m_columnField.value(column));
    if (v.isNull())
        return QString();
    const QString &format = m_layout.columns[column].format;
    if (format == QLatin1String("number") || format == QLatin1String("bar"))
        return numberText(v);
    if (format == QLatin1String("percent")) {
        static const QLocale fa(QLocale::Persian, QLocale::Iran);
        // With a whole of 200, a value of 25 shows 12.5 in the Persian locale followed by U+066A.
        // A whole of 0 leaves the cell empty.
        return m_total > 0 ? fa.toString(v.toDouble() * 100.0 / m_total, 'f', 1) + QChar(0x066A) : QString();
    }
    if (format == QLatin1String("digits") || format == QLatin1String("date"))
        return persianDigits(v.toString());
    return v.toString();
}

void ReportDocument::paintLines(QPainter *painter, const QList<LayoutLine> &lines, double *y, int page) const
{
    for (const LayoutLine &l : lines) {
        // Each line is one line height tall across the whole content width, unwrapped, and moves
        // *y down by that height.
        const double h = lineHeight(l.size);
        painter->setFont(font(l.size, l.bold));
        QTextOption option(l.align | Qt::AlignVCenter);
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::NoWrap);
        painter->drawText(QRectF(m_contentLeft, *y, m_contentWidth, h), expand(l.text, page), option);
        *y += h;
    }
}

// Fills the row's background if one is given and draws a grey rule under the row, then draws each
// cell. barRow ≥ 0 names the table row whose values size the bars.
void ReportDocument::paintCells(QPainter *painter, double y, const QStringList &texts, bool bold,
                                const QColor &background, int barRow) const
{
    const QFont f = font(0, bold);
    painter->setFont(f);
    const double pad = 2 * Unit;
    if (background.isValid())
        painter->fillRect(QRectF(m_contentLeft, y, m_contentWidth, m_rowHeight), background);
    painter->setPen(QPen(QColor(160, 160, 160), 0.5 * Unit));
    painter->drawLine(QPointF(m_contentLeft, y + m_rowHeight),
                      QPointF(m_contentLeft + m_contentWidth, y + m_rowHeight));
    painter->setPen(Qt::black);
    for (int c = 0; c < texts.size() && c < m_columnX.size(); ++c) {
        const QRectF cell(m_columnX[c] + pad, y, m_columnW[c] - 2 * pad, m_rowHeight);
        if (barRow >= 0 && m_layout.columns[c].format == QLatin1String("bar") && m_maxBar > 0) {
            const double v = m_table.rows[barRow].value(m_columnField[c]).toDouble();
            // A bar takes at most 60% of the cell and starts at its right edge. With a maximum of
            // 80, a value of 20 in a 100-wide cell gives a bar 15 wide.
            const double w = (cell.width() * 0.6) * v / m_maxBar;
            painter->fillRect(QRectF(cell.right() - w, y + m_rowHeight * 0.25, w, m_rowHeight * 0.5),
                              QColor(70, 120, 190));
            // The count just past the bar's end.
            drawCellText(painter, QRectF(cell.left(), y, qMax(0.0, cell.width() - w - 2 * Unit), m_rowHeight),
                         texts[c], f, Qt::AlignRight, false);
            continue;
        }
        drawCellText(painter, cell, texts[c], f, m_layout.columns[c].align, bold);
    }
}

void ReportDocument::drawCellText(QPainter *painter, const QRectF &cell, const QString &text,
                                  const QFont &font, Qt::Alignment align, bool shrink) const
{
    if (text.isEmpty())
        return;
    // The same names and dates stand on many rows: each is shaped once and drawn as glyphs.
    const QString key =
        text + QLatin1Char('\x1f') + QString::number(font.pixelSize()) + (font.bold() ? u'b' : u'n');
    auto it = m_textCache.find(key);
    if (it == m_textCache.end()) {
        QStaticText staticText(text);
        staticText.setTextFormat(Qt::PlainText);
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::NoWrap);
        staticText.setTextOption(option);
        staticText.setPerformanceHint(QStaticText::AggressiveCaching);
        staticText.prepare(painter->transform(), font);
        it = m_textCache.insert(key, staticText);
    }
    const QSizeF size = it->size();
    // Text wider than the cell by more than half a unit either shrinks, for bold header cells, or
    // is cut.
    if (size.width() > cell.width() + 0.5) {
        if (shrink && font.pixelSize() > 3 * Unit) {
            // A header is made smaller to fit rather than cut.
            QFont smaller = font;
            // A 120-wide text in a 100-wide cell scales by min(0.95, 0.98 × 100 / 120) ≈ 0.817.
            // The call repeats while the text overflows and the font is above 3 × Unit.
            smaller.setPixelSize(int(font.pixelSize() * qMin(0.95, 0.98 * cell.width() / size.width())));
            drawCellText(painter, cell, text, smaller, align, true);
        } else {
            // The end of a long name goes, whichever side it is on.
            const QString cut = QFontMetricsF(font).elidedText(text, Qt::ElideRight, cell.width());
            // The shortened text is drawn through the same cache. A text cut to nothing is not
            // drawn.
            if (cut != text && !cut.isEmpty())
                drawCellText(painter, cell, cut, font, align, false);
        }
        return;
    }
    // Right alignment is the default, since only Left and HCenter are tested.
    double x = cell.right() - size.width();
    if (align & Qt::AlignLeft)
        x = cell.left();
    else if (align & Qt::AlignHCenter)
        x = cell.center().x() - size.width() / 2;
    painter->setFont(font);
    painter->drawStaticText(QPointF(x, cell.center().y() - size.height() / 2), *it);
}

void ReportDocument::paintPage(QPainter *painter, int page) const
{
    if (page < 0 || page >= m_pages.size())
        return;
    painter->save();
    painter->setLayoutDirection(Qt::RightToLeft);
    double y = m_contentTop;
    // The title goes on the first page only. The page header and column headers repeat on every
    // page.
    if (page == 0)
        paintLines(painter, m_layout.title, &y, page);
    paintLines(painter, m_layout.pageHeader, &y, page);
    QStringList headers;
    for (const LayoutColumn &c : m_layout.columns)
        headers << c.header;
    paintCells(painter, y, headers, true, QColor(225, 230, 240));
    y += m_rowHeight;

    for (int i = m_pages[page].first; i < m_pages[page].second; ++i) {
        const Item &item = m_items[i];
        switch (item.kind) {
        case ItemKind::Row: {
            QStringList texts;
            for (int c = 0; c < m_layout.columns.size(); ++c)
                texts << cellText(item.index, c);
            paintCells(painter, y, texts, false, QColor(), item.index);
            y += m_rowHeight;
            break;
        }
        case ItemKind::GroupHeader:
        case ItemKind::GroupFooter: {
            const LayoutGroup &g = m_layout.groups.first();
            const QString text =
                expand(item.kind == ItemKind::GroupHeader ? g.header : g.footer, page, item.index, item.last);
            painter->setFont(font(0, true));
            QTextOption option(Qt::AlignRight | Qt::AlignVCenter);
            option.setTextDirection(Qt::RightToLeft);
            if (item.kind == ItemKind::GroupHeader)
                painter->fillRect(QRectF(m_contentLeft, y, m_contentWidth, m_rowHeight),
                                  QColor(240, 240, 240));
            painter->drawText(QRectF(m_contentLeft + 2 * Unit, y, m_contentWidth - 4 * Unit, m_rowHeight),
                              text, option);
            y += m_rowHeight;
            break;
        }
        case ItemKind::Totals: {
            QStringList texts;
            for (int c = 0; c < m_layout.columns.size(); ++c)
                texts << (m_layout.columns[c].total
                              ? numberText(qRound64(sumOf(m_columnField[c], 0, item.last)))
                              : QString());
            if (!texts.isEmpty() && texts.first().isEmpty())
                texts.first() = m_layout.totalsCaption;
            paintCells(painter, y, texts, true, QColor(235, 235, 235));
            y += m_rowHeight;
            break;
        }
        case ItemKind::Summary: {
            QList<LayoutLine> one = {m_layout.summary[item.index]};
            paintLines(painter, one, &y, page);
            break;
        }
        }
    }

    // The footer sits against the bottom margin, with a rule above it, wherever the items ended.
    double footerY = m_contentBottom;
    for (const LayoutLine &l : m_layout.pageFooter)
        footerY -= lineHeight(l.size);
    painter->setPen(QPen(QColor(120, 120, 120), 0.5 * Unit));
    painter->drawLine(QPointF(m_contentLeft, footerY), QPointF(m_contentLeft + m_contentWidth, footerY));
    painter->setPen(Qt::black);
    paintLines(painter, m_layout.pageFooter, &footerY, page);
    painter->restore();
}

bool ReportDocument::paintAll(QPagedPaintDevice *device, int fromPage, int toPage) const
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // Scales the layout's points-times-Unit coordinates to the device's width in pixels.
    const double scale = device->width() / (paperSize().width() * Unit);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    // A negative toPage runs to the last page, and a larger one is clamped to it.
    const int last = toPage < 0 ? pageCount() - 1 : qMin(toPage, pageCount() - 1);
    for (int p = qMax(0, fromPage); p <= last; ++p) {
        // Starts a new device page before every page except the first one printed.
        if (p > qMax(0, fromPage))
            device->newPage();
        paintPage(&painter, p);
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString &path, QString *error) const
{
    {
        QPdfWriter pdf(path);
        pdf.setTitle(m_formulas.title);
        pdf.setCreator(QStringLiteral("Velor"));
        // Prints at 300 dpi on the layout's paper with zero margins, since layOut already leaves
        // the margins blank.
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(m_layout.pageSize, m_layout.orientation, QMarginsF(0, 0, 0, 0)));
        if (paintAll(&pdf))
            return true;
    }
    *error = QStringLiteral("فايل «%1» نوشته نشد").arg(path);
    return false;
}

bool ReportDocument::writeCsv(const QString &path, QString *error) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("فايل «%1» نوشته نشد: %2").arg(path, f.errorString());
        return false;
    }
    // U+FEFF becomes the UTF-8 byte order mark at the start of the file. Rows end with CRLF, and
    // values are written raw, without Persian digits.
    QString text = QString(QChar(0xFEFF));
    QStringList line;
    for (const LayoutColumn &c : m_layout.columns)
        line << csvField(c.header);
    text += line.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (int r = 0; r < m_table.rows.size(); ++r) {
        line.clear();
        for (int c = 0; c < m_layout.columns.size(); ++c) {
            const QVariant v = m_table.rows[r].value(m_columnField[c]);
            line << csvField(v.isNull() ? QString() : v.toString());
        }
        text += line.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    const QByteArray bytes = text.toUtf8();
    // A short write or a failed flush is reported with the file's error text, and any part written
    // stays in the file.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        *error = QStringLiteral("فايل «%1» نوشته نشد: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}
