/*
 * A LookupField over one record table. source() names that table and adds a BGN filter unless
 * archiveFilter is negative. Titles are read only while the main connection is open. The list is
 * the record browser when an opener exists, otherwise a LookupPickerDialog.
 */
#include "RecordLookupField.h"

#include "FormFramework.h"
#include "LookupPickerDialog.h"
#include "LookupQuery.h"
#include "SqlContext.h"

RecordLookupField::RecordLookupField(QWidget *parent) : LookupField(parent)
{
    setObjectName(QStringLiteral("Z_SH"));
}

LookupSource RecordLookupField::source() const
{
    LookupSource s{tableName(), keyColumn(), titleColumn(), {}};
    // The default m_bgn of 1 limits the lookup to rows with BGN = 1.
    if (m_bgn >= 0)
        s.conditions = {{QStringLiteral("BGN"), SqlCondition::Equal, m_bgn}};
    return s;
}

QVariant RecordLookupField::findTitle(qint64 code) const
{
    return SqlContext::main().isOpen() ? lookupTitle(source(), code) : QVariant();
}

qint64 RecordLookupField::showList()
{
    if (hasBrowserOpener())
        return codeValue(showBrowser(m_kind, true, false));
    // Without the record browser the plain list of the table still lets the clerk choose.
    if (!SqlContext::main().isOpen())
        return 0;
    // A parent code of 0 means the picker's add and edit dialogs get no parent code.
    LookupPickerDialog picker(source(), listCaption(), 0, window());
    return picker.exec() == QDialog::Accepted ? picker.chosenCode() : 0;
}
