/*
 * Builds and runs the edit window for one correspondent row of Ds_Sazman: a code, a title, an
 * addressee and two lookups into the type and group tables. The RecordForm base drives the cycle:
 * proposeCodes fills a code for a new record and this form remembers it, loadRecord fills the
 * boxes from the stored row, checkInput requires code, title, type and group, and saveRecord
 * writes them back. showCorrespondentForm checks that a requested code still exists before opening
 * the window modally, and reports whether anything was saved.
 */
#include "CorrespondentForm.h"

#include "DataAccess.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "RequiredInput.h"
#include "Session.h"
#include "Skins.h"
#include "TableLookupField.h"
#include "UiHooks.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString Table = QStringLiteral("Ds_Sazman");
const QString Key = QStringLiteral("ID_D_Sazman");

// Table, key and title columns all derive from one word, so "Groh" gives Ds_Groh, ID_D_Groh and
// Name_D_Groh. The field is named Z_Select_<index> and starts disabled.
TableLookupField *lookupField(QWidget *parent, int index, const QString &word, const QString &caption)
{
    auto *f = new TableLookupField(parent);
    f->setObjectName(QStringLiteral("Z_Select_%1").arg(index));
    f->setCaption(caption);
    f->setTableName(QStringLiteral("Ds_") + word);
    f->setKeyColumn(QStringLiteral("ID_D_") + word);
    f->setTitleColumn(QStringLiteral("Name_D_") + word);
    f->setEnabled(false);
    return f;
}

} // namespace

CorrespondentForm::CorrespondentForm(QWidget *parent) : RecordForm(parent)
{
    setObjectName(QStringLiteral("frm_D_Sazman"));
    setWindowTitle(QStringLiteral("تعريف گيرنده و فرستنده"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_code = textBox(this, 0, 7);
    makeDigitsOnly(m_code);
    m_code->setMaximumWidth(110);
    m_title = textBox(this, 1, 100);
    m_addressee = textBox(this, 2, 100);
    m_type = lookupField(this, 0, QStringLiteral("ZNoe"), QStringLiteral("نوع"));
    m_group = lookupField(this, 1, QStringLiteral("Groh"), QStringLiteral("گروه"));

    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->addRow(fieldLabel(QStringLiteral("كد واحد"), m_code, this), m_code);
    fields->addRow(fieldLabel(QStringLiteral(":عنوان"), m_title, this), m_title);
    fields->addRow(fieldLabel(QStringLiteral(":نام مخاطب نامه"), m_addressee, this), m_addressee);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_type);
    layout->addWidget(m_group);
    layout->addStretch();
    layout->addLayout(commandButtonRow(this, {"cmdSave", "cmdNew", "cmdCancel", "cmdExit"}));

    setRecordTable(Table, Key);
    wireStandardButtons();
    // The code and the title move on only when typed; the addressee may stay empty.
    ::setEnterOrder({m_code, m_title}, m_addressee, true);
    ::setEnterOrder({m_addressee, m_type, m_group}, findChild<QWidget *>(QStringLiteral("cmdSave")), false);
    applySkin(this, Session::skin);
    resize(520, sizeHint().height());
}

void CorrespondentForm::proposeCodes()
{
    // The base writes its proposal into the code box; the text is kept so saveRecord can tell
    // whether the clerk left it as proposed.
    RecordForm::proposeCodes();
    m_proposedCode = m_code->text();
}

bool CorrespondentForm::loadRecord(qint64 code)
{
    Recordset rs;
    if (!openRecordset(rs,
                       QStringLiteral("SELECT ID_D_Sazman, Name_D_Sazman, Name_SZ, ID_D_ZNoe, ID_D_Groh "
                                      "FROM Ds_Sazman WHERE ID_D_Sazman = ?"),
                       {code}))
        return false;
    if (rs.eof())
        return false;
    m_code->setText(rs.field(0).toString());
    m_title->setText(rs.field(1).toString());
    m_addressee->setText(rs.field(2).toString());
    m_type->setId(rs.field(3).toString());
    m_group->setId(rs.field(4).toString());
    // An opened record has no proposal, so a typed code that equals an old proposal is never
    // treated as one.
    m_proposedCode.clear();
    return true;
}

bool CorrespondentForm::checkInput()
{
    return requireInput(m_code, 1) && requireInput(m_title, 0) && requireInput(m_type, 0) &&
           requireInput(m_group, 0);
}

bool CorrespondentForm::saveRecord(qint64 code)
{
    Recordset rs;
    // When no row has key `code` (a new record, or one removed meanwhile), the recordset is empty
    // and a row is added below.
    if (!openEditable(rs, Table, {{Key, SqlCondition::Equal, code}}))
        return false;
    const bool added = rs.eof();
    if (added)
        rs.addNew();
    // The key written is the typed code, not `code`, so editing can move an existing row to
    // another key.
    const qint64 typed = m_code->text().toLongLong();
    rs.setField(Key, typed);
    rs.setField(QStringLiteral("Name_D_Sazman"), m_title->text().trimmed());
    rs.setField(QStringLiteral("Name_SZ"), m_addressee->text().trimmed());
    rs.setField(QStringLiteral("ID_D_ZNoe"), m_type->id().toLongLong());
    rs.setField(QStringLiteral("ID_D_Groh"), m_group->id().toLongLong());
    // Every save sets BGN to 1, which puts the correspondent in the browser's active list; the
    // archived rows are those with BGN other than 1.
    rs.setField(QStringLiteral("BGN"), 1);
    // A proposed code that another workstation took meanwhile moves on; a typed one that is
    // taken is refused as a duplicate.
    const bool proposed = added && code == 0 && m_code->text() == m_proposedCode;
    // Example: the proposal 41 is kept and another workstation stored 41 first, so
    // saveNewRowWithNextKey stores the row under a later key. If the clerk typed 41 instead,
    // saveRecordset refuses it.
    if (proposed ? !saveNewRowWithNextKey(rs, Key, typed) : !saveRecordset(rs))
        return false;
    // The key is read back from the recordset because it may differ from the typed one. The box
    // and the form's code then follow it.
    const qint64 saved = rs.field(Key).toLongLong();
    m_code->setText(QString::number(saved));
    setCode(saved);
    m_dataChanged = true;
    return true;
}

bool showCorrespondentForm(qint64 code, QWidget *parent)
{
    CorrespondentForm form(parent);
    if (code > 0) {
        // The count is checked before the window opens, so a correspondent deleted elsewhere gets
        // a message instead of an empty window.
        const QVariant found =
            queryValue(QStringLiteral("SELECT COUNT(*) FROM Ds_Sazman WHERE ID_D_Sazman = ?"), {code});
        // An invalid value means the query itself failed; no window opens.
        if (!found.isValid())
            return false;
        if (found.toInt() == 0) {
            messageBox(MissingCorrespondent, 1, form.windowTitle());
            return false;
        }
    }
    // A code of 0 or below opens the window on a new record.
    form.openOnRecord(code);
    showForm(&form, true, false);
    return form.dataChanged();
}
