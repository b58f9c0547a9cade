#include "HexString.h"

#include <array>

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

// Shared by both decoders: `at(i)` yields the i-th digit of the logical input.
template <typename CharAt> QString decodeHex(qsizetype length, CharAt at)
{
    if (length <= 0)
        return {};
    // An odd count behaves as if a "0" stood in front.
    const qsizetype shift = length % 2;
    const qsizetype total = length + shift;
    auto digit = [&](qsizetype i) -> int { return i < shift ? 0 : nibble(at(i - shift)); };

    QString out(total / 4, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype units = 0;
    for (qsizetype i = 0; i + 4 <= total; i += 4) {
        const int d0 = digit(i), d1 = digit(i + 1), d2 = digit(i + 2), d3 = digit(i + 3);
        if ((d0 | d1 | d2 | d3) < 0)
            break;
        dst[units++] = static_cast<char16_t>((d0 << 4) | d1 | (d2 << 12) | (d3 << 8));
    }
    out.truncate(units);
    return out;
}

} // namespace

void appendHexString(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * 4);
    char* dst = out.data() + start;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        *dst++ = kDigits[(u >> 4) & 0xF];
        *dst++ = kDigits[u & 0xF];
        *dst++ = kDigits[(u >> 12) & 0xF];
        *dst++ = kDigits[(u >> 8) & 0xF];
    }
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
