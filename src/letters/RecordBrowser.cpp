/*
 * A searchable list window for four kinds of record. Kinds 1 and 2 are letters (incoming and
 * outgoing in deleteLetter), 3 is correspondents and 4 is templates. refill builds the SQL from
 * the stored search, the archive box and m_order, then fills the grid. On its first run it also
 * adds the field titles, fonts and the selection tracker that keeps m_selected. The search is
 * stored only by search(), which copies it from the widgets. Each button works on m_selected and
 * calls refill after a change. Template forms and letter documents come through function pointers
 * set from elsewhere, and a null pointer shows NotAvailable. installRecordBrowser registers
 * openRecordBrowser as the browser opener.
 */
#include "RecordBrowser.h"

#include "AttachmentFiles.h"
#include "BrowserQuery.h"
#include "CorrespondentForm.h"
#include "DataAccess.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "GridQueryModel.h"
#include "Grids.h"
#include "LetterForm.h"
#include "Rights.h"
#include "Session.h"
#include "Skins.h"
#include "Transaction.h"
#include "UiHooks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Both stay null until their setter runs. Each use checks for null first.
TemplateFormOpener templateFormOpener = nullptr;
LetterDocumentMaker letterDocumentMaker = nullptr;

const QString NotAvailable = QStringLiteral("اين بخش از برنامه در اين نسخه هنوز آماده نشده است");
const QString DeleteWarning = QStringLiteral("در صورت حذف اطلاعات، اطلاعات به هيچ وجه بازگردانده نمي شود") +
                              QStringLiteral("\r\n") + QStringLiteral("آيا مايل به ادامه هستيد؟");
const QString ActiveCaption = QStringLiteral("فعال سازي");

// A column drawn in another font (bold, or the table font) than the grid's own.
class FontDelegate : public QStyledItemDelegate
{
public:
    FontDelegate(const QFont &font, QObject *parent) : QStyledItemDelegate(parent), m_font(font) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The font is replaced after the base setup, so it overrides any font the model supplies.
        // The metrics are replaced too, so text is elided with the same font it is drawn in.
        option->font = m_font;
        option->fontMetrics = QFontMetrics(m_font);
    }

private:
    QFont m_font;
};

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // With auto-default off, Enter in the dialog presses no focused button and goes to eventFilter
    // instead.
    b->setAutoDefault(false);
    return b;
}

} // namespace

void setTemplateFormOpener(TemplateFormOpener opener)
{
    templateFormOpener = opener;
}

void setLetterDocumentMaker(LetterDocumentMaker maker)
{
    letterDocumentMaker = maker;
}

