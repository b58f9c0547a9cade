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

} // namespace tirsanel::test
