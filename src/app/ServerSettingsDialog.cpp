/*
 * A dialog for the database connection settings, filled from a proposed SettingFile. The engine
 * list's index maps to an Engine through engineAt, and changing it rewrites the server text with
 * serverProposal. Save gathers the typed values and lets saveTypedSettings decide; the dialog is
 * accepted only when they were saved, which is what showModal reports. F12 exits, Ctrl+S saves and
 * Esc does nothing.
 */
#include "ServerSettingsDialog.h"

#include "InputLanguage.h"
#include "SettingsFile.h"
#include "UiHooks.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The engine list shows the embedded database first, the network server second.
Engine engineAt(int index)
{
    // Index 1 gives PostgreSQL and any other index, 0 included, SQLite; this must follow the order
    // of the items added in the constructor.
    return index == 1 ? Engine::Psql : Engine::Sqlite;
}
} // namespace

ServerSettingsDialog::ServerSettingsDialog(const SettingFile &proposal, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZ_Server"));
    setWindowTitle(QStringLiteral("اتصال به سرور  بانك اطلاعاتي"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const SettingFile &d = proposal;
    // The default server is kept for engineChanged to pass to serverProposal.
    m_defaultServer = defaultSettings().server;

    // Every set of the override cursor needs its restore, which follows once the lists are filled.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_engine = new QComboBox(this);
    m_engine->setObjectName(QStringLiteral("Combox_1"));
    m_engine->addItem(QStringLiteral("بانك اطلاعاتي همين رايانه (SQLite)"));
    m_engine->addItem(QStringLiteral("سرور شبكه (PostgreSQL)"));
    m_engine->setCurrentIndex(d.engine == Engine::Psql ? 1 : 0);
    m_server = new QComboBox(this);
    m_server->setObjectName(QStringLiteral("Combox_0"));
    m_server->setEditable(true);
    // Only the proposed server is listed; the box is editable, so any name can be typed.
    m_server->addItem(d.server);
    m_server->setCurrentIndex(0);
    QApplication::restoreOverrideCursor();

    m_user = new QLineEdit(d.user, this);
    m_user->setObjectName(QStringLiteral("TxT_0"));
    m_password = new QLineEdit(d.password, this);
    m_password->setObjectName(QStringLiteral("TxT_1"));
    m_password->setEchoMode(QLineEdit::Password);
    m_dataPath = new QLineEdit(d.dataPath, this);
    m_dataPath->setObjectName(QStringLiteral("TxT_2"));
    // The server box's own line edit gets the same length limit and Latin input; the event filter
    // is installed on all four but acts only on the user field.
    for (QLineEdit *e : {m_user, m_password, m_dataPath, m_server->lineEdit()}) {
        e->setMaxLength(MaxSettingLength);
        // Server names, logins and paths are Latin text written left to right.
        e->setLayoutDirection(Qt::LeftToRight);
        setLatinInput(e);
        e->installEventFilter(this);
    }
    m_server->setLayoutDirection(Qt::LeftToRight);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("نوع بانك اطلاعاتي:"), m_engine);
    form->addRow(QStringLiteral("SQL Servers:"), m_server);
    form->addRow(QStringLiteral("User Name:"), m_user);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Data Patch:"), m_dataPath);

    m_save = new QPushButton(QStringLiteral("ذخيره"), this);
    m_save->setObjectName(QStringLiteral("cmdSave"));
    m_save->setDefault(true);
    m_exit = new QPushButton(QStringLiteral("خروج"), this);
    m_exit->setObjectName(QStringLiteral("cmdExit"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_exit);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(m_save, &QPushButton::clicked, this, &ServerSettingsDialog::save);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_engine, &QComboBox::currentIndexChanged, this, &ServerSettingsDialog::engineChanged);
}

bool ServerSettingsDialog::showModal(const SettingFile &proposal)
{
    ServerSettingsDialog dialog(proposal);
    return dialog.exec() == QDialog::Accepted;
}

void ServerSettingsDialog::engineChanged(int index)
{
    // -1 means the engine list has no current item, and nothing is changed.
    if (index < 0)
        return;
    const QString current = m_server->currentText();
    const QString proposal = serverProposal(engineAt(index), current, m_defaultServer);
    // The text is written only when the proposal differs, so a server name that already fits stays
    // as typed.
    if (proposal != current)
        m_server->setEditText(proposal);
}

void ServerSettingsDialog::save()
{
    SettingFile typed;
    typed.server = m_server->currentText();
    typed.user = m_user->text();
    typed.password = m_password->text();
    typed.dataPath = m_dataPath->text();
    typed.engine = engineAt(m_engine->currentIndex());
    // Server is only the starting value; for ValueNotAllowed saveTypedSettings reports the
    // rejected field here.
    SettingField field = SettingField::Server;
    QString reason;
    switch (saveTypedSettings(typed, &field, &reason)) {
    case SettingSave::Saved:
        accept();
        return;
    case SettingSave::NoServer:
        // The dialog stays open with no message here.
        return;
    case SettingSave::ValueNotAllowed: {
        messageBox(QStringLiteral("اين مقدار نبايد ويرگول (,) يا گيومه (\") داشته باشد"), 1, windowTitle());
        const QList<QWidget *> fields = {m_server, m_user, m_password, m_dataPath};
        // int(field) indexes this list, so the SettingField values must follow the order server,
        // user, password, data path.
        fields.at(int(field))->setFocus();
        return;
    }
    case SettingSave::WriteFailed:
        messageBox(QStringLiteral("فايل تنظيمات ذخيره نشد: ") + reason, 4, windowTitle());
        return;
    }
}

bool ServerSettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_user && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A "+" typed into an empty user field is swallowed; once the field has text, "+" is
        // accepted.
        if (key->text() == QLatin1String("+") && m_user->text().isEmpty())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ServerSettingsDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F12) {
        // Clicking the buttons runs the same slots as a mouse click: exit rejects, save validates
        // and saves.
        m_exit->click();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier && event->key() == Qt::Key_S) {
        m_save->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Esc leaves the program only through the exit button, never by accident.
        return;
    }
    // Other keys, Enter among them, go to QDialog, which presses the default button, Save.
    QDialog::keyPressEvent(event);
}
