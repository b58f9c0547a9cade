/*
 * Builds the German spoken names and descriptions of days, entries and tasks from the TTag and
 * TTermin data. tagesName counts only the entries that sichtbareEintraege lets through, so the
 * spoken count matches the row, and free text passes through einzeilig so that each name stays on
 * one line.
 */
#include "AccessibleTexts.h"

#include "calendar/Kategorien.h"
#include "calendar/Sichtbarkeit.h"
#include "platform/GermanFormats.h"
#include "view/TagZeichner.h"

namespace tirsanel::accessibletexts {

namespace {

// Turns CRLF, LF and CR into spaces and collapses runs of whitespace, e.g. "Raum 3\r\n\r\nOG"
// becomes "Raum 3 OG".
QString einzeilig(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.simplified();
}

} // namespace

QList<int> sichtbareEintraege(const TTag& tag, const Sichtbarkeit* sicht)
{
    QList<int> indizes;
    // A null filter lets every entry through; hidden entries leave gaps, since each index stays
    // the entry's position in tag.termine.
    for (int i = 0; i < tag.termine.size(); ++i) {
        if (!sicht || sicht->showThisT(*tag.termine.at(i)))
            indizes.append(i);
    }
    return indizes;
}

QString tagesName(const TTag& tag, const Sichtbarkeit* sicht)
{
    QString name = german::locale().toString(dateOf(tag.date), QStringLiteral("dddd, d. MMMM yyyy"));
    // The holiday tables mark days off ("#") and half days ("*"); the row shows them by colour.
    QString feiertag = tag.feiertagstext;
    // Strips every leading marker, so "*#Heiligabend" becomes "Heiligabend"; a text made only of
    // markers adds nothing.
    while (feiertag.startsWith(QLatin1Char('*')) || feiertag.startsWith(QLatin1Char('#')))
        feiertag.remove(0, 1);
    if (!feiertag.isEmpty())
        name += QStringLiteral(", ") + einzeilig(feiertag);
    const auto anzahl = sichtbareEintraege(tag, sicht).size();
    // The visible count picks the wording: 0 gives "keine Termine", 1 gives "1 Termin", 3 gives "3
    // Termine".
    if (anzahl == 0)
        name += QStringLiteral(", keine Termine");
    else if (anzahl == 1)
        name += QStringLiteral(", 1 Termin");
    else
        name += QStringLiteral(", %1 Termine").arg(anzahl);
    if (tag.notizfileavailable)
        name += QStringLiteral(", mit Tagesnotiz");
    return name;
}

QString eintragsName(const TTermin& termin, const Kategorien* kategorien)
{
    QString name = einzeilig(eintragsText(termin, termin.Text, false, false));
    // A category of 0 or below adds nothing; a positive number is spoken, and its name only when
    // kategorien is given and returns a non-empty name.
    if (termin.k > 0) {
        name += QStringLiteral(", Kategorie %1").arg(termin.k);
        const QString kategorie = kategorien ? kategorien->name(termin.k) : QString();
        if (!kategorie.isEmpty())
            name += QStringLiteral(" (%1)").arg(kategorie);
    }
    if (!termin.Ort.isEmpty())
        name += QStringLiteral(", Ort: ") + einzeilig(termin.Ort);
    return name;
}

QString aufgabenName(const TTermin& termin)
{
    QString name = einzeilig(termin.Text);
    // A DatumZeit of zero or less means no date, so no "am" part is added.
    if (termin.DatumZeit > 0)
        name += QStringLiteral(", am ") +
                german::locale().toString(dateOf(termin.DatumZeit), QStringLiteral("d. MMMM yyyy"));
    name += termin.checked ? QStringLiteral(", erledigt") : QStringLiteral(", offen");
    return name;
}

QString eintragsBeschreibung(const TTermin& termin)
{
    switch (termin.Typ) {
    case TerminTyp::Jaehrlich:
        return QStringLiteral("Jährlicher Termin");
    case TerminTyp::Mehrtaegig:
        return QStringLiteral("Mehrtägiger Termin");
    case TerminTyp::Feiertag:
        return QStringLiteral("Feiertag");
    case TerminTyp::Serie:
        return QStringLiteral("Serientermin");
    case TerminTyp::Tagesfarbe:
        return QStringLiteral("Tagesfarbe");
    case TerminTyp::Aufgabe:
        return termin.checked ? QStringLiteral("Aufgabe, erledigt") : QStringLiteral("Aufgabe, offen");
    default:
        return QStringLiteral("Termin");
    }
}

} // namespace tirsanel::accessibletexts
