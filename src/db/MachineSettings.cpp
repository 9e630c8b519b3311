#include "MachineSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <sodium.h>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

const QString Section = QStringLiteral("Velor/");

// Values that grant rights: a user's own file must never supply them while a machine file
// exists, whatever it holds.
bool grantsRights(const QString &key)
{
    return key == QLatin1String("MasterCode") || key == QLatin1String("MasterPassword") ||
           key == QLatin1String("MaintenanceCode");
}

bool machineFileWritable(const QString &file)
{
    const QFileInfo info(file);
    if (info.exists())
        return info.isFile() && info.isWritable();
    QDir dir = info.absoluteDir();
    return (dir.exists() || QDir().mkpath(dir.absolutePath())) && QFileInfo(dir.absolutePath()).isWritable();
}

std::unique_ptr<QSettings> openFile(const QString &file)
{
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    return std::make_unique<QSettings>(QStringLiteral("HKEY_LOCAL_MACHINE"), QSettings::NativeFormat);
#else
    QDir().mkpath(QFileInfo(file).absolutePath());
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
#endif
}

void keepPrivate(const QString &file)
{
#ifndef Q_OS_WIN
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#else
    Q_UNUSED(file);
#endif
}

// Held while a first key is made. On Unix this is a kernel lock on an open file: it ends with
// its process, so no stale-lock guess can ever let a second program in while the first one is
// still writing (QLockFile judges staleness from the lock file's text, which another program
// may read half-written).
class KeyCreationLock
{
public:
    explicit KeyCreationLock(const QString &path)
#ifdef Q_OS_WIN
        : m_lock(path)
#endif
    {
#ifdef Q_OS_WIN
        m_lock.setStaleLockTime(30000);
        m_held = m_lock.tryLock(30000);
#else
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        for (int waited = 0; waited < 30000; waited += 10) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            QThread::msleep(10);
        }
#endif
    }
    ~KeyCreationLock()
    {
#ifndef Q_OS_WIN
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
#endif
    }
    KeyCreationLock(const KeyCreationLock &) = delete;
    KeyCreationLock &operator=(const KeyCreationLock &) = delete;
    bool held() const
    {
        return m_held;
    }

private:
#ifdef Q_OS_WIN
    QLockFile m_lock;
#else
    int m_fd = -1;
#endif
    bool m_held = false;
};

} // namespace

QString machineSettingsFile()
{
    const QString env = qEnvironmentVariable("VELOR_MACHINE_CONFIG");
    return env.isEmpty() ? QStringLiteral("/etc/xdg/Velor/Machine.conf") : env;
}

QString userMachineSettingsFile()
{
    const QString env = qEnvironmentVariable("VELOR_USER_MACHINE_CONFIG");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Velor/Machine.conf");
}

MachineStore machineStore()
{
#ifdef Q_OS_WIN
    return MachineStore::MachineFile;
#else
    const QString file = machineSettingsFile();
    if (machineFileWritable(file))
        return MachineStore::MachineFile;
    return QFileInfo(file).isFile() ? MachineStore::MachineFileReadOnly : MachineStore::UserFile;
#endif
}

std::unique_ptr<QSettings> machineSettings()
{
    return openFile(machineStore() == MachineStore::MachineFile ? machineSettingsFile()
                                                                : userMachineSettingsFile());
}

QVariant machineValue(const QString &key, const QVariant &defaultValue)
{
    switch (machineStore()) {
    case MachineStore::MachineFile:
        return openFile(machineSettingsFile())->value(Section + key, defaultValue);
    case MachineStore::UserFile:
        return openFile(userMachineSettingsFile())->value(Section + key, defaultValue);
    case MachineStore::MachineFileReadOnly:
        break;
    }
    const auto machine = openFile(machineSettingsFile());
    if (machine->contains(Section + key) || grantsRights(key))
        return machine->value(Section + key, defaultValue);
    return openFile(userMachineSettingsFile())->value(Section + key, defaultValue);
}

bool setMachineValue(const QString &key, const QVariant &value)
{
    const MachineStore store = machineStore();
    if (store == MachineStore::MachineFileReadOnly && grantsRights(key))
        return false;
    const QString file =
        store == MachineStore::MachineFile ? machineSettingsFile() : userMachineSettingsFile();
    auto s = openFile(file);
    s->setValue(Section + key, value);
    s->sync();
    return s->status() == QSettings::NoError;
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
    auto read = [&] { return QByteArray::fromBase64(machineValue(key).toString().toLatin1()); };
    QByteArray stored = read();
    if (stored.size() == 32)
        return stored;
    if (sodium_init() < 0)
        return {};
    // Two programs starting at the same moment must not each make a key of their own: the
    // second waits, reads the first one's key and keeps it.
    const QString file =
        machineStore() == MachineStore::MachineFile ? machineSettingsFile() : userMachineSettingsFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    const KeyCreationLock lock(file + QStringLiteral(".keylock"));
    if (!lock.held())
        return {};
    stored = read();
    if (stored.size() != 32) {
        stored.resize(32);
        randombytes_buf(stored.data(), size_t(stored.size()));
        if (!setMachineValue(key, QString::fromLatin1(stored.toBase64())))
            return {};
        // The file now holds a key: only its owner may read it.
        keepPrivate(file);
    }
    return stored;
}
