/*
 * Keeps a letter's attachments while it is edited, as a working set. The set is the rows of
 * D_PIC_TMP under a workstation (ID_Sys) and a drawn set number (ID_Tmp_Pic), plus a folder of
 * files for rows whose bytes are not stored in the row. renew draws a free number and holds it
 * with this user's lock file and a database-wide claim; drop deletes the rows and folder and
 * releases both holds. loadFromLetter copies a letter in, and add, replace, setDescription and
 * remove edit the set. LetterAttachmentSave copies the set back, staging files in a folder that
 * finish renames into place. removeLeftovers clears sets whose program ended without dropping
 * them.
 */
#include "AttachmentSet.h"

#include "DataAccess.h"
#include "ErrorReporter.h"
#include "PictureBytes.h"
#include "ProgramSettings.h"
#include "Reconnect.h"
#include "Session.h"
#include "Transaction.h"
#include "UiHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <limits>

namespace {

// In this code these names only label log entries and failure reports, so each report tells which
// step failed.
const QString NewSetProcedure = QStringLiteral("MDL_Pic_NewTmp");
const QString ToSetProcedure = QStringLiteral("MDL_Pic_ToTmp");
const QString FromSetProcedure = QStringLiteral("MDL_Pic_FromTmp");
const QString SaveProcedure = QStringLiteral("MDL_Pic_Save");
const QString LoadProcedure = QStringLiteral("MDL_Pic_Load");

// A row's bytes are in the row when Picture holds any; otherwise in its file.
const QString BytesInRow = QStringLiteral("COALESCE(length(Picture), 0)");

// How often a new number is drawn before giving up: thousands of live sets would be needed to
// fail this many times by chance.
constexpr int NumberDraws = 64;

// The decimal text of a set number is the workstation number, the digit 2 and seven random
// digits, as far as that fits the column (a signed 32-bit integer: workstations 1 to 21).
// Other workstations draw from the whole positive range. Either way the number is compared with
// the table before use, and every statement names the workstation beside it.
qint64 drawSetNumber(qint32 workstation)
{
    auto *random = QRandomGenerator::global();
    if (workstation >= 1 && workstation <= 21)
        return qint64(workstation) * 100000000 + 20000000 + random->bounded(10000000);
    // bounded(1, max) excludes max, so the number lies between 1 and 2147483646. It is never 0,
    // which means "no set".
    return random->bounded(1, std::numeric_limits<qint32>::max());
}

QString setsFolderOf(qint32 workstation)
{
    const QString root = attachmentSetsRoot();
    // Without a root folder no set folder exists, and renew and removeLeftovers give up.
    if (root.isEmpty())
        return {};
    const QString folder = QDir(root).filePath(QString::number(workstation));
    if (!QDir().mkpath(folder)) {
        reportAttachmentFileFailure(QStringLiteral("پوشه موقت ضمائم ساخته نشد"), folder,
                                    QStringLiteral("mkpath"), NewSetProcedure);
        return {};
    }
    return folder;
}

// The lock file <sets folder>/<number>.lock sits beside the set's folder <sets folder>/<number>;
// removeLeftovers reads set numbers from both names.
std::unique_ptr<QLockFile> setLock(const QString &setsFolder, qint64 number)
{
    auto lock = std::make_unique<QLockFile>(
        QDir(setsFolder).filePath(QString::number(number) + QStringLiteral(".lock")));
    // Only a lock whose process has ended is stale, however long a window stays open.
    lock->setStaleLockTime(0);
    return lock;
}

QString trimmedDescription(const QString &text)
{
    // Trimmed first, then cut to DescriptionLength: "  abc  " with a length of 2 gives "ab".
    return text.trimmed().left(AttachmentSet::DescriptionLength);
}

// A statement whose failure costs no more than doing it again later: logged, never shown.
bool runQuietly(const SqlContext &ctx, const QString &sql, const QVariantList &values,
                const QString &procedure, QVariant *first = nullptr)
{
    // A closed connection fails at once, without a log entry.
    if (!ctx.isOpen())
        return false;
    QSqlQuery q(ctx.database());
    QSqlError error;
    if (runStatement(ctx, q, sql, values, &error) != StatementOutcome::Done) {
        // Logs the native code "0" when the driver gives none.
        logEvent(nullptr, error.nativeErrorCode().isEmpty() ? QStringLiteral("0") : error.nativeErrorCode(),
                 error.text(), procedure);
        return false;
    }
    if (first)
        *first = q.next() ? q.value(0) : QVariant();
    return true;
}

// A set in use is claimed where every program that shares the database sees it, so that no
// start-up of another program removes its rows: on PostgreSQL an advisory lock of the session
// (keyed by workstation and set number), on SQLite a lock file beside the database file.
enum class Claim { Taken, Held, Failed };

QString claimsFolder(const SqlContext &ctx)
{
    // The folder "<database file name>.sets" beside the database file; empty when the connection
    // names no file.
    const QFileInfo file(ctx.database().databaseName());
    if (file.fileName().isEmpty())
        return {};
    return file.dir().filePath(file.fileName() + QStringLiteral(".sets"));
}

std::unique_ptr<QLockFile> claimFile(const QString &folder, qint32 workstation, qint64 number)
{
    auto lock = std::make_unique<QLockFile>(
        QDir(folder).filePath(QStringLiteral("%1-%2.lock").arg(workstation).arg(number)));
    lock->setStaleLockTime(0);
    return lock;
}

Claim claimSet(const SqlContext &ctx, qint32 workstation, qint64 number, std::unique_ptr<QLockFile> &file)
{
    if (ctx.dialect().engine() == Engine::Psql) {
        QVariant taken;
        // The key is the workstation and the number cast to 32 bits; drawn numbers never exceed
        // that range. pg_try_advisory_lock returns false when another session holds the lock,
        // which gives Held.
        if (!runQuietly(ctx, QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"),
                        {workstation, qint32(number)}, NewSetProcedure, &taken))
            return Claim::Failed;
        return taken.toBool() ? Claim::Taken : Claim::Held;
    }
    const QString folder = claimsFolder(ctx);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        logEvent(nullptr, QStringLiteral("75"), QStringLiteral("no folder for set claims: ") + folder,
                 NewSetProcedure);
        return Claim::Failed;
    }
    std::unique_ptr<QLockFile> lock = claimFile(folder, workstation, number);
    if (lock->tryLock(0)) {
        file = std::move(lock);
        return Claim::Taken;
    }
    // LockFailedError means another process holds the file. Any other error counts as Failed, and
    // renew then keeps the set without a claim.
    return lock->error() == QLockFile::LockFailedError ? Claim::Held : Claim::Failed;
}

