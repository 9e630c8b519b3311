/*
 * Edits the Sysclient table through RecordForm's overridable hooks. Four text boxes hold one row's
 * name, unit and hour window, and a six-column grid lists every row. reloadList fills the grid,
 * and loadRecord fills the boxes for one sysid. checkInput validates the boxes before saveRecord
 * hands the row to saveWorkstation. Names are stored enciphered and deciphered for both grid and
 * boxes, so the duplicate check compares ciphers.
 */
#include "WorkstationsForm.h"

#include "DataAccess.h"
#include "FormFramework.h"
#include "InputLanguage.h"
#include "RequiredInput.h"
#include "Rights.h"
#include "Session.h"
#include "Skins.h"
#include "UiHooks.h"
#include "Workstation.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

} // namespace

WorkstationsForm::WorkstationsForm(QWidget *parent) : RecordForm(parent)
{
    setObjectName(QStringLiteral("frmSubsystem"));
    setWindowTitle(QStringLiteral("تعريف زير سيستمهاي شبكه"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Maximum lengths in box order: name, unit, start hour, end hour; two characters cover the
    // hours 0 to 24.
    const int lengths[] = {50, 50, 2, 2};
    for (int i = 0; i < 4; ++i)
        m_txt << textBox(this, i, lengths[i]);
    // Computer names are Latin host names.
    m_txt[0]->setLayoutDirection(Qt::LeftToRight);
    setLatinInput(m_txt[0]);
    for (int i : {2, 3}) {
        makeDigitsOnly(m_txt[i]);
        m_txt[i]->setMaximumWidth(48);
        m_txt[i]->setAlignment(Qt::AlignCenter);
    }

    auto *fields = new QGridLayout;
    fields->addWidget(fieldLabel(QStringLiteral(":نام كامپيوتر"), m_txt[0], this), 0, 0);
    fields->addWidget(m_txt[0], 0, 1, 1, 4);
    fields->addWidget(fieldLabel(QStringLiteral(":واحد"), m_txt[1], this), 1, 0);
    fields->addWidget(m_txt[1], 1, 1, 1, 4);
    fields->addWidget(fieldLabel(QStringLiteral(":ساعت مجاز براي اتصال به سرور از"), m_txt[2], this), 2, 0);
    fields->addWidget(m_txt[2], 2, 1);
    fields->addWidget(fieldLabel(QStringLiteral(":الي ساعت"), m_txt[3], this), 2, 2);
    fields->addWidget(m_txt[3], 2, 3);
    fields->setColumnStretch(4, 1);

    // Six columns in the order reloadList writes them: a running row number, the hidden sysid, the
    // deciphered name, the unit and the two hours.
    m_model = new QStandardItemModel(0, 6, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("رديف"), QStringLiteral("كد"),
                                        QStringLiteral("نام كامپيوتر"), QStringLiteral("واحد"),
                                        QStringLiteral("ساعت شروع"), QStringLiteral("ساعت پايان")});
    QTableView *grid = listGrid(this, m_model);
    // 500, 0, 2500, 3000, 500, 500 twips: the identifier is hidden.
    grid->setColumnWidth(0, 45);
    grid->setColumnHidden(1, true);
    grid->setColumnWidth(2, 160);
    grid->setColumnWidth(3, 180);
    grid->setColumnWidth(4, 90);
    grid->setMinimumHeight(160);
    grid->installEventFilter(this);
    connect(grid, &QTableView::doubleClicked, this, [this] { startEdit(); });

    auto *buttons =
        commandButtonRow(this, {"cmdNew", "cmdEdit", "cmdDelete", "cmdSave", "cmdCancel", "cmdExit"});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(620, 420);

    setRecordTable(QStringLiteral("Sysclient"), QStringLiteral("sysid"));
    wireStandardButtons();
    followGrid();
    setEnterOrder({m_txt.begin(), m_txt.end()}, true);

    // A user without the right gets a form that never loads a row; the skin and the first record
    // come only after the check passes.
    if (!userMayOpenForm(this))
        return;
    applySkin(this, Session::skin);
    openOnRecord(0);
}

bool WorkstationsForm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the grid edits the current row, or, on an empty list, moves to the New button; it
    // is consumed in both cases, so the grid never handles it itself.
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (gridRowCount() > 0)
                startEdit();
            else if (QWidget *n = findChild<QWidget *>(QStringLiteral("cmdNew")))
                n->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return RecordForm::eventFilter(watched, event);
}

