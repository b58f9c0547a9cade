/*
 * Both commands follow the same order: ask through the optional confirmation, change the entry
 * list in memory, write the store, refill the rows, and return a notice or an empty failure. A
 * refusal returns before anything changes.
 */
#include "Wartung.h"

#include "calendar/Kalender.h"

namespace tirsanel::Wartung {

Result SyncInformationZuruecksetzen(Kalender& kalender, const Bestaetigung& bestaetigen)
{
    const QString frage =
        QStringLiteral("Achtung! Wollen Sie wirklich die Synchronisations-Information ALLER Termine und "
                       "Aufgaben zurücksetzen?\r\nAlle Termine haben danach denselben Status wie neu "
                       "eingegebene Termine, die noch nicht synchronisiert wurden.");
    if (bestaetigen && !bestaetigen(frage))
        return Result::failure({});

    // Every entry in the list loses its revision, deleted ones too. The per-account revision
    // section of the settings is dropped as well, so those revisions also start again from 0.
    for (const TerminPtr& t : kalender.termine())
        t->Rev = 0;
    kalender.store().setCurrentRev(0);
    if (SettingsStore* settings = kalender.settings())
        settings->removeSection(KontoRevisionenAbschnitt);
    const bool ok = kalender.TermineSpeichern();
    // The rows show the mark of entries not yet synchronised.
    kalender.CneuFuellen();
    // On a failed write the revisions in memory are already 0; only the result reports that the
    // disk still holds the old ones.
    if (!ok)
        return Result::failure({});
    return Result::notice(
        QStringLiteral("OK, Synchronisations-Information der Termine und Aufgaben angepasst."));
}

Result AlleTermineLoeschen(Kalender& kalender, const Bestaetigung& bestaetigen)
{
    TerminListe& termine = kalender.termine();
    const QString frage = QStringLiteral("Derzeit sind ") + QString::number(termine.size()) +
                          QStringLiteral(" Termine und Aufgaben gespeichert.\r\n") +
                          QStringLiteral("Wollen Sie diese Termine und Aufgaben wirklich ALLE löschen?");
    if (bestaetigen && !bestaetigen(frage))
        return Result::failure({});

    // The swap leaves the calendar's list empty for the write while vorher keeps every entry, so a
    // failed write can put them back without copying.
    TerminListe vorher;
    vorher.swap(termine);
    if (!kalender.TermineSpeichern()) {
        // The store told the user why; the entries are still on disk, so they stay here too.
        termine.swap(vorher);
        return Result::failure({});
    }
    kalender.CneuFuellen();
    return Result::notice(QStringLiteral("OK - die Termine wurden gelöscht. Tirsanel wird jetzt beendet."));
}

} // namespace tirsanel::Wartung
