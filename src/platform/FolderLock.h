#pragma once

#include <QString>

namespace tirsanel {

// The advisory lock that every writer of a data folder holds while it reads, merges
// and replaces a file there: the calendar, tirsanel-cli and other users of a shared
// folder. It is a lock file "tirsanel.lock" in the folder (QLockFile); a lock left by
// a process that died is taken over. Within one thread the lock is re-entrant, so a
// save that runs inside another locked step does not wait for itself; another thread of
// the same process waits for it like another process.
class FolderLock
{
public:
    static inline const QString FileName = QStringLiteral("tirsanel.lock");
    static constexpr int DefaultTimeoutMs = 15000;

    // Waits up to timeoutMs for the lock of `folder`.
    explicit FolderLock(const QString& folder, int timeoutMs = DefaultTimeoutMs);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool isLocked() const { return m_locked; }
    // Why the lock could not be taken, in German; empty when locked.
    const QString& errorText() const { return m_errorText; }

private:
    QString fehlerText(int fehler, int timeoutMs) const;

    QString m_lockPath;
    bool m_locked = false;
    QString m_errorText;
};

} // namespace tirsanel
