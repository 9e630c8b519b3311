/*
 * A modal picker over a lookup table, with a search box, a grid on LookupModel and buttons to add,
 * edit, delete, pick or leave. The constructor shows the model's first page. A zero-delay timer
 * then asks the model to hold the whole table and selects the same code again. Keys in the grid
 * are routed by gridKey: Enter picks, Backspace moves to the search box, digits and '/' feed the
 * type-ahead jump to a code, and other printable keys are forwarded to the search box, whose
 * changes refilter the model. A pick stores the code in m_chosenCode and accepts. New and edit
 * open an edit dialog and, after a save, clear the search and select the saved code.
 */
#include "LookupPickerDialog.h"

#include "AccountingValueDialog.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "LookupModel.h"
#include "LookupQuery.h"
#include "LookupValueDialog.h"
#include "PersianText.h"
#include "Rights.h"
#include "Session.h"
#include "Skins.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

// Twips as the grid's column widths were given, at the screen's 96 dots per inch.
int twips(int value)
{
    // Integer division: 1000 twips become 66 pixels, 500 become 33.
    return value / 15;
}

// The four accounting tables take the dialog with the accounting references.
bool isAccountingTable(const QString &table)
{
    // Table names are matched without regard to case.
    for (const char *name : {"M_SetN", "M_SetK", "K_SetK", "K_SetN"})
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

LookupPickerDialog::LookupPickerDialog(const LookupSource &source, const QString &caption, qint64 parentCode,
                                       QWidget *parent)
    : QDialog(parent), m_source(source), m_caption(caption), m_parentCode(parentCode)
{
    setObjectName(QStringLiteral("frm_Z_Sel_HPS"));
    setWindowTitle(caption);

    auto *searchLabel = new QLabel(labelText(QStringLiteral(":جستجو")), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("TxT_0"));
    m_search->setMaxLength(50);
    searchLabel->setBuddy(m_search);

    m_model = new LookupModel(source, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("MSH"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A long list's row numbers need more than 500 twips.
    m_grid->setColumnWidth(
        0, std::max(twips(500), m_grid->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 8));
    m_grid->setColumnWidth(1, twips(1000));
    m_grid->setColumnWidth(2, twips(3200));
    // The view reads another page whenever its horizontal scroll bar reaches its maximum,
    // which in a right-to-left window is where it starts: that page is read only when the
    // rows are scrolled to their end.
    disconnect(m_grid->horizontalScrollBar(), SIGNAL(valueChanged(int)), m_grid,
               SLOT(horizontalScrollbarValueChanged(int)));

    m_cmdNew = button(this, "cmdNew", QStringLiteral("جديد"));
    m_cmdEdit = button(this, "cmdEdit", QStringLiteral("اصلاح"));
    m_cmdDelete = button(this, "cmdDelete", QStringLiteral("حذف"));
    m_cmdSelect = button(this, "cmdSelect", QStringLiteral("انتخاب"));
    m_cmdExit = button(this, "cmdExit", QStringLiteral("خروج"));

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_cmdNew, m_cmdEdit, m_cmdDelete, m_cmdSelect, m_cmdExit})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &LookupPickerDialog::searchChanged);
    // A double-click on an empty list does nothing, unlike the Select button, which cancels.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { select(false); });
    connect(m_cmdSelect, &QPushButton::clicked, this, &LookupPickerDialog::choose);
    connect(m_cmdNew, &QPushButton::clicked, this, &LookupPickerDialog::startNew);
    connect(m_cmdEdit, &QPushButton::clicked, this, &LookupPickerDialog::startEdit);
    connect(m_cmdDelete, &QPushButton::clicked, this, &LookupPickerDialog::deleteRecord);
    connect(m_cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    m_grid->installEventFilter(this);
    m_search->installEventFilter(this);

    installFormKeys(this);
    setCancelRole(this, m_cmdExit);
    resize(std::max(420, sizeHint().width()), 440);
    applySkin(this, Session::skin);
    // The list is filled before showRow(0), since showRow ignores a row the model does not have.
    // Focus goes to the grid so typing passes through gridKey.
    m_model->refill();
    showRow(0);
    m_grid->setFocus();
    // The first page shows at once; the whole table is read as soon as the window is up, so
    // that every keystroke after it filters what is held.
    QTimer::singleShot(0, this, [this] {
        // The code is read before holdWholeTable resets the model and loses the current index. If
        // that code is no longer listed, rowOfCode gives -1 and the first row is shown.
        const qint64 code = currentCode();
        if (!m_model->holdsWholeTable() && m_model->holdWholeTable())
            showRow(std::max(0, m_model->rowOfCode(code)));
    });
}

qint64 LookupPickerDialog::currentCode() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? m_model->codeAt(current.row()) : 0;
}

bool LookupPickerDialog::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        activateForm(this, m_grid);
    return QDialog::event(event);
}

