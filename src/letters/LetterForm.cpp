/*
 * Runs the edit window for one incoming or outgoing letter, built from the LetterDefinition of its
 * kind. Text boxes are kept in m_txt by their TxT index 0 to 9, and lookups in m_lookups with the
 * extra-field lookup last. RecordForm drives the mode: proposeCodes prepares New with a fresh
 * attachment set and proposed numbers, loadRecord reads the row and copies its attachments, and
 * checkInput and saveRecord validate and write. saveRecord gives saveLetter two callbacks that
 * release and rewrite the attachment rows within the save, then swaps the files after the commit.
 * The attachment set lives as long as the form and is dropped when the window closes.
 */
#include "LetterForm.h"

#include "AttachmentListForm.h"
#include "AttachmentSet.h"
#include "DataAccess.h"
#include "ErrorReporter.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "LookupField.h"
#include "ProgramSettings.h"
#include "ReadyDescriptionPicker.h"
#include "RecordLookupField.h"
#include "RequiredInput.h"
#include "Rights.h"
#include "Session.h"
#include "Skins.h"
#include "SolarDateEdit.h"
#include "TableLookupField.h"
#include "UiHooks.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString AttachmentsCaption = QStringLiteral("ضمائم نامه");
const QString MissingLetter =
    QStringLiteral("اين نامه در بانك اطلاعاتي پيدا نشد؛ شايد در ايستگاه ديگري حذف شده است");

// A multi-line box of the recognised array: Tab leaves it, Enter stays a new line, and what is
// typed or pasted beyond `maxLength` characters is cut off where it went in.
QPlainTextEdit *multiLineBox(QWidget *form, int index, int maxLength)
{
    auto *box = new QPlainTextEdit(form);
    box->setObjectName(QStringLiteral("TxT_%1").arg(index));
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setEnabled(false);
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxLength] {
        const QString text = box->toPlainText();
        // Removing the overflow below raises textChanged again. That second call finds the text
        // within the limit and returns here, so the handler runs only one level deep.
        if (text.size() <= maxLength)
            return;
        QTextCursor cursor = box->textCursor();
        const int position = cursor.position();
        // Example: maxLength 500, 498 characters, five pasted at position 300. The text is now 503
        // long with the cursor at 305, so extra is 3 and characters 302 to 305 go, which are the
        // last three pasted.
        const int extra = int(text.size()) - maxLength;
        // What the last edit put in ends at the cursor: remove the overflow just before it.
        const int from = std::max(0, position - extra);
        cursor.setPosition(from);
        cursor.setPosition(from + extra, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        box->setTextCursor(cursor);
    });
    return box;
}

QString textOf(QWidget *box)
{
    // Any widget that is neither a line edit nor a plain text edit reads as empty text; setTextOf
    // below ignores it likewise.
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(box))
        return p->toPlainText();
    return QString();
}

void setTextOf(QWidget *box, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(box))
        p->setPlainText(text);
}

QString cell(const QVariantMap &row, const QString &column)
{
    // The row's keys are looked up in lower case, so "Code_Vr" is read from "code_vr". A Null or
    // absent column gives empty text.
    const QVariant v = row.value(column.toLower());
    return v.isNull() ? QString() : v.toString();
}

QVariant codeOrNull(const LookupField *field)
{
    const qint64 code = codeValue(field->id());
    // Only a code above 0 is kept. Anything else becomes a typed Null, so the column stores Null
    // rather than 0.
    return code > 0 ? QVariant(code) : QVariant(QMetaType(QMetaType::LongLong));
}

} // namespace

