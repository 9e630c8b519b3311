#pragma once
// The report on screen, one page at a time: page keys and buttons to move, zoom, print on
// the current printer, save as PDF or as a spreadsheet file.

#include "ReportDocument.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    ReportPreview(const ReportDocument &doc, const QString &title, QWidget *parent = nullptr);

    int page() const { return m_page; }
    double zoom() const { return m_zoom; }
    void showPage(int page);
    void setZoom(double zoom);
    const ReportDocument &document() const { return m_doc; }

    bool printReport();
    bool savePdf();
    bool saveCsv();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();

    const ReportDocument &m_doc;
    QString m_title;
    int m_page = 0;
    double m_zoom = 1.0; // 1: the paper at 96 pixels per inch
    QScrollArea *m_area;
    QLabel *m_sheet;
    QLabel *m_pageLabel;
    QPushButton *m_prev;
    QPushButton *m_next;
};