void releaseClaim(const SqlContext &ctx, qint32 workstation, qint64 number, std::unique_ptr<QLockFile> &file)
{
    // Destroying the QLockFile releases and removes the file. On PostgreSQL the advisory lock is
    // released by a statement instead.
    file.reset();
    if (ctx.dialect().engine() == Engine::Psql)
        runQuietly(ctx, QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {workstation, qint32(number)},
                   NewSetProcedure);
}

// Whether a running program (this one included) claims the set. When that cannot be told, it
// counts as claimed: rows are only ever removed when nobody can be using them.
bool isClaimed(const SqlContext &ctx, qint32 workstation, qint64 number)
{
    if (ctx.dialect().engine() == Engine::Psql) {
        QVariant holders;
        // pg_locks shows the two-integer advisory key as classid and objid with objsubid 2, for
        // locks held by any session of this database.
        if (!runQuietly(
                ctx,
                QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND database = "
                               "(SELECT oid FROM pg_database WHERE datname = current_database()) AND "
                               "classid::bigint = ? AND objid::bigint = ? AND objsubid = 2"),
                {qint64(workstation), number}, NewSetProcedure, &holders))
            return true;
        return holders.toLongLong() > 0;
    }
    const QString folder = claimsFolder(ctx);
    if (folder.isEmpty())
        return true;
    // With no claims folder at all, nobody has claimed any set.
    if (!QFileInfo::exists(folder))
        return false;
    std::unique_ptr<QLockFile> lock = claimFile(folder, workstation, number);
    // tryLock succeeds only when nobody holds the file; the lock goes away with the pointer on
    // return.
    return !lock->tryLock(0);
}

} // namespace

AttachmentSet::AttachmentSet(const SqlContext &ctx)
    : m_ctx(ctx), m_thumbnails(std::make_unique<ThumbnailCache>(*this))
{
}

AttachmentSet::~AttachmentSet()
{
    drop();
}

QString AttachmentSet::folder() const
{
    // <root>/<number>; empty while no set is held.
    if (m_number == 0)
        return {};
    return QDir(m_root).filePath(QString::number(m_number));
}

bool AttachmentSet::renew()
{
    // Any set held before is dropped first, so one AttachmentSet holds at most one number.
    drop();
    const qint32 workstation = Session::workstationId;
    const QString root = setsFolderOf(workstation);
    if (root.isEmpty())
        return false;
    // At most NumberDraws numbers are tried. A number is skipped when this user's lock is held,
    // when rows already carry it, or when another program holds its claim.
    for (int draw = 0; draw < NumberDraws; ++draw) {
        const qint64 number = drawSetNumber(workstation);
        std::unique_ptr<QLockFile> lock = setLock(root, number);
        // Another window of this user holds it.
        if (!lock->tryLock(0))
            continue;
        Recordset rs;
        // Matches the number under any workstation, so a number is used only when no row in the
        // table carries it at all.
        if (!openRecordset(m_ctx, rs, QStringLiteral("SELECT ID_Sys FROM D_PIC_TMP WHERE ID_Tmp_Pic = ?"),
                           {number}))
            return false;
        if (!rs.eof())
            continue;
        std::unique_ptr<QLockFile> claim;
        const Claim claimed = claimSet(m_ctx, workstation, number, claim);
        // Another program of this workstation (another user of the machine) holds it.
        if (claimed == Claim::Held)
            continue;
        const QString folder = QDir(root).filePath(QString::number(number));
        // A folder of a window that ended without closing may still carry the number.
        QDir(folder).removeRecursively();
        if (!QDir().mkdir(folder)) {
            // A claim that was only Failed holds nothing, so nothing is released.
            if (claimed == Claim::Taken)
                releaseClaim(m_ctx, workstation, number, claim);
            reportAttachmentFileFailure(QStringLiteral("پوشه موقت ضمائم ساخته نشد"), folder,
                                        QStringLiteral("mkdir"), NewSetProcedure);
            return false;
        }
        m_root = root;
        m_workstation = workstation;
        m_number = number;
        m_lock = std::move(lock);
        m_claimFile = std::move(claim);
        // A set kept after a Failed claim has m_claimed false; on PostgreSQL keepClaim tries the
        // claim again at the set's next use.
        m_claimed = claimed == Claim::Taken;
        // Records the connection's session, so keepClaim can tell when a reconnect lost the
        // advisory lock.
        m_claimSession = connectionSession(m_ctx.connectionName());
        // Zero until loadFromLetter succeeds. keepThumbnail writes thumbnails back to a letter
        // only when this is set.
        m_letterCode = 0;
        m_thumbnails->clear();
        return true;
    }
    logEvent(Session::activeForm, QStringLiteral("76"), QStringLiteral("no free attachment set number"),
             NewSetProcedure);
    messageBox(QStringLiteral("شماره آزادي براي ضمائم پيدا نشد؛ لطفا دوباره سعي كنيد"), 4,
               QStringLiteral("ضمائم نامه"));
    return false;
}

