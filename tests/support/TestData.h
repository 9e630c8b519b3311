#pragma once
// Rows the tests insert again and again: the lookup values a letter refers to, a letter,
// and users as the users form writes them.

#include <QList>
#include <QString>

// Row 1 in every lookup table a letter refers to, and correspondent 1. False when an insert
// failed.
bool seedLookups();

// Incoming letter `code` of `correspondent`, every lookup column 1 (seedLookups first).
bool addIncomingLetter(int code, int correspondent = 1);

// Inserts a PUser row with the form rights `forms` (catalogue codes) and the flags `flags`
// (JLW), and returns its ID_U; 0 when the insert failed. An empty password leaves the hash
// column empty.
int addUser(int code, const QString &name, const QString &password = QString(), const QList<int> &forms = {},
            const QString &flags = QStringLiteral("000000"));
