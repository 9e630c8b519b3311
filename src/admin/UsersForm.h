#pragma once
// The users form: each user's code, name, password and rights. Stored passwords are
// never shown; empty password boxes on an existing user leave the password as it was.

#include "RecordForm.h"

#include <QList>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QStandardItemModel;

class UsersForm : public RecordForm
{
    Q_OBJECT

public:
    explicit UsersForm(QWidget *parent = nullptr);

protected:
    bool loadRecord(qint64 code) override;
    bool saveRecord(qint64 code) override;
    void reloadList() override;
    bool checkInput() override;
    void proposeCodes() override;
    QString deleteName() const override;
    void afterSave() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCommandBoxes();
    void showFormRights(const QString &enUs);
    QString formRightsText() const;
    QString flagsText() const;

    QList<QLineEdit *> m_txt;
    QList<QCheckBox *> m_commandBoxes;
    QList<QCheckBox *> m_flagBoxes;
    QGroupBox *m_commandFrame = nullptr;
    QStandardItemModel *m_model = nullptr;
    qint64 m_reloadCode = 0; // the user code to load again after saving one's own row
};
