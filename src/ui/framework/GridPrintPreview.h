#pragma once
// The print preview of a grid: one page at a time, painted from the grid's model as it is
// shown (a list of a million rows previews as fast as a short one), with page and zoom
// controls and printing through the printer dialog. previewGrid opens it.

#include "GridPrint.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTableView;

class GridPrintPreview : public QDialog
{
    Q_OBJECT

public:
    GridPrintPreview(QTableView *grid, const GridPrint::Settings &settings, QWidget *parent = nullptr);
    ~GridPrintPreview() override;

    // Page shown, from 0.
    int page() const { return m_page; }
    int pageCount() const { return m_pages; }
    void showPage(int page);

    // Screen pixels per point of paper.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void fitPage();
    void fitWidth();
    void setLandscape(bool landscape);

    // The printer dialog, then every page to the chosen printer; false when not printed.
    bool printNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Fit { None, Page, Width };
    void relayout();
    void updateControls();

    QPointer<QTableView> m_grid;
    std::unique_ptr<GridPrint> m_print;
    QWidget *m_view;
    QScrollArea *m_area;
    QSpinBox *m_pageBox;
    QLabel *m_zoomLabel;
    QCheckBox *m_landscape;
    QPushButton *m_cmdExit;
    int m_page = 0;
    int m_pages = 1;
    double m_zoom = 1;
    Fit m_fit = Fit::Width;
};
