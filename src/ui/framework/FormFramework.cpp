/*
 * Helpers for forms that name their controls in arrays such as TxT_0, TxT_1 or Z_Date_0.
 * controlArray and namedControl find these controls by name within the form's own window and
 * outside composite fields; toggleEditState, clearFields and fieldValues walk fixed lists of array
 * prefixes over them. The rest builds standard buttons, boxes, labels and the MSH grid, opens
 * forms, file choosers and the registered browser and chart openers, and installs focus
 * highlighting and a digit filter on edit boxes. Each installer looks for a named child object
 * first, so installing twice adds nothing.
 */
#include "FormFramework.h"

#include "FormKeys.h"
#include "InputLanguage.h"
#include "Notice.h"
#include "Rights.h"
#include "Session.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTextEdit>
#include <algorithm>

namespace {

// Set by setBrowserOpener and setChartOpener; while one is null, showBrowser returns an empty
// string and showChart does nothing.
BrowserOpener browserOpener = nullptr;
ChartOpener chartOpener = nullptr;

// Controls that toggleEditState flips between enabled and disabled: single controls found by their
// exact name, and arrays found by prefix and index.
const char *const toggledSingles[] = {"cmdEdit",  "cmdNew",   "cmdSave", "cmdDelete",  "cmdCancel", "cmdExit",
                                      "cmdPrint", "cmdSEdit", "cmdSNew", "cmdSDelete", "MSH"};
const char *const toggledArrays[] = {"TxT",      "Z_Date",  "Combox",   "CheBox", "ChBox", "PicI",
                                     "FrameMNU", "Z_Price", "Z_Select", "Z_SH",   "Z_Add", "Z_Meli"};
// Fields made of inner boxes: whatever names those boxes carry belong to the field.
const char *const compositeFields[] = {"Z_Date", "Z_Select", "Z_SH", "Z_Add", "Z_Price", "Z_Meli"};

// True when any ancestor of w below the form is named like an indexed composite field, such as
// Z_Date_0 (prefix, underscore, then a digit). This keeps a field's inner boxes named TxT_1 from
// counting as the form's own. The walk stops at the form, so the form's own name never counts.
bool insideCompositeField(QWidget *w, QWidget *form)
{
    for (QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
        const QString n = p->objectName();
        for (const char *c : compositeFields) {
            const QLatin1String prefix(c);
            if (n.size() > prefix.size() + 1 && n.startsWith(prefix) &&
                n.at(prefix.size()) == QLatin1Char('_') && n.at(prefix.size() + 1).isDigit())
                return true;
        }
    }
    return false;
}

// The arrays that clearFields resets; ChBox and FrameMNU are flipped by toggleEditState but never
// cleared.
const char *const clearedArrays[] = {"TxT",     "Z_Date",   "Combox", "CheBox", "PicI",
                                     "Z_Price", "Z_Select", "Z_SH",   "Z_Add",  "Z_Meli"};

// The explicit state of the control, not the one inherited from a disabled frame, so that a
// box inside FrameMNU flips back to exactly what it was.
void flip(QWidget *w)
{
    // Example: a box disabled on its own carries WA_Disabled and becomes enabled; a box greyed
    // only by its frame lacks it and becomes explicitly disabled.
    w->setEnabled(w->testAttribute(Qt::WA_Disabled));
}

// Empties one control according to its array: dates return to today's date, combos to no
// selection, check boxes to unchecked, and pictures to none along with their tooltip. Other arrays
// get their own clear slot, called directly if they have one.
void clearControl(const QString &array, QWidget *w)
{
    if (array == QLatin1String("TxT")) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            t->clear();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            p->clear();
        else
            w->setProperty("text", QString());
    } else if (array == QLatin1String("Z_Date")) {
        w->setProperty("Text", Session::today);
    } else if (array == QLatin1String("Combox")) {
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            // Index -1 leaves no item selected; an editable combo still shows its typed text, so
            // that text is cleared separately.
            c->setCurrentIndex(-1);
            if (c->isEditable())
                c->clearEditText();
        }
    } else if (array == QLatin1String("CheBox")) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setChecked(false);
    } else if (array == QLatin1String("PicI")) {
        if (auto *l = qobject_cast<QLabel *>(w))
            l->clear();
        else
            w->setProperty("picture", QVariant());
        w->setToolTip(QString());
    } else if (array == QLatin1String("Z_Price") || array == QLatin1String("Z_Meli")) {
        w->setProperty("Text", QString());
    } else {
        QMetaObject::invokeMethod(w, "clear", Qt::DirectConnection);
    }
}

