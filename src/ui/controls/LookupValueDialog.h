#pragma once
// Adding or editing one value of a lookup table: code and title. A new value's code is
// proposed; codes above 32000 are saved as 32000.

#include "LookupEditDialog.h"

class LookupValueDialog : public LookupEditDialog
{
    Q_OBJECT

public:
    // `code` is the code of the row to edit, 0 for a new row.
    LookupValueDialog(const LookupSource &source, const QString &caption, qint64 parentCode, qint64 code,
                      QWidget *parent = nullptr);

    static constexpr qint64 MaxCode = 32000;

protected:
    void loadRow(const Recordset &rs) override;
    bool checkInput() override;
    void writeRow(Recordset &rs) override;

private:
    QLineEdit *m_code;
    QLineEdit *m_title;
};
