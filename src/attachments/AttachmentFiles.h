#pragma once
// Where a letter's attachments live: the rows of D_V_PIC (incoming) or D_S_PIC (outgoing),
// and, for attachments kept as files, one ".epd" file per row in the letter's folder under
// the picture folder ("Send" for incoming letters, "Recive" for outgoing ones). An
// attachment's bytes are read from where they are: its row's Picture when that holds bytes,
// otherwise its file; so a change of storage mode hides nothing saved before.

#include "SqlContext.h"

#include <QString>

enum class LetterKind { Incoming = 1, Outgoing = 2 };

// The attachment table of a kind of letter, its letter column and its row key.
struct LetterAttachmentTable
{
    QString table;        // D_V_PIC / D_S_PIC
    QString letterColumn; // Code_Vr / Code_Sr
    QString rowKey;       // ID_VPey / ID_SPey
};
LetterAttachmentTable letterAttachmentTable(LetterKind kind);

// <picture folder>/Send/<code> for incoming letters, <picture folder>/Recive/<code> for
// outgoing ones; empty while no picture folder is set.
QString letterAttachmentFolder(LetterKind kind, qint64 code);

// Deleting a letter: its attachment rows, inside the caller's transaction.
bool deleteLetterAttachmentRows(const SqlContext &ctx, LetterKind kind, qint64 code);
// ... and, after the commit, its folder (silently: the rows that named the files are gone).
void removeLetterAttachmentFolder(LetterKind kind, qint64 code);

// The file an attachment row names: its file number (Pic_Dir) and ".epd", "e.epd" for an
// empty number as older rows have. Empty for a number that is not a plain name (a path
// would reach outside the folder).
QString attachmentFileName(const QString &fileNumber);

// A byte copy of `from` into `to` (replaced when present), written under a temporary name
// and renamed, so `to` is either the whole file or absent. False with the reason in `error`.
bool copyAttachmentFile(const QString &from, const QString &to, QString *error);

// `bytes` into `path` the same way.
bool writeAttachmentFile(const QString &path, const QByteArray &bytes, QString *error);

// The program's own folder for the temporary attachment sets: private to the user (0700,
// checked to be the user's own real folder on a shared temporary folder). Made on first use;
// empty when it cannot be made safely (reported).
QString attachmentSetsRoot();
// Tests point the sets at a folder of their own; an empty text restores the default.
void setAttachmentSetsRootOverride(const QString &folder);

// Tells the user once, in Persian, that a file step failed, and logs the reason with the
// procedure's name. `path` is shown on its own line.
void reportAttachmentFileFailure(const QString &sentence, const QString &path, const QString &reason,
                                 const QString &procedure);

// The interrupted swap of a letter's folder is finished or undone: when the letter's folder
// is missing and a saved copy of it (".<code>.old-<n>") remains, the new folder of that save
// takes its place when it is there (its rows were committed), else the old folder returns.
void settleLetterAttachmentFolder(LetterKind kind, qint64 code);
