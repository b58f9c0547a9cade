/*
 * Decides when the wallpaper calendar is drawn: a DesktopHintergrund draws it and hands it to the
 * desktop asynchronously, and this object starts it from the main window's hooks, the day timer
 * and the settings page's signals. attach must run before any handler, since they read the
 * settings through m_settings and some use m_window. The page exists only once the settings window
 * is built, so m_seite may stay null and the thumbnail is skipped until then. Results of the runs
 * reach the user through UserDialogs.
 */
#include "WallpaperController.h"

#include "calendar/Kalender.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/SettingsModel.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/SettingsWindowHandle.h"
#include "ui/wallpaper/WallpaperSettingsPage.h"
#include "wallpaper/DesktopHintergrund.h"
#include "wallpaper/WallpaperTemplate.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace tirsanel {

WallpaperController::WallpaperController(Kalender& kalender, DesignVerwaltung& designs,
                                         const QString& benutzerordner, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_designs(designs), m_benutzerordner(benutzerordner),
      m_hg(std::make_unique<DesktopHintergrund>(kalender, designs, kalender.datenordner(), benutzerordner,
                                                DesktopWallpaper(DesktopWallpaper::erkennen())))
{
    // The default file choice: a modal dialog parented to the settings window when the page
    // exists; a cancel or an empty selection gives an empty string, which Button1Click treats as
    // no choice.
    m_dateiWahl = [this] {
        const std::unique_ptr<QFileDialog> dialog = vorlagenDialog(m_seite ? m_seite->window() : nullptr);
        if (dialog->exec() != QDialog::Accepted)
            return QString();
        return dialog->selectedFiles().value(0);
    };
}

std::unique_ptr<QFileDialog> WallpaperController::vorlagenDialog(QWidget* eltern)
{
    auto dialog = std::make_unique<QFileDialog>(eltern, QStringLiteral("Bild öffnen..."));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Both cases: a camera's "IMG_0001.JPG" is as welcome as "urlaub.jpg".
    dialog->setNameFilters({QStringLiteral("JPEG-Grafikdatei (*.jpg *.jpeg *.JPG *.JPEG)"),
                            QStringLiteral("PNG-Grafikdatei (*.png *.PNG)")});
    return dialog;
}

WallpaperController::~WallpaperController() = default;

void WallpaperController::setDesktop(const DesktopWallpaper& desktop)
{
    // Replaces the whole DesktopHintergrund, so nothing the previous one held, such as a run under
    // way, carries over.
    m_hg = std::make_unique<DesktopHintergrund>(m_kalender, m_designs, m_kalender.datenordner(),
                                                m_benutzerordner, desktop);
}

QSize WallpaperController::bildschirmGroesse()
{
    QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen 1920 by 1080 is assumed; otherwise the logical size times the
    // ratio, e.g. 1280 by 720 at 1.5 gives 1920 by 1080.
    if (!s)
        return QSize(1920, 1080);
    return s->geometry().size() * s->devicePixelRatio();
}

void WallpaperController::attach(MainWindow& window, SettingsModel& einstellungen,
                                 SettingsWindowHandle& settingsWindow,
                                 std::function<ZeichenOptionen()> optionen)
{
    m_window = &window;
    m_settings = &einstellungen;
    m_optionen = std::move(optionen);
    MainWindow::Hooks& h = window.hooks();
    h.wallpaperActive = [this] { return m_settings->werte().DHGonMinimizing; };
    h.wallpaperOnTray = [this] { ApplicationMinimize(); };
    h.wallpaperAtExit = [this](bool mayHide) { FormClose(mayHide); };
    // The day check is wired only when the main window has a timer by that name.
    if (QTimer* t = window.timer(QStringLiteral("dhgtimer")))
        connect(t, &QTimer::timeout, this, &WallpaperController::dhgtimerTimer);
    settingsWindow.whenBuilt([this](SettingsWindow& fenster) {
        WallpaperSettingsPage& seite = *fenster.hintergrundSeite();
        m_seite = &seite;
        connect(&seite, &WallpaperSettingsPage::vorschauAngefordert, this, &WallpaperController::doDesktopHG);
        connect(&seite, &WallpaperSettingsPage::vorlageAendernAngefordert, this,
                &WallpaperController::Button1Click);
        connect(&seite, &WallpaperSettingsPage::aktivierenGeaendert, this,
                &WallpaperController::DHGonMinimizingClick);
        vorschauZeigen();
    });
}

// Until the settings window is built there is no preview to keep up to date; it shows
// the current picture from the start.
void WallpaperController::vorschauZeigen()
{
    if (m_seite)
        m_seite->setVorschauBild(WallpaperTemplate(m_benutzerordner).vorschauPfad());
}

bool WallpaperController::vorlageVorhanden() const
{
    return WallpaperTemplate(m_benutzerordner).vorhanden();
}

bool WallpaperController::veraltet() const
{
    return m_kalender.wallpaperOutdated() || (m_window && m_window->wallpaperOutdated());
}

void WallpaperController::doDesktopHG()
{
    const Einstellungen e = m_settings->werte();
    // The own-picture paths before the run, so gemalt can tell whether the run changed them.
    const QStringList eigenesVorher{e.EigenesHintergrundbild, e.EigenesHintergrundbildDunkel};
    m_hg->setBildschirm(bildschirmGroesse());
    if (m_optionen)
        m_hg->setZeichenOptionen(m_optionen());
    Result gelesen;
    const std::optional<QStringList> notiz =
        e.TodoOnDHG ? m_kalender.seitendateien().loadTodo(&gelesen) : std::optional<QStringList>();
    UserDialogs::instance().tell(gelesen);
    m_hg->doDesktopHGStarten(e, notiz ? notiz->join(QStringLiteral("\r\n")) : QString(),
                             [this, eigenesVorher](const Result& ergebnis, const Einstellungen& werte) {
                                 gemalt(ergebnis, werte, eigenesVorher);
                             });
}

void WallpaperController::gemalt(const Result& ergebnis, const Einstellungen& e,
                                 const QStringList& eigenesVorher)
{
    UserDialogs::instance().tell(ergebnis);
    // Only the user's own pictures come from the run; other settings may have changed since.
    if (QStringList{e.EigenesHintergrundbild, e.EigenesHintergrundbildDunkel} != eigenesVorher) {
        // Starts from the current settings and overwrites just the two paths, so e.g. an opacity
        // changed during the run is kept.
        Einstellungen jetzt = m_settings->werte();
        jetzt.EigenesHintergrundbild = e.EigenesHintergrundbild;
        jetzt.EigenesHintergrundbildDunkel = e.EigenesHintergrundbildDunkel;
        m_settings->uebernehmen(jetzt);
    }
    // The outdated flag is cleared only after a successful run, so after a failure veraltet still
    // reports the wallpaper outdated.
    if (ergebnis.ok() && m_window)
        m_window->setWallpaperOutdated(false);
    vorschauZeigen();
}

// The program ends once the exit steps return: the desktop's answer is awaited here,
// so the picture is set and a refusal still told. The window is hidden by then.
void WallpaperController::abwarten()
{
    if (!m_hg->beschaeftigt())
        return;
    QEventLoop schleife;
    bool fertig = false;
    // danach may call back at once; fertig then skips exec, which would otherwise wait for a quit
    // that already happened.
    m_hg->danach([&] {
        fertig = true;
        schleife.quit();
    });
    if (!fertig)
        schleife.exec();
}

void WallpaperController::dhgtimerTimer()
{
    // Stopping the timer makes each start of it give one check.
    if (QTimer* t = m_window->timer(QStringLiteral("dhgtimer")))
        t->stop();
    QCoreApplication::processEvents();
    const QDate heute = Clock::instance().currentDateTime().date();
    // Draws only when tagesbildVeraltet reports the picture outdated for today's date from Clock.
    if (m_hg->tagesbildVeraltet(m_settings->werte(), heute))
        doDesktopHG();
}

void WallpaperController::ApplicationMinimize()
{
    if (m_settings->werte().DHGonMinimizing && vorlageVorhanden())
        doDesktopHG();
}

void WallpaperController::FormClose(bool mayHideWindow)
{
    const Einstellungen e = m_settings->werte();
    // With DHGonClose the calendar is redrawn at exit only if it is outdated, the window hidden
    // first when allowed.
    if (e.DHGonMinimizing && e.DHGonClose && vorlageVorhanden() && veraltet()) {
        if (mayHideWindow)
            m_window->hide();
        doDesktopHG();
    }
    // As the page saves them the two options exclude each other: e.g. DHGonClose false with
    // DHGClearOnClose true restores the normal wallpaper, but only if a run had put the calendar
    // up.
    if (vorlageVorhanden() && e.DHGClearOnClose && !e.DHGonClose) {
        // Only once the runs still under way have answered is it known whether one of
        // them put the calendar up.
        abwarten();
        if (m_hg->wallpaperReplaced())
            m_hg->wiederherstellenStarten(m_settings->werte(),
                                          [](const Result& r) { UserDialogs::instance().tell(r); });
    }
    // Waits for any run started above, so the program does not end before the desktop answers.
    abwarten();
}

void WallpaperController::Button1Click()
{
    // An empty result, from a cancel or with no chooser set, leaves the template as it is.
    const QString datei = m_dateiWahl ? m_dateiWahl() : QString();
    if (datei.isEmpty())
        return;
    QString fehler;
    Result vorschau;
    const bool geaendert =
        WallpaperTemplate(m_benutzerordner).vorlageAendern(datei, bildschirmGroesse(), &fehler, &vorschau);
    UserDialogs::instance().tell(vorschau);
    // The failure text is shown as an error; the thumbnail is refreshed either way.
    if (!geaendert)
        UserDialogs::instance().message(fehler, UserDialogs::Icon::Error);
    vorschauZeigen();
}

void WallpaperController::DHGonMinimizingClick(bool aktiviert)
{
    // Only switching off starts work; switching on draws nothing here.
    if (!aktiviert)
        m_hg->deaktiviertStarten([](const Result& r) { UserDialogs::instance().tell(r); });
}

} // namespace tirsanel
