/*
 * Writes a picture through AtomicFile, so a failed write leaves any earlier file untouched. Each
 * failure becomes a German sentence naming the file and the reason.
 */
#include "wallpaper/WallpaperFiles.h"

#include "platform/AtomicFile.h"
#include "platform/SystemError.h"

#include <QDir>

namespace tirsanel {

bool WallpaperFiles::speichern(const QImage& bild, const QString& pfad, const char* format, int qualitaet,
                               QString* fehler)
{
    AtomicFile datei(pfad);
    auto scheitern = [&](const QString& grund) {
        if (fehler)
            *fehler = QStringLiteral("Das Bild \"") + QDir::toNativeSeparators(pfad) +
                      QStringLiteral("\" konnte nicht geschrieben werden (") + grund + QStringLiteral(").");
        return false;
    };
    if (!datei.open()) {
        // SystemError's explanation of why the path cannot be written is preferred; AtomicFile's
        // own reason is used only when it is empty.
        const QString warum = SystemError::whyUnwritable(pfad);
        return scheitern(warum.isEmpty() ? datei.reason() : warum);
    }
    if (!bild.save(datei.device(), format, qualitaet)) {
        // The partly written data is cancelled rather than committed.
        datei.cancel();
        return scheitern(QStringLiteral("das Bild ließ sich nicht umwandeln"));
    }
    if (!datei.commit())
        return scheitern(datei.reason());
    return true;
}

} // namespace tirsanel
