/*
 * Builds the letter-report filter dialog for its kind from letterKindInfo: one row per filter
 * attribute, with a check box and a "from" and "to" field whose widget type follows the row's
 * kind, then three lists and the action buttons. Each row's check box enables or disables the
 * row's other parts. Enter, or a field's entryDone signal, moves the focus from the box to "from",
 * then to "to", then to the next row, and after the last row through the lists to the confirm
 * button. Each action first turns the rows into a LetterFilter through currentFilter, which passes
 * the raw texts to buildLetterFilter and shows its error. Only when that succeeds does it run the
 * report, the statistics window or the SMS view.
 */
#include "ReportFilterForm.h"

#include "DataAccess.h"
#include "FormFramework.h"
#include "RecordLookupField.h"
#include "ReportRunner.h"
#include "Rights.h"
#include "Session.h"
#include "Skins.h"
#include "SolarDateEdit.h"
#include "StatisticsWindow.h"
#include "TableLookupField.h"
#include "UiHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Put into each date row's "from" box when the form opens; the matching "to" box gets
// Session::today.
const QString FirstDate = QStringLiteral("1388/01/01");

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = dialogButton(name, text, parent);
    return b;
}

// Does nothing unless the combo's model is a QStandardItemModel, the default model of a QComboBox,
// and has an item at that index, so an index out of range is ignored.
void disableItem(QComboBox *combo, int index, const QString &tip)
{
    if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
        if (QStandardItem *item = model->item(index)) {
            item->setEnabled(false);
            item->setToolTip(tip);
        }
}

// Wide enough that the field keeps its name box beside the code, as in the letter forms:
// the code box takes a fifth of what the button leaves, here four digits, and the name box
// the rest, some twenty letters.
void showNameBesideCode(LookupField *field)
{
    // Example: if "0000" advances 28 pixels and a line is 16 pixels high, codeAndName is (28 + 12)
    // * 5 = 200 and the minimum width is 200 + 32 + 12 = 244.
    const QFontMetrics fm(field->font());
    const int codeAndName = (fm.horizontalAdvance(QStringLiteral("0000")) + 12) * 5;
    field->setMinimumWidth(codeAndName + fm.height() * 2 + 12);
}

// Tooltip for the report types and the finance button that are shown but disabled.
const QString NotFilledHere = QStringLiteral("جدول هاي اين گزارش در اين برنامه پر نمي شوند");

} // namespace

