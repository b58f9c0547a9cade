/*
 * Ties the entry list to its store, the day records, the holiday tables, the categories and the
 * note and category side files of one data folder. Entries are loaded in one of two ways: the
 * whole store, or, after vorauslesen picked it, a first read of the entries near today. In the
 * second case restLaden merges in the rest before any save, merge or later load, and edits made to
 * the first part are kept. Writes by other processes arrive through a delayed file watch on the
 * store and through the side-file watcher for categories and notes. Category saves compare three
 * lists to detect outside changes: the disk, the base (the list as last read or written) and the
 * edited list.
 */
#include "Kalender.h"

#include "calendar/Aufgaben.h"
#include "calendar/ShownRange.h"
#include "model/TerminAbgleich.h"
#include "platform/Clock.h"
#include "platform/SystemPaths.h"
#include "storage/Einstellungen.h"
#include "storage/EntpackOrdner.h"
#include "storage/SeitendateiWaechter.h"
#include "storage/Sicherung.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace tirsanel {

Kalender::Kalender(const QString& dataFolder, SettingsStore* settings, QObject* parent)
    : QObject(parent), m_datenordner(dataFolder), m_settings(settings), m_store(dataFolder),
      m_seitendateien(dataFolder), m_tage(m_termine)
{
    // The lambda reads m_feiertage only when a day asks, so a later FeiertageLaden takes effect
    // without setting the source again.
    m_tage.setFeiertagsQuelle([this](const QDate& tag) { return m_feiertage.FeiertagsText(tag); });
    // The built-in categories stand until KategorienLaden finds the files.
    m_kategorien.setListe(SideFiles::standardKategorien());
    // A take-over or backup killed earlier is settled before anything here is read.
    QStringList sicherungsordner{
        Sicherung::ordnerAufloesen(Sicherung::StandardOrdner, dataFolder, SystemPaths::programFolder())};
    // With settings, the user's automatic backup folder is settled as well as the standard one;
    // without settings only the standard folder is.
    if (m_settings)
        sicherungsordner << Sicherung::ordnerAufloesen(Einstellungen::laden(*m_settings).autobackupPath,
                                                       dataFolder, SystemPaths::programFolder());
    Reste::aufraeumen(dataFolder, sicherungsordner);
}

void Kalender::setAbonnierteTermine(const TerminListe& termine)
{
    // Subscribed entries go only to the day assembler; m_termine is untouched, so they never reach
    // a save.
    m_tage.setAbonnierte(termine);
    Q_EMIT tageNeuGefuellt();
}

Result Kalender::KategorienLaden()
{
    Result gelesen;
    // `gelesen` carries read problems even when no list comes back; in that case the current list
    // stays.
    if (const auto liste = m_seitendateien.loadKategorien(&gelesen))
        m_kategorien.setListe(*liste);
    // The base is taken whether or not the read succeeded; later saves and watch events compare
    // the disk and the edited list against it.
    m_kategorienBasis = m_kategorien.liste();
    // Before this flag is set, KategorienSpeichern writes without looking at the disk, and
    // kategorienVonAussen ignores outside writes.
    m_kategorienGelesen = true;
    // setStandard clamps the stored number to 0 ... anzahl(), so it must follow setListe; for
    // example, a stored 7 with 4 categories becomes 0.
    if (m_settings)
        m_kategorien.setStandard(m_settings->intValue(EinstellungenFenster, QStringLiteral("LBKat.Tag"), 0));
    // The visibility marks of the further categories are rebuilt for the new count.
    m_sichtbarkeit.weitereNeuAufbauen(m_kategorien.anzahl());
    return gelesen;
}

void Kalender::setRueckfragen(KategorienFrage frage, std::function<void(const Result&)> melden)
{
    m_kategorienFrage = std::move(frage);
    m_melden = std::move(melden);
    // The store reports its own failures through the same callback.
    m_store.setMeldungen(m_melden);
}