// An unknown kind falls back to 1. printLetter is kept only for templates (kind 4) and is 0 for
// every other kind.
RecordBrowser::RecordBrowser(int kind, bool selectable, bool showSave, qint64 printLetter, QWidget *parent)
    : QDialog(parent), m_kind(browserKind(kind) ? kind : 1), m_printLetter(kind == 4 ? printLetter : 0)
{
    // m_kind is a known kind here, so browserKind does not return null.
    const BrowserKindInfo &k = *browserKind(m_kind);
    setObjectName(QStringLiteral("frm_Z_SH"));
    setWindowTitle(k.caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *lblFind = new QLabel(labelText(QStringLiteral(":جستجو در")), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    auto combo = [this](int index) {
        auto *c = new QComboBox(this);
        c->setObjectName(QStringLiteral("Combox_%1").arg(index));
        c->installEventFilter(this);
        // Its size hint follows the titles it is given later.
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return c;
    };
    m_field0 = combo(0);
    m_field1 = combo(1);
    m_connector = combo(2);
    // refill casts these indices to BrowserConnector, so the order of the items must match that
    // enum.
    m_connector->addItems({QStringLiteral("هيچ كدام"), QStringLiteral("AND"), QStringLiteral("OR"),
                           QStringLiteral("AND NOT"), QStringLiteral("OR NOT")});
    auto text = [this](int index) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("TxT_%1").arg(index));
        e->setMaxLength(50);
        e->installEventFilter(this);
        installFocusHighlight(e, false);
        return e;
    };
    m_text0 = text(0);
    m_text1 = text(1);
    m_cmdFind = button(this, "cmdFind", QStringLiteral("جستجو"));
    m_archived = new QCheckBox(QStringLiteral("بايگاني"), this);
    m_archived->setObjectName(QStringLiteral("CheBox_0"));

    m_grid = listGrid(this, nullptr);
    m_grid->installEventFilter(this);
    QHeaderView *titles = m_grid->horizontalHeader();
    titles->setSectionsClickable(true);
    connect(titles, &QHeaderView::sectionClicked, this, &RecordBrowser::orderBy);

    m_cmdNew = button(this, "cmdNew", QStringLiteral("جديد"));
    m_cmdEdit = button(this, "cmdEdit", QStringLiteral("اصلاح"));
    m_cmdDelete = button(this, "cmdDelete", QStringLiteral("حذف"));
    m_cmdBGN = button(this, "cmdBGN", QStringLiteral("بايگاني"));
    m_cmdActive = button(this, "cmdActive", ActiveCaption);
    m_cmdPrint = button(this, "cmdPrint", QStringLiteral("چاپ"));
    m_cmdSelect = button(this, "cmdSelect", QStringLiteral("انتخاب"));
    m_cmdSave = button(this, "cmdSave", QStringLiteral("ذخيره"));
    m_cmdExit = button(this, "cmdExit", QStringLiteral("خروج"));
    // This button has no caption: it shows only an icon and a tooltip.
    m_cmdGridPrint = button(this, "cmd_MSHPrint", QString());
    m_cmdGridPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print-preview"),
                                             style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    m_cmdGridPrint->setToolTip(QStringLiteral("پيش نمايش چاپ"));

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(3);
    for (QWidget *w :
         QList<QWidget *>{lblFind, m_field0, m_text0, m_connector, m_field1, m_text1, m_cmdFind, m_archived})
        searchRow->addWidget(w);
    searchRow->addStretch();
    auto *buttons = new QHBoxLayout;
    for (QWidget *w : QList<QWidget *>{m_cmdNew, m_cmdEdit, m_cmdDelete, m_cmdBGN, m_cmdActive, m_cmdPrint,
                                       m_cmdSelect, m_cmdSave})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(m_cmdGridPrint);
    buttons->addWidget(m_cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // What each kind shows: the archive box and its two buttons for all but templates, print for
    // outgoing letters and for templates chosen to print a letter.
    const bool templates = m_kind == 4;
    m_archived->setVisible(!templates);
    m_cmdBGN->setVisible(!templates);
    // Re-activate starts hidden. updateButtons shows it in place of the archive button while
    // archived records are listed.
    m_cmdActive->setVisible(false);
    m_cmdPrint->setVisible(m_kind == 2 || (templates && m_printLetter != 0));
    m_cmdSelect->setVisible(selectable);
    m_cmdSave->setVisible(showSave);

    connect(m_cmdFind, &QPushButton::clicked, this, &RecordBrowser::search);
    // clicked, unlike toggled, fires only for the user's own clicks, so setting the box from code
    // does not refill.
    connect(m_archived, &QCheckBox::clicked, this, [this] {
        updateButtons();
        refill();
    });
    connect(m_cmdNew, &QPushButton::clicked, this, &RecordBrowser::newRecord);
    connect(m_cmdEdit, &QPushButton::clicked, this, &RecordBrowser::editRecord);
    connect(m_cmdDelete, &QPushButton::clicked, this, &RecordBrowser::deleteRecord);
    connect(m_cmdBGN, &QPushButton::clicked, this, [this] { setArchiveState(2); });
    connect(m_cmdActive, &QPushButton::clicked, this, [this] { setArchiveState(1); });
    connect(m_cmdPrint, &QPushButton::clicked, this, &RecordBrowser::print);
    connect(m_cmdSelect, &QPushButton::clicked, this, &RecordBrowser::choose);
    connect(m_cmdExit, &QPushButton::clicked, this, [this] { closeForm(this); });
    connect(m_cmdGridPrint, &QPushButton::clicked, this, &RecordBrowser::previewList);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { editRecord(); });
    installFormKeys(this);
    setCancelRole(this, m_cmdExit);

    applySkin(this, Session::skin);
    resize(m_kind >= 3 ? 667 : 960, 560);
    // The field lists get their items during the first refill, so their indices can only be set
    // after it.
    refill();
    if (m_field0->count() > 0) {
        m_field0->setCurrentIndex(0);
        m_field1->setCurrentIndex(0);
        m_connector->setCurrentIndex(0);
    }
    updateButtons();
}

