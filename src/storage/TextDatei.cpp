/*
 * Reads and writes line-based text files. Reading runs readBytes, which tells a missing file from
 * an unreadable one and stops at maxBytes, then decode (byte-order mark, else strict UTF-8 when
 * any byte is not ASCII, else Windows-1252), then splitLines. Writing runs encodeLines
 * (Windows-1252 when it reads back unchanged, else UTF-8 with mark) and then writeBytes, an atomic
 * replace under the folder lock. The lock wait time is one process-wide value used by both
 * lockFolderOf and writeBytes. writeErrorText and readErrorText build the messages for the user.
 */
#include "TextDatei.h"

#include "platform/AtomicFile.h"
#include "platform/SystemError.h"
#include "storage/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <cerrno>

namespace tirsanel::TextDatei {

namespace {

// Atomic, so a change through setLockTimeoutMs and a concurrent read by a lock or write do not
// race.
std::atomic<int> g_lockTimeoutMs = FolderLock::DefaultTimeoutMs;

// The whole buffer is decoded in one stateless call. `valid` becomes false when any sequence is
// invalid, but the replaced text is still returned.
QString decodeStrict(QByteArrayView bytes, QStringConverter::Encoding encoding, bool* valid = nullptr)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (valid)
        *valid = !decoder.hasError();
    return text;
}

// UTF-16 files may hold halves of surrogate pairs on their own, which no encoding can
// write back; they read as U+FFFD, so that the text read is the text a save keeps.
QString ohneEinzelneSurrogate(QString text)
{
    const qsizetype n = text.size();
    // A high half followed by a low half is kept, and the loop skips past the pair. Any other
    // surrogate is replaced, whether a lone low half or a high half without a partner.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char b) { return (static_cast<unsigned char>(b) & 0x80) == 0; });
}

} // namespace

// Pure ASCII also reports Cp1252. UTF-8 after a mark is decoded leniently. Without a mark, any
// invalid UTF-8 sequence makes the whole file read as Windows-1252. UTF-16 without a mark is not
// recognised.
QString decode(const QByteArray& bytes, Encoding* detected)
{
    Encoding found = Encoding::Cp1252;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        found = Encoding::Utf8Bom;
        text = QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        found = Encoding::Utf16LeBom;
        text =
            ohneEinzelneSurrogate(decodeStrict(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16LE));
    } else if (bytes.startsWith("\xFE\xFF")) {
        found = Encoding::Utf16BeBom;
        text =
            ohneEinzelneSurrogate(decodeStrict(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16BE));
    } else if (!isAscii(bytes)) {
        bool valid = false;
        text = decodeStrict(bytes, QStringConverter::Utf8, &valid);
        if (valid)
            found = Encoding::Utf8;
        else
            text = Cp1252::decode(bytes);
    } else {
        text = Cp1252::decode(bytes);
    }
    if (detected)
        *detected = found;
    return text;
}

// CR LF, a lone CR and a lone LF each end a line, and a final line end adds no empty line. For
// example, "a\r\nb\n" gives a, b, and "a\r\r\nb" gives a, "", b.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray encodeLines(const QStringList& lines, Encoding* chosen)
{
    QString text;
    for (const QString& line : lines) {
        // Every line, the last one included, is written with CR LF after it, which splitLines then
        // drops again on reading.
        text += line;
        text += QLatin1String("\r\n");
    }
    if (Cp1252::canEncode(text)) {
        QByteArray bytes = Cp1252::encode(text);
        // Windows-1252 bytes that begin like a byte-order mark or form valid UTF-8 ("Ã¤",
        // "ÿþ…") would be read back as another text; the mark of UTF-8 keeps them as typed.
        if (decode(bytes) == text) {
            if (chosen)
                *chosen = Encoding::Cp1252;
            return bytes;
        }
    }
    if (chosen)
        *chosen = Encoding::Utf8Bom;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo::exists is false for a link to nothing. Counting such a link as present makes a
    // read report it as unreadable instead of missing.
    return info.exists() || info.isSymLink();
}

