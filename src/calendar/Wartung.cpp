#include "Wartung.h"

#include "calendar/Kalender.h"
#include "platform/UserDialogs.h"

namespace tirsanel::Wartung {

bool SyncInformationZuruecksetzen(Kalender& kalender)
{
    UserDialogs& dialoge = UserDialogs::instance();
    const QString frage =
        QStringLiteral("Achtung! Wollen Sie wirklich die Synchronisations-Information ALLER Termine und "
                       "Aufgaben zurücksetzen?\r\nAlle Termine haben danach denselben Status wie neu "
                       "eingegebene Termine, die noch nicht synchronisiert wurden.");
    if (dialoge.question(frage) != UserDialogs::Answer::Yes)
        return false;

    for (const TerminPtr& t : kalender.termine())
        t->Rev = 0;
    kalender.store().setCurrentRev(0);
    if (SettingsStore* settings = kalender.settings())
        settings->removeSection(KontoRevisionenAbschnitt);
    const bool ok = kalender.TermineSpeichern();
    // The rows show the mark of entries not yet synchronised.
    kalender.CneuFuellen();
    if (ok)
        dialoge.message(
            QStringLiteral("OK, Synchronisations-Information der Termine und Aufgaben angepasst."));
    return ok;
}

bool AlleTermineLoeschen(Kalender& kalender)
{
    UserDialogs& dialoge = UserDialogs::instance();
    TerminListe& termine = kalender.termine();
    const QString frage = QStringLiteral("Derzeit sind ") + QString::number(termine.size()) +
                          QStringLiteral(" Termine und Aufgaben gespeichert.\r\n") +
                          QStringLiteral("Wollen Sie diese Termine und Aufgaben wirklich ALLE löschen?");
    if (dialoge.question(frage) != UserDialogs::Answer::Yes)
        return false;

    TerminListe vorher;
    vorher.swap(termine);
    if (!kalender.TermineSpeichern()) {
        // The store told the user why; the entries are still on disk, so they stay here too.
        termine.swap(vorher);
        return false;
    }
    kalender.CneuFuellen();
    dialoge.message(QStringLiteral("OK - die Termine wurden gelöscht. Tirsanel wird jetzt beendet."));
    return true;
}

} // namespace tirsanel::Wartung
