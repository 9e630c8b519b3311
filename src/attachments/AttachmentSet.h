#pragma once
// The attachments a letter form edits before the letter is saved: the rows of D_PIC_TMP with
// this workstation's ID_Sys and the set's number ID_Tmp_Pic, and a folder of the same number
// in the program's private temporary folder holding the ".epd" files of the rows kept as
// files. A lock file beside the folder marks the set as alive for this user, and a claim in the
// database (an advisory lock on PostgreSQL, a lock file beside the SQLite file) for every program
// that shares the database, so that removeLeftovers (at start-up) removes the sets of windows
// that ended without closing, also those whose folder and lock were lost, and never those of a
// running one.
//
// Each row keeps a thumbnail of its picture (Pic_Thumb, PNG), made when the page is added and,
// for rows of older data, when it is first shown; it travels with the row into the letter.
//
// Saving a letter (LetterAttachmentSave) copies the set's rows into the letter's table in the
// letter form's own transaction and, for rows kept as files, writes the letter's new folder
// complete before it takes the place of the old one.

#include "AttachmentFiles.h"
#include "SqlContext.h"
#include "ThumbnailCache.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

class QLockFile;

struct AttachmentRow
{
    qint64 id = 0;         // ID_T_Pic
    QString description;   // Matn
    QString fileNumber;    // Pic_Dir: the name of its file in the set's folder
    qint64 bytesInRow = 0; // how many bytes Picture holds; 0: the bytes are in the file
};

class AttachmentSet
{
public:
    explicit AttachmentSet(const SqlContext &ctx = SqlContext::main());
    // Drops the set (rows and folder) if still held.
    ~AttachmentSet();
    AttachmentSet(const AttachmentSet &) = delete;
    AttachmentSet &operator=(const AttachmentSet &) = delete;

    // Drops the old set and draws a new number, unused in D_PIC_TMP and by every window of
    // this user, with an empty private folder. False (reported) when no number or folder
    // could be had; the set then holds nothing (number 0).
    bool renew();
    // The rows and the folder gone, number 0. Rows that could not be deleted (the database
    // gone) are removed with the folder at the next start.
    void drop();

    qint64 number() const { return m_number; } // ID_Tmp_Pic; 0 when no set is held
    qint32 workstation() const { return m_workstation; }
    QString folder() const;
    // Rows of the set (0 when none or on failure).
    int count() const;

    // A fresh set holding copies of the letter's rows and of its files. False (reported)
    // when the rows or a file could not be copied.
    bool loadFromLetter(LetterKind kind, qint64 code);

    // Whether every row's bytes can be read where they are (row or file).
    bool isComplete() const;

    // The rows in the order they were added. Empty also on failure (reported).
    QList<AttachmentRow> rows() const;
    // The row's bytes from where they are; false (not reported: it shows as an attachment
    // without a picture) when there are none.
    bool readBytes(qint64 id, QByteArray &bytes) const;
    // The row's picture; null when its bytes are missing or are not a picture.
    QImage image(qint64 id) const;

    // A new row with `bytes` (a picture file's own bytes, or a scan as PNG) kept where the
    // current storage mode says, under a file number no other row or file of the set has, with
    // its thumbnail: `thumbnail` when the caller has the picture in hand (fitThumbnail to
    // ThumbnailCache::size()), else made from the bytes here. `id` receives the new row's key.
    // False (reported) when nothing was added.
    bool add(const QByteArray &bytes, const QString &description, qint64 *id = nullptr,
             const QImage &thumbnail = QImage());
    // The row's picture, thumbnail and description replaced; its new bytes get a new file
    // number and the old file goes. False (reported) when the row kept what it had.
    bool replace(qint64 id, const QByteArray &bytes, const QString &description,
                 const QImage &thumbnail = QImage());
    // Only the description.
    bool setDescription(qint64 id, const QString &description);
    // The row and its file.
    bool remove(qint64 id);

    // The thumbnails kept with the rows (PNG bytes) by row key; rows without one are left out.
    QHash<qint64, QByteArray> storedThumbnails() const;
    // A thumbnail made for a row that had none is kept with the row and with the letter's row it
    // was copied from, so that it is made only once. Quiet: on failure (or while a save is under
    // way on the connection) it is simply made again next time.
    void keepThumbnail(qint64 id, const QImage &thumbnail);

    // The thumbnails on hand: read from the rows, made off the interface thread for rows without
    // one; a letter's are begun as soon as it is loaded.
    ThumbnailCache &thumbnails() const { return *m_thumbnails; }

    const SqlContext &context() const { return m_ctx; }

    // At start-up: the sets of windows that did not close normally, their rows in `ctx` and their
    // folders: this user's sets whose lock is not held, and this workstation's rows whose set is
    // neither locked by this user nor claimed in the database (its folder and lock were lost).
    static void removeLeftovers(const SqlContext &ctx);

    // The longest description a row keeps (Matn).
    static constexpr int DescriptionLength = 100;

private:
    bool copyLetter(LetterKind kind, qint64 code);
    bool fileNumberFor(QString &fileNumber) const;
    bool rowFile(qint64 id, QString &fileNumber, qint64 &bytesInRow) const;
    void removeFile(const QString &fileNumber) const;
    void keepClaim() const;

    SqlContext m_ctx;
    qint64 m_number = 0;
    qint32 m_workstation = 0;
    QString m_root;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLockFile> m_claimFile; // SQLite: the claim beside the database file
    mutable bool m_claimed = false;
    mutable quint64 m_claimSession = 0; // PostgreSQL: the session that holds the claim
    LetterKind m_letterKind = LetterKind::Incoming;
    qint64 m_letterCode = 0; // the letter the rows were copied from; 0: none
    std::unique_ptr<ThumbnailCache> m_thumbnails;
};

// Saving a letter: the letter form opens ONE transaction and calls, in it, releaseOldRows
// before the letter row's key may change and writeRows after the letter row is written;
// after the commit finish(), after a rollback abandon().
class LetterAttachmentSave
{
public:
    LetterAttachmentSave(AttachmentSet &set, LetterKind kind, qint64 oldCode /*0: new*/, qint64 newCode);
    // Abandons what was prepared when finish() was not called.
    ~LetterAttachmentSave();
    LetterAttachmentSave(const LetterAttachmentSave &) = delete;
    LetterAttachmentSave &operator=(const LetterAttachmentSave &) = delete;

    // The rows under the letter's old code go (a changed code would otherwise be refused while
    // rows still refer to it).
    bool releaseOldRows(const SqlContext &ctx);
    // The set's rows under the new code, in the set's order; for rows kept as files the
    // letter's new folder is written complete beside the old one. False (reported) when a row
    // or a file could not be written: the caller rolls back.
    bool writeRows(const SqlContext &ctx);
    // After the commit: the new folder takes the old one's place (the old one is moved aside
    // first and removed last), and on a code change the old code's folder goes. False
    // (reported, the new files kept) when the swap failed.
    bool finish();
    // After a rollback: whatever was prepared goes; the letter's folder is untouched.
    void abandon();

private:
    QString stagingFolder() const;

    AttachmentSet &m_set;
    LetterKind m_kind;
    qint64 m_oldCode;
    qint64 m_newCode;
    bool m_prepared = false; // a new folder was written
    bool m_done = false;
};