void AttachmentSet::drop()
{
    if (m_number == 0)
        return;
    // When the program ends after its connection closed, the rows stay for the next start.
    const bool rowsGone =
        m_ctx.isOpen() &&
        execCommand(m_ctx, QStringLiteral("DELETE FROM D_PIC_TMP WHERE ID_Sys = ? AND ID_Tmp_Pic = ?"),
                    {m_workstation, m_number});
    // Without its rows deleted the folder marks the set as left behind for the next start.
    if (rowsGone)
        QDir(folder()).removeRecursively();
    // The claim is released only if it was taken; the user's own lock goes last, so this user's
    // other windows cannot draw the number until everything else is done.
    if (m_claimed)
        releaseClaim(m_ctx, m_workstation, m_number, m_claimFile);
    m_claimFile.reset();
    m_claimed = false;
    m_lock.reset();
    m_number = 0;
    m_letterCode = 0;
    m_thumbnails->clear();
}

void AttachmentSet::keepClaim() const
{
    // An advisory lock lives with its session: after the connection was opened again (or when
    // it could not be taken at first) it is taken anew.
    if (m_number == 0 || m_ctx.dialect().engine() != Engine::Psql)
        return;
    const quint64 session = connectionSession(m_ctx.connectionName());
    // A held claim in the same session needs nothing. After a reconnect the session differs and
    // the old lock went with it, so the claim is taken anew.
    if (m_claimed && session == m_claimSession)
        return;
    std::unique_ptr<QLockFile> none;
    m_claimed = claimSet(m_ctx, m_workstation, m_number, none) == Claim::Taken;
    m_claimSession = session;
}

int AttachmentSet::count() const
{
    // A set that is not held counts as empty, with no query.
    if (m_number == 0)
        return 0;
    return queryValue(m_ctx,
                      QStringLiteral("SELECT COUNT(*) FROM D_PIC_TMP WHERE ID_Sys = ? AND ID_Tmp_Pic = ?"),
                      {m_workstation, m_number})
        .toInt();
}

bool AttachmentSet::loadFromLetter(LetterKind kind, qint64 code)
{
    if (!renew() || !copyLetter(kind, code))
        return false;
    m_letterKind = kind;
    m_letterCode = code;
    // The pages' thumbnails are begun now, while the clerk reads the letter.
    QList<qint64> ids;
    for (const AttachmentRow &row : rows())
        ids << row.id;
    // Every copied row's id is requested, so rows that carry Pic_Thumb and rows that do not are
    // handled alike by the cache.
    m_thumbnails->request(ids);
    return true;
}

bool AttachmentSet::copyLetter(LetterKind kind, qint64 code)
{
    const LetterAttachmentTable t = letterAttachmentTable(kind);
    // The rows travel inside the database: bytes kept in rows never pass through here.
    if (!execCommand(
            m_ctx,
            QStringLiteral("INSERT INTO D_PIC_TMP (ID_Pey, Matn, Picture, Pic_Size, ID_Sys, ID_Tmp_Pic, "
                           "Pic_Dir, Pic_Thumb) SELECT %1, Matn, Picture, Pic_Size, ?, ?, Pic_Dir, Pic_Thumb "
                           "FROM %2 WHERE %3 = ? ORDER BY %1")
                .arg(t.rowKey, t.table, t.letterColumn),
            {m_workstation, m_number, code}))
        return false;
    Recordset rs;
    // Only rows with no bytes stored in the row need their files copied.
    if (!openRecordset(
            m_ctx, rs,
            QStringLiteral("SELECT Pic_Dir FROM D_PIC_TMP WHERE ID_Sys = ? AND ID_Tmp_Pic = ? AND ") +
                BytesInRow + QStringLiteral(" = 0"),
            {m_workstation, m_number}))
        return false;
    // No file rows: neither the letter's folder nor the set's folder is touched.
    if (rs.eof())
        return true;
    settleLetterAttachmentFolder(kind, code);
    const QString letterFolder = letterAttachmentFolder(kind, code);
    if (letterFolder.isEmpty())
        return true; // no picture folder: those rows show without pictures
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString name = attachmentFileName(rs.field(0).toString());
        const QString source = QDir(letterFolder).filePath(name);
        // A file that is not there shows as an attachment without a picture, as before.
        if (name.isEmpty() || !QFileInfo::exists(source))
            continue;
        QString why;
        // Files keep their names, so each row's Pic_Dir still finds its file in the set's folder.
        if (!copyAttachmentFile(source, QDir(folder()).filePath(name), &why)) {
            reportAttachmentFileFailure(QStringLiteral("فايل تصوير نامه خوانده نشد"), source, why,
                                        ToSetProcedure);
            return false;
        }
    }
    return true;
}

