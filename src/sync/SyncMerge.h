#pragma once

#include "model/TerminListe.h"

#include <QByteArrayView>
#include <QSet>
#include <QStringList>
#include <QStringView>

namespace tirsanel {

// UpdateDB: merges the entries of one sync response into the entry list. Everything is
// worked out on a copy first, so a response that cannot be taken changes nothing.
class SyncMerge
{
public:
    enum class Ergebnis
    {
        Ok,
        KeinJson,            // no JSON array at all (an HTML page, cut-off text)
        Verarbeitungsfehler, // an array, but with elements that are no entries
        FalschesPasswort,    // a received text does not decrypt with the data password
    };

    struct Bericht
    {
        Ergebnis ergebnis = Ergebnis::Ok;
        TerminListe termine; // the merged list (Ok only)
        int empfangen = 0;   // entries taken into account; rejected changes not counted
        int elemente = 0;    // elements of the array, rejected changes included
        qint32 hoechsteRev = 0;
        QString hoechsteTuid;  // the entry that came with hoechsteRev
        QStringList logZeilen; // "Termin [...] aktualisiert", ..., "Aktueller Stand: Rev. n"
        QStringList konfliktMeldungen;
        QSet<QString> tuids; // every identity the response named, rejected changes included
        // Entries taken whose texts decrypted only with Optionen::vorherigesPasswort.
        QSet<QString> mitVorherigemPasswort;
        // Whether the list differs from the one given: entries were received.
        bool listeGeaendert() const { return empfangen > 0; }
    };

    struct Optionen
    {
        // While the data password changes the service may hold texts under either one.
        QString vorherigesPasswort;
        // A whole update from revision 0: an entry missing here whose revision this
        // calendar had already received was removed here, and comes in as a deletion.
        qint32 entferntBis = -1;
    };

    // `termine` stays untouched; on Ok the result is in Bericht::termine.
    static Bericht UpdateDB(const TerminListe& termine, QByteArrayView daten, const QString& datenpasswort);
    static Bericht UpdateDB(const TerminListe& termine, QByteArrayView daten, const QString& datenpasswort,
                            const Optionen& optionen);

    // The merge rule for received entries (texts already readable): the first stored
    // entry with the same TUID is looked up; when the received Rev is greater, the stored
    // entry leaves its place and the received one is appended; when it is not greater,
    // the received one is dropped; without a stored one it is appended. Entries are found
    // through a hash of the TUIDs, with the result of a search from the start of the list.
    enum class Wirkung
    {
        Aktualisiert,
        Hinzugefuegt,
        Verworfen,
    };
    static QList<Wirkung> einfuegen(TerminListe& liste, const TerminListe& empfangen,
                                    TerminListe* ersetzt = nullptr);

    // Whether a decrypted text can be one a person typed. A wrong password yields code
    // units at random: unpaired surrogates, private-use, unassigned and control
    // characters, which typed text never holds.
    static bool lesbar(QStringView text);

    // Decrypts Text, Links and Liste (each when not empty); false, with the entry
    // unchanged, when one of them cannot be unprotected with the password.
    static bool entschluesseln(TTermin& termin, const QString& datenpasswort);
};

} // namespace tirsanel