Result Kalender::KategorienSpeichern(const KategorienFrage& frage)
{
    // The default is stored even when the write below is later cancelled or fails.
    if (m_settings)
        m_settings->setInt(EinstellungenFenster, QStringLiteral("LBKat.Tag"), m_kategorien.standard());
    // The look at the files and the write are one step for every writer.
    std::optional<FolderLock> sperre;
    // The lock lives in `sperre` until it is reset or the function returns, covering both the read
    // and the write.
    TextDatei::lockFolderOf(m_seitendateien.path(DateiNamen::Kategorien), sperre);
    Result told;
    // Before the first KategorienLaden there is no base to compare with, so no conflict can be
    // found.
    const auto platte = m_kategorienGelesen ? m_seitendateien.loadKategorien(&told) : std::nullopt;
    // A conflict needs a disk list that differs from both the base and the edited list. For
    // example, base A, edited B, disk C asks; disk A (no outside write) or disk B (the same list
    // written elsewhere) goes straight to the write.
    if (platte && *platte != m_kategorienBasis && *platte != m_kategorien.liste()) {
        // Without a question callback, the list edited here wins.
        switch (frage ? frage(KategorienKonflikt) : KategorienWahl::EigeneBehalten) {
        case KategorienWahl::EigeneBehalten:
            break;
        case KategorienWahl::AndereUebernehmen:
            // The lock is released because nothing more is written.
            sperre.reset();
            m_kategorienBasis = *platte;
            kategorienUebernehmen(*platte);
            // The result counts as success although nothing was written, since the disk already
            // holds the chosen list.
            return told.withOutcome(true);
        case KategorienWahl::Abbrechen:
            // Left open: nothing written, the edited list stays.
            return told.withOutcome(false);
        }
    }
    // After a failed write the base stays the same, so the next save still compares against it.
    if (!told.add(m_seitendateien.saveKategorien(m_kategorien.liste())).ok())
        return told;
    // After a successful write, the written list is the new base, so this process's own write seen
    // by the watch is not taken for an outside change.
    m_kategorienBasis = m_kategorien.liste();
    return told;
}

void Kalender::kategorienUebernehmen(const QList<KategorieEintrag>& liste)
{
    // The marks of the further categories stay as far as the list allows.
    const QString marken = m_sichtbarkeit.weitereHint();
    m_kategorien.setListe(liste);
    m_sichtbarkeit.weitereNeuAufbauen(m_kategorien.anzahl());
    m_sichtbarkeit.weitereAusHint(marken);
    // The days are rebuilt because they show the category names and colours.
    CneuFuellen();
    Q_EMIT kategorienVonAussenGeaendert();
}

void Kalender::kategorienVonAussen()
{
    Result gelesen;
    const auto platte = m_seitendateien.loadKategorien(&gelesen);
    // Read problems are reported even when the list is not taken over.
    if (m_melden)
        m_melden(gelesen);
    // Nothing happens when the files were never loaded here, when they cannot be read, or when the
    // disk still equals the base (for example, this process's own write).
    if (!m_kategorienGelesen || !platte || *platte == m_kategorienBasis)
        return;
    // An unedited list, or one edited into exactly the disk list, is taken over without asking.
    const bool bearbeitet = m_kategorien.liste() != m_kategorienBasis;
    // This question has no cancel: anything but keeping takes the other list over.
    if (bearbeitet && *platte != m_kategorien.liste() &&
        (!m_kategorienFrage || m_kategorienFrage(KategorienKonflikt) == KategorienWahl::EigeneBehalten)) {
        // Kept: the edited list replaces the other one when it is saved.
        m_kategorienBasis = *platte;
        // Because the base now equals the disk, the next KategorienSpeichern finds no conflict and
        // overwrites that write without asking again.
        return;
    }
    m_kategorienBasis = *platte;
    kategorienUebernehmen(*platte);
}