class Highlighter : public QObject
{
public:
    // Parented to the box, so it is deleted along with it; the object name lets
    // installFocusHighlight find it.
    Highlighter(QWidget *box, bool bold) : QObject(box), m_bold(bold)
    {
        setObjectName(QStringLiteral("velorHighlighter"));
        box->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::FocusIn)
            highlightFocusedBox(w, m_bold);
        else if (event->type() == QEvent::FocusOut)
            unhighlightBox(w);
        // Never consumes the event, so the box still runs its own focus handling.
        return false;
    }

private:
    bool m_bold;
};

class DigitFilter : public QObject
{
public:
    explicit DigitFilter(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        setObjectName(QStringLiteral("velorDigitFilter"));
        edit->installEventFilter(this);
        // Pasted or dropped text arrives without key events; the edit keeps what is left.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
            const QString digits = digitsOnly(text);
            if (digits != text) {
                // The cursor moves left by the number of characters removed, and never below 0:
                // 'a12b' with the cursor at 4 becomes '12' with the cursor at 2.
                const int cursor = m_edit->cursorPosition() - int(text.size() - digits.size());
                m_edit->setText(digits);
                m_edit->setCursorPosition(std::max(0, cursor));
            }
        });
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        // Only a single typed character without Ctrl or Alt is filtered, so shortcuts and editing
        // keys pass through untouched.
        if (k->text().size() != 1 || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        QChar c = k->text().at(0);
        // Control characters such as backspace (8) and tab pass through as well.
        if (c.unicode() <= 26 || c.category() == QChar::Other_Control)
            return false;
        // Three outcomes: a refused character is swallowed; a Persian or Arabic-Indic digit is
        // swallowed and its Latin digit inserted in its place; a Latin digit reaches the edit
        // unchanged.
        filterDigitKey(c);
        if (c.isNull())
            return true;
        if (c != k->text().at(0)) {
            m_edit->insert(QString(c));
            return true;
        }
        return false;
    }

private:
    QLineEdit *m_edit;
};

} // namespace

// Returns the widgets named prefix_index, sorted by index as a number: TxT_2, TxT_0 and TxT_10
// come back as TxT_0, TxT_2, TxT_10. Names whose suffix is not a non-negative whole number, such
// as TxT_a, are left out, as are controls in another window or inside a composite field. Two
// controls with the same index are both kept, in no fixed order. A null form gives an empty list.
QList<QWidget *> controlArray(QWidget *form, const QString &name)
{
    QList<QPair<int, QWidget *>> found;
    if (!form)
        return {};
    const QString prefix = name + QLatin1Char('_');
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QString n = w->objectName();
        if (!n.startsWith(prefix))
            continue;
        bool ok = false;
        const int index = QStringView(n).mid(prefix.size()).toInt(&ok);
        // A picker or a question open over the form is another window, with names of its own.
        if (ok && index >= 0 && w->window() == form->window() && !insideCompositeField(w, form))
            found.append({index, w});
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QWidget *> out;
    for (const auto &p : found)
        out << p.second;
    return out;
}

// The first descendant with exactly this name that lies in the form's own window and outside any
// composite field, or null if there is none.
QWidget *namedControl(QWidget *form, const QString &name)
{
    if (!form)
        return nullptr;
    for (QWidget *w : form->findChildren<QWidget *>(name))
        if (w->window() == form->window() && !insideCompositeField(w, form))
            return w;
    return nullptr;
}

