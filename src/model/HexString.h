#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tirsanel {

// Hex text: every UTF-16 code unit as four uppercase hex digits, low byte first
// ("A" -> "4100", "€" -> "AC20"). Keeps stored entry texts plain ASCII.
QString StrToHexString(const QString& text);

// Reverse of StrToHexString. An odd number of digits gets a "0" in front, digits
// are taken in either case, a trailing group of fewer than four digits is ignored,
// and the text is cut before the first code unit holding a non-hex digit.
QString HexStringToStr(const QString& hex);

// Same decoding for hex digits that arrive as bytes (straight from a JSON document).
QString HexBytesToStr(QByteArrayView hex);

// Code units a hex text of `digits` digits decodes to at most.
constexpr qsizetype hexDecodedUnitsBound(qsizetype digits)
{
    return digits <= 0 ? 0 : (digits + digits % 2) / 4;
}

// The same decoding written at `dst`, which needs room for hexDecodedUnitsBound()
// units; returns the units written.
qsizetype HexBytesToUtf16(QByteArrayView hex, char16_t* dst);

// Appends the hex text of `text` to a UTF-8/ASCII buffer without a temporary string.
void appendHexString(QByteArray& out, QStringView text);
// The same written at `dst`, which needs room for 4 bytes per code unit; returns the end.
char* writeHexString(char* dst, QStringView text);

} // namespace tirsanel
