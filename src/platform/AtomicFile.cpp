#include "platform/AtomicFile.h"

#include "platform/SaveFileLeftovers.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace tirsanel {

namespace {

// Remembers the first write that came short, also of writes through device(): a
// QTextStream or an image writer does not look at every result.
class WatchedFile : public QFile
{
public:
    using QFile::QFile;

    bool failed() const { return m_failed; }
    QString failure() const { return SystemError::text(m_errno != 0 ? m_errno : ENOSPC); }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        errno = 0;
        const qint64 written = QFile::writeData(data, length);
        if (written != length && !m_failed) {
            m_failed = true;
            m_errno = errno;
        }
        return written;
    }

private:
    bool m_failed = false;
    int m_errno = 0;
};

WatchedFile* watched(const std::unique_ptr<QFile>& file)
{
    return static_cast<WatchedFile*>(file.get());
}

QString randomName(const QString& target, const QString& suffix)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = target + u'.';
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return name + suffix;
}

constexpr int kNameAttempts = 100;

// The file a symbolic link at `path` names, through any number of links.
QString followLinks(const QString& path)
{
    QString target = path;
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

#ifdef Q_OS_UNIX

// A file without a name in `folder`: a writer killed before commit() leaves nothing.
int openNameless(const QString& folder)
{
#ifdef O_TMPFILE
    return ::open(QFile::encodeName(folder).constData(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
#else
    Q_UNUSED(folder);
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// A new file under a free random name beside `target`, held under the flock; -1 with
// errno when none could be made.
int openNamed(const QString& target, const QString& suffix, QString& path)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = randomName(target, suffix);
        const QByteArray encoded = QFile::encodeName(candidate);
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // A cleaner may have taken the file between open() and flock(): then it holds
        // the file or it is no longer the file at the path, and another name is tried.
        // A file system without locks cannot tell living writers anyway; the file is
        // written unheld there rather than not at all.
        const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat opened, atPath;
        if (busy || ::fstat(fd, &opened) != 0 || ::lstat(encoded.constData(), &atPath) != 0 ||
            opened.st_ino != atPath.st_ino || opened.st_dev != atPath.st_dev) {
            ::close(fd);
            continue;
        }
        path = candidate;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the nameless file open as `fd` a free random name beside `target`.
int linkNameless(int fd, const QString& target, const QString& suffix, QString& path)
{
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = randomName(target, suffix);
        const QByteArray encoded = QFile::encodeName(candidate);
        int result =
            ::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, encoded.constData(), AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
        if (result != 0 && errno == ENOENT) // no /proc
            result = ::linkat(fd, "", AT_FDCWD, encoded.constData(), AT_EMPTY_PATH);
#endif
        if (result == 0) {
            path = candidate;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

#endif

bool replace(const QString& from, const QString& to, int& error)
{
#ifdef Q_OS_UNIX
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    error = errno;
    return false;
#else
    std::error_code ec;
    std::filesystem::rename(from.toStdWString(), to.toStdWString(), ec);
    error = ec.value();
    return !ec;
#endif
}

} // namespace

// The rename is durable only once the folder's entry is on the disk too.
void AtomicFile::syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

AtomicFile::AtomicFile(const QString& path, const Options& options) : m_path(path), m_options(options) {}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::fail(const QString& reason)
{
    m_reason = reason;
    cancel();
    return false;
}

bool AtomicFile::open()
{
    m_reason.clear();
    closeFile();
    if (m_options.folderLock && !m_lock) {
        // A missing folder would only show up as a lock file that cannot be created.
        if (const QString why = SystemError::whyUnwritable(m_path); !why.isEmpty())
            return fail(why);
        m_lock.emplace(QFileInfo(m_path).absolutePath(), m_options.lockTimeoutMs);
        if (!m_lock->isLocked())
            return fail(m_lock->errorText());
    }
    if (m_options.removeLeftovers)
        SaveFileLeftovers::remove(m_path);
    m_target = followLinks(m_path);
    const QFileInfo existing(m_target);
    if (existing.isDir())
        return fail(SystemError::text(EISDIR));
    // A file the user may not write is not replaced either, although the folder would
    // allow the rename.
    if (existing.exists() && !existing.isWritable())
        return fail(SystemError::text(EACCES));
    return createTemporary();
}

bool AtomicFile::createTemporary()
{
#ifdef Q_OS_UNIX
    struct stat old;
    const bool replacing = ::stat(QFile::encodeName(m_target).constData(), &old) == 0 && S_ISREG(old.st_mode);
    m_fd = openNameless(QFileInfo(m_target).absolutePath());
    // Nobody else can hold a file without a name; this fails only without lock support.
    if (m_fd >= 0)
        (void)::flock(m_fd, LOCK_EX | LOCK_NB);
    else
        m_fd = openNamed(m_target, m_options.temporarySuffix, m_temporaryPath);
    if (m_fd < 0) {
        const int error = errno;
        if (error == EACCES && m_options.directWriteFallback && !m_options.verify) {
            m_file = std::make_unique<WatchedFile>(m_target);
            m_direct = true;
            errno = 0;
            if (m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
                return true;
            return fail(SystemError::fileText(*m_file, errno));
        }
        return fail(SystemError::text(error));
    }
    if (replacing)
        (void)::fchmod(m_fd, old.st_mode & 07777);
    m_file = std::make_unique<WatchedFile>();
    if (!m_file->open(m_fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
        return fail(SystemError::fileText(*m_file));
    return true;
#else
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString candidate = randomName(m_target, m_options.temporarySuffix);
        auto file = std::make_unique<WatchedFile>(candidate);
        errno = 0;
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            m_file = std::move(file);
            m_temporaryPath = candidate;
            if (QFileInfo::exists(m_target))
                m_file->setPermissions(QFileInfo(m_target).permissions());
            return true;
        }
        if (!QFileInfo::exists(candidate))
            return fail(SystemError::fileText(*file, errno));
    }
    return fail(SystemError::text(EEXIST));
#endif
}

// The nameless temporary file gets the name under which verify() sees it and from
// which it is renamed; rename() cannot replace a file with a nameless one.
bool AtomicFile::nameTemporary()
{
#ifdef Q_OS_UNIX
    if (!m_temporaryPath.isEmpty())
        return true;
    if (const int error = linkNameless(m_fd, m_target, m_options.temporarySuffix, m_temporaryPath))
        return fail(SystemError::text(error));
#endif
    return true;
}

QIODevice* AtomicFile::device()
{
    return m_file.get();
}

bool AtomicFile::write(QByteArrayView bytes)
{
    if (!m_file || !m_file->isOpen())
        return fail(SystemError::text(EBADF));
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size())
        return fail(watched(m_file)->failure());
    return true;
}

bool AtomicFile::commit()
{
    if (!m_file || !m_file->isOpen())
        return fail(m_reason.isEmpty() ? SystemError::text(EBADF) : m_reason);
    if (watched(m_file)->failed())
        return fail(watched(m_file)->failure());
#ifdef Q_OS_UNIX
    if (m_options.sync && ::fsync(m_file->handle()) != 0)
        return fail(SystemError::text(errno));
#endif
    if (!m_direct) {
        if (!nameTemporary())
            return false;
#ifndef Q_OS_UNIX
        // Windows renames no file that is open; without flock there is nothing to hold.
        m_file->close();
#endif
        if (m_options.verify) {
            QString why;
            if (!m_options.verify(m_temporaryPath, why))
                return fail(why.isEmpty() ? SystemError::text(EIO) : why);
        }
        int error = 0;
        if (!replace(m_temporaryPath, m_target, error))
            return fail(SystemError::text(error));
        m_temporaryPath.clear();
    }
    closeFile();
    if (m_options.sync)
        syncFolder(QFileInfo(m_target).absolutePath());
    m_lock.reset();
    m_reason.clear();
    return true;
}

// Drops a temporary file that did not take the target's name: its name goes while
// the file is still held, so no cleaner mistakes it for a dead writer's.
void AtomicFile::closeFile()
{
    if (!m_temporaryPath.isEmpty()) {
        QFile::remove(m_temporaryPath);
        m_temporaryPath.clear();
    }
    m_file.reset();
#ifdef Q_OS_UNIX
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
#endif
    m_direct = false;
}

void AtomicFile::cancel()
{
    closeFile();
    m_lock.reset();
}

QString AtomicFile::errorText() const
{
    QString text = QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden")
                       .arg(QDir::toNativeSeparators(m_path));
    if (!m_reason.isEmpty())
        text += QStringLiteral(" (") + m_reason + u')';
    return text + u'.';
}

bool AtomicFile::write(const QString& path, QByteArrayView bytes, const Options& options, QString* reason)
{
    AtomicFile file(path, options);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (reason)
        *reason = file.reason();
    return false;
}

} // namespace tirsanel
