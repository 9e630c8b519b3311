/*
 * An edit dialog for one code and title row: a digits-only code box and a title box, handed with
 * the save and exit buttons to finishSetup. loadRow fills the boxes from a record, checkInput
 * validates them and writeRow stores them back, each through the column names of the lookup
 * source, so one dialog serves any code and title table.
 */
#include "frm_Z_Sel_New.h"

#include "CheckInput.h"
#include "DataBank.h"
#include "FormFramework.h"
#include "LookupField.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frm_Z_Sel_New::frm_Z_Sel_New(const LookupSource &source, const QString &me_Caption, qint64 ID_AM,
                             qint64 Code_Data, QWidget *parent)
    : LookupEditDialog(source, me_Caption, ID_AM, Code_Data, parent)
{
    setObjectName(QStringLiteral("frm_Z_Sel_New"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("TxT_0"));
    // At most five characters; makeDigitsOnly turns Persian and Arabic-Indic digits into Latin
    // ones and drops any other character.
    m_code->setMaxLength(5);
    makeDigitsOnly(m_code);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("TxT_1"));
    m_title->setMaxLength(100);
    for (QLineEdit *box : {m_code, m_title})
        installTxTHighlight(box, false);
    auto *save = new QPushButton(QStringLiteral("ذخيره"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto *exit = new QPushButton(QStringLiteral("خروج"), this);
    exit->setObjectName(QStringLiteral("cmdExit"));

    auto *fields = new QFormLayout;
    fields->addRow(labelText(QStringLiteral(":كد")), m_code);
    fields->addRow(labelText(QStringLiteral(":عنوان")), m_title);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Room for seven zeros plus 12 pixels, so the code box stays narrow beside the title box.
    m_code->setMaximumWidth(m_code->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    resize(std::max(360, sizeHint().width()), sizeHint().height());

    finishSetup({m_code, m_title}, 2, save, exit);
}

void frm_Z_Sel_New::loadRow(const Recordset &rs)
{
    m_code->setText(rs.field(source().Name_ID).toString());
    m_title->setText(MDL_NullToEmpty(rs.field(source().Name_Name)).toString());
}

bool frm_Z_Sel_New::checkInput()
{
    // Only a box of five characters is clamped: a code above MaxCode is replaced by MaxCode itself
    // before the check runs.
    if (m_code->maxLength() == 5 && codeValue(m_code->text()) > MaxCode)
        m_code->setText(QString::number(MaxCode));
    return MDL_Check_Input(m_code, 1) && MDL_Check_Input(m_title, 0);
}

void frm_Z_Sel_New::writeRow(Recordset &rs)
{
    rs.setField(source().Name_ID, codeValue(m_code->text()));
    // The title is stored without leading or trailing spaces.
    rs.setField(source().Name_Name, m_title->text().trimmed());
}
