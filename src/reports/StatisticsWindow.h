#pragma once
// The statistics window: the filtered letters counted per group (this workstation's rows of
// Chart) and drawn as bars, one per group with its count in the legend; titles, stacked,
// legend and three-dimensional look; saved as a picture, copied, or printed through the
// chart reports.

#include "LetterFilter.h"
#include "ReportData.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QBarSet;
class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;

class StatisticsWindow : public QDialog
{
    Q_OBJECT

public:
    StatisticsWindow(const LetterFilter &filter, QWidget *parent = nullptr);

    // Counts and draws `grouping`; the chart keeps what it had when the counting failed.
    bool compute(int grouping);
    const QList<ChartRow> &rows() const { return m_rows; }
    QChart *chart() const { return m_chart; }
    // The chart with its titles as a picture.
    QImage picture() const;
    bool saveChart();
    void copyChart();
    // The bar of group `index` chosen, as a click on it does.
    void selectSeries(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void redraw();
    void showMenu(const QPoint &pos);

    LetterFilter m_filter;
    QList<ChartRow> m_rows;
    QList<QBarSet *> m_sets;
    QPointer<QBarSet> m_selected;
    QChart *m_chart;
    QChartView *m_view;
    QWidget *m_frame;
    QLabel *m_footnote;
    QLineEdit *m_title;
    QLineEdit *m_footnoteBox;
    QLineEdit *m_lowerTitle;
    QLineEdit *m_legendBox;
    QComboBox *m_grouping;
    QCheckBox *m_stacked;
    QCheckBox *m_legend;
    QCheckBox *m_threeD;
};
