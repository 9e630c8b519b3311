#pragma once
// The machine-wide store: what the registry's local-machine hive held on the program's
// first home. One file for every user of this computer (or the registry on Windows).

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

enum class MachineKey {
    DefaultSqlUser,     // the server dialog's proposed login
    DefaultSqlPassword, // the server dialog's proposed password
};

// Path of the machine-wide settings file (VELOR_MACHINE_CONFIG overrides it).
QString machineSettingsFile();
std::unique_ptr<QSettings> machineSettings();

QVariant machineValue(const QString &key, const QVariant &defaultValue = {});
void setMachineValue(const QString &key, const QVariant &value);
QString machineDefault(MachineKey key);

// A 32-byte secret stored under `name`, made at random the first time it is asked for.
QByteArray machineSecretKey(const QString &name);
