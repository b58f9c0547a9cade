#include "ImportExportListen.h"

#include "calendar/Kalender.h"
#include "calendar/Sichtbarkeit.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace tirsanel {

QString ExportListe::zeilenText(int zeile) const
{
    if (zeile < 0 || zeile >= m_zeilen.size())
        return {};
    return m_zeilen[zeile]->toString();
}

void ExportListe::hinzufuegen(const TerminPtr& termin)
{
    if (termin)
        m_zeilen.append(termin);
}

void ExportListe::alleVomTyp(const TerminListe& termine, quint8 typ)
{
    for (const TerminPtr& t : termine) {
        if (t->del != 1 && t->Typ == typ)
            m_zeilen.append(t);
    }
}

void ExportListe::alle(const TerminListe& termine)
{
    for (const TerminPtr& t : termine) {
        if (t->del != 1)
            m_zeilen.append(t);
    }
}

void ExportListe::alleSichtbaren(const TerminListe& termine, const Sichtbarkeit& sichtbarkeit)
{
    for (const TerminPtr& t : termine) {
        if (t->del != 1 && sichtbarkeit.showThisT(*t))
            m_zeilen.append(t);
    }
}

void ExportListe::markierteTage(const QList<TagPtr>& tage)
{
    QSet<const TTermin*> schonDa;
    for (const TerminPtr& t : std::as_const(m_zeilen))
        schonDa.insert(t.get());
    for (const TagPtr& tag : tage) {
        for (const TerminPtr& t : tag->termine) {
            // A subscribed calendar's entries are its publisher's; they travel by its address.
            if (t->del == 1 || t->abo || schonDa.contains(t.get()))
                continue;
            schonDa.insert(t.get());
            m_zeilen.append(t);
        }
    }
}

void ExportListe::entfernen(const QList<int>& zeilen)
{
    QList<int> sortiert = zeilen;
    std::sort(sortiert.begin(), sortiert.end(), std::greater<int>());
    sortiert.erase(std::unique(sortiert.begin(), sortiert.end()), sortiert.end());
    for (const int z : std::as_const(sortiert)) {
        if (z >= 0 && z < m_zeilen.size())
            m_zeilen.removeAt(z);
    }
}

QString ImportListe::zeilenText(int zeile) const
{
    return zeile >= 0 && zeile < m_zeilen.size() ? m_zeilen[zeile].text : QString();
}

TerminPtr ImportListe::termin(int zeile) const
{
    return zeile >= 0 && zeile < m_zeilen.size() ? m_zeilen[zeile].termin : TerminPtr();
}

void ImportListe::laden(const TerminListe& termine)
{
    m_zeilen.reserve(m_zeilen.size() + termine.size());
    for (const TerminPtr& t : termine)
        m_zeilen.append({t, t->toString()});
}

QList<int> ImportListe::zeilenDerAuswahl(const QList<int>& auswahl) const
{
    QList<int> zeilen;
    if (auswahl.isEmpty()) {
        for (int i = 0; i < m_zeilen.size(); ++i)
            zeilen.append(i);
        return zeilen;
    }
    for (const int z : auswahl) {
        if (z >= 0 && z < m_zeilen.size())
            zeilen.append(z);
    }
    std::sort(zeilen.begin(), zeilen.end());
    zeilen.erase(std::unique(zeilen.begin(), zeilen.end()), zeilen.end());
    return zeilen;
}

namespace {

QHash<QString, TerminPtr> nachIdentitaet(const TerminListe& termine)
{
    QHash<QString, TerminPtr> index;
    index.reserve(termine.size());
    for (const TerminPtr& t : termine) {
        // A live entry wins over a tombstone of the same identity.
        const auto it = index.constFind(t->TUID);
        if (it == index.cend() || ((*it)->del == 1 && t->del != 1))
            index.insert(t->TUID, t);
    }
    return index;
}

// Everything but the identity, which stays the calendar's.
void uebernehmen(TTermin& ziel, const TTermin& quelle)
{
    const QString tuid = ziel.TUID;
    ziel = quelle;
    ziel.TUID = tuid;
    ziel.MTTiefe = -1;
    ziel.TFtiefe = -1;
    ziel.changed();
}

} // namespace