LetterForm::LetterForm(int kind, QWidget *parent)
    : RecordForm(parent), m_def(letterDefinition(kind)), m_attachments(std::make_unique<AttachmentSet>())
{
    setObjectName(m_def.formName);
    setWindowTitle(m_def.caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    buildWindow();
    setRecordTable(m_def.table, m_def.keyColumn);
    wireStandardButtons();
    // After the framework's own handler: it decides whether Cancel happened.
    connect(findChild<QPushButton *>(QStringLiteral("cmdCancel")), &QPushButton::clicked, this,
            &LetterForm::afterCancel);
    // This needs buildWindow's labels and extra lookup, so it must come after it.
    readExtraCaptions();
    applySkin(this, Session::skin);
    // The summary is what the register is read by: larger and bold, whatever the skin says of
    // text boxes.
    setStyleSheet(styleSheet() +
                  QStringLiteral("\nQPlainTextEdit#TxT_7 { font-weight: bold; font-size: %1pt; }")
                      .arg(qRound(font().pointSizeF() * 1.15)));
}

LetterForm::~LetterForm() = default;

void LetterForm::buildWindow()
{
    const bool incoming = m_def.kind == 1;
    // Ten slots for TxT_0 to TxT_9. Slots 1 to 7 are filled from the definition by box number, so
    // each slot matches its box.
    m_txt.resize(10);
    QLineEdit *code = textBox(this, 0, 7);
    makeDigitsOnly(code);
    m_txt[0] = code;
    for (const LetterTextColumn &t : m_def.texts)
        m_txt[t.box] = t.multiLine ? static_cast<QWidget *>(multiLineBox(this, t.box, t.maxLength))
                                   : textBox(this, t.box, t.maxLength);
    // Box 5 is Num_Peyvast, the one numeric text of both kinds.
    makeDigitsOnly(m_txt[5]);
    m_txt[8] = textBox(this, 8, 50);
    m_txt[9] = textBox(this, 9, 50);

    m_letterDate = new SolarDateEdit(this);
    m_letterDate->setObjectName(QStringLiteral("Z_Date_0"));
    // An outgoing letter gets no received-date widget; later code tests m_receivedDate for null to
    // tell the kinds apart.
    if (incoming) {
        m_receivedDate = new SolarDateEdit(this);
        m_receivedDate->setObjectName(QStringLiteral("Z_Date_1"));
    }
    m_correspondent = new RecordLookupField(this);
    m_correspondent->setObjectName(QStringLiteral("Z_SH_0"));
    m_correspondent->setCaption(m_def.correspondentCaption);
    m_correspondent->setTableName(QStringLiteral("Ds_Sazman"));
    m_correspondent->setKeyColumn(QStringLiteral("ID_D_Sazman"));
    m_correspondent->setTitleColumn(QStringLiteral("Name_D_Sazman"));
    // Kind 3 is the correspondents' list of the record browser.
    m_correspondent->setBrowserKind(3);
    auto lookup = [this](int index, const QString &word, const QString &caption) {
        auto *f = new TableLookupField(this);
        f->setObjectName(QStringLiteral("Z_Select_%1").arg(index));
        f->setCaption(caption);
        f->setTableName(QStringLiteral("Ds_") + word);
        f->setKeyColumn(QStringLiteral("ID_D_") + word);
        f->setTitleColumn(QStringLiteral("Name_D_") + word);
        m_lookups << f;
        return f;
    };
    for (int i = 0; i < m_def.lookups.size(); ++i)
        lookup(i, m_def.lookups.at(i).word, m_def.lookups.at(i).caption);
    // The extra lookup goes last with no caption; readExtraCaptions names it, or hides it when its
    // caption is empty.
    lookup(m_def.extraLookupIndex(), m_def.extraLookupWord, QString());

    auto label = [this](int box, const QString &caption) { return fieldLabel(caption, m_txt[box], this); };

    // Bands from the top, each read right to left as the window is.
    auto *top = new QGridLayout;
    top->addWidget(label(0, QStringLiteral(":كد")), 0, 0);
    top->addWidget(m_txt[0], 0, 1);
    // Box 1 is the letter's own number when incoming and the registry number when outgoing
    // (registryBox 1).
    top->addWidget(label(1, incoming ? QStringLiteral(":شماره نامه") : QStringLiteral(":شماره دفتري")), 0, 2);
    top->addWidget(m_txt[1], 0, 3);
    top->addWidget(fieldLabel(QStringLiteral(":تاريخ نامه"), m_letterDate, this), 0, 4);
    top->addWidget(m_letterDate, 0, 5);
    top->addWidget(m_correspondent, 1, 0, 1, 6);
    if (incoming) {
        top->addWidget(label(2, QStringLiteral(":شماره دفتري")), 2, 0);
        top->addWidget(m_txt[2], 2, 1);
        top->addWidget(fieldLabel(QStringLiteral(":تاريخ دريافت"), m_receivedDate, this), 2, 2);
        top->addWidget(m_receivedDate, 2, 3);
    } else {
        top->addWidget(label(2, QStringLiteral(":رونشت به")), 2, 0);
        top->addWidget(m_txt[2], 2, 1, 1, 5);
    }
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    // Two lookups a row; the follow-up numbers after the first eight, as the Enter order goes.
    auto *lookups = new QGridLayout;
    auto *numbers = new QHBoxLayout;
    numbers->addWidget(label(3, QStringLiteral("پيرو نامه")));
    numbers->addWidget(m_txt[3], 1);
    numbers->addWidget(label(4, QStringLiteral("عطف به نامه")));
    numbers->addWidget(m_txt[4], 1);
    // Example: lookup 5 lands in row 2, column 1, and rows 0 to 3 hold the first eight. The
    // follow-up numbers take row 4, and the outgoing extras 8, 9 and 10 go to rows 5, 5 and 6.
    for (int i = 0; i < 8; ++i)
        lookups->addWidget(m_lookups.at(i), i / 2, i % 2);
    lookups->addLayout(numbers, 4, 0, 1, 2);
    for (int i = 8; i < m_def.lookups.size(); ++i)
        lookups->addWidget(m_lookups.at(i), 5 + (i - 8) / 2, (i - 8) % 2);

    auto *descriptions = new QGroupBox(QStringLiteral("توضيحات"), this);
    auto *d = new QGridLayout(descriptions);
    d->addWidget(label(5, QStringLiteral("تعداد پيوست")), 0, 0);
    m_txt[5]->setMaximumWidth(60);
    d->addWidget(m_txt[5], 0, 1, Qt::AlignLeading);
    d->addWidget(label(6, QStringLiteral(":شرح پيوست")), 1, 0, Qt::AlignTop);
    d->addWidget(m_txt[6], 1, 1);
    d->addWidget(label(7, QStringLiteral(":شرح مختصر نامه")), 2, 0, Qt::AlignTop);
    d->addWidget(m_txt[7], 2, 1);
    m_txt[6]->setFixedHeight(56);
    m_txt[7]->setMinimumHeight(70);
    m_txt[7]->setMaximumHeight(110);
    d->setColumnStretch(1, 1);

    auto *extra = new QGroupBox(QStringLiteral("اطلاعات اضافي"), this);
    extra->setObjectName(QStringLiteral("fraExtra"));
    auto *x = new QGridLayout(extra);
    m_extraLabel1 = new QLabel(extra);
    m_extraLabel1->setObjectName(QStringLiteral("XLBL_0"));
    m_extraLabel1->setBuddy(m_txt[8]);
    m_extraLabel2 = new QLabel(extra);
    m_extraLabel2->setObjectName(QStringLiteral("XLBL_1"));
    m_extraLabel2->setBuddy(m_txt[9]);
    x->addWidget(m_extraLabel1, 0, 0);
    x->addWidget(m_txt[8], 0, 1);
    x->addWidget(m_extraLabel2, 0, 2);
    x->addWidget(m_txt[9], 0, 3);
    x->addWidget(m_lookups.last(), 1, 0, 1, 4);
    x->setColumnStretch(1, 1);
    x->setColumnStretch(3, 1);

    QHBoxLayout *buttons = commandButtonRow(this, {"cmdSave", "cmdNew", "cmdCancel", "cmdExit"});
    m_cmdPeyvast = new QPushButton(AttachmentsCaption, this);
    m_cmdPeyvast->setObjectName(QStringLiteral("cmdPeyvast"));
    m_cmdPeyvast->setAutoDefault(false);
    buttons->insertWidget(2, m_cmdPeyvast);
    connect(m_cmdPeyvast, &QPushButton::clicked, this, &LetterForm::openAttachments);

    // The browse state as designed: the mode switch enables them for New and for an opened letter.
    for (QWidget *w : QList<QWidget *>{m_letterDate, m_receivedDate, m_correspondent})
        if (w)
            w->setEnabled(false);
    for (TableLookupField *f : m_lookups)
        f->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lookups);
    layout->addWidget(descriptions, 1);
    layout->addWidget(extra);
    layout->addLayout(buttons);

    // Enter: the code and the number move on only when typed; the rest move on as they are.
    ::setEnterOrder({m_txt[0], m_txt[1]}, m_letterDate, true);
    // The incoming received date comes after box 2. Enter then runs through lookups 0 to 7, the
    // follow-up numbers, any further lookups, the attachment count and its description; the chain
    // has no target after its last widget.
    QList<QWidget *> chain{m_letterDate, m_correspondent, m_txt[2]};
    if (incoming)
        chain << m_receivedDate;
    for (int i = 0; i < 8; ++i)
        chain << m_lookups.at(i);
    chain << m_txt[3] << m_txt[4];
    for (int i = 8; i < m_def.lookups.size(); ++i)
        chain << m_lookups.at(i);
    chain << m_txt[5] << m_txt[6];
    ::setEnterOrder(chain, nullptr, false);
    // The extra fields have their own chain, separate from the main order.
    RecordForm::setEnterOrder({m_txt[8], m_txt[9], m_lookups.last()}, false);
    // The picker's 500 matches box 7's maximum length.
    attachReadyDescriptionPicker(m_txt[7], 500);
    // The window is at least 760 wide, and wider when its contents ask for it.
    resize(std::max(760, sizeHint().width()), sizeHint().height());
}

