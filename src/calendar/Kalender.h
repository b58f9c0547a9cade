#pragma once

#include "calendar/DayAssembler.h"
#include "calendar/Feiertage.h"
#include "calendar/Kategorien.h"
#include "calendar/Sichtbarkeit.h"
#include "model/TerminListe.h"
#include "model/TerminStore.h"
#include "storage/SettingsStore.h"
#include "storage/SideFiles.h"
#include "storage/WindowSections.h"

#include <QObject>
#include <QString>
#include <functional>

class QFileSystemWatcher;
class QTimer;

namespace tirsanel {

// What the holiday texts are computed from; read from the settings or given on a
// command line.
struct FeiertagsEinstellungen
{
    QString land;            // table name without ".hol"; empty for none
    int bundesland = -1;     // column index among the table's states; -1 for none
    QString additionalFlags; // one "1"/"0" per row of "additional.hol"
    QString spezialFlags;    // season days and moon symbols
};

// The calendar's data as one object: the entry list with its store, the day
// records, the holiday tables and the side files of one data folder. The main window
// and the command-line tool both work through it, so they behave the same.
class Kalender : public QObject
{
    Q_OBJECT
public:
    static inline const QString KeinLand = QStringLiteral("_   - keine -");
    static inline const QString& EinstellungenFenster = WindowSections::Settings;

    // dataFolder ends with a separator; settings may be null (no settings file).
    Kalender(const QString& dataFolder, SettingsStore* settings, QObject* parent = nullptr);

    const QString& datenordner() const { return m_datenordner; }
    TerminListe& termine() { return m_termine; }
    const TerminListe& termine() const { return m_termine; }
    TerminStore& store() { return m_store; }
    // Entries of the subscribed calendars: shown in the days, searched and printed like
    // the own ones, but kept apart from the entry list and so never stored or synced.
    void setAbonnierteTermine(const TerminListe& termine);
    const TerminListe& abonnierteTermine() const { return m_tage.abonnierte(); }
    // The entry list followed by the subscribed entries, for what searches both; an
    // index past the entry list names a subscribed entry.
    TerminListe mitAbonnierten() const { return m_termine + abonnierteTermine(); }
    TerminPtr mitAbonniertenAn(qsizetype index) const
    {
        if (index >= 0 && index < m_termine.size())
            return m_termine.at(index);
        index -= m_termine.size();
        return index >= 0 && index < abonnierteTermine().size() ? abonnierteTermine().at(index) : TerminPtr();
    }
    DayAssembler& tage() { return m_tage; }
    Feiertage& feiertage() { return m_feiertage; }
    Kategorien& kategorien() { return m_kategorien; }
    Sichtbarkeit& sichtbarkeit() { return m_sichtbarkeit; }
    const SideFiles& seitendateien() const { return m_seitendateien; }
    SettingsStore* settings() const { return m_settings; }

    // Reads "termine.dat" at the first call; later calls take over only what another
    // process stored since (keeping changes made here), and nothing when the file is
    // as this process left it. The day records are rebuilt when the entries changed.
    // False when the store could not be read completely.
    bool TermineLaden();
    // Instead of TermineLaden, for a caller that shows the `tage` days from `von` and
    // changes nothing: only the entries that can fall on them are read (their days
    // come out as with the whole store), and the calendar then refuses to save.
    bool TermineFuerTageLaden(const QDate& von, int tage);
    // Starts reading the store on a thread of its own while the windows are built. A
    // store of at least `gestuftAbBytes` is read in two steps: the next TermineLaden
    // takes only the entries that can fall on the `anzeigeMonate` shown around today
    // and those the task list shows for `aufgabenAuswahl` (its remembered choice),
    // which is what a first picture shows; the rest follows once
    // restLadenErlauben() was called and the thread is done. Until then every save,
    // merge and further load first waits for the rest (restLaden), so nothing works
    // on a part of the calendar.
    static constexpr qint64 GestuftAbBytes = qint64(2) << 20;
    void vorauslesen(int anzeigeMonate, const QString& aufgabenAuswahl = {},
                     qint64 gestuftAbBytes = GestuftAbBytes);
    // Whether only the first days' entries are loaded.
    bool restAusstehend() const { return m_restAusstehend; }
    // The first picture is there: once the rest is read, termineVonAussenGeaendert()
    // asks the owner to take it over (aenderungenVonAussenUebernehmen() does).
    void restLadenErlauben();
    // Takes the whole store over now, waiting for its read; changes made meanwhile to
    // the entries loaded first are kept, and termineUebernommen() is emitted. Nothing
    // when nothing is outstanding.
    void restLaden();
    // Takes over what another process stored since this one last read or wrote the
    // store; true when the entries changed (the days are then rebuilt).
    bool aenderungenVonAussenUebernehmen();
    // Watches the store for writes of other processes; termineVonAussenGeaendert() is
    // emitted shortly after one, for the owner to call aenderungenVonAussenUebernehmen()
    // when it suits (not while an editor holds an entry).
    void aenderungenBeobachten();
    // Writes the store, merging a newer state from the disk first; after a failure the
    // next call tries again.
    bool TermineSpeichern();
    // The one change notification: schedules a sync, marks the wallpaper outdated and
    // writes the store at once.
    bool DataHasChanged();
    // Drops all day records and the stacking levels, so every row is built afresh.
    void CneuFuellen();

