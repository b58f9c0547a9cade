#pragma once

#include "model/TerminListe.h"
#include "platform/Result.h"
#include "sync/SyncKonto.h"

#include <QList>
#include <QObject>
#include <QString>

namespace tirsanel {

class Kalender;
class SyncLauf;

// Changing the data encryption password of the account: first everything is fetched
// (and what waits here sent) under the old password, then every entry, deleted ones
// included, is marked changed and committed again under the new one, so that a device
// set up with the new password can read the whole account. The service takes the new
// password hash only when it has forgotten the old one ("account forget-pwh"); until
// the first part of the new commit was taken nothing changes here, and from then on
// the new password is the account's and has to be stored at once.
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
        Holen,
        ErsterTeil,
        Rest,
    };
    void laufBeendet(bool abgeschlossen);
    bool naechsterLauf();
    void alleMarkieren();
    void markierungZuruecknehmen();
    void ende(Ergebnis ergebnis, const QString& text);

    Kalender& m_kalender;
    SyncLauf& m_lauf;
    SyncKonto m_konto;
    QString m_neu;
    Phase m_phase = Phase::Ruhe;
    int m_laeufe = 0;
    int m_anzahl = 0;
    bool m_abgebrochen = false;
    bool m_uebernommen = false; // the service's answer to the new password was merged
    struct Vorher
    {
        TerminPtr termin;
        qint32 rev;
        double timestamp;
    };
    QList<Vorher> m_vorher;
};

} // namespace tirsanel