// Any kind other than 2 becomes 1, so letterKindInfo and the settings query only ever see 1 or 2.
ReportFilterForm::ReportFilterForm(int kind, QWidget *parent) : QDialog(parent), m_kind(kind == 2 ? 2 : 1)
{
    const LetterKindInfo &info = letterKindInfo(m_kind);
    setObjectName(info.formName);
    setWindowTitle(info.title);
    setLayoutDirection(Qt::RightToLeft);

    // The extra rows are named by the program's settings.
    QVariant c1, c2, c3;
    // Both kinds read the same settings row and differ only in the column prefix; queryRow returns
    // the first column and writes the second and third through c2 and c3.
    const QString settings =
        m_kind == 1 ? QStringLiteral("SELECT DM_VX1, DM_VX2, DID_D_VX1 FROM D_Setting WHERE ID_ST = -10")
                    : QStringLiteral("SELECT DM_SX1, DM_SX2, DID_D_SX1 FROM D_Setting WHERE ID_ST = -10");
    c1 = queryRow(settings, {}, nullptr, &c2, &c3);
    const QString prefix = m_kind == 1 ? QStringLiteral("VX") : QStringLiteral("SX");
    // Picks one of the three values by the column's shape, not its full name: a DM_ column ending
    // in 1 takes the first, any other DM_ column the second, and anything else the third. A blank
    // setting falls back to a generic caption, so a check box is never left without text.
    auto settingCaption = [&](const QString &column) {
        QString text;
        if (column.startsWith(QStringLiteral("DM_")) && column.endsWith(QLatin1Char('1')))
            text = c1.toString();
        else if (column.startsWith(QStringLiteral("DM_")))
            text = c2.toString();
        else
            text = c3.toString();
        return text.trimmed().isEmpty() ? QStringLiteral("فيلد اضافي") : text.trimmed();
    };

    // The code rows stand on the right, each box wide enough for a code and its name as in the
    // letter forms; the dates, texts and numbers on the left above the lists.
    auto *codeGrid = new QGridLayout;
    auto *plainGrid = new QGridLayout;
    for (QGridLayout *g : {codeGrid, plainGrid}) {
        g->setHorizontalSpacing(8);
        g->setVerticalSpacing(4);
    }
    // Each widget type has its own counter, shared by both fields of a row, so within a type the
    // "from" field of each row gets the even number and "to" the next odd one, for example
    // Z_Date_0 and Z_Date_1, then Z_Date_2 and Z_Date_3.
    int lookupIndex = 0, codeIndex = 0, dateIndex = 0, textIndex = 0;
    // Code and lookup rows go to codeGrid and the rest to plainGrid, each counting its own rows so
    // both fill from row 0 without gaps.
    int codeRows = 0, plainRows = 0;
    for (int i = 0; i < info.rows.size(); ++i) {
        const FilterRow &row = info.rows[i];
        RowWidgets w;
        const QString caption =
            row.settingColumn.isEmpty() ? row.caption.trimmed() : settingCaption(row.settingColumn);
        w.box = new QCheckBox(caption, this);
        // Named by the row's position in info.rows, not by its grid row.
        w.box->setObjectName(QStringLiteral("CheBox_%1").arg(i));
        w.from = makeField(row, &lookupIndex, &codeIndex, &dateIndex, &textIndex);
        w.to = makeField(row, &lookupIndex, &codeIndex, &dateIndex, &textIndex);
        auto *fromLabel = new QLabel(QStringLiteral("از"), this);
        auto *toLabel = new QLabel(QStringLiteral("تا"), this);
        // The check box is left out of parts so it stays usable while the rest of its row is
        // disabled.
        w.parts = {fromLabel, w.from, toLabel, w.to};
        const bool isCode = row.kind == FilterRowKind::Code || row.kind == FilterRowKind::Lookup;
        QGridLayout *grid = isCode ? codeGrid : plainGrid;
        const int r = isCode ? codeRows++ : plainRows++;
        grid->addWidget(w.box, r, 0);
        grid->addWidget(fromLabel, r, 1);
        grid->addWidget(w.from, r, 2);
        grid->addWidget(toLabel, r, 3);
        grid->addWidget(w.to, r, 4);
        m_rows << w;
        // Rows start unticked and disabled; the toggled connection then keeps the parts in step
        // with the box.
        setRowEnabled(i, false);
        connect(w.box, &QCheckBox::toggled, this, [this, i](bool on) { setRowEnabled(i, on); });
        w.box->installEventFilter(this);
        for (QWidget *f : {w.from, w.to}) {
            // A lookup or date field says itself when its entry is done (the date after its
            // day box); a plain box is watched for Enter.
            const bool isFrom = f == w.from;
            // From "from" the focus goes to the same row's "to"; from "to" it goes on past the
            // row. Plain line edits get the same moves through eventFilter.
            auto next = [this, i, isFrom] {
                if (isFrom)
                    m_rows[i].to->setFocus();
                else
                    focusAfterRow(i);
            };
            if (auto *lookup = qobject_cast<LookupField *>(f))
                connect(lookup, &LookupField::entryDone, this, next);
            else if (auto *date = qobject_cast<SolarDateEdit *>(f))
                connect(date, &SolarDateEdit::entryDone, this, next);
            else
                f->installEventFilter(this);
        }
    }
    // The dates start at the registry's first year and end today.
    for (const RowWidgets &w : m_rows)
        if (auto *from = qobject_cast<SolarDateEdit *>(w.from)) {
            from->setText(FirstDate);
            qobject_cast<SolarDateEdit *>(w.to)->setText(Session::today);
        }

    m_archive = new QComboBox(this);
    m_archive->setObjectName(QStringLiteral("Combox_0"));
    m_archive->addItems(
        {QStringLiteral("0 - همه نامه ها"), QStringLiteral("1 - فعال"), QStringLiteral("2 - بايگاني")});
    m_sort = new QComboBox(this);
    m_sort->setObjectName(QStringLiteral("Combox_4"));
    for (const SortChoice &s : info.sorts)
        m_sort->addItem(s.caption);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("Combox_5"));
    m_type->addItems({QStringLiteral("1 - گزارش ساده"), QStringLiteral("2 - كارتكس صندوق"),
                      QStringLiteral("3 - گزارش افقي"), QStringLiteral("4 - گزارش پيگيري"),
                      QStringLiteral("5 - گزارش بدون تلفن")});
    // The second and fifth types stay listed but disabled, so the other entries keep the indices
    // that runSelectedReport turns into type numbers.
    disableItem(m_type, 1, NotFilledHere);
    disableItem(m_type, 4, NotFilledHere);
    // All three lists start on their first entry; Enter in each is handled by eventFilter.
    for (QComboBox *c : {m_archive, m_sort, m_type}) {
        c->setCurrentIndex(0);
        c->installEventFilter(this);
    }
    auto *lists = new QGridLayout;
    lists->setHorizontalSpacing(8);
    lists->addWidget(fieldLabel(QStringLiteral(":بايگاني"), m_archive, this), 0, 0);
    lists->addWidget(m_archive, 0, 1);
    lists->addWidget(fieldLabel(QStringLiteral(":به ترتيب"), m_sort, this), 1, 0);
    lists->addWidget(m_sort, 1, 1);
    lists->addWidget(fieldLabel(QStringLiteral(":نوع گزارش"), m_type, this), 2, 0);
    lists->addWidget(m_type, 2, 1);
    lists->setColumnStretch(1, 1);

    // eventFilter finds this button by the object name cmdSelect to focus it after the last list.
    auto *select = button(this, "cmdSelect", QStringLiteral("تائيد"));
    auto *chart = button(this, "cmdChart", QStringLiteral("آمار"));
    auto *sms = button(this, "cmdSMS", QStringLiteral("SMS"));
    sms->setToolTip(QStringLiteral("ارسال پبام كوتاه به مشتركين"));
    auto *finance = button(this, "cmdReport_2", QStringLiteral("گزارش مالي"));
    // Never connected; it only shows its tooltip.
    finance->setEnabled(false);
    finance->setToolTip(NotFilledHere);
    auto *exit = button(this, "cmdExit", QStringLiteral("خروج"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {select, chart, sms, finance})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(exit);
    connect(select, &QPushButton::clicked, this, &ReportFilterForm::runSelectedReport);
    connect(chart, &QPushButton::clicked, this, &ReportFilterForm::openStatistics);
    connect(sms, &QPushButton::clicked, this, &ReportFilterForm::makeSmsView);
    // Only exit closes the dialog; the other buttons leave it open after they run.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    left->addLayout(plainGrid);
    left->addSpacing(16);
    left->addLayout(lists);
    left->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(codeGrid);
    columns->addSpacing(24);
    columns->addLayout(left);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    applySkin(this, Session::skin);
    // Needs at least one row in info.rows, since first() is taken unchecked.
    m_rows.first().box->setFocus();
}

