#pragma once

#include "sync/SyncKonto.h"
#include "sync/SyncMerge.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>
#include <QSslError>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;

namespace tirsanel {

class Kalender;
struct SyncFehler;

// One run of the sync on a calendar: the commit (BitBtn6Click), which sends the entries
// not yet synchronised and merges the answer, or the update (BitBtn7Click), which only
// fetches. The request runs asynchronously; the caller's event loop keeps going and
// the result arrives through the signals. Nothing of the calendar changes before the
// answer has been read completely, so a run that is cancelled, fails or receives
// something unreadable leaves the entries, CurrentRev and SyncPending as they were.
class SyncLauf : public QObject
{
    Q_OBJECT
public:
    enum class Art
    {
        Commit,
        Update
    };
    static inline const QString SeiteSynchronisation = QStringLiteral("Synchronisation");
    static constexpr int ZeitlimitMs = 60000;
    // Longer lines of a response are cut in the log memos; the log files keep all.
    static constexpr int MaxZeilenLaenge = 2000;

    explicit SyncLauf(Kalender& kalender, QObject* parent = nullptr);
    ~SyncLauf() override;

    void setKonto(const SyncKonto& konto);
    const SyncKonto& konto() const { return m_konto; }

    // False when a run is already running (this one is skipped) or a precondition
    // failed (the user has been told); otherwise beendet() follows.
    bool starten(Art art = Art::Commit);
    // A cancelled run changes nothing; beendet(false) follows at once, also while an
    // answer is being merged (that happens on a copy, in another thread, and is dropped).
    // Once the merge has been applied the run is no longer cancelled, and while one of
    // its messages is open the cancel waits for the answer to it.
    void abbrechen();
    bool laeuft() const { return m_laeuft; }

    // Set by the closing sequence while the final commit runs: a failed connection is
    // then also reported in the tray.
    void setExitSyncRunning(bool laeuft) { m_exitSync = laeuft; }
    bool exitSyncRunning() const { return m_exitSync; }

    // Time without any transfer after which a request is given up (tests shorten it).
    void setZeitlimit(int ms) { m_zeitlimitMs = ms; }

    // For runs that are steps of a larger task (the new data password): no "1000
    // Termine ..." advice, and a refusal of the service is only noted, the task tells
    // the user what it means.
    void setTeilschritt(bool teilschritt) { m_teilschritt = teilschritt; }
    // Whether the last run ended because the service refused it.
    bool abgelehnt() const { return m_abgelehnt; }

    // While the data password changes: commits name the hash of `passwort` as the one they
    // replace (and go out also with nothing to send, so the service takes the new one),
    // received texts that do not decrypt with the data password are tried with this one,
    // and entries read that way are marked to go again under the data password.
    void setVorherigesPasswort(const QString& passwort) { m_vorherigesPasswort = passwort; }
    // The next update asks from revision 0 for everything the service holds; entries
    // received before and removed here since come in as deletions.
    void setVonAnfang(bool vonAnfang) { m_vonAnfang = vonAnfang; }

Q_SIGNALS:
    void ledGeaendert(int state);                    // setSyncLED 0, 1 or 2
    void logZeile(const QString& zeile);             // the sync log memo
    void serverLogZeile(const QString& zeile);       // the server log memo (LogServer only)
    void einstellungenOeffnen(const QString& seite); // the settings window, on this page or the last
    void trayHinweis(const QString& text);           // the tray's balloon notice
    void termineZusammengefuehrt();                  // the merge saved the store; refill the views
    void beendet(bool abgeschlossen);                // completed: SyncPending cleared, LastSyncMinutes due
    // What the user is told now (the window shows a box, the command line prints it);
    // connected directly, so the run goes on only after it was seen.
    void mitteilung(const tirsanel::Result& meldung);

private:
    bool vorbedingungenCommit();
    bool vorbedingungenUpdate();
    bool adresseVorhanden();
    bool netzwerkVorbereiten();
    void commitBeginnen();
    void updateBeginnen();
    void senden();
    void antwort(QNetworkReply* reply);
    bool weiterleiten(QNetworkReply* reply);
    bool anmeldungNachholen(QNetworkReply* reply);
    void fehlgeschlagen(const SyncFehler& fehler);
    void verarbeiten(const QByteArray& body);
    enum class Merge
    {
        Abgeschlossen,
        Fehlgeschlagen,
    };
    void mergeBeginnen(const QByteArray& daten);
    Merge zusammenfuehren(SyncMerge::Bericht bericht, const QByteArray& daten);
    void nachMerge(Merge merge);
    qint32 startRevision() const;
    qint32 updateRevision() const;
    static void nochmalSenden(TerminListe& termine, const QSet<QString>& tuids);
    void revisionMerken(qint32 rev, const QString& tuid);
    QString verarbeitungsfehlerText(const QByteArray& daten) const;
    void beenden(bool abgeschlossen);
    void meldung(const QString& text, bool warnung = false);
    void serverLog(const QString& zeile);
    void logDatei(const QString& name, const QByteArray& inhalt);

    Kalender& m_kalender;
    SyncKonto m_konto;
    QNetworkAccessManager* m_netz;
    QPointer<QNetworkReply> m_antwort;
    // Made with the first run: creating one loads the TLS library, which a start need not wait for.
    std::optional<QSslConfiguration> m_tls;
    int m_zeitlimitMs = ZeitlimitMs;

    Art m_phase = Art::Commit;
    bool m_laeuft = false;
    bool m_abgebrochen = false;
    bool m_verarbeitung = false; // the answer is being read: a cancel waits for its end
    QThread* m_merge = nullptr;  // the merge of the current answer; null when none runs
    int m_elemente = 0;          // elements of the last answer merged
    bool m_exitSync = false;
    bool m_teilschritt = false;
    bool m_abgelehnt = false;
    bool m_zugangsdatenSenden = false;
    bool m_zugangsdatenErlaubt = true; // false once a redirect left the service's host
    int m_weiterleitungen = 0;
    qsizetype m_anzahl = 0; // entries not yet synchronised when the commit began
    QSet<QString> m_gesendet;
    QByteArray m_koerper;
    qint32 m_rev = 0; // CurrentRev the request carried
    QString m_vorherigesPasswort;
    bool m_vonAnfang = false;
    qint32 m_entferntBis = -1; // update from 0: the revision known before it
    qint32 m_vollAb = 0;       // update from 0: the highest revision received so far
    QUrl m_url;
    QList<QSslError> m_sslFehler;
};

} // namespace tirsanel
