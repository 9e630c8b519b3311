#pragma once
// The users form: each user's code, name, password and rights. Stored passwords are
// never shown; empty password boxes on an existing user leave the password as it was.

#include "RecordForm.h"

#include <QList>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QStandardItemModel;

class frmTUser : public RecordForm
{
    Q_OBJECT

public:
    explicit frmTUser(QWidget *parent = nullptr);

protected:
    bool L_Data(qint64 code) override;
    bool S_Data(qint64 code) override;
    void SMA() override;
    bool checkInput() override;
    void proposeCodes() override {}
    QString deleteName() const override;
    void afterSave() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Load_MNU_OB();
    void Load_S_BIN(const QString &enUs);
    QString Save_S_BIN() const;
    QString Save_S_Od() const;

    QList<QLineEdit *> m_txt;
    QList<QCheckBox *> m_commandBoxes;
    QList<QCheckBox *> m_flagBoxes;
    QGroupBox *m_commandFrame = nullptr;
    QStandardItemModel *m_model = nullptr;
    qint64 m_reloadCode = 0; // the user code to load again after saving one's own row
};
