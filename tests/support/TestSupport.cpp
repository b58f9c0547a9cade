#include "TestSupport.h"

#include <QFile>

namespace tirsanel::test {

QString programDir()
{
    return qEnvironmentVariable("TIRSANEL_PROGRAM_DIR");
}

QString sourceDir()
{
    return qEnvironmentVariable("TIRSANEL_SOURCE_DIR");
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

bool sparseFile(const QString& path, qint64 size, const QByteArray& head)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(head) == head.size() &&
           f.resize(size);
}

namespace {

// VmHWM of /proc/self/status in bytes, -1 when unknown.
qint64 peakResident()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

// gcc names AddressSanitizer by a macro, clang by a feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIRSANEL_CLANG_ASAN 1
#endif
#endif
#ifndef TIRSANEL_CLANG_ASAN
#define TIRSANEL_CLANG_ASAN 0
#endif

PeakMemoryGrowth::PeakMemoryGrowth()
{
#if defined(__SANITIZE_ADDRESS__) || TIRSANEL_CLANG_ASAN
    // AddressSanitizer keeps freed memory in quarantine and pads every allocation: the
    // resident size says nothing about the program's own use there.
    return;
#endif
    // "5" sets the peak back to the present resident size, so earlier tests of the
    // process do not hide what happens from here on.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly) && reset.write("5") == 1) {
        reset.close();
        m_start = peakResident();
    }
}

qint64 PeakMemoryGrowth::bytes() const
{
    return isKnown() ? peakResident() - m_start : 0;
}

} // namespace tirsanel::test
