/*
 * Counts the filtered letters per group through computeStatistics and draws the counts as a bar
 * chart, each group its own bar set with its own colour and legend entry. compute loads the rows
 * of one grouping into m_rows and calls redraw, which rebuilds the series and axes from m_rows and
 * the three check boxes. The title boxes feed the chart title, the axis title and the footnote
 * through signals. m_sets lists the current bar sets in row order, and m_selected is the clicked
 * one, whose label the legend box edits. picture() grabs the chart and footnote together from
 * m_frame for saving, copying and the clipboard.
 */
#include "StatisticsWindow.h"

#include "FormFramework.h"
#include "ReportDocument.h"
#include "ReportRunner.h"
#include "Session.h"
#include "Skins.h"
#include "UiHooks.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

QString legendText(const ChartRow &row)
{
    // The label reads as the group label, " : ", the count written by the Persian locale, then the
    // unit.
    static const QLocale fa(QLocale::Persian, QLocale::Iran);
    return row.label + QStringLiteral(" : ") + fa.toString(row.count) + statisticsUnit();
}

QColor barColour(int i)
{
    static const QList<QColor> colours = {QColor(66, 133, 244), QColor(219, 68, 55),  QColor(244, 180, 0),
                                          QColor(15, 157, 88),  QColor(171, 71, 188), QColor(0, 172, 193),
                                          QColor(255, 112, 67), QColor(158, 157, 36), QColor(92, 107, 192),
                                          QColor(240, 98, 146)};
    // The ten colours repeat, so bar 12 takes colours[2], the same as bar 2.
    return colours[i % colours.size()];
}

} // namespace

StatisticsWindow::StatisticsWindow(const LetterFilter &filter, QWidget *parent)
    : QDialog(parent), m_filter(filter)
{
    setObjectName(QStringLiteral("GfrmChart"));
    setWindowTitle(QStringLiteral("گزارش آماري ") + Session::companyName);
    setLayoutDirection(Qt::RightToLeft);

    // The boxes are named TXT_0 to TXT_3 in creation order: upper title, footnote, lower title,
    // legend.
    auto box = [this](int index) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("TXT_%1").arg(index));
        return e;
    };
    m_title = box(0);
    m_footnoteBox = box(1);
    m_lowerTitle = box(2);
    m_legendBox = box(3);
    m_grouping = new QComboBox(this);
    m_grouping->setObjectName(QStringLiteral("xCombox"));
    // Items follow statisticsGroupings order, so the combo index is the grouping passed to
    // compute.
    for (const StatisticsGrouping &g : statisticsGroupings(filter.kind))
        m_grouping->addItem(g.caption);
    auto check = [this](int index, const QString &text, bool on) {
        auto *c = new QCheckBox(text, this);
        c->setObjectName(QStringLiteral("Chebox_%1").arg(index));
        c->setChecked(on);
        return c;
    };
    m_stacked = check(0, QStringLiteral("پشته اي"), false);
    m_legend = check(1, QStringLiteral("فهرست"), true);
    m_threeD = check(2, QStringLiteral("سه بعدي"), false);

    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignRight);
    m_chart->setBackgroundBrush(Qt::white);
    QFont titleFont = font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);
    m_view = new QChartView(m_chart);
    m_view->setObjectName(QStringLiteral("CharT"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(640, 400);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The footnote sits under the chart inside m_frame, so the saved or copied picture carries it.
    m_footnote = new QLabel;
    m_footnote->setObjectName(QStringLiteral("Footnote"));
    m_footnote->setAlignment(Qt::AlignCenter);
    m_frame = new QWidget(this);
    // A white frame background keeps the area around the chart white in the grabbed picture.
    m_frame->setAutoFillBackground(true);
    QPalette white = m_frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_frame->setPalette(white);
    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 4);
    frameLayout->addWidget(m_view, 1);
    frameLayout->addWidget(m_footnote);

    auto *fields = new QGridLayout;
    fields->addWidget(fieldLabel(QStringLiteral(":عنوان بالا"), m_title, this), 0, 0);
    fields->addWidget(m_title, 0, 1);
    fields->addWidget(fieldLabel(QStringLiteral(":گزارش آماري از"), m_grouping, this), 0, 2);
    fields->addWidget(m_grouping, 0, 3);
    fields->addWidget(fieldLabel(QStringLiteral(":پا صفحه"), m_footnoteBox, this), 1, 0);
    fields->addWidget(m_footnoteBox, 1, 1);
    fields->addWidget(fieldLabel(QStringLiteral(":فهرست"), m_legendBox, this), 1, 2);
    fields->addWidget(m_legendBox, 1, 3);
    fields->addWidget(fieldLabel(QStringLiteral(":عنوان زير"), m_lowerTitle, this), 2, 0);
    fields->addWidget(m_lowerTitle, 2, 1);
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_stacked);
    checks->addWidget(m_legend);
    checks->addWidget(m_threeD);
    checks->addStretch();
    fields->addLayout(checks, 2, 2, 1, 2);
    fields->setColumnStretch(1, 2);
    fields->setColumnStretch(3, 1);

    auto *save = dialogButton("cmdSave", QStringLiteral("ذخيره"), this);
    auto *print = dialogButton("cmdPrint", QStringLiteral("چاپ"), this);
    auto *report = dialogButton("cmdReport", QStringLiteral("گزارش"), this);
    auto *exit = dialogButton("cmdExit", QStringLiteral("خروج"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(print);
    buttons->addWidget(report);
    buttons->addStretch();
    buttons->addWidget(exit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_frame, 1);
    layout->addLayout(buttons);

    connect(m_title, &QLineEdit::textChanged, m_chart, &QChart::setTitle);
    connect(m_footnoteBox, &QLineEdit::textChanged, m_footnote, &QLabel::setText);
    connect(m_lowerTitle, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The guard matters because no horizontal axis exists until redraw has run.
        if (!m_chart->axes(Qt::Horizontal).isEmpty())
            m_chart->axes(Qt::Horizontal).first()->setTitleText(text);
    });
    // textEdited fires only on typing, not on the setText in selectSeries or the clear in compute,
    // so choosing a bar never renames it.
    connect(m_legendBox, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_selected)
            m_selected->setLabel(text);
    });
    connect(m_grouping, &QComboBox::currentIndexChanged, this, &StatisticsWindow::compute);
    connect(m_stacked, &QCheckBox::toggled, this, &StatisticsWindow::redraw);
    connect(m_threeD, &QCheckBox::toggled, this, &StatisticsWindow::redraw);
    // The legend is shown or hidden directly, without a redraw.
    connect(m_legend, &QCheckBox::toggled, this, [this](bool on) { m_chart->legend()->setVisible(on); });
    connect(save, &QPushButton::clicked, this, &StatisticsWindow::saveChart);
    connect(print, &QPushButton::clicked, this,
            [this] { runChartReport(this, m_title->text(), QStringLiteral("Chart")); });
    connect(report, &QPushButton::clicked, this,
            [this] { runChartReport(this, m_title->text(), QStringLiteral("ChartP")); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_view, &QWidget::customContextMenuRequested, this, &StatisticsWindow::showMenu);

    applySkin(this, Session::skin);
    resize(980, 680);
    // Draws the first grouping before the window is shown.
    compute(0);
}

