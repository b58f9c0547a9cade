/*
 * Writes doubles and integers as JSON number text, escapes strings for JSON, and repairs JSON
 * whose strings hold raw control bytes. Reals go through formatRealInto: whole numbers below 1e15
 * are written as integers, and other values are rounded to 15 significant digits, by exact 128-bit
 * arithmetic where possible and by to_chars otherwise, then written plainly or with an E exponent.
 * maskRawControlCharacters and offsetBeforeMasking share walkStrings, so an offset found in the
 * repaired text can be mapped back to the original bytes.
 */
#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tirsanel {

namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";

constexpr std::uint64_t kPow10[] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL,
                                    1000000000000000000ULL,
                                    10000000000000000000ULL};

// The 15 significant digits of `magnitude` (positive, finite), correctly rounded
// (ties to even), and its decimal exponent after rounding. Works on the exact binary
// value with 128-bit integers; gives up (false) outside 1E-5 .. 2^52, where the
// caller takes the general path.
bool roundTo15Digits(double magnitude, std::uint64_t& digits, int& exponent)
{
    int binaryExponent = 0;
    const double fraction = std::frexp(magnitude, &binaryExponent);
    // Scaling the fraction in [0.5, 1) by 2^53 gives the significand as an exact integer below
    // 2^53.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - binaryExponent; // magnitude = mantissa / 2^shift
    // A shift of zero or less means a magnitude of at least 2^52; the shift must also be at least
    // 1, since half below shifts by shift - 1.
    if (shift <= 0 || shift > 100)
        return false;
    // Near a power of ten, log10 may be off by one; the attempts move e until whole has exactly 15
    // digits.
    int e = static_cast<int>(std::floor(std::log10(magnitude)));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int scale = 14 - e;
        // A scale above 19 means e is below -5, which would also overrun kPow10; a scale below 0
        // means e is above 14.
        if (scale < 0 || scale > 19)
            return false;
        // A mantissa below 2^53 times at most 10^19 (below 2^64) stays under 2^117, so the product
        // cannot overflow.
        const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPow10[scale];
        const unsigned __int128 whole = scaled >> shift;
        if (whole >= kPow10[15]) {
            ++e;
            continue;
        }
        if (whole < kPow10[14]) {
            --e;
            continue;
        }
        // rest is the dropped fraction on the 2^shift scale, and half is one half on that scale:
        // above half rounds up, and exactly half rounds up only an odd result.
        const unsigned __int128 rest = scaled - (whole << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        auto result = static_cast<std::uint64_t>(whole);
        if (rest > half || (rest == half && (result & 1)))
            ++result;
        // Rounding 999999999999999 up carries into a sixteenth digit; 10^14 with the next exponent
        // is the same value.
        if (result == kPow10[15]) {
            result = kPow10[14];
            ++e;
        }
        digits = result;
        exponent = e;
        return true;
    }
    return false;
}

// 15 significant digits of `value` (finite, not 0) via the library's correctly rounded
// scientific form.
void generalDigits(double value, char* digits, int& count, int& exponent)
{
    char sci[32];
    // Precision 14 after the point gives 15 significant digits; 1E-7 comes out as
    // 1.00000000000000e-07.
    const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
    const char* s = sci;
    const char* end = res.ptr;
    // The sign is skipped because formatRealInto has already written it.
    if (*s == '-')
        ++s;
    count = 0;
    for (; s < end && *s != 'e'; ++s) {
        if (*s != '.')
            digits[count++] = *s;
    }
    // to_chars writes no terminating zero: parse the exponent within its bounds.
    exponent = 0;
    const char* e = s + 1;
    // from_chars takes a minus sign but not a plus, so a plus is stepped over; "-07" parses as -7.
    if (e < end && *e == '+')
        ++e;
    std::from_chars(e, end, exponent);
}

// Shortest general form of `value` into buf (room for kMaxRealChars); returns the end.
char* formatRealInto(char* buf, double value)
{
    // Negative zero compares equal to 0 and is also written as "0".
    if (value == 0 || !std::isfinite(value)) {
        // JSON has no NaN or infinity; a broken value is stored as 0 rather than
        // producing a file nobody can read.
        buf[0] = '0';
        return buf + 1;
    }
    char* p = buf;
    // Whole numbers (every date without time) are by far the most common: skip rounding.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_chars(p, p + 24, static_cast<long long>(value)).ptr;

    // The whole-number path above lets to_chars write its own minus, so the sign is written here
    // only for the rounded paths.
    if (value < 0)
        *p++ = '-';
    char digits[24];
    int count = 0;
    int exponent = 0;
    std::uint64_t rounded = 0;
    if (roundTo15Digits(std::fabs(value), rounded, exponent)) {
        count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, rounded).ptr - digits);
    } else {
        generalDigits(value, digits, count, exponent);
    }
    // 1.5 yields digits 150000000000000 with exponent 0; trimmed to "15", it is written as 1.5.
    while (count > 1 && digits[count - 1] == '0')
        --count;

    if (exponent >= -5 && exponent <= 14) {
        // -exponent - 1 zeros follow "0."; for 0.1 (digit 1, exponent -1) none follow, giving 0.1.
        if (exponent < 0) {
            *p++ = '0';
            *p++ = '.';
            for (int i = -1; i > exponent; --i)
                *p++ = '0';
            for (int i = 0; i < count; ++i)
                *p++ = digits[i];
        } else {
            // Missing integer digits are padded with zeros: a value just above 1200 rounds to
            // digits "12" with exponent 3 and is written as 1200.
            for (int i = 0; i <= exponent; ++i)
                *p++ = i < count ? digits[i] : '0';
            if (count > exponent + 1) {
                *p++ = '.';
                for (int i = exponent + 1; i < count; ++i)
                    *p++ = digits[i];
            }
        }
    } else {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = '.';
            for (int i = 1; i < count; ++i)
                *p++ = digits[i];
        }
        *p++ = 'E';
        // to_chars writes a minus but no plus, so 1E-7 ends in E-7 and 1E20 (taken by
        // generalDigits) in E20.
        p = std::to_chars(p, p + 8, exponent).ptr;
    }
    return p;
}

} // namespace

