#include "MachineSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <sodium.h>

QString machineSettingsFile()
{
    const QString env = qEnvironmentVariable("VELOR_MACHINE_CONFIG");
    if (!env.isEmpty())
        return env;
    const QString systemDir = QStringLiteral("/etc/xdg/Velor");
    if (QDir().mkpath(systemDir) && QFileInfo(systemDir).isWritable())
        return systemDir + QStringLiteral("/Machine.conf");
    // Without the right to write the machine folder the user's own folder stands in.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Velor/Machine.conf");
}

std::unique_ptr<QSettings> machineSettings()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_LOCAL_MACHINE"), QSettings::NativeFormat);
#else
    const QString file = machineSettingsFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
#endif
}

QVariant machineValue(const QString &key, const QVariant &defaultValue)
{
    return machineSettings()->value(QStringLiteral("Velor/") + key, defaultValue);
}

void setMachineValue(const QString &key, const QVariant &value)
{
    auto s = machineSettings();
    s->setValue(QStringLiteral("Velor/") + key, value);
    s->sync();
}

QString machineDefault(MachineKey key)
{
    switch (key) {
    case MachineKey::DefaultSqlUser:
        return machineValue(QStringLiteral("DefaultSqlUser"), QStringLiteral("SA")).toString();
    case MachineKey::DefaultSqlPassword:
        return machineValue(QStringLiteral("DefaultSqlPassword"), QStringLiteral("52603")).toString();
    }
    return {};
}

QByteArray machineSecretKey(const QString &name)
{
    const QString key = QStringLiteral("Keys/") + name;
    QByteArray stored = QByteArray::fromBase64(machineValue(key).toString().toLatin1());
    if (stored.size() == 32)
        return stored;
    if (sodium_init() < 0)
        return {};
    stored.resize(32);
    randombytes_buf(stored.data(), size_t(stored.size()));
    setMachineValue(key, QString::fromLatin1(stored.toBase64()));
#ifndef Q_OS_WIN
    // The file now holds a key: only its owner may read it.
    QFile::setPermissions(machineSettingsFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    return stored;
}
