#pragma once
// The workstations form: which computers may use the shared database, and in which hours.
// Kept on the server machine; names are stored enciphered and shown deciphered.

#include "RecordForm.h"

#include <QList>

class QLineEdit;
class QStandardItemModel;

class WorkstationsForm : public RecordForm
{
    Q_OBJECT

public:
    explicit WorkstationsForm(QWidget *parent = nullptr);

protected:
    bool loadRecord(qint64 code) override;
    bool saveRecord(qint64 code) override;
    void reloadList() override;
    bool checkInput() override;
    void proposeCodes() override {}
    QString deleteName() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool refuse(QLineEdit *box, const QString &message);

    QList<QLineEdit *> m_txt;
    QStandardItemModel *m_model = nullptr;
};
