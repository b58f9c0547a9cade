#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tirsanel {

// Number and string forms of the entry objects. Stored files and peers compare these
// texts byte for byte, so they never depend on the locale.

// General format with "." and at most 15 significant digits: no trailing zeros or
// point, whole values as integers ("43232"), 0 as "0". Magnitudes below 0.00001
// (and above 15 integer digits) in scientific form: "1E-6", "-2.5E-7", "1E15".
QString FormatReal(double value);
void appendReal(QByteArray& out, double value);

// Plain decimal integer, "-" before negative values.
QString FormatInteger(qint64 value);
void appendInteger(QByteArray& out, qint64 value);

// Makes a text safe inside a JSON string: '"' -> \", '\' -> \\, and characters below
// U+0020 as \u00XX with uppercase hex digits (raw control characters are not valid
// JSON and would make the whole store unreadable). Everything else is unchanged.
QString JsonMaskieren(const QString& text);
// The same, appended to a UTF-8 buffer.
void appendJsonMaskiert(QByteArray& out, QStringView text);

// Writers for serialisers that manage their own buffer: each writes at `dst` and
// returns the end. `dst` must have room for the maximum given here.
inline constexpr int kMaxRealChars = 32;
inline constexpr int kMaxIntegerChars = 24;
char* writeReal(char* dst, double value);
char* writeInteger(char* dst, qint64 value);
// A masked code unit takes at most 6 bytes ("\u001F"; UTF-8 needs at most 3).
constexpr qsizetype maxJsonMaskiertChars(qsizetype codeUnits)
{
    return 6 * codeUnits;
}
char* writeJsonMaskiert(char* dst, QStringView text);

// Writers that copy texts unchanged leave raw control characters (a pasted tab, a line
// break) inside strings, which strict JSON parsers refuse. This gives the text with
// every such byte inside a string replaced by its \u00XX escape, which reads back as
// the same character; bytes outside strings stay as they are. False, with `out`
// untouched, when there is none, so the caller keeps reading the original.
bool maskRawControlCharacters(QByteArrayView json, QByteArray& out);
// Where the byte at `maskedOffset` of the masked text stood in the original.
qsizetype offsetBeforeMasking(QByteArrayView original, qsizetype maskedOffset);

} // namespace tirsanel
