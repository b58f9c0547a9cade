#include "FolderLock.h"

#include <QDir>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <memory>

namespace tirsanel {

namespace {

struct HeldLock
{
    std::shared_ptr<QLockFile> file;
    int depth = 0;
};

// Locks this process holds, by lock path. QLockFile is not re-entrant: a second
// QLockFile on the same path in the same process would wait for its own lock.
struct Registry
{
    QMutex mutex;
    QHash<QString, HeldLock> held;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

FolderLock::FolderLock(const QString& folder, int timeoutMs)
    : m_lockPath(QDir::cleanPath(QDir(folder).absoluteFilePath(FileName)))
{
    Registry& r = registry();
    QMutexLocker guard(&r.mutex);
    if (auto it = r.held.find(m_lockPath); it != r.held.end()) {
        ++it->depth;
        m_locked = true;
        return;
    }
    auto file = std::make_shared<QLockFile>(m_lockPath);
    // Writers hold the lock for the few milliseconds of one save. A lock older than
    // this on another computer of a shared folder belongs to a process that died
    // there; on this computer QLockFile sees at once whether its process still lives.
    file->setStaleLockTime(60000);
    if (!file->tryLock(timeoutMs)) {
        switch (file->error()) {
        case QLockFile::LockFailedError:
            m_errorText =
                QStringLiteral("Ein anderes Programm (oder ein anderer Benutzer) schreibt gerade in "
                               "den Datenordner; die Sperrdatei \"%1\" wurde nach %2 Sekunden "
                               "nicht freigegeben.")
                    .arg(QDir::toNativeSeparators(m_lockPath))
                    .arg(timeoutMs / 1000);
            break;
        case QLockFile::PermissionError:
            m_errorText = QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden: keine "
                                         "Schreibberechtigung im Datenordner.")
                              .arg(QDir::toNativeSeparators(m_lockPath));
            break;
        default:
            m_errorText = QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden.")
                              .arg(QDir::toNativeSeparators(m_lockPath));
            break;
        }
        return;
    }
    r.held.insert(m_lockPath, HeldLock{std::move(file), 1});
    m_locked = true;
}

FolderLock::~FolderLock()
{
    if (!m_locked)
        return;
    Registry& r = registry();
    QMutexLocker guard(&r.mutex);
    auto it = r.held.find(m_lockPath);
    if (it != r.held.end() && --it->depth == 0) {
        it->file->unlock();
        r.held.erase(it);
    }
}

} // namespace tirsanel
