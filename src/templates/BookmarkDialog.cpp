/*
 * Collects bookmark rows, each a name, before or after, a template field and up to ExtraTextLength
 * characters of text. Each saved row goes to the m_put callback together with whether it replaces
 * the row loaded by editRow. The dialog stays open after a save, clearing its fields for the next
 * row. An event filter on the name list, its text box and the two choice lists makes Enter walk
 * forward through the fields, opening each list on arrival.
 */
#include "BookmarkDialog.h"

#include "FormFramework.h"
#include "FormKeys.h"
#include "InputLanguage.h"
#include "RequiredInput.h"
#include "Session.h"
#include "Skins.h"
#include "TemplateFields.h"
#include "UiHooks.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

constexpr int ExtraTextLength = 500;

// Built once, at static initialisation, from BookmarkNameLength. It serves as both the tooltip of
// too-long list items and the save message.
const QString NameTooLong = QStringLiteral("نام بوكمارك حداكثر %1 حرف است").arg(BookmarkNameLength);

} // namespace

BookmarkDialog::BookmarkDialog(const QStringList &names, const QString &namesNote,
                               std::function<void(const BookmarkRow &, bool)> put, QWidget *parent)
    : QDialog(parent), m_put(std::move(put))
{
    setObjectName(QStringLiteral("frm_D_Word_S"));
    setWindowTitle(QStringLiteral("تعريف بوكمارك"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The bookmark names of the file to choose from; its box is TxT_0, where a name can be typed.
    m_names = new QComboBox(this);
    m_names->setObjectName(QStringLiteral("cboBookmarks"));
    m_names->setEditable(true);
    // NoInsert keeps typed names out of the list.
    m_names->setInsertPolicy(QComboBox::NoInsert);
    m_names->setLayoutDirection(Qt::LeftToRight);
    m_names->addItems(names);
    // The check applies only when the model is a QStandardItemModel, the combo box default.
    if (auto *model = qobject_cast<QStandardItemModel *>(m_names->model()))
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).size() > BookmarkNameLength) {
                // Offered so the clerk sees it is there, but it cannot be stored.
                model->item(i)->setEnabled(false);
                model->item(i)->setToolTip(NameTooLong);
            }
    // With no item chosen and the box cleared, the dialog opens blank.
    m_names->setCurrentIndex(-1);
    m_bookmark = m_names->lineEdit();
    m_bookmark->setObjectName(QStringLiteral("TxT_0"));
    m_bookmark->clear();
    // Bookmark names are Latin more often than not, as the word processor's own are.
    setLatinInput(m_bookmark);
    installFocusHighlight(m_bookmark, false);

    m_position = new QComboBox(this);
    m_position->setObjectName(QStringLiteral("Combox_0"));
    m_position->addItems({QStringLiteral("1 - قبل از"), QStringLiteral("2 - بعد از")});
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("Combox_1"));
    for (int i = 0; i < TemplateFieldCount; ++i)
        m_field->addItem(QStringLiteral("%1 - %2").arg(i).arg(templateFieldCaption(i)));
    // The whole field list drops down without scrolling.
    m_field->setMaxVisibleItems(TemplateFieldCount);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("TxT_1"));
    m_text->setTabChangesFocus(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box is fixed at four text lines plus 12 pixels.
    m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() * 4 + 12);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        if (text.size() <= ExtraTextLength)
            return;
        // What the last edit put in beyond the limit is cut off where it went in.
        QTextCursor cursor = m_text->textCursor();
        // Suppose the text is 498 characters and a 10-character paste ends with the cursor at 110.
        // Then extra is 8, from is 102, and characters 102 to 110 go, keeping the paste's first
        // two.
        const int extra = int(text.size()) - ExtraTextLength;
        const int from = std::max(0, cursor.position() - extra);
        cursor.setPosition(from);
        cursor.setPosition(from + extra, QTextCursor::KeepAnchor);
        // The removal fires textChanged again; the text is then at the limit, so the handler
        // returns.
        cursor.removeSelectedText();
        m_text->setTextCursor(cursor);
    });
    installFocusHighlight(m_text, false);

    auto *fields = new QGridLayout;
    fields->addWidget(fieldLabel(QStringLiteral("بوكمارك"), m_names, this), 0, 0);
    fields->addWidget(m_names, 0, 1);
    // The row counter shifts the remaining fields down when the note line is present.
    int row = 1;
    if (!namesNote.isEmpty()) {
        auto *note = new QLabel(namesNote, this);
        note->setObjectName(QStringLiteral("lblNames"));
        note->setWordWrap(true);
        fields->addWidget(note, row++, 1);
    }
    fields->addWidget(fieldLabel(QStringLiteral(":جايگاه"), m_position, this), row, 0);
    fields->addWidget(m_position, row++, 1);
    fields->addWidget(fieldLabel(QStringLiteral(":فرمت"), m_field, this), row, 0);
    fields->addWidget(m_field, row++, 1);
    fields->addWidget(fieldLabel(QStringLiteral(":متن"), m_text, this), row, 0, Qt::AlignTop);
    fields->addWidget(m_text, row++, 1);
    fields->setColumnStretch(1, 1);

    QHBoxLayout *buttons = dialogButtonRow(this, {"cmdSave", "cmdExit"});
    auto *save = findChild<QPushButton *>(QStringLiteral("cmdSave"));
    auto *exit = findChild<QPushButton *>(QStringLiteral("cmdExit"));
    // With auto-default off, Enter reaches the event filter instead of pressing Save.
    for (QPushButton *b : {save, exit})
        b->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &BookmarkDialog::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(std::max(460, sizeHint().width()), sizeHint().height());

    installFormKeys(this);
    setCancelRole(this, exit);
    // The list holds the keyboard focus for its box, and hands keys to the box directly.
    for (QWidget *w : {static_cast<QWidget *>(m_names), static_cast<QWidget *>(m_bookmark),
                       static_cast<QWidget *>(m_position), static_cast<QWidget *>(m_field)})
        w->installEventFilter(this);
    applySkin(this, Session::skin);
    clearFields(this);
}

