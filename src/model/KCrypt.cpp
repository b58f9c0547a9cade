/*
 * Encrypts and decrypts texts with AES-256-CTR through OpenSSL and packs salt, counter block and
 * ciphertext into one QString of UTF-16 code units. keyFor hashes salt plus password as UTF-16LE
 * bytes into the key, and KeyGuard wipes that key when the call ends. The two-argument KEncrypt
 * draws a counter from SecureRandom and a salt from NeueUID, then hands both to the explicit
 * overload. KDecrypt splits the header off and runs the same cipher, because CTR encryption and
 * decryption are one operation. A failing hash or cipher yields an empty text, no value, or
 * "decrypt error".
 */
#include "KCrypt.h"

#include "model/SecureRandom.h"
#include "model/TTermin.h"

#include <QtEndian>
#include <array>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <optional>

namespace tirsanel {

namespace {

constexpr int kSaltUnits = 8;
constexpr int kCounterBytes = 16;
// The header is 24 code units: 8 salt units, then one unit per counter byte.
constexpr int kHeaderUnits = kSaltUnits + kCounterBytes;

QByteArray utf16le(QStringView text)
{
    // Each code unit becomes two bytes, low byte first. For example, 'A' (U+0041) becomes 0x41
    // 0x00.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    uchar* dst = reinterpret_cast<uchar*>(bytes.data());
    for (const QChar ch : text) {
        qToLittleEndian<quint16>(ch.unicode(), dst);
        dst += 2;
    }
    return bytes;
}

void appendUtf16le(QString& out, const QByteArray& bytes)
{
    const uchar* src = reinterpret_cast<const uchar*>(bytes.constData());
    // The condition i + 1 < size drops an odd trailing byte. A 5-byte buffer gives 2 code units.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(qFromLittleEndian<quint16>(src + i));
}

using Sha256 = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

// Nothing when the library could not compute it (out of memory, a crippled build).
std::optional<Sha256> sha256(const QByteArray& bytes)
{
    Sha256 digest{};
    unsigned int length = 0;
    // A result other than 1 from EVP_Digest means no digest, so the caller gets nothing rather
    // than a zeroed key.
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), digest.data(), &length, EVP_sha256(),
                   nullptr) != 1)
        return std::nullopt;
    return digest;
}

// Key material must not linger in freed memory.
struct KeyGuard
{
    Sha256 key;
    ~KeyGuard() { OPENSSL_cleanse(key.data(), key.size()); }
};

// AES-256-CTR; OpenSSL counts the whole 16-byte block as one big-endian integer.
std::optional<QByteArray> aes256ctr(const Sha256& key, const unsigned char* counter, const QByteArray& data)
{
    // The unique_ptr frees the context on every return path, including the failure returns.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    QByteArray out(data.size(), Qt::Uninitialized);
    int written = 0;
    int final = 0;
    // CTR adds no padding, so the output is sized to the input and the final step writes nothing
    // further. Any failing step discards the whole result.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, key.data(), counter) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(data.constData()),
                          static_cast<int>(data.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &final) != 1)
        return std::nullopt;
    return out;
}

std::optional<Sha256> keyFor(QStringView salt, const QString& password)
{
    QByteArray material = utf16le(salt) + utf16le(password);
    std::optional<Sha256> key = sha256(material);
    // The salt and password bytes are wiped whether or not hashing succeeded.
    OPENSSL_cleanse(material.data(), static_cast<size_t>(material.size()));
    return key;
}

} // namespace

QString KEncrypt(const QString& text, const QString& password, const QString& salt, const QByteArray& counter)
{
    Q_ASSERT(salt.size() == kSaltUnits && counter.size() == kCounterBytes);
    const std::optional<Sha256> key = keyFor(salt, password);
    if (!key)
        return {};
    // The copy in the guard is the one the cipher uses, and it is wiped when the function returns.
    KeyGuard guard{*key};
    const std::optional<QByteArray> verschluesselt =
        aes256ctr(guard.key, reinterpret_cast<const unsigned char*>(counter.constData()), utf16le(text));
    if (!verschluesselt)
        return {};
    const QByteArray& cipher = *verschluesselt;

    QString out;
    // The ciphertext has as many code units as the text, so the result is 24 + text.size() units
    // long.
    out.reserve(kHeaderUnits + text.size());
    out += salt;
    for (const char byte : counter)
        out += QChar(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    appendUtf16le(out, cipher);
    return out;
}

std::optional<QString> KEncrypt(const QString& text, const QString& password)
{
    const std::optional<QByteArray> counter = SecureRandom::bytes(kCounterBytes);
    if (!counter)
        return std::nullopt;
    // The explicit overload returns an empty text only when the cipher fails.
    QString out = KEncrypt(text, password, NeueUID(), *counter);
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

QString KDecrypt(const QString& geschuetzt, const QString& password)
{
    // Exactly 24 units passes this check and decrypts to an empty text.
    if (geschuetzt.size() < kHeaderUnits)
        return QStringLiteral("decrypt error");
    const std::optional<Sha256> key = keyFor(QStringView(geschuetzt).first(kSaltUnits), password);
    if (!key)
        return QStringLiteral("decrypt error");
    KeyGuard guard{*key};
    unsigned char counter[kCounterBytes];
    for (int i = 0; i < kCounterBytes; ++i)
        counter[i] = static_cast<unsigned char>(geschuetzt.at(kSaltUnits + i).unicode() & 0xFF);
    const std::optional<QByteArray> plain =
        aes256ctr(guard.key, counter, utf16le(QStringView(geschuetzt).sliced(kHeaderUnits)));
    if (!plain)
        return QStringLiteral("decrypt error");
    QString out;
    out.reserve(plain->size() / 2);
    appendUtf16le(out, *plain);
    return out;
}

QString getspecialHashofPassword(const QString& text)
{
    const std::optional<Sha256> digest = sha256(utf16le(QString(QStringLiteral("r8pk53nw1d") + text)));
    if (!digest)
        return {};
    QString out;
    for (int i = 0; i < 8; ++i)
        out += QString::number((*digest)[i]);
    return out;
}

} // namespace tirsanel
