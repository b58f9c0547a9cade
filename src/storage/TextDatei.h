#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tirsanel::TextDatei {

// How a side file is stored. Windows-1252 with CR LF is the format every reader of the
// data folder knows; a text with characters beyond that code page is stored as UTF-8
// with byte-order mark instead of losing them.
enum class Encoding
{
    Cp1252,
    Utf8Bom,
    Utf16LeBom,
    Utf16BeBom
};

// Text of a file: a UTF-8 or UTF-16 byte-order mark is honoured and skipped, anything
// else is read as Windows-1252.
QString decode(const QByteArray& bytes, Encoding* detected = nullptr);

// Lines of a text. CR LF, LF and CR all end a line; a break at the very end does not
// start another line, so "a\r\n" is one line and "" none.
QStringList splitLines(const QString& text);

// Every line followed by CR LF, in Windows-1252 when possible, else UTF-8 with BOM.
QByteArray encodeLines(const QStringList& lines, Encoding* chosen = nullptr);

// Reads a whole file as lines. False (lines emptied) when it is missing or unreadable;
// `error` then holds the reason.
bool readLines(const QString& path, QStringList& lines, QString* error = nullptr);

// Writes the file atomically: a failed write leaves the previous file untouched and is
// reported to the user in German. Returns whether the file was written.
bool writeLines(const QString& path, const QStringList& lines);

// Writes bytes atomically without telling the user; `error` gets the reason.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// German message for a file that could not be written.
QString writeErrorText(const QString& path, const QString& reason);

} // namespace tirsanel::TextDatei
