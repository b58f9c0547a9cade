#include "PasswordHash.h"

#include "model/SecureRandom.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace tirsanel::syncd {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kMaxLogN = 20;

QByteArray scrypt(const QByteArray& password, const QByteArray& salt, int logN, int r, int p)
{
    QByteArray out(kHashBytes, Qt::Uninitialized);
    const quint64 n = quint64(1) << logN;
    // OpenSSL refuses more than 32 MiB by default, which is exactly what N=2^15, r=8 needs.
    const quint64 maxMemory = 256 * n * quint64(r) + (quint64(1) << 20);
    if (EVP_PBE_scrypt(password.constData(), static_cast<size_t>(password.size()),
                       reinterpret_cast<const unsigned char*>(salt.constData()),
                       static_cast<size_t>(salt.size()), n, static_cast<quint64>(r), static_cast<quint64>(p),
                       maxMemory, reinterpret_cast<unsigned char*>(out.data()),
                       static_cast<size_t>(out.size())) != 1)
        return {};
    return out;
}

} // namespace

bool PasswordHash::isUsable() const
{
    return scheme == QLatin1String("scrypt") && logN >= 1 && logN <= kMaxLogN && r >= 1 && r <= 32 &&
           p >= 1 && p <= 16 && !salt.isEmpty() && hash.size() == kHashBytes;
}

QByteArray PasswordHash::fingerprint() const
{
    return scheme.toUtf8() + '$' + QByteArray::number(logN) + '$' + QByteArray::number(r) + '$' +
           QByteArray::number(p) + '$' + salt.toHex() + '$' + hash.toHex();
}

PasswordHash PasswordHash::create(const QByteArray& password)
{
    PasswordHash h;
    // Without a salt there is no hash: the caller finds it unusable and stores nothing.
    const std::optional<QByteArray> salt = SecureRandom::bytes(kSaltBytes);
    if (!salt)
        return h;
    h.salt = *salt;
    h.hash = scrypt(password, h.salt, h.logN, h.r, h.p);
    return h;
}

const PasswordHash& PasswordHash::dummy()
{
    // Only spends the time of a real check; any password will do.
    static const PasswordHash h =
        create(SecureRandom::bytes(kSaltBytes).value_or(QByteArray(kSaltBytes, 'x')));
    return h;
}

bool PasswordHash::verify(const QByteArray& password) const
{
    if (!isUsable())
        return false;
    const QByteArray computed = scrypt(password, salt, logN, r, p);
    return computed.size() == hash.size() &&
           CRYPTO_memcmp(computed.constData(), hash.constData(), hash.size()) == 0;
}

} // namespace tirsanel::syncd
