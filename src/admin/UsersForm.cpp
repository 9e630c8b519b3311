/*
 * Edits the rows of PUser on top of RecordForm: the constructor builds four text boxes, six
 * data-operation flag boxes and one rights box per catalogue entry, binds the form to PUser keyed
 * by ID_U and calls openOnRecord(0). The framework then drives the overrides: reloadList fills the
 * grid, loadRecord fills the fields from one row, checkInput validates, saveRecord writes, and
 * afterSave reloads the logged-in user when they saved their own row. Form rights are kept in
 * EN_US as the Tag codes of the checked boxes, the flags in JLW through encodeFlags and
 * decodeFlags.
 */
#include "UsersForm.h"

#include "DataAccess.h"
#include "ErrorReporter.h"
#include "FormFramework.h"
#include "FormKeys.h"
#include "RequiredInput.h"
#include "Rights.h"
#include "Session.h"
#include "Skins.h"
#include "UiHooks.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Rows per column of the rights frame: 17 boxes make three columns.
constexpr int CommandRows = 6;

} // namespace

UsersForm::UsersForm(QWidget *parent) : RecordForm(parent)
{
    setObjectName(QStringLiteral("frmTUser"));
    setWindowTitle(QStringLiteral("تعريف كاربران"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // A user code is what the login asks for: a whole number that fits the column.
    m_txt << textBox(this, 0, 9) << textBox(this, 1, 50) << textBox(this, 2, 50) << textBox(this, 3, 50);
    makeDigitsOnly(m_txt[0]);
    // Digits alone would read as left-to-right text and sit at the far edge.
    m_txt[0]->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Room for the longest name the column holds (50 characters).
    m_txt[1]->setMinimumWidth(m_txt[1]->fontMetrics().averageCharWidth() * 50 + 12);
    // Both password boxes are masked; the second is compared with the first in checkInput.
    m_txt[2]->setEchoMode(QLineEdit::Password);
    m_txt[3]->setEchoMode(QLineEdit::Password);

    auto *fields = new QGridLayout;
    const QString labels[] = {QStringLiteral(":كد كاربر"), QStringLiteral(":نام كاربر"),
                              QStringLiteral(":كلمه عبور"), QStringLiteral(":تكرار")};
    // Each row holds a label made by fieldLabel in column 0 and its text box in column 1.
    for (int i = 0; i < 4; ++i) {
        fields->addWidget(fieldLabel(labels[i], m_txt[i], this), i, 0);
        fields->addWidget(m_txt[i], i, 1);
    }

    auto *flagFrame = new QGroupBox(QStringLiteral("عمليات مجاز روي اطلاعات"), this);
    flagFrame->setObjectName(QStringLiteral("FrameMNU_1"));
    // The frame and each flag box start disabled, like the command frame.
    flagFrame->setEnabled(false);
    auto *flagLayout = new QGridLayout(flagFrame);
    const QString flagCaptions[] = {
        QStringLiteral("اجازه حذف اطلاعات"),     QStringLiteral("اجازه بايگاني اطلاعات"),
        QStringLiteral("اجازه اصلاح اطلاعات"),   QStringLiteral("اجازه اضافه كردن اطلاعات"),
        QStringLiteral("اجازه مديريت ميانبرها"), QStringLiteral("اجازه گزارشگيري")};
    for (int i = 0; i < 6; ++i) {
        auto *box = new QCheckBox(flagCaptions[i], flagFrame);
        // Object names run ChBox_0 to ChBox_5 in caption order, the same order flagsText and
        // loadRecord use for the flag bits.
        box->setObjectName(QStringLiteral("ChBox_%1").arg(i));
        box->setEnabled(false);
        // Two columns of three: boxes 0 to 2 in column 0, 3 to 5 in column 1.
        flagLayout->addWidget(box, i % 3, i / 3);
        m_flagBoxes << box;
    }

    m_commandFrame = new QGroupBox(QStringLiteral("فرمها و فرامين مجاز"), this);
    m_commandFrame->setObjectName(QStringLiteral("FrameMNU_0"));
    m_commandFrame->setEnabled(false);
    buildCommandBoxes();

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(flagFrame);
    left->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(m_commandFrame, 1);

    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("رديف"), QStringLiteral("كد"),
                                        QStringLiteral("كد كاربر"), QStringLiteral("نام كاربر")});
    QTableView *grid = listGrid(this, m_model);
    // 500, 1000, 1000 twips: 15 twips to a pixel.
    grid->setColumnWidth(0, 45);
    grid->setColumnWidth(1, 70);
    grid->setColumnWidth(2, 80);
    // Column 3, the user name, keeps the width the grid gives it.
    grid->setMinimumHeight(150);

    auto *buttons =
        commandButtonRow(this, {"cmdNew", "cmdEdit", "cmdDelete", "cmdSave", "cmdCancel", "cmdExit"});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    // Ties the framework to PUser and its key column ID_U; the standard buttons and grid following
    // below depend on it.
    setRecordTable(QStringLiteral("PUser"), QStringLiteral("ID_U"));
    wireStandardButtons();
    followGrid();

    // The text boxes move on when filled (the passwords of an existing user may stay
    // empty); the rights boxes one by one, then the flags, then Save.
    QList<QWidget *> order{m_txt.begin(), m_txt.end()};
    ::setEnterOrder(order, m_commandBoxes.isEmpty() ? nullptr : m_commandBoxes.first(), false);
    // The filter swallows Enter on an empty box, so focus does not move on until the box is
    // filled.
    for (QLineEdit *e : std::as_const(m_txt))
        e->installEventFilter(this);
    // Command boxes come first, then the flags; Enter on the last of them moves to cmdSave.
    QList<QWidget *> boxes;
    for (QCheckBox *b : std::as_const(m_commandBoxes))
        boxes << b;
    for (QCheckBox *b : std::as_const(m_flagBoxes))
        boxes << b;
    ::setEnterOrder(boxes, findChild<QWidget *>(QStringLiteral("cmdSave")), false);

    // Without the right to open the form the constructor stops here, before the skin is applied
    // and any record is loaded.
    if (!userMayOpenForm(this))
        return;
    applySkin(this, Session::skin);
    openOnRecord(0);
}

