#pragma once
// The report filters of incoming (kind 1) and outgoing (kind 2) letters: a row per attribute,
// ticked to take part, with its "from" and "to"; the archive state, the order and the report
// type; then the report, the statistics or the text-message view.

#include "LetterFilter.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;

class ReportFilterForm : public QDialog
{
    Q_OBJECT

public:
    explicit ReportFilterForm(int kind, QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    // The rows as they stand; false (told in Persian, the focus on the row) when one is wrong.
    bool currentFilter(LetterFilter *filter);

    // The buttons: the report of the chosen type, the statistics window, the SMS view.
    bool runSelectedReport();
    bool openStatistics();
    bool makeSmsView();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RowWidgets
    {
        QCheckBox *box = nullptr;
        QWidget *from = nullptr;
        QWidget *to = nullptr;
        QList<QWidget *> parts; // everything the box enables
    };

    QWidget *makeField(const FilterRow &row, int *lookupIndex, int *codeIndex, int *dateIndex,
                       int *textIndex);
    static QString fieldText(QWidget *field);
    void setRowEnabled(int row, bool enabled);
    void focusAfterRow(int row);

    int m_kind;
    QList<RowWidgets> m_rows;
    QComboBox *m_archive;
    QComboBox *m_sort;
    QComboBox *m_type;
};

// Opens the filter form of `kind` through the rights check of its name.
void openReportFilter(int kind, QWidget *parent);
