/*
 * A dialog base that runs one record through a browse state and an edit state. The standard
 * buttons call startNew, startEdit, save, cancelEdit, deleteRecord and exitForm, which toggle the
 * edit state, move values in and out of the controls through the virtual loadRecord and
 * saveRecord, and keep m_code on the record shown. On forms with a grid named MSH the grid's rows
 * choose m_code; without one the code is handed over or reset to 0. The edit state is read from
 * cmdSave being enabled, and the snapshot in m_valuesAtEdit lets Cancel tell whether anything was
 * typed.
 */
#include "RecordForm.h"

#include "DataAccess.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "Session.h"
#include "UiHooks.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

RecordForm::RecordForm(QWidget *parent) : QDialog(parent) {}

bool RecordForm::isEditing() const
{
    // A form without a cmdSave button never counts as editing.
    QWidget *save = findChild<QWidget *>(QStringLiteral("cmdSave"));
    return save && !save->testAttribute(Qt::WA_Disabled);
}

const QString RecordForm::UnsavedChangesQuestion =
    QStringLiteral("تغييرات ذخيره نشده از بين مي رود، آيا مايل به ادامه هستيد؟");

void RecordForm::startNew()
{
    // Both codes go to 0 before anything else, so proposeCodes and a later save see a new record.
    m_code = 0;
    m_proposedCode = 0;
    toggleEditState(this);
    clearFields(this);
    proposeCodes();
    // The snapshot comes after the proposal, so a proposed code alone is not an unsaved change
    // when Cancel compares the fields.
    m_valuesAtEdit = fieldValues(this);
}

void RecordForm::startEdit()
{
    // Edit needs a record: an empty grid, or a code of 0 or below on any form, leaves the form in
    // browse.
    if (grid() && gridRowCount() == 0)
        return;
    if (m_code <= 0)
        return;
    toggleEditState(this);
    m_valuesAtEdit = fieldValues(this);
}

void RecordForm::save()
{
    // The field being left completes its own rules (a date's year, a lookup's title) first.
    if (QWidget *save = findChild<QWidget *>(QStringLiteral("cmdSave")))
        save->setFocus(Qt::OtherFocusReason);
    if (!checkInput())
        return;
    // saveRecord gets 0 for a new record; on false the form stays in the edit state and nothing
    // typed is lost.
    if (!saveRecord(m_code))
        return;
    // The code is copied first because reloadList ends in loadFirstRow, which sets m_code to the
    // first row's code; selectGridCode then brings the saved row back.
    const qint64 saved = m_code;
    toggleEditState(this);
    if (grid()) {
        reloadList();
        selectGridCode(saved);
    }
    afterSave();
}

void RecordForm::cancelEdit()
{
    // Typed values are thrown away only when the clerk says so; "خير" is the answer at hand.
    if (isEditing() && fieldValues(this) != m_valuesAtEdit &&
        messageBox(UnsavedChangesQuestion, 3, windowTitle()) != 6)
        return;
    toggleEditState(this);
    // Without a grid the form forgets its record; with one, a cancelled New falls back to the
    // first row, an existing record is reloaded over the typed values, and an empty list is
    // cleared.
    if (!grid()) {
        m_code = 0;
    } else {
        if (m_code <= 0 && gridRowCount() > 0)
            m_code = gridCode(0);
        if (m_code > 0)
            loadRecord(m_code);
        else
            clearFields(this);
    }
    if (QWidget *n = findChild<QWidget *>(QStringLiteral("cmdNew")); n && n->isEnabled())
        n->setFocus(Qt::OtherFocusReason);
}

void RecordForm::deleteRecord()
{
    if (gridRowCount() == 0 || m_code <= 0 || m_table.isEmpty())
        return;
    // The condition is the key column equal to m_code plus the scope, so a scoped form deletes
    // among its own rows only.
    if (confirmAndDeleteRows(deleteName(), m_table,
                             SqlConditions{{m_keyColumn, SqlCondition::Equal, m_code}} + m_scope)) {
        // m_code goes to 0 before the reload, which then picks the first remaining row.
        m_code = 0;
        reloadList();
    }
}

void RecordForm::exitForm()
{
    closeForm(this);
}

void RecordForm::openOnRecord(qint64 handedOverCode)
{
    // On a grid form the handed-over code is selected only when its row has been fetched;
    // otherwise the first row loaded by reloadList stays current.
    if (grid()) {
        reloadList();
        if (handedOverCode > 0)
            selectGridCode(handedOverCode);
    } else if (handedOverCode > 0) {
        m_code = handedOverCode;
        loadRecord(m_code);
        // The record is loaded first and then the form enters the edit state, so the snapshot
        // isn't taken here.
        toggleEditState(this);
    } else {
        startNew();
    }
}

bool RecordForm::loadRecord(qint64)
{
    // The defaults load nothing and report success, while saving reports failure, so a form that
    // doesn't override saveRecord never leaves the edit state through Save.
    return true;
}

bool RecordForm::saveRecord(qint64)
{
    return false;
}

void RecordForm::reloadList()
{
    clearFields(this);
    loadFirstRow();
}

bool RecordForm::checkInput()
{
    return true;
}

void RecordForm::proposeCodes()
{
    if (m_table.isEmpty() || m_keyColumn.isEmpty())
        return;
    if (auto *key = findChild<QLineEdit *>(QStringLiteral("TxT_0"))) {
        // The value nextKey returns is kept so a later save can tell a proposed code from a typed
        // one; a result that is not a number gives 0.
        m_proposedCode = nextKey(m_keyColumn, m_table, 1, m_scope).toLongLong();
        key->setText(QString::number(m_proposedCode));
    }
}

