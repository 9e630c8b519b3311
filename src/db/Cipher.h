#pragma once
// Secret texts kept in files and tables: libsodium secretbox, one line of base64
// (nonce followed by the box), so the result never holds a comma or a line break.

#include <QByteArray>
#include <QString>
#include <optional>

QString secretEncrypt(const QString &plain, const QByteArray &key);
std::optional<QString> secretDecrypt(const QString &cipher, const QByteArray &key);

// Same plain text, same cipher text: the nonce comes from a keyed hash of the text, so
// that equal values stay comparable in SQL.
QString secretEncryptDeterministic(const QString &plain, const QByteArray &key);

// The program-wide string cipher: direction 0 encrypts, -1 decrypts, anything else
// gives an empty text. The key lives in the machine-wide store.
QString programCipher(const QString &text, int direction);

// Key of the SQL password in Setting.Inf.
QByteArray settingFileKey();