bool LookupPickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Grid keys go to gridKey first, and only unhandled ones reach the base filter. Enter in the
    // search box, without Ctrl, is consumed and moves focus to the grid.
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == m_grid)
            return gridKey(k) || QDialog::eventFilter(watched, event);
        if (watched == m_search && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & Qt::ControlModifier)) {
            m_grid->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool LookupPickerDialog::gridKey(QKeyEvent *event)
{
    // Keys with Ctrl, Alt or Meta are left to the grid and to shortcuts.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On an empty list, Enter moves focus to the New button instead of picking.
        if (m_model->rowCount() == 0)
            m_cmdNew->setFocus();
        else
            select(false);
        return true;
    case Qt::Key_Backspace:
        m_search->setFocus();
        return true;
    case Qt::Key_Escape:
        // Escape is passed on unhandled so it reaches the grid and the dialog as usual.
        return false;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    // The test against '/' and '0'–'9' is made on the character after latinDigits.
    const QChar c = latinDigits(text).at(0);
    if (c == QLatin1Char('/') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
        typeAhead(c);
        return true;
    }
    // Typed as into the search box itself, so the keyboard layout applies there as well.
    m_search->end(false);
    // The original event is consumed, so a copy with the same fields is sent to the search box.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                   event->count());
    QCoreApplication::sendEvent(m_search, &copy);
    return true;
}

void LookupPickerDialog::typeAhead(QChar c)
{
    const qint64 now = m_clock->milliseconds();
    // Keys less than TypeAheadMs apart build one code; a longer pause starts a new one.
    if (now - m_typedAt >= TypeAheadMs)
        m_typed.clear();
    m_typedAt = now;
    m_typed += c;
    const qint64 code = m_typed.toLongLong();
    // Only text that is exactly a positive number's decimal form is looked up. "12" looks up 12,
    // while "012" or "1/" do nothing. The typed text is kept for the next key either way.
    if (code <= 0 || QString::number(code) != m_typed)
        return;
    const int row = m_model->rowOfCode(code);
    if (row < 0)
        return;
    m_grid->setFocus();
    showRow(row);
}

void LookupPickerDialog::searchChanged(const QString &text)
{
    // On a failed read, the list and the typed code stay; after a new search, the next digit
    // starts a fresh code.
    if (m_model->setSearch(text)) {
        m_typed.clear();
        showRow(0);
    }
}

void LookupPickerDialog::showRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The code column becomes current; an out-of-range row, as row 0 of an empty list, is ignored
    // above.
    const QModelIndex index = m_model->index(row, 1);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
}

void LookupPickerDialog::select(bool fromButton)
{
    // On an empty list, the Select button closes the dialog as cancelled, while Enter and
    // double-click only return.
    if (m_model->rowCount() == 0) {
        if (fromButton)
            reject();
        return;
    }
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    m_chosenCode = m_model->codeAt(current.row());
    accept();
}

void LookupPickerDialog::choose()
{
    select(true);
}

void LookupPickerDialog::startNew()
{
    if (!canAdd())
        return;
    openDialog(0);
}

void LookupPickerDialog::startEdit()
{
    const qint64 code = currentCode();
    // A code of 0 means there is no current row.
    if (code == 0 || m_model->rowCount() == 0 || !canEdit())
        return;
    openDialog(code);
}

void LookupPickerDialog::deleteRecord()
{
    const QModelIndex current = m_grid->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid() || !canDelete())
        return;
    const int row = current.row();
    // After a deletion the same row number is selected, clamped to the last row: deleting row 9 of
    // 10 selects row 8.
    if (lookupDelete(m_source, m_model->codeAt(row), m_model->titleAt(row))) {
        // The search stays: the list shows what the search box says.
        m_model->refill();
        showRow(std::min(row, m_model->rowCount() - 1));
    }
    m_grid->setFocus();
}

void LookupPickerDialog::openDialog(qint64 code)
{
    std::unique_ptr<LookupEditDialog> dialog;
    // The four accounting tables take AccountingValueDialog; every other table takes
    // LookupValueDialog.
    if (isAccountingTable(m_source.table))
        dialog = std::make_unique<AccountingValueDialog>(m_source, m_caption, m_parentCode, code, this);
    else
        dialog = std::make_unique<LookupValueDialog>(m_source, m_caption, m_parentCode, code, this);
    if (dialog->exec() == QDialog::Accepted && dialog->savedCode() != 0) {
        {
            // The signal is blocked so searchChanged does not run; the model's search is cleared
            // directly below.
            const QSignalBlocker quiet(m_search);
            m_search->clear();
        }
        m_model->setSearch(QString());
        // setSearch alone rereads nothing while the table is held, so refill reads the added or
        // changed row.
        m_model->refill();
        m_typed.clear();
        // The saved code is selected, or the first row when it is not listed.
        const int row = m_model->rowOfCode(dialog->savedCode());
        showRow(row >= 0 ? row : 0);
    }
    m_grid->setFocus();
}