void LetterForm::readExtraCaptions()
{
    ProgramSettings settings;
    readProgramSettings(SqlContext::main(), settings);
    // Kind 1 reads the incoming captions; any other kind reads the outgoing ones.
    const ExtraFieldLabels &labels = m_def.kind == 1 ? settings.incoming : settings.outgoing;
    if (m_def.kind == 2) {
        // The template catalogue names these fields by the captions read last.
        Session::outgoingExtraLabel1 = labels.text1;
        Session::outgoingExtraLabel2 = labels.text2;
        Session::outgoingExtraListLabel = labels.list;
    }
    m_extraLabel1->setText(labelText(labels.text1));
    m_extraLabel2->setText(labelText(labels.text2));
    m_lookups.last()->setCaption(labels.list);
    // A field without a caption is not in use: it is not shown, and Enter passes it by.
    m_extraLabel1->setVisible(!labels.text1.isEmpty());
    m_txt[8]->setVisible(!labels.text1.isEmpty());
    m_extraLabel2->setVisible(!labels.text2.isEmpty());
    m_txt[9]->setVisible(!labels.text2.isEmpty());
    m_lookups.last()->setVisible(!labels.list.isEmpty());
    // The frame hides only when all three captions are empty.
    findChild<QWidget *>(QStringLiteral("fraExtra"))
        ->setVisible(!labels.text1.isEmpty() || !labels.text2.isEmpty() || !labels.list.isEmpty());
}