ReadStatus readBytes(const QString& path, QByteArray& bytes, QString* reason, qint64 maxBytes)
{
    bytes.clear();
    if (!exists(path))
        return ReadStatus::Missing;
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const int e = errno;
        if (reason) {
            // The file system's view names folders and permissions more exactly than
            // the errno Qt leaves behind after its own checks.
            *reason = SystemError::whyUnreadable(path);
            if (reason->isEmpty())
                *reason = SystemError::fileText(file, e);
        }
        return ReadStatus::Unreadable;
    }
    // A sequential device reports no size, so the check below is skipped and only the loop
    // enforces the limit.
    const qint64 size = file.isSequential() ? 0 : file.size();
    if (size > maxBytes) {
        if (reason)
            *reason = SystemError::tooLarge(size, maxBytes);
        return ReadStatus::Unreadable;
    }
    bytes.reserve(size);
    // In pieces up to one byte beyond the limit: a file that grows meanwhile, or a
    // device without end, is noticed without holding more than the limit.
    char stueck[64 * 1024];
    for (;;) {
        errno = 0;
        // Asks for at most one byte past the limit. With maxBytes 100 and 100 bytes held, one more
        // byte is requested, and receiving it makes the size 101, which fails below.
        const qint64 n = file.read(stueck, qMin<qint64>(sizeof stueck, maxBytes + 1 - bytes.size()));
        if (n < 0) {
            if (reason)
                *reason = SystemError::fileText(file, errno);
            bytes.clear();
            return ReadStatus::Unreadable;
        }
        if (n == 0)
            break;
        if (bytes.size() + n > bytes.capacity()) // grows as usual, but never past the limit
            bytes.reserve(qMin(maxBytes + 1, qMax(2 * bytes.capacity(), bytes.size() + n)));
        bytes.append(stueck, n);
        if (bytes.size() > maxBytes) {
            if (reason)
                *reason = SystemError::tooLarge(qMax(file.size(), qint64(bytes.size())), maxBytes);
            bytes.clear();
            return ReadStatus::Unreadable;
        }
    }
    return ReadStatus::Read;
}

ReadStatus readFile(const QString& path, QStringList& lines, QString* reason)
{
    lines.clear();
    QByteArray bytes;
    const ReadStatus status = readBytes(path, bytes, reason);
    if (status == ReadStatus::Read)
        lines = splitLines(decode(bytes));
    return status;
}

bool readLines(const QString& path, QStringList& lines, QString* error)
{
    const ReadStatus status = readFile(path, lines, error);
    // A missing file still sets `error`, here to the system's reason for the path, so callers of
    // this bool form get a reason for both failures.
    if (status == ReadStatus::Missing && error)
        *error = SystemError::whyUnreadable(path);
    return status == ReadStatus::Read;
}

int lockTimeoutMs()
{
    return g_lockTimeoutMs;
}

void setLockTimeoutMs(int ms)
{
    // A negative time is stored as 0.
    g_lockTimeoutMs = std::max(ms, 0);
}

// The lock covers the folder that holds `path`. On failure `lock` is left empty, so it is engaged
// only while the lock is actually held, and the caller's optional keeps the lock alive.
bool lockFolderOf(const QString& path, std::optional<FolderLock>& lock, QString* error)
{
    // A missing folder would only show up as a lock file that cannot be created.
    if (const QString why = SystemError::whyUnwritable(path); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    lock.emplace(QFileInfo(path).absolutePath(), g_lockTimeoutMs);
    if (lock->isLocked())
        return true;
    if (error)
        *error = lock->errorText();
    lock.reset();
    return false;
}

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    // The wait time comes from the shared setting and is read again on every call.
    return AtomicFile::write(path, bytes,
                             {.folderLock = true,
                              .lockTimeoutMs = g_lockTimeoutMs,
                              .removeLeftovers = true,
                              .directWriteFallback = true},
                             error);
}

// The existence check and the write happen under one lock, so two instances cannot both create the
// file. Existed leaves the file untouched. A lock or write failure gives Failed together with the
// message.
ResultWith<CreateResult> createLines(const QString& path, const QStringList& lines)
{
    QString error;
    {
        std::optional<FolderLock> lock;
        if (lockFolderOf(path, lock, &error)) {
            if (exists(path))
                return CreateResult::Existed;
            if (writeBytes(path, encodeLines(lines), &error))
                return CreateResult::Written;
        }
    }
    // Handed back only after the lock is given back: a message box may stay open for long.
    return {CreateResult::Failed, Result::failure(writeErrorText(path, error))};
}

QString writeErrorText(const QString& path, const QString& reason)
{
    // The reason is added in parentheses on a new line, and only when it is not empty.
    QString text = QStringLiteral("Fehler: Die Datei \"") + QDir::toNativeSeparators(path) +
                   QStringLiteral("\" konnte nicht gespeichert werden!");
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n(") + reason + QLatin1Char(')');
    return text;
}

QString readErrorText(const QString& path, const QString& reason)
{
    // Same layout as writeErrorText, with "gelesen" in place of "gespeichert".
    QString text = QStringLiteral("Fehler: Die Datei \"") + QDir::toNativeSeparators(path) +
                   QStringLiteral("\" konnte nicht gelesen werden!");
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n(") + reason + QLatin1Char(')');
    return text;
}

// The same encoding and atomic write as writeBytes, with a failure turned into the user's message
// through writeErrorText.
Result writeLines(const QString& path, const QStringList& lines)
{
    QString error;
    if (writeBytes(path, encodeLines(lines), &error))
        return Result::success();
    return Result::failure(writeErrorText(path, error));
}

} // namespace tirsanel::TextDatei