void BookmarkDialog::editRow(const BookmarkRow &row)
{
    clearFields(this);
    // The name stands chosen in the list when the file has it.
    m_names->setCurrentIndex(m_names->findText(row.bookmark, Qt::MatchFixedString));
    // Set after the index, since choosing an item rewrites the box with the list's spelling.
    m_bookmark->setText(row.bookmark);
    // Stored values outside the lists leave nothing chosen, so save asks for a choice.
    m_position->setCurrentIndex(row.position == 0 || row.position == 1 ? row.position : -1);
    m_field->setCurrentIndex(row.field >= 0 && row.field < TemplateFieldCount ? row.field : -1);
    m_text->setPlainText(row.extraText);
    // The next save replaces the row loaded here.
    m_editing = true;
}

void BookmarkDialog::save()
{
    if (!requireInput(m_bookmark, 0))
        return;
    const QString name = m_bookmark->text().trimmed();
    // The check runs on the trimmed name, because typing can exceed the limit even though too-long
    // list items are disabled.
    if (name.size() > BookmarkNameLength) {
        messageBox(NameTooLong, 0, windowTitle());
        m_bookmark->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!requireInput(m_position, 2) || !requireInput(m_field, 2))
        return;
    const BookmarkRow row{name, m_position->currentIndex(), m_field->currentIndex(), m_text->toPlainText()};
    // The flag is read and reset, so only the first save after editRow replaces; later saves add
    // rows.
    const bool replaces = m_editing;
    m_editing = false;
    // Without a callback, the row is dropped but the fields still clear.
    if (m_put)
        m_put(row, replaces);
    clearFields(this);
    m_bookmark->setFocus(Qt::OtherFocusReason);
}

bool BookmarkDialog::event(QEvent *event)
{
    // Each activation makes this dialog Session::activeForm.
    if (event->type() == QEvent::WindowActivate)
        Session::activeForm = this;
    return QDialog::event(event);
}

bool BookmarkDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // Enter moves on, dropping the next list down.
            if (watched == m_names || watched == m_bookmark) {
                // With the name still empty, Enter is swallowed and focus stays in the name box.
                if (!m_bookmark->text().trimmed().isEmpty()) {
                    m_position->setFocus(Qt::TabFocusReason);
                    m_position->showPopup();
                }
                return true;
            }
            if (watched == m_position) {
                m_field->setFocus(Qt::TabFocusReason);
                m_field->showPopup();
                return true;
            }
            if (watched == m_field) {
                m_text->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    // Other keys, and Enter with modifiers, take the usual path.
    return QDialog::eventFilter(watched, event);
}
