/*
 * Builds the rows of the yearly and series tables from the entry list, skipping deleted entries
 * (del == 1). Each row keeps its entry's list index so a selected row leads back to the entry.
 * Both sorts are stable, so rows with equal keys keep entry-list order. zeileNachAenderung picks
 * the row to select after a change.
 */
#include "ListenTabs.h"

#include "calendar/CalendarMath.h"
#include "calendar/Kategorien.h"
#include "calendar/SerienRegel.h"
#include "model/TerminPruefung.h"

#include <algorithm>

namespace tirsanel {

namespace {

QString zweistellig(int n)
{
    // Pads to two digits, so 3 becomes "03" and "03 / 07" sorts before "11 / 02".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QList<JaehrlicheZeile> jaehrlicheZeilen(const TerminListe& termine, const Kategorien& kategorien)
{
    QList<JaehrlicheZeile> zeilen;
    for (int i = 0; i < termine.size(); ++i) {
        const TTermin& t = *termine.at(i);
        if (t.Typ != TerminTyp::Jaehrlich || t.del == 1)
            continue;
        JaehrlicheZeile z;
        // An impossible date leaves both date columns empty, which sorts the row first,
        // where it can be found and corrected.
        if (hatDarstellbareDaten(t)) {
            const QDate d = dateOf(t.DatumZeit);
            z.datum = zweistellig(d.month()) + QStringLiteral(" / ") + zweistellig(d.day());
            // Sternzeichen gets day first, for example "07.03" for 7 March.
            z.sternzeichen = Sternzeichen(zweistellig(d.day()) + QLatin1Char('.') + zweistellig(d.month()));
        }
        // The name is empty for number 0 or for a number outside the list.
        z.kategorie = kategorien.name(t.k);
        z.text = t.Text;
        // The index is the position in `termine`, not in `zeilen`.
        z.index = i;
        zeilen.append(z);
    }
    std::stable_sort(zeilen.begin(), zeilen.end(), [](const JaehrlicheZeile& a, const JaehrlicheZeile& b) {
        return a.datum.compare(b.datum, Qt::CaseInsensitive) < 0;
    });
    return zeilen;
}

QList<SerienZeile> serienZeilen(const TerminListe& termine)
{
    QList<SerienZeile> zeilen;
    for (int i = 0; i < termine.size(); ++i) {
        const TTermin& t = *termine.at(i);
        if (t.Typ != TerminTyp::Serie || t.del == 1)
            continue;
        zeilen.append({STregeltext(t), t.Text, i});
    }
    std::stable_sort(zeilen.begin(), zeilen.end(), [](const SerienZeile& a, const SerienZeile& b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    return zeilen;
}

int zeileNachAenderung(int position, int anzahl)
{
    if (anzahl <= 0)
        return -1;
    // For example, position 5 with 3 rows gives 2, position -1 gives 0, and 0 rows give -1.
    return std::clamp(position, 0, anzahl - 1);
}

} // namespace tirsanel
