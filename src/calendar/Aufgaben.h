#pragma once

#include "model/TTermin.h"
#include "model/TerminListe.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tirsanel {

class Kalender;
class Sichtbarkeit;

// The fixed items of the task list selector, in front of the list names.
namespace AufgabenAuswahl {
inline const QString Alle = QStringLiteral("-Alle-");
inline const QString OhneListe = QStringLiteral("-ohne Liste-");
inline const QString TermineMitCheckbox = QStringLiteral("-Termine mit Checkbox-");
} // namespace AufgabenAuswahl

// One item of a task list. The number is the item's text in the panel; the index
// is kept beside it, so that an entry list of a million entries or more still
// finds its entries.
struct AufgabenZeile
{
    qint64 nummer = 0; // open: day × 1000000 + index; done: index
    int index = -1;    // position in the entry list

    bool operator==(const AufgabenZeile&) const = default;
};

// Contents of the two task lists.
struct AufgabenStand
{
    QList<AufgabenZeile> offen;    // by due day (impossible dates last), then entry-list order
    QList<AufgabenZeile> erledigt; // entry-list order
};

// The distinct non-empty list names of the live tasks, sorted alphabetically
// (case-insensitive, umlauts next to their base letter).
QStringList aufgabenListenSortiert(const TerminListe& termine);

// Items of the selector: "-Alle-", "-ohne Liste-", "-Termine mit Checkbox-", then the
// list names.
QStringList CBListeEintraege(const TerminListe& termine);

// Whether the selector text names a task list (not one of the fixed items, not empty).
bool istListenAuswahl(const QString& auswahl);

// Whether an entry belongs into the task panel under the selector text; the
// category and kind filters are applied as well.
bool inAufgabenPanel(const TTermin& termin, const QString& auswahl, const Sichtbarkeit& sicht);

// Both lists for the selector text. An empty text (the remembered list no longer
// exists) lists the tasks without a list name.
AufgabenStand AufgabenRefresh(const TerminListe& termine, const QString& auswahl, const Sichtbarkeit& sicht);

// A fresh task on the day, with the category and, when the selector names a list,
// that list. Not yet in the entry list.
TerminPtr neueAufgabe(const QDate& tag, int kategorie, const QString& auswahl);

// Ticks or unticks the entry at index: toggles `checked`, marks it changed and
// saves. False when the index is outside the entry list or saving failed.
bool aufgabeAbhaken(Kalender& kalender, int index);

} // namespace tirsanel