bool RecordBrowser::archivedListed() const
{
    // The templates list never shows archived records, even when the hidden box is ticked.
    return m_kind != 4 && m_archived->isChecked();
}

bool RecordBrowser::hasRows() const
{
    return m_grid->model() && m_grid->model()->rowCount() > 0;
}

// The text of the column `fromEnd` places before the row number's (2: the third-last).
QString RecordBrowser::rowName(int fromEnd) const
{
    const int columns = m_grid->model() ? m_grid->model()->columnCount() : 0;
    const int row = m_grid->currentIndex().row();
    if (columns == 0 || row < 0)
        return {};
    // Example: with 10 columns and fromEnd 2, the text comes from column 7 of the current row.
    // With no model or no current row, the result is empty.
    return gridCellText(m_grid, row, columns - 1 - fromEnd);
}

void RecordBrowser::updateButtons()
{
    // The archive box decides which of the two archive buttons is shown. For templates both stay
    // as the constructor left them.
    const bool archived = archivedListed();
    // Archived records are only looked at and re-activated.
    m_cmdNew->setEnabled(!archived);
    m_cmdEdit->setEnabled(!archived);
    m_cmdDelete->setEnabled(!archived);
    if (m_kind != 4) {
        m_cmdBGN->setVisible(!archived);
        m_cmdActive->setVisible(archived);
    }
}

int RecordBrowser::keyColumn() const
{
    // The visible code column stands just before the row number.
    const BrowserKindInfo *k = browserKind(m_kind);
    // The row number is the last header, so with 6 headers the code column is 4.
    return k ? int(k->headers.size()) - 2 : 0;
}

void RecordBrowser::orderBy(int column)
{
    const int keyColumn = this->keyColumn();
    // Clicking a column after the code column restores the default order. Clicking the code column
    // means order 0. Clicking the same order again toggles its direction. Example: the first click
    // on the code column gives {0, descending}. Clicking column 3 gives {3, ascending}, and
    // clicking it again gives {3, descending}.
    if (column > keyColumn) {
        m_order = {};
    } else {
        const int by = column == keyColumn ? 0 : column;
        m_order = by == m_order.column ? BrowserOrder{by, !m_order.descending} : BrowserOrder{by, false};
    }
    // The flag makes refill start at the first row, not at the remembered one.
    m_reordered = true;
    refill();
}

