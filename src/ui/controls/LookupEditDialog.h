#pragma once
// What the picker's add and edit dialogs share: the next free code for a new row, loading
// the row to edit, Enter from box to box, and saving with the duplicate check. A dialog that
// saved is accepted and tells savedCode(); one whose save failed stays open with what was typed.

#include "LookupSource.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class Recordset;

class LookupEditDialog : public QDialog
{
    Q_OBJECT

public:
    // The code the row was saved with, 0 until it was.
    qint64 savedCode() const { return m_saved; }

    void save();

protected:
    LookupEditDialog(const LookupSource &source, const QString &caption, qint64 parentCode, qint64 code,
                     QWidget *parent);

    // Called by the dialog once its boxes exist: `order` is the Enter order (the first
    // `needText` boxes move on only when not empty); then loads the code or the row.
    // Its cmdSave and cmdExit buttons must exist by then.
    void finishSetup(const QList<QLineEdit *> &order, int needText);

    // The row to edit into the boxes (the boxes are empty before).
    virtual void loadRow(const Recordset &rs) = 0;
    // The required-field checks; false stops the save (already told).
    virtual bool checkInput() = 0;
    // The boxes into the row.
    virtual void writeRow(Recordset &rs) = 0;

    QLineEdit *codeBox() const { return m_order.value(0); }
    const LookupSource &source() const { return m_source; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveOn(int index);

    LookupSource m_source;
    qint64 m_parentCode;
    qint64 m_codeData;
    qint64 m_saved = 0;
    qint64 m_proposedCode = 0; // what New put in the code box
    QList<QLineEdit *> m_order;
    int m_needText = 0;
    QPushButton *m_cmdSave = nullptr;
};
