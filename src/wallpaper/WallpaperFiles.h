#pragma once

#include <QImage>
#include <QString>

namespace tirsanel {

// Names of the wallpaper's files; all but the hook lie in the data folder + user
// subfolder, the hook in the data folder itself.
namespace WallpaperDatei {
inline const QString Vorlage = QStringLiteral("hg.bmp");
inline const QString Vorschau = QStringLiteral("hg_small.bmp");
inline const QString Desktop = QStringLiteral("hgdesktop.bmp");
inline const QString AusdruckBmp = QStringLiteral("Ausdruck.bmp");
inline const QString AusdruckJpg = QStringLiteral("Ausdruck.jpg");
inline const QString Hook = QStringLiteral("OnDHG.sh");
} // namespace WallpaperDatei

class WallpaperFiles
{
public:
    // Writes `bild` under a temporary name beside `pfad` and renames it, so whoever reads
    // the file (the desktop above all) never sees half a picture. `format` as QImageWriter
    // takes it ("BMP", "JPG"); quality -1 is the writer's default. On failure `fehler`
    // gets a German sentence with the reason and the old file stays.
    static bool speichern(const QImage& bild, const QString& pfad, const char* format, int qualitaet,
                          QString* fehler);
};

} // namespace tirsanel