// Flips every listed control between enabled and disabled, so two calls restore the explicit
// states they started from. It then moves the cancel role and focuses TxT_0 if that box is now
// enabled.
void toggleEditState(QWidget *form)
{
    if (!form)
        return;
    for (const char *n : toggledSingles)
        if (QWidget *w = namedControl(form, QLatin1String(n)))
            flip(w);
    for (const char *a : toggledArrays)
        for (QWidget *w : controlArray(form, QLatin1String(a)))
            flip(w);

    QWidget *cancel = namedControl(form, QStringLiteral("cmdCancel"));
    QWidget *exit = namedControl(form, QStringLiteral("cmdExit"));
    // The cancel role alternates: cmdCancel gets it unless it already holds it, and then it goes
    // back to cmdExit. A form without cmdCancel always gives it to cmdExit.
    if (cancel && cancelRole(form) != cancel)
        setCancelRole(form, cancel);
    else if (exit)
        setCancelRole(form, exit);

    const QList<QWidget *> boxes = controlArray(form, QStringLiteral("TxT"));
    // Only a first box actually named TxT_0 takes focus; a form whose boxes start at TxT_1 gets no
    // focus move.
    if (!boxes.isEmpty() && boxes.first()->objectName() == QLatin1String("TxT_0") &&
        boxes.first()->isEnabled())
        boxes.first()->setFocus(Qt::OtherFocusReason);
}

// Resets every control of the cleared arrays through clearControl; a null form does nothing.
void clearFields(QWidget *form)
{
    if (!form)
        return;
    for (const char *a : clearedArrays) {
        const QString array = QLatin1String(a);
        for (QWidget *w : controlArray(form, array))
            clearControl(array, w);
    }
}

// Returns one string per control, prefixed with its array name, in array order and then index
// order; two snapshots differ when the value of any listed control differs. Pictures give their
// pixmap cache key, combos give index|text, buttons give 1 or 0, Z_Price gives its price, and
// other widgets give their Text, id and freeText properties, each followed by '|'.
QStringList fieldValues(QWidget *form)
{
    QStringList values;
    if (!form)
        return values;
    static const char *const arrays[] = {"TxT",     "Z_Date",   "Combox", "CheBox", "ChBox", "PicI",
                                         "Z_Price", "Z_Select", "Z_SH",   "Z_Add",  "Z_Meli"};
    for (const char *a : arrays) {
        const QString array = QLatin1String(a);
        for (QWidget *w : controlArray(form, array)) {
            QString v;
            if (auto *e = qobject_cast<QLineEdit *>(w))
                v = e->text();
            else if (auto *t = qobject_cast<QTextEdit *>(w))
                v = t->toPlainText();
            else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
                v = p->toPlainText();
            else if (auto *c = qobject_cast<QComboBox *>(w))
                v = QString::number(c->currentIndex()) + QLatin1Char('|') + c->currentText();
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                v = b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            else if (auto *l = qobject_cast<QLabel *>(w))
                v = QString::number(l->pixmap().cacheKey());
            else if (array == QLatin1String("Z_Price"))
                v = w->property("price").toString();
            else
                for (const char *property : {"Text", "id", "freeText"})
                    v += w->property(property).toString() + QLatin1Char('|');
            // Example: a checked CheBox_0 gives 'CheBox_1'; the index is not included, so only
            // position tells controls apart.
            values << array + QLatin1Char('_') + v;
        }
    }
    return values;
}