void RecordBrowser::refill()
{
    // std::exchange reads the flag and clears it in one step, so only the refill right after a
    // reorder starts at the top.
    const int remembered = std::exchange(m_reordered, false) ? 0 : m_grid->currentIndex().row();
    BrowserSearch s;
    s.first = {m_searchField0, m_searchText0};
    s.connector = BrowserConnector(m_searchConnector);
    s.second = {m_searchField1, m_searchText1};
    const SqlContext ctx = SqlContext::main();
    const SqlPiece condition = browserCondition(ctx, m_kind, s);
    const SqlPiece query = browserListQuery(ctx, m_kind, archivedListed(), condition, m_order);
    const int tableFontColumns = m_kind <= 2 ? 4 : 2;
    // If the fill fails, the grid and m_selected are left as they were.
    if (!fillGrid(m_grid, query.sql, query.values, true, -1, -1, tableFontColumns, true))
        return;
    GridQueryModel *model = gridModel(m_grid);
    if (model)
        model->setCountQuery(browserCountQuery(m_kind, archivedListed(), condition).sql);
    // The arrow only for an order the user chose: the code column is too narrow to carry it
    // beside its title all the time.
    QHeaderView *titles = m_grid->horizontalHeader();
    // The default order (column 0, ascending) shows no arrow. Order 0 puts its arrow on the code
    // column.
    const bool chosen = m_order.column > 0 || m_order.descending;
    titles->setSortIndicatorShown(chosen);
    if (chosen)
        titles->setSortIndicator(m_order.column > 0 ? m_order.column : keyColumn(),
                                 m_order.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // This runs only on the first fill that succeeds. Connecting the tracker again on a later fill
    // would add duplicate connections.
    if (!m_fieldsListed) {
        m_fieldsListed = true;
        m_field0->addItems(browserFieldTitles(m_kind));
        m_field1->addItems(browserFieldTitles(m_kind));
        sizeSearchRow();
        m_grid->setColumnHidden(0, true);
        const QFont bold = [this] {
            QFont f = m_grid->font();
            f.setBold(true);
            return f;
        }();
        // The bold column depends on the kind: 7 for letters, 4 for correspondents, 2 for
        // templates.
        const int boldColumn = m_kind <= 2 ? 7 : m_kind == 3 ? 4 : 2;
        m_grid->setItemDelegateForColumn(boldColumn, new FontDelegate(bold, m_grid));
        if (m_kind <= 2)
            m_grid->setItemDelegateForColumn(2, new FontDelegate(model->format().tableFont, m_grid));
        connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &current) {
                    // m_selected follows the current row's key, and is 0 when no row is current.
                    m_selected = current.isValid() ? gridCurrentKey(m_grid).toLongLong() : 0;
                });
        applyColumnWidths();
    }
    int row = 0;
    if (remembered > 0) {
        // Example: with row 120 remembered and only 100 rows fetched, all rows are fetched first.
        // If the list now has 50 rows, the row becomes 49.
        if (remembered >= model->rowCount() && !model->isComplete())
            model->fetchAll();
        row = qMin(remembered, model->rowCount() - 1);
    }
    if (model->rowCount() > 0) {
        selectGridRow(m_grid, row);
        m_selected = gridCurrentKey(m_grid).toLongLong();
    } else {
        m_grid->setCurrentIndex(QModelIndex());
        m_selected = 0;
    }
    // After each fill, focus goes back to the first search text.
    if (m_text0->isVisible())
        m_text0->setFocus(Qt::OtherFocusReason);
}

void RecordBrowser::search()
{
    // Only here are the widgets copied into the stored search. Text typed but not yet searched is
    // ignored when another button calls refill.
    m_searchField0 = m_field0->currentIndex();
    m_searchField1 = m_field1->currentIndex();
    m_searchConnector = m_connector->currentIndex();
    m_searchText0 = m_text0->text();
    m_searchText1 = m_text1->text();
    refill();
}

void RecordBrowser::focusGrid()
{
    m_grid->setFocus(Qt::OtherFocusReason);
}

void RecordBrowser::choose()
{
    // Choosing works only in select mode and only with a current row.
    if (!m_cmdSelect->isVisible() || !m_grid->currentIndex().isValid())
        return;
    m_chosen = gridCurrentKey(m_grid).toLongLong();
    accept();
}

bool RecordBrowser::openRecordForm(qint64 code)
{
    switch (m_kind) {
    case 1:
    case 2:
        return showLetterWindow(m_kind, code, this, false);
    case 3:
        return showCorrespondentForm(code, this);
    default:
        if (templateFormOpener)
            return templateFormOpener(code, this);
        messageBox(NotAvailable, 0, windowTitle());
        return false;
    }
}

void RecordBrowser::newRecord()
{
    if (archivedListed() || !canAdd())
        return;
    // The list is refilled only when the record form reports true. Focus returns to the grid
    // either way.
    if (openRecordForm(0))
        refill();
    focusGrid();
}

void RecordBrowser::editRecord()
{
    if (!hasRows() || archivedListed() || !canEdit())
        return;
    if (m_selected > 0 && openRecordForm(m_selected))
        refill();
    focusGrid();
}

