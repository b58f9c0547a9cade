#include "platform/AtomicFile.h"

#include "platform/SaveFileLeftovers.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tirsanel {

namespace {

int syncToDisk(QFileDevice& file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0 ? 0 : errno;
#else
    Q_UNUSED(file);
    return 0;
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
    m_file.emplace(m_path);
    m_file->setDirectWriteFallback(m_options.directWriteFallback);
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly))
        return fail(SystemError::fileText(*m_file, errno));
    return true;
}

QIODevice* AtomicFile::device()
{
    return m_file ? &*m_file : nullptr;
}

bool AtomicFile::write(QByteArrayView bytes)
{
    if (!m_file || !m_file->isOpen())
        return fail(SystemError::text(EBADF));
    errno = 0;
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size())
        return fail(SystemError::fileText(*m_file, errno));
    return true;
}

bool AtomicFile::commit()
{
    if (!m_file || !m_file->isOpen())
        return fail(m_reason.isEmpty() ? SystemError::text(EBADF) : m_reason);
    if (m_options.sync) {
        errno = 0;
        if (!m_file->flush())
            return fail(SystemError::fileText(*m_file, errno));
        if (const int e = syncToDisk(*m_file))
            return fail(SystemError::text(e));
    }
    errno = 0;
    if (!m_file->commit()) {
        const QString reason = SystemError::fileText(*m_file, errno);
        return fail(reason);
    }
    m_file.reset();
    if (m_options.sync)
        syncFolder(QFileInfo(m_path).absolutePath());
    m_lock.reset();
    m_reason.clear();
    return true;
}

void AtomicFile::cancel()
{
    if (m_file) {
        if (m_file->isOpen())
            m_file->cancelWriting();
        m_file.reset();
    }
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