QString LetterForm::attachmentButtonText() const
{
    return m_cmdPeyvast->text();
}

void LetterForm::refreshAttachmentCount()
{
    // Example: three attachments show the caption followed by " ( 3 ) عدد".
    m_cmdPeyvast->setText(AttachmentsCaption + QStringLiteral(" ( ") + QString::number(attachmentCount()) +
                          QStringLiteral(" ) عدد"));
}

int LetterForm::attachmentCount() const
{
    return m_attachments->count();
}

AttachmentSet &LetterForm::attachments()
{
    return *m_attachments;
}

void LetterForm::openAttachments()
{
    // A number of 0 or below means the form has no set yet. renew makes one, and if that fails the
    // list does not open.
    if (m_attachments->number() <= 0 && !m_attachments->renew())
        return;
    // While the letter is browsed a change could not be saved with it: the list only shows.
    AttachmentListForm list(*m_attachments, !isEditing(), this);
    showForm(&list, true, false);
    refreshAttachmentCount();
}

void LetterForm::afterCancel()
{
    // The framework's Cancel runs first; if the form is still editing, the cancel did not happen.
    if (isEditing())
        return; // the clerk kept the typed values
    // The cancel happened, so the set is renewed and the button shows the new count.
    m_attachments->renew();
    refreshAttachmentCount();
}

