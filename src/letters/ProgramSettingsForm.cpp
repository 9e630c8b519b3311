/*
 * Implements the program-settings dialog. It builds nine text boxes (0 name, 1 address, 2–4
 * incoming captions, 5–7 outgoing captions, 8 picture folder, in the order load fills them), a
 * logo preview with choose and remove actions, a folder checkbox, and Save and Exit buttons. load
 * reads the row, with the logo bytes, into the widgets and keeps the bytes in m_logo; choosing or
 * removing a logo changes only m_logo until Save. save collects and trims the fields, checks the
 * folder only when the checkbox is ticked, writes the row, applies it to Session and accepts.
 * openProgramSettings reports whether a save happened.
 */
#include "ProgramSettingsForm.h"

#include "FormFramework.h"
#include "FormKeys.h"
#include "InputLanguage.h"
#include "PictureBytes.h"
#include "ProgramSettings.h"
#include "Session.h"
#include "Skins.h"
#include "UiHooks.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The frame the logo is shown in; the picture keeps its proportions inside it.
constexpr QSize LogoFrame(160, 120);

// One group with three captioned rows; each field's label is built by fieldLabel from the field
// itself.
QGroupBox *labelsGroup(const QString &title, QLineEdit *text1, QLineEdit *text2, QLineEdit *list,
                       QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    auto *rows = new QFormLayout(group);
    rows->addRow(fieldLabel(QStringLiteral(":متني 1"), text1, group), text1);
    rows->addRow(fieldLabel(QStringLiteral(":متني 2"), text2, group), text2);
    rows->addRow(fieldLabel(QStringLiteral(":تعريفي"), list, group), list);
    return group;
}

} // namespace