namespace {

// What one line of an import does. Only an identity the calendar had before the import
// is an update; within the imported lines no line replaces another, so an empty
// identity and every repetition of one (entries of one ".ics" that share a UID, a
// ".tir6" written without TUIDs) make a new entry.
enum class Art
{
    Neu,            // its own identity, unknown to the calendar
    NeueIdentitaet, // needs a fresh identity
    Bekannt,        // the calendar has its identity
};

class Zuordnung
{
public:
    explicit Zuordnung(const TerminListe& kalender) : m_vorher(nachIdentitaet(kalender)) {}

    Art art(const TTermin& t)
    {
        if (t.TUID.isEmpty() || m_gesehen.contains(t.TUID))
            return Art::NeueIdentitaet;
        m_gesehen.insert(t.TUID);
        return m_vorher.contains(t.TUID) ? Art::Bekannt : Art::Neu;
    }
    const TerminPtr& vorhanden(const QString& tuid) const { return *m_vorher.constFind(tuid); }
    // A fresh identity that neither the calendar nor the import uses.
    QString neueIdentitaet()
    {
        QString tuid;
        do
            tuid = NeueUID();
        while (m_vorher.contains(tuid) || m_gesehen.contains(tuid));
        m_gesehen.insert(tuid);
        return tuid;
    }

private:
    QHash<QString, TerminPtr> m_vorher;
    QSet<QString> m_gesehen;
};

} // namespace

int ImportListe::bekannteAnzahl(const TerminListe& kalender, const QList<int>& auswahl) const
{
    Zuordnung zuordnung(kalender);
    int n = 0;
    for (const int z : zeilenDerAuswahl(auswahl)) {
        const TerminPtr& t = m_zeilen[z].termin;
        if (t && zuordnung.art(*t) == Art::Bekannt)
            ++n;
    }
    return n;
}

ImportListe::Ergebnis ImportListe::importieren(Kalender& kalender, const QList<int>& auswahl,
                                               Bekannte bekannte)
{
    Ergebnis e;
    Zuordnung zuordnung(kalender.termine());
    // What the import changes, to be taken back when the store refuses it.
    QSet<const TTermin*> angefuegt;
    QList<QPair<TerminPtr, TTermin>> vorherigeStaende;
    const auto anfuegen = [&](const TerminPtr& t) {
        kalender.termine().append(t);
        angefuegt.insert(t.get());
    };
    for (const int z : zeilenDerAuswahl(auswahl)) {
        const TerminPtr t = m_zeilen[z].termin;
        if (!t)
            continue;
        switch (zuordnung.art(*t)) {
        case Art::Neu:
            // Unknown identities arrive as they were exported, revision included.
            anfuegen(t);
            ++e.neu;
            break;
        case Art::NeueIdentitaet:
            t->TUID = zuordnung.neueIdentitaet();
            t->changed();
            anfuegen(t);
            ++e.neu;
            break;
        case Art::Bekannt:
            if (bekannte == Bekannte::Aktualisieren) {
                const TerminPtr& ziel = zuordnung.vorhanden(t->TUID);
                vorherigeStaende.append({ziel, *ziel});
                uebernehmen(*ziel, *t);
                ++e.aktualisiert;
            } else {
                t->TUID = zuordnung.neueIdentitaet();
                t->changed();
                anfuegen(t);
                ++e.kopiert;
            }
            break;
        }
    }
    kalender.tage().setTermine(kalender.termine());
    kalender.CneuFuellen();
    e.gespeichert = kalender.DataHasChanged();
    if (!e.gespeichert) {
        // The calendar stays as it was; the lines stay for another try.
        TerminListe& termine = kalender.termine();
        termine.erase(std::remove_if(termine.begin(), termine.end(),
                                     [&](const TerminPtr& t) { return angefuegt.contains(t.get()); }),
                      termine.end());
        for (const auto& [ziel, stand] : std::as_const(vorherigeStaende))
            *ziel = stand;
        kalender.tage().setTermine(termine);
        kalender.CneuFuellen();
        e = Ergebnis{};
        e.gespeichert = false;
        return e;
    }
    for (Zeile& zeile : m_zeilen)
        zeile.termin.reset();
    return e;
}

QString ImportListe::meldung(const Ergebnis& e)
{
    QString s = QString::number(e.gesamt()) + QStringLiteral(" Termine wurden importiert.");
    if (e.aktualisiert > 0)
        s += QStringLiteral("\r\n%1 davon haben vorhandene Termine aktualisiert.").arg(e.aktualisiert);
    if (e.kopiert > 0)
        s +=
            QStringLiteral("\r\n%1 davon wurden als neue Termine neben vorhandenen angelegt.").arg(e.kopiert);
    return s;
}

} // namespace tirsanel