bool LetterForm::openLetter(qint64 code)
{
    // The code is set before loading and put back to 0 on failure, so the form never holds a
    // letter that did not open.
    setCode(code);
    if (!loadRecord(code)) {
        setCode(0);
        return false;
    }
    // Only a letter that loaded is switched to the edit state.
    toggleEditState(this);
    return true;
}

void LetterForm::proposeCodes()
{
    // New: an empty attachment set of its own, then the proposals.
    m_attachments->renew();
    refreshAttachmentCount();
    const SqlContext ctx = SqlContext::main();
    // The proposal is kept as text, so saveRecord can compare the box with it.
    m_proposedCode = QString::number(proposedLetterCode(ctx, m_def));
    m_proposedRegistry = proposedRegistryNumber(ctx, m_def);
    setTextOf(m_txt[0], m_proposedCode);
    // The registry proposal goes to box 2 for an incoming letter and box 1 for an outgoing one.
    setTextOf(m_txt[m_def.registryBox], m_proposedRegistry);
}

QString LetterForm::boxText(int box) const
{
    return textOf(m_txt[box]);
}

void LetterForm::showRow(const QVariantMap &row)
{
    setTextOf(m_txt[0], cell(row, m_def.keyColumn));
    for (const LetterTextColumn &t : m_def.texts)
        setTextOf(m_txt[t.box], cell(row, t.column));
    m_letterDate->setText(cell(row, m_def.letterDateColumn));
    if (m_receivedDate)
        m_receivedDate->setText(cell(row, m_def.receivedDateColumn));
    m_correspondent->setId(cell(row, QStringLiteral("ID_D_Sazman")));
    for (int i = 0; i < m_def.lookups.size(); ++i)
        m_lookups.at(i)->setId(cell(row, QStringLiteral("ID_D_") + m_def.lookups.at(i).word));
    // The extra fields are filled even when hidden; formValues decides whether their text is
    // stored.
    setTextOf(m_txt[8], cell(row, m_def.extraText1Column));
    setTextOf(m_txt[9], cell(row, m_def.extraText2Column));
    m_lookups.last()->setId(cell(row, QStringLiteral("ID_D_") + m_def.extraLookupWord));
}

bool LetterForm::loadRecord(qint64 code)
{
    QVariantMap row;
    switch (readLetter(SqlContext::main(), m_def, code, row)) {
    case LetterRead::Failed:
        // A failed read gives no message here.
        return false;
    case LetterRead::Missing:
        messageBox(MissingLetter, 1, windowTitle());
        return false;
    case LetterRead::Found:
        break;
    }
    // A letter whose attachments could not be copied is not opened for editing: its save
    // would replace them with the incomplete copy.
    if (!m_attachments->loadFromLetter(LetterKind(m_def.kind), code)) {
        m_attachments->drop();
        refreshAttachmentCount();
        return false;
    }
    // An opened letter has no proposals, so its boxes can never count as proposed on save.
    m_proposedCode.clear();
    m_proposedRegistry.clear();
    showRow(row);
    refreshAttachmentCount();
    return true;
}

bool LetterForm::checkInput()
{
    // The code, box 1 and the correspondent are checked first, then every defined lookup. The
    // extra lookup is checked only when it has a caption, which marks it as in use.
    if (!requireInput(m_txt[0], 1) || !requireInput(m_txt[1], 0) || !requireInput(m_correspondent, 0))
        return false;
    for (int i = 0; i < m_def.lookups.size(); ++i)
        if (!requireInput(m_lookups.at(i), 0))
            return false;
    if (!m_lookups.last()->caption().isEmpty() && !requireInput(m_lookups.last(), 0))
        return false;
    return true;
}

