/*
 * Supplies the code and title boxes for LookupEditDialog and overrides its loadRow, checkInput and
 * writeRow hooks. The code box takes up to five digits and is capped at MaxCode; the title takes
 * up to 100 characters.
 */
#include "LookupValueDialog.h"

#include "DataAccess.h"
#include "FormFramework.h"
#include "LookupField.h"
#include "RequiredInput.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LookupValueDialog::LookupValueDialog(const LookupSource &source, const QString &caption, qint64 parentCode,
                                     qint64 code, QWidget *parent)
    : LookupEditDialog(source, caption, parentCode, code, parent)
{
    setObjectName(QStringLiteral("frm_Z_Sel_New"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("TxT_0"));
    m_code->setMaxLength(5);
    makeDigitsOnly(m_code);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("TxT_1"));
    m_title->setMaxLength(100);
    for (QLineEdit *box : {m_code, m_title})
        installFocusHighlight(box, false);

    auto *fields = new QFormLayout;
    fields->addRow(labelText(QStringLiteral(":كد")), m_code);
    fields->addRow(labelText(QStringLiteral(":عنوان")), m_title);
    QHBoxLayout *buttons = dialogButtonRow(this, {"cmdSave", "cmdExit"});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The code box is only as wide as seven zeros plus a margin.
    m_code->setMaximumWidth(m_code->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    resize(std::max(360, sizeHint().width()), sizeHint().height());

    finishSetup({m_code, m_title}, 2);
}

void LookupValueDialog::loadRow(const Recordset &rs)
{
    m_code->setText(rs.field(source().keyColumn).toString());
    m_title->setText(nullToEmpty(rs.field(source().titleColumn)).toString());
}

bool LookupValueDialog::checkInput()
{
    // With five digits a code such as 40000 fits in the box, so it is cut to 32000 before the
    // required-input checks.
    if (m_code->maxLength() == 5 && codeValue(m_code->text()) > MaxCode)
        m_code->setText(QString::number(MaxCode));
    // The code is checked first; && skips the title check when the code fails.
    return requireInput(m_code, 1) && requireInput(m_title, 0);
}

void LookupValueDialog::writeRow(Recordset &rs)
{
    // The code is stored as a number and the title with its outer spaces trimmed.
    rs.setField(source().keyColumn, codeValue(m_code->text()));
    rs.setField(source().titleColumn, m_title->text().trimmed());
}