bool StatisticsWindow::compute(int grouping)
{
    QList<ChartRow> rows;
    BusyPointer busy;
    // On failure this returns before m_rows changes, so the chart keeps its previous bars.
    if (!computeStatistics(SqlContext::main(), m_filter, grouping, Session::workstationId, &rows))
        return false;
    m_rows = rows;
    // redraw runs before the titles are set, so the axis exists when setting m_lowerTitle fires
    // its lambda; redraw itself still reads the previous lower title.
    redraw();
    // value() yields an empty grouping for an index outside the list, so the caption is empty
    // rather than out of range.
    const QString caption = statisticsGroupings(m_filter.kind).value(grouping).caption;
    m_title->setText(QStringLiteral(" گزارش آماري ") + caption + QStringLiteral(" در ") +
                     Session::companyName);
    m_lowerTitle->setText(caption);
    m_legendBox->clear();
    m_selected = nullptr;
    return true;
}

void StatisticsWindow::redraw()
{
    // removeAllSeries deletes the old series with its sets, which is why m_sets and m_selected are
    // reset at once. The axes are removed too, so new ones do not pile up.
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes())
        m_chart->removeAxis(axis);
    m_sets.clear();
    m_selected = nullptr;
    QAbstractBarSeries *series = m_stacked->isChecked()
                                     ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries)
                                     : static_cast<QAbstractBarSeries *>(new QBarSeries);
    const bool threeD = m_threeD->isChecked();
    qint64 top = 0;
    // One set per group, as many as there are rows, in ascending order of the count.
    for (int i = 0; i < m_rows.size(); ++i) {
        // Each row becomes a set with a single value, all in one category, so every group gets its
        // own colour and legend line.
        auto *set = new QBarSet(legendText(m_rows[i]));
        *set << double(m_rows[i].count);
        const QColor colour = barColour(i);
        if (threeD) {
            // Qt Charts draws no depth: a lit cylinder with a dark edge reads as a solid bar.
            QLinearGradient shade(0, 0, 1, 0);
            shade.setCoordinateMode(QGradient::ObjectBoundingMode);
            shade.setColorAt(0, colour.darker(160));
            shade.setColorAt(0.35, colour.lighter(135));
            shade.setColorAt(1, colour.darker(190));
            set->setBrush(shade);
            set->setPen(QPen(colour.darker(220), 1.5));
        } else {
            set->setBrush(colour);
            set->setPen(QPen(Qt::white, 0));
        }
        series->append(set);
        m_sets << set;
        // Counts 20 and 30 give top 50 when stacked and 30 side by side.
        top = m_stacked->isChecked() ? top + m_rows[i].count : qMax(top, m_rows[i].count);
    }
    // Value labels are hidden on stacked bars.
    series->setLabelsVisible(!m_stacked->isChecked());
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setBarWidth(threeD ? 0.9 : 0.8);
    // The connection lives with this series and goes away when the next redraw deletes it.
    connect(series, &QAbstractBarSeries::clicked, this, [this](int, QBarSet *set) {
        const int index = int(m_sets.indexOf(set));
        if (index >= 0)
            selectSeries(index);
    });
    m_chart->addSeries(series);
    auto *x = new QBarCategoryAxis;
    // A single blank category puts all bars in one group with no category text under them.
    x->append(QStringList{QStringLiteral(" ")});
    x->setTitleText(m_lowerTitle->text());
    auto *y = new QValueAxis;
    // About ten percent headroom plus one: top 50 gives 0 to 56 before applyNiceNumbers rounds it.
    // With no rows the range is 0 to 1.
    y->setRange(0, qMax<qint64>(1, top + top / 10 + 1));
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->applyNiceNumbers();
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignRight);
    series->attachAxis(x);
    series->attachAxis(y);
    m_chart->setBackgroundBrush(threeD ? QBrush(QColor(244, 246, 250)) : QBrush(Qt::white));
    m_chart->setDropShadowEnabled(threeD);
    m_chart->legend()->setVisible(m_legend->isChecked());
}

