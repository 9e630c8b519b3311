/*
 * A record form for one attachment of an AttachmentSet: a picture from a file or a scanner, shown
 * in a fixed box, with a description. The constructor opens on `rowId`. loadRecord fills the
 * fields from the set's row, checkInput requires a picture, and saveRecord adds, replaces or
 * re-describes the row. m_bytes holds the picture's encoded bytes and m_shownKey ties them to the
 * pixmap currently shown. m_bytesChanged decides whether a save rewrites the picture or only the
 * description.
 */
#include "AttachmentForm.h"

#include "AttachmentSet.h"
#include "FormFramework.h"
#include "PictureBytes.h"
#include "ScanDialog.h"
#include "Session.h"
#include "Skins.h"
#include "UiHooks.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Pictures larger than this are scaled down to fit it.
constexpr QSize PictureBox(440, 460);

} // namespace

AttachmentForm::AttachmentForm(AttachmentSet &set, qint64 rowId, QWidget *parent)
    : RecordForm(parent), m_set(set)
{
    setObjectName(QStringLiteral("frm_D_Picture"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_fromFile = dialogButton("Command1", QStringLiteral("دريافت تصوير از فايل"), this);
    m_fromScanner = dialogButton("Command2", QStringLiteral("دريافت تصوير از اسكنر"), this);
    // Kept from becoming the default button, so Enter in the description does not open a file or
    // the scanner.
    for (QPushButton *b : {m_fromFile, m_fromScanner})
        b->setAutoDefault(false);
    connect(m_fromFile, &QPushButton::clicked, this, &AttachmentForm::chooseFile);
    connect(m_fromScanner, &QPushButton::clicked, this, &AttachmentForm::scan);
    ScanDialog::enableWhenScannerFound(m_fromScanner);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("PicIF_0"));
    frame->setFrameShape(QFrame::StyledPanel);
    m_picture = new QLabel(frame);
    m_picture->setObjectName(QStringLiteral("PicI_0"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFixedSize(PictureBox);
    // Built in the browse state, as every field: the modes enable it while editing (a disabled
    // label would grey the picture).
    m_picture->setEnabled(false);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(m_picture);

    // The description is limited to AttachmentSet::DescriptionLength characters.
    m_description = textBox(this, 0, AttachmentSet::DescriptionLength);
    auto *descriptionRow = new QHBoxLayout;
    descriptionRow->addWidget(fieldLabel(QStringLiteral(":شرح ضميمه"), m_description, this));
    descriptionRow->addWidget(m_description, 1);

    auto *sources = new QHBoxLayout;
    sources->addWidget(m_fromFile);
    sources->addWidget(m_fromScanner);
    sources->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(sources);
    layout->addWidget(frame, 1, Qt::AlignHCenter);
    layout->addLayout(descriptionRow);
    layout->addLayout(commandButtonRow(this, {"cmdSave", "cmdNew", "cmdCancel", "cmdExit"}));

    wireStandardButtons();
    setEnterOrder({m_description}, true);
    applySkin(this, Session::skin);
    // Runs last, once every widget it fills exists.
    openOnRecord(rowId);
}

QByteArray AttachmentForm::pictureBytes() const
{
    // Empty once the picture is gone, even if stale bytes remain.
    return hasPicture() ? m_bytes : QByteArray();
}

bool AttachmentForm::hasPicture() const
{
    // Clearing the fields (New) removes the pixmap, and with it the picture.
    const QPixmap shown = m_picture->pixmap();
    // A null pixmap means the label was cleared, and a different cache key means another pixmap
    // replaced the one these bytes made.
    return !m_bytes.isEmpty() && !shown.isNull() && shown.cacheKey() == m_shownKey;
}

void AttachmentForm::showPicture(const QByteArray &bytes, const QImage &image)
{
    m_bytes = bytes;
    // A null image clears the bytes' link to the label, so hasPicture turns false.
    if (image.isNull()) {
        m_picture->clear();
        m_shownKey = 0;
        m_thumbnail = QImage();
        return;
    }
    // The thumbnail is made from the full image, not the scaled one.
    m_thumbnail = fitThumbnail(image, ThumbnailCache::size());
    // An image that fits the box is shown as it is. An 800x600 page is scaled by the smaller
    // factor, min(440/800, 460/600) = 0.55, to 440x330.
    m_picture->setPixmap(QPixmap::fromImage(
        image.size().boundedTo(PictureBox) == image.size()
            ? image
            : image.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Taken after setPixmap, from the pixmap the label actually holds.
    m_shownKey = m_picture->pixmap().cacheKey();
}

bool AttachmentForm::loadRecord(qint64 id)
{
    // Cleared first, so an id missing from the set leaves empty fields and returns false.
    clearFields(this);
    const QList<AttachmentRow> rows = m_set.rows();
    for (const AttachmentRow &row : rows)
        if (row.id == id) {
            m_description->setText(row.description);
            QByteArray bytes;
            // Bytes that cannot be read stay empty, decode to a null image and so show no picture.
            m_set.readBytes(id, bytes);
            // Bytes that show no picture are not kept: Save then asks for one.
            const QImage image = pictureFromBytes(bytes);
            showPicture(image.isNull() ? QByteArray() : bytes, image);
            // A picture just loaded is not a change to save.
            m_bytesChanged = false;
            return true;
        }
    return false;
}

bool AttachmentForm::checkInput()
{
    if (hasPicture())
        return true;
    messageBox(NoPictureMessage, 1, windowTitle());
    return false;
}

bool AttachmentForm::saveRecord(qint64 id)
{
    const QString description = m_description->text();
    bool stored = false;
    qint64 saved = id;
    // An id above zero is an existing row. It gets its picture rewritten only when a new one was
    // taken, otherwise only its description.
    if (id > 0)
        stored = m_bytesChanged ? m_set.replace(id, m_bytes, description, m_thumbnail)
                                : m_set.setDescription(id, description);
    else
        // The thumbnail is made from the picture in hand: the page is not decoded again.
        stored = m_set.add(m_bytes, description, &saved, m_thumbnail);
    // On failure m_bytesChanged stays set, so a retry still writes the picture.
    if (!stored)
        return false;
    m_saved = true;
    m_lastSavedId = saved;
    m_bytesChanged = false;
    return true;
}

void AttachmentForm::chooseFile()
{
    // The folder last used in this form comes first, then the user's Pictures folder, then home.
    QString folder = m_lastFolder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    const QString path = chooseImageFile(this, QStringLiteral("انتخاب تصوير"), folder, pictureFileFilter());
    if (path.isEmpty())
        return;
    PictureFile picture;
    QString message;
    if (!readPictureFile(path, picture, message)) {
        messageBox(message, 1, windowTitle());
        return;
    }
    // Remembered only once the file has been read as a picture.
    m_lastFolder = QFileInfo(path).absolutePath();
    // A picture taken while browsing starts a new attachment: otherwise it could not be saved.
    if (!isEditing())
        startNew();
    showPicture(picture.bytes, picture.image);
    m_bytesChanged = true;
}

void AttachmentForm::scan()
{
    ScanDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QImage image = dialog.image();
    // The scan is stored as PNG; a null image or a failed encoding is refused.
    const QByteArray bytes = pictureToPng(image);
    if (image.isNull() || bytes.isEmpty()) {
        messageBox(QStringLiteral("تصوير اسكن شده قابل خواندن نيست"), 1, windowTitle());
        return;
    }
    if (!isEditing())
        startNew();
    showPicture(bytes, image);
    m_bytesChanged = true;
}
