#include "FolderLock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <algorithm>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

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

#ifdef Q_OS_UNIX
// Whether the empty file at `path` was left by a writer that died between creating and
// filling it: no process holds its flock (QLockFile takes one right after creating the
// file) and it is older than any living writer needs to fill it. The file is removed
// while this process holds the flock, and only if it is still that empty file.
bool verwaisteLeereSperreEntfernen(const QByteArray& path, qint64 jetztMs)
{
    constexpr qint64 kGnadenfristMs = 2000;
    struct stat vorher;
    if (::lstat(path.constData(), &vorher) != 0 || !S_ISREG(vorher.st_mode) || vorher.st_size != 0)
        return false;
    const qint64 alterMs =
        jetztMs - (qint64(vorher.st_mtim.tv_sec) * 1000 + vorher.st_mtim.tv_nsec / 1000000);
    if (alterMs < kGnadenfristMs)
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool entfernt = false;
    struct stat offen;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &offen) == 0 && offen.st_ino == vorher.st_ino &&
        offen.st_dev == vorher.st_dev && offen.st_size == 0)
        entfernt = ::unlink(path.constData()) == 0;
    ::close(fd);
    return entfernt;
}
#endif

// A writer killed in the instant between creating a lock file and writing its process
// into it leaves an empty file, which QLockFile judges by age alone: stale after 60 s for
// the lock itself, after 30 s for each "<lock>.rmlock" it uses while it takes over a
// stale lock. Until then no save would succeed. Such files are cleared here, along the
// whole chain of ".rmlock" files, so the next writer waits seconds instead.
void leereSperrenAufraeumen(const QString& lockPath)
{
#ifdef Q_OS_UNIX
    struct timespec jetzt;
    ::clock_gettime(CLOCK_REALTIME, &jetzt);
    const qint64 jetztMs = qint64(jetzt.tv_sec) * 1000 + jetzt.tv_nsec / 1000000;
    QByteArray path = QFile::encodeName(lockPath);
    for (int tiefe = 0; tiefe < 64; ++tiefe, path += ".rmlock") {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0)
            break;
        verwaisteLeereSperreEntfernen(path, jetztMs);
    }
#else
    Q_UNUSED(lockPath);
#endif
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
    const QDeadlineTimer frist(std::max(timeoutMs, 0));
    bool gesperrt = false;
    for (;;) {
        leereSperrenAufraeumen(m_lockPath);
        gesperrt = file->tryLock(int(std::min<qint64>(frist.remainingTime(), 1000)));
        if (gesperrt || file->error() != QLockFile::LockFailedError || frist.hasExpired())
            break;
    }
    if (!gesperrt) {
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
