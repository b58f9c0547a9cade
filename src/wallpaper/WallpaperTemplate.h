#pragma once

#include "platform/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace tirsanel {

// The template "hg.bmp": the plain background the calendar is pasted onto, and its
// thumbnail "hg_small.bmp" for the settings page.
class WallpaperTemplate
{
public:
    static constexpr quint32 kBlau = 9981440; // 0x00BBGGRR of the blue template
    static inline const QSize kVorschauGroesse{100, 80};

    explicit WallpaperTemplate(const QString& benutzerordner); // with trailing separator

    QString vorlagenPfad() const;
    QString vorschauPfad() const;
    bool vorhanden() const;

    // Whether a file can serve as template: any picture format Qt reads, judged by the
    // file name's extension in any case.
    static bool istBilddatei(const QString& pfad);

    // First rendering without template: takes the desktop's current picture
    // `aktuellesBild` (may be empty) or makes the blue one, with the messages of each
    // way. Returns the picture taken from the desktop in `eigenesBild` (the user's own
    // wallpaper, brought back at exit), empty for the blue template.
    Result anlegen(const QString& aktuellesBild, const QSize& bildschirm, QString* eigenesBild);
    Result blaueVorlage(const QSize& bildschirm);

    // Stretches an existing template whose size differs from the screen's.
    bool GgfResizeVorhandenesHGBild(const QSize& bildschirm, Result* told = nullptr);
    // Rebuilds the thumbnail from the template; false without template.
    bool createThumbnail(Result* told = nullptr);
    // "Vorlage ändern...": the chosen picture becomes the template, stretched to the
    // screen when its size differs. An unreadable picture leaves the template as it was;
    // `fehler` says why in German; `told` gets a warning when only the preview failed.
    bool vorlageAendern(const QString& datei, const QSize& bildschirm, QString* fehler, Result* told = nullptr);

private:
    bool alsVorlageSpeichern(const QImage& bild, const QSize& bildschirm, QString* fehler, Result* told);

    QString m_ordner;
};

} // namespace tirsanel
