/*
 * Encrypts and decrypts texts with libsodium secretbox: seal writes the nonce, then the box (MAC
 * and cipher text), as base64, and secretDecrypt takes that layout apart again. The three entry
 * points need sodium initialised and a key of exactly crypto_secretbox_KEYBYTES, otherwise they
 * give an empty text or nullopt.
 */
#include "Cipher.h"

#include "MachineSettings.h"

#include <sodium.h>

namespace {

bool ready()
{
    // The static runs sodium_init once; a failure stays remembered, so every later call reports
    // not ready.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QString seal(const QByteArray &message, const QByteArray &nonce, const QByteArray &key)
{
    // Nonce (24 bytes), MAC (16), then the message: a 5-byte text gives 45 bytes, or 60 base64
    // characters.
    QByteArray out(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + message.size(), '\0');
    memcpy(out.data(), nonce.constData(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(out.data()) + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          quint64(message.size()), reinterpret_cast<const unsigned char *>(nonce.constData()),
                          reinterpret_cast<const unsigned char *>(key.constData()));
    return QString::fromLatin1(out.toBase64());
}

} // namespace

QString secretEncrypt(const QString &plain, const QByteArray &key)
{
    if (!ready() || key.size() != int(crypto_secretbox_KEYBYTES))
        return {};
    QByteArray nonce(int(crypto_secretbox_NONCEBYTES), '\0');
    // A fresh random nonce per call, so the same text encrypts differently each time.
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    return seal(plain.toUtf8(), nonce, key);
}

QString secretEncryptDeterministic(const QString &plain, const QByteArray &key)
{
    if (!ready() || key.size() != int(crypto_secretbox_KEYBYTES))
        return {};
    const QByteArray message = plain.toUtf8();
    QByteArray nonce(int(crypto_secretbox_NONCEBYTES), '\0');
    // The nonce is a keyed BLAKE2b hash of the message cut to nonce size: equal texts under one
    // key give equal nonces and equal output.
    crypto_generichash(reinterpret_cast<unsigned char *>(nonce.data()), size_t(nonce.size()),
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()),
                       reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()));
    return seal(message, nonce, key);
}

std::optional<QString> secretDecrypt(const QString &cipher, const QByteArray &key)
{
    if (!ready() || key.size() != int(crypto_secretbox_KEYBYTES))
        return std::nullopt;
    // Surrounding whitespace is trimmed; any other character outside base64 makes decoding fail.
    const auto decoded =
        QByteArray::fromBase64Encoding(cipher.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray raw = *decoded;
    const int head = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Fewer bytes than nonce plus MAC cannot be a box, e.g. 39 bytes.
    if (raw.size() < head)
        return std::nullopt;
    QByteArray plain(raw.size() - head, '\0');
    // The MAC is checked first: a wrong key or a changed byte gives nonzero and no text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   reinterpret_cast<const unsigned char *>(raw.constData()) +
                                       crypto_secretbox_NONCEBYTES,
                                   quint64(raw.size()) - crypto_secretbox_NONCEBYTES,
                                   reinterpret_cast<const unsigned char *>(raw.constData()),
                                   reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

QString programCipher(const QString &text, int direction)
{
    const QByteArray key = machineSecretKey(QStringLiteral("StringCipher"));
    if (direction == 0)
        return secretEncrypt(text, key);
    if (direction == -1)
        return secretDecrypt(text, key).value_or(QString());
    return {};
}

QByteArray settingFileKey()
{
    return machineSecretKey(QStringLiteral("SettingFile"));
}
