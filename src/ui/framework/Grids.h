#pragma once
// Grids filled straight from a query, formatted alike, and their print preview.
//
// A grid's query lists its columns as the grid shows them from left to right: column 0 is
// the record key (the caller hides it), the last is the constant column "رديف", numbered
// 1, 2, 3 ... by the grid. In the right-to-left program the header's sections are laid out
// in that same visual order, so the row number stands at the right edge, where a Persian
// reader starts. Header texts are the query's column aliases. Rows are read as the grid
// scrolls (GridQueryModel), never all at once.

#include "SqlContext.h"

#include <QFont>
#include <QString>
#include <QVariant>
#include <QVariantList>

class GridQueryModel;
class QPrinter;
class QTableView;

// Shows `sql` (with its `values` for the "?" placeholders) in `grid`: alternating row colour
// when `alternate`; the column `amount1` as "###,###,###,##0" in blue with the table font,
// `amount2` the same in red (the same column twice: dark red; -1: none); the last
// `tableFontColumns` columns in the table font; the header of the row-number column grey,
// and with `greyLast` the whole column; read on the connection of `ctx`. False when the
// query cannot be opened (already reported); the grid then keeps what it showed.
bool fillGrid(QTableView *grid, const QString &sql, const QVariantList &values, bool alternate, int amount1,
              int amount2, int tableFontColumns, bool greyLast, const SqlContext &ctx = SqlContext::main());

// The print preview of `grid` after the report right: header Session::companyName and the caption
// (the grid's window's caption when empty), footer "صفحه [page] از [pages]" and
// Session::companyAddress; `orientation` 1 landscape, otherwise portrait; `transparent` prints no
// backgrounds.
void previewGrid(QTableView *grid, const QString &caption, bool transparent, int orientation);

// The same pages printed straight to `printer` (a PDF file included): the number of pages
// printed, -1 when the printer cannot be painted on.
int printGrid(QTableView *grid, QPrinter *printer, const QString &caption, bool transparent, int orientation);

// What later windows read from a filled grid.
GridQueryModel *gridModel(QTableView *grid);
// Rows known so far (the query's total once the grid has scrolled past its first window).
int loadedGridRows(QTableView *grid);
// The text a cell shows; empty outside the rows.
QString gridCellText(QTableView *grid, int row, int column);
// The key (column 0) of the current row; invalid when no row is current.
QVariant gridCurrentKey(QTableView *grid);
// Makes `row` current and selected, scrolled into view; false outside the rows.
bool selectGridRow(QTableView *grid, int row);

// The table font "H_Traffic" (the program's font where it is missing) at the grid's size.
QFont gridTableFont(const QTableView *grid);
