#include "Aufgaben.h"

#include "calendar/Kalender.h"
#include "calendar/Sichtbarkeit.h"

#include <QCollator>
#include <QLocale>
#include <QSet>
#include <algorithm>

namespace tirsanel {

namespace {

constexpr qint64 kTagFaktor = 1000000;

bool lebendeAufgabe(const TTermin& t)
{
    return t.Typ == TerminTyp::Aufgabe && t.del != 1;
}

// The day an open item is sorted by. An impossible date goes behind every real one, so
// the item stays in the panel, where it can be corrected, and its number cannot overflow.
qint64 sortierTag(const TTermin& t)
{
    return istDarstellbar(t.DatumZeit) ? dayNumber(t.DatumZeit) : kLetzterDarstellbarerTag + 1;
}

} // namespace

QStringList aufgabenListenSortiert(const TerminListe& termine)
{
    QStringList namen;
    QSet<QString> gesehen;
    for (const TerminPtr& t : termine) {
        if (!lebendeAufgabe(*t) || t->Liste.isEmpty() || gesehen.contains(t->Liste))
            continue;
        gesehen.insert(t->Liste);
        namen.append(t->Liste);
    }
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that differ only in case still get a fixed order.
    std::sort(namen.begin(), namen.end(), [&collator](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return namen;
}

QStringList CBListeEintraege(const TerminListe& termine)
{
    return QStringList{AufgabenAuswahl::Alle, AufgabenAuswahl::OhneListe,
                       AufgabenAuswahl::TermineMitCheckbox} +
           aufgabenListenSortiert(termine);
}

bool istListenAuswahl(const QString& auswahl)
{
    return !auswahl.isEmpty() && auswahl != AufgabenAuswahl::Alle && auswahl != AufgabenAuswahl::OhneListe &&
           auswahl != AufgabenAuswahl::TermineMitCheckbox;
}

bool inAufgabenPanel(const TTermin& t, const QString& auswahl, const Sichtbarkeit& sicht)
{
    if (t.del == 1 || !sicht.showThisT(t))
        return false;
    const bool termineMitCheckbox = auswahl == AufgabenAuswahl::TermineMitCheckbox;
    if (t.Typ == TerminTyp::Termin)
        return termineMitCheckbox && t.checkable;
    if (t.Typ != TerminTyp::Aufgabe || termineMitCheckbox)
        return false;
    if (auswahl == AufgabenAuswahl::Alle || auswahl == t.Liste)
        return true;
    return t.Liste.isEmpty() && auswahl == AufgabenAuswahl::OhneListe;
}

AufgabenStand AufgabenRefresh(const TerminListe& termine, const QString& auswahl, const Sichtbarkeit& sicht)
{
    AufgabenStand stand;
    for (int i = 0; i < termine.size(); ++i) {
        const TTermin& t = *termine.at(i);
        if (!inAufgabenPanel(t, auswahl, sicht))
            continue;
        if (t.checked)
            stand.erledigt.append({i, i});
        else
            stand.offen.append({sortierTag(t) * kTagFaktor + i, i});
    }
    // By number, not by its text: a day number of another length (a task without
    // a due date is dated 30.12.1899) must not jump out of the date order.
    std::stable_sort(stand.offen.begin(), stand.offen.end(),
                     [&termine](const AufgabenZeile& a, const AufgabenZeile& b) {
                         const qint64 ta = sortierTag(*termine.at(a.index));
                         const qint64 tb = sortierTag(*termine.at(b.index));
                         return ta != tb ? ta < tb : a.index < b.index;
                     });
    return stand;
}

TerminPtr neueAufgabe(const QDate& tag, int kategorie, const QString& auswahl)
{
    auto t = std::make_shared<TTermin>();
    t->Typ = TerminTyp::Aufgabe;
    t->DatumZeit = toDateValue(tag);
    t->k = kategorie;
    if (istListenAuswahl(auswahl))
        t->Liste = auswahl;
    return t;
}

bool aufgabeAbhaken(Kalender& kalender, int index)
{
    if (index < 0 || index >= kalender.termine().size())
        return false;
    TTermin& t = *kalender.termine().at(index);
    t.checked = !t.checked;
    t.changed();
    return kalender.DataHasChanged();
}

} // namespace tirsanel