QList<AttachmentRow> AttachmentSet::rows() const
{
    QList<AttachmentRow> result;
    if (m_number == 0)
        return result;
    // Reading the rows also renews the claim when it was lost.
    keepClaim();
    Recordset rs;
    if (!openRecordset(
            m_ctx, rs,
            QStringLiteral("SELECT ID_T_Pic, Matn, Pic_Dir, ") + BytesInRow +
                QStringLiteral(" FROM D_PIC_TMP WHERE ID_Sys = ? AND ID_Tmp_Pic = ? ORDER BY ID_T_Pic"),
            {m_workstation, m_number}))
        return result;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        result.append({rs.field(0).toLongLong(), rs.field(1).toString(), rs.field(2).toString(),
                       rs.field(3).toLongLong()});
    return result;
}

bool AttachmentSet::isComplete() const
{
    const QList<AttachmentRow> all = rows();
    for (const AttachmentRow &row : all) {
        // A row with bytes in the row is complete. A row without needs a readable, non-empty file
        // under its number. An empty set is complete.
        if (row.bytesInRow > 0)
            continue;
        const QString name = attachmentFileName(row.fileNumber);
        const QFileInfo file(QDir(folder()).filePath(name));
        if (name.isEmpty() || !file.isFile() || file.size() == 0 || !file.isReadable())
            return false;
    }
    return true;
}

// Filtering on the workstation and set number as well means an id from another set gives false,
// even when such a row exists.
bool AttachmentSet::rowFile(qint64 id, QString &fileNumber, qint64 &bytesInRow) const
{
    Recordset rs;
    if (!openRecordset(
            m_ctx, rs,
            QStringLiteral("SELECT Pic_Dir, ") + BytesInRow +
                QStringLiteral(" FROM D_PIC_TMP WHERE ID_T_Pic = ? AND ID_Sys = ? AND ID_Tmp_Pic = ?"),
            {id, m_workstation, m_number}) ||
        rs.eof())
        return false;
    fileNumber = rs.field(0).toString();
    bytesInRow = rs.field(1).toLongLong();
    return true;
}

bool AttachmentSet::readBytes(qint64 id, QByteArray &bytes) const
{
    if (m_number == 0)
        return false;
    QString fileNumber;
    qint64 inRow = 0;
    if (!rowFile(id, fileNumber, inRow))
        return false;
    // Bytes stored in the row take precedence over any file. Empty bytes count as failure in both
    // branches.
    if (inRow > 0) {
        const QVariant value = queryValue(
            m_ctx,
            QStringLiteral(
                "SELECT Picture FROM D_PIC_TMP WHERE ID_T_Pic = ? AND ID_Sys = ? AND ID_Tmp_Pic = ?"),
            {id, m_workstation, m_number});
        bytes = value.toByteArray();
        return !bytes.isEmpty();
    }
    const QString name = attachmentFileName(fileNumber);
    QFile file(QDir(folder()).filePath(name));
    if (name.isEmpty() || !QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return !bytes.isEmpty();
}

QImage AttachmentSet::image(qint64 id) const
{
    QByteArray bytes;
    if (!readBytes(id, bytes))
        return {};
    return pictureFromBytes(bytes);
}

bool AttachmentSet::fileNumberFor(QString &fileNumber) const
{
    // One more than any number the set's rows or files carry: distinct within the set, so no
    // file is ever written over another row's.
    Recordset rs;
    if (!openRecordset(m_ctx, rs,
                       QStringLiteral("SELECT Pic_Dir FROM D_PIC_TMP WHERE ID_Sys = ? AND ID_Tmp_Pic = ?"),
                       {m_workstation, m_number}))
        return false;
    qint64 highest = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        bool ok = false;
        // Pic_Dir values that are not numbers are ignored. Rows numbered 1 and 3 with a file 5 in
        // the folder give 6.
        const qint64 n = rs.field(0).toString().trimmed().toLongLong(&ok);
        if (ok)
            highest = qMax(highest, n);
    }
    // Files count as well, so a file left behind without a row is never overwritten by the next
    // add.
    const QStringList files = QDir(folder()).entryList({QStringLiteral("*.epd")}, QDir::Files);
    for (const QString &name : files) {
        bool ok = false;
        const qint64 n = QFileInfo(name).completeBaseName().toLongLong(&ok);
        if (ok)
            highest = qMax(highest, n);
    }
    fileNumber = QString::number(highest + 1);
    return true;
}