void StatisticsWindow::selectSeries(int index)
{
    // Indexes outside the current sets are ignored.
    if (index < 0 || index >= m_sets.size())
        return;
    for (QBarSet *set : m_sets)
        set->setBorderColor(set == m_sets[index] ? Qt::black : set->pen().color());
    m_selected = m_sets[index];
    QPen pen = m_selected->pen();
    pen.setColor(Qt::black);
    pen.setWidthF(2.5);
    m_selected->setPen(pen);
    // The label goes into the legend box so the user can edit it. setText does not emit
    // textEdited, so nothing is renamed here.
    m_legendBox->setText(m_selected->label());
}

QImage StatisticsWindow::picture() const
{
    // grab renders the frame at its current size on screen, titles and footnote included.
    return m_frame->grab().toImage();
}

bool StatisticsWindow::saveChart()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString folder = !docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath();
    QString name = m_title->text().trimmed();
    // A "/" would be read as a folder separator in the suggested file name.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("ذخيره گزارش آماري"),
                                                QDir(folder).filePath(name + QStringLiteral(".png")),
                                                QStringLiteral("PNG (*.png);;Bitmaps File (*.bmp)"));
    if (path.isEmpty())
        return false;
    // Any other suffix gets ".png" appended, so "chart.jpg" becomes "chart.jpg.png". QImage::save
    // then picks the format from the suffix.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("bmp"))
        path += QStringLiteral(".png");
    if (!picture().save(path)) {
        messageBox(QStringLiteral("فايل «%1» نوشته نشد").arg(QDir::toNativeSeparators(path)), 1);
        return false;
    }
    return true;
}

void StatisticsWindow::copyChart()
{
    QApplication::clipboard()->setImage(picture());
}

void StatisticsWindow::showMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MNU"));
    QAction *print = menu.addAction(QStringLiteral("چاپ"));
    QAction *save = menu.addAction(QStringLiteral("ذخيره"));
    QAction *copy = menu.addAction(QStringLiteral("كپي در حافظه"));
    menu.addSeparator();
    QAction *exit = menu.addAction(QStringLiteral("خروج"));
    // exec returns null when the menu is dismissed, and no branch runs.
    QAction *chosen = menu.exec(m_view->mapToGlobal(pos));
    if (chosen == print)
        runChartReport(this, m_title->text(), QStringLiteral("Chart"));
    else if (chosen == save)
        saveChart();
    else if (chosen == copy)
        copyChart();
    else if (chosen == exit)
        reject();
}

void StatisticsWindow::keyPressEvent(QKeyEvent *event)
{
    // F12 closes the window as a cancel; other keys go to QDialog.
    if (event->key() == Qt::Key_F12) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