// A note file written or deleted by another program shows or hides the day's mark.
void Kalender::notizdateienVonAussen()
{
    // Comparing the whole name list means folder events that did not change any note file cause no
    // rebuild.
    const QStringList namen = m_seitendateien.Notizdateien();
    if (namen == m_notizdateien)
        return;
    m_notizdateien = namen;
    m_tage.setNotizdateien(QSet<QString>(namen.cbegin(), namen.cend()));
    CneuFuellen();
}

void Kalender::seitendateienBeobachten()
{
    // The watcher is obtained per data folder.
    SeitendateiWaechter& waechter = SeitendateiWaechter::fuer(m_datenordner);
    const QStringList kategorien{m_seitendateien.path(DateiNamen::Kategorien),
                                 m_seitendateien.path(DateiNamen::KategorienFarben)};
    for (const QString& datei : kategorien)
        waechter.beobachten(datei);
    // The watcher reports every path it watches; only the two category files, copied into the
    // lambda, lead to kategorienVonAussen.
    connect(&waechter, &SeitendateiWaechter::geaendert, this, [this, kategorien](const QString& pfad) {
        if (kategorien.contains(pfad))
            kategorienVonAussen();
    });
    connect(&waechter, &SeitendateiWaechter::ordnerGeaendert, this, &Kalender::notizdateienVonAussen);
}

bool Kalender::TermineLaden()
{
    // After the first load, a call only finishes an outstanding rest and merges other processes'
    // writes. It returns true only when the store is in the Gelesen state.
    if (m_geladen) {
        restLaden();
        aenderungenVonAussenUebernehmen();
        return m_store.zustand() == TerminStore::Zustand::Gelesen;
    }
    bool ok = false;
    // The two-step read is used only when vorauslesen chose it and restLadenErlauben has not yet
    // been called; otherwise the whole store is read.
    if (m_zuerstGelesen && !m_restErlaubt) {
        ok = m_store.ZuerstLaden(m_termine);
        m_restAusstehend = true;
        m_zuerstBasis.clear();
        m_zuerstBasis.reserve(m_termine.size());
        // The base holds copies of the entries rather than the shared pointers, so edits to
        // m_termine leave it as read; restLaden compares against it.
        for (const TerminPtr& t : std::as_const(m_termine))
            m_zuerstBasis.append(std::make_shared<TTermin>(*t));
    } else {
        ok = m_store.TermineLaden(m_termine);
    }
    // This is set even after a failed read, so later calls merge rather than reading from scratch.
    m_geladen = true;
    m_tage.setTermine(m_termine);
    CneuFuellen();
    return ok;
}

void Kalender::vorauslesen(int anzeigeMonate, const QString& aufgabenAuswahl, qint64 gestuftAbBytes)
{
    if (m_geladen)
        return;
    // A store below the threshold (2 MiB by default) is read ahead in one step, and
    // m_zuerstGelesen stays false. For example, a 1 MiB file takes this path, while a 3 MiB file
    // is filtered.
    if (QFileInfo(m_store.filePath()).size() < gestuftAbBytes) {
        m_store.vorauslesen();
        return;
    }
    ShownRange bereich;
    bereich.Startdatum = toDateValue(Clock::instance().currentDateTime());
    bereich.Halbbreite = ShownRange::halbbreiteFuer(anzeigeMonate);
    const QDate von = dateOfDay(bereich.firstDay());
    const int tage = bereich.rowCount();
    // The task list beside the days shows entries of any date, and its choice of lists
    // names those of all tasks.
    const bool abhakbareTermine = aufgabenAuswahl == AufgabenAuswahl::TermineMitCheckbox;
    // Entries that can fall on the shown days pass first, deleted ones included. Of the others,
    // deleted entries are dropped and tasks pass; checkable appointments pass only when the task
    // list shows them.
    m_store.vorauslesen([von, tage, abhakbareTermine](const TTermin& t) {
        if (DayAssembler::kannInZeitraumFallen(t, von, tage))
            return true;
        if (t.del == 1)
            return false;
        return t.Typ == TerminTyp::Aufgabe || (abhakbareTermine && t.Typ == TerminTyp::Termin && t.checkable);
    });
    // This makes the next TermineLaden use ZuerstLaden.
    m_zuerstGelesen = true;
}

