#pragma once

#include "calendar/Kategorien.h"
#include "platform/Autostart.h"
#include "storage/Einstellungen.h"
#include "storage/PasswordStore.h"
#include "ui/SyncSettingsPage.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace tirsanel {

class AlarmSettingsPage;
class WallpaperSettingsPage;
class BackupSettingsSection;
class SyncDebugPage;
class Kalender;
class KeyringBackend;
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
};

// The settings window "Form3" (caption "Einstellungen"). Its options are restored from
// "settings41.ini" when it is created and written whenever it closes; the rest of the
// program reads them through einstellungen(). The window edits the live holiday
// settings and category list of the calendar.
class TForm3 : public QDialog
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
        CalDav = 10, // after "Abonnements"
    };

    static inline const QString Sternchen = SyncSettingsPage::Sternchen;

    explicit TForm3(const SettingsWindowContext& kontext, QWidget* parent = nullptr);
    ~TForm3() override;

    // The options as the controls hold them now.
    Einstellungen einstellungen() const;
    // Sets options from elsewhere (e.g. the day of the last notice) and stores them.
    void uebernehmen(const Einstellungen& werte);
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
    void setAlteTermineLoeschen(std::function<int(int monate)> aktion)
    {
        m_alteTermineLoeschen = std::move(aktion);
    }
    // The colour dialog of the category page: the current colour in, the chosen one
    // out (nothing when cancelled). Tests replace it.
    using FarbWaehler = std::function<std::optional<qint32>(qint32 farbe)>;
    void setFarbWaehler(FarbWaehler waehler) { m_farbWaehler = std::move(waehler); }

    QTabWidget* seiten() const { return m_seiten; }
    AlarmSettingsPage* weckerSeite() const { return m_weckerSeite; }
    WallpaperSettingsPage* hintergrundSeite() const { return m_hintergrundSeite; }
    SyncSettingsPage* syncSeite() const { return m_syncSeite; }
    BackupSettingsSection* sicherung() const { return m_sicherung; }
    SyncDebugPage* debugSeite() const { return m_debugSeite; }
    QPlainTextEdit* letzteServerAntwort() const;
    bool feiertageGeaendert() const { return m_feiertageGeaendert; }

    // The handlers of the window's buttons and options, callable from outside.
    void Button6Click();   // open the program folder
    void Button7Click();   // open the data folder
    void dxButton2Click(); // clean up old entries
    void BitBtn6Click();   // reset the sync information
    void BitBtn7Click();   // delete all entries
    void BtnKatUebernehmenClick();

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
    template <class W> struct Bindung
    {
        W* widget;
        bool Einstellungen::*wahr = nullptr;
        int Einstellungen::*zahl = nullptr;
        QString Einstellungen::*text = nullptr;
    };

    QWidget* seiteDarstellung();
    QWidget* seiteStartEnde();
    QWidget* seiteFeiertage();
    QWidget* seiteWartung();
    QWidget* seiteKategorien();

    QCheckBox* check(const char* name, const QString& text, const QString& hinweis,
                     bool Einstellungen::*feld);
    QSpinBox* zahl(const char* name, int min, int max, const QString& hinweis, int Einstellungen::*feld);
    QLineEdit* textfeld(const char* name, const QString& hinweis, QString Einstellungen::*feld);
    QPushButton* knopf(const char* name, const QString& text, const QString& hinweis);

    void inSteuerelemente(const Einstellungen& e);
    void ausSteuerelementen(Einstellungen& e) const;
    void speichern();

    // Holiday page.
    void feiertageWiederherstellen();
    void bundeslaenderFuellen();
    void FeiertagLandChange();
    void FeiertagBundeslandChange();
    void feiertageNachSchliessen();

    void passwoerterWiederherstellen();

    // Categories page.
    void kategorienAusKalender();
    void kategorienAnzeigen();
    void kategorieAendern(const KategorienBearbeitung& neu);
    void kategorieFarbeWaehlen();
    void kategorieTitelAendern();

    // Start page.
    void SilentModeClick();
    void HideModeClick();
    void AnzTageErinnernChange();
    void CBAutostartClick();
    void AnzeigeMonateChange();

    void ordnerOeffnen(const QString& ordner);

    SettingsStore& m_settings;
    Kalender& m_kalender;
    QString m_programmordner;
    QString m_datenordner;
    PasswordStore m_passwoerter;
    Autostart m_autostart;
    Einstellungen m_werte;

    QList<Bindung<QCheckBox>> m_checks;
    QList<Bindung<QSpinBox>> m_zahlen;
    QList<Bindung<QLineEdit>> m_texte;

    QTabWidget* m_seiten = nullptr;
    AlarmSettingsPage* m_weckerSeite = nullptr;
    WallpaperSettingsPage* m_hintergrundSeite = nullptr;
    SyncSettingsPage* m_syncSeite = nullptr;
    SyncDebugPage* m_debugSeite = nullptr;
    BackupSettingsSection* m_sicherung = nullptr;
    QLabel* m_anzeigeLabel = nullptr;
    QAbstractSlider* m_anzeigeMonate = nullptr;
    QAbstractSlider* m_anzTageErinnern = nullptr;
    QLabel* m_anzTageLabel = nullptr;
    QComboBox* m_welcherRand = nullptr;
    QCheckBox* m_autostartBox = nullptr;
    QCheckBox* m_silentMode = nullptr;
    QCheckBox* m_silentAlways = nullptr;
    QCheckBox* m_hideMode = nullptr;
    QLineEdit* m_datapath = nullptr;
    QLineEdit* m_apppath = nullptr;
    QSpinBox* m_delTermineAlter = nullptr;

    QComboBox* m_land = nullptr;
    QComboBox* m_bundesland = nullptr;
    QListWidget* m_spezial = nullptr;
    QListWidget* m_additional = nullptr;
    bool m_feiertageGeaendert = false;

    QListWidget* m_lbKat = nullptr;
    KategorienBearbeitung m_kat;

    bool m_autostartBereit = false;
    bool m_wiederherstellen = false;
    std::function<int(int)> m_alteTermineLoeschen;
    FarbWaehler m_farbWaehler;
};

} // namespace tirsanel