void AttachmentSet::removeFile(const QString &fileNumber) const
{
    const QString name = attachmentFileName(fileNumber);
    // An empty name removes nothing.
    if (!name.isEmpty())
        QFile::remove(QDir(folder()).filePath(name));
}

bool AttachmentSet::add(const QByteArray &bytes, const QString &description, qint64 *id,
                        const QImage &thumbnail)
{
    if (m_number == 0 || bytes.isEmpty())
        return false;
    keepClaim();
    // A thumbnail is made from the bytes when the caller passes none.
    const QImage small = thumbnail.isNull() ? pictureThumbnail(bytes, ThumbnailCache::size()) : thumbnail;
    QString fileNumber;
    if (!fileNumberFor(fileNumber))
        return false;
    // Read at each save. With it set, the bytes go to a file and Picture and Pic_Size are NULL;
    // otherwise the bytes go into the row and no file is written.
    const bool asFile = Session::picturesInFolder;
    const QString path = QDir(folder()).filePath(attachmentFileName(fileNumber));
    if (asFile) {
        QString why;
        if (!writeAttachmentFile(path, bytes, &why)) {
            reportAttachmentFileFailure(QStringLiteral("فايل تصوير ذخيره نشد"), path, why, SaveProcedure);
            return false;
        }
    }
    const QString sql = QStringLiteral("INSERT INTO D_PIC_TMP (Matn, Picture, Pic_Size, ID_Sys, ID_Tmp_Pic, "
                                       "Pic_Dir, Pic_Thumb) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // Typed null variants bind NULL for the bytes and size columns.
    const QVariant noBytes(QMetaType::fromType<QByteArray>());
    const QVariant noSize(QMetaType::fromType<int>());
    const QByteArray thumbnailBytes = pictureToPng(small);
    // An empty PNG stores Pic_Thumb as NULL; keepThumbnail can fill it later.
    if (!execCommand(m_ctx, sql,
                     {trimmedDescription(description), asFile ? noBytes : QVariant(bytes),
                      asFile ? noSize : QVariant(int(bytes.size())), m_workstation, m_number, fileNumber,
                      thumbnailBytes.isEmpty() ? noBytes : QVariant(thumbnailBytes)})) {
        // The file just written is removed when the insert fails, so no file is left without a
        // row.
        if (asFile)
            QFile::remove(path);
        return false;
    }
    // The new id is read back as the set's highest ID_T_Pic. If that query fails, added is 0, the
    // cache gets nothing, and *id is 0.
    const qint64 added =
        queryValue(m_ctx,
                   QStringLiteral("SELECT MAX(ID_T_Pic) FROM D_PIC_TMP WHERE ID_Sys = ? AND ID_Tmp_Pic = ?"),
                   {m_workstation, m_number})
            .toLongLong();
    if (id)
        *id = added;
    if (added > 0)
        m_thumbnails->insert(added, small);
    return true;
}

bool AttachmentSet::replace(qint64 id, const QByteArray &bytes, const QString &description,
                            const QImage &thumbnail)
{
    if (m_number == 0 || bytes.isEmpty())
        return false;
    keepClaim();
    const QImage small = thumbnail.isNull() ? pictureThumbnail(bytes, ThumbnailCache::size()) : thumbnail;
    const QByteArray thumbnailBytes = pictureToPng(small);
    QString oldNumber, fileNumber;
    qint64 oldInRow = 0;
    // A fresh file number is used even when replacing, so the old file stays until the update
    // succeeds. With old number 4 and new 7, file 7 is written, the row updated, and only then
    // file 4 removed.
    if (!rowFile(id, oldNumber, oldInRow) || !fileNumberFor(fileNumber))
        return false;
    const bool asFile = Session::picturesInFolder;
    const QString path = QDir(folder()).filePath(attachmentFileName(fileNumber));
    if (asFile) {
        QString why;
        if (!writeAttachmentFile(path, bytes, &why)) {
            reportAttachmentFileFailure(QStringLiteral("فايل تصوير ذخيره نشد"), path, why, SaveProcedure);
            return false;
        }
    }
    const QVariant noBytes(QMetaType::fromType<QByteArray>());
    const QVariant noSize(QMetaType::fromType<int>());
    // No longer a copy of the letter's row: ID_Pey no longer names where it came from.
    if (!execCommand(m_ctx,
                     QStringLiteral("UPDATE D_PIC_TMP SET Matn = ?, Picture = ?, Pic_Size = ?, Pic_Dir = ?, "
                                    "Pic_Thumb = ?, ID_Pey = NULL WHERE ID_T_Pic = ? AND ID_Sys = ? AND "
                                    "ID_Tmp_Pic = ?"),
                     {trimmedDescription(description), asFile ? noBytes : QVariant(bytes),
                      asFile ? noSize : QVariant(int(bytes.size())), fileNumber,
                      thumbnailBytes.isEmpty() ? noBytes : QVariant(thumbnailBytes), id, m_workstation,
                      m_number})) {
        if (asFile)
            QFile::remove(path);
        return false;
    }
    // The old file is removed only when the old bytes were not stored in the row.
    if (oldInRow == 0)
        removeFile(oldNumber);
    // Forgotten first, so nothing held for the old picture remains before the new thumbnail goes
    // in.
    m_thumbnails->forget(id);
    m_thumbnails->insert(id, small);
    return true;
}

bool AttachmentSet::setDescription(qint64 id, const QString &description)
{
    if (m_number == 0)
        return false;
    keepClaim();
    return execCommand(
        m_ctx,
        QStringLiteral("UPDATE D_PIC_TMP SET Matn = ? WHERE ID_T_Pic = ? AND ID_Sys = ? AND ID_Tmp_Pic = ?"),
        {trimmedDescription(description), id, m_workstation, m_number});
}

bool AttachmentSet::remove(qint64 id)
{
    if (m_number == 0)
        return false;
    keepClaim();
    QString fileNumber;
    qint64 inRow = 0;
    if (!rowFile(id, fileNumber, inRow))
        return false;
    if (!execCommand(
            m_ctx,
            QStringLiteral("DELETE FROM D_PIC_TMP WHERE ID_T_Pic = ? AND ID_Sys = ? AND ID_Tmp_Pic = ?"),
            {id, m_workstation, m_number}))
        return false;
    // The file goes only after its row is deleted; a failed delete keeps both.
    if (inRow == 0)
        removeFile(fileNumber);
    m_thumbnails->forget(id);
    return true;
}

QHash<qint64, QByteArray> AttachmentSet::storedThumbnails() const
{
    // Stored PNG bytes keyed by row id. Rows with a NULL Pic_Thumb are left out.
    QHash<qint64, QByteArray> result;
    if (m_number == 0)
        return result;
    Recordset rs;
    if (!openRecordset(m_ctx, rs,
                       QStringLiteral("SELECT ID_T_Pic, Pic_Thumb FROM D_PIC_TMP WHERE ID_Sys = ? AND "
                                      "ID_Tmp_Pic = ? AND Pic_Thumb IS NOT NULL"),
                       {m_workstation, m_number}))
        return result;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        result.insert(rs.field(0).toLongLong(), rs.field(1).toByteArray());
    return result;
}

void AttachmentSet::keepThumbnail(qint64 id, const QImage &thumbnail)
{
    // Inside a save a failed statement would spoil the save's transaction.
    if (m_number == 0 || thumbnail.isNull() || !m_ctx.isOpen() ||
        Transaction::isOpenOn(m_ctx.connectionName()))
        return;
    const QByteArray bytes = pictureToPng(thumbnail);
    if (bytes.isEmpty())
        return;
    QVariant copiedFrom;
    // Writes only where Pic_Thumb is still NULL, so a thumbnail stored by add or replace is never
    // overwritten. Without a letter behind the set (m_letterCode 0), nothing more is done.
    if (!runQuietly(m_ctx,
                    QStringLiteral("UPDATE D_PIC_TMP SET Pic_Thumb = ? WHERE ID_T_Pic = ? AND ID_Sys = ? AND "
                                   "ID_Tmp_Pic = ? AND Pic_Thumb IS NULL"),
                    {bytes, id, m_workstation, m_number}, LoadProcedure) ||
        m_letterCode == 0)
        return;
    QVariant fileNumber, bytesInRow;
    {
        QSqlQuery q(m_ctx.database());
        QSqlError error;
        if (runStatement(
                m_ctx, q,
                QStringLiteral("SELECT ID_Pey, COALESCE(Pic_Dir, ''), ") + BytesInRow +
                    QStringLiteral(" FROM D_PIC_TMP WHERE ID_T_Pic = ? AND ID_Sys = ? AND ID_Tmp_Pic = ?"),
                {id, m_workstation, m_number}, &error) != StatementOutcome::Done ||
            !q.next() || q.value(0).isNull())
            return;
        copiedFrom = q.value(0);
        fileNumber = q.value(1);
        bytesInRow = q.value(2);
    }
    // Only the very row the page was copied from, while it still holds the same picture.
    const LetterAttachmentTable t = letterAttachmentTable(m_letterKind);
    // A NULL Pic_Dir compares as '' on both sides. A file row's stored length is 0 in both tables,
    // so file rows and rows with bytes of a different length are told apart.
    runQuietly(m_ctx,
               QStringLiteral("UPDATE %1 SET Pic_Thumb = ? WHERE %2 = ? AND %3 = ? AND Pic_Thumb IS NULL AND "
                              "COALESCE(Pic_Dir, '') = ? AND ")
                       .arg(t.table, t.rowKey, t.letterColumn) +
                   BytesInRow + QStringLiteral(" = ?"),
               {bytes, copiedFrom, m_letterCode, fileNumber, bytesInRow}, LoadProcedure);
}

void AttachmentSet::removeLeftovers(const SqlContext &ctx)
{
    const QString root = attachmentSetsRoot();
    if (root.isEmpty())
        return;
    // A set claimed elsewhere keeps its rows, but this user's folder for it is still removed. A
    // failed delete keeps the folder too, so the set is found again at the next start.
    const auto removeSet = [&ctx](qint32 workstation, qint64 number, const QString &folder) {
        // Claimed by a program that runs (another user of this machine): its rows are its own.
        if (!isClaimed(ctx, workstation, number) &&
            !execCommand(ctx, QStringLiteral("DELETE FROM D_PIC_TMP WHERE ID_Sys = ? AND ID_Tmp_Pic = ?"),
                         {workstation, number}))
            return false; // reported once; what is left is tried at the next start
        QDir(folder).removeRecursively();
        return true;
    };
    // This user's sets: <root>/<workstation>/<set number> and its lock file beside it.
    const QStringList workstations = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &workstationName : workstations) {
        bool ok = false;
        const qint32 workstation = workstationName.toInt(&ok);
        if (!ok)
            continue;
        const QDir sets(QDir(root).filePath(workstationName));
        QSet<qint64> numbers;
        for (const QString &name : sets.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
            // Both "<n>" folders and "<n>.lock" files give n, and the QSet keeps it once: "123"
            // and "123.lock" yield 123 a single time.
            const qint64 number = QString(name).remove(QStringLiteral(".lock")).toLongLong(&ok);
            if (ok && number > 0)
                numbers.insert(number);
        }
        for (const qint64 number : std::as_const(numbers)) {
            std::unique_ptr<QLockFile> lock = setLock(sets.path(), number);
            // A running window's set.
            if (!lock->tryLock(0))
                continue;
            if (!removeSet(workstation, number, sets.filePath(QString::number(number))))
                return;
        }
    }

    // This workstation's rows whose set lost its folder and lock (a cleaned temporary folder):
    // removed unless a window of this user or a claim in the database holds the set.
    const qint32 workstation = Session::workstationId;
    Recordset rs;
    if (!openRecordset(ctx, rs, QStringLiteral("SELECT DISTINCT ID_Tmp_Pic FROM D_PIC_TMP WHERE ID_Sys = ?"),
                       {workstation}))
        return;
    QList<qint64> numbers;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        numbers << rs.field(0).toLongLong();
    // setsFolderOf also creates the workstation folder when it is missing, so the lock files below
    // can be made.
    const QString sets = setsFolderOf(workstation);
    if (sets.isEmpty())
        return;
    for (const qint64 number : std::as_const(numbers)) {
        if (number <= 0)
            continue;
        std::unique_ptr<QLockFile> lock = setLock(sets, number);
        // Holding the lock here also stops this user's windows from drawing the number while its
        // rows are deleted.
        if (!lock->tryLock(0))
            continue;
        if (!removeSet(workstation, number, QDir(sets).filePath(QString::number(number))))
            return;
    }
}

