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

} // namespace tirsanel::test