ProgramSettingsForm::ProgramSettingsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_D_Setting"));
    setWindowTitle(QStringLiteral("تنظيمات برنامه"));
    // Removes the context-help button from the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const int lengths[] = {100, 300, 50, 50, 50, 50, 50, 50, 300};
    for (int i = 0; i < 9; ++i) {
        // Indexes 0–8 follow the lengths array: 100 for the name, 300 for the address and the
        // folder, 50 for each caption.
        QLineEdit *box = textBox(this, i, lengths[i]);
        // No modes: every field is open from the start.
        box->setEnabled(true);
        installFocusHighlight(box, false);
        m_txt << box;
    }
    // A folder name is Latin and reads left to right.
    m_txt[8]->setLayoutDirection(Qt::LeftToRight);
    setLatinInput(m_txt[8]);

    m_logoBox = new QLabel(this);
    m_logoBox->setObjectName(QStringLiteral("PicI_0"));
    m_logoBox->setFixedSize(LogoFrame);
    m_logoBox->setFrameShape(QFrame::StyledPanel);
    m_logoBox->setAlignment(Qt::AlignCenter);
    m_logoBox->setCursor(Qt::PointingHandCursor);
    m_logoBox->installEventFilter(this);
    // A right-click on the logo shows the two actions added to it.
    m_logoBox->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *chooseAction = new QAction(QStringLiteral("انتخاب آرم..."), m_logoBox);
    auto *removeAction = new QAction(QStringLiteral("حذف آرم"), m_logoBox);
    m_logoBox->addAction(chooseAction);
    m_logoBox->addAction(removeAction);
    connect(chooseAction, &QAction::triggered, this, &ProgramSettingsForm::chooseLogo);
    connect(removeAction, &QAction::triggered, this, &ProgramSettingsForm::removeLogo);
    // The keyboard reaches the logo through these two.
    m_chooseLogo = dialogButton("cmdChooseLogo", QStringLiteral("انتخاب آرم..."), this);
    m_removeLogo = dialogButton("cmdRemoveLogo", QStringLiteral("حذف آرم"), this);
    for (QPushButton *b : {m_chooseLogo, m_removeLogo}) {
        // With auto-default off, Enter in a box does not press these buttons.
        b->setAutoDefault(false);
        b->setMinimumWidth(0);
    }
    connect(m_chooseLogo, &QPushButton::clicked, this, &ProgramSettingsForm::chooseLogo);
    connect(m_removeLogo, &QPushButton::clicked, this, &ProgramSettingsForm::removeLogo);

    m_inFolder = new QCheckBox(QStringLiteral("استفاده از ذخيره سازي تصاوير در هارد"), this);
    m_inFolder->setObjectName(QStringLiteral("CheBox_0"));

    auto *organisation = new QGridLayout;
    organisation->addWidget(fieldLabel(QStringLiteral(":نام شركت/موسسه"), m_txt[0], this), 0, 0);
    organisation->addWidget(m_txt[0], 0, 1);
    organisation->addWidget(fieldLabel(QStringLiteral(":آدرس شركت/موسسه"), m_txt[1], this), 1, 0);
    organisation->addWidget(m_txt[1], 1, 1);
    organisation->addWidget(fieldLabel(QStringLiteral(":آرم شركت/موسسه"), m_logoBox, this), 2, 0,
                            Qt::AlignTop);
    auto *logoButtons = new QVBoxLayout;
    logoButtons->addWidget(m_chooseLogo);
    logoButtons->addWidget(m_removeLogo);
    logoButtons->addStretch();
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(m_logoBox);
    logoRow->addLayout(logoButtons);
    logoRow->addStretch();
    organisation->addLayout(logoRow, 2, 1);
    organisation->setColumnStretch(1, 1);

    auto *labels = new QHBoxLayout;
    labels->addWidget(
        labelsGroup(QStringLiteral("اطلاعات اختصاصي/نامه هاي وارده"), m_txt[2], m_txt[3], m_txt[4], this));
    labels->addWidget(
        labelsGroup(QStringLiteral("اطلاعات اختصاصي/نامه هاي صادره"), m_txt[5], m_txt[6], m_txt[7], this));

    auto *folder = new QGridLayout;
    // As wide as its text, so that a click beside it does not tick it.
    folder->addWidget(m_inFolder, 0, 0, 1, 2, Qt::AlignLeft);
    folder->addWidget(fieldLabel(QStringLiteral(":مسير تصاوير"), m_txt[8], this), 1, 0);
    folder->addWidget(m_txt[8], 1, 1);
    folder->setColumnStretch(1, 1);

    QHBoxLayout *buttons = dialogButtonRow(this, {"cmdSave", "cmdExit"});
    m_cmdSave = findChild<QPushButton *>(QStringLiteral("cmdSave"));
    auto *exit = findChild<QPushButton *>(QStringLiteral("cmdExit"));
    // Enter in a box never presses a default button: the Enter chain decides.
    for (QPushButton *b : {m_cmdSave, exit})
        b->setAutoDefault(false);
    connect(m_cmdSave, &QPushButton::clicked, this, &ProgramSettingsForm::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(organisation);
    layout->addLayout(labels);
    layout->addLayout(folder);
    layout->addStretch();
    layout->addLayout(buttons);
    // The window is at least 720 pixels wide, or wider when its contents need it.
    resize(std::max(720, sizeHint().width()), sizeHint().height());

    installFormKeys(this);
    setCancelRole(this, exit);
    // The name must not be empty to move on; the captions may be.
    ::setEnterOrder({m_txt[0]}, m_txt[1], true);
    ::setEnterOrder({m_txt[1], m_txt[2], m_txt[3], m_txt[4], m_txt[5], m_txt[6], m_txt[7]}, m_cmdSave, false);

    applySkin(this, Session::skin);
    load();
}

bool ProgramSettingsForm::event(QEvent *event)
{
    // Records this dialog as Session's active form each time its window is activated.
    if (event->type() == QEvent::WindowActivate)
        Session::activeForm = this;
    return QDialog::event(event);
}

