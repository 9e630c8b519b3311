/*
 * Shows a query in a QTableView through a GridQueryModel, and prints or previews such a grid.
 * fillGrid turns its arguments into the model's Format, creates a model only the first time a grid
 * is filled and reuses it later through setQuery, and sets up the view once. It applies the
 * palette and the right-to-left section order again on every fill. The cell, key and selection
 * helpers go through that model, falling back to the plain model interface, and preview and
 * printing share one settings builder.
 */
#include "Grids.h"

#include "ErrorReporter.h"
#include "GridPrint.h"
#include "GridPrintPreview.h"
#include "GridQueryModel.h"
#include "Rights.h"
#include "Session.h"
#include "UiHooks.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

namespace {

// The view moves to the last row it knows of; before Ctrl+End it learns them all, so that one
// press reaches the last row of the list.
class EndKeyLearnsRows : public QObject
{
public:
    using QObject::QObject;

protected:
    // Installed on the grid itself; on Ctrl+End it calls fetchAll before the view sees the key, so
    // the view's move to the end already counts every row of the list.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::MoveToEndOfDocument) ||
                (key->key() == Qt::Key_End && (key->modifiers() & Qt::ControlModifier)))
                if (GridQueryModel *model = gridModel(qobject_cast<QTableView *>(watched)))
                    model->fetchAll();
        }
        // The base result lets the key press go on to the view, which then does the move itself.
        return QObject::eventFilter(watched, event);
    }
};

const QColor AlternateRow(255, 255, 241);

// The fallback is the base font's own family, listed after `family`; size, weight and style come
// from `base`.
QFont withFallback(const QString &family, const QFont &base)
{
    QFont f = base;
    f.setFamilies({family, base.family()});
    return f;
}

GridPrint::Settings printSettings(QTableView *grid, const QString &caption, bool transparent, int orientation)
{
    GridPrint::Settings s;
    s.documentName = QStringLiteral("Pelmor Print");
    s.header = Session::companyName;
    s.caption = caption;
    s.footer = QStringLiteral("صفحه [page] از [pages]");
    s.footerNote = Session::companyAddress;
    s.font = withFallback(QStringLiteral("Traffic"), grid->font());
    s.font.setBold(true);
    s.transparent = transparent;
    // Only 1 gives landscape; 0 and every other value print portrait.
    s.orientation = orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    return s;
}

QString captionFor(QTableView *grid, const QString &caption)
{
    return caption.isEmpty() ? formCaption(grid->window()) : caption;
}

} // namespace

QFont gridTableFont(const QTableView *grid)
{
    return withFallback(QStringLiteral("H_Traffic"), grid->font());
}

GridQueryModel *gridModel(QTableView *grid)
{
    return grid ? qobject_cast<GridQueryModel *>(grid->model()) : nullptr;
}

bool fillGrid(QTableView *grid, const QString &sql, const QVariantList &values, bool alternate, int amount1,
              int amount2, int tableFontColumns, bool greyLast, const SqlContext &ctx)
{
    if (!grid)
        return false;
    BusyPointer busy;
    GridQueryModel::Format format;
    format.amount1 = amount1;
    format.amount2 = amount2;
    // A negative count is treated as no table-font columns.
    format.tableFontColumns = qMax(0, tableFontColumns);
    format.greyLast = greyLast;
    format.tableFont = gridTableFont(grid);

    GridQueryModel *model = gridModel(grid);
    // A model created here belongs to the grid. If the query fails it is deleted, so the grid
    // keeps whatever model it had before.
    const bool fresh = !model;
    if (fresh)
        model = new GridQueryModel(grid);
    if (!model->setQuery(sql, values, format, ctx)) {
        if (fresh)
            delete model;
        return false;
    }
    if (fresh) {
        // One model for the grid's life: its selection model, and whoever follows it, stay.
        QItemSelectionModel *old = grid->selectionModel();
        grid->setModel(model);
        // setModel does not delete the selection model it replaces, so the old one is deleted
        // here.
        delete old;
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setTabKeyNavigation(false);
        grid->setWordWrap(false);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Every row gets the same fixed height, the font's height plus 8 pixels.
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
        grid->horizontalHeader()->setHighlightSections(false);
        grid->installEventFilter(new EndKeyLearnsRows(grid));
    }

    QPalette palette = grid->palette();
    palette.setColor(QPalette::AlternateBase, AlternateRow);
    grid->setPalette(palette);
    grid->setAlternatingRowColors(alternate);

    // The query's columns run left to right as shown; a right-to-left header starts at the
    // right, so its sections are laid out in reverse.
    QHeaderView *header = grid->horizontalHeader();
    // Each logical section is placed at its mirrored visual position, so a second fill finds the
    // order already right and keeps it. For example, with n = 3, logical 2 goes to visual 0,
    // logical 1 to visual 1 and logical 0 to visual 2.
    if (grid->layoutDirection() == Qt::RightToLeft) {
        const int n = header->count();
        for (int i = 0; i < n; ++i)
            header->moveSection(header->visualIndex(n - 1 - i), i);
    }
    return true;
}

int loadedGridRows(QTableView *grid)
{
    return grid && grid->model() ? grid->model()->rowCount() : 0;
}

QString gridCellText(QTableView *grid, int row, int column)
{
    if (GridQueryModel *model = gridModel(grid))
        return model->text(row, column);
    if (!grid || !grid->model())
        return {};
    return grid->model()->index(row, column).data().toString();
}

QVariant gridCurrentKey(QTableView *grid)
{
    if (!grid || !grid->model() || !grid->currentIndex().isValid())
        return {};
    // EditRole reads the key as stored, not as text formatted for display.
    return grid->model()->index(grid->currentIndex().row(), 0).data(Qt::EditRole);
}

bool selectGridRow(QTableView *grid, int row)
{
    // The bound is the rows loaded so far, not necessarily the query's total.
    if (!grid || !grid->model() || row < 0 || row >= grid->model()->rowCount())
        return false;
    // The first column the reader sees, not the hidden key.
    const QHeaderView *header = grid->horizontalHeader();
    int column = 0;
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v))) {
            column = header->logicalIndex(v);
            break;
        }
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->scrollTo(index);
    return true;
}

void previewGrid(QTableView *grid, const QString &caption, bool transparent, int orientation)
{
    // Without the report right nothing opens and nothing is reported.
    if (!grid || !canReport())
        return;
    const QString title = captionFor(grid, caption);
    // Printing to a PDF file needs no printer, so the preview opens on every machine.
    GridPrintPreview preview(grid, printSettings(grid, title, transparent, orientation), grid->window());
    preview.setWindowTitle(QStringLiteral("پيش نمايش چاپ ") + title);
    preview.exec();
}

int printGrid(QTableView *grid, QPrinter *printer, const QString &caption, bool transparent, int orientation)
{
    // A missing grid or printer gets the same -1 as a printer that cannot be painted on.
    if (!grid || !printer)
        return -1;
    BusyPointer busy;
    GridPrint print(grid, printSettings(grid, captionFor(grid, caption), transparent, orientation));
    return print.print(printer);
}