LetterAttachmentSave::LetterAttachmentSave(AttachmentSet &set, LetterKind kind, qint64 oldCode,
                                           qint64 newCode)
    : m_set(set), m_kind(kind), m_oldCode(oldCode), m_newCode(newCode)
{
}

LetterAttachmentSave::~LetterAttachmentSave()
{
    // Unless finish or abandon ran, the staging folder is removed when the object goes.
    if (!m_done)
        abandon();
}

QString LetterAttachmentSave::stagingFolder() const
{
    const QString letter = letterAttachmentFolder(m_kind, m_newCode);
    if (letter.isEmpty())
        return {};
    const QFileInfo info(letter);
    // ".<new code>.new-<set number>" beside the letter's folder; code 55 and set 720001234 give
    // ".55.new-720001234". The set number keeps two windows saving the same letter apart.
    return info.dir().filePath(QStringLiteral(".%1.new-%2").arg(m_newCode).arg(m_set.number()));
}

bool LetterAttachmentSave::releaseOldRows(const SqlContext &ctx)
{
    // A letter without an old code (0 or less) has no rows to release.
    if (m_oldCode <= 0)
        return true;
    return deleteLetterAttachmentRows(ctx, m_kind, m_oldCode);
}

bool LetterAttachmentSave::writeRows(const SqlContext &ctx)
{
    if (m_set.number() == 0)
        return false;
    const LetterAttachmentTable t = letterAttachmentTable(m_kind);
    // The new code's rows are deleted first, so saving again does not duplicate them.
    if (!deleteLetterAttachmentRows(ctx, m_kind, m_newCode))
        return false;
    // One statement on the server: bytes kept in rows never pass through this program.
    if (!execCommand(
            ctx,
            QStringLiteral("INSERT INTO %1 (Matn, Picture, Pic_Size, %2, Pic_Dir, Pic_Thumb) SELECT Matn, "
                           "Picture, Pic_Size, ?, Pic_Dir, Pic_Thumb FROM D_PIC_TMP WHERE ID_Sys = ? AND "
                           "ID_Tmp_Pic = ? ORDER BY ID_T_Pic")
                .arg(t.table, t.letterColumn),
            {m_newCode, m_set.workstation(), m_set.number()}))
        return false;

    Recordset rs;
    if (!openRecordset(
            ctx, rs,
            QStringLiteral("SELECT Pic_Dir FROM D_PIC_TMP WHERE ID_Sys = ? AND ID_Tmp_Pic = ? AND ") +
                BytesInRow + QStringLiteral(" = 0 ORDER BY ID_T_Pic"),
            {m_set.workstation(), m_set.number()}))
        return false;
    const bool codeChanged = m_oldCode > 0 && m_oldCode != m_newCode;
    settleLetterAttachmentFolder(m_kind, m_newCode);
    if (codeChanged)
        settleLetterAttachmentFolder(m_kind, m_oldCode);
    const QString letter = letterAttachmentFolder(m_kind, m_newCode);
    const QString oldLetter = m_oldCode > 0 ? letterAttachmentFolder(m_kind, m_oldCode) : QString();
    const bool hasFiles = !rs.eof();
    const bool folderExists = !letter.isEmpty() && QFileInfo::exists(letter);
    const bool oldExists = codeChanged && !oldLetter.isEmpty() && QFileInfo::exists(oldLetter);
    // With no file rows and neither folder present, m_prepared stays false; finish then only
    // removes the old code's folder when the code changed.
    if (!hasFiles && !folderExists && !oldExists)
        return true;
    // With no file rows but an existing folder, the staging folder stays empty, so finish replaces
    // the letter's folder with an empty one.
    if (letter.isEmpty() || !pictureFolderUsable(Session::pictureFolder)) {
        reportAttachmentFileFailure(QStringLiteral("مسير تصاوير صحيح نيست، لطفا مسير درست وارد نمائيد"),
                                    Session::pictureFolder, QStringLiteral("picture folder not usable"),
                                    FromSetProcedure);
        return false;
    }

    // The letter's new folder, complete, beside the old one; the old one is not touched here.
    const QString staging = stagingFolder();
    // Clears staging left by an earlier attempt of the same set.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        reportAttachmentFileFailure(QStringLiteral("پوشه تصاوير نامه ساخته نشد"), staging,
                                    QStringLiteral("mkpath"), FromSetProcedure);
        return false;
    }
    // Set before copying, so abandon, or the destructor, removes a partly filled staging folder.
    m_prepared = true;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString name = attachmentFileName(rs.field(0).toString());
        if (name.isEmpty())
            continue;
        QString source = QDir(m_set.folder()).filePath(name);
        // A set whose folder lost a file (a cleaned temporary folder) takes it from the letter's
        // own folder, where it came from.
        if (!QFileInfo::exists(source) && !oldLetter.isEmpty())
            source = QDir(oldLetter).filePath(name);
        if (!QFileInfo::exists(source))
            continue; // it had no picture before this save either
        QString why;
        if (!copyAttachmentFile(source, QDir(staging).filePath(name), &why)) {
            QDir(staging).removeRecursively();
            m_prepared = false;
            reportAttachmentFileFailure(QStringLiteral("كپي فايل تصوير انجام نشد؛ نامه ذخيره نشد"), source,
                                        why, FromSetProcedure);
            return false;
        }
    }
    return true;
}