    TagPtr GetTag(const QDate& tag) { return m_tage.GetTag(tag); }
    void NotizdateienLaden();
    // Reads the category files; without them the built-in categories stay. The
    // default category for new entries comes from the settings. The result carries
    // what the user is to be told about files that could not be read.
    Result KategorienLaden();

    // The user's answer when the category files were changed by another program while
    // the list was being edited here.
    enum class KategorienWahl
    {
        EigeneBehalten, // the list edited here replaces the other one
        AndereUebernehmen,
        Abbrechen
    };
    // Asked with KategorienKonflikt; the window asks the user, the command line decides.
    using KategorienFrage = std::function<KategorienWahl(const QString& frage)>;
    // Writes the category files. When another program changed them since they were read
    // here, `frage` decides whether the list edited here replaces that change. A failure
    // when nothing was written (with the message when a write failed, without one when
    // the answer was to cancel).
    Result KategorienSpeichern(const KategorienFrage& frage);
    // Takes over what another program wrote into the category files: at once while the
    // list here is as read, otherwise the question given to setRueckfragen decides. Also
    // the handler of the watch.
    void kategorienVonAussen();
    // What the watches and the store cannot settle alone: the owner answers the
    // category question and shows what is to be told (a file that cannot be read, a
    // store that cannot be saved). Without them the edited list is kept and nothing is
    // told; the return values still say what failed.
    void setRueckfragen(KategorienFrage frage, std::function<void(const Result&)> melden);
    // The list as last read or written; the live list differs while it is being edited.
    const QList<KategorieEintrag>& kategorienBasis() const { return m_kategorienBasis; }
    static inline const QString KategorienKonflikt = QStringLiteral(
        "Die Kategorien wurden außerhalb von Tirsanel geändert (von einem anderen Programm oder Benutzer), "
        "während Sie sie bearbeitet haben.\r\n\r\nJa: Ihre Fassung behalten.\r\nNein: die geänderte "
        "Fassung übernehmen (Ihre Änderungen der Kategorien werden verworfen).");

    // The country list as offered in the settings: "no country" first, then the
    // tables of the data folder.
    static QStringList laenderListe(const QString& datenordner);
    FeiertagsEinstellungen gespeicherteFeiertagsEinstellungen() const;
    void FeiertageLaden(const FeiertagsEinstellungen& einstellungen);

    // Appends a new entry (changed, saved, days rebuilt).
    bool TerminHinzufuegen(const TerminPtr& termin);

    bool syncAutomatisch() const { return m_syncAutomatisch; }
    void setSyncAutomatisch(bool an) { m_syncAutomatisch = an; }
    bool syncPending() const { return m_syncPending; }
    void setSyncPending(bool pending) { m_syncPending = pending; }
    bool wallpaperOutdated() const { return m_wallpaperOutdated; }
    void setWallpaperOutdated(bool outdated) { m_wallpaperOutdated = outdated; }

Q_SIGNALS:
    void syncAngefordert(); // restart the sync timer at 5 s
    void wallpaperVeraltet();
    void tageNeuGefuellt();
    void termineVonAussenGeaendert();
    // The categories were taken over from another program's write.
    void kategorienVonAussenGeaendert();
    // The entry list was merged with another process's changes.
    void termineUebernommen();

private:
    QString m_datenordner;
    SettingsStore* m_settings;
    TerminListe m_termine;
    TerminStore m_store;
    SideFiles m_seitendateien;
    Feiertage m_feiertage;
    Kategorien m_kategorien;
    Sichtbarkeit m_sichtbarkeit;
    DayAssembler m_tage;
    bool m_syncAutomatisch = false;
    bool m_syncPending = false;
    bool m_wallpaperOutdated = false;
    bool m_geladen = false;
    bool m_zuerstGelesen = false; // vorauslesen() picks the first days' entries
    bool m_restAusstehend = false;
    bool m_restErlaubt = false;
    TerminListe m_zuerstBasis; // the first entries as read, for keeping changes made since
    QTimer* m_restWarten = nullptr;
    QList<KategorieEintrag> m_kategorienBasis;
    bool m_kategorienGelesen = false;
    QStringList m_notizdateien;
    KategorienFrage m_kategorienFrage;
    std::function<void(const Result&)> m_melden;
    void seitendateienBeobachten();
    void kategorienUebernehmen(const QList<KategorieEintrag>& liste);
    void notizdateienVonAussen();
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_watchDelay = nullptr;
};

} // namespace tirsanel