bool UsersForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        auto *e = qobject_cast<QLineEdit *>(watched);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // code() above zero means an existing user: there an empty password box is allowed, as in
        // checkInput, while a new user with code 0 must fill both.
        const bool mayStayEmpty = code() > 0 && (e == m_txt[2] || e == m_txt[3]);
        // Returning true consumes the key; any other key, and Enter on a filled box, goes on to
        // RecordForm.
        if (enter && e && e->text().isEmpty() && !mayStayEmpty)
            return true;
    }
    return RecordForm::eventFilter(watched, event);
}

void UsersForm::proposeCodes()
{
    // The data-operation flags are not among the fields the framework clears: a new user
    // must not inherit the ones of the user shown before.
    for (QCheckBox *b : std::as_const(m_flagBoxes))
        b->setChecked(false);
}

void UsersForm::buildCommandBoxes()
{
    auto *layout = new QGridLayout(m_commandFrame);
    int i = 0;
    // One box per catalogue entry; its Tag property holds the entry's code, which is what EN_US
    // stores.
    for (const CatalogueEntry &e : catalogueEntries()) {
        auto *box = new QCheckBox(e.title, m_commandFrame);
        box->setObjectName(QStringLiteral("CheBox_%1").arg(i));
        box->setProperty("Tag", e.code);
        box->setEnabled(false);
        // Top to bottom, then the next column to the left.
        layout->addWidget(box, i % CommandRows, i / CommandRows);
        m_commandBoxes << box;
        ++i;
    }
    // A stretching row under the last box keeps the boxes packed at the top of the frame.
    layout->setRowStretch(CommandRows, 1);
}

void UsersForm::showFormRights(const QString &enUs)
{
    // At most as many groups as there are boxes are read; any beyond that are ignored.
    const QStringList groups = splitFormRights(enUs).mid(0, m_commandBoxes.size());
    for (const QString &g : groups) {
        bool ok = false;
        // A group that is not a number is skipped; a number matching no box's Tag checks nothing.
        const int value = g.trimmed().toInt(&ok);
        if (!ok)
            continue;
        for (QCheckBox *b : std::as_const(m_commandBoxes))
            if (b->property("Tag").toInt() == value)
                b->setChecked(true);
    }
}

QString UsersForm::formRightsText() const
{
    QList<int> codes;
    // Codes are gathered in box order, that is catalogue order, not in the order they were
    // checked.
    for (QCheckBox *b : m_commandBoxes)
        if (b->isChecked())
            codes << b->property("Tag").toInt();
    return encodeFormRights(codes);
}

QString UsersForm::flagsText() const
{
    UserFlags flags{};
    // Box i gives flag i, the order of flagCaptions.
    for (int i = 0; i < 6; ++i)
        flags[size_t(i)] = m_flagBoxes[i]->isChecked();
    return encodeFlags(flags);
}

void UsersForm::reloadList()
{
    clearFields(this);
    m_model->removeRows(0, m_model->rowCount());
    Recordset rs;
    // Ordered by user code; if the query fails the grid stays empty and loadFirstRow still runs.
    if (openRecordset(rs, QStringLiteral("SELECT ID_U, Code_U, Name_U FROM PUser ORDER BY Code_U"))) {
        int row = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QList<QStandardItem *> items;
            auto *number = new QStandardItem;
            // Column 0 is a 1-based row number; columns 1 to 3 take ID_U, Code_U and Name_U, as
            // the header labels say.
            number->setData(++row, Qt::DisplayRole);
            items << number;
            for (int c = 0; c < 3; ++c) {
                auto *item = new QStandardItem;
                item->setData(rs.field(c), Qt::DisplayRole);
                items << item;
            }
            m_model->appendRow(items);
        }
    }
    loadFirstRow();
}

