/*
 * Tells a backup's kind from its first 100 bytes and its size, turns a kind into the refusal
 * sentence for the running engine, and builds backup and safety-copy file names. A restore passes
 * recogniseBackupFile's result to backupRefusal and goes on only when the sentence is empty.
 */
#include "BackupFile.h"

#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The mark the program stamps into its SQLite files' headers ("Velr").
constexpr quint32 SqliteApplicationId = 0x56656c72;

// Reads four bytes at `at`, most significant first; each is read as quint8 so a high byte is not
// sign-extended into the others.
quint32 bigEndian32(const QByteArray &bytes, int at)
{
    return quint32(quint8(bytes.at(at))) << 24 | quint32(quint8(bytes.at(at + 1))) << 16 |
           quint32(quint8(bytes.at(at + 2))) << 8 | quint32(quint8(bytes.at(at + 3)));
}

} // namespace

BackupKind recogniseBackupFile(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return BackupKind::Missing;
    const qint64 size = f.size();
    // At most 100 bytes are read. A header that starts with PGDMP but is shorter than 12 bytes
    // counts as cut off.
    const QByteArray header = f.read(100);
    // pg_dump's custom format begins with its magic "PGDMP" and a version triple.
    if (header.startsWith(QByteArrayLiteral("PGDMP")))
        return header.size() < 12 ? BackupKind::Truncated : BackupKind::PsqlBackup;
    static const QByteArray sqliteMagic("SQLite format 3\0", 16);
    // A non-empty header that is itself a start of the SQLite magic is a cut-off file; an empty
    // file is NotABackup.
    if (!header.startsWith(sqliteMagic))
        return sqliteMagic.startsWith(header) && !header.isEmpty() ? BackupKind::Truncated
                                                                   : BackupKind::NotABackup;
    if (header.size() < 100)
        return BackupKind::Truncated;
    // The page size is big-endian at bytes 16 and 17, where 1 stands for 65536; the page count is
    // at byte 28.
    const quint32 rawPageSize = quint32(quint8(header.at(16))) << 8 | quint8(header.at(17));
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    const qint64 pages = bigEndian32(header, 28);
    // pageSize is at least 512 before the modulo runs. For example, 4096-byte pages and 10 pages
    // need a size that is a multiple of 4096 and at least 40960.
    if (pageSize < 512 || size % pageSize != 0 || size < pages * pageSize)
        return BackupKind::Truncated;
    // The application id sits at byte 68.
    return bigEndian32(header, 68) == SqliteApplicationId ? BackupKind::SqliteBackup
                                                          : BackupKind::SqliteForeign;
}

QString backupRefusal(BackupKind kind, Engine engine)
{
    switch (kind) {
    case BackupKind::Missing:
        return BackupText::Missing;
    case BackupKind::NotABackup:
    case BackupKind::SqliteForeign:
        return BackupText::NotABackup;
    case BackupKind::Truncated:
        return BackupText::Truncated;
    case BackupKind::SqliteBackup:
        return engine == Engine::Sqlite ? QString() : BackupText::OtherEngineToPsql;
    case BackupKind::PsqlBackup:
        return engine == Engine::Psql ? QString() : BackupText::OtherEngineToSqlite;
    }
    // Reached only for a value outside the enum's cases.
    return BackupText::NotABackup;
}

QString proposedBackupName(const QString &databaseName, const QString &today, const QTime &time)
{
    // yyyy/mm/dd: year, month and day as characters 1-4, 6-7 and the last two.
    const QString date =
        today.left(4) + QLatin1Char('_') + today.mid(5, 2) + QLatin1Char('_') + today.right(2);
    // today must be yyyy/mm/dd, with its slashes turned into underscores.
    return databaseName + QLatin1Char('_') + time.toString(QStringLiteral("HH-mm")) + QLatin1Char('(') +
           date + QLatin1Char(')');
}

QString withBackupExtension(const QString &fileName)
{
    // x.bak stays as it is; x becomes x.BAK.
    if (fileName.toUpper().endsWith(QLatin1String(".BAK")))
        return fileName;
    return fileName + QStringLiteral(".BAK");
}

QString safetyBackupPath(const QString &databaseName, const QDateTime &when)
{
    const QString folder = homeFolder() + QStringLiteral("/Norvak/Back_Before_Restore/") + databaseName;
    return QDir::cleanPath(folder + QLatin1Char('/') + databaseName + QLatin1Char('_') +
                           when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
                           QStringLiteral("_Restor_Back.Back"));
}