bool RecordBrowser::deleteLetter(qint64 code)
{
    const BrowserKindInfo &k = *browserKind(m_kind);
    // Any answer other than 6 leaves the letter in place.
    if (messageBox(QStringLiteral("آيا مايل به حذف ") + QStringLiteral("نامه شماره ") + rowName(2) +
                       QStringLiteral(" هستيد؟"),
                   3, QStringLiteral("حذف")) != 6)
        return false;
    const LetterKind kind = m_kind == 1 ? LetterKind::Incoming : LetterKind::Outgoing;
    {
        // The letter and its attachment rows together; its files once that is certain.
        BusyPointer busy;
        Transaction txn(SqlContext::main(), QStringLiteral("MDL_Delete_Recordset"), Transaction::Writing);
        if (!txn.isActive() || !deleteLetterAttachmentRows(SqlContext::main(), kind, code) ||
            !execCommand(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(k.table, k.keyColumn), {code}) ||
            !txn.commit())
            return false;
    }
    removeLetterAttachmentFolder(kind, code);
    return true;
}

void RecordBrowser::deleteRecord()
{
    if (archivedListed())
        return;
    // With nothing selected the grid just gets focus, before any rights check.
    if (m_selected <= 0) {
        focusGrid();
        return;
    }
    if (!hasRows() || !canDelete())
        return;
    // This general warning comes first. For letters, deleteLetter then asks again, naming the
    // letter number.
    if (messageBox(DeleteWarning, 5, windowTitle()) != 6)
        return;
    const BrowserKindInfo &k = *browserKind(m_kind);
    const bool deleted = m_kind <= 2 ? deleteLetter(m_selected)
                                     : confirmAndDeleteRows(rowName(2), k.table,
                                                            {{k.keyColumn, SqlCondition::Equal, m_selected}});
    if (deleted)
        refill();
}

void RecordBrowser::setArchiveState(int state)
{
    // State 2 archives and state 1 re-activates, both written to the BGN column. Templates have no
    // archive state.
    if (m_kind == 4 || !canArchive())
        return;
    QPushButton *b = state == 2 ? m_cmdBGN : m_cmdActive;
    // The matching button must be visible and enabled, so archiving works only from the active
    // list and re-activating only from the archived list.
    if (!b->isVisible() || !b->isEnabled() || !hasRows() || m_selected <= 0)
        return;
    const QString verb = state == 2 ? QStringLiteral(" بايگاني ") : QStringLiteral(" فعال سازي مجدد ");
    const QString name = (m_kind <= 2 ? QStringLiteral("نامه شماره ") : QString()) + rowName(2);
    if (messageBox(QStringLiteral("آيا مايل به") + verb + name + QStringLiteral(" هستيد؟"), 2,
                   ActiveCaption) != 6) {
        focusGrid();
        return;
    }
    const BrowserKindInfo &k = *browserKind(m_kind);
    if (execCommand(QStringLiteral("UPDATE %1 SET BGN = ? WHERE %2 = ?").arg(k.table, k.keyColumn),
                    {state, m_selected}))
        refill();
    else
        focusGrid();
}

void RecordBrowser::print()
{
    if (!m_cmdPrint->isVisible() || !canReport())
        return;
    if (m_selected <= 0) {
        focusGrid();
        return;
    }
    if (!hasRows())
        return;
    if (m_kind == 2) {
        // The letter is made from a template chosen in the templates' list.
        if (!userMayBrowse(4))
            return;
        // An outgoing letter is printed through the templates list, opened with this letter as
        // printLetter and not in select mode.
        RecordBrowser templates(4, false, false, m_selected, this);
        showForm(&templates, true, false);
    } else if (m_kind == 4) {
        // In the templates list, the selected template and the letter it was opened for go to the
        // document maker.
        if (letterDocumentMaker)
            letterDocumentMaker(m_printLetter, m_selected, this);
        else
            messageBox(NotAvailable, 0, windowTitle());
    }
}

void RecordBrowser::previewList()
{
    previewGrid(m_grid, windowTitle(), true, 1);
}

