#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tirsanel::Cp1252 {

// Windows-1252, the 8-bit code page of the side files. Bytes 0x00-0x7F and 0xA0-0xFF
// are the Latin-1 characters; 0x80-0x9F come from a table. The five bytes the code page
// leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, as Windows does, so every byte sequence survives a round trip.
QString decode(QByteArrayView bytes);

// Whether every character of the text has a byte in the code page.
bool canEncode(QStringView text);

// Characters without a byte become "?"; callers that must not lose text check
// canEncode first.
QByteArray encode(QStringView text);

} // namespace tirsanel::Cp1252
