/*
 * Base for the picker's add and edit dialogs. A subclass builds its boxes and buttons and then
 * calls finishSetup, which wires Enter, Save and Exit and fills the code box: with a proposed code
 * for a new row, or from the row being edited. save runs the subclass's checkInput, settles the
 * code against duplicates, lets writeRow fill the row and stores it in one of three ways chosen by
 * the table's primary key. m_proposedCode and m_codeData decide whether the code was typed or
 * chosen by the program.
 */
#include "LookupEditDialog.h"

#include "DataAccess.h"
#include "ErrorReporter.h"
#include "FormKeys.h"
#include "LookupField.h"
#include "LookupQuery.h"
#include "ProposedKey.h"
#include "SchemaDefinition.h"
#include "Session.h"
#include "Skins.h"
#include "UiHooks.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

LookupEditDialog::LookupEditDialog(const LookupSource &source, const QString &caption, qint64 parentCode,
                                   qint64 code, QWidget *parent)
    : QDialog(parent), m_source(source), m_parentCode(parentCode), m_codeData(code)
{
    setWindowTitle(QStringLiteral("تعريف ") + caption);
}

void LookupEditDialog::finishSetup(const QList<QLineEdit *> &order, int needText)
{
    m_order = order;
    m_needText = needText;
    // Found by name among the dialog's children; both must exist by this call.
    auto *save = findChild<QPushButton *>(QStringLiteral("cmdSave"));
    auto *exit = findChild<QPushButton *>(QStringLiteral("cmdExit"));
    m_cmdSave = save;
    for (QLineEdit *box : order)
        box->installEventFilter(this);
    connect(save, &QPushButton::clicked, this, &LookupEditDialog::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    installFormKeys(this);
    setCancelRole(this, exit);
    applySkin(this, Session::skin);

    // A code of 0 or less means a new row: the next free code is proposed and remembered. If the
    // row to edit is not found, the boxes stay empty.
    if (m_codeData <= 0) {
        m_proposedCode = lookupNextCode(m_source);
        codeBox()->setText(QString::number(m_proposedCode));
    } else {
        Recordset rs;
        if (lookupOpenRow(m_source, m_codeData, rs) && !rs.eof())
            loadRow(rs);
    }
    codeBox()->setFocus();
    // Selected, so typing replaces the code shown.
    codeBox()->selectAll();
}

bool LookupEditDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Boxes outside the Enter order give -1 and go on to the dialog.
        const int index = int(m_order.indexOf(static_cast<QLineEdit *>(watched)));
        if (index >= 0 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & Qt::ControlModifier)) {
            // Enter on one of the first m_needText boxes while it is blank is swallowed without
            // moving on.
            if (index >= m_needText || !m_order.at(index)->text().trimmed().isEmpty())
                moveOn(index);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LookupEditDialog::moveOn(int index)
{
    // Hidden and disabled boxes are skipped; after the last box the focus goes to Save.
    for (int i = index + 1; i < m_order.size(); ++i)
        if (m_order.at(i)->isVisibleTo(this) && m_order.at(i)->isEnabled()) {
            m_order.at(i)->setFocus();
            return;
        }
    m_cmdSave->setFocus();
}

void LookupEditDialog::save()
{
    m_cmdSave->setFocus();
    if (!checkInput())
        return;
    qint64 code = codeValue(codeBox()->text());
    // The code New proposed, left as it was, is the program's choice: when another workstation
    // took it meanwhile, the next free one is taken instead of refusing a code nobody typed.
    const bool typed = m_codeData > 0 || code != m_proposedCode;
    // Child tables (streets of a region) have no key on the code itself: the check is ours.
    if (lookupCodeTaken(m_source, code, m_codeData)) {
        if (typed) {
            messageBox(Sentence::Duplicate, 0, AppTitle);
            codeBox()->setFocus();
            return;
        }
        code = lookupNextCode(m_source);
    }
    Recordset rs;
    if (!lookupOpenRow(m_source, m_codeData, rs))
        return;
    // No row for m_codeData means the row is added.
    const bool isNew = rs.eof();
    if (isNew)
        rs.addNew();
    writeRow(rs);
    // The code is set after writeRow, so it wins over anything writeRow put in the key column.
    rs.setField(m_source.keyColumn, code);
    // The parent code is written only to tables that have an ID_AM column.
    if (m_parentCode > 0 && rs.indexOf(QStringLiteral("ID_AM")) >= 0)
        rs.setField(QStringLiteral("ID_AM"), m_parentCode);
    const TableDef *table = findTable(m_source.table);
    // The code is the key only when the primary key is that single column, compared without regard
    // to case.
    const bool codeIsKey = table && table->primaryKey.size() == 1 &&
                           table->primaryKey.first().compare(m_source.keyColumn, Qt::CaseInsensitive) == 0;
    if (isNew && table && table->primaryKey.size() == 1 && !codeIsKey) {
        // A table keyed by its own row number beside the code gets the next free one.
        if (!saveNewRowWithNextKey(rs, table->primaryKey.first(), 1))
            return;
    } else if (isNew && codeIsKey) {
        // The callback sets the key it is given and saves. The result's key may differ from the
        // code asked for, so r.key is what is kept.
        const ProposedKeyResult r =
            insertWithProposedKey(rs.context(), m_source.table, m_source.keyColumn, code, typed,
                                  [&rs, this](qint64 key) {
                                      rs.setField(m_source.keyColumn, key);
                                      return saveRecordset(rs);
                                  },
                                  {{m_source.keyColumn, SqlCondition::Greater, 0}});
        if (!r.ok) {
            codeBox()->setFocus();
            return;
        }
        code = r.key;
    } else if (!saveRecordset(rs)) {
        return;
    }
    // savedCode() reports this code after the accept.
    m_saved = code;
    accept();
}
