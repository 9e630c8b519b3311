/*
 * Edits one shortcut button: the user picks a command from Shortcuts::commandChoices, a title and
 * a tooltip, which are saved as the current user's row for that number; the button is then
 * repainted through ShortcutBar::setButton. The combo box is preselected from the button's command
 * and the two text boxes from the stored row. Enter steps through the fields towards the save
 * button.
 */
#include "ShortcutEditDialog.h"

#include "FormFramework.h"
#include "FormKeys.h"
#include "RequiredInput.h"
#include "Rights.h"
#include "Session.h"
#include "ShortcutBar.h"
#include "Shortcuts.h"
#include "Skins.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ShortcutEditDialog::ShortcutEditDialog(int number, QPushButton *button, QWidget *parent)
    : QDialog(parent), m_number(number), m_button(button)
{
    setObjectName(QStringLiteral("frmUserSC"));
    setWindowTitle(QStringLiteral("اصلاح ميانبر"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_command = new QComboBox(this);
    m_command->setObjectName(QStringLiteral("Combox_0"));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("TxT_0"));
    m_title->setMaxLength(100);
    m_tip = new QLineEdit(this);
    m_tip->setObjectName(QStringLiteral("TxT_1"));
    m_tip->setMaxLength(255);
    m_save = dialogButton("cmdSave", QStringLiteral("ذخيره"), this);
    m_exit = dialogButton("cmdExit", QStringLiteral("خروج"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(fieldLabel(QStringLiteral(":فرم اجرايي"), m_command, this), 0, 0);
    grid->addWidget(m_command, 0, 1);
    grid->addWidget(fieldLabel(QStringLiteral(":عنوان ميانبر"), m_title, this), 1, 0);
    grid->addWidget(m_title, 1, 1);
    grid->addWidget(fieldLabel(QStringLiteral(":توضيحات"), m_tip, this), 2, 0);
    grid->addWidget(m_tip, 2, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    setMinimumWidth(440);

    // Each item shows the catalogue title and carries its name as data.
    for (const CatalogueEntry &e : Shortcuts::commandChoices())
        m_command->addItem(e.title, e.name);
    // With no title matching the button's command, findText gives -1 and nothing is selected, so
    // save stops at requireInput until a command is chosen.
    m_command->setCurrentIndex(m_command->findText(catalogueTitle(ShortcutBar::buttonCommand(button))));

    // Title and tooltip come from the stored row, not from the button face.
    const Shortcuts::Entry stored = Shortcuts(CurrentUser::id).find(number);
    m_title->setText(stored.title);
    m_tip->setText(stored.toolTip);

    // activated fires only for a user's choice, so the filling and preselecting above leave the
    // text boxes alone.
    connect(m_command, &QComboBox::activated, this, &ShortcutEditDialog::commandChosen);
    connect(m_save, &QPushButton::clicked, this, &ShortcutEditDialog::save);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    m_command->installEventFilter(this);
    for (QLineEdit *e : {m_title, m_tip}) {
        installFocusHighlight(e, false);
        e->installEventFilter(this);
    }
    installFormKeys(this);
    setCancelRole(this, m_exit);
    applySkin(this, Session::skin);
}

bool ShortcutEditDialog::editShortcut(int number, QPushButton *button, QWidget *owner)
{
    ShortcutEditDialog editor(number, button, owner);
    return editor.exec() == QDialog::Accepted;
}

void ShortcutEditDialog::commandChosen(int index)
{
    if (index < 0)
        return;
    // Choosing a command overwrites both the title and the tooltip with its title.
    m_title->setText(m_command->itemText(index));
    m_tip->setText(m_title->text());
}

void ShortcutEditDialog::save()
{
    if (!requireInput(m_command, 0) || !requireInput(m_title, 0))
        return;
    // The command name is looked up again from the shown title, not taken from the item data.
    const Shortcuts::Entry entry{m_number, m_title->text(), m_tip->text(),
                                 catalogueName(m_command->currentText())};
    // A failed save is reported there; the editor stays open with what was typed.
    if (!Shortcuts(CurrentUser::id).save(entry))
        return;
    // The button changes only after the row was saved.
    ShortcutBar::setButton(m_button, m_number, entry.title, entry.toolTip, entry.command);
    accept();
}

bool ShortcutEditDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Only a plain Enter, keypad allowed, moves on: from the command box only once a command
        // is chosen, from the title only when it is not empty, and from the tooltip to the save
        // button, which gets focus without being pressed; Enter in these three is consumed.
        if (enter && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (watched == m_command) {
                if (m_command->currentIndex() >= 0)
                    m_title->setFocus(Qt::TabFocusReason);
            } else if (watched == m_title) {
                if (!m_title->text().isEmpty())
                    m_tip->setFocus(Qt::TabFocusReason);
            } else if (watched == m_tip) {
                m_save->setFocus(Qt::TabFocusReason);
            } else {
                return QDialog::eventFilter(watched, event);
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