// Returns false for a null form, or when rights are checked and the user may not open a form of
// this name. Otherwise it sends notice 1 with the window title and shows the form. Only a QDialog
// runs its own event loop here; any other modal form is made application-modal and the call
// returns at once.
bool showForm(QWidget *form, bool modal, bool checkRights)
{
    if (!form)
        return false;
    if (checkRights && !userMayOpen(form->objectName()))
        return false;
    sendNotice(1, form->windowTitle());
    auto *dialog = qobject_cast<QDialog *>(form);
    if (modal && dialog) {
        dialog->exec();
    } else {
        if (modal)
            form->setWindowModality(Qt::ApplicationModal);
        form->show();
    }
    // The shortcut bar takes the keys again once start-up is over (the login is not).
    if (!Session::today.isEmpty())
        if (auto *main = qobject_cast<QWidget *>(Session::mainForm.data()))
            if (QWidget *bar = main->findChild<QWidget *>(QStringLiteral("MDI_SCT_0")))
                bar->setFocus(Qt::OtherFocusReason);
    return true;
}

// A form that refuses to close is brought back to the front with focus.
void closeForm(QWidget *form)
{
    if (!form)
        return;
    if (!form->close()) {
        form->activateWindow();
        form->setFocus(Qt::OtherFocusReason);
    }
}

// Records the form as active, then sets focus in turn: first the form's last focused widget, then
// the given control if it is enabled, last the MSH grid if it is enabled and has rows. A non-empty
// grid therefore wins over both.
void activateForm(QWidget *form, QWidget *control)
{
    if (!form)
        return;
    Session::activeForm = form;
    if (QWidget *last = form->focusWidget())
        last->setFocus(Qt::OtherFocusReason);
    if (control && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
    if (auto *grid = qobject_cast<QAbstractItemView *>(namedControl(form, QStringLiteral("MSH"))))
        if (grid->model() && grid->model()->rowCount() > 0 && grid->isEnabled())
            grid->setFocus(Qt::OtherFocusReason);
}

// Starts in folder plus name, adding a slash only when the folder does not already end in one:
// 'C:\docs' and 'a.txt' give 'C:\docs/a.txt', and an empty folder gives just 'a.txt'. The keyboard
// switches to layout 2 for the dialog and back afterwards. Returns an empty string on cancel.
QString chooseFileToOpen(QWidget *parent, const QString &name, const QString &filter, const QString &title,
                         const QString &folder)
{
    const QString caption = title.isEmpty() ? ProgramTitle : title;
    QString start = folder;
    if (!start.isEmpty() && !name.isEmpty() && !start.endsWith(QLatin1Char('/')) &&
        !start.endsWith(QLatin1Char('\\')))
        start += QLatin1Char('/');
    start += name;
    // File names are Latin more often than not.
    const int layout = InputLanguage::instance().layout();
    setKeyboardLayout(2);
    // The list of patterns is Latin inside a Persian caption, which no bidirectional order
    // shows as written: the filter list names the kind of file only.
    const QString chosen =
        QFileDialog::getOpenFileName(parent, caption, start, filter, nullptr,
                                     QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    setKeyboardLayout(layout);
    return chosen;
}

// Runs a non-native open dialog with an added picture preview, switching keyboard layouts as
// chooseFileToOpen does. Returns the first selected file, or an empty string on cancel.
QString chooseImageFile(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    QFileDialog dialog(parent, title.isEmpty() ? ProgramTitle : title, folder, filter);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A scanned page and a photograph look alike by name: the clerk sees the picture first.
    auto *preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("imagePreview"));
    preview->setFixedSize(220, 280);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    // When the dialog's layout is a grid, the preview takes a new last column spanning every row;
    // otherwise the preview is not placed.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString &path) {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Scaled while decoding: a 200 dpi page is far larger than the preview.
        if (size.isValid())
            reader.setScaledSize(size.scaled(preview->size(), Qt::KeepAspectRatio));
        // A folder or a missing path clears the preview, and so does a file that cannot be
        // decoded, since it gives a null image.
        const QImage image = QFileInfo(path).isFile() ? reader.read() : QImage();
        preview->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    });
    const int layout = InputLanguage::instance().layout();
    setKeyboardLayout(2);
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    setKeyboardLayout(layout);
    return chosen ? dialog.selectedFiles().constFirst() : QString();
}

