#include "wallpaper/DesktopHintergrund.h"

#include "calendar/Aufgaben.h"
#include "calendar/Kalender.h"
#include "platform/Clock.h"
#include "view/DesignVerwaltung.h"
#include "wallpaper/WallpaperComposer.h"
#include "wallpaper/WallpaperFiles.h"
#include "wallpaper/WallpaperHook.h"
#include "wallpaper/WallpaperTemplate.h"

#include <QFileInfo>

namespace tirsanel {

DesktopHintergrund::DesktopHintergrund(Kalender& kalender, DesignVerwaltung& designs, QString datenordner,
                                       QString benutzerordner, DesktopWallpaper desktop)
    : m_kalender(kalender), m_designs(designs), m_datenordner(std::move(datenordner)),
      m_benutzerordner(std::move(benutzerordner)), m_desktop(std::move(desktop))
{
}

QString DesktopHintergrund::desktopPfad() const
{
    return m_benutzerordner + WallpaperDatei::Desktop;
}

Result DesktopHintergrund::setzen(const QString& datei, const QString& dunkel)
{
    QString fehler;
    if (m_desktop.setzen(QFileInfo(datei).absoluteFilePath(), &fehler,
                         dunkel.isEmpty() ? QString() : QFileInfo(dunkel).absoluteFilePath()))
        return Result::success();
    return Result::failure(fehler);
}

Result DesktopHintergrund::doDesktopHG(Einstellungen& e, const QString& notiz)
{
    Result told;
    WallpaperTemplate vorlage(m_benutzerordner);
    if (!vorlage.vorhanden()) {
        QString eigenes;
        if (!told.add(vorlage.anlegen(m_setzen ? m_desktop.aktuellesBild() : QString(), m_bildschirm,
                                      &eigenes))
                 .ok())
            return told;
        if (!eigenes.isEmpty()) {
            e.EigenesHintergrundbild = eigenes;
            // GNOME keeps a picture of its own for the dark style; it comes back at the end too.
            const QString dunkel = m_desktop.aktuellesDunklesBild();
            e.EigenesHintergrundbildDunkel =
                dunkel != eigenes && QFileInfo(dunkel).isFile() ? dunkel : QString();
        }
        vorlage.createThumbnail(&told);
    }
    // The screen may have changed since the template was made, or the user put in a
    // picture of another size: every composition fits it to the screen.
    if (vorlage.GgfResizeVorhandenesHGBild(m_bildschirm, &told))
        vorlage.createThumbnail(&told);
    const QImage t(vorlage.vorlagenPfad());
    if (t.isNull()) {
        return told.add(Result::failure(QStringLiteral("Die Vorlage \"") + vorlage.vorlagenPfad() +
                                        QStringLiteral("\" ist kein lesbares Bild.")));
    }

    ZeichenKontext k;
    k.design = &m_designs.hauptDesign();
    k.palette = &m_designs.hintergrundpalette();
    k.kategorien = &m_kalender.kategorien();
    k.sicht = &m_kalender.sichtbarkeit();
    k.getTag = [this](qint64 d) { return m_kalender.tage().GetTag(static_cast<DateValue>(d)); };
    k.heute = dayNumber(toDateValue(Clock::instance().currentDateTime().date()));
    TagPtr keinTag;
    k.ausgewaehlterTag = &keinTag;
    k.optionen = m_optionen;
    TagZeichner zeichner(k);
    const QImage::Format format = t.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage kalender = WallpaperComposer::kalenderbild(
        zeichner, WallpaperComposer::streifenTage(k.heute, e.HeuteYOffsetDHG, e.DHGDays), e.DHGBreite,
        m_designs.standardZeilenhoehe(), format);

    QString fehler;
    if (!WallpaperFiles::speichern(kalender, m_benutzerordner + WallpaperDatei::AusdruckBmp, "BMP", -1,
                                   &fehler) ||
        !WallpaperFiles::speichern(kalender, m_benutzerordner + WallpaperDatei::AusdruckJpg, "JPG",
                                   e.JpegQualitaet, &fehler))
        told.add(Result::notice(fehler, Result::Level::Error)); // the picture itself may still work

    QImage r = WallpaperComposer::zusammensetzen(t, kalender, e);
    if (e.TodoOnDHG)
        WallpaperComposer::notizenZeichnen(r, notiz, e);
    if (e.AufgabenOnDHG) {
        const TerminListe& termine = m_kalender.termine();
        WallpaperComposer::aufgabenZeichnen(
            r, WallpaperComposer::aufgabenBoxen(termine, CBListeEintraege(termine), e, r.width()), e);
    }
    if (!WallpaperFiles::speichern(r, desktopPfad(), "BMP", -1, &fehler))
        return told.add(Result::failure(fehler));
    if (m_setzen && !told.add(setzen(desktopPfad())).ok())
        return told;
    m_kalender.setWallpaperOutdated(false);
    if (m_setzen) {
        m_ersetzt = true;
        WallpaperHook(m_datenordner).starten();
    }
    return told;
}

Result DesktopHintergrund::wiederherstellen(const Einstellungen& e)
{
    const QString eigenes = e.EigenesHintergrundbild;
    if (!eigenes.isEmpty() && QFileInfo(eigenes).isFile()) {
        const QString dunkel = e.EigenesHintergrundbildDunkel;
        return setzen(eigenes, !dunkel.isEmpty() && QFileInfo(dunkel).isFile() ? dunkel : QString());
    }
    return setzen(WallpaperTemplate(m_benutzerordner).vorlagenPfad());
}

Result DesktopHintergrund::deaktiviert()
{
    WallpaperTemplate vorlage(m_benutzerordner);
    if (vorlage.vorhanden())
        return setzen(vorlage.vorlagenPfad());
    return Result::notice(QStringLiteral("Um wieder ein Hintergrundbild ohne Kalenderdarstellung zu "
                                         "erhalten bitte in den Windowseinstellungen ein neues Bild "
                                         "auswählen."));
}

bool DesktopHintergrund::tagesbildVeraltet(const Einstellungen& e, const QDate& heute) const
{
    const QFileInfo bild(desktopPfad());
    if (!bild.isFile() || !WallpaperTemplate(m_benutzerordner).vorhanden() || !e.DHGonClose)
        return false;
    return bild.lastModified().date() != heute;
}

} // namespace tirsanel
