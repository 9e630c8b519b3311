#pragma once
// The correspondent window frm_D_Sazman: one sender or receiver of letters (Ds_Sazman), its
// title, the person letters are addressed to, its type and its group. Opened by the
// correspondents' browser for a new correspondent or to edit one.

#include "RecordForm.h"

class QLineEdit;
class TableLookupField;

class CorrespondentForm : public RecordForm
{
    Q_OBJECT

public:
    explicit CorrespondentForm(QWidget *parent = nullptr);

    // Whether a save succeeded since the window opened (the browser refills its list).
    bool dataChanged() const { return m_dataChanged; }

protected:
    bool loadRecord(qint64 code) override;
    bool saveRecord(qint64 code) override;
    bool checkInput() override;
    void proposeCodes() override;

private:
    QLineEdit *m_code;
    QLineEdit *m_title;
    QLineEdit *m_addressee;
    TableLookupField *m_type;
    TableLookupField *m_group;
    QString m_proposedCode;
    bool m_dataChanged = false;
};

// Said when the correspondent to open is no longer there.
inline const QString MissingCorrespondent =
    QStringLiteral("اين گيرنده و فرستنده در بانك اطلاعاتي پيدا نشد؛ شايد در ايستگاه ديگري حذف شده است");

// Opens the correspondent window modally over `parent`: `code` above 0 opens that correspondent
// ready for editing, otherwise a new one. One that is no longer there is said so and no window
// opens. True when something was saved.
bool showCorrespondentForm(qint64 code, QWidget *parent);