void RecordBrowser::applyColumnWidths()
{
    // Each value is a share of the viewport width for columns 1 onwards. The hidden column 0 and
    // the last column get no share.
    static const QList<double> letters{0.27, 0.05, 0.07, 0.13, 0.17, 0.1, 0.09, 0.05, 0.04};
    static const QList<double> correspondents{0.12, 0.12, 0.3, 0.31, 0.06, 0.05};
    static const QList<double> templates{0.4, 0.4, 0.09, 0.07};
    const QList<double> &widths = m_kind <= 2 ? letters : m_kind == 3 ? correspondents : templates;
    const int total = m_grid->viewport()->width();
    QHeaderView *header = m_grid->horizontalHeader();
    const int columns = int(qMin<qsizetype>(widths.size(), header->count() - 1));
    // Every title whole ("رديف" and "پيوست" are wider than their share on a laptop's
    // screen): what they need beyond it comes out of the widest column.
    QList<int> sizes;
    int used = 0;
    double share = 0;
    int widest = 0;
    for (int i = 0; i < columns; ++i) {
        // Example: with a viewport of 1000 and a share of 0.05, a column gets 50, but a title that
        // needs 70 gets 70.
        sizes << qMax(header->sectionSizeHint(i + 1), int(total * widths.at(i)));
        used += sizes.last();
        share += widths.at(i);
        if (widths.at(i) > widths.at(widest))
            widest = i;
    }
    // Example: letters' shares add up to 0.97, so 970 of 1000. If titles push the used width to
    // 1010, the excess of 40 comes out of the 0.27 column: 270 becomes 230, but never less than
    // its title needs.
    const int excess = used - int(total * share);
    if (columns > 0 && excess > 0)
        sizes[widest] = qMax(header->sectionSizeHint(widest + 1), sizes.at(widest) - excess);
    for (int i = 0; i < columns; ++i)
        header->resizeSection(i + 1, sizes.at(i));
}

bool RecordBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Shift still counts as plain. Ctrl and Alt do not.
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (watched == m_text0 || watched == m_text1) {
        // Enter in an empty search text is passed on.
        if (enter && plain && !static_cast<QLineEdit *>(watched)->text().isEmpty()) {
            search();
            if (hasRows())
                focusGrid();
            return true;
        }
    } else if (watched == m_field0 || watched == m_field1 || watched == m_connector) {
        // Typing in a field list goes to the first search text; the arrows still choose.
        if (plain && (enter || (!key->text().isEmpty() && key->text().at(0).isPrint()))) {
            m_text0->setFocus(Qt::OtherFocusReason);
            return true;
        }
    } else if (watched == m_grid && enter && plain) {
        if (!hasRows())
            m_cmdNew->setFocus(Qt::OtherFocusReason);
        else if (m_cmdSelect->isVisible())
            choose();
        else
            editRecord();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool RecordBrowser::event(QEvent *e)
{
    // Session::activeForm follows whichever browser was activated last.
    if (e->type() == QEvent::WindowActivate)
        Session::activeForm = this;
    return QDialog::event(e);
}

void RecordBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Column widths need the viewport's real width, which is known only once the window is shown.
    applyColumnWidths();
    if (m_text0->isEnabled())
        m_text0->setFocus(Qt::OtherFocusReason);
}

void RecordBrowser::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    sizeSearchRow();
    applyColumnWidths();
}

void RecordBrowser::sizeSearchRow()
{
    // The lists a tenth of the width, the texts a seventh; a list never narrower than its
    // longest column title.
    const int inner = width();
    for (QComboBox *c : {m_field0, m_connector, m_field1})
        c->setFixedWidth(qMax(qMax(80, inner / 10), c->sizeHint().width()));
    for (QLineEdit *e : {m_text0, m_text1})
        e->setFixedWidth(qMax(100, inner / 7));
}

QString openRecordBrowser(int kind, bool selectable, bool showSave)
{
    // The window is modal over whichever window is active, which may be none.
    QWidget *parent = QApplication::activeWindow();
    RecordBrowser browser(kind, selectable, showSave, 0, parent);
    showForm(&browser, true, false);
    // The chosen code comes back as text. It is empty when the window was not in select mode or
    // nothing was chosen.
    return selectable && browser.chosenCode() > 0 ? QString::number(browser.chosenCode()) : QString();
}

void installRecordBrowser()
{
    // After this call, setBrowserOpener's users open this window through openRecordBrowser.
    setBrowserOpener(openRecordBrowser);
}
