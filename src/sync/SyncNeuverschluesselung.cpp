#include "SyncNeuverschluesselung.h"

#include "calendar/Kalender.h"
#include "sync/SyncAnfrage.h"
#include "sync/SyncLauf.h"

namespace tirsanel {

namespace {

// Each run sends at most 1000 entries; the store is designed for some 30000.
constexpr int kMaxLaeufe = 200;

} // namespace

SyncNeuverschluesselung::SyncNeuverschluesselung(Kalender& kalender, SyncLauf& lauf, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_lauf(lauf)
{
    connect(&m_lauf, &SyncLauf::beendet, this, &SyncNeuverschluesselung::laufBeendet);
    connect(&m_lauf, &SyncLauf::termineZusammengefuehrt, this, [this] {
        if (m_phase == Phase::ErsterTeil)
            m_uebernommen = true;
    });
}

QString SyncNeuverschluesselung::fertigText(int anzahl)
{
    return QStringLiteral("Das Datenverschlüsselungspasswort wurde geändert; alle %1 Termine und Aufgaben "
                          "wurden damit neu verschlüsselt übertragen.\r\nTragen Sie das neue "
                          "Datenverschlüsselungspasswort jetzt auf allen anderen Geräten unter "
                          "Einstellungen->Synchronisation ein. Bis dahin meldet der Dienst dort, dass das "
                          "Passwort geändert wurde, und überträgt nichts.")
        .arg(anzahl);
}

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
    // The new one may already be stored here: a change cut short is finished this way.
    if (altesPasswort != konto.datenpasswort && neuesPasswort != konto.datenpasswort)
        return nein(QStringLiteral("Das bisherige Datenverschlüsselungspasswort stimmt nicht mit dem "
                                   "eingetragenen überein. Es wurde nichts geändert."));
    if (neuesPasswort.isEmpty() || neuesPasswort == altesPasswort)
        return nein(QStringLiteral("Das neue Datenverschlüsselungspasswort darf weder leer sein noch dem "
                                   "bisherigen gleichen. Es wurde nichts geändert."));
    if (konto.nurLesend())
        return nein(
            QStringLiteral("Ein Benutzer, dessen Name mit \"R_\" beginnt, darf nur lesen und kann das "
                           "Datenverschlüsselungspasswort des Kontos nicht ändern."));
    m_konto = konto;
    m_konto.datenpasswort = altesPasswort;
    m_alt = altesPasswort;
    m_neu = neuesPasswort;
    m_vorher.clear();
    m_laeufe = 0;
    m_anzahl = 0;
    m_abgebrochen = false;
    m_uebernommen = false;
    m_neuGilt = false;
    m_phase = Phase::Holen;
    m_lauf.setKonto(m_konto);
    m_lauf.setVorherigesPasswort({});
    m_lauf.setVonAnfang(false);
    m_lauf.setTeilschritt(true);
    if (naechsterLauf())
        return Result::success();
    m_phase = Phase::Ruhe;
    m_lauf.setTeilschritt(false);
    // The sync run has told the user why it could not start.
    return Result::failure(QString());
}

void SyncNeuverschluesselung::abbrechen()
{
    if (!laeuft())
        return;
    m_abgebrochen = true;
    m_lauf.abbrechen();
}

bool SyncNeuverschluesselung::naechsterLauf(SyncLauf::Art art)
{
    if (++m_laeufe > kMaxLaeufe)
        return false;
    return m_lauf.starten(art);
}

// Every entry goes again, deleted ones too: a device with the new password takes no
// answer with a text it cannot decrypt. The marks reach the disk before anything is
// sent, so that whatever cuts the change short, the next sync sends them.
bool SyncNeuverschluesselung::alleMarkieren()
{
    const TerminListe& termine = m_kalender.termine();
    m_vorher.reserve(termine.size());
    for (const TerminPtr& t : termine) {
        m_vorher.append({t, t->Rev, t->Timestamp});
        t->changed();
    }
    m_anzahl = static_cast<int>(termine.size());
    return m_kalender.TermineSpeichern();
}

void SyncNeuverschluesselung::markierungZuruecknehmen()
{
    for (const Vorher& v : std::as_const(m_vorher)) {
        v.termin->Rev = v.rev;
        v.termin->Timestamp = v.timestamp;
    }
    m_vorher.clear();
    m_kalender.TermineSpeichern();
}

void SyncNeuverschluesselung::mitPasswort(const QString& passwort, const QString& vorheriges)
{
    m_konto.datenpasswort = passwort;
    m_lauf.setKonto(m_konto);
    m_lauf.setVorherigesPasswort(vorheriges);
}

void SyncNeuverschluesselung::passwortGilt()
{
    if (m_neuGilt)
        return;
    m_neuGilt = true;
    Q_EMIT passwortGewechselt(m_neu);
}

void SyncNeuverschluesselung::laufBeendet(bool abgeschlossen)
{
    if (!laeuft() || m_lauf.laeuft())
        return;
    const bool offen = SyncAnfrage::anzahlUnsynchronisiert(m_kalender.termine()) > 0;
    switch (m_phase) {
    case Phase::Ruhe:
        return;
    case Phase::Holen:
    case Phase::HolenNeu:
        holenBeendet(abgeschlossen, offen);
        return;
    case Phase::Alles:
        allesBeendet(abgeschlossen);
        return;
    case Phase::ErsterTeil:
        ersterTeilBeendet(abgeschlossen, offen);
        return;
    case Phase::Rest:
        restBeendet(abgeschlossen, offen);
        return;
    }
}

void SyncNeuverschluesselung::holenBeendet(bool abgeschlossen, bool offen)
{
    if (!abgeschlossen && !m_abgebrochen && m_lauf.abgelehnt()) {
        if (m_phase == Phase::Holen) {
            // The service no longer takes the old password: an earlier change may have
            // got as far as giving it the new one.
            m_phase = Phase::HolenNeu;
            mitPasswort(m_neu, m_alt);
            if (naechsterLauf())
                return;
        }
        ende(
            Ergebnis::Unveraendert,
            QStringLiteral("Das Datenverschlüsselungspasswort wurde nicht geändert: Der "
                           "Synchronisationsdienst nimmt weder das bisherige noch das neue Passwort an. "
                           "Wurde es auf einem anderen Gerät geändert, tragen Sie das dort gesetzte Passwort "
                           "unter Einstellungen->Synchronisation ein."));
        return;
    }
    if (!abgeschlossen || m_abgebrochen) {
        nichtAbgeschlossen();
        return;
    }
    if (m_phase == Phase::HolenNeu)
        passwortGilt();
    if (offen && naechsterLauf())
        return;
    if (offen) {
        nichtAbgeschlossen();
        return;
    }
    // Read with both passwords: after a change cut short the service holds either.
    m_phase = Phase::Alles;
    if (m_neuGilt)
        mitPasswort(m_neu, m_alt);
    else
        mitPasswort(m_alt, m_neu);
    m_lauf.setVonAnfang(true);
    if (!naechsterLauf(SyncLauf::Art::Update))
        nichtAbgeschlossen();
}

void SyncNeuverschluesselung::allesBeendet(bool abgeschlossen)
{
    m_lauf.setVonAnfang(false);
    if (!abgeschlossen || m_abgebrochen) {
        nichtAbgeschlossen();
        return;
    }
    if (!alleMarkieren()) {
        markierungZuruecknehmen();
        nichtAbgeschlossen();
        return;
    }
    mitPasswort(m_neu, m_alt);
    m_phase = Phase::ErsterTeil;
    m_uebernommen = false;
    if (!naechsterLauf())
        nichtAbgeschlossen();
}

void SyncNeuverschluesselung::ersterTeilBeendet(bool abgeschlossen, bool offen)
{
    if (!abgeschlossen && !m_uebernommen && !m_neuGilt) {
        if (m_lauf.abgelehnt()) {
            // Refused: the service kept its password, so the marks are taken back.
            markierungZuruecknehmen();
            ende(Ergebnis::Unveraendert,
                 QStringLiteral(
                     "Das Datenverschlüsselungspasswort wurde nicht geändert: Der "
                     "Synchronisationsdienst kennt ein anderes als das bisherige Passwort. Wurde es "
                     "auf einem anderen Gerät geändert, tragen Sie das dort gesetzte Passwort unter "
                     "Einstellungen->Synchronisation ein."));
            return;
        }
        // The service may or may not have taken the new password: the marks stay.
        nichtAbgeschlossen();
        return;
    }
    m_vorher.clear();
    passwortGilt();
    m_phase = Phase::Rest;
    restBeendet(abgeschlossen, offen);
}

void SyncNeuverschluesselung::restBeendet(bool abgeschlossen, bool offen)
{
    if (abgeschlossen && !m_abgebrochen && offen && naechsterLauf())
        return;
    if (offen)
        ende(Ergebnis::Teilweise,
             QStringLiteral("Das neue Datenverschlüsselungspasswort gilt jetzt für das Konto, aber es wurden "
                            "noch nicht alle Termine neu übertragen. Die übrigen %1 folgen mit der nächsten "
                            "Synchronisation (F9).")
                 .arg(SyncAnfrage::anzahlUnsynchronisiert(m_kalender.termine())));
    else
        ende(Ergebnis::Fertig, fertigText(m_anzahl));
}

void SyncNeuverschluesselung::nichtAbgeschlossen()
{
    if (m_neuGilt) {
        restBeendet(false, true);
        return;
    }
    ende(Ergebnis::Unveraendert,
         QStringLiteral("Die Änderung des Datenverschlüsselungspasswortes wurde nicht abgeschlossen; bis auf "
                        "Weiteres gilt das bisherige Passwort. Wiederholen Sie die Änderung mit denselben "
                        "Passwörtern, um sie abzuschließen."));
}

void SyncNeuverschluesselung::ende(Ergebnis ergebnis, const QString& text)
{
    m_phase = Phase::Ruhe;
    m_lauf.setTeilschritt(false);
    m_lauf.setVorherigesPasswort({});
    m_lauf.setVonAnfang(false);
    Q_EMIT beendet(ergebnis, text);
}

} // namespace tirsanel
