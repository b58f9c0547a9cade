/*
 * Composes the calendar strip onto a template picture, writes it to disk and hands it to the
 * desktop, and can later put the user's own picture back. The blocking methods run in one go. The
 * ...Starten variants go through a queue that runs one request at a time, and each request ends by
 * calling naechster so that the next one starts. m_setzen decides whether anything reaches the
 * desktop, and m_ersetzt records that the wallpaper was replaced.
 */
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
#include <QObject>

namespace tirsanel {

DesktopHintergrund::DesktopHintergrund(Kalender& kalender, DesignVerwaltung& designs, QString datenordner,
                                       QString benutzerordner, DesktopWallpaper desktop)
    : m_kalender(kalender), m_designs(designs), m_datenordner(std::move(datenordner)),
      m_benutzerordner(std::move(benutzerordner)), m_desktop(std::move(desktop)),
      m_empfaenger(std::make_unique<QObject>())
{
}

DesktopHintergrund::~DesktopHintergrund() = default;

QString DesktopHintergrund::desktopPfad() const
{
    return m_benutzerordner + WallpaperDatei::Desktop;
}

// Paths are made absolute. An empty dark path is passed on as empty, which means no separate dark
// picture.
Result DesktopHintergrund::setzen(const QString& datei, const QString& dunkel)
{
    QString fehler;
    if (m_desktop.setzen(QFileInfo(datei).absoluteFilePath(), &fehler,
                         dunkel.isEmpty() ? QString() : QFileInfo(dunkel).absoluteFilePath()))
        return Result::success();
    return Result::failure(fehler);
}

Result DesktopHintergrund::zeichnen(Einstellungen& e, const QString& notiz, const QString& aktuell,
                                    const QString& aktuellDunkel)
{
    Result told;
    WallpaperTemplate vorlage(m_benutzerordner);
    // On the first run the template is made from the desktop's current picture. The user's own
    // wallpaper it reports is stored in the settings so that wiederherstellen can bring it back.
    if (!vorlage.vorhanden()) {
        QString eigenes;
        if (!told.add(vorlage.anlegen(aktuell, m_bildschirm, &eigenes)).ok())
            return told;
        if (!eigenes.isEmpty()) {
            e.EigenesHintergrundbild = eigenes;
            // GNOME keeps a picture of its own for the dark style; it comes back at the end too.
            e.EigenesHintergrundbildDunkel =
                aktuellDunkel != eigenes && QFileInfo(aktuellDunkel).isFile() ? aktuellDunkel : QString();
        }
        vorlage.createThumbnail(&told);
    }
    // The screen may have changed since the template was made, or the user put in a
    // picture of another size: every composition fits it to the screen.
    if (vorlage.GgfResizeVorhandenesHGBild(m_bildschirm, &told))
        vorlage.createThumbnail(&told);
    // The template is loaded after the possible resize, so the composition always uses the fitted
    // picture.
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
    // keinTag lives on this stack frame, so zeichner and its context must not be used after this
    // call returns.
    TagPtr keinTag;
    k.ausgewaehlterTag = &keinTag;
    k.optionen = m_optionen;
    TagZeichner zeichner(k);
    // The calendar picture follows the template's alpha channel, so a transparent template stays
    // transparent.
    const QImage::Format format = t.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage kalender = WallpaperComposer::kalenderbild(
        zeichner, WallpaperComposer::streifenTage(k.heute, e.HeuteYOffsetDHG, e.DHGDays), e.DHGBreite,
        m_designs.standardZeilenhoehe(), format);

    QString fehler;
    // The two writes short-circuit: the JPG is not tried when the BMP fails, and fehler holds
    // whichever failed. Both are print files, so a failure here is only reported and the run goes
    // on.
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
    // Only writing the desktop picture itself ends the run as a failure.
    if (!WallpaperFiles::speichern(r, desktopPfad(), "BMP", -1, &fehler))
        return told.add(Result::failure(fehler));
    return told;
}

bool DesktopHintergrund::vorlageFehlt() const
{
    return !WallpaperTemplate(m_benutzerordner).vorhanden();
}

void DesktopHintergrund::gesetzt()
{
    // The outdated flag is cleared even when nothing is handed to the desktop. The hook runs only
    // when the picture was actually set.
    m_kalender.setWallpaperOutdated(false);
    if (m_setzen) {
        m_ersetzt = true;
        WallpaperHook(m_datenordner).starten();
    }
}

Result DesktopHintergrund::doDesktopHG(Einstellungen& e, const QString& notiz)
{
    // The desktop's pictures are read only when a template must still be made from them. The dark
    // one is asked for only when a light one was found.
    const bool lesen = m_setzen && vorlageFehlt();
    const QString aktuell = lesen ? m_desktop.aktuellesBild() : QString();
    const QString dunkel = lesen && !aktuell.isEmpty() ? m_desktop.aktuellesDunklesBild() : QString();
    Result told = zeichnen(e, notiz, aktuell, dunkel);
    // A failure in drawing or setting returns before gesetzt, so the wallpaper stays marked as
    // outdated.
    if (!told.ok() || (m_setzen && !told.add(setzen(desktopPfad())).ok()))
        return told;
    gesetzt();
    return told;
}

std::pair<QString, QString> DesktopHintergrund::eigeneBilder(const Einstellungen& e) const
{
    const QString eigenes = e.EigenesHintergrundbild;
    // A missing own picture falls back to the template with no dark variant. A missing dark file
    // is dropped while the light one is kept.
    if (!eigenes.isEmpty() && QFileInfo(eigenes).isFile()) {
        const QString dunkel = e.EigenesHintergrundbildDunkel;
        return {eigenes, !dunkel.isEmpty() && QFileInfo(dunkel).isFile() ? dunkel : QString()};
    }
    return {WallpaperTemplate(m_benutzerordner).vorlagenPfad(), QString()};
}

Result DesktopHintergrund::wiederherstellen(const Einstellungen& e)
{
    const auto [bild, dunkel] = eigeneBilder(e);
    return setzen(bild, dunkel);
}

Result DesktopHintergrund::deaktiviert()
{
    WallpaperTemplate vorlage(m_benutzerordner);
    if (vorlage.vorhanden())
        return setzen(vorlage.vorlagenPfad());
    // This is a notice and not a failure: without a template there is nothing to set.
    return Result::notice(QStringLiteral("Um wieder ein Hintergrundbild ohne Kalenderdarstellung zu "
                                         "erhalten bitte in den Windowseinstellungen ein neues Bild "
                                         "auswählen."));
}

void DesktopHintergrund::setzenStarten(const QString& datei, const QString& dunkel, Fertig fertig)
{
    m_desktop.setzenStarten(
        QFileInfo(datei).absoluteFilePath(), m_empfaenger.get(),
        [fertig = std::move(fertig)](bool ok, const QString& fehler) {
            // The desktop's bool-and-message answer becomes a Result. Answers arrive through
            // m_empfaenger and are lost once this object is gone.
            fertig(ok ? Result::success() : Result::failure(fehler));
        },
        dunkel.isEmpty() ? QString() : QFileInfo(dunkel).absoluteFilePath());
}

void DesktopHintergrund::einreihen(std::function<void()> auftrag)
{
    m_warteschlange.push_back(std::move(auftrag));
    // An idle queue starts at once. Otherwise the request waits until the running one calls
    // naechster.
    if (!m_laeuft)
        naechster();
}

// Every request ends by calling this, after its caller was told.
void DesktopHintergrund::naechster()
{
    if (m_warteschlange.empty()) {
        m_laeuft = false;
        return;
    }
    m_laeuft = true;
    // The request is taken out before it runs. A request that finishes synchronously calls
    // naechster from inside itself, and that call already sees the rest of the queue. A request
    // queued from within a callback finds m_laeuft still true and waits its turn.
    const std::function<void()> auftrag = std::move(m_warteschlange.front());
    m_warteschlange.pop_front();
    auftrag();
}

void DesktopHintergrund::doDesktopHGStarten(const Einstellungen& e, const QString& notiz, Gemalt fertig)
{
    // The settings and the note are copied, because the request may run after the caller's values
    // are gone.
    einreihen([this, e, notiz, fertig = std::move(fertig)] {
        auto weiter = [this, e, notiz, fertig](const QString& aktuell, const QString& dunkel) {
            // The copy lets the user's own wallpaper that zeichnen finds reach fertig.
            Einstellungen werte = e;
            const Result told = zeichnen(werte, notiz, aktuell, dunkel);
            if (!told.ok() || !m_setzen) {
                // When the picture is not to be set, a successful drawing still counts as done,
                // which clears the outdated flag.
                if (told.ok())
                    gesetzt();
                fertig(told, werte);
                naechster();
                return;
            }
            // A change made while the desktop is still busy must leave the picture outdated.
            const bool warVeraltet = m_kalender.wallpaperOutdated();
            // The flag is cleared before the desktop answers, so a change made meanwhile raises it
            // again. If setting fails, the flag is restored only when it was set before. Example:
            // warVeraltet true and the set fails gives true again.
            m_kalender.setWallpaperOutdated(false);
            setzenStarten(desktopPfad(), {}, [this, told, werte, fertig, warVeraltet](const Result& r) {
                Result alles = told;
                if (alles.add(r).ok()) {
                    m_ersetzt = true;
                    WallpaperHook(m_datenordner).starten();
                } else if (warVeraltet) {
                    m_kalender.setWallpaperOutdated(true);
                }
                fertig(alles, werte);
                naechster();
            });
        };
        // The desktop is read asynchronously only when a template has to be created, just as in
        // doDesktopHG.
        if (m_setzen && vorlageFehlt())
            m_desktop.lesenStarten(m_empfaenger.get(), weiter);
        else
            weiter({}, {});
    });
}

void DesktopHintergrund::wiederherstellenStarten(const Einstellungen& e, Fertig fertig)
{
    einreihen([this, e, fertig = std::move(fertig)] {
        const auto [bild, dunkel] = eigeneBilder(e);
        setzenStarten(bild, dunkel, [this, fertig](const Result& r) {
            fertig(r);
            naechster();
        });
    });
}

void DesktopHintergrund::deaktiviertStarten(Fertig fertig)
{
    einreihen([this, fertig = std::move(fertig)] {
        WallpaperTemplate vorlage(m_benutzerordner);
        if (!vorlage.vorhanden()) {
            // Without a template the notice from deaktiviert is delivered synchronously and the
            // queue moves on.
            fertig(deaktiviert());
            naechster();
            return;
        }
        setzenStarten(vorlage.vorlagenPfad(), {}, [this, fertig](const Result& r) {
            fertig(r);
            naechster();
        });
    });
}

void DesktopHintergrund::danach(std::function<void()> dann)
{
    // Because the queue runs strictly in order, dann runs only after every earlier request has
    // called naechster.
    einreihen([this, dann = std::move(dann)] {
        dann();
        naechster();
    });
}

bool DesktopHintergrund::tagesbildVeraltet(const Einstellungen& e, const QDate& heute) const
{
    const QFileInfo bild(desktopPfad());
    // The picture is reported as outdated only when both the desktop picture and the template
    // exist and DHGonClose is on. Then only the date of the file's last change is compared with
    // heute.
    if (!bild.isFile() || !WallpaperTemplate(m_benutzerordner).vorhanden() || !e.DHGonClose)
        return false;
    return bild.lastModified().date() != heute;
}

} // namespace tirsanel
