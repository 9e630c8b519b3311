/*
 * Provides the window that edits one letter template. Four text boxes hold the D_Word row (code,
 * title, file name, description), and m_rows holds its bookmark rows, which showRows copies into
 * m_model for the grid. Edit and New take a snapshot of both, so that cancelTemplate can ask
 * before discarding changes and then show what is stored again. The bookmark commands open
 * BookmarkDialog, which is offered the names read from the template file and calls putRow back to
 * add or replace rows. Choosing a file checks that it reads as a Word package and copies it into
 * the Template folder under its own name.
 */
#include "TemplateForm.h"

#include "BookmarkDialog.h"
#include "DocxDocument.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "InputLanguage.h"
#include "PersianText.h"
#include "RequiredInput.h"
#include "Rights.h"
#include "Session.h"
#include "Skins.h"
#include "TemplateFields.h"
#include "TemplateFiles.h"
#include "UiHooks.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("تعريف قالب نامه");
const QString MissingTemplate =
    QStringLiteral("اين قالب در بانك اطلاعاتي پيدا نشد؛ شايد در ايستگاه ديگري حذف شده است");
const QString NoBookmarks = QStringLiteral("حداقل يك بوكمارك براي قالب تعريف كنيد");

// The buttons are created disabled.
QPushButton *detailButton(QWidget *form, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, form);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    // Designed in the browse state: the bookmark commands open with the fields.
    b->setEnabled(false);
    return b;
}

} // namespace