QVariantMap LetterForm::formValues() const
{
    QVariantMap v;
    for (const LetterTextColumn &t : m_def.texts) {
        const QString text = boxText(t.box).trimmed();
        // Numeric boxes store their number: "12" gives 12, and text that is not a number gives 0.
        v.insert(t.column, t.numeric ? QVariant(text.toLongLong()) : QVariant(text));
    }
    v.insert(m_def.letterDateColumn, m_letterDate->text());
    if (m_receivedDate)
        v.insert(m_def.receivedDateColumn, m_receivedDate->text());
    v.insert(QStringLiteral("ID_D_Sazman"), codeOrNull(m_correspondent));
    for (int i = 0; i < m_def.lookups.size(); ++i)
        v.insert(QStringLiteral("ID_D_") + m_def.lookups.at(i).word, codeOrNull(m_lookups.at(i)));
    // A field that is not in use stores the empty text (a list: Null) whatever it holds.
    v.insert(m_def.extraText1Column, m_extraLabel1->text().isEmpty() ? QString() : boxText(8).trimmed());
    v.insert(m_def.extraText2Column, m_extraLabel2->text().isEmpty() ? QString() : boxText(9).trimmed());
    v.insert(QStringLiteral("ID_D_") + m_def.extraLookupWord, m_lookups.last()->caption().isEmpty()
                                                                  ? QVariant(QMetaType(QMetaType::LongLong))
                                                                  : codeOrNull(m_lookups.last()));
    return v;
}

bool LetterForm::confirmDates()
{
    const QString title = windowTitle();
    const QString today = Session::today;
    // Dates are compared as text. That gives date order only when all dates share one fixed layout
    // starting with the year, as the left(4) below takes the year from the start.
    const QString letterDate = m_letterDate->text();
    if (m_receivedDate) {
        const QString received = m_receivedDate->text();
        // Each check is skipped when a date is empty. Any answer other than 6 stops the save and
        // puts focus on the date in question.
        if (!letterDate.isEmpty() && !received.isEmpty() && letterDate > received &&
            messageBox(QStringLiteral("تاريخ نامه بعد از تاريخ دريافت آن است؛ آيا نامه ذخيره شود؟"), 2,
                       title) != 6) {
            m_letterDate->setFocus();
            return false;
        }
        if (!today.isEmpty() && received > today &&
            messageBox(QStringLiteral("تاريخ دريافت نامه بعد از امروز است؛ آيا نامه ذخيره شود؟"), 2, title) !=
                6) {
            m_receivedDate->setFocus();
            return false;
        }
    } else if (!today.isEmpty() && letterDate > today &&
               messageBox(QStringLiteral("تاريخ نامه بعد از امروز است؛ آيا نامه ذخيره شود؟"), 2, title) !=
                   6) {
        m_letterDate->setFocus();
        return false;
    }
    // The year comes from the received date when incoming and from the letter date when outgoing,
    // as registryYearColumn chooses.
    const QString registry = boxText(m_def.registryBox).trimmed();
    const QString yearDate = m_receivedDate ? m_receivedDate->text() : letterDate;
    // A proposal that another workstation took meanwhile is moved on by the save itself.
    if (registry != m_proposedRegistry &&
        registryNumberInUse(SqlContext::main(), m_def, registry, yearDate, code())) {
        if (messageBox(QStringLiteral("شماره دفتري ") + registry + QStringLiteral(" در سال ") +
                           yearDate.left(4) +
                           QStringLiteral(" براي نامه ديگري هم ثبت شده است؛ آيا نامه ذخيره شود؟"),
                       2, title) != 6) {
            m_txt[m_def.registryBox]->setFocus();
            return false;
        }
    }
    return true;
}