// Makes one field for the row's kind and names it from that kind's counter, advancing the counter.
// Code rows get a RecordLookupField with a browser kind, and lookup rows a TableLookupField. Both
// get the table, key and title columns, and an empty caption because the check box labels the row.
// Number rows are line edits passed through makeDigitsOnly, and text rows plain edits, both capped
// at the row's maxLength.
QWidget *ReportFilterForm::makeField(const FilterRow &row, int *lookupIndex, int *codeIndex, int *dateIndex,
                                     int *textIndex)
{
    switch (row.kind) {
    case FilterRowKind::Code: {
        auto *f = new RecordLookupField(this);
        f->setObjectName(QStringLiteral("Z_SH_%1").arg((*codeIndex)++));
        f->setCaption(QString());
        f->setTableName(row.lookupTable);
        f->setKeyColumn(row.lookupKey);
        f->setTitleColumn(row.lookupTitle);
        f->setBrowserKind(row.browserKind);
        showNameBesideCode(f);
        return f;
    }
    case FilterRowKind::Lookup: {
        auto *f = new TableLookupField(this);
        f->setObjectName(QStringLiteral("Z_Select_%1").arg((*lookupIndex)++));
        f->setCaption(QString());
        f->setTableName(row.lookupTable);
        f->setKeyColumn(row.lookupKey);
        f->setTitleColumn(row.lookupTitle);
        showNameBesideCode(f);
        return f;
    }
    case FilterRowKind::Date: {
        auto *f = new SolarDateEdit(this);
        f->setObjectName(QStringLiteral("Z_Date_%1").arg((*dateIndex)++));
        return f;
    }
    case FilterRowKind::Text:
    case FilterRowKind::Number: {
        auto *f = new QLineEdit(this);
        f->setObjectName(QStringLiteral("TxT_%1").arg((*textIndex)++));
        f->setMaxLength(row.maxLength);
        if (row.kind == FilterRowKind::Number)
            makeDigitsOnly(f);
        return f;
    }
    }
    return nullptr;
}

