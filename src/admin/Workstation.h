#pragma once
// Which computers may use the shared database, and in which hours. No widgets: refusals
// go through the message window hook of the data layer.

#include "SqlContext.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// The start-up check of a client computer (the server machine skips it): looks this
// computer up in Sysclient, sets Session::workstationId (0 when unknown) and admits it only within
// its hours by the database server's clock. False means the program must end; the user
// has already been told why.
bool checkWorkstation();

// The hour rule: admitted from TimeMin:00 to TimeMax:59. TimeMax 24 never limits the end
// of the day; a window that crosses midnight (TimeMin above TimeMax) admits no hour.
bool workstationAdmits(int hour, int timeMin, int timeMax);

// The database server's current local time as one select column, in the dialect of `ctx`.
QString serverNowColumn(const SqlContext &ctx = SqlContext::main());
// The hour (0..23) of a value read from serverNowColumn(); -1 when it is not a time.
int hourOfServerTime(const QVariant &value);
// The database server's current hour; -1 when it cannot be read (already reported).
int serverHour(const SqlContext &ctx = SqlContext::main());

// One row of Sysclient as the workstations form edits it.
struct WorkstationEntry
{
    QString computerName; // as typed: stored trimmed, upper-cased and enciphered
    QString unit;
    int timeMin = 0;
    int timeMax = 24;
};

// Saves `entry` as row `id`, or, when there is no such row, as a new workstation under the
// next free number (from 2: number 1 is the server machine's). Nobody types that number, so
// when another administrator's save took it a moment earlier the next one is taken. One
// transaction; failures are reported. Returns the row's number, 0 on failure.
qint64 saveWorkstation(const SqlContext &ctx, qint64 id, const WorkstationEntry &entry);

// Sysclient.sysCom: the name trimmed and upper-cased, then enciphered deterministically,
// so that equal names compare equal in SQL. Every machine must agree on the key.
QString workstationNameCipher(const QString &computerName);
// The name back; empty when the text is not a cipher under this key.
QString workstationNameDecipher(const QString &cipher);
// 32 bytes derived from the machine-wide setting WorkstationKey (a passphrase whose
// default is the same on every machine).
QByteArray workstationKey();
