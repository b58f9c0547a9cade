#pragma once

#include "model/TTag.h"

#include <QString>

namespace tirsanel {

class Kategorien;
class Sichtbarkeit;

// What a screen reader says for the painted parts of the calendar, in the words the rows show.
namespace accessibletexts {

// "Montag, 14. Dezember 2026, 3. Advent, 2 Termine"; entries hidden by the category filter
// are not counted, since they are not on the screen either.
QString tagesName(const TTag& tag, const Sichtbarkeit* sicht);
// "10:00 Zahnarzt Dr. Weiß, Kategorie 1 (Arbeit)"; line breaks of the text become spaces.
QString eintragsName(const TTermin& termin, const Kategorien* kategorien);
// What kind of entry it is and, for tasks, whether it is done.
QString eintragsBeschreibung(const TTermin& termin);
// A task of the task panel: "Steuererklärung, erledigt" / "…, offen".
QString aufgabenName(const TTermin& termin);
// Indexes into `tag.termine` of the entries the filter lets through.
QList<int> sichtbareEintraege(const TTag& tag, const Sichtbarkeit* sicht);

} // namespace accessibletexts
} // namespace tirsanel
