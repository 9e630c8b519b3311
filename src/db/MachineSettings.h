#pragma once
// The machine-wide store: what the registry's local-machine hive held on the program's
// first home. One file for every user of this computer (or the registry on Windows).
//
// On Linux it is /etc/xdg/Velor/Machine.conf. Where that file exists it is the authority:
// a user's own ~/.config/Velor/Machine.conf may only supply values it lacks, and never the
// master pair or the maintenance code. Only where the machine file neither exists nor can
// be made does the user's file stand in for it entirely.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

enum class MachineKey {
    DefaultSqlUser,     // the server dialog's proposed login
    DefaultSqlPassword, // the server dialog's proposed password
};

// Path of the machine-wide settings file (VELOR_MACHINE_CONFIG overrides it), and of the
// user's own stand-in (VELOR_USER_MACHINE_CONFIG overrides it).
QString machineSettingsFile();
QString userMachineSettingsFile();

// Where the values live on this computer for this user.
enum class MachineStore {
    MachineFile,         // the machine file exists, or this user can make it
    MachineFileReadOnly, // it exists, but this user cannot write it: the user's file fills gaps
    UserFile,            // it does not exist and cannot be made: the user's file is the store
};
MachineStore machineStore();

// The file values are written to (the machine file, or the user's where that stands in).
std::unique_ptr<QSettings> machineSettings();

QVariant machineValue(const QString &key, const QVariant &defaultValue = {});
// False when the value could not be stored (a secret the machine file holds and this user
// may not write).
bool setMachineValue(const QString &key, const QVariant &value);
QString machineDefault(MachineKey key);

// A 32-byte secret stored under `name`, made at random the first time it is asked for.
// Made under a lock and read back, so that programs starting together agree on one key.
QByteArray machineSecretKey(const QString &name);
