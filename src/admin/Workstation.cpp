/*
 * Recognises this computer to the server and limits the hours it may work. Computer names are
 * stored in Sysclient.sysCom through secretEncryptDeterministic, with a key hashed from a
 * per-machine passphrase, so the same name gives the same stored text and checkWorkstation can
 * find its row by equality. saveWorkstation writes a row inside a transaction, proposing a key for
 * a new one. checkWorkstation reads the row and the server's current time in one query and admits
 * the computer only when the server hour lies within TimeMin to TimeMax.
 */
#include "Workstation.h"

#include "Cipher.h"
#include "DataAccess.h"
#include "MachineSettings.h"
#include "ProposedKey.h"
#include "Session.h"
#include "Transaction.h"
#include "UiHooks.h"

#include <QDateTime>
#include <sodium.h>

namespace {

const QString SecurityTitle = QStringLiteral("امنيت نرم افزار");

// Every machine derives the same key from the same passphrase; an administrator who
// changes it changes it on the server machine and on every workstation.
const QString DefaultPassphrase = QStringLiteral("Sys#4K");

} // namespace

bool workstationAdmits(int hour, int timeMin, int timeMax)
{
    // Both ends are inclusive: with 8 and 17, hour 17 is admitted and 18 is not; an unreadable
    // time (-1) is never admitted, and timeMin above timeMax admits no hour.
    return hour >= 0 && hour <= 23 && hour >= timeMin && hour <= timeMax;
}

QString serverNowColumn(const SqlContext &ctx)
{
    // The expression depends on the SQL dialect of the connection, so the time is the server's,
    // not this machine's.
    return ctx.dialect().nowExpression();
}

int hourOfServerTime(const QVariant &value)
{
    QDateTime t;
    // Drivers may return the time as a QDateTime or as text; text is parsed as ISO with
    // milliseconds, and a failed parse gives -1.
    if (value.typeId() == QMetaType::QDateTime)
        t = value.toDateTime();
    else
        t = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    return t.isValid() ? t.time().hour() : -1;
}

int serverHour(const SqlContext &ctx)
{
    return hourOfServerTime(queryValue(ctx, QStringLiteral("SELECT ") + serverNowColumn(ctx)));
}

QByteArray workstationKey()
{
    // If libsodium cannot start, the key is empty.
    if (sodium_init() < 0)
        return {};
    const QByteArray pass =
        machineValue(QStringLiteral("WorkstationKey"), DefaultPassphrase).toString().toUtf8();
    static const QByteArray context = QByteArrayLiteral("Velor Sysclient.sysCom");
    QByteArray key(int(crypto_secretbox_KEYBYTES), '\0');
    // crypto_generichash of the passphrase, with the fixed context bytes as the hash key, filling
    // crypto_secretbox_KEYBYTES bytes, so one passphrase always yields one key.
    crypto_generichash(reinterpret_cast<unsigned char *>(key.data()), size_t(key.size()),
                       reinterpret_cast<const unsigned char *>(pass.constData()), size_t(pass.size()),
                       reinterpret_cast<const unsigned char *>(context.constData()), size_t(context.size()));
    return key;
}

QString workstationNameCipher(const QString &computerName)
{
    // Trimmed and upper-cased first, so " pc1" and "PC1" give the same stored text and match in
    // checkWorkstation.
    return secretEncryptDeterministic(computerName.trimmed().toUpper(), workstationKey());
}

QString workstationNameDecipher(const QString &cipher)
{
    // Text that cannot be decrypted with this key gives an empty name.
    return secretDecrypt(cipher, workstationKey()).value_or(QString());
}

qint64 saveWorkstation(const SqlContext &ctx, qint64 id, const WorkstationEntry &entry)
{
    const QString table = QStringLiteral("Sysclient"), key = QStringLiteral("sysid");
    Transaction transaction(ctx, QStringLiteral("S_Data"), Transaction::Writing);
    // Zero means failure in every return of this function.
    if (!transaction.isActive())
        return 0;
    Recordset rs;
    if (!openEditable(ctx, rs, table, {{key, SqlCondition::Equal, id}}))
        return 0;
    // No row with this sysid means a new workstation.
    const bool added = rs.eof();
    if (added)
        rs.addNew();
    rs.setField(QStringLiteral("sysCom"), workstationNameCipher(entry.computerName));
    rs.setField(QStringLiteral("Vahed"), entry.unit.trimmed());
    rs.setField(QStringLiteral("TimeMin"), entry.timeMin);
    rs.setField(QStringLiteral("TimeMax"), entry.timeMax);
    if (added) {
        // For a new row the key comes from nextKey; insertWithProposedKey calls the lambda with a
        // number, which writes it to sysid and saves.
        const qint64 proposed = nextKey(ctx, key, table, 2).toLongLong();
        const ProposedKeyResult r =
            insertWithProposedKey(ctx, table, key, proposed, false, [&](qint64 number) {
                rs.setField(key, number);
                return saveRecordset(rs);
            });
        if (!r.ok)
            return 0;
    } else if (!saveRecordset(rs)) {
        return 0;
    }
    // The saved sysid is returned only once the commit succeeds.
    return transaction.commit() ? rs.field(key).toLongLong() : 0;
}

bool checkWorkstation()
{
    // Reset first, so every failure below leaves it at 0.
    Session::workstationId = 0;
    QVariant timeMin, timeMax, now;
    // A failed read has been reported already and counts as an unknown computer.
    const QVariant id = queryRow(QStringLiteral("SELECT sysid, TimeMin, TimeMax, ") + serverNowColumn() +
                                     QStringLiteral(" FROM Sysclient WHERE sysCom = ? ORDER BY sysid"),
                                 {workstationNameCipher(Session::localHost)}, &timeMin, &timeMax, &now);
    // An invalid id gives 0, the same value as the reset above.
    Session::workstationId = id.toInt();
    if (!id.isValid()) {
        messageBox(
            QStringLiteral(
                "اين كامپيوتر براي سرور ناشناخته مي باشد لطفا در سرور قسمت 'زير سيستمها' پيگيري نماييد"),
            4, SecurityTitle);
        return false;
    }
    // The time comes from the same query as the row, so the check uses the server's hour.
    if (!workstationAdmits(hourOfServerTime(now), timeMin.toInt(), timeMax.toInt())) {
        messageBox(QStringLiteral("اين كامپيوتر در اين ساعت اجازه دسترسي به سرور را ندارد لطفا در سرور قسمت "
                                  "'زير سيستمها' پيگيري نماييد"),
                   4, SecurityTitle);
        return false;
    }
    return true;
}
