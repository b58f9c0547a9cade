#pragma once

#include "platform/FolderLock.h"

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <optional>

namespace tirsanel {

// How an AtomicFile writes; outside the class, so that it can be a default argument.
struct AtomicFileOptions
{
    // Brings the content and then the rename onto the disk before commit()
    // returns, so that a power cut after it keeps the new content.
    bool sync = false;
    // Holds the lock of the file's folder from open() to commit(), so that two
    // processes writing the same data folder do not take turns in the middle.
    bool folderLock = false;
    int lockTimeoutMs = FolderLock::DefaultTimeoutMs;
    // Removes the temporary files that killed writers left beside the target.
    // Only safe where no living writer can own them: under the folder lock.
    bool removeLeftovers = false;
    // On file systems without an atomic rename (some network shares) writes in
    // place rather than not at all.
    bool directWriteFallback = false;
};

// Replaces a file as a whole: readers and a process killed in the middle see the old
// content or the new one, never a mixture. The content goes to a temporary file beside
// the target, which takes the target's name only at commit().
class AtomicFile
{
public:
    using Options = AtomicFileOptions;

    explicit AtomicFile(const QString& path, const Options& options = {});
    // A write that was not committed is dropped; the target stays as it was.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    [[nodiscard]] bool open();
    // Where the content goes between open() and commit().
    QIODevice* device();
    [[nodiscard]] bool write(QByteArrayView bytes);
    // Puts the new content in place; false and the target unchanged when anything of
    // the write failed.
    [[nodiscard]] bool commit();
    void cancel();

    const QString& path() const { return m_path; }
    // Why the last step failed, in German ("Zugriff verweigert"); empty after success.
    const QString& reason() const { return m_reason; }
    // The whole message for the user, with the path and the reason.
    QString errorText() const;

    // Makes renames and new entries in `folder` durable, as commit() does with `sync`;
    // for writers that move several files into place themselves.
    static void syncFolder(const QString& folder);

    // open(), write() and commit() in one; `reason` receives why it failed.
    [[nodiscard]] static bool write(const QString& path, QByteArrayView bytes, const Options& options = {},
                                    QString* reason = nullptr);

private:
    bool fail(const QString& reason);

    QString m_path;
    Options m_options;
    std::optional<FolderLock> m_lock;
    std::optional<QSaveFile> m_file;
    QString m_reason;
};

} // namespace tirsanel