void RecordForm::setRecordTable(const QString &table, const QString &keyColumn, const QString &deleteName,
                                const SqlConditions &scope)
{
    m_table = table;
    m_keyColumn = keyColumn;
    m_deleteName = deleteName;
    m_scope = scope;
}

QString RecordForm::deleteName() const
{
    return m_deleteName.isEmpty() ? QString::number(m_code) : m_deleteName;
}

void RecordForm::wireStandardButtons(bool boldTextBoxes)
{
    struct Wire
    {
        const char *name;
        void (RecordForm::*handler)();
    };
    // Each entry pairs an objectName with a command; buttons missing from the form are skipped.
    static const Wire wires[] = {
        {"cmdNew", &RecordForm::startNew},        {"cmdEdit", &RecordForm::startEdit},
        {"cmdSave", &RecordForm::save},           {"cmdCancel", &RecordForm::cancelEdit},
        {"cmdDelete", &RecordForm::deleteRecord}, {"cmdExit", &RecordForm::exitForm},
    };
    for (const Wire &w : wires)
        if (auto *b = findChild<QAbstractButton *>(QLatin1String(w.name))) {
            auto handler = w.handler;
            // The member pointer is copied into the lambda; with this as context the connection
            // ends when the form is destroyed.
            connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
            // Enter in a text box moves on; it never presses a default button.
            if (auto *p = qobject_cast<QPushButton *>(b))
                p->setAutoDefault(false);
        }
    for (QWidget *box : controlArray(this, QStringLiteral("TxT")))
        installFocusHighlight(box, boldTextBoxes);
    installFormKeys(this);
    // The cancel role goes to cmdExit in browse or cmdCancel when wiring happens during an edit; a
    // form without cmdExit uses cmdCancel.
    if (QWidget *exit = findChild<QWidget *>(QStringLiteral("cmdExit")))
        setCancelRole(this, isEditing() ? findChild<QWidget *>(QStringLiteral("cmdCancel")) : exit);
    else if (QWidget *cancel = findChild<QWidget *>(QStringLiteral("cmdCancel")))
        setCancelRole(this, cancel);
}

void RecordForm::setEnterOrder(const QList<QWidget *> &fields, bool needText)
{
    ::setEnterOrder(fields, findChild<QWidget *>(QStringLiteral("cmdSave")), needText);
}

QTableView *RecordForm::grid() const
{
    return findChild<QTableView *>(QStringLiteral("MSH"));
}

int RecordForm::gridRowCount() const
{
    QTableView *g = grid();
    return g && g->model() ? g->model()->rowCount() : 0;
}

qint64 RecordForm::gridCode(int row) const
{
    QTableView *g = grid();
    // A missing model or a row out of range gives 0, the same value as "no record", which is why
    // callers test for a code above 0.
    if (!g || !g->model() || row < 0 || row >= g->model()->rowCount())
        return 0;
    // With the default key column 1 and a list whose column 0 is the row number, row 2 gives the
    // code in its second column.
    return g->model()->index(row, m_gridKeyColumn).data(Qt::EditRole).toLongLong();
}

qint64 RecordForm::currentGridCode() const
{
    QTableView *g = grid();
    // With no current row the row is -1, which gridCode turns into 0.
    return g ? gridCode(g->currentIndex().row()) : 0;
}

void RecordForm::loadFirstRow()
{
    QTableView *g = grid();
    if (!g || gridRowCount() == 0) {
        m_code = 0;
        return;
    }
    // The key-column cell becomes current so the grid's selection shows the loaded row.
    g->setCurrentIndex(g->model()->index(0, m_gridKeyColumn));
    m_code = gridCode(0);
    if (m_code > 0)
        loadRecord(m_code);
}

void RecordForm::selectGridCode(qint64 code)
{
    QTableView *g = grid();
    if (!g || code <= 0)
        return;
    // Only the rows fetched so far: a record far down a long list stays where it is.
    for (int r = 0; r < gridRowCount(); ++r)
        if (gridCode(r) == code) {
            g->setCurrentIndex(g->model()->index(r, m_gridKeyColumn));
            g->scrollTo(g->currentIndex());
            m_code = code;
            loadRecord(code);
            return;
        }
}

void RecordForm::followGrid()
{
    QTableView *g = grid();
    // The connection is made to the selection model the grid has now, so this must run after the
    // grid gets its model.
    if (!g || !g->selectionModel())
        return;
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Row changes during an edit load nothing, so moving in the grid can't overwrite
                // typed values.
                if (!current.isValid() || isEditing())
                    return;
                const qint64 c = gridCode(current.row());
                // A row already shown is not loaded a second time.
                if (c > 0 && c != m_code) {
                    m_code = c;
                    loadRecord(c);
                }
            });
}

bool RecordForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Session::activeForm = this;
    return QDialog::event(e);
}

void RecordForm::closeEvent(QCloseEvent *event)
{
    // While a record is being edited only Save or Cancel leaves it: the close box must not
    // throw typed values away.
    QWidget *exit = findChild<QWidget *>(QStringLiteral("cmdExit"));
    if (isEditing() && exit && exit->testAttribute(Qt::WA_Disabled)) {
        event->ignore();
        return;
    }
    // Without a grid a reopened form starts without a record.
    if (!grid())
        m_code = 0;
    QDialog::closeEvent(event);
}