char* writeReal(char* dst, double value)
{
    return formatRealInto(dst, value);
}

void appendReal(QByteArray& out, double value)
{
    char buf[kMaxRealChars];
    out.append(buf, formatRealInto(buf, value) - buf);
}

QString FormatReal(double value)
{
    char buf[kMaxRealChars];
    return QString::fromLatin1(buf, formatRealInto(buf, value) - buf);
}

char* writeInteger(char* dst, qint64 value)
{
    return std::to_chars(dst, dst + kMaxIntegerChars, value).ptr;
}

void appendInteger(QByteArray& out, qint64 value)
{
    char buf[kMaxIntegerChars];
    out.append(buf, writeInteger(buf, value) - buf);
}

QString FormatInteger(qint64 value)
{
    // QString::number writes the same decimal digits as writeInteger.
    return QString::number(value);
}

QString JsonMaskieren(const QString& text)
{
    qsizetype extra = 0;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'"' || u == u'\\')
            extra += 1;
        else if (u < 0x20)
            extra += 5;
    }
    // With nothing to escape, the input itself is returned and no new string is built.
    if (extra == 0)
        return text;
    QString masked;
    masked.reserve(text.size() + extra);
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'"' || u == u'\\') {
            masked += u'\\';
            masked += ch;
        } else if (u < 0x20) {
            masked += QLatin1StringView("\\u00");
            masked += QLatin1Char(kHexUpper[u >> 4]);
            masked += QLatin1Char(kHexUpper[u & 0xF]);
        } else {
            masked += ch;
        }
    }
    return masked;
}

char* writeJsonMaskiert(char* dst, QStringView text)
{
    const char16_t* src = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = src[i];
        // Non-ASCII units also take the general path, because the copy below writes one byte per
        // unit and only ASCII is unchanged in UTF-8.
        if (u < 0x20 || u >= 0x80 || u == u'"' || u == u'\\') {
            // Rare (identities and exception dates are plain ASCII): the general path.
            const QByteArray utf8 = JsonMaskieren(text.toString()).toUtf8();
            // dst must have room for the whole escaped UTF-8 text; appendJsonMaskiert sizes it
            // with maxJsonMaskiertChars.
            std::memcpy(dst, utf8.constData(), static_cast<size_t>(utf8.size()));
            return dst + utf8.size();
        }
    }
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = static_cast<char>(src[i]);
    return dst + size;
}

void appendJsonMaskiert(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    // The buffer grows to the bound first and is then shrunk to the bytes actually written.
    out.resize(start + maxJsonMaskiertChars(text.size()));
    char* end = writeJsonMaskiert(out.data() + start, text);
    out.resize(end - out.constData());
}

namespace {

// Calls `visit(index, masked)` for every byte, `masked` telling whether it is a raw
// control byte inside a string. A byte after a backslash is escaped and left to the
// parser. Control bytes never occur inside a UTF-8 sequence, so walking bytes is
// enough.
template <typename Visit> void walkStrings(QByteArrayView json, Visit visit)
{
    bool inString = false;
    bool escaped = false;
    const qsizetype size = json.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = json[i];
        // masked is decided before the state changes, so the quotes that open and close a string
        // are never masked, and neither is a byte right after a backslash.
        const bool masked = inString && !escaped && static_cast<unsigned char>(c) < 0x20;
        // A false return from visit ends the walk at once.
        if (!visit(i, masked))
            return;
        if (escaped)
            escaped = false;
        else if (!inString)
            inString = c == '"';
        else if (c == '\\')
            escaped = true;
        else if (c == '"')
            inString = false;
    }
}

} // namespace

bool maskRawControlCharacters(QByteArrayView json, QByteArray& out)
{
    qsizetype found = 0;
    // The first walk only counts, so a text with nothing to mask is not copied and out stays
    // untouched.
    walkStrings(json, [&](qsizetype, bool masked) {
        found += masked;
        return true;
    });
    if (found == 0)
        return false;
    out.clear();
    // Each masked byte grows from one to six bytes, so this reservation is exact.
    out.reserve(json.size() + 5 * found);
    qsizetype copied = 0;
    walkStrings(json, [&](qsizetype i, bool masked) {
        if (masked) {
            // The plain bytes since the last escape are copied as one slice before the escape is
            // added.
            out.append(json.sliced(copied, i - copied));
            const auto u = static_cast<unsigned char>(json[i]);
            const char escape[] = {'\\', 'u', '0', '0', kHexUpper[u >> 4], kHexUpper[u & 0xF]};
            out.append(escape, sizeof escape);
            copied = i + 1;
        }
        return true;
    });
    // Copies whatever follows the last masked byte.
    out.append(json.sliced(copied));
    return true;
}

qsizetype offsetBeforeMasking(QByteArrayView original, qsizetype maskedOffset)
{
    qsizetype position = 0;
    qsizetype result = original.size();
    walkStrings(original, [&](qsizetype i, bool masked) {
        // For the bytes quote, a, tab, b, the masked text puts the tab at offsets 2 to 7, so
        // maskedOffset 5 maps to 2 and 8 maps to 3; an offset past the end gives original.size().
        const qsizetype width = masked ? 6 : 1;
        if (position + width > maskedOffset) {
            result = i;
            return false;
        }
        position += width;
        return true;
    });
    return result;
}

} // namespace tirsanel