void setBrowserOpener(BrowserOpener opener)
{
    browserOpener = opener;
}

bool hasBrowserOpener()
{
    return browserOpener != nullptr;
}

// Returns the opener's choice only when selectable is true. Nothing opens without browse rights
// for this kind or without a registered opener.
QString showBrowser(int kind, bool selectable, bool showSave)
{
    if (!userMayBrowse(kind) || !browserOpener)
        return QString();
    const QString chosen = browserOpener(kind, selectable, showSave);
    return selectable ? chosen : QString();
}

void setChartOpener(ChartOpener opener)
{
    chartOpener = opener;
}

// Nothing is shown without report rights or a registered opener.
void showChart(int kind, const QString &text)
{
    if (!canReport())
        return;
    if (chartOpener)
        chartOpener(kind, text);
}

// Builds one equality condition on the column for each part of the text; an empty delimiter keeps
// the whole text as one part, and empty text gives no conditions. With numeric set, each part
// becomes its leading number: '12abc' gives 12.0, ' -3.5x' gives -3.5, and 'abc' or an empty part
// gives 0.0.
SqlConditions splitConditions(const QString &text, const QString &delimiter, const QString &column,
                              bool numeric)
{
    if (text.isEmpty())
        return {};
    const QStringList parts = delimiter.isEmpty() ? QStringList{text} : text.split(delimiter);
    SqlConditions conditions;
    for (const QString &part : parts) {
        QVariant value = part;
        if (numeric) {
            // Val(): the leading number of the text, 0 when there is none.
            static const QRegularExpression lead(QStringLiteral("^\\s*[-+]?\\d*\\.?\\d+"));
            const auto m = lead.match(part);
            value = m.hasMatch() ? m.captured().trimmed().toDouble() : 0.0;
        }
        conditions.append({column, SqlCondition::Equal, value});
    }
    return conditions;
}

QString labelText(const QString &caption)
{
    if (!caption.startsWith(QLatin1Char(':')))
        return caption;
    // A caption starting with ':' is wrapped in a left-to-right isolate, so the colon stays where
    // it is written inside a right-to-left form.
    return QChar(0x2066) + caption + QChar(0x2069); // left-to-right isolate
}

// Creates a button on the form named name, with its standard caption when the name is in the table
// and an empty caption otherwise. cmdSave and cmdCancel start disabled, so the first
// toggleEditState enables them.
QPushButton *standardButton(QWidget *form, const char *name)
{
    static const struct
    {
        const char *name;
        const char *caption;
    } captions[] = {{"cmdNew", "جديد"},   {"cmdEdit", "اصلاح"},    {"cmdSave", "ذخيره"},
                    {"cmdDelete", "حذف"}, {"cmdCancel", "انصراف"}, {"cmdExit", "خروج"},
                    {"cmdPrint", "چاپ"},  {"cmdSelect", "انتخاب"}};
    QString caption;
    for (const auto &c : captions)
        if (qstrcmp(c.name, name) == 0)
            caption = QString::fromUtf8(c.caption);
    auto *b = new QPushButton(caption, form);
    b->setObjectName(QLatin1String(name));
    b->setEnabled(qstrcmp(name, "cmdSave") != 0 && qstrcmp(name, "cmdCancel") != 0);
    return b;
}

QHBoxLayout *commandButtonRow(QWidget *form, std::initializer_list<const char *> names)
{
    auto *row = new QHBoxLayout;
    for (const char *name : names) {
        // The stretch before cmdExit pushes it, and every button after it, to the far end.
        if (qstrcmp(name, "cmdExit") == 0)
            row->addStretch();
        row->addWidget(standardButton(form, name));
    }
    return row;
}

QPushButton *dialogButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(true);
    b->setMinimumWidth(88);
    return b;
}

QHBoxLayout *dialogButtonRow(QWidget *dialog, std::initializer_list<const char *> names)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (const char *name : names) {
        QPushButton *b = standardButton(dialog, name);
        // In a dialog every button starts enabled, cmdSave and cmdCancel included.
        b->setEnabled(true);
        row->addWidget(b);
    }
    return row;
}

