#pragma once

#include "platform/FolderLock.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tirsanel::TextDatei {

// How a side file is stored. Windows-1252 with CR LF is the format every reader of the
// data folder knows; a text with characters beyond that code page is stored as UTF-8
// with byte-order mark instead of losing them. UTF-8 without mark is what editors on
// Linux write.
enum class Encoding
{
    Cp1252,
    Utf8,
    Utf8Bom,
    Utf16LeBom,
    Utf16BeBom
};

// Text of a file: a UTF-8 or UTF-16 byte-order mark is honoured and skipped; without
// one, bytes beyond ASCII that form valid UTF-8 are read as UTF-8 (German Windows-1252
// text is practically never valid UTF-8: "ä" is the lone byte 0xE4), anything else as
// Windows-1252. Pure ASCII counts as Windows-1252.
QString decode(const QByteArray& bytes, Encoding* detected = nullptr);

// Lines of a text. CR LF, LF and CR all end a line; a break at the very end does not
// start another line, so "a\r\n" is one line and "" none.
QStringList splitLines(const QString& text);

// Every line followed by CR LF, in Windows-1252 when possible, else UTF-8 with BOM.
QByteArray encodeLines(const QStringList& lines, Encoding* chosen = nullptr);

// Whether anything stands at `path`: a file, a folder, or a link even when it leads
// nowhere. Only where nothing stands may a file be created.
bool exists(const QString& path);

enum class ReadStatus
{
    Read,
    Missing,   // nothing at all at the path
    Unreadable // something is there but cannot be read: a folder, no permission, I/O error
};

// Side files hold notes, lists and settings of a few kilobytes. A larger file at one of
// their places is none of them; reading it whole would cost memory in proportion (the
// text and its lines take five times its size), so it counts as unreadable and is left
// alone like any unreadable file.
inline constexpr qint64 MaxBytes = qint64(16) << 20;

// Reads a whole file of at most `maxBytes` bytes. `reason` gets the German cause when
// it is unreadable. Devices and pipes are read up to the limit, never further.
ReadStatus readBytes(const QString& path, QByteArray& bytes, QString* reason = nullptr,
                     qint64 maxBytes = MaxBytes);
ReadStatus readFile(const QString& path, QStringList& lines, QString* reason = nullptr);

// Reads a whole file as lines. False (lines emptied) when it is missing or unreadable;
// `error` then holds the reason.
bool readLines(const QString& path, QStringList& lines, QString* error = nullptr);

// How long a writer waits for the lock of the folder it writes into. Tests shorten it.
int lockTimeoutMs();
void setLockTimeoutMs(int ms);

// Takes the advisory lock of the folder that holds `path` for the caller's scope, so
// that a check and the write it decides on are one step for all writers of the folder.
// False with the German reason when the folder is missing or another writer keeps it.
bool lockFolderOf(const QString& path, std::optional<FolderLock>& lock, QString* error = nullptr);

// Writes the file atomically (a temporary file in the same folder, renamed over the
// old one) while holding the folder's lock: a failed write leaves the previous file
// untouched and comes back with the German message for the user.
Result writeLines(const QString& path, const QStringList& lines);

// Writes bytes the same way without telling the user; `error` gets the German reason.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);

enum class CreateResult
{
    Written,
    Existed, // someone else created it first; it was left alone
    Failed   // the result carries the message for the user
};

// Creates the file with these lines only when nothing stands at the path, decided
// under the folder's lock.
ResultWith<CreateResult> createLines(const QString& path, const QStringList& lines);

// German messages for a file that could not be written or read.
QString writeErrorText(const QString& path, const QString& reason);
QString readErrorText(const QString& path, const QString& reason);

} // namespace tirsanel::TextDatei