bool ProgramSettingsForm::eventFilter(QObject *watched, QEvent *event)
{
    // A left click counts only when the button is released inside the box, so pressing and
    // dragging out of it chooses nothing.
    if (watched == m_logoBox && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        m_logoBox->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        chooseLogo();
        // Returning true consumes the release after chooseLogo has run.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ProgramSettingsForm::load()
{
    // The fields are cleared first, so a failed read leaves the dialog empty with no logo.
    clearFields(this);
    ProgramSettings s;
    if (readProgramSettings(SqlContext::main(), s, LogoReading::Read)) {
        const QString texts[] = {s.companyName,    s.companyAddress, s.incoming.text1,
                                 s.incoming.text2, s.incoming.list,  s.outgoing.text1,
                                 s.outgoing.text2, s.outgoing.list,  s.pictureFolder};
        for (int i = 0; i < 9; ++i)
            m_txt[i]->setText(texts[i]);
        m_inFolder->setChecked(s.picturesInFolder);
        m_logo = s.logo;
    }
    showLogo();
}

void ProgramSettingsForm::showLogo()
{
    const QImage image = pictureFromBytes(m_logo);
    if (image.isNull()) {
        m_logoBox->clear();
        // Bytes that no longer read as a picture are still the stored logo: say so.
        m_logoBox->setText(m_logo.isEmpty() ? QString() : QStringLiteral("آرم قابل نمايش نيست"));
    } else {
        const QSize inside = m_logoBox->contentsRect().size();
        m_logoBox->setPixmap(
            QPixmap::fromImage(image.size().boundedTo(inside) == image.size()
                                   ? image
                                   : image.scaled(inside, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    // The tooltip is the path of the last chosen file; it is empty until a file is chosen in this
    // dialog.
    m_logoBox->setToolTip(m_lastLogoFile);
    // Remove is offered only while there are logo bytes to remove.
    m_removeLogo->setEnabled(!m_logo.isEmpty());
}

void ProgramSettingsForm::chooseLogo()
{
    // The file dialog starts where the last chosen logo was. Before any choice it starts in the
    // user's Pictures folder, or in the home folder when Pictures does not exist.
    QString folder = QFileInfo(m_lastLogoFile).absolutePath();
    if (m_lastLogoFile.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    const QString path = chooseImageFile(this, QStringLiteral("انتخاب تصوير"), folder, pictureFileFilter());
    // A cancelled file dialog leaves the current logo unchanged.
    if (path.isEmpty())
        return;
    PictureFile picture;
    QString message;
    if (!readPictureFile(path, picture, message)) {
        // A file that cannot be read as a picture is reported, and both the logo and the
        // remembered path stay as they were.
        messageBox(message, 1, windowTitle());
        return;
    }
    m_lastLogoFile = path;
    m_logo = picture.bytes;
    showLogo();
}

void ProgramSettingsForm::removeLogo()
{
    m_logo.clear();
    showLogo();
    // Focus moves to Choose, because Remove has just been disabled.
    m_chooseLogo->setFocus(Qt::OtherFocusReason);
}

void ProgramSettingsForm::save()
{
    // The box being left finishes first.
    m_cmdSave->setFocus(Qt::OtherFocusReason);
    ProgramSettings s;
    s.companyName = m_txt[0]->text().trimmed();
    s.companyAddress = m_txt[1]->text().trimmed();
    s.incoming = {m_txt[2]->text().trimmed(), m_txt[3]->text().trimmed(), m_txt[4]->text().trimmed()};
    s.outgoing = {m_txt[5]->text().trimmed(), m_txt[6]->text().trimmed(), m_txt[7]->text().trimmed()};
    s.picturesInFolder = m_inFolder->isChecked();
    s.pictureFolder = normalizedPictureFolder(m_txt[8]->text());
    s.logo = m_logo;
    // The folder is checked only when storing pictures in a folder is switched on; an unusable
    // folder keeps the dialog open with focus in the folder box.
    if (s.picturesInFolder && !pictureFolderUsable(s.pictureFolder)) {
        messageBox(BadFolderMessage, 1, windowTitle());
        m_txt[8]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // On a failed write the dialog stays open and Session is left unchanged.
    if (!writeProgramSettings(SqlContext::main(), s))
        return;
    applyProgramSettings(s);
    m_saved = true;
    accept();
}

bool openProgramSettings(QWidget *owner)
{
    ProgramSettingsForm form(owner);
    // True only when the dialog was shown and Save succeeded; Exit returns false.
    return showForm(&form, true, true) && form.wasSaved();
}
