#pragma once

#include "storage/Einstellungen.h"
#include "storage/PasswordStore.h"
#include "ui/sync/SyncSettingsPage.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QTabWidget;

namespace tirsanel {

class AlarmSettingsPage;
class BackupSettingsSection;
class CategorySettingsPage;
class DisplaySettingsPage;
class HolidaySettingsPage;
class MaintenanceSettingsPage;
class StartSettingsPage;
class SyncDebugPage;
class WallpaperSettingsPage;
class Kalender;
class KeyringBackend;
class SettingsModel;
class SettingsStore;

// What the settings window works with.
struct SettingsWindowContext
{
    SettingsStore& settings;
    Kalender& kalender;
    QString programmordner;                  // with trailing separator
    QString datenordner;                     // data folder as shown on "Wartung", with trailing separator
    std::shared_ptr<KeyringBackend> keyring; // null: passwords take the protected form
    QString autostartOrdner;                 // empty: the user's XDG autostart folder
    SettingsModel* model = nullptr;          // null: the window keeps a model of its own
};

// The settings window "Form3" (caption "Einstellungen"): the editor of the program's
// SettingsModel. Its controls show the model's values and follow every change made
// elsewhere; each edit goes into the model at once, so what the controls show is what
// the program works with, and every close writes the values to "settings41.ini". The
// window also edits the live holiday settings and category list of the calendar.
class SettingsWindow : public QDialog
{
    Q_OBJECT
public:
    enum Seite
    {
        Darstellung = 0,
        StartUndEnde = 1,
        Desktophintergrund = 2,
        FeiertageUndCo = 3,
        Wecker = 4,
        Synchronisation = 5,
        WartungSeite = 6,
        KategorienSeite = 7,
        Debug = 8,
        Abonnements = 9,
        CalDav = 10,
    };

    static inline const QString Sternchen = SyncSettingsPage::Sternchen;

    explicit SettingsWindow(const SettingsWindowContext& kontext, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // The options as the controls hold them now (the model's values once applied).
    Einstellungen einstellungen() const;
    SettingsModel& model() const { return *m_model; }
    // The password held in memory (empty when none is set).
    QString passwort(PasswortArt art) const;

    // Shows the window modally on a page.
    int oeffnen(Seite seite);
    // Shows the window modally on the page shown last (also in an earlier run).
    int oeffnen();
    // Sets "Autostart aktivieren" from the system without writing anything; until then
    // (and while it runs) the box does not touch the autostart entry.
    void autostartAusSystemLesen();

    // The clean-up of old entries (the entry commands own it): gets the months.
    void setAlteTermineLoeschen(std::function<int(int monate)> aktion);
    // The colour dialog of the category page: the current colour in, the chosen one
    // out (nothing when cancelled). Tests replace it.
    using FarbWaehler = std::function<std::optional<qint32>(qint32 farbe)>;
    void setFarbWaehler(FarbWaehler waehler);

    QTabWidget* seiten() const { return m_seiten; }
    AlarmSettingsPage* weckerSeite() const { return m_weckerSeite; }
    WallpaperSettingsPage* hintergrundSeite() const { return m_hintergrundSeite; }
    SyncSettingsPage* syncSeite() const { return m_syncSeite; }
    BackupSettingsSection* sicherung() const;
    SyncDebugPage* debugSeite() const { return m_debugSeite; }
    QPlainTextEdit* letzteServerAntwort() const;
    bool feiertageGeaendert() const;

Q_SIGNALS:
    void anzeigeMonateGeaendert(int monate); // rebuild the rows of the day list
    void heuteYOffsetGeaendert(int offset);  // repaint and go to today
    void darstellungGeaendert();             // repaint the day list
    void feiertageNeuGeladen();              // the holiday tables were reloaded and the days refilled
    void kategorienBearbeitet();             // the live category list changed: repaint
    void kategorienUebernommen();            // rebuild category selector, menu and buttons
    void syncInformationZurueckgesetzt();
    void hilfeAngefordert();                                // F1
    void geschlossen(const tirsanel::Einstellungen& werte); // re-arm alarm, screen-edge check
    void programmBeenden();                                 // end at once, without the closing sequence

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void done(int r) override;

private:
    void inSteuerelemente(const Einstellungen& e);
    void ausSteuerelementen(Einstellungen& e) const;
    void anwendenBeiAenderung();
    void anwenden();
    void speichern();
    void syncInformationZuruecksetzen();

    SettingsStore& m_settings;
    Kalender& m_kalender;
    PasswordStore m_passwoerter;
    std::unique_ptr<SettingsModel> m_eigenesModel;
    SettingsModel* m_model = nullptr;
    bool m_laedt = false;    // the controls are being filled from the options
    bool m_wendetAn = false; // the model's change comes from this window

    QTabWidget* m_seiten = nullptr;
    DisplaySettingsPage* m_darstellung = nullptr;
    StartSettingsPage* m_start = nullptr;
    WallpaperSettingsPage* m_hintergrundSeite = nullptr;
    HolidaySettingsPage* m_feiertage = nullptr;
    AlarmSettingsPage* m_weckerSeite = nullptr;
    SyncSettingsPage* m_syncSeite = nullptr;
    MaintenanceSettingsPage* m_wartung = nullptr;
    CategorySettingsPage* m_kategorien = nullptr;
    SyncDebugPage* m_debugSeite = nullptr;
};

} // namespace tirsanel