bool UsersForm::loadRecord(qint64 id)
{
    clearFields(this);
    Recordset rs;
    // An id with no row leaves the fields cleared and reports failure.
    if (!openRecordset(rs, QStringLiteral("SELECT Code_U, Name_U, EN_US, JLW FROM PUser WHERE ID_U = ?"),
                       {id}) ||
        rs.eof())
        return false;
    m_txt[0]->setText(rs.field(0).toString());
    m_txt[1]->setText(rs.field(1).toString());
    // The stored password is a hash: the boxes stay empty and mean "unchanged".
    showFormRights(rs.field(2).toString());
    const UserFlags flags = decodeFlags(rs.field(3).toString());
    for (int i = 0; i < 6; ++i)
        m_flagBoxes[i]->setChecked(flags[size_t(i)]);
    return true;
}

bool UsersForm::checkInput()
{
    if (!requireInput(m_txt[0], 1) || !requireInput(m_txt[1], 0))
        return false;
    // The old password is kept only for an existing user with both boxes empty; a new user always
    // needs one.
    const bool keepPassword = code() > 0 && m_txt[2]->text().isEmpty() && m_txt[3]->text().isEmpty();
    if (!keepPassword && !requireInput(m_txt[2], 0))
        return false;
    // When both boxes are empty they are equal, so a kept password passes this check.
    if (m_txt[3]->text() != m_txt[2]->text()) {
        messageBox(QStringLiteral("تكرار كلمه عبور با كلمه عبور يكسان نيست، دوباره سعي كنيد"), 1,
                   windowTitle());
        m_txt[3]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Two users with one code would share one login; the database refuses it too.
    if (queryValue(QStringLiteral("SELECT ID_U FROM PUser WHERE Code_U = ? AND ID_U <> ?"),
                   {m_txt[0]->text().toLongLong(), code()})
            .isValid()) {
        messageBox(QStringLiteral("اين كد كاربر قبلاً تعريف شده است، كد ديگري وارد كنيد"), 1, windowTitle());
        m_txt[0]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

bool UsersForm::saveRecord(qint64 id)
{
    Recordset rs;
    // The row is opened by ID_U; no row found means a new user.
    if (!openEditable(rs, QStringLiteral("PUser"), {{QStringLiteral("ID_U"), SqlCondition::Equal, id}}))
        return false;
    const bool isNew = rs.eof();
    if (isNew) {
        rs.addNew();
        // A new user starts at level 0.
        rs.setField(QStringLiteral("Level_U"), 0);
    } else {
        rs.setField(QStringLiteral("Pass"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    rs.setField(QStringLiteral("Code_U"), m_txt[0]->text().toLongLong());
    rs.setField(QStringLiteral("Name_U"), m_txt[1]->text());
    // An empty password box leaves ID_S untouched, so the stored hash stays; checkInput has
    // already required a password for a new user.
    if (!m_txt[2]->text().isEmpty()) {
        const QString hash = passwordHash(m_txt[2]->text());
        // An empty hash is reported and nothing is saved.
        if (hash.isEmpty()) {
            reportFailure(this, QStringLiteral("0"), QStringLiteral("Password hash could not be made"),
                          QStringLiteral("S_Data"));
            return false;
        }
        rs.setField(QStringLiteral("ID_S"), hash);
    }
    rs.setField(QStringLiteral("EN_US"), formRightsText());
    rs.setField(QStringLiteral("JLW"), flagsText());
    if (!saveRecordset(rs))
        return false;
    // The key is read back after saving, so a new row hands its assigned ID_U to the framework.
    const qint64 savedId = rs.field(QStringLiteral("ID_U")).toLongLong();
    setCode(savedId);
    // Set only when the logged-in user saved their own row, and to the code typed, since afterSave
    // reloads by code: user id 5 saving row 5 with code 120 gives 120, any other row gives 0.
    m_reloadCode = CurrentUser::loggedIn && savedId == CurrentUser::id ? m_txt[0]->text().toLongLong() : 0;
    return true;
}

void UsersForm::afterSave()
{
    // The user changed their own rights: they apply from now on.
    if (m_reloadCode > 0)
        loadUser(m_reloadCode);
    // Cleared so a later save of another user does not reload again.
    m_reloadCode = 0;
}

QString UsersForm::deleteName() const
{
    // The user code is the name shown when asking about a deletion.
    return m_txt[0]->text();
}
