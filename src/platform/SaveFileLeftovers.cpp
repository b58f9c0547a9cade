#include "platform/SaveFileLeftovers.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tirsanel::SaveFileLeftovers {

int remove(const QString& path, qint64 minAgeMs)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    // QSaveFile names its temporary file after the target with six letters or digits.
    static const QRegularExpression suffix(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QString prefix = target.fileName();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int removed = 0;
    for (const QFileInfo& f : folder.entryInfoList({prefix + QStringLiteral(".??????")},
                                                   QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!suffix.match(f.fileName().mid(prefix.size())).hasMatch())
            continue;
        if (f.lastModified().toUTC().msecsTo(now) < minAgeMs)
            continue;
        if (QFile::remove(f.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace tirsanel::SaveFileLeftovers
