#include "Kalender.h"

#include "platform/SystemPaths.h"
#include "storage/Einstellungen.h"
#include "storage/EntpackOrdner.h"
#include "storage/Sicherung.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace tirsanel {

Kalender::Kalender(const QString& dataFolder, SettingsStore* settings, QObject* parent)
    : QObject(parent), m_datenordner(dataFolder), m_settings(settings), m_store(dataFolder),
      m_seitendateien(dataFolder), m_tage(m_termine)
{
    m_tage.setFeiertagsQuelle([this](const QDate& tag) { return m_feiertage.FeiertagsText(tag); });
    m_kategorien.setListe(SideFiles::standardKategorien());
    // A take-over or backup killed earlier is settled before anything here is read.
    QStringList sicherungsordner{
        Sicherung::ordnerAufloesen(Sicherung::StandardOrdner, dataFolder, SystemPaths::programFolder())};
    if (m_settings)
        sicherungsordner << Sicherung::ordnerAufloesen(Einstellungen::laden(*m_settings).autobackupPath,
                                                       dataFolder, SystemPaths::programFolder());
    Reste::aufraeumen(dataFolder, sicherungsordner);
}

void Kalender::setAbonnierteTermine(const TerminListe& termine)
{
    m_tage.setAbonnierte(termine);
    Q_EMIT tageNeuGefuellt();
}

void Kalender::KategorienLaden()
{
    if (const auto liste = m_seitendateien.loadKategorien())
        m_kategorien.setListe(*liste);
    if (m_settings)
        m_kategorien.setStandard(m_settings->intValue(EinstellungenFenster, QStringLiteral("LBKat.Tag"), 0));
    m_sichtbarkeit.weitereNeuAufbauen(m_kategorien.anzahl());
}

bool Kalender::KategorienSpeichern()
{
    if (m_settings)
        m_settings->setInt(EinstellungenFenster, QStringLiteral("LBKat.Tag"), m_kategorien.standard());
    return m_seitendateien.saveKategorien(m_kategorien.liste());
}

bool Kalender::TermineLaden()
{
    if (m_geladen) {
        aenderungenVonAussenUebernehmen();
        return m_store.zustand() == TerminStore::Zustand::Gelesen;
    }
    const bool ok = m_store.TermineLaden(m_termine);
    m_geladen = true;
    m_tage.setTermine(m_termine);
    CneuFuellen();
    return ok;
}

bool Kalender::TermineFuerTageLaden(const QDate& von, int tage)
{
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
    if (m_store.abgleichen(m_termine) != TerminStore::Abgleich::Uebernommen)
        return false;
    m_tage.setTermine(m_termine);
    CneuFuellen();
    Q_EMIT termineUebernommen();
    return true;
}

void Kalender::aenderungenBeobachten()
{
    if (m_watcher)
        return;
    m_watcher = new QFileSystemWatcher(this);
    m_watchDelay = new QTimer(this);
    // A writer's rename shows up as several events; one look after they settled.
    m_watchDelay->setSingleShot(true);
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
    m_watcher->addPath(m_store.folder());
    if (QFileInfo::exists(datei))
        m_watcher->addPath(datei);
}

bool Kalender::TermineSpeichern()
{
    bool abgeglichen = false;
    const bool ok = m_store.TermineSpeichern(m_termine, &abgeglichen);
    if (abgeglichen) {
        m_tage.setTermine(m_termine);
        CneuFuellen();
        Q_EMIT termineUebernommen();
    }
    return ok;
}

bool Kalender::DataHasChanged()
{
    if (m_syncAutomatisch) {
        m_syncPending = true;
        Q_EMIT syncAngefordert();
    }
    m_wallpaperOutdated = true;
    Q_EMIT wallpaperVeraltet();
    return TermineSpeichern();
}

void Kalender::CneuFuellen()
{
    m_tage.neuFuellen();
    Q_EMIT tageNeuGefuellt();
}

void Kalender::NotizdateienLaden()
{
    const QStringList namen = m_seitendateien.Notizdateien();
    m_tage.setNotizdateien(QSet<QString>(namen.cbegin(), namen.cend()));
}

QStringList Kalender::laenderListe(const QString& datenordner)
{
    return QStringList{KeinLand} + Feiertage::laender(datenordner);
}

FeiertagsEinstellungen Kalender::gespeicherteFeiertagsEinstellungen() const
{
    FeiertagsEinstellungen e;
    if (!m_settings)
        return e;
    const QStringList laender = laenderListe(m_datenordner);
    const int land = m_settings->intValue(EinstellungenFenster, QStringLiteral("FeiertagLand.Tag"), 0);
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
    if (!e.land.isEmpty() && QFileInfo::exists(m_datenordner + e.land + QStringLiteral(".hol")))
        datei = e.land + QStringLiteral(".hol");
    m_feiertage.FeiertageLaden(m_datenordner, datei, e.bundesland, e.additionalFlags, e.spezialFlags);
    CneuFuellen();
}

bool Kalender::TerminHinzufuegen(const TerminPtr& termin)
{
    termin->changed();
    m_termine.append(termin);
    m_tage.setTermine(m_termine);
    CneuFuellen();
    return DataHasChanged();
}

} // namespace tirsanel