void Kalender::restLadenErlauben()
{
    // The flag is set even when nothing is outstanding, so a later first TermineLaden reads the
    // whole store.
    m_restErlaubt = true;
    if (!m_restAusstehend)
        return;
    m_store.restLesen();
    // Taken over like another process's write: when no editor holds an entry.
    if (m_store.vorausGanzGelesen()) {
        Q_EMIT termineVonAussenGeaendert();
        return;
    }
    // One timer, created on the first call and reused, polls every 5 ms until the read-ahead
    // thread is done.
    if (!m_restWarten) {
        m_restWarten = new QTimer(this);
        m_restWarten->setInterval(5);
        connect(m_restWarten, &QTimer::timeout, this, [this] {
            // Once restLaden has taken the rest over, nothing is signalled.
            if (!m_restAusstehend || !m_store.vorausGanzGelesen())
                return;
            m_restWarten->stop();
            Q_EMIT termineVonAussenGeaendert();
        });
    }
    m_restWarten->start();
}

void Kalender::restLaden()
{
    if (!m_restAusstehend)
        return;
    // The timer is stopped so that no signal follows for a rest already taken over.
    m_restAusstehend = false;
    if (m_restWarten)
        m_restWarten->stop();
    TerminListe ganz;
    m_store.TermineLaden(ganz);
    // Entries changed, added or deleted since the first read go into the whole list
    // like changes of this process into a newer state of the store.
    if (TerminStore::serialize(m_termine) != TerminStore::serialize(m_zuerstBasis))
        TermineAbgleichen(ganz, m_zuerstBasis, m_termine);
    m_zuerstBasis.clear();
    m_termine.swap(ganz);
    m_tage.setTermine(m_termine);
    CneuFuellen();
    Q_EMIT termineUebernommen();
}

bool Kalender::TermineFuerTageLaden(const QDate& von, int tage)
{
    // Only entries that can fall in the range are read; m_geladen makes later TermineLaden calls
    // merge instead of reading everything.
    const bool ok = m_store.AuszugLaden(m_termine, [von, tage](const TTermin& t) {
        return DayAssembler::kannInZeitraumFallen(t, von, tage);
    });
    m_geladen = true;
    m_tage.setTermine(m_termine);
    CneuFuellen();
    return ok;
}

bool Kalender::aenderungenVonAussenUebernehmen()
{
    // A rest that was outstanding changes the list by itself, so true is returned for it even when
    // the store merges nothing.
    const bool rest = m_restAusstehend;
    restLaden();
    if (m_store.abgleichen(m_termine) != TerminStore::Abgleich::Uebernommen)
        return rest;
    m_tage.setTermine(m_termine);
    CneuFuellen();
    Q_EMIT termineUebernommen();
    return true;
}

void Kalender::aenderungenBeobachten()
{
    // The watch is set up only once.
    if (m_watcher)
        return;
    m_watcher = new QFileSystemWatcher(this);
    m_watchDelay = new QTimer(this);
    // A writer's rename shows up as several events; one look after they settled.
    m_watchDelay->setSingleShot(true);
    // QTimer::start restarts a running timer, so a burst of events gives one check 150 ms after
    // the last event.
    m_watchDelay->setInterval(150);
    const QString datei = m_store.filePath();
    auto beobachten = [this, datei] {
        // A file replaced by a rename loses its watch; the folder's watch sees the
        // rename and the file is watched again.
        if (QFileInfo::exists(datei) && !m_watcher->files().contains(datei))
            m_watcher->addPath(datei);
        m_watchDelay->start();
    };
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, beobachten);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, beobachten);
    connect(m_watchDelay, &QTimer::timeout, this, [this] {
        if (m_store.aufPlatteGeaendert())
            Q_EMIT termineVonAussenGeaendert();
    });
    // The folder is watched so that a store file created or replaced later is noticed.
    m_watcher->addPath(m_store.folder());
    if (QFileInfo::exists(datei))
        m_watcher->addPath(datei);
    seitendateienBeobachten();
}

