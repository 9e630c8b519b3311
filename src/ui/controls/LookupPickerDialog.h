#pragma once
// The lookup picker: the rows of one lookup table in Persian order, a search box that filters
// by title as the user types, type-ahead by code on the grid, and add, edit and delete under
// the user's flags. The opener reads chosenCode() after exec().

#include "ElapsedClock.h"
#include "LookupSource.h"

#include <QDialog>

class LookupModel;
class QLineEdit;
class QPushButton;
class QTableView;

class LookupPickerDialog : public QDialog
{
    Q_OBJECT

public:
    // `caption` names the values (the window's caption); `parentCode` is a parent code handed to
    // the add and edit dialogs (a street's region), 0 when none.
    LookupPickerDialog(const LookupSource &source, const QString &caption, qint64 parentCode = 0,
                       QWidget *parent = nullptr);

    LookupModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QLineEdit *searchBox() const { return m_search; }
    // The code of the current row, 0 when none.
    qint64 currentCode() const;
    // The code the user chose (the dialog was accepted), 0 when none was.
    qint64 chosenCode() const { return m_chosenCode; }

    // Digits typed less than this apart make one code.
    static constexpr int TypeAheadMs = 700;
    // The clock the type-ahead reads (the steady one unless set); it must outlive the picker.
    void setClock(const ElapsedClock &clock) { m_clock = &clock; }

    void choose();
    void startNew();
    void startEdit();
    void deleteRecord();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool gridKey(QKeyEvent *event);
    void typeAhead(QChar c);
    void searchChanged(const QString &text);
    void showRow(int row);
    void select(bool fromButton);
    void openDialog(qint64 code);

    LookupSource m_source;
    QString m_caption;
    qint64 m_parentCode;
    LookupModel *m_model;
    QLineEdit *m_search;
    QTableView *m_grid;
    const ElapsedClock *m_clock = &ElapsedClock::steady();
    QString m_typed;
    qint64 m_typedAt = 0;
    qint64 m_chosenCode = 0;
    QPushButton *m_cmdNew;
    QPushButton *m_cmdEdit;
    QPushButton *m_cmdDelete;
    QPushButton *m_cmdSelect;
    QPushButton *m_cmdExit;
};
