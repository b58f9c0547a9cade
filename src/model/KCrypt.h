#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tirsanel {

// Protected text: 8 salt characters, the 16 bytes of the initial AES-256-CTR counter
// block (one code unit each), then the ciphertext of the UTF-16LE bytes read back as
// code units. Key = SHA-256 of the UTF-16LE bytes of salt + password. Other
// installations decrypt it, so every byte of the layout is fixed. Nothing when the
// system gives no random bytes for the counter or the cipher cannot run: nothing may
// then be stored or sent in place of the protected text (SecureRandom::Fehlertext).
std::optional<QString> KEncrypt(const QString& text, const QString& password);

// "decrypt error" for 23 code units or fewer, and when the cipher cannot run. A wrong
// password is not detected: it yields a text of the right length made of meaningless
// code units.
QString KDecrypt(const QString& geschuetzt, const QString& password);

// Decimal values (no separators) of the first 8 bytes of SHA-256("r8pk53nw1d" + text);
// empty when the digest cannot be computed.
QString getspecialHashofPassword(const QString& text);

// KEncrypt with a given salt (8 code units) and counter block (16 bytes), for
// reproducible results; empty when the cipher cannot run (a protected text never is).
QString KEncrypt(const QString& text, const QString& password, const QString& salt,
                 const QByteArray& counter);

} // namespace tirsanel
