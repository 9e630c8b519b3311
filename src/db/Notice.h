#pragma once
// Activity notices: one UDP datagram per event to port 11 of the server machine, for
// whatever listener the organisation runs there (or none).

#include <QString>

// Codes: 1 form opened, 2 failure, 3 login, 4 leaving, 5 report. Failures are ignored.
void sendNotice(int code, const QString &text);

// The datagram as it goes on the wire.
QString noticeText(int code, const QString &text);

// Remote port (11 unless a test points it elsewhere).
void setNoticePort(quint16 port);