// A lookup gives its id, not the name it shows; a date or an edit gives its text; any other widget
// gives an empty string.
QString ReportFilterForm::fieldText(QWidget *field)
{
    if (auto *lookup = qobject_cast<LookupField *>(field))
        return lookup->id();
    if (auto *date = qobject_cast<SolarDateEdit *>(field))
        return date->text();
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit->text();
    return QString();
}

void ReportFilterForm::setRowEnabled(int row, bool enabled)
{
    for (QWidget *w : m_rows[row].parts)
        w->setEnabled(enabled);
}

// After the last row the focus goes to the archive list, the first of the three lists.
void ReportFilterForm::focusAfterRow(int row)
{
    if (row + 1 < m_rows.size()) {
        m_rows[row + 1].box->setFocus();
    } else {
        m_archive->setFocus();
    }
}

bool ReportFilterForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad's Enter comes with the keypad modifier.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Rows are scanned in order for the widget the key came from. On a ticked box Enter
            // goes to its "from" field, and on an unticked one it skips the row. A match also
            // counts when the watched object is a child of the field.
            for (int i = 0; i < m_rows.size(); ++i) {
                const RowWidgets &w = m_rows[i];
                if (watched == w.box) {
                    if (w.box->isChecked())
                        w.from->setFocus();
                    else
                        focusAfterRow(i);
                    // Returning true consumes the key, so it neither reaches the widget nor
                    // propagates to the dialog.
                    return true;
                }
                if (watched == w.from || (w.from && w.from->isAncestorOf(qobject_cast<QWidget *>(watched)))) {
                    w.to->setFocus();
                    return true;
                }
                if (watched == w.to || (w.to && w.to->isAncestorOf(qobject_cast<QWidget *>(watched)))) {
                    focusAfterRow(i);
                    return true;
                }
            }
            // The lists move on as every other box does; F4 opens them.
            if (watched == m_archive) {
                m_sort->setFocus();
                return true;
            }
            if (watched == m_sort) {
                m_type->setFocus();
                return true;
            }
            // Enter on the last list only focuses the confirm button; it does not run the report.
            if (watched == m_type) {
                if (QWidget *select = findChild<QWidget *>(QStringLiteral("cmdSelect")))
                    select->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Inputs follow info.rows order, so the row index buildLetterFilter reports lines up with m_rows.
// On failure the error is shown, and the focus goes to the "from" field of that row when the index
// is in range; -1 means no row.
bool ReportFilterForm::currentFilter(LetterFilter *filter)
{
    QList<FilterRowInput> inputs;
    for (const RowWidgets &w : m_rows)
        inputs.append({w.box->isChecked(), fieldText(w.from), fieldText(w.to)});
    QString error;
    int row = -1;
    if (buildLetterFilter(m_kind, inputs, m_archive->currentIndex(), filter, &error, &row))
        return true;
    messageBox(error, 1);
    if (row >= 0 && row < m_rows.size())
        m_rows[row].from->setFocus();
    return false;
}

bool ReportFilterForm::runSelectedReport()
{
    LetterFilter filter;
    if (!currentFilter(&filter))
        return false;
    // The sort index is passed as it is, but the type index plus one, so the first entry is type
    // 1, as its text reads.
    return runLetterReport(this, filter, m_sort->currentIndex(), m_type->currentIndex() + 1);
}

bool ReportFilterForm::openStatistics()
{
    LetterFilter filter;
    // The filter is checked before canReport, so a wrong row is reported first.
    if (!currentFilter(&filter) || !canReport())
        return false;
    // Runs modally on the stack and returns once the window is closed.
    StatisticsWindow window(filter, this);
    window.exec();
    return true;
}

bool ReportFilterForm::makeSmsView()
{
    LetterFilter filter;
    if (!currentFilter(&filter))
        return false;
    // Whatever createSmsView returns is passed on as the button's result.
    return createSmsView(SqlContext::main(), filter, Session::workstationId);
}

// The form is a stack object, destroyed when this function returns after showForm.
void openReportFilter(int kind, QWidget *parent)
{
    ReportFilterForm form(kind, parent);
    showForm(&form);
}
