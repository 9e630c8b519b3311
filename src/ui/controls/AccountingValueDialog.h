#pragma once
// Adding or editing one value of the accounting tables M_SetN, M_SetK, K_SetK and K_SetN:
// code, title and four accounting references. No table of this program has that shape; the
// dialog serves databases that add them. In K_SetK and M_SetK the ledger heading is hidden.

#include "LookupEditDialog.h"

class AccountingValueDialog : public LookupEditDialog
{
    Q_OBJECT

public:
    AccountingValueDialog(const LookupSource &source, const QString &caption, qint64 parentCode, qint64 code,
                          QWidget *parent = nullptr);

    bool ledgerHidden() const { return m_ledgerHidden; }

protected:
    void loadRow(const Recordset &rs) override;
    bool checkInput() override;
    void writeRow(Recordset &rs) override;

private:
    // Row columns of the project and cost-centre codes: they follow the ledger heading when
    // the table has one.
    int projectColumn() const { return m_ledgerHidden ? 3 : 4; }

    bool m_ledgerHidden;
    QLineEdit *m_boxes[6];
};