QLineEdit *textBox(QWidget *form, int index, int maxLength)
{
    auto *e = new QLineEdit(form);
    e->setObjectName(QStringLiteral("TxT_%1").arg(index));
    e->setMaxLength(maxLength);
    // Starts disabled, so toggleEditState enables it when editing begins.
    e->setEnabled(false);
    return e;
}

QLabel *fieldLabel(const QString &caption, QWidget *buddy, QWidget *parent)
{
    auto *l = new QLabel(labelText(caption), parent);
    l->setBuddy(buddy);
    // The trailing edge: the caption stands close to its box.
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QTableView *listGrid(QWidget *form, QAbstractItemModel *model)
{
    auto *grid = new QTableView(form);
    grid->setObjectName(QStringLiteral("MSH"));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // Qt's own minimum is the font's widest glyph: an Arabic-script ligature near 100 pixels.
    grid->horizontalHeader()->setMinimumSectionSize(24);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Selects all the text of a line edit and replaces the box's whole style sheet with a pale
// background rule for its class name, adding bold when asked.
void highlightFocusedBox(QWidget *textBox, bool bold)
{
    if (!textBox)
        return;
    if (auto *e = qobject_cast<QLineEdit *>(textBox))
        e->selectAll();
    const QString cls = QString::fromLatin1(textBox->metaObject()->className());
    textBox->setStyleSheet(cls + QStringLiteral("{background-color: rgb(245, 254, 211);%1}")
                                     .arg(bold ? QStringLiteral(" font-weight: bold;") : QString()));
}

void unhighlightBox(QWidget *textBox)
{
    if (!textBox)
        return;
    // This also replaces the whole style sheet that highlightFocusedBox set.
    const QString cls = QString::fromLatin1(textBox->metaObject()->className());
    // White only while enabled: a locked box keeps the skin's disabled look.
    textBox->setStyleSheet(cls + QStringLiteral(":enabled{background-color: white; font-weight: normal;}"));
}

// At most one highlighter per box: a direct child named velorHighlighter means one is already
// installed.
void installFocusHighlight(QWidget *textBox, bool bold)
{
    if (textBox &&
        !textBox->findChild<QObject *>(QStringLiteral("velorHighlighter"), Qt::FindDirectChildrenOnly))
        new Highlighter(textBox, bold);
}

// Leaves control codes up to 26 and Latin digits as they are, and turns Persian and Arabic-Indic
// digits into the Latin digit of the same value. Anything else becomes a null character, meaning
// refused. Example: U+06F5 gives '5', since 0x06F5 - 0x06F0 is 5.
void filterDigitKey(QChar &keyChar)
{
    const char16_t u = keyChar.unicode();
    if (u <= 26)
        return;
    if (u >= u'0' && u <= u'9')
        return;
    if (u >= 0x06F0 && u <= 0x06F9) { // Persian
        keyChar = QChar(u'0' + (u - 0x06F0));
        return;
    }
    if (u >= 0x0660 && u <= 0x0669) { // Arabic-Indic
        keyChar = QChar(u'0' + (u - 0x0660));
        return;
    }
    keyChar = QChar();
}

// Keeps Latin digits and converts the other two digit sets; here control codes up to 26 are
// dropped too. Example: U+06F1, U+06F2, '-', '3' gives '123'.
QString digitsOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() <= 26)
            continue;
        filterDigitKey(c);
        if (!c.isNull())
            out += c;
    }
    return out;
}

// Does nothing for a widget that is not a QLineEdit or that already has a digit filter.
void makeDigitsOnly(QWidget *lineEdit)
{
    auto *e = qobject_cast<QLineEdit *>(lineEdit);
    if (e && !e->findChild<QObject *>(QStringLiteral("velorDigitFilter"), Qt::FindDirectChildrenOnly))
        new DigitFilter(e);
}
