#pragma once

#include "platform/DesktopWallpaper.h"
#include "platform/Result.h"
#include "storage/Einstellungen.h"
#include "view/TagZeichner.h"

#include <QDate>
#include <QSize>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

class QObject;

namespace tirsanel {

class Kalender;
class DesignVerwaltung;

// Renders the calendar into the desktop wallpaper and brings the user's own picture
// back; one object per run, as it remembers whether it replaced the wallpaper.
class DesktopHintergrund
{
public:
    // datenordner: data folder (the hook); benutzerordner: data folder + user subfolder.
    DesktopHintergrund(Kalender& kalender, DesignVerwaltung& designs, QString datenordner,
                       QString benutzerordner, DesktopWallpaper desktop);
    ~DesktopHintergrund();
    DesktopHintergrund(const DesktopHintergrund&) = delete;
    DesktopHintergrund& operator=(const DesktopHintergrund&) = delete;

    void setZeichenOptionen(const ZeichenOptionen& o) { m_optionen = o; }
    void setBildschirm(const QSize& groesse) { m_bildschirm = groesse; }
    const QSize& bildschirm() const { return m_bildschirm; }
    // Whether the picture is handed to the desktop (the command line may only compose).
    void setDesktopSetzen(bool an) { m_setzen = an; }

    // doDesktopHG. `e` may gain the user's own wallpaper (Panel6.Hint); the caller
    // stores the settings when it changed. The result carries what the user is to be
    // told; after a failure the wallpaper stays as it was.
    Result doDesktopHG(Einstellungen& e, const QString& notiz);
    // Restore at exit: the user's own picture, else the template.
    Result wiederherstellen(const Einstellungen& e);
    // "Aktivieren" unchecked: the plain template goes up, or the user is told to choose
    // one in the desktop's settings.
    Result deaktiviert();

    // The same three for a program with a window, which must not wait for the desktop:
    // its picture is read and the new one set on a worker thread, the drawing happens
    // here. `fertig` runs on this thread with the result (and, for doDesktopHG, the
    // settings with the user's own wallpaper when one was found). Requests run one after
    // the other in the order they were made; with an injected desktop each has finished
    // when the call returns, unless an earlier one still waits.
    using Gemalt = std::function<void(const Result&, const Einstellungen&)>;
    using Fertig = std::function<void(const Result&)>;
    void doDesktopHGStarten(const Einstellungen& e, const QString& notiz, Gemalt fertig);
    void wiederherstellenStarten(const Einstellungen& e, Fertig fertig);
    void deaktiviertStarten(Fertig fertig);
    // `dann` runs once every request made before has finished.
    void danach(std::function<void()> dann);
    bool beschaeftigt() const { return m_laeuft; }

    bool wallpaperReplaced() const { return m_ersetzt; }
    // dhgtimerTimer's test: both pictures there, "keep" chosen and "hgdesktop.bmp"
    // written on another day than `heute`.
    bool tagesbildVeraltet(const Einstellungen& e, const QDate& heute) const;

    QString desktopPfad() const;

private:
    Result setzen(const QString& datei, const QString& dunkel = {});
    void setzenStarten(const QString& datei, const QString& dunkel, Fertig fertig);
    // doDesktopHG up to the picture on disk; `aktuell`/`aktuellDunkel`: the desktop's
    // pictures, used when there is no template yet. A failure ends the run.
    Result zeichnen(Einstellungen& e, const QString& notiz, const QString& aktuell,
                    const QString& aktuellDunkel);
    void gesetzt();
    bool vorlageFehlt() const;
    // The pictures wiederherstellen() puts back: the user's own, else the template.
    std::pair<QString, QString> eigeneBilder(const Einstellungen& e) const;
    void einreihen(std::function<void()> auftrag);
    void naechster();

    Kalender& m_kalender;
    DesignVerwaltung& m_designs;
    QString m_datenordner;
    QString m_benutzerordner;
    DesktopWallpaper m_desktop;
    ZeichenOptionen m_optionen;
    QSize m_bildschirm{1920, 1080};
    bool m_setzen = true;
    bool m_ersetzt = false;
    // Receives the desktop's answers; gone with this object, so are answers still due.
    std::unique_ptr<QObject> m_empfaenger;
    std::deque<std::function<void()>> m_warteschlange;
    bool m_laeuft = false;
};

} // namespace tirsanel