bool Kalender::TermineSpeichern()
{
    // The rest is merged first, so a save never writes only the first part.
    restLaden();
    bool abgeglichen = false;
    const bool ok = m_store.TermineSpeichern(m_termine, &abgeglichen);
    // Only when the store merged a newer disk state into m_termine are the days rebuilt.
    if (abgeglichen) {
        m_tage.setTermine(m_termine);
        CneuFuellen();
        Q_EMIT termineUebernommen();
    }
    return ok;
}

bool Kalender::DataHasChanged()
{
    // A sync is requested only in automatic mode.
    if (m_syncAutomatisch) {
        m_syncPending = true;
        Q_EMIT syncAngefordert();
    }
    m_wallpaperOutdated = true;
    Q_EMIT wallpaperVeraltet();
    // The result is that of the immediate save.
    return TermineSpeichern();
}

void Kalender::CneuFuellen()
{
    m_tage.neuFuellen();
    Q_EMIT tageNeuGefuellt();
}

void Kalender::NotizdateienLaden()
{
    // Unlike notizdateienVonAussen, this neither compares with the earlier names nor rebuilds the
    // days.
    m_notizdateien = m_seitendateien.Notizdateien();
    m_tage.setNotizdateien(QSet<QString>(m_notizdateien.cbegin(), m_notizdateien.cend()));
}

QStringList Kalender::laenderListe(const QString& datenordner)
{
    // Index 0 is "no country", so a stored setting i names laender.at(i) and 0 means none.
    return QStringList{KeinLand} + Feiertage::laender(datenordner);
}

FeiertagsEinstellungen Kalender::gespeicherteFeiertagsEinstellungen() const
{
    FeiertagsEinstellungen e;
    if (!m_settings)
        return e;
    const QStringList laender = laenderListe(m_datenordner);
    const int land = m_settings->intValue(EinstellungenFenster, QStringLiteral("FeiertagLand.Tag"), 0);
    // For example, a stored 2 picks the second table of the folder; 0 or an index past the list
    // leaves `land` empty.
    if (land > 0 && land < laender.size())
        e.land = laender.at(land);
    e.bundesland = m_settings->intValue(EinstellungenFenster, QStringLiteral("FeiertagBundesland.Tag"), -1);
    e.additionalFlags = m_settings->value(EinstellungenFenster, QStringLiteral("AdditionalFT.Hint"));
    e.spezialFlags = m_settings->value(EinstellungenFenster, QStringLiteral("AndereSpezielleTageLabel.Hint"));
    return e;
}

void Kalender::FeiertageLaden(const FeiertagsEinstellungen& e)
{
    QString datei;
    // The data folder ends with a separator. A country without its ".hol" file passes an empty
    // file name.
    if (!e.land.isEmpty() && QFileInfo::exists(m_datenordner + e.land + QStringLiteral(".hol")))
        datei = e.land + QStringLiteral(".hol");
    m_feiertage.FeiertageLaden(m_datenordner, datei, e.bundesland, e.additionalFlags, e.spezialFlags);
    CneuFuellen();
}

bool Kalender::TerminHinzufuegen(const TerminPtr& termin)
{
    // The entry is marked changed before it joins the list.
    termin->changed();
    m_termine.append(termin);
    m_tage.setTermine(m_termine);
    CneuFuellen();
    return DataHasChanged();
}

} // namespace tirsanel
