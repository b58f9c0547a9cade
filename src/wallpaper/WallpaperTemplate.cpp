/*
 * Manages the template picture and its thumbnail in the user folder. It can create the template
 * from the desktop's current picture or as a plain blue one, stretch it to the screen size, or
 * replace it with a chosen picture. Every write of the template goes through
 * WallpaperFiles::speichern, followed by createThumbnail, which reads the stored file back. User
 * messages collect in a Result, where a failed thumbnail adds only a warning.
 */
#include "wallpaper/WallpaperTemplate.h"

#include "platform/SystemError.h"
#include "wallpaper/WallpaperFiles.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace tirsanel {

namespace {

// The aspect ratio is ignored, so the picture fills the target size exactly. A picture that
// already fits is returned as it is.
QImage gestreckt(const QImage& bild, const QSize& groesse)
{
    if (bild.size() == groesse)
        return bild;
    return bild.scaled(groesse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Result warnung(const QString& text)
{
    return Result::failure(text, {}, Result::Level::Warning);
}

} // namespace

WallpaperTemplate::WallpaperTemplate(const QString& benutzerordner) : m_ordner(benutzerordner) {}

QString WallpaperTemplate::vorlagenPfad() const
{
    return m_ordner + WallpaperDatei::Vorlage;
}

QString WallpaperTemplate::vorschauPfad() const
{
    return m_ordner + WallpaperDatei::Vorschau;
}

bool WallpaperTemplate::vorhanden() const
{
    return QFileInfo(vorlagenPfad()).isFile();
}

bool WallpaperTemplate::istBilddatei(const QString& pfad)
{
    // Lowercased, so "Bild.PNG" counts when PNG is readable. A name without an extension never
    // counts, and the file's content is not examined.
    const QByteArray endung = QFileInfo(pfad).suffix().toLower().toLatin1();
    return !endung.isEmpty() && QImageReader::supportedImageFormats().contains(endung);
}

Result WallpaperTemplate::anlegen(const QString& aktuellesBild, const QSize& bildschirm, QString* eigenesBild)
{
    // Cleared first, so it stays empty on every way that ends in the blue template.
    if (eigenesBild)
        eigenesBild->clear();
    // No name, no regular file, or an unsupported extension all fall back to the blue template.
    if (aktuellesBild.isEmpty() || !QFileInfo(aktuellesBild).isFile() || !istBilddatei(aktuellesBild))
        return blaueVorlage(bildschirm);
    QImageReader leser(aktuellesBild);
    // Orientation stored in the file is applied, so the template is saved the way the picture is
    // meant to be shown.
    leser.setAutoTransform(true);
    const QImage bild = leser.read();
    if (bild.isNull()) {
        qDebug() << "Desktop picture not readable as template:" << aktuellesBild << leser.errorString();
        return blaueVorlage(bildschirm);
    }
    if (eigenesBild)
        *eigenesBild = aktuellesBild;
    QString fehler;
    Result vorschau;
    // If the template cannot be written, only the warning is returned; no blue template is tried.
    if (!alsVorlageSpeichern(bild, bildschirm, &fehler, &vorschau))
        return warnung(fehler);
    return vorschau.add(Result::notice(QStringLiteral(
        "Als Vorlage für das Hintergrundbild wurde das aktuelle Desktop-Hintergrundbild genommen.")));
}

Result WallpaperTemplate::blaueVorlage(const QSize& bildschirm)
{
    // The notice goes out even if the write below fails; the warning is then added to it.
    Result told = Result::notice(
        QStringLiteral("Hinweis: Keine Hintergrunddatei hg.bmp im Programmverzeichnis gefunden.\r\n"
                       "Es wird ein blauer Hintergrund erstellt."));
    // RGB888 has no alpha channel, so the blue template is opaque.
    QImage bild(bildschirm, QImage::Format_RGB888);
    // 0x00BBGGRR
    bild.fill(QColor(kBlau & 0xff, (kBlau >> 8) & 0xff, (kBlau >> 16) & 0xff));
    QString fehler;
    if (!WallpaperFiles::speichern(bild, vorlagenPfad(), "BMP", -1, &fehler))
        return told.add(warnung(fehler));
    // The thumbnail is made only after a successful save, from the file just written.
    createThumbnail(&told);
    return told;
}

bool WallpaperTemplate::GgfResizeVorhandenesHGBild(const QSize& bildschirm, Result* told)
{
    // Returns true only when the template was actually rewritten. A missing, unreadable or already
    // screen-sized template gives false without any message.
    if (!vorhanden())
        return false;
    const QImage bild(vorlagenPfad());
    if (bild.isNull() || bild.size() == bildschirm)
        return false;
    QString fehler;
    if (!WallpaperFiles::speichern(gestreckt(bild, bildschirm), vorlagenPfad(), "BMP", -1, &fehler)) {
        if (told)
            told->add(warnung(fehler).withOutcome(told->ok()));
        return false;
    }
    return true;
}

bool WallpaperTemplate::createThumbnail(Result* told)
{
    if (!vorhanden())
        return false;
    // The thumbnail is read from disk rather than taken from the caller, so it matches what was
    // stored.
    const QImage bild(vorlagenPfad());
    if (bild.isNull())
        return false;
    QString fehler;
    // Stretched to kVorschauGroesse, 100 × 80, whatever the template's proportions.
    if (!WallpaperFiles::speichern(gestreckt(bild, kVorschauGroesse), vorschauPfad(), "BMP", -1, &fehler)) {
        // Only the preview is missing; whatever step made it goes on.
        if (told)
            told->add(warnung(fehler).withOutcome(told->ok()));
        return false;
    }
    return true;
}

bool WallpaperTemplate::vorlageAendern(const QString& datei, const QSize& bildschirm, QString* fehler,
                                       Result* told)
{
    // Readability is checked before decoding, so the user gets the system's reason rather than
    // only the not-a-picture message.
    const QString warum = SystemError::whyUnreadable(datei);
    if (!warum.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Das Bild \"") + QDir::toNativeSeparators(datei) +
                      QStringLiteral("\" konnte nicht gelesen werden (") + warum + QStringLiteral(").");
        return false;
    }
    QImageReader leser(datei);
    leser.setAutoTransform(true);
    const QImage bild = leser.read();
    if (bild.isNull()) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei \"") + QDir::toNativeSeparators(datei) +
                      QStringLiteral("\" ist kein lesbares Bild. Die bisherige Vorlage bleibt.");
        return false;
    }
    // Only here is the template overwritten; every earlier return leaves hg.bmp as it was.
    return alsVorlageSpeichern(bild, bildschirm, fehler, told);
}

bool WallpaperTemplate::alsVorlageSpeichern(const QImage& bild, const QSize& bildschirm, QString* fehler,
                                            Result* told)
{
    // On failure speichern fills fehler, and the thumbnail is left alone, so it still shows the
    // old template.
    if (!WallpaperFiles::speichern(gestreckt(bild, bildschirm), vorlagenPfad(), "BMP", -1, fehler))
        return false;
    createThumbnail(told);
    return true;
}

} // namespace tirsanel
