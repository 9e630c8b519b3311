/*
 * Edits one row of a lookup table through six line edits: code, name, account, ledger heading,
 * project and cost centre. The boxes go to LookupEditDialog through finishSetup. loadRow and
 * writeRow map the boxes to columns; when the table is K_SetK or M_SetK there is no heading
 * column, so project and cost centre move one column left.
 */
#include "AccountingValueDialog.h"

#include "DataAccess.h"
#include "FormFramework.h"
#include "LookupField.h"
#include "RequiredInput.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AccountingValueDialog::AccountingValueDialog(const LookupSource &source, const QString &caption,
                                             qint64 parentCode, qint64 code, QWidget *parent)
    : LookupEditDialog(source, caption, parentCode, code, parent)
{
    setObjectName(QStringLiteral("frm_Z_Noe"));
    // The table name is matched case-insensitively.
    m_ledgerHidden = source.table.compare(QLatin1String("K_SetK"), Qt::CaseInsensitive) == 0 ||
                     source.table.compare(QLatin1String("M_SetK"), Qt::CaseInsensitive) == 0;
    // The account box takes 6 characters in tables without a heading and 25 otherwise; the name
    // takes 50.
    const int lengths[6] = {5, 50, m_ledgerHidden ? 6 : 25, 5, 5, 5};
    for (int i = 0; i < 6; ++i) {
        m_boxes[i] = new QLineEdit(this);
        m_boxes[i]->setObjectName(QStringLiteral("TxT_%1").arg(i));
        m_boxes[i]->setMaxLength(lengths[i]);
        // Every box except the name accepts digits only.
        if (i != 1)
            makeDigitsOnly(m_boxes[i]);
        installFocusHighlight(m_boxes[i], false);
    }

    auto *fields = new QFormLayout;
    fields->addRow(labelText(QStringLiteral(":كد")), m_boxes[0]);
    fields->addRow(labelText(QStringLiteral(":نام ") + caption), m_boxes[1]);
    auto *frame = new QGroupBox(QStringLiteral("ارتباط با حسابداري"), this);
    auto *accounting = new QFormLayout(frame);
    accounting->addRow(labelText(QStringLiteral(":كد حساب")), m_boxes[2]);
    accounting->addRow(labelText(QStringLiteral(":كد سرفصل")), m_boxes[3]);
    accounting->addRow(labelText(QStringLiteral(":كد پروژه")), m_boxes[4]);
    accounting->addRow(labelText(QStringLiteral(":كد مركز هزينه")), m_boxes[5]);
    // Box 3 is still created and passed to finishSetup, only hidden.
    accounting->setRowVisible(m_boxes[3], !m_ledgerHidden);
    QHBoxLayout *buttons = dialogButtonRow(this, {"cmdSave", "cmdExit"});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // At least 380 pixels wide.
    resize(std::max(380, sizeHint().width()), sizeHint().height());

    finishSetup({m_boxes, m_boxes + 6}, 2);
}

void AccountingValueDialog::loadRow(const Recordset &rs)
{
    // A null reads as an empty box, not as the "0" of an empty number.
    auto text = [&rs](int column) { return nullToEmpty(rs.field(column)).toString(); };
    // With the heading hidden, column 3 is the project code, so the hidden box 3 also receives it;
    // writeRow then never stores box 3.
    for (int i = 0; i < 4; ++i)
        m_boxes[i]->setText(text(i));
    m_boxes[4]->setText(text(projectColumn()));
    m_boxes[5]->setText(text(projectColumn() + 1));
}

bool AccountingValueDialog::checkInput()
{
    // Code is checked before name, and && stops at the first failing box.
    return requireInput(m_boxes[0], 1) && requireInput(m_boxes[1], 0);
}

void AccountingValueDialog::writeRow(Recordset &rs)
{
    // Blank or whitespace-only boxes are stored as null.
    auto orNull = [](const QLineEdit *box) { return emptyToNull(box->text().trimmed()); };
    rs.setField(0, codeValue(m_boxes[0]->text()));
    rs.setField(1, m_boxes[1]->text().trimmed());
    rs.setField(2, orNull(m_boxes[2]));
    if (!m_ledgerHidden)
        rs.setField(3, orNull(m_boxes[3]));
    rs.setField(projectColumn(), orNull(m_boxes[4]));
    rs.setField(projectColumn() + 1, orNull(m_boxes[5]));
}
