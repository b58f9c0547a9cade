/*
 * Changes the account's data encryption password by chaining commit runs of one SyncLauf, each
 * started by naechsterLauf() and judged in laufBeendet() when the run's beendet signal arrives.
 * Phase Holen commits under the old password until nothing waits, then every entry is marked
 * changed and the account switches to the new password for phase ErsterTeil. While the service has
 * not merged an answer to that first new-password run, m_vorher keeps each entry's old Rev and
 * Timestamp so the marks can be undone. Once it has, the remaining runs belong to phase Rest, and
 * ende() always returns to Ruhe and reports one Ergebnis.
 */
#include "SyncNeuverschluesselung.h"

#include "calendar/Kalender.h"
#include "sync/SyncAnfrage.h"
#include "sync/SyncLauf.h"

namespace tirsanel {

namespace {

// Each run sends at most 1000 entries; the store is designed for some 30000.
constexpr int kMaxLaeufe = 200;

} // namespace

// The merge signal counts only during ErsterTeil: m_uebernommen is what tells laufBeendet whether
// the marks can still be taken back.
SyncNeuverschluesselung::SyncNeuverschluesselung(Kalender& kalender, SyncLauf& lauf, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_lauf(lauf)
{
    connect(&m_lauf, &SyncLauf::beendet, this, &SyncNeuverschluesselung::laufBeendet);
    connect(&m_lauf, &SyncLauf::termineZusammengefuehrt, this, [this] {
        if (m_phase == Phase::ErsterTeil)
            m_uebernommen = true;
    });
}

// Static, so the text for a finished change can be built without an instance; %1 is m_anzahl,
// which counts deleted entries too.
QString SyncNeuverschluesselung::fertigText(int anzahl)
{
    return QStringLiteral("Das Datenverschlüsselungspasswort wurde geändert; alle %1 Termine und Aufgaben "
                          "wurden damit neu verschlüsselt übertragen.\r\nTragen Sie das neue "
                          "Datenverschlüsselungspasswort jetzt auf allen anderen Geräten unter "
                          "Einstellungen->Synchronisation ein. Bis dahin meldet der Dienst dort, dass sich "
                          "das Passwort unterscheidet, und überträgt nichts.")
        .arg(anzahl);
}

// The checks run in order and each returns before any member changes, so a refused start leaves
// the previous state untouched. For example, an empty new password is refused even when the old
// one matched.
Result SyncNeuverschluesselung::starten(const SyncKonto& konto, const QString& altesPasswort,
                                        const QString& neuesPasswort)
{
    const auto nein = [](const QString& text) { return Result::failure(text); };
    if (laeuft() || m_lauf.laeuft())
        return nein(QStringLiteral("Es läuft gerade eine Synchronisation. Bitte versuchen Sie es gleich noch "
                                   "einmal."));
    if (konto.datenpasswort.isEmpty())
        return nein(
            QStringLiteral("Es ist noch kein Datenverschlüsselungspasswort gesetzt. Tragen Sie zuerst "
                           "das Passwort ein, mit dem das Konto verschlüsselt ist."));
    if (altesPasswort != konto.datenpasswort)
        return nein(QStringLiteral("Das bisherige Datenverschlüsselungspasswort stimmt nicht mit dem "
                                   "eingetragenen überein. Es wurde nichts geändert."));
    if (neuesPasswort.isEmpty() || neuesPasswort == altesPasswort)
        return nein(QStringLiteral("Das neue Datenverschlüsselungspasswort darf weder leer sein noch dem "
                                   "bisherigen gleichen. Es wurde nichts geändert."));
    if (konto.nurLesend())
        return nein(
            QStringLiteral("Ein Benutzer, dessen Name mit \"R_\" beginnt, darf nur lesen und kann das "
                           "Datenverschlüsselungspasswort des Kontos nicht ändern."));
    // Resets every per-change field, because one object serves repeated changes and m_laeufe,
    // m_anzahl and m_vorher would otherwise carry over.
    m_konto = konto;
    m_neu = neuesPasswort;
    m_vorher.clear();
    m_laeufe = 0;
    m_anzahl = 0;
    m_abgebrochen = false;
    m_phase = Phase::Holen;
    // Partial-step mode stays on for the whole change; both ende() and the failed start below turn
    // it off again.
    m_lauf.setKonto(m_konto);
    m_lauf.setTeilschritt(true);
    // The first run still uses the old password: it fetches, and sends whatever waits locally,
    // before anything is re-encrypted.
    if (naechsterLauf())
        return Result::success();
    // Without a started run no beendet signal will come, so the phase has to be reset here or
    // laeuft() would stay true.
    m_phase = Phase::Ruhe;
    m_lauf.setTeilschritt(false);
    // The sync run has told the user why it could not start.
    return Result::failure(QString());
}

// The flag is read in laufBeendet: in Holen it ends the change unchanged, and in Rest it stops
// further runs. In ErsterTeil only the run's own outcome and m_uebernommen decide.
void SyncNeuverschluesselung::abbrechen()
{
    if (!laeuft())
        return;
    m_abgebrochen = true;
    m_lauf.abbrechen();
}

bool SyncNeuverschluesselung::naechsterLauf()
{
    // One counter for all phases, never reset between them, so kMaxLaeufe bounds the whole change.
    // At up to 1000 entries per run that is 200 runs and 200,000 entries.
    if (++m_laeufe > kMaxLaeufe)
        return false;
    return m_lauf.starten(SyncLauf::Art::Commit);
}

// Every entry goes again, deleted ones too: a device with the new password takes no
// answer with a text it cannot decrypt.
void SyncNeuverschluesselung::alleMarkieren()
{
    // The Rev and Timestamp saved for each entry are exactly what markierungZuruecknehmen writes
    // back if the first new-password run is not taken.
    const TerminListe& termine = m_kalender.termine();
    m_vorher.reserve(termine.size());
    for (const TerminPtr& t : termine) {
        m_vorher.append({t, t->Rev, t->Timestamp});
        t->changed();
    }
    // Equals the size of the whole list, deleted entries included, and is the number fertigText
    // reports.
    m_anzahl = static_cast<int>(termine.size());
}

void SyncNeuverschluesselung::markierungZuruecknehmen()
{
    // as_const keeps the shared list from detaching during the loop.
    for (const Vorher& v : std::as_const(m_vorher)) {
        v.termin->Rev = v.rev;
        v.termin->Timestamp = v.timestamp;
    }
    m_vorher.clear();
}

void SyncNeuverschluesselung::laufBeendet(bool abgeschlossen)
{
    // Signals from runs this object did not start, or from a run that is still going on, are
    // ignored.
    if (!laeuft() || m_lauf.laeuft())
        return;
    // Computed once, before the phase is chosen; it is still valid after the fallthrough from
    // ErsterTeil into Rest.
    const bool offen = SyncAnfrage::anzahlUnsynchronisiert(m_kalender.termine()) > 0;
    switch (m_phase) {
    case Phase::Ruhe:
        return;
    case Phase::Holen:
        if (!abgeschlossen || m_abgebrochen) {
            ende(Ergebnis::Unveraendert,
                 QStringLiteral("Das Datenverschlüsselungspasswort wurde nicht geändert: Die Synchronisation "
                                "mit dem bisherigen Passwort wurde nicht abgeschlossen."));
            return;
        }
        // More entries wait under the old password: another run follows, and the phase stays Holen
        // until nothing is left or kMaxLaeufe is reached.
        if (offen && naechsterLauf())
            return;
        if (offen) {
            ende(Ergebnis::Unveraendert,
                 QStringLiteral("Das Datenverschlüsselungspasswort wurde nicht geändert: "
                                "Es konnten nicht alle Termine übertragen werden."));
            return;
        }
        // Order matters: the entries are marked before the password is swapped, so that the next
        // run sends them all under the new one. m_uebernommen is cleared before that run starts,
        // so only its own merge counts.
        alleMarkieren();
        m_konto.datenpasswort = m_neu;
        m_lauf.setKonto(m_konto);
        m_phase = Phase::ErsterTeil;
        m_uebernommen = false;
        // If the run cannot start, the marks are undone and passwortGewechselt is never emitted;
        // only m_konto holds the new password.
        if (!naechsterLauf()) {
            markierungZuruecknehmen();
            ende(Ergebnis::Unveraendert,
                 QStringLiteral("Das Datenverschlüsselungspasswort wurde nicht geändert."));
        }
        return;
    case Phase::ErsterTeil:
        // A run that did not complete but still had its answer merged counts as taken, because the
        // service then already holds the new password.
        if (!abgeschlossen && !m_uebernommen) {
            // Nothing was taken: the entries are as they were, with the old password.
            const bool abgelehnt = m_lauf.abgelehnt();
            markierungZuruecknehmen();
            // Saves the restored Rev and Timestamp values.
            m_kalender.TermineSpeichern();
            QString text = QStringLiteral("Das Datenverschlüsselungspasswort wurde nicht geändert.");
            if (abgelehnt)
                text +=
                    QStringLiteral(
                        " Der Synchronisationsdienst kennt noch das bisherige Passwort. Der Betreiber des "
                        "Dienstes muss es erst vergessen lassen (\"tirsanel-syncd account forget-pwh %1\"); "
                        "wiederholen Sie die Änderung gleich danach.")
                        .arg(m_konto.zugriffsschluessel);
            ende(Ergebnis::Unveraendert, text);
            return;
        }
        // From here the service holds the new password: the snapshot is dropped, so there is no
        // way back, and the signal lets the settings store the password before any further run.
        m_vorher.clear();
        Q_EMIT passwortGewechselt(m_neu);
        m_phase = Phase::Rest;
        // The same run's result is then judged as a Rest run, so a completed first part with
        // entries still waiting leads straight to the next run.
        [[fallthrough]];
    case Phase::Rest:
        // A cancel or an incomplete run stops the chain; whatever is left is reported as Teilweise
        // with its count.
        if (abgeschlossen && !m_abgebrochen && offen && naechsterLauf())
            return;
        if (offen)
            ende(Ergebnis::Teilweise,
                 QStringLiteral(
                     "Das neue Datenverschlüsselungspasswort gilt jetzt für das Konto, aber es wurden "
                     "noch nicht alle Termine neu übertragen. Die übrigen %1 folgen mit der nächsten "
                     "Synchronisation (F9).")
                     .arg(SyncAnfrage::anzahlUnsynchronisiert(m_kalender.termine())));
        else
            ende(Ergebnis::Fertig, fertigText(m_anzahl));
        return;
    }
}

void SyncNeuverschluesselung::ende(Ergebnis ergebnis, const QString& text)
{
    // The phase goes to Ruhe before the signal, so a handler that calls starten() again sees
    // laeuft() false.
    m_phase = Phase::Ruhe;
    m_lauf.setTeilschritt(false);
    Q_EMIT beendet(ergebnis, text);
}

} // namespace tirsanel
