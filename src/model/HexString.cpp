#include "HexString.h"

#include "model/CpuFeatures.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Shared by both decoders: `at(i)` yields the i-th digit of the logical input;
// `leading(dst)` may decode a first part of an even count faster and returns the
// digits it took (a multiple of 4). `dst` has room for (length + length % 2) / 4
// units; returns the units written.
template <typename CharAt, typename Leading>
qsizetype decodeHexTo(qsizetype length, CharAt at, Leading leading, char16_t* dst)
{
    qsizetype units = 0;
    if (length % 2 == 0) {
        const qsizetype taken = leading(dst);
        units = taken / 4;
        for (qsizetype i = taken; i + 4 <= length; i += 4) {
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
    return units;
}

template <typename CharAt, typename Leading> QString decodeHex(qsizetype length, CharAt at, Leading leading)
{
    if (length <= 0)
        return {};
    QString out(hexDecodedUnitsBound(length), Qt::Uninitialized);
    out.truncate(decodeHexTo(length, at, leading, reinterpret_cast<char16_t*>(out.data())));
    return out;
}

qsizetype noLeadingPart(char16_t*)
{
    return 0;
}

#if defined(__SSE2__)
// Sixteen digits (four code units) at `src` written at `dst` when all of them are hex
// digits; false, with nothing written, otherwise. The digit pairs are the bytes of
// the UTF-16 text in little-endian order, which is the order of the bytes this writes.
bool decodeHexBlock(const char* src, char16_t* dst)
{
    const __m128i minusOne = _mm_set1_epi8(-1);
    const __m128i ten = _mm_set1_epi8(10);
    const __m128i six = _mm_set1_epi8(6);
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    // Signed bytes: anything at or above 0x80 falls outside both ranges.
    const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_and_si128(_mm_cmpgt_epi8(digit, minusOne), _mm_cmplt_epi8(digit, ten));
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_and_si128(_mm_cmpgt_epi8(letter, minusOne), _mm_cmplt_epi8(letter, six));
    if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF)
        return false;
    const __m128i nibbles =
        _mm_or_si128(_mm_and_si128(isDigit, digit), _mm_and_si128(isLetter, _mm_add_epi8(letter, ten)));
    // Each 16-bit lane holds a pair: the high nibble in its low byte.
    const __m128i bytes =
        _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nibbles, lowByte), 4), _mm_srli_epi16(nibbles, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(bytes, _mm_setzero_si128()));
    return true;
}

// Sixteen digits at a time while all of them are hex digits: the texts of a large
// store are most of what reading it costs. A last part shorter than sixteen digits
// is taken as the end of a block that overlaps the one before, so that only short
// texts and damaged ones are left to the digit-by-digit reading. Returns the digits
// taken.
qsizetype decodeHexBlocks(const char* src, qsizetype length, char16_t* dst)
{
    qsizetype i = 0;
    for (; i + 16 <= length; i += 16) {
        if (!decodeHexBlock(src + i, dst + i / 4))
            return i;
    }
    const qsizetype whole = length & ~qsizetype(3);
    if (i < whole && whole >= 16 && decodeHexBlock(src + whole - 16, dst + (whole - 16) / 4))
        return whole;
    return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same for 32 digits, where the processor has AVX2 (chosen at run time).
__attribute__((target("avx2"))) bool decodeHexBlockAvx2(const char* src, char16_t* dst)
{
    const __m256i minusOne = _mm256_set1_epi8(-1);
    const __m256i ten = _mm256_set1_epi8(10);
    const __m256i six = _mm256_set1_epi8(6);
    const __m256i lowByte = _mm256_set1_epi16(0x00FF);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i digit = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
    const __m256i isDigit =
        _mm256_and_si256(_mm256_cmpgt_epi8(digit, minusOne), _mm256_cmpgt_epi8(ten, digit));
    const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
    const __m256i isLetter =
        _mm256_and_si256(_mm256_cmpgt_epi8(letter, minusOne), _mm256_cmpgt_epi8(six, letter));
    if (_mm256_movemask_epi8(_mm256_or_si256(isDigit, isLetter)) != -1)
        return false;
    const __m256i nibbles = _mm256_or_si256(_mm256_and_si256(isDigit, digit),
                                            _mm256_and_si256(isLetter, _mm256_add_epi8(letter, ten)));
    const __m256i bytes = _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(nibbles, lowByte), 4),
                                          _mm256_srli_epi16(nibbles, 8));
    // Packing works within each half; the two halves' bytes are brought together.
    const __m256i gepackt = _mm256_permute4x64_epi64(_mm256_packus_epi16(bytes, bytes), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(gepackt));
    return true;
}

// 32 digits at a time, the last part as the end of an overlapping block as above;
// what a damaged text leaves is taken 16 at a time.
__attribute__((target("avx2"))) qsizetype decodeHexBlocksAvx2(const char* src, qsizetype length,
                                                              char16_t* dst)
{
    qsizetype i = 0;
    for (; i + 32 <= length; i += 32) {
        if (!decodeHexBlockAvx2(src + i, dst + i / 4))
            return i + decodeHexBlocks(src + i, length - i, dst + i / 4);
    }
    const qsizetype whole = length & ~qsizetype(3);
    if (i < whole && whole >= 32 && decodeHexBlockAvx2(src + whole - 32, dst + (whole - 32) / 4))
        return whole;
    return i + decodeHexBlocks(src + i, length - i, dst + i / 4);
}

#endif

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
    return decodeHex(
        hex.size(), [src](qsizetype i) { return src[i]; }, noLeadingPart);
}

namespace {

auto byteDigits(const char* src)
{
    return [src](qsizetype i) { return static_cast<char16_t>(static_cast<unsigned char>(src[i])); };
}

auto fastLeadingPart(const char* src, qsizetype length)
{
#if defined(__x86_64__) && defined(__GNUC__)
    return [src, length](char16_t* dst) {
        return cpuHasAvx2() ? decodeHexBlocksAvx2(src, length, dst) : decodeHexBlocks(src, length, dst);
    };
#elif defined(__SSE2__)
    return [src, length](char16_t* dst) { return decodeHexBlocks(src, length, dst); };
#else
    Q_UNUSED(src);
    Q_UNUSED(length);
    return noLeadingPart;
#endif
}

} // namespace

QString HexBytesToStr(QByteArrayView hex)
{
    return decodeHex(hex.size(), byteDigits(hex.data()), fastLeadingPart(hex.data(), hex.size()));
}

qsizetype HexBytesToUtf16(QByteArrayView hex, char16_t* dst)
{
    return decodeHexTo(hex.size(), byteDigits(hex.data()), fastLeadingPart(hex.data(), hex.size()), dst);
}

} // namespace tirsanel
