#pragma once

#include <QByteArray>
#include <QString>

namespace tirsanel::test {

// Folder of the shipped files in the build tree (set per test by CMake).
QString programDir();
// Root of the source tree, for fixtures kept beside the tests.
QString sourceDir();

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

// A file of `size` bytes that takes no room on the disk: `head` and then zeros.
bool sparseFile(const QString& path, qint64 size, const QByteArray& head = {});

// How much the process's peak resident memory grew since construction, for checks that
// a reader did not take a large file into memory. Linux only: isKnown() is false where
// the system does not tell.
class PeakMemoryGrowth
{
public:
    PeakMemoryGrowth();
    bool isKnown() const { return m_start >= 0; }
    qint64 bytes() const;

private:
    qint64 m_start = -1;
};

} // namespace tirsanel::test
