#include "FolderLock.h"

#include "platform/SystemError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QThread>
#include <QWaitCondition>
#include <algorithm>
#include <cerrno>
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
    std::shared_ptr<QLockFile> file; // null while its thread is still taking it
    int depth = 0;
    Qt::HANDLE owner = nullptr;
};

// Locks this process holds, by lock path, with the thread that holds each. QLockFile
// is not re-entrant: a second QLockFile on the same path in the same process would
// wait for its own lock. Another thread of this process (a backup reading the folder
// while the window's thread saves) waits here as another process would at the file.
struct Registry
{
    QMutex mutex;
    QWaitCondition released;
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
    const Qt::HANDLE self = QThread::currentThreadId();
    const QDeadlineTimer frist(std::max(timeoutMs, 0));
    {
        QMutexLocker guard(&r.mutex);
        for (;;) {
            auto it = r.held.find(m_lockPath);
            if (it == r.held.end())
                break;
            if (it->owner == self) {
                ++it->depth;
                m_locked = true;
                return;
            }
            if (!r.released.wait(&r.mutex, frist)) {
                m_errorText =
                    QStringLiteral("Ein anderer Teil des Programms schreibt gerade in den Datenordner; "
                                   "die Sperrdatei \"%1\" wurde nach %2 Sekunden nicht freigegeben.")
                        .arg(QDir::toNativeSeparators(m_lockPath))
                        .arg(timeoutMs / 1000);
                return;
            }
        }
        r.held.insert(m_lockPath, HeldLock{nullptr, 1, self});
    }
    auto file = std::make_shared<QLockFile>(m_lockPath);
    // Writers hold the lock for the few milliseconds of one save. A lock older than
    // this on another computer of a shared folder belongs to a process that died
    // there; on this computer QLockFile sees at once whether its process still lives.
    file->setStaleLockTime(60000);
    // QLockFile's own waiting sleeps 100 ms and more between its tries, so a process
    // that saves again and again would always come first; short random pauses give
    // every waiter its turn.
    bool gesperrt = false;
    for (int versuch = 0;; ++versuch) {
        if (versuch % 50 == 0)
            leereSperrenAufraeumen(m_lockPath);
        gesperrt = file->tryLock(0);
        if (gesperrt || file->error() != QLockFile::LockFailedError || frist.hasExpired())
            break;
        QThread::msleep(1 + QRandomGenerator::global()->bounded(8));
    }
    QMutexLocker guard(&r.mutex);
    if (!gesperrt) {
        r.held.remove(m_lockPath);
        r.released.wakeAll();
        m_errorText = fehlerText(file->error(), timeoutMs);
        return;
    }
    r.held[m_lockPath].file = std::move(file);
    m_locked = true;
}

QString FolderLock::fehlerText(int fehler, int timeoutMs) const
{
    switch (fehler) {
    case QLockFile::LockFailedError:
        return QStringLiteral("Ein anderes Programm (oder ein anderer Benutzer) schreibt gerade in "
                              "den Datenordner; die Sperrdatei \"%1\" wurde nach %2 Sekunden "
                              "nicht freigegeben.")
            .arg(QDir::toNativeSeparators(m_lockPath))
            .arg(timeoutMs / 1000);
    case QLockFile::PermissionError:
        return QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden: keine "
                              "Schreibberechtigung im Datenordner.")
            .arg(QDir::toNativeSeparators(m_lockPath));
    default: {
        QString text = QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden")
                           .arg(QDir::toNativeSeparators(m_lockPath));
        // QLockFile does not say why it could not create the file; a full disk is the
        // usual reason where the folder exists and may be written.
        const QStorageInfo platz(QFileInfo(m_lockPath).absolutePath());
        const QString warum = platz.isValid() && platz.bytesAvailable() == 0
                                  ? SystemError::text(ENOSPC)
                                  : SystemError::whyUnwritable(m_lockPath);
        return warum.isEmpty() ? QString(text + u'.') : QString(text + QStringLiteral(": ") + warum + u'.');
    }
    }
}

FolderLock::~FolderLock()
{
    if (!m_locked)
        return;
    Registry& r = registry();
    QMutexLocker guard(&r.mutex);
    auto it = r.held.find(m_lockPath);
    if (it != r.held.end() && --it->depth == 0) {
        if (it->file)
            it->file->unlock();
        r.held.erase(it);
        r.released.wakeAll();
    }
}

} // namespace tirsanel