TemplateForm::TemplateForm(QWidget *parent) : RecordForm(parent)
{
    setObjectName(QStringLiteral("frm_D_Word"));
    setWindowTitle(Caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Limits for the four boxes. The file name's limit is the same TemplateFileNameLength that
    // templateFileNameProblem checks.
    const int lengths[] = {4, 100, TemplateFileNameLength, 100};
    for (int i = 0; i < 4; ++i)
        m_txt << textBox(this, i, lengths[i]);
    // The code box takes digits only; saveRecord converts them through latinDigits.
    makeDigitsOnly(m_txt[0]);
    // A file name is Latin more often than not, and reads left to right.
    m_txt[2]->setLayoutDirection(Qt::LeftToRight);
    m_txt[2]->setFont(QFont(QStringLiteral("Arial"), m_txt[2]->font().pointSize()));
    setLatinInput(m_txt[2]);

    // "..." opens with the fields: its frame is one of the controls the modes switch.
    auto *fileFrame = new QFrame(this);
    fileFrame->setObjectName(QStringLiteral("FrameMNU_0"));
    fileFrame->setEnabled(false);
    auto *fileButton = new QPushButton(QStringLiteral("..."), fileFrame);
    fileButton->setObjectName(QStringLiteral("cmdFile"));
    fileButton->setAutoDefault(false);
    fileButton->setToolTip(QStringLiteral("انتخاب فايل قالب و كپي آن در پوشه Template"));
    // The skins pad buttons generously: the three dots need the room of a short word.
    fileButton->setMinimumWidth(fileButton->fontMetrics().horizontalAdvance(QStringLiteral("......")) + 32);
    fileButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *frameLayout = new QHBoxLayout(fileFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(fileButton);
    connect(fileButton, &QPushButton::clicked, this, &TemplateForm::chooseTemplateFile);

    auto *fields = new QGridLayout;
    fields->addWidget(fieldLabel(QStringLiteral(":كد"), m_txt[0], this), 0, 0);
    fields->addWidget(m_txt[0], 0, 1);
    fields->addWidget(fieldLabel(QStringLiteral(":عنوان"), m_txt[1], this), 0, 2);
    fields->addWidget(m_txt[1], 0, 3, 1, 2);
    fields->addWidget(fieldLabel(QStringLiteral(":نام فايل اصلي"), m_txt[2], this), 1, 0);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_txt[2], 1);
    fileRow->addWidget(fileFrame);
    fields->addLayout(fileRow, 1, 1, 1, 4);
    fields->addWidget(fieldLabel(QStringLiteral(":توضيحات"), m_txt[3], this), 2, 0);
    fields->addWidget(m_txt[3], 2, 1, 1, 4);
    // Wide enough for five zeros plus 24 pixels.
    m_txt[0]->setMaximumWidth(m_txt[0]->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 24);
    fields->setColumnStretch(3, 1);

    // Seven columns: five are shown, and two hidden ones hold each row's position and field index
    // as text (see showRows).
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("رديف"), QStringLiteral("بوكمارك"),
                                        QStringLiteral("جايگاه"), QStringLiteral("فرمت"),
                                        QStringLiteral("متن اضافه"), QString(), QString()});
    QTableView *list = listGrid(this, m_model);
    // 600, 1500, 800, 2000 and 3500 twips; position and field index hidden.
    const int widths[] = {40, 100, 60, 150, 233};
    for (int c = 0; c < 5; ++c)
        list->setColumnWidth(c, widths[c]);
    list->setColumnHidden(5, true);
    list->setColumnHidden(6, true);
    list->setMinimumHeight(200);
    // Designed in the browse state: the list opens with the fields, for the bookmark commands.
    list->setEnabled(false);
    // Filtered so that a plain Enter on the list edits the current row (see eventFilter).
    list->installEventFilter(this);
    connect(list, &QTableView::doubleClicked, this, &TemplateForm::editBookmark);
    setGridKeyColumn(0);

    auto *detail = new QHBoxLayout;
    QPushButton *sNew = detailButton(this, "cmdSNew", QStringLiteral("بوكمارك جديد"));
    QPushButton *sEdit = detailButton(this, "cmdSEdit", QStringLiteral("اصلاح بوكمارك"));
    QPushButton *sDelete = detailButton(this, "cmdSDelete", QStringLiteral("حذف بوكمارك"));
    for (QPushButton *b : {sNew, sEdit, sDelete})
        detail->addWidget(b);
    detail->addStretch();
    connect(sNew, &QPushButton::clicked, this, &TemplateForm::newBookmark);
    connect(sEdit, &QPushButton::clicked, this, &TemplateForm::editBookmark);
    connect(sDelete, &QPushButton::clicked, this, &TemplateForm::deleteBookmark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(list, 1);
    layout->addLayout(detail);
    layout->addLayout(commandButtonRow(this, {"cmdNew", "cmdEdit", "cmdSave", "cmdCancel", "cmdExit"}));
    resize(std::max(660, sizeHint().width()), 540);

    setRecordTable(QStringLiteral("D_Word"), QStringLiteral("ID_D_Word"));
    wireStandardButtons();
    // Cancel goes back to what is stored, rows included; Edit remembers what it began with.
    auto *cancel = findChild<QAbstractButton *>(QStringLiteral("cmdCancel"));
    // Removes every connection from Cancel's clicked signal to this form, so cancelTemplate is the
    // only handler here.
    disconnect(cancel, &QAbstractButton::clicked, this, nullptr);
    connect(cancel, &QAbstractButton::clicked, this, &TemplateForm::cancelTemplate);
    // Connected after wireStandardButtons, so this lambda runs after the standard Edit handler. It
    // takes the snapshot only when the form has actually entered editing.
    connect(findChild<QAbstractButton *>(QStringLiteral("cmdEdit")), &QAbstractButton::clicked, this, [this] {
        if (isEditing())
            rememberValues();
    });
    ::setEnterOrder({m_txt[0], m_txt[1]}, sNew, true);
    ::setEnterOrder({m_txt[2]}, m_txt[3], true);
    ::setEnterOrder({m_txt[3]}, findChild<QWidget *>(QStringLiteral("cmdSave")), false);
    applySkin(this, Session::skin);
}

bool TemplateForm::openTemplate(qint64 code)
{
    // A code of 0 or less opens on a new template.
    if (code <= 0) {
        startNew();
        return true;
    }
    TemplateRecord record;
    QList<BookmarkRow> rows;
    // Read here only to tell a missing template (shown to the user) from a failed read (returns
    // silently); loadRecord reads it again.
    const TemplateRead read = readTemplate(SqlContext::main(), code, record, rows);
    if (read == TemplateRead::Missing)
        messageBox(MissingTemplate, 1, windowTitle());
    if (read != TemplateRead::Found)
        return false;
    setCode(code);
    loadRecord(code);
    toggleEditState(this);
    // Snapshot of the loaded values, against which Cancel compares.
    rememberValues();
    return true;
}

