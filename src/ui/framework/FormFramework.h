#pragma once
// What every data window shares: browse and edit modes switched by the names its controls
// carry, the opener and closer of windows, and the small helpers the windows call.
//
// Recognised objectNames (a name a form lacks is skipped): the single controls cmdNew,
// cmdEdit, cmdSave, cmdDelete, cmdCancel, cmdExit, cmdPrint, cmdSNew, cmdSEdit, cmdSDelete,
// MSH; and the arrays NAME_0, NAME_1, ... of TxT, SolarDateEdit, Combox, CheBox, ChBox, PicI,
// FrameMNU, AmountEdit, TableLookupField, RecordLookupField, AddressField, NationalIdEdit (gaps in the
// numbering are allowed).

#include "SqlCondition.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QWidget>
#include <initializer_list>

class QDialog;
class QPushButton;

// The array elements NAME_0, NAME_1, ... of a form, in index order.
QList<QWidget *> controlArray(QWidget *form, const QString &name);
// A single control, or nullptr.
QWidget *namedControl(QWidget *form, const QString &name);

// Flips the enabled state of every recognised control, moves the cancel role between
// cmdCancel and cmdExit, and focuses TxT_0 when it is enabled.
void toggleEditState(QWidget *form);

// Empties the fields: texts empty, dates today, lists without selection, boxes unticked,
// pictures removed, lookup fields cleared (their clear slot).
void clearFields(QWidget *form);

// What the recognised fields hold, one text per field, for telling whether an edit changed
// anything. An amount counts by its value, not by its grouping.
QStringList fieldValues(QWidget *form);

// Rights check of the form's objectName (when asked), notice 1 with its caption, then
// shown (modally: exec). False when refused.
bool showForm(QWidget *form, bool modal = true, bool checkRights = true);

// Closes the form; a form that refuses to close gets the focus instead.
void closeForm(QWidget *form);

// Session::activeForm := form; the focus back to the control that had it, then to `control`, then
// to the grid MSH when it has rows.
void activateForm(QWidget *form, QWidget *control = nullptr);

// The printer dialog PrinterDialog: true when the user chose to print; `title` in and out.
bool askPrinter(QWidget *form, QString &title);

// An Open file dialog; empty when cancelled. An empty title means the program's title.
QString chooseFileToOpen(QWidget *parent, const QString &name, const QString &filter, const QString &title,
                         const QString &folder);

// The picture chooser: an Open dialog for image files with a preview of the selected file;
// the chosen path, empty when cancelled.
QString chooseImageFile(QWidget *parent, const QString &title, const QString &folder, const QString &filter);

// The record browser of `kind` (1 incoming, 2 outgoing, 3 correspondents, 4 templates);
// the chosen code when selectable, otherwise empty. Until the browser is installed it
// opens nothing and returns empty.
using BrowserOpener = QString (*)(int kind, bool selectable, bool showSave);
void setBrowserOpener(BrowserOpener opener);
bool hasBrowserOpener();
QString showBrowser(int kind, bool selectable, bool showSave);

// The chart window with the request kind/text (after the report right).
using ChartOpener = void (*)(int kind, const QString &text);
void setChartOpener(ChartOpener opener);
void showChart(int kind, const QString &text);

// Splits `text` at `delimiter` into one condition "column = part" per part (the part a
// number when `numeric`), for the caller to join (SqlJoin::Any: any part matches). An empty
// text gives no conditions.
SqlConditions splitConditions(const QString &text, const QString &delimiter, const QString &column,
                              bool numeric);

// A field caption as designed (":كد", the colon next to the box): shown left to right as a
// whole, so that the colon stays on the box's side of the words in a right-to-left window.
QString labelText(const QString &caption);

// Builders of the recognised controls, in their designed (browse) state.
// A standard command button by name (cmdNew "جديد", cmdEdit "اصلاح", cmdSave "ذخيره",
// cmdDelete "حذف", cmdCancel "انصراف", cmdExit "خروج", cmdPrint "چاپ", cmdSelect "انتخاب"),
// disabled when it is cmdSave or cmdCancel.
QPushButton *standardButton(QWidget *form, const char *name);
// The row of standard command buttons of a record form, in this order from the leading edge,
// with cmdExit (when named) set apart at the trailing edge.
class QHBoxLayout;
QHBoxLayout *commandButtonRow(QWidget *form, std::initializer_list<const char *> names);
// A command button of a small dialog (a question, the printer, the login): Enter presses it
// while it has the focus, and every button of the row has the same width.
QPushButton *dialogButton(const char *name, const QString &caption, QWidget *parent = nullptr);
// The buttons of a dialog that is editing from the start (Save enabled), side by side at
// the trailing edge.
QHBoxLayout *dialogButtonRow(QWidget *dialog, std::initializer_list<const char *> names);
// The text box TxT_<index>, disabled, at most `maxLength` characters.
class QLineEdit;
QLineEdit *textBox(QWidget *form, int index, int maxLength);
// A field caption (labelText) beside `buddy`.
class QLabel;
QLabel *fieldLabel(const QString &caption, QWidget *buddy, QWidget *parent);

// The grid MSH of a list form over `model`: whole rows chosen one at a time, read-only,
// without row headers, the last column stretched.
class QAbstractItemModel;
class QTableView;
QTableView *listGrid(QWidget *form, QAbstractItemModel *model);

// Focus highlight of text boxes: background RGB(245,254,211), optionally bold; white and
// normal again when the focus leaves.
void highlightFocusedBox(QWidget *textBox, bool bold);
void unhighlightBox(QWidget *textBox);
// Installs both on a text box for its whole life.
void installFocusHighlight(QWidget *textBox, bool bold);

// A digits-only filter for a key character: Persian and Arabic-Indic digits become Latin
// digits, other printable characters become 0 (refused), control characters pass.
void filterDigitKey(QChar &keyChar);
// The same filter for pasted or set text: keeps the digits only (as Latin digits).
QString digitsOnly(const QString &text);

// Makes a line edit digits-only for typing and pasting alike.
void makeDigitsOnly(QWidget *lineEdit);
