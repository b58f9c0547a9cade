#pragma once

#include <QObject>
#include <QSize>
#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

namespace tirsanel {

class DesignVerwaltung;
class Result;
struct Einstellungen;
class DesktopHintergrund;
class DesktopWallpaper;
class Kalender;
class MainWindow;
class SettingsModel;
class SettingsWindowHandle;
class WallpaperSettingsPage;
struct ZeichenOptionen;

// The desktop wallpaper calendar in the running program: the hooks of the main
// window (on hiding to the tray, at exit), the day check of `dhgtimer` after a show,
// and the buttons of the settings page.
class WallpaperController : public QObject
{
    Q_OBJECT
public:
    WallpaperController(Kalender& kalender, DesignVerwaltung& designs, const QString& benutzerordner,
                        QObject* parent = nullptr);
    ~WallpaperController() override;

    // Tests hand in a desktop that records instead of the running one.
    void setDesktop(const DesktopWallpaper& desktop);
    // The template's file dialog; returns the chosen file, empty when cancelled.
    using DateiWahl = std::function<QString()>;
    void setDateiWahl(DateiWahl wahl) { m_dateiWahl = std::move(wahl); }
    // The dialog DateiWahl shows unless replaced: "Bild öffnen..." for JPEG and PNG files.
    static std::unique_ptr<QFileDialog> vorlagenDialog(QWidget* eltern);

    void attach(MainWindow& window, SettingsModel& einstellungen, SettingsWindowHandle& settingsWindow,
                std::function<ZeichenOptionen()> optionen);

    DesktopHintergrund& hintergrund() { return *m_hg; }

    // Draws the calendar and hands it to the desktop; the desktop's answer (and any
    // failure the user is told) arrives later, the window goes on meanwhile.
    void doDesktopHG();
    void dhgtimerTimer();
    void ApplicationMinimize();
    void FormClose(bool mayHideWindow);
    void Button1Click(); // "Vorlage ändern..."
    void DHGonMinimizingClick(bool aktiviert);

    // The primary screen in device pixels.
    static QSize bildschirmGroesse();

private:
    void vorschauZeigen();
    bool vorlageVorhanden() const;
    bool veraltet() const;
    void gemalt(const Result& ergebnis, const Einstellungen& e, const QStringList& eigenesVorher);
    void abwarten();

    Kalender& m_kalender;
    DesignVerwaltung& m_designs;
    QString m_benutzerordner;
    std::unique_ptr<DesktopHintergrund> m_hg;
    MainWindow* m_window = nullptr;
    SettingsModel* m_settings = nullptr;
    WallpaperSettingsPage* m_seite = nullptr;
    std::function<ZeichenOptionen()> m_optionen;
    DateiWahl m_dateiWahl;
};

} // namespace tirsanel
