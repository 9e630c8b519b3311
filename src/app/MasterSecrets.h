#pragma once
// The program's built-in secrets: the master login of the login window and the maintenance
// code of the command line. Both are machine-wide settings that hold Argon2id hashes only.
// An administrator changes one by writing the new value in clear under its key; the first
// time the program reads it, the clear value is replaced by its hash.

#include <QString>

// The identifier of the master login: no PUser row can hold it, so the master login never
// sees or changes another user's shortcuts and writes no usage rows.
inline constexpr qint32 MasterUserId = -1;

// Keys of the machine-wide settings, and the values that hold until an administrator
// changes them (documented for the first login to an empty database).
inline const QString MasterCodeKey = QStringLiteral("MasterCode");
inline const QString MasterPasswordKey = QStringLiteral("MasterPassword");
inline const QString MaintenanceCodeKey = QStringLiteral("MaintenanceCode");
inline const QString MasterCodeDefault = QStringLiteral("000");
inline const QString MasterPasswordDefault = QStringLiteral("123456");
inline const QString MaintenanceCodeDefault = QStringLiteral("52603");

// Replaces every secret written in clear by its hash (and writes the defaults' hashes the
// first time), so that no clear value outlives the next start.
void sealMachineSecrets();

// Whether the typed user code and password are the master pair.
bool masterPairMatches(const QString &code, const QString &password);
// Whether `code` is the maintenance code.
bool maintenanceCodeMatches(const QString &code);

// Where no machine-wide settings file exists or can be made, the master pair lives in the
// user's own file; while it is still the default, the master login says so (in the log and
// in a message), once per run. True when it said so.
bool warnIfMasterPairIsDefault();
inline const QString DefaultMasterPairWarning =
    QStringLiteral("كد و كلمه عبور اصلي هنوز همان مقادير پيش فرض هستند؛ آنها را در فايل تنظيمات "
                   "همين رايانه تغيير دهيد:\n");
