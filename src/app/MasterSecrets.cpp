/*
 * Checks typed codes against secrets kept in the machine settings. Every check goes through
 * storedHash, which returns the stored Argon2id hash or, when the value is still in clear or
 * empty, hashes it (or the default), writes the hash back and returns it; passwordMatches then
 * compares the typed text with that hash. The default-pair warning is given at most once per run.
 */
#include "MasterSecrets.h"

#include "ErrorReporter.h"
#include "MachineSettings.h"
#include "Rights.h"
#include "UiHooks.h"

#include <QDir>
#include <QStringList>
#include <QVariant>

namespace {

bool isHash(const QString &value)
{
    // Only the prefix is tested; any value starting with it counts as a hash and is never
    // rehashed.
    return value.startsWith(QLatin1String("$argon2id$"));
}

// The hash under `key`; a clear value (or the default) is hashed and stored in its place.
QString storedHash(const QString &key, const QString &defaultValue)
{
    const QVariant stored = machineValue(key);
    // An unquoted value with commas reads back as a list.
    const QString value = stored.typeId() == QMetaType::QStringList
                              ? stored.toStringList().join(QLatin1Char(','))
                              : stored.toString();
    if (isHash(value))
        return value;
    // When hashing gives an empty result nothing is written, so the next read hashes the clear
    // value again.
    const QString hash = passwordHash(value.isEmpty() ? defaultValue : value);
    if (!hash.isEmpty())
        setMachineValue(key, hash);
    return hash;
}

} // namespace

void sealMachineSecrets()
{
    storedHash(MasterCodeKey, MasterCodeDefault);
    storedHash(MasterPasswordKey, MasterPasswordDefault);
    storedHash(MaintenanceCodeKey, MaintenanceCodeDefault);
}

bool masterPairMatches(const QString &code, const QString &password)
{
    const QString codeDigest = storedHash(MasterCodeKey, MasterCodeDefault);
    const QString passwordDigest = storedHash(MasterPasswordKey, MasterPasswordDefault);
    // Both parts must match; the password is checked only when the code matches.
    return passwordMatches(codeDigest, code) && passwordMatches(passwordDigest, password);
}

bool maintenanceCodeMatches(const QString &code)
{
    return passwordMatches(storedHash(MaintenanceCodeKey, MaintenanceCodeDefault), code);
}

bool warnIfMasterPairIsDefault()
{
    // Set only once a warning is given, so a run where the pair is not the default can still warn
    // later, but no run warns twice.
    static bool said = false;
    if (said || machineStore() != MachineStore::UserFile ||
        !masterPairMatches(MasterCodeDefault, MasterPasswordDefault))
        return false;
    said = true;
    const QString file = QDir::toNativeSeparators(userMachineSettingsFile());
    logEvent(nullptr, QStringLiteral("0"),
             QStringLiteral("The master pair is still the default; no machine-wide settings file: ") + file,
             QStringLiteral("Mdl_Master_Login"));
    messageBox(DefaultMasterPairWarning + file, 2, QString());
    return true;
}
