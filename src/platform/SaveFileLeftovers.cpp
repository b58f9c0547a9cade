/*
 * Clears temporary save files that writers left behind. remove() looks beside one target for its
 * name plus a dot and six letters or digits, old enough, and removeUnheld() scans a folder for
 * such names ending in a given non-empty suffix. Both hand each candidate to removeIfFree, which
 * on Unix deletes it only while holding its flock, so a file a living writer holds stays.
 */
#include "platform/SaveFileLeftovers.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tirsanel::SaveFileLeftovers {

namespace {

// Removes `path` unless a living writer holds it. The file is held while it goes, and
// only the very file that was found free goes.
bool removeIfFree(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray encoded = QFile::encodeName(path);
    // O_NOFOLLOW makes opening a symbolic link fail.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat opened, atPath;
    // The checks run in order: the non-blocking flock fails while someone else holds it, and the
    // inode and device comparison makes sure the name was not replaced since opening.
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
                         ::lstat(encoded.constData(), &atPath) == 0 && opened.st_ino == atPath.st_ino &&
                         opened.st_dev == atPath.st_dev && ::unlink(encoded.constData()) == 0;
    ::close(fd);
    return removed;
#else
    return QFile::remove(path);
#endif
}

bool untouchedFor(const QFileInfo& file, qint64 ms)
{
    // A modification time in the future gives a negative age, so the file is kept.
    return file.lastModified().toUTC().msecsTo(QDateTime::currentDateTimeUtc()) >= ms;
}

} // namespace

int remove(const QString& path, qint64 minAgeMs)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    // Temporary files are named after the target with six letters or digits.
    static const QRegularExpression suffix(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QString prefix = target.fileName();
    int removed = 0;
    for (const QFileInfo& f : folder.entryInfoList({prefix + QStringLiteral(".??????")},
                                                   QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        // The glob's ? also matches dots and other signs; the pattern keeps letters and digits
        // only.
        if (!suffix.match(f.fileName().mid(prefix.size())).hasMatch())
            continue;
        if (!untouchedFor(f, minAgeMs))
            continue;
        if (removeIfFree(f.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

int removeUnheld(const QString& folder, const QString& suffix)
{
    if (suffix.isEmpty())
        return 0;
    const QRegularExpression pattern(QStringLiteral("^.+\\.[A-Za-z0-9]{6}") +
                                     QRegularExpression::escape(suffix) + u'$');
    int removed = 0;
    for (const QFileInfo& f :
         QDir(folder).entryInfoList({u'*' + suffix}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!pattern.match(f.fileName()).hasMatch())
            continue;
#ifndef Q_OS_UNIX
        // Without flock, only files untouched for an hour are taken.
        if (!untouchedFor(f, 60 * 60 * 1000))
            continue;
#endif
        if (removeIfFree(f.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace tirsanel::SaveFileLeftovers
