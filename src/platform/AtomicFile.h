#pragma once

#include "platform/FolderLock.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <functional>
#include <memory>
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
    // Removes the temporary files that killed writers left beside the target, once
    // they are old; meant for writers that hold the folder lock.
    bool removeLeftovers = false;
    // Where no temporary file can be made beside the target (a folder without write
    // permission for a file that has it) writes in place rather than not at all.
    bool directWriteFallback = false;
    // Looks at the complete temporary file before it takes the target's name, e.g. reads
    // it back; false with a German reason drops the write and leaves the target as it
    // was. Rules out the direct-write fallback.
    std::function<bool(const QString& temporaryPath, QString& reason)> verify = {};
    // Appended to the temporary file's name ("<target>.XXXXXX<suffix>"), for writers
    // whose leftovers are found by their suffix; see SaveFileLeftovers::removeUnheld().
    QString temporarySuffix = {};
};

// Replaces a file as a whole: readers and a process killed in the middle see the old
// content or the new one, never a mixture. The content goes to a temporary file beside
// the target, which takes the target's name only at commit(). The temporary file is
// nameless where the system allows and gets its name only at commit(), and it is held
// under an exclusive flock for as long as its writer lives: what a killed writer left is
// told from a living writer's file by any process, without the folder lock. A symbolic
// link at the path is followed; the file it names is replaced. A replaced file's
// permissions are kept; a new file gets what the umask allows.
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
    bool createTemporary();
    bool nameTemporary();
    void closeFile();

    QString m_path;
    QString m_target; // m_path with symbolic links followed
    Options m_options;
    std::optional<FolderLock> m_lock;
    std::unique_ptr<QFile> m_file;
    QString m_temporaryPath; // empty while the temporary file has no name
    bool m_direct = false;   // writing the target in place
    int m_fd = -1;
    QString m_reason;
};

} // namespace tirsanel
