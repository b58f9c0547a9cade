#pragma once

#include "model/TerminListe.h"
#include "platform/Result.h"
#include "sync/SyncKonto.h"
#include "sync/SyncLauf.h"

#include <QList>
#include <QObject>
#include <QString>

namespace tirsanel {

class Kalender;

// Changing the data encryption password of the account: first what waits here is sent and
// what is new fetched, then everything the service holds is fetched from revision 0
// (entries removed here come in as deletions), every entry, deleted ones included, is
// marked changed and stored so, and all are committed again under the new password, so
// that a device set up with it can read the whole account and nothing stays under the
// old one. The first of these commits names the old password's hash, which lets the
// service take the new one in its place; from then on the new password is the account's
// and is stored at once. Cut short at any point, the same change started again (or, once
// the new password is stored, a plain sync) finishes it: the service may then hold texts
// under either password, which are read with both and sent again under the new one.
class SyncNeuverschluesselung : public QObject
{
    Q_OBJECT
public:
    enum class Ergebnis
    {
        Fertig,       // all entries went out under the new password
        Unveraendert, // nothing changed: still the old password everywhere
        Teilweise,    // the new password holds; some entries follow with the next sync
    };

    SyncNeuverschluesselung(Kalender& kalender, SyncLauf& lauf, QObject* parent = nullptr);

    // A failure says why it cannot start (nothing when the sync run has said it already);
    // otherwise beendet() follows.
    Result starten(const SyncKonto& konto, const QString& altesPasswort, const QString& neuesPasswort);
    void abbrechen();
    bool laeuft() const { return m_phase != Phase::Ruhe; }

    static QString fertigText(int anzahl);

Q_SIGNALS:
    // The service now knows only the new password: it goes into the settings at once.
    void passwortGewechselt(const QString& neuesPasswort);
    // `meldung` is for the user: a warning unless the result is Fertig.
    void beendet(SyncNeuverschluesselung::Ergebnis ergebnis, const QString& meldung);

private:
    enum class Phase
    {
        Ruhe,
        Holen,    // pending changes out, news in, under the old password
        HolenNeu, // the same under the new one: the service took it before
        Alles,    // everything from revision 0
        ErsterTeil,
        Rest,
    };
    void laufBeendet(bool abgeschlossen);
    void holenBeendet(bool abgeschlossen, bool offen);
    void allesBeendet(bool abgeschlossen);
    void ersterTeilBeendet(bool abgeschlossen, bool offen);
    void restBeendet(bool abgeschlossen, bool offen);
    void nichtAbgeschlossen();
    void passwortGilt();
    void mitPasswort(const QString& passwort, const QString& vorheriges);
    bool naechsterLauf(SyncLauf::Art art = SyncLauf::Art::Commit);
    bool alleMarkieren();
    void markierungZuruecknehmen();
    void ende(Ergebnis ergebnis, const QString& text);

    Kalender& m_kalender;
    SyncLauf& m_lauf;
    SyncKonto m_konto;
    QString m_alt;
    QString m_neu;
    Phase m_phase = Phase::Ruhe;
    int m_laeufe = 0;
    int m_anzahl = 0;
    bool m_abgebrochen = false;
    bool m_uebernommen = false; // the service's answer to the new password was merged
    bool m_neuGilt = false;     // the service holds the new password's hash
    struct Vorher
    {
        TerminPtr termin;
        qint32 rev;
        double timestamp;
    };
    QList<Vorher> m_vorher;
};

} // namespace tirsanel