void WorkstationsForm::reloadList()
{
    // Boxes and grid are emptied first, so a failed query leaves an empty list rather than stale
    // rows.
    clearFields(this);
    m_model->removeRows(0, m_model->rowCount());
    Recordset rs;
    if (openRecordset(
            rs,
            QStringLiteral("SELECT sysid, sysCom, Vahed, TimeMin, TimeMax FROM Sysclient ORDER BY sysid"))) {
        int row = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // The row counter starts at 1 and follows the sysid order of the query, so the third
            // row read shows 3 whatever its sysid.
            const QVariant values[] = {
                ++row,       rs.field(0), workstationNameDecipher(rs.field(1).toString()),
                rs.field(2), rs.field(3), rs.field(4)};
            QList<QStandardItem *> items;
            for (const QVariant &v : values) {
                auto *item = new QStandardItem;
                item->setData(v, Qt::DisplayRole);
                items << item;
            }
            m_model->appendRow(items);
        }
    }
    loadFirstRow();
}

bool WorkstationsForm::loadRecord(qint64 id)
{
    // The boxes are cleared before the query, so a missing row or a failed read returns false with
    // all four boxes empty.
    clearFields(this);
    Recordset rs;
    if (!openRecordset(
            rs, QStringLiteral("SELECT sysCom, Vahed, TimeMin, TimeMax FROM Sysclient WHERE sysid = ?"),
            {id}) ||
        rs.eof())
        return false;
    // A name that does not decipher under this machine's key comes back empty and leaves the name
    // box blank.
    m_txt[0]->setText(workstationNameDecipher(rs.field(0).toString()));
    m_txt[1]->setText(rs.field(1).toString());
    m_txt[2]->setText(rs.field(2).toString());
    m_txt[3]->setText(rs.field(3).toString());
    return true;
}

bool WorkstationsForm::refuse(QLineEdit *box, const QString &message)
{
    // Always false, so checkInput can refuse in one statement while the offending box takes the
    // focus.
    messageBox(message, 1, windowTitle());
    box->setFocus(Qt::OtherFocusReason);
    return false;
}

bool WorkstationsForm::checkInput()
{
    for (QLineEdit *e : std::as_const(m_txt))
        if (!requireInput(e, 0))
            return false;
    // Hours follow the rule of workstationAdmits: from 8 to 17 admits 8:00 through 17:59, and an
    // end of 24 leaves the end of the day open.
    const int from = m_txt[2]->text().toInt();
    const int to = m_txt[3]->text().toInt();
    if (from > 23)
        return refuse(m_txt[2], QStringLiteral("ساعت شروع بايد عددي از 0 تا 23 باشد"));
    if (to > 24)
        return refuse(m_txt[3], QStringLiteral("ساعت پايان بايد عددي از 0 تا 24 باشد"));
    // Refusing a start after the end keeps this form from saving a window that crosses midnight,
    // which would admit no hour.
    if (from > to)
        return refuse(m_txt[2], QStringLiteral("ساعت شروع نمي تواند بعد از ساعت پايان باشد"));
    // The start-up check reads the first row of a name: a second one would never count.
    if (queryValue(QStringLiteral("SELECT sysid FROM Sysclient WHERE sysCom = ? AND sysid <> ?"),
                   {workstationNameCipher(m_txt[0]->text()), code()})
            .isValid())
        return refuse(m_txt[0], QStringLiteral("اين كامپيوتر قبلاً تعريف شده است"));
    return true;
}

bool WorkstationsForm::saveRecord(qint64 id)
{
    // For a new row, saveWorkstation picks the next free number from 2, which need not equal id;
    // setCode records the returned number so the form points at the saved row.
    const qint64 saved = saveWorkstation(
        SqlContext::main(), id,
        {m_txt[0]->text(), m_txt[1]->text(), m_txt[2]->text().toInt(), m_txt[3]->text().toInt()});
    if (saved <= 0)
        return false;
    setCode(saved);
    return true;
}

QString WorkstationsForm::deleteName() const
{
    // The deciphered name as it stands in the box, not the stored cipher.
    return m_txt[0]->text();
}
