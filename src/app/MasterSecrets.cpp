#include "MasterSecrets.h"

#include "MachineSettings.h"
#include "Rights.h"

#include <QStringList>
#include <QVariant>

namespace {

bool isHash(const QString &value)
{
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
    return passwordMatches(codeDigest, code) && passwordMatches(passwordDigest, password);
}

bool maintenanceCodeMatches(const QString &code)
{
    return passwordMatches(storedHash(MaintenanceCodeKey, MaintenanceCodeDefault), code);
}
