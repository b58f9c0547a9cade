#pragma once

#include "platform/DesktopWallpaper.h"
#include "platform/Result.h"
#include "storage/Einstellungen.h"
#include "view/TagZeichner.h"

#include <QDate>
#include <QSize>
#include <QString>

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

    bool wallpaperReplaced() const { return m_ersetzt; }
    // dhgtimerTimer's test: both pictures there, "keep" chosen and "hgdesktop.bmp"
    // written on another day than `heute`.
    bool tagesbildVeraltet(const Einstellungen& e, const QDate& heute) const;

    QString desktopPfad() const;

private:
    Result setzen(const QString& datei, const QString& dunkel = {});

    Kalender& m_kalender;
    DesignVerwaltung& m_designs;
    QString m_datenordner;
    QString m_benutzerordner;
    DesktopWallpaper m_desktop;
    ZeichenOptionen m_optionen;
    QSize m_bildschirm{1920, 1080};
    bool m_setzen = true;
    bool m_ersetzt = false;
};

} // namespace tirsanel
