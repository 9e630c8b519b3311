/*
 * A record form over table D_Sharh, keyed by ID_SHR. The RecordForm framework drives it:
 * reloadList fills the three-column model (row number, key, phrase), loadRecord shows the current
 * phrase in m_text, checkInput and saveRecord run on Save, and deleteName supplies the name in the
 * delete question. The constructor replaces the framework's New, Edit and Delete connections with
 * ones that check the user's rights on each click. select() closes the window with whatever m_text
 * holds. pickReadyDescription and openReadyDescriptions both show this class, and they differ only
 * in the flags passed to showForm.
 */
#include "ReadyDescriptionsForm.h"

#include "DataAccess.h"
#include "FormFramework.h"
#include "RequiredInput.h"
#include "Rights.h"
#include "Session.h"
#include "Skins.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

ReadyDescriptionsForm::ReadyDescriptionsForm(QWidget *parent) : RecordForm(parent)
{
    setObjectName(QStringLiteral("frm_D_Sharh"));
    setWindowTitle(QStringLiteral("شرحهاي آماده"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_text = textBox(this, 0, 50);
    auto *field = new QHBoxLayout;
    field->addWidget(fieldLabel(QStringLiteral(":شرح"), m_text, this));
    field->addWidget(m_text, 1);

    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("رديف"), QStringLiteral("كد"), QStringLiteral("شرح")});
    QTableView *grid = listGrid(this, m_model);
    // 500, 0 and 6500 twips: the key is hidden.
    grid->setColumnWidth(0, 45);
    // Column 1 holds ID_SHR from the query. It stays in the model but is not shown.
    grid->setColumnHidden(1, true);
    grid->setColumnWidth(2, 430);
    grid->setMinimumHeight(220);
    grid->installEventFilter(this);
    // A double click on an empty list does nothing.
    connect(grid, &QTableView::doubleClicked, this, [this] {
        if (gridRowCount() > 0)
            select();
    });

    auto *buttons = commandButtonRow(
        this, {"cmdNew", "cmdEdit", "cmdDelete", "cmdSave", "cmdCancel", "cmdSelect", "cmdExit"});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(std::max(560, sizeHint().width()), 400);

    setRecordTable(QStringLiteral("D_Sharh"), QStringLiteral("ID_SHR"));
    wireStandardButtons();
    // The list is shared data: adding, changing and deleting phrases follow the user's
    // flags, however the window was opened.
    struct Guard
    {
        const char *button;
        bool (*allowed)();
        void (RecordForm::*command)();
    };
    // Each guard pairs a button with its rights check and the framework command it runs. New is
    // never blocked by an empty list.
    for (const Guard &g :
         {Guard{"cmdNew", canAdd, &RecordForm::startNew}, Guard{"cmdEdit", canEdit, &RecordForm::startEdit},
          Guard{"cmdDelete", canDelete, &RecordForm::deleteRecord}}) {
        auto *b = findChild<QAbstractButton *>(QLatin1String(g.button));
        // This removes every clicked connection from the button to this form, including the one
        // wireStandardButtons made. The guard must therefore be connected after
        // wireStandardButtons, or the guard itself would be removed.
        disconnect(b, &QAbstractButton::clicked, this, nullptr);
        connect(b, &QAbstractButton::clicked, this, [this, g] {
            // Nothing to edit or delete asks for no right.
            if (g.command != &RecordForm::startNew && (gridRowCount() == 0 || code() <= 0))
                return;
            if (g.allowed())
                (this->*g.command)();
        });
    }
    auto *select = findChild<QAbstractButton *>(QStringLiteral("cmdSelect"));
    connect(select, &QAbstractButton::clicked, this, &ReadyDescriptionsForm::select);
    followGrid();
    // The framework makes the hidden key cell current; the arrow keys move from a visible one.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [grid](const QModelIndex &current) {
                // A current cell in the hidden key column is moved to column 2 of the same row.
                if (current.isValid() && grid->isColumnHidden(current.column()))
                    grid->setCurrentIndex(current.siblingAtColumn(2));
            });
    setEnterOrder({m_text}, true);

    applySkin(this, Session::skin);
    openOnRecord(0);
}

bool ReadyDescriptionsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Enter with no modifier is always consumed. With rows it chooses the shown phrase. With
        // an empty list it moves focus to New.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            if (gridRowCount() > 0)
                select();
            else if (QWidget *n = findChild<QWidget *>(QStringLiteral("cmdNew")))
                n->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return RecordForm::eventFilter(watched, event);
}

void ReadyDescriptionsForm::select()
{
    // What the box shows, typed and not yet saved included.
    m_chosen = m_text->text();
    // m_chosen is set before done(), so chosenText() returns it once showForm comes back.
    done(QDialog::Accepted);
}

void ReadyDescriptionsForm::reloadList()
{
    clearFields(this);
    // Existing rows are removed first, so each reload replaces the list instead of adding to it.
    m_model->removeRows(0, m_model->rowCount());
    Recordset rs;
    if (openRecordset(rs, QStringLiteral("SELECT ID_SHR, Sharh FROM D_Sharh ORDER BY ID_SHR"))) {
        int row = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // Row numbers count from 1 in ID_SHR order, so the lowest key shows as 1.
            const QVariant values[] = {++row, rs.field(0), rs.field(1).toString()};
            QList<QStandardItem *> items;
            for (const QVariant &v : values) {
                auto *item = new QStandardItem;
                item->setData(v, Qt::DisplayRole);
                items << item;
            }
            m_model->appendRow(items);
        }
    }
    loadFirstRow();
}

bool ReadyDescriptionsForm::loadRecord(qint64 id)
{
    clearFields(this);
    Recordset rs;
    // Returns false when the query fails or no phrase has this id. The fields are already cleared
    // by then.
    if (!openRecordset(rs, QStringLiteral("SELECT Sharh FROM D_Sharh WHERE ID_SHR = ?"), {id}) || rs.eof())
        return false;
    m_text->setText(rs.field(0).toString());
    return true;
}

bool ReadyDescriptionsForm::checkInput()
{
    return requireInput(m_text, 0);
}

bool ReadyDescriptionsForm::saveRecord(qint64 id)
{
    Recordset rs;
    // The editable set is filtered by id. When no row matches, as for a new phrase, a row is added
    // instead.
    if (!openEditable(rs, QStringLiteral("D_Sharh"), {{QStringLiteral("ID_SHR"), SqlCondition::Equal, id}}))
        return false;
    if (rs.eof())
        rs.addNew();
    // Stored as typed; the database numbers a new phrase.
    rs.setField(QStringLiteral("Sharh"), m_text->text());
    return saveRecordset(rs);
}

// The delete question names the phrase itself.
QString ReadyDescriptionsForm::deleteName() const
{
    return m_text->text();
}

// This is the menu's way in. The picker's way in is pickReadyDescription, which passes false where
// this passes true.
void openReadyDescriptions(QWidget *owner)
{
    ReadyDescriptionsForm form(owner);
    showForm(&form, true, true);
}
