#pragma once
// The one-attachment window frm_D_Picture: one picture, from a picture file (Command1) or a
// scanned page (Command2, enabled while SANE finds a scanner), with its description, stored as
// a row of the letter form's attachment set. Record-form modes: it opens editing (a new
// attachment, or the row it was given), Save and Cancel return to browsing, New starts another.
// A file or scan that is no readable picture is refused in Persian and the picture shown stays.

#include "RecordForm.h"

#include <QByteArray>
#include <QImage>

class AttachmentSet;
class QLabel;
class QLineEdit;
class QPushButton;

class AttachmentForm : public RecordForm
{
    Q_OBJECT

public:
    // `rowId` above 0 opens that row of `set` for editing; otherwise a new attachment.
    AttachmentForm(AttachmentSet &set, qint64 rowId, QWidget *parent = nullptr);

    // Whether a save succeeded while the window was open (the list then fills again).
    bool wasSaved() const { return m_saved; }
    // The row the last save wrote.
    qint64 lastSavedId() const { return m_lastSavedId; }

    // The picture's bytes as they will be stored; empty when none is shown.
    QByteArray pictureBytes() const;
    bool hasPicture() const;

    // Command1 and Command2, as their buttons run them.
    void chooseFile();
    void scan();

    inline static const QString NoPictureMessage = QStringLiteral("لطفا يك تصوير انتخاب نماييد");

protected:
    bool loadRecord(qint64 id) override;
    bool saveRecord(qint64 id) override;
    bool checkInput() override;
    void proposeCodes() override {}

private:
    void showPicture(const QByteArray &bytes, const QImage &image);

    AttachmentSet &m_set;
    QLabel *m_picture;
    QLineEdit *m_description;
    QPushButton *m_fromFile;
    QPushButton *m_fromScanner;
    QByteArray m_bytes;
    QImage m_thumbnail;
    qint64 m_shownKey = 0; // the pixmap that shows m_bytes (clearing the fields removes it)
    bool m_bytesChanged = false;
    bool m_saved = false;
    qint64 m_lastSavedId = 0;
    QString m_lastFolder;
};
