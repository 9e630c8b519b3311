#pragma once
// The ready descriptions frm_D_Sharh: stock phrases for a letter's summary. One window serves
// both as the list the menu opens and as the picker a letter form opens; "انتخاب", a double
// click or Enter in the list closes it with the phrase shown (the phrase being typed, while
// one is entered).

#include "RecordForm.h"

#include <QString>

class QLineEdit;
class QStandardItemModel;

class ReadyDescriptionsForm : public RecordForm
{
    Q_OBJECT

public:
    explicit ReadyDescriptionsForm(QWidget *parent = nullptr);

    // The phrase chosen; null when the window closed without a choice.
    QString chosenText() const { return m_chosen; }
    void select();

protected:
    bool loadRecord(qint64 code) override;
    bool saveRecord(qint64 code) override;
    void reloadList() override;
    bool checkInput() override;
    void proposeCodes() override {}
    QString deleteName() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_text;
    QStandardItemModel *m_model;
    QString m_chosen;
};

// The list from the menu: modal over `owner`, after the rights check of frm_D_Sharh.
void openReadyDescriptions(QWidget *owner);
