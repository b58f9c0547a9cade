#include "wallpaper/WallpaperFiles.h"

#include "platform/SystemError.h"

#include <QDir>
#include <QSaveFile>
#include <cerrno>

namespace tirsanel {

bool WallpaperFiles::speichern(const QImage& bild, const QString& pfad, const char* format, int qualitaet,
                               QString* fehler)
{
    QSaveFile datei(pfad);
    auto scheitern = [&](const QString& grund) {
        if (fehler)
            *fehler = QStringLiteral("Das Bild \"") + QDir::toNativeSeparators(pfad) +
                      QStringLiteral("\" konnte nicht geschrieben werden (") + grund + QStringLiteral(").");
        return false;
    };
    errno = 0;
    if (!datei.open(QIODevice::WriteOnly)) {
        const QString warum = SystemError::whyUnwritable(pfad);
        return scheitern(warum.isEmpty() ? SystemError::fileText(datei, errno) : warum);
    }
    if (!bild.save(&datei, format, qualitaet)) {
        datei.cancelWriting();
        return scheitern(QStringLiteral("das Bild ließ sich nicht umwandeln"));
    }
    errno = 0;
    if (!datei.commit())
        return scheitern(SystemError::fileText(datei, errno));
    return true;
}

} // namespace tirsanel
