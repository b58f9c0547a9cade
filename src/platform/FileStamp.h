#pragma once

#include <QString>
#include <QtGlobal>

namespace tirsanel {

// What the file system says about a file at one moment: enough to tell that another
// process replaced or changed it since, without reading it. Our writers replace files
// by renaming a new one over them, which gives a new inode and change time every time.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;

    static FileStamp of(const QString& path);
    // The stamp of the very file an open descriptor reads, even if it was replaced
    // under its name meanwhile.
    static FileStamp ofHandle(int handle);
    bool operator==(const FileStamp&) const = default;
};

} // namespace tirsanel
