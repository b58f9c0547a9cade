#include "HexString.h"

#include <array>
#include <cstring>

namespace tirsanel {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// -1 for every byte that is not a hex digit.
constexpr std::array<signed char, 256> makeNibbleTable()
{
    std::array<signed char, 256> table{};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 10; ++i)
        table['0' + i] = static_cast<signed char>(i);
    for (int i = 0; i < 6; ++i) {
        table['A' + i] = static_cast<signed char>(10 + i);
        table['a' + i] = static_cast<signed char>(10 + i);
    }
    return table;
}

constexpr auto kNibble = makeNibbleTable();

inline int nibble(char16_t c)
{
    return c < 256 ? kNibble[c] : -1;
}

// Two hex digits per byte value, high nibble first.
constexpr std::array<char, 512> makePairTable()
{
    std::array<char, 512> table{};
    for (int b = 0; b < 256; ++b) {
        table[2 * b] = kDigits[b >> 4];
        table[2 * b + 1] = kDigits[b & 0xF];
    }
    return table;
}

constexpr auto kPairs = makePairTable();

// Shared by both decoders: `at(i)` yields the i-th digit of the logical input.
template <typename CharAt> QString decodeHex(qsizetype length, CharAt at)
{
    if (length <= 0)
        return {};
    QString out((length + length % 2) / 4, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype units = 0;
    if (length % 2 == 0) {
        for (qsizetype i = 0; i + 4 <= length; i += 4) {
            const int d0 = nibble(at(i)), d1 = nibble(at(i + 1)), d2 = nibble(at(i + 2)),
                      d3 = nibble(at(i + 3));
            if ((d0 | d1 | d2 | d3) < 0)
                break;
            dst[units++] = static_cast<char16_t>((d0 << 4) | d1 | (d2 << 12) | (d3 << 8));
        }
    } else {
        // An odd count behaves as if a "0" stood in front.
        const qsizetype total = length + 1;
        auto digit = [&](qsizetype i) -> int { return i < 1 ? 0 : nibble(at(i - 1)); };
        for (qsizetype i = 0; i + 4 <= total; i += 4) {
            const int d0 = digit(i), d1 = digit(i + 1), d2 = digit(i + 2), d3 = digit(i + 3);
            if ((d0 | d1 | d2 | d3) < 0)
                break;
            dst[units++] = static_cast<char16_t>((d0 << 4) | d1 | (d2 << 12) | (d3 << 8));
        }
    }
    out.truncate(units);
    return out;
}

} // namespace

char* writeHexString(char* dst, QStringView text)
{
    const char16_t* src = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = src[i];
        std::memcpy(dst, &kPairs[2 * (u & 0xFF)], 2);
        std::memcpy(dst + 2, &kPairs[2 * (u >> 8)], 2);
        dst += 4;
    }
    return dst;
}

void appendHexString(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * 4);
    writeHexString(out.data() + start, text);
}

QString StrToHexString(const QString& text)
{
    QByteArray ascii;
    appendHexString(ascii, text);
    return QString::fromLatin1(ascii);
}

QString HexStringToStr(const QString& hex)
{
    const char16_t* src = reinterpret_cast<const char16_t*>(hex.constData());
    return decodeHex(hex.size(), [src](qsizetype i) { return src[i]; });
}

QString HexBytesToStr(QByteArrayView hex)
{
    const char* src = hex.data();
    return decodeHex(
        hex.size(), [src](qsizetype i) { return static_cast<char16_t>(static_cast<unsigned char>(src[i])); });
}

} // namespace tirsanel
