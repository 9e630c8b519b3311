#pragma once
// What a backup file is, told by its first bytes before anything is touched, and the names
// the program proposes for backups and for the safety copy a restore makes first.

#include "Session.h"

#include <QDateTime>
#include <QString>

enum class BackupKind {
    Missing,       // no such file, or it cannot be read
    NotABackup,    // a text file, a picture, anything of neither engine
    SqliteBackup,  // an embedded database of this program, whole
    SqliteForeign, // a SQLite database this program did not make
    Truncated,     // the start of a backup whose end is missing
    PsqlBackup,    // a PostgreSQL custom-format archive (pg_dump -Fc)
};

BackupKind recogniseBackupFile(const QString &path);

// Whether a file of `kind` can be restored on `engine`; otherwise the Persian sentence that
// says why not (empty when it can).
QString backupRefusal(BackupKind kind, Engine engine);

// The name the save dialog proposes: the database name, the time and today's Solar Hijri date
// between parentheses ("E_Tamsik_14-05(1405_09_22)"), without extension.
QString proposedBackupName(const QString &databaseName, const QString &today, const QTime &time);

// Manual backups end in ".BAK" (compared in upper case; a name without it gets it appended).
QString withBackupExtension(const QString &fileName);

// Where a restore's safety copy of the current database goes: a folder per database under
// Norvak/Back_Before_Restore in the program's home, the full date and time in the file's name.
QString safetyBackupPath(const QString &databaseName, const QDateTime &when);

// The sentences of backup and restore.
namespace BackupText {
inline const QString BackupTitle = QStringLiteral("پشتيبانگيري از اطلاعات");
inline const QString RestoreTitle = QStringLiteral("بازيابي اطلاعات");
inline const QString BackupDone = QStringLiteral("پشتيبانگيري با موفقيت به اتمام رسيد");
inline const QString BackupDoneTitle = QStringLiteral("پايان پشتيبانگيري");
inline const QString RestoreQuestion =
    QStringLiteral("با اين عمل اطلاعات جديد شما پاك خواهد شد آيا مايل به ادامه هستيد؟");
inline const QString Restoring = QStringLiteral("...در حال بازيابي اطلاعات");
inline const QString RestoreFailed = QStringLiteral("!متاسفانه بازيابي اطلاعات ممكن نيست");
inline const QString RestoreDone = QStringLiteral("بازيابي با موفقيت انجام شد");
inline const QString RestoreTime = QStringLiteral("زمان بازيابي ### ثانيه");
inline const QString Cancelled = QStringLiteral("عمليات به درخواست كاربر لغو شد؛ چيزي تغيير نكرد");
inline const QString NotABackup =
    QStringLiteral("اين فايل، فايل پشتيبان اين برنامه نيست؛ بانك اطلاعاتي دست نخورده باقي ماند");
inline const QString OtherEngineToSqlite = QStringLiteral(
    "اين فايل پشتيبان يك بانك اطلاعاتي PostgreSQL است و در بانك اطلاعاتي داخلي (SQLite) بازيابي نمي شود؛ "
    "بانك اطلاعاتي دست نخورده باقي ماند");
inline const QString OtherEngineToPsql = QStringLiteral(
    "اين فايل پشتيبان يك بانك اطلاعاتي داخلي (SQLite) است و در سرور PostgreSQL بازيابي نمي شود؛ "
    "بانك اطلاعاتي دست نخورده باقي ماند");
inline const QString Truncated =
    QStringLiteral("فايل پشتيبان ناقص است (انتهاي آن بريده شده)؛ بانك اطلاعاتي دست نخورده باقي ماند");
inline const QString Missing = QStringLiteral("فايل پشتيبان پيدا نشد يا خواندني نيست");
inline const QString SafetyBackupFailed = QStringLiteral(
    "پشتيبان ايمني از بانك اطلاعاتي فعلي گرفته نشد؛ بازيابي انجام نشد و بانك اطلاعاتي دست نخورده باقي ماند");
inline const QString RestoreLeftDatabase = QStringLiteral("بانك اطلاعاتي قبلي دست نخورده باقي ماند");
inline const QString DatabaseInUse =
    QStringLiteral("بانك اطلاعاتي در حال استفاده ايستگاه يا برنامه ديگري است؛ ابتدا آنها را ببنديد");
inline const QString ToolsMissing =
    QStringLiteral("برنامه هاي پشتيبانگيري PostgreSQL (pg_dump و pg_restore) هم نسخه سرور پيدا نشدند؛ بسته "
                   "postgresql-client همان نسخه را نصب نمائيد");
inline const QString BackupFailed = QStringLiteral("پشتيبانگيري انجام نشد");
inline const QString SafetyBackupMade = QStringLiteral("پشتيبان ايمني: ");
} // namespace BackupText
