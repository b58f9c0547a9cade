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
            if (t->del == 1 || schonDa.contains(t.get()))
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

int ImportListe::bekannteAnzahl(const TerminListe& kalender, const QList<int>& auswahl) const
{
    const QHash<QString, TerminPtr> index = nachIdentitaet(kalender);
    int n = 0;
    for (const int z : zeilenDerAuswahl(auswahl)) {
        const TerminPtr& t = m_zeilen[z].termin;
        if (t && index.contains(t->TUID))
            ++n;
    }
    return n;
}

ImportListe::Ergebnis ImportListe::importieren(Kalender& kalender, const QList<int>& auswahl,
                                               Bekannte bekannte)
{
    Ergebnis e;
    QHash<QString, TerminPtr> index = nachIdentitaet(kalender.termine());
    for (const int z : zeilenDerAuswahl(auswahl)) {
        const TerminPtr t = m_zeilen[z].termin;
        if (!t)
            continue;
        const auto vorhanden = index.constFind(t->TUID);
        if (vorhanden == index.cend()) {
            // Unknown identities arrive as they were exported, revision included.
            kalender.termine().append(t);
            index.insert(t->TUID, t);
            ++e.neu;
        } else if (bekannte == Bekannte::Aktualisieren) {
            uebernehmen(**vorhanden, *t);
            ++e.aktualisiert;
        } else {
            t->TUID = NeueUID();
            t->changed();
            kalender.termine().append(t);
            index.insert(t->TUID, t);
            ++e.kopiert;
        }
    }
    for (Zeile& zeile : m_zeilen)
        zeile.termin.reset();
    kalender.tage().setTermine(kalender.termine());
    kalender.CneuFuellen();
    e.gespeichert = kalender.DataHasChanged();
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