bool LetterAttachmentSave::finish()
{
    // Set first, so the destructor never abandons after finish, including when a rename fails and
    // the staging folder is kept for the user.
    m_done = true;
    const bool codeChanged = m_oldCode > 0 && m_oldCode != m_newCode;
    if (!m_prepared) {
        if (codeChanged)
            removeLetterAttachmentFolder(m_kind, m_oldCode);
        return true;
    }
    const QString staging = stagingFolder();
    const QString letter = letterAttachmentFolder(m_kind, m_newCode);
    // The old folder is moved to ".<code>.old-<set>" and removed only after the new folder is in
    // place, so a failure leaves one of the two under the letter's name.
    const QString aside =
        QFileInfo(letter).dir().filePath(QStringLiteral(".%1.old-%2").arg(m_newCode).arg(m_set.number()));
    QDir(aside).removeRecursively();
    const bool hadFolder = QFileInfo::exists(letter);
    // Failing here leaves everything where it was; the new pictures stay in staging.
    if (hadFolder && !QDir().rename(letter, aside)) {
        reportAttachmentFileFailure(
            QStringLiteral("پوشه تصاوير نامه جايگزين نشد؛ تصاوير جديد در اين پوشه مانده است"), staging,
            QStringLiteral("rename of ") + letter, FromSetProcedure);
        return false;
    }
    // When staging cannot take the letter's name, the old folder is moved back.
    if (!QDir().rename(staging, letter)) {
        if (hadFolder)
            QDir().rename(aside, letter);
        reportAttachmentFileFailure(
            QStringLiteral("پوشه تصاوير نامه جايگزين نشد؛ تصاوير جديد در اين پوشه مانده است"), staging,
            QStringLiteral("rename to ") + letter, FromSetProcedure);
        return false;
    }
    QDir(aside).removeRecursively();
    // A letter whose code changed loses its old folder only after the new one is in place.
    if (codeChanged)
        removeLetterAttachmentFolder(m_kind, m_oldCode);
    m_prepared = false;
    return true;
}

void LetterAttachmentSave::abandon()
{
    m_done = true;
    // Not prepared means no staging folder exists. The letter's own folder is never touched before
    // finish, so nothing else is undone.
    if (!m_prepared)
        return;
    QDir(stagingFolder()).removeRecursively();
    m_prepared = false;
}