bool TemplateForm::loadRecord(qint64 code)
{
    TemplateRecord record;
    QList<BookmarkRow> rows;
    // A missing or failed read leaves the boxes and rows as they were and returns false.
    if (readTemplate(SqlContext::main(), code, record, rows) != TemplateRead::Found)
        return false;
    clearFields(this);
    m_txt[0]->setText(QString::number(record.code));
    m_txt[1]->setText(record.title);
    m_txt[2]->setText(record.fileName);
    m_txt[3]->setText(record.description);
    // The rows are replaced whole, not merged.
    m_rows = rows;
    showRows();
    return true;
}

void TemplateForm::reloadList()
{
    // Nothing to reload for a template that has no code yet.
    if (code() > 0)
        loadRecord(code());
}

void TemplateForm::proposeCodes()
{
    // New keeps the list: its rows are saved with the new template unless they are changed.
    m_proposedCode = QString::number(proposedTemplateCode(SqlContext::main()));
    m_txt[0]->setText(m_proposedCode);
    // Taken after the code is filled in, so the proposed code and the kept rows are the baseline,
    // not unsaved changes.
    rememberValues();
}

void TemplateForm::rememberValues()
{
    m_valuesAtEdit = fieldValues(this);
    m_rowsAtEdit = m_rows;
}

