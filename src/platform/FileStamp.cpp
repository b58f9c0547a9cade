/*
 * Builds a FileStamp from the file system. On Unix, both the path lookup and the open-descriptor
 * lookup pass their stat result to one converter, which gives nanosecond times and the inode.
 * Elsewhere, QFileInfo supplies millisecond times and no inode, and a descriptor gives an empty
 * stamp.
 */
#include "FileStamp.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace tirsanel {

#ifdef Q_OS_UNIX
namespace {

FileStamp fromStat(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    // Seconds and nanoseconds are joined into one count: for example, 5 s and 250 ns give
    // 5000000250.
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.inode = st.st_ino;
    return stamp;
}

} // namespace

FileStamp FileStamp::of(const QString& path)
{
    struct stat st;
    // Any stat failure, a missing file included, gives the default stamp with exists false.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return fromStat(st);
}

FileStamp FileStamp::ofHandle(int handle)
{
    struct stat st;
    if (::fstat(handle, &st) != 0)
        return {};
    return fromStat(st);
}

#else

FileStamp FileStamp::of(const QString& path)
{
    FileStamp stamp;
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    // Only millisecond precision is available here, scaled to nanoseconds; the inode stays 0.
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return stamp;
}

// Without a portable fstat the name's stamp is taken right after opening.
FileStamp FileStamp::ofHandle(int)
{
    return {};
}

#endif

} // namespace tirsanel