bool LetterForm::saveRecord(qint64 code)
{
    // Dates and the registry number are confirmed before anything is written.
    if (!confirmDates())
        return false;
    LetterSave save;
    save.oldCode = code;
    save.code = boxText(0).trimmed().toLongLong();
    // A number counts as proposed only for a new letter whose box still holds the proposal
    // unchanged.
    save.codeProposed = code <= 0 && boxText(0).trimmed() == m_proposedCode;
    save.registryProposed = code <= 0 && boxText(m_def.registryBox).trimmed() == m_proposedRegistry;
    save.values = formValues();
    std::unique_ptr<LetterAttachmentSave> attachments;
    // beforeRow gets the code being saved. It makes sure a set exists, builds the attachment save
    // from the old code to the new one, and releases the old attachment rows. afterRow uses the
    // object it built.
    save.beforeRow = [&](const SqlContext &ctx, qint64 savedCode) {
        if (m_attachments->number() <= 0 && !m_attachments->renew())
            return false;
        attachments =
            std::make_unique<LetterAttachmentSave>(*m_attachments, LetterKind(m_def.kind), code, savedCode);
        return attachments->releaseOldRows(ctx);
    };
    save.afterRow = [&](const SqlContext &ctx, qint64) { return attachments->writeRows(ctx); };
    const LetterSaveResult result = saveLetter(SqlContext::main(), m_def, save);
    if (!result.ok)
        return false; // the attachment save abandons what it prepared
    // Committed: the letter's files take their place. A failed swap has been reported and
    // keeps the new files beside the old ones.
    attachments->finish();
    // The boxes show what was stored, which can differ from what was typed when the code or
    // registry number moved.
    setTextOf(m_txt[0], QString::number(result.code));
    setTextOf(m_txt[m_def.registryBox], result.registryNumber);
    setCode(result.code);
    m_proposedCode.clear();
    m_proposedRegistry.clear();
    m_dataChanged = true;
    QStringList said;
    if (result.codeMoved)
        said << QStringLiteral("كد پيشنهادي در اين فاصله در ايستگاه ديگري ثبت شد؛ نامه با كد ") +
                    QString::number(result.code) + QStringLiteral(" ذخيره شد");
    if (result.registryMoved)
        said << QStringLiteral(
                    "شماره دفتري پيشنهادي در اين فاصله به نامه ديگري داده شد؛ شماره دفتري اين نامه ") +
                    result.registryNumber + QStringLiteral(" است");
    if (result.reinserted)
        said << QStringLiteral("اين نامه در اين فاصله در ايستگاه ديگري حذف شده بود؛ دوباره ذخيره شد");
    // All notices are joined one per line and shown in a single message.
    if (!said.isEmpty())
        messageBox(said.join(QLatin1Char('\n')), 0, windowTitle());
    // The signal carries the stored code, not the typed one.
    emit letterSaved(result.code);
    return true;
}

void LetterForm::closeEvent(QCloseEvent *event)
{
    // The base decides whether the close is accepted; the set is dropped only when it is.
    RecordForm::closeEvent(event);
    // The title bar's close does what Exit does: the temporary set goes.
    if (event->isAccepted())
        m_attachments->drop();
}

bool showLetterWindow(int kind, qint64 code, QWidget *parent, bool checkRights)
{
    const LetterDefinition &def = letterDefinition(kind);
    // The rights check runs only when the caller asks for it.
    if (checkRights && !userMayOpen(def.formName))
        return false;
    if (code > 0) {
        // The letter is read before any window is built, so a missing letter only gets a message.
        // openLetter then reads it again.
        QVariantMap row;
        const LetterRead read = readLetter(SqlContext::main(), def, code, row);
        if (read == LetterRead::Failed)
            return false;
        if (read == LetterRead::Missing) {
            messageBox(MissingLetter, 1, def.caption);
            return false;
        }
    }
    LetterForm form(kind, parent);
    if (code > 0) {
        if (!form.openLetter(code))
            return false;
    } else {
        // A code of 0 opens the window on a new letter, which runs proposeCodes.
        form.openOnRecord(0);
    }
    showForm(&form, true, false);
    return form.dataChanged();
}