bool TemplateForm::checkInput()
{
    if (!requireInput(m_txt[0], 1) || !requireInput(m_txt[1], 0))
        return false;
    const QString name = m_txt[2]->text();
    // The name must pass the same rule as a chosen file; focus goes back to the box.
    if (const QString problem = templateFileNameProblem(name); !problem.isEmpty()) {
        messageBox(problem, 0, windowTitle());
        m_txt[2]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A template needs at least one bookmark row.
    if (m_rows.isEmpty()) {
        messageBox(NoBookmarks, 0, windowTitle());
        if (QWidget *sNew = findChild<QWidget *>(QStringLiteral("cmdSNew")))
            sNew->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The file may be copied in later: the template is saved all the same.
    if (!QFileInfo(templateFilePath(name)).isFile())
        messageBox(
            QStringLiteral("فايل %1 در پوشه قالبها نيست؛ قالب ذخيره مي شود، فايل را پيش از چاپ نامه در اين "
                           "پوشه بگذاريد:\n%2")
                .arg(name, QDir::toNativeSeparators(templateFolder())),
            1, windowTitle());
    return true;
}

bool TemplateForm::saveRecord(qint64 code)
{
    // toLongLong() gives 0 for text it cannot read.
    const TemplateRecord record{latinDigits(m_txt[0]->text()).toLongLong(), m_txt[1]->text(),
                                m_txt[2]->text(), m_txt[3]->text()};
    // True only for a new template whose box still holds the proposal. For example, if the
    // proposal was "12" and the user typed "15", it is false.
    const bool proposed = code <= 0 && m_txt[0]->text() == m_proposedCode;
    const TemplateSaveResult saved = saveTemplate(SqlContext::main(), code, record, m_rows, proposed);
    if (!saved.ok)
        return false;
    // The template was stored under another code; the box shows the code it got.
    if (saved.codeMoved) {
        messageBox(QStringLiteral("كد %1 را ايستگاه ديگري گرفته بود؛ قالب با كد %2 ذخيره شد")
                       .arg(m_txt[0]->text())
                       .arg(saved.code),
                   0, windowTitle());
        m_txt[0]->setText(QString::number(saved.code));
    }
    setCode(saved.code);
    // Read through dataChanged(), which openTemplateWindow returns once the window closes.
    m_dataChanged = true;
    return true;
}

void TemplateForm::cancelTemplate()
{
    // Asks only while editing and only when the boxes or rows differ from the snapshot; any answer
    // but 6 keeps editing.
    if (isEditing() && (fieldValues(this) != m_valuesAtEdit || m_rows != m_rowsAtEdit) &&
        messageBox(UnsavedChangesQuestion, 3, windowTitle()) != 6)
        return;
    toggleEditState(this);
    // What is shown is what is stored: the template as saved, or nothing for a new one.
    if (code() <= 0 || !loadRecord(code())) {
        setCode(0);
        clearFields(this);
        m_rows.clear();
        showRows();
    }
    if (QWidget *n = findChild<QWidget *>(QStringLiteral("cmdNew")); n && n->isEnabled())
        n->setFocus(Qt::OtherFocusReason);
}

void TemplateForm::showRows()
{
    // Rebuilt from m_rows each time, so the grid's row i is always m_rows[i]; the first column
    // numbers rows from 1.
    m_model->removeRows(0, m_model->rowCount());
    for (int i = 0; i < m_rows.size(); ++i) {
        const BookmarkRow &row = m_rows.at(i);
        const QVariant values[] = {
            i + 1, row.bookmark, bookmarkPositionCaption(row.position), templateFieldCaption(row.field),
            // A line break of the extra text shown as a mark, so the row stays one line.
            QString(row.extraText).replace(QLatin1Char('\n'), QStringLiteral(" ¶ ")),
            QString::number(row.position), QString::number(row.field)};
        QList<QStandardItem *> items;
        for (const QVariant &v : values) {
            auto *item = new QStandardItem;
            item->setData(v, Qt::DisplayRole);
            items << item;
        }
        m_model->appendRow(items);
    }
}

int TemplateForm::currentRow() const
{
    QTableView *list = grid();
    // -1 when the grid has no current row or it lies beyond m_rows.
    const int row = list ? list->currentIndex().row() : -1;
    return row >= 0 && row < m_rows.size() ? row : -1;
}

void TemplateForm::putRow(const BookmarkRow &row, bool replaces)
{
    int at = currentRow();
    // Without a current row, a replacement is appended as a new row.
    if (replaces && at >= 0) {
        m_rows[at] = row;
    } else {
        m_rows << row;
        at = int(m_rows.size()) - 1;
    }
    showRows();
    // Selects the bookmark column of the row just put.
    grid()->setCurrentIndex(m_model->index(at, 1));
}

QStringList TemplateForm::templateBookmarkNames(QString *note) const
{
    const QString name = m_txt[2]->text();
    QString why;
    QStringList names;
    // Checked in order: the name, the file's presence, its reading, and its bookmarks. In the
    // first three cases the list stays empty and the note asks the user to type the name.
    if (!templateFileNameProblem(name).isEmpty()) {
        why = QStringLiteral("فايل اصلي قالب هنوز مشخص نيست؛ نام بوكمارك را تايپ كنيد");
    } else if (!QFileInfo(templateFilePath(name)).isFile()) {
        why = QStringLiteral("فايل قالب در پوشه قالبها نيست؛ نام بوكمارك را تايپ كنيد");
    } else {
        QString error;
        names = docxBookmarkNames(templateFilePath(name), &error);
        if (!error.isEmpty())
            why = QStringLiteral("فايل قالب خوانده نشد؛ نام بوكمارك را تايپ كنيد");
        else if (names.isEmpty())
            why = QStringLiteral("در فايل قالب بوكماركي نيست");
    }
    if (note)
        *note = why;
    return names;
}

void TemplateForm::openBookmarkDialog(const BookmarkRow *editing)
{
    QString note;
    const QStringList names = templateBookmarkNames(&note);
    BookmarkDialog dialog(
        names, note, [this](const BookmarkRow &row, bool replaces) { putRow(row, replaces); }, this);
    if (editing)
        dialog.editRow(*editing);
    // Under the list, so that the rows it adds stay in sight.
    if (QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        const QPoint below = grid()->mapToGlobal(QPoint(0, grid()->height()));
        dialog.adjustSize();
        // The dialog is placed 60 pixels below the list and kept within the screen. The max keeps
        // the upper bound at or above area.top() when the dialog is taller than the area. For
        // example, with the area at 0..1039, a dialog height of 400 and the list bottom at 700,
        // 760 is clamped to 639.
        const int top =
            std::clamp(below.y() + 60, area.top(), std::max(area.top(), area.bottom() - dialog.height()));
        // Centred horizontally on the available area.
        dialog.move(area.center().x() - dialog.width() / 2, top);
    }
    showForm(&dialog, true, false);
}

void TemplateForm::newBookmark()
{
    if (!isEditing())
        return;
    openBookmarkDialog(nullptr);
    // Focus returns to the new-bookmark button, ready for the next row.
    if (!m_rows.isEmpty())
        if (QWidget *sNew = findChild<QWidget *>(QStringLiteral("cmdSNew")))
            sNew->setFocus(Qt::OtherFocusReason);
}

void TemplateForm::editBookmark()
{
    const int row = currentRow();
    // Rows without a bookmark name are not opened for editing.
    if (!isEditing() || row < 0 || m_rows.at(row).bookmark.isEmpty())
        return;
    const BookmarkRow current = m_rows.at(row);
    openBookmarkDialog(&current);
    grid()->setFocus(Qt::OtherFocusReason);
}

void TemplateForm::deleteBookmark()
{
    const int row = currentRow();
    if (!isEditing() || row < 0)
        return;
    // The question shows the row's field caption; any answer but 6 keeps the row.
    if (messageBox(QStringLiteral("آيا مايل به حذف ") + QLatin1Char('\n') +
                       templateFieldCaption(m_rows.at(row).field) + QLatin1Char('\n') +
                       QStringLiteral(" هستيد"),
                   3, windowTitle()) != 6)
        return;
    m_rows.removeAt(row);
    showRows();
    if (!m_rows.isEmpty())
        grid()->setCurrentIndex(m_model->index(std::min(row, int(m_rows.size()) - 1), 1));
}

void TemplateForm::chooseTemplateFile()
{
    if (!isEditing())
        return;
    // The folder of the last file chosen in this window, otherwise the user's home.
    const QString start = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
    const QString path = chooseFileToOpen(this, QString(), QStringLiteral("سند Word (*.docx *.dotx)"),
                                          QStringLiteral("انتخاب فايل قالب"), start);
    if (path.isEmpty())
        return;
    m_lastFolder = QFileInfo(path).absolutePath();
    const QString name = QFileInfo(path).fileName();
    // Checked before copying, because this name becomes the template's stored file name.
    if (const QString problem = templateFileNameProblem(name); !problem.isEmpty()) {
        messageBox(problem, 0, windowTitle());
        return;
    }
    QString error;
    // Read only to learn whether the file opens as a Word package; the names are discarded.
    docxBookmarkNames(path, &error);
    if (!error.isEmpty()) {
        messageBox(QStringLiteral("اين فايل يك سند Word سالم نيست و به عنوان قالب به كار نمي آيد:\n%1")
                       .arg(QDir::toNativeSeparators(path)),
                   0, windowTitle());
        return;
    }
    const QString target = templateFilePath(name);
    // A file chosen from the Template folder itself resolves to the same path: nothing is asked,
    // and the copy reports AlreadyThere.
    const bool sameFile = QFileInfo(target).canonicalFilePath() == QFileInfo(path).canonicalFilePath();
    if (!sameFile && QFileInfo::exists(target) &&
        messageBox(QStringLiteral("فايل %1 در پوشه قالبها هست؛ آيا مايل به جايگزين كردن آن هستيد؟").arg(name),
                   2, windowTitle()) != 6)
        return;
    // AlreadyThere counts as success here: only Failed stops the name from being set.
    if (copyIntoTemplateFolder(path, &error) == TemplateCopy::Failed) {
        messageBox(QStringLiteral("فايل در پوشه قالبها كپي نشد:\n%1").arg(error), 0, windowTitle());
        return;
    }
    m_txt[2]->setText(name);
    m_txt[3]->setFocus(Qt::OtherFocusReason);
}

bool TemplateForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Only Enter without modifiers is taken; every other key goes to RecordForm.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            editBookmark();
            return true;
        }
    }
    return RecordForm::eventFilter(watched, event);
}

bool openTemplateWindow(qint64 code, QWidget *parent)
{
    // The rights check comes before the window is built.
    if (!userMayOpen(QStringLiteral("frm_D_Word")))
        return false;
    TemplateForm form(parent);
    if (!form.openTemplate(code))
        return false;
    showForm(&form, true, false);
    // True only when a save succeeded while the window was open.
    return form.dataChanged();
}
