/*
 * Works out the pixel height of a day row from the design and the entries that are visible on that
 * day. monatsKopfHoehe adds the month header bar on the 1st of a month. GetTagHoehe counts the
 * visible entries by kind, turns the normal ones into text lines according to the list layout, and
 * grows the standard height by one spacing step per extra line. CMeasureItem picks the height for
 * the main list by the design's mode, and only mode Alles does the full count.
 */
#include "ZeilenHoehe.h"

#include "calendar/Sichtbarkeit.h"

#include <algorithm>

namespace tirsanel {

int monatsKopfHoehe(const TTag& tag, const GesamtDesign& design)
{
    if (dateOf(tag.date).day() == 1 && design.EinzelTagInfos.ETI_MonatsUeberschrift.B_Sichtbar)
        return design.TagGenerell.I_MonatsUeberschriftsBalkenHoehe;
    return 0;
}

int GetTagHoehe(const TTag& tag, const GesamtDesign& design, const Sichtbarkeit& sicht)
{
    const int kopf = monatsKopfHoehe(tag, design);
    int n = 0;
    int y = 0;
    int h = 0;
    // Only checkable tasks count as normal entries; other tasks and unlisted types add nothing.
    // Any number of holiday entries sets h to 1, and a holiday text on the record adds one more
    // line.
    for (const TerminPtr& t : tag.termine) {
        if (!sicht.showThisT(*t))
            continue;
        if (t->Typ == TerminTyp::Termin || t->Typ == TerminTyp::Serie ||
            (t->Typ == TerminTyp::Aufgabe && t->checkable))
            ++n;
        else if (t->Typ == TerminTyp::Jaehrlich)
            ++y;
        else if (t->Typ == TerminTyp::Feiertag)
            h = 1;
    }
    if (!tag.feiertagstext.isEmpty())
        ++h;

    const NDTermineInfos& normal = design.TermineInfos.TI_NormaleTermine;
    const int a = normal.I_AnzahlZeilenBzwSpalten;
    // With several columns or rows the count becomes lines. Example with a = 3 and n = 4:
    // Untereinander gives min(4, 3) = 3, while side by side gives (4 + 2) / 3 = 2.
    if (a > 1)
        n = normal.I_HintereinanderOderUntereinander == Listenmodus::Untereinander ? std::min(n, a)
                                                                                   : (n + a - 1) / a;
    const int s = normal.I_AbstandZumNaechsten;
    const int sj = design.TermineInfos.TI_JaehrlicheTermine.I_AbstandZumNaechsten;
    const int standard = design.TagGenerell.I_Standardhoehe;

    // qint64 keeps large spacing values from overflowing before the clamp below.
    qint64 hoehe = standard;
    switch (design.TagGenerell.I_HoehenBerechnung) {
    case Hoehenmodus::Alles:
        // The bigger of the two needs wins, and the first line fits in the standard height.
        // Example: s = 14, y = 1, h = 1, n = 3 gives 14 * (3 - 1) + standard = 28 + standard; a
        // day without entries stays at standard.
        hoehe = qint64(s) * std::max(std::max(y + h, n) - 1, 0) + standard;
        break;
    case Hoehenmodus::NormaleTermine:
        hoehe = qint64(s) * std::max(n - 1, 0) + standard;
        break;
    case Hoehenmodus::JaehrlicheTermine:
        hoehe = qint64(sj) * std::max(y + h - 1, 0) + standard;
        break;
    default:
        break;
    }
    // The header is added after the switch, so unknown modes still get it on top of the standard
    // height.
    hoehe += kopf;
    // A negative height from odd design values would break the list layout.
    return static_cast<int>(std::clamp<qint64>(hoehe, 1, kMaxZeilenhoehe));
}

int GetTagHoehe(qint64 tag, const TagQuelle& getTag, const GesamtDesign& design, const Sichtbarkeit& sicht)
{
    // getTag must hand back a filled record, because it is dereferenced directly.
    const TagPtr t = getTag(tag);
    return GetTagHoehe(*t, design, sicht);
}

int CMeasureItem(qint64 tag, const TagQuelle& getTag, const GesamtDesign& design, const Sichtbarkeit& sicht,
                 int standardZeilenhoehe)
{
    switch (design.TagGenerell.I_HoehenBerechnung) {
    case Hoehenmodus::Fest: {
        // The fixed mode needs only the date, so the day record is never fetched. The result is
        // raised to at least 1 but not capped at kMaxZeilenhoehe.
        int hoehe = design.TagGenerell.I_Standardhoehe;
        if (dateOfDay(tag).day() == 1 && design.EinzelTagInfos.ETI_MonatsUeberschrift.B_Sichtbar)
            hoehe += design.TagGenerell.I_MonatsUeberschriftsBalkenHoehe;
        return std::max(hoehe, 1);
    }
    case Hoehenmodus::Alles:
        return GetTagHoehe(tag, getTag, design, sicht);
    default:
        return standardZeilenhoehe;
    }
}

} // namespace tirsanel
