#include "JsonText.h"

#include <charconv>
#include <cmath>

namespace tirsanel {

namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";

// Shortest general form of `value` into buf; returns the length.
int formatRealInto(char* buf, double value)
{
    if (value == 0 || !std::isfinite(value)) {
        // JSON has no NaN or infinity; a broken value is stored as 0 rather than
        // producing a file nobody can read.
        buf[0] = '0';
        return 1;
    }
    char* p = buf;
    // Whole numbers (every date without time) are by far the most common: skip rounding.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return static_cast<int>(std::to_chars(p, p + 24, static_cast<long long>(value)).ptr - buf);
    }

    // 15 significant digits, correctly rounded: d.dddddddddddddde±x
    char sci[32];
    const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
    const char* s = sci;
    const char* end = res.ptr;
    if (*s == '-')
        *p++ = *s++;
    char digits[16];
    int count = 0;
    for (; s < end && *s != 'e'; ++s) {
        if (*s != '.')
            digits[count++] = *s;
    }
    // to_chars writes no terminating zero: parse the exponent within its bounds.
    int exponent = 0;
    const char* e = s + 1;
    if (e < end && *e == '+')
        ++e;
    std::from_chars(e, end, exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count;

    if (exponent >= -5 && exponent <= 14) {
        if (exponent < 0) {
            *p++ = '0';
            *p++ = '.';
            for (int i = -1; i > exponent; --i)
                *p++ = '0';
            for (int i = 0; i < count; ++i)
                *p++ = digits[i];
        } else {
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
        p = std::to_chars(p, p + 8, exponent).ptr;
    }
    return static_cast<int>(p - buf);
}

} // namespace

void appendReal(QByteArray& out, double value)
{
    char buf[48];
    out.append(buf, formatRealInto(buf, value));
}

QString FormatReal(double value)
{
    char buf[48];
    return QString::fromLatin1(buf, formatRealInto(buf, value));
}

void appendInteger(QByteArray& out, qint64 value)
{
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr - buf);
}

QString FormatInteger(qint64 value)
{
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

void appendJsonMaskiert(QByteArray& out, QStringView text)
{
    bool plainAscii = true;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u >= 0x80 || u == u'"' || u == u'\\') {
            plainAscii = false;
            break;
        }
    }
    if (plainAscii) {
        // Identities are 8 plain letters and digits: skip the UTF-8 encoder.
        const qsizetype start = out.size();
        out.resize(start + text.size());
        char* dst = out.data() + start;
        for (const QChar ch : text)
            *dst++ = static_cast<char>(ch.unicode());
        return;
    }
    out.append(JsonMaskieren(text.toString()).toUtf8());
}

} // namespace tirsanel
