/*
 * Runs one sync of the calendar with the service. starten checks the account, sets up the proxy
 * and TLS, and begins either a commit, which posts the unsynchronised entries, or an update, which
 * is a GET. A commit with nothing to send, or for a read-only user, becomes an update. senden
 * issues each request, and antwort handles redirects, a Basic login asked for afterwards, and
 * failures. verarbeiten splits the body, and mergeBeginnen decrypts and merges on a worker thread
 * over a copy of the entries. zusammenfuehren then applies the result, and nachMerge may fetch
 * further updates. m_antwort and m_merge mark the current reply and thread so that stale ones are
 * ignored, and the run ends in beenden, which emits beendet.
 */
#include "SyncLauf.h"

#include "calendar/Kalender.h"
#include "model/SecureRandom.h"
#include "platform/AtomicFile.h"
#include "platform/SystemError.h"
#include "sync/KontoRevision.h"
#include "sync/SyncAnfrage.h"
#include "sync/SyncAntwort.h"
#include "sync/SyncFehler.h"
#include "sync/SyncMerge.h"
#include "syncprotocol/FormEscape.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QThread>
#include <cerrno>

namespace tirsanel {

namespace {

// The count starts again at each commitBeginnen or updateBeginnen, so the sixth redirect of one
// request fails.
constexpr int kMaxWeiterleitungen = 5;

QString gekuerzt(const QString& text)
{
    // A longer text keeps its first MaxZeilenLaenge characters plus a note giving the full length.
    if (text.size() <= SyncLauf::MaxZeilenLaenge)
        return text;
    return text.left(SyncLauf::MaxZeilenLaenge) +
           QStringLiteral(" … (gekürzt, insgesamt %1 Zeichen)").arg(text.size());
}

QString herkunft(const QUrl& url)
{
    // Only scheme, host and port are kept, so log lines do not show the access key in the path or
    // any user info.
    return url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

} // namespace

SyncLauf::SyncLauf(Kalender& kalender, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_netz(new QNetworkAccessManager(this))
{
}

SyncLauf::~SyncLauf()
{
    if (m_antwort) {
        // The reply is disconnected before the abort, so the finished signal that the abort raises
        // does not reach antwort during destruction.
        m_antwort->disconnect(this);
        m_antwort->abort();
    }
    // A merge of a cancelled run may still be working on its copy.
    for (QThread* t : findChildren<QThread*>(Qt::FindDirectChildrenOnly))
        t->wait();
}

void SyncLauf::setKonto(const SyncKonto& konto)
{
    m_konto = konto;
    // A kept connection would go on with the TLS settings it was made with.
    m_netz->clearConnectionCache();
}

// --- start ------------------------------------------------------------------------------

bool SyncLauf::starten(Art art)
{
    // A second start while a run is going is refused.
    if (m_laeuft)
        return false;
    // A commit needs all four credentials, and an update needs only the data password. Both need a
    // valid base address.
    if (art == Art::Commit ? !vorbedingungenCommit() : !vorbedingungenUpdate())
        return false;
    if (!netzwerkVorbereiten())
        return false;
    // All run state is reset here. m_entferntBis of -1 means that no revision has been fixed yet
    // for this run.
    m_laeuft = true;
    m_abgebrochen = false;
    m_verarbeitung = false;
    m_merge = nullptr;
    m_abgelehnt = false;
    m_anzahl = 0;
    m_gesendet.clear();
    m_koerper.clear();
    m_entferntBis = -1;
    m_vollAb = 0;
    if (art == Art::Commit)
        commitBeginnen();
    else
        updateBeginnen();
    return true;
}

bool SyncLauf::vorbedingungenCommit()
{
    // The order of the list decides which missing value is reported; only the first one is.
    const struct
    {
        const QString& wert;
        const char* meldung;
    } pflicht[] = {
        {m_konto.datenpasswort,
         "Synchronisation abgebrochen. Es muss ein Datenverschlüsselungspasswort gesetzt "
         "sein."},
        {m_konto.zugriffsschluessel,
         "Synchronisation abgebrochen. Es muss ein Zugriffsschlüssel gesetzt sein."},
        {m_konto.benutzername, "Synchronisation abgebrochen. Es muss ein Benutzername gesetzt sein."},
        {m_konto.benutzerpasswort, "Synchronisation abgebrochen. Es muss ein Benutzerpasswort gesetzt sein."},
    };
    for (const auto& p : pflicht) {
        if (p.wert.isEmpty()) {
            meldung(QString::fromUtf8(p.meldung));
            Q_EMIT einstellungenOeffnen(SeiteSynchronisation);
            return false;
        }
    }
    return adresseVorhanden();
}

bool SyncLauf::vorbedingungenUpdate()
{
    if (m_konto.datenpasswort.isEmpty()) {
        meldung(
            QStringLiteral("Synchronisation abgebrochen. Es muss ein Datenverschlüsselungspasswort gesetzt "
                           "sein (siehe Einstellungen->Synchronisation)."));
        return false;
    }
    return adresseVorhanden();
}

bool SyncLauf::adresseVorhanden()
{
    if (m_konto.basisAdresse().isValid())
        return true;
    // An empty address and an invalid one get different texts.
    if (m_konto.server.trimmed().isEmpty())
        meldung(
            QStringLiteral("Synchronisation abgebrochen. Es muss die Adresse des Synchronisationsdienstes "
                           "gesetzt sein."));
    else
        meldung(QStringLiteral("Synchronisation abgebrochen. Die Adresse des Synchronisationsdienstes \"%1\" "
                               "ist ungültig.")
                    .arg(m_konto.server));
    Q_EMIT einstellungenOeffnen(SeiteSynchronisation);
    return false;
}

bool SyncLauf::netzwerkVorbereiten()
{
    if (m_konto.proxyAktiv) {
        bool ok = false;
        // "8080" is accepted. "-1" fails the conversion and "70000" fails the range, and both stop
        // the run.
        const uint port = m_konto.proxyPort.trimmed().toUInt(&ok);
        if (!ok || port > 65535) {
            meldung(
                QStringLiteral("Synchronisation abgebrochen. Der Proxy-Port \"%1\" ist keine gültige ganze "
                               "Zahl.")
                    .arg(m_konto.proxyPort),
                true);
            return false;
        }
        m_netz->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_konto.proxyServer.trimmed(),
                                       static_cast<quint16>(port), m_konto.proxyBenutzer,
                                       m_konto.proxyPasswort));
    } else {
        // Only the proxy of the settings, never one from the environment.
        m_netz->setProxy(QNetworkProxy::NoProxy);
    }

    // The TLS configuration is rebuilt on each start, so a certificate added for an earlier
    // account is not kept.
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls->setProtocol(QSsl::TlsV1_2OrLater);
    m_tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString datei = m_konto.zertifikatDatei.trimmed();
    if (!datei.isEmpty()) {
        // PEM is tried first, then DER, so either format of the file works.
        QList<QSslCertificate> zertifikate = QSslCertificate::fromPath(datei, QSsl::Pem);
        if (zertifikate.isEmpty())
            zertifikate = QSslCertificate::fromPath(datei, QSsl::Der);
        if (zertifikate.isEmpty()) {
            const QString grund = SystemError::whyUnreadable(datei);
            meldung(
                QStringLiteral("Synchronisation abgebrochen. Das Zertifikat für den Synchronisationsdienst "
                               "\"%1\" konnte nicht gelesen werden%2.")
                    .arg(datei, grund.isEmpty() ? QString() : QStringLiteral(": ") + grund),
                true);
            return false;
        }
        // The extra certificates are added to the default CA list rather than replacing it.
        m_tls->addCaCertificates(zertifikate);
    }
    return true;
}

void SyncLauf::commitBeginnen()
{
    const TerminListe& termine = m_kalender.termine();
    // m_anzahl is used again in beenden to report the entries left over beyond MaxCommitTermine.
    m_anzahl = SyncAnfrage::anzahlUnsynchronisiert(termine);
    // The run goes straight to an update when there is nothing to send and no previous data
    // password is set, or when the user may only read.
    if ((m_anzahl == 0 && m_vorherigesPasswort.isEmpty()) || m_konto.nurLesend()) {
        updateBeginnen();
        return;
    }
    m_phase = Art::Commit;
    const TerminListe auswahl = SyncAnfrage::zuSenden(termine);
    // The sent TUIDs are kept so that zusammenfuehren can check that the service confirmed each of
    // them.
    for (const TerminPtr& t : auswahl)
        m_gesendet.insert(t->TUID);
    m_koerper = SyncAnfrage::commitKoerper(auswahl, m_konto.datenpasswort);
    const std::optional<quint32> z = SyncAnfrage::neuesZ();
    // An empty body or a missing value from neuesZ ends the run before anything is sent.
    if (m_koerper.isEmpty() || !z) {
        // Nothing goes out half protected; the entries stay unsynchronised for the next run.
        meldung(SecureRandom::Fehlertext, true);
        beenden(false);
        return;
    }
    Q_EMIT ledGeaendert(1);
    if (m_konto.logServer)
        logDatei(QStringLiteral("commitServerRequest.txt"), m_koerper);
    m_rev = startRevision();
    m_url = SyncAnfrage::commitUrl(m_konto, m_rev, *z, m_vorherigesPasswort);
    // A commit sends the Authorization header at once. An update sends it only after a Basic
    // challenge, in anmeldungNachholen.
    m_zugangsdatenSenden = true;
    m_zugangsdatenErlaubt = true;
    m_weiterleitungen = 0;
    Q_EMIT logZeile(QStringLiteral("Commit.........."));
    senden();
}

void SyncLauf::updateBeginnen()
{
    m_phase = Art::Update;
    m_koerper.clear();
    const std::optional<quint32> z = SyncAnfrage::neuesZ();
    if (!z) {
        meldung(SecureRandom::Fehlertext, true);
        beenden(false);
        return;
    }
    Q_EMIT ledGeaendert(1);
    // m_entferntBis is fixed only once per run. Continuation requests from nachMerge keep the
    // value fixed at the first update.
    if (m_vonAnfang && m_entferntBis < 0)
        m_entferntBis = startRevision();
    // With m_vonAnfang the request starts at m_vollAb, which is 0 at first and rises after each
    // merge. Otherwise it starts at startRevision.
    m_rev = updateRevision();
    m_url = SyncAnfrage::updateUrl(m_konto, m_rev, *z);
    // The update answers the service's challenge instead of sending them at once.
    m_zugangsdatenSenden = false;
    m_zugangsdatenErlaubt = true;
    m_weiterleitungen = 0;
    Q_EMIT logZeile(QStringLiteral("Update.........."));
    senden();
}

// --- the request --------------------------------------------------------------------------

void SyncLauf::senden()
{
    QNetworkRequest anfrage(m_url);
    // Redirects are judged here: credentials never go to another host or from HTTPS
    // to HTTP.
    anfrage.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    anfrage.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // AlwaysNetwork bypasses the cache, so each request reaches the service.
    anfrage.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // When the limit runs out the reply is aborted with OperationCanceledError, which antwort
    // reports as a time-out.
    anfrage.setTransferTimeout(m_zeitlimitMs);
    anfrage.setRawHeader("Content-Encoding", "UTF-8");
    if (m_zugangsdatenSenden && m_zugangsdatenErlaubt)
        anfrage.setRawHeader("Authorization", SyncAnfrage::basicZugangsdaten(m_konto));
    // starten always runs netzwerkVorbereiten first, so the fallback is not used there.
    anfrage.setSslConfiguration(m_tls.value_or(QSslConfiguration()));
    // The list is cleared so that TLS errors of an earlier request are not reported for this one.
    m_sslFehler.clear();

    serverLog(QStringLiteral("Verbinde mit %1 ...").arg(herkunft(m_url)));
    QNetworkReply* reply = nullptr;
    if (m_phase == Art::Commit) {
        anfrage.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = m_netz->post(anfrage, m_koerper);
    } else {
        reply = m_netz->get(anfrage);
    }
    // m_antwort marks the current reply, and antwort ignores any other.
    m_antwort = reply;
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& fehler) {
        // Never ignored: the handshake fails and the first reason is reported.
        m_sslFehler = fehler;
    });
    connect(reply, &QNetworkReply::encrypted, this,
            [this] { serverLog(QStringLiteral("TLS-Verbindung steht.")); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { antwort(reply); });
}

void SyncLauf::antwort(QNetworkReply* reply)
{
    // Every finished reply is released, including stale ones, before anything else is checked.
    reply->deleteLater();
    if (reply != m_antwort)
        return;
    m_antwort = nullptr;
    // The status is 0 when no HTTP response arrived, so only the network error decides then.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError fehler = reply->error();
    if (status > 0)
        serverLog(QStringLiteral("Antwort: HTTP %1").arg(status));

    // A 3xx status without a Location header falls through and fails as an HTTP error.
    if (status >= 300 && status < 400 && weiterleiten(reply))
        return;
    if (status == 401 && anmeldungNachholen(reply))
        return;
    if (fehler != QNetworkReply::NoError || status < 200 || status >= 300) {
        // A transfer time-out aborts the reply; a cancel by the user never gets here.
        const bool zeit = fehler == QNetworkReply::OperationCanceledError;
        fehlgeschlagen(SyncFehler::aus(fehler, status, m_sslFehler, zeit));
        return;
    }
    const QByteArray body = reply->readAll();
    serverLog(QStringLiteral("Übertragung beendet (%1 Bytes).").arg(body.size()));
    verarbeiten(body);
}

bool SyncLauf::weiterleiten(QNetworkReply* reply)
{
    const QByteArray ort = reply->rawHeader("Location");
    if (ort.isEmpty())
        return false;
    const QUrl von = reply->url();
    // A relative Location such as "/neu/update.php" keeps the scheme and host of the reply's
    // address.
    const QUrl ziel = von.resolved(QUrl::fromEncoded(ort));
    // The counter rises before the check, so the sixth redirect fails.
    if (++m_weiterleitungen > kMaxWeiterleitungen) {
        fehlgeschlagen(
            SyncFehler::sonstiger(QStringLiteral("HTTP"), QStringLiteral("Zu viele Weiterleitungen.")));
        return true;
    }
    if (SyncAnfrage::unsichereWeiterleitung(von, ziel)) {
        fehlgeschlagen(SyncFehler::sonstiger(
            QStringLiteral("HTTP"),
            QStringLiteral("Die Weiterleitung von HTTPS auf unverschlüsseltes HTTP (%1) wurde abgelehnt.")
                .arg(herkunft(ziel))));
        return true;
    }
    // Once a hop forbids sending credentials, later hops cannot allow it again.
    m_zugangsdatenErlaubt = m_zugangsdatenErlaubt && SyncAnfrage::zugangsdatenErlaubt(von, ziel);
    serverLog(QStringLiteral("Weiterleitung nach %1").arg(SyncAnfrage::ohnePwh(ziel)));
    m_url = ziel;
    // A commit posts the same m_koerper again to the new address.
    senden();
    return true;
}

bool SyncLauf::anmeldungNachholen(QNetworkReply* reply)
{
    // A 401 after the credentials were already sent, or after they were forbidden, ends as an
    // error instead of another try.
    if (m_zugangsdatenSenden || !m_zugangsdatenErlaubt)
        return false;
    // Only a Basic challenge is answered.
    if (!reply->rawHeader("WWW-Authenticate").trimmed().toLower().startsWith("basic"))
        return false;
    serverLog(QStringLiteral("Anmeldung verlangt: die Zugangsdaten werden gesendet."));
    m_zugangsdatenSenden = true;
    senden();
    return true;
}

void SyncLauf::abbrechen()
{
    if (!m_laeuft)
        return;
    m_abgebrochen = true;
    // While the answer is read a message may be open; the reading stops after it.
    if (m_verarbeitung)
        return;
    // A merge in progress works on a copy; its result is dropped when it arrives.
    m_merge = nullptr;
    if (m_antwort) {
        QNetworkReply* reply = m_antwort;
        m_antwort = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    Q_EMIT logZeile(QStringLiteral("Synchronisation abgebrochen."));
    beenden(false);
}

// --- the answer ---------------------------------------------------------------------------

void SyncLauf::fehlgeschlagen(const SyncFehler& fehler)
{
    serverLog(fehler.logZeile());
    // Connection failures reach only the logs. A tray hint is added when a commit fails with
    // m_exitSync set.
    if (fehler.art == SyncFehler::Art::KeineVerbindung) {
        Q_EMIT logZeile(QStringLiteral("Fehler: Keine Verbindung."));
        if (m_phase == Art::Commit && m_exitSync)
            Q_EMIT trayHinweis(QStringLiteral("Synchronisationsfehler: \r\nKeine Verbindung..."));
    } else {
        meldung(fehler.meldung(), true);
    }
    beenden(false);
}

void SyncLauf::verarbeiten(const QByteArray& body)
{
    m_verarbeitung = true;
    const bool commit = m_phase == Art::Commit;
    if (m_konto.logServer) {
        serverLog(gekuerzt(QString::fromUtf8(body)));
        if (commit)
            logDatei(QStringLiteral("commitServerresponse.txt"), body);
    }
    const SyncAntwort teile = SyncAntwort::zerlegen(body);
    // The refusal is kept so that a partial step can stay silent about it.
    m_abgelehnt = teile.abgelehnt();
    // The message of a refusal is not shown when m_teilschritt is set. Any other message is shown,
    // as a warning if it was cut off.
    if (!teile.meldung.isEmpty() && !(m_abgelehnt && m_teilschritt))
        meldung(teile.meldung, teile.fehler2415);
    if (!commit && m_konto.logServer)
        logDatei(QStringLiteral("updServerresponse.txt"), body);
    if (m_abgebrochen) {
        Q_EMIT logZeile(QStringLiteral("Synchronisation abgebrochen."));
        beenden(false);
        return;
    }
    // Without its closing "#" the answer was cut off: it is no answer of the service.
    if (teile.fehler2415) {
        beenden(false);
        return;
    }
    // A refusal ends the run as failed, without any merge.
    if (teile.abgelehnt()) {
        Q_EMIT logZeile(QStringLiteral("Der Dienst hat die Anfrage abgelehnt; es wurde nichts übertragen."));
        beenden(false);
        return;
    }

    if (commit) {
        // Only a commit answer is unescaped, both before it is logged and before it is merged.
        const QByteArray daten = unescapeAnswer(teile.daten);
        Q_EMIT logZeile(gekuerzt(QString::fromUtf8(daten)));
        mergeBeginnen(daten);
    } else if (!SyncAntwort::hoechstensZweiZeichen(teile.daten)) {
        mergeBeginnen(teile.daten);
    } else {
        beenden(true);
    }
}

namespace {

// Compares the entries pairwise with !=, so two lists match only with the same size and order.
bool gleicheEintraege(const TerminListe& a, const TerminListe& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace

// Decrypting and merging a large answer takes a while: it runs on a copy of the list in
// a thread of its own, so the window stays responsive and a cancel ends the run at once.
void SyncLauf::mergeBeginnen(const QByteArray& daten)
{
    // The thread works on this copy while m_kalender's list may change in the meantime.
    const TerminListe kopie = m_kalender.termine();
    const QString passwort = m_konto.datenpasswort;
    SyncMerge::Optionen optionen;
    optionen.vorherigesPasswort = m_vorherigesPasswort;
    if (m_phase == Art::Update && m_vonAnfang)
        optionen.entferntBis = m_entferntBis;
    // The report is shared between the worker lambda and the finished handler.
    auto bericht = std::make_shared<SyncMerge::Bericht>();
    QThread* t = QThread::create([kopie, daten, passwort, optionen, bericht] {
        *bericht = SyncMerge::UpdateDB(kopie, daten, passwort, optionen);
    });
    // The thread is parented to this object so that the destructor can find it and wait for it.
    t->setParent(this);
    m_merge = t;
    // m_verarbeitung is cleared while the thread runs, so a cancel takes effect at once through
    // m_merge.
    m_verarbeitung = false;
    connect(t, &QThread::finished, this, [this, t, kopie, daten, passwort, optionen, bericht] {
        t->deleteLater();
        if (m_merge != t)
            return; // the run was cancelled meanwhile
        m_merge = nullptr;
        // Set again while the result is applied, so a cancel from a message box is only flagged.
        m_verarbeitung = true;
        SyncMerge::Bericht b = std::move(*bericht);
        // Another process's save taken over meanwhile: merged again into the list as it is now.
        if (!gleicheEintraege(kopie, m_kalender.termine()))
            b = SyncMerge::UpdateDB(m_kalender.termine(), daten, passwort, optionen);
        nachMerge(zusammenfuehren(std::move(b), daten));
    });
    t->start();
}

void SyncLauf::nachMerge(Merge merge)
{
    if (m_abgebrochen) {
        Q_EMIT logZeile(QStringLiteral("Synchronisation abgebrochen."));
        beenden(false);
        return;
    }
    // The service cuts a long update; the rest is asked for within the same run.
    if (merge == Merge::Abgeschlossen && m_phase == Art::Update &&
        m_elemente >= SyncAnfrage::MaxAntwortTermine && updateRevision() > m_rev) {
        Q_EMIT logZeile(QStringLiteral("Es liegen weitere Termine beim Dienst; sie werden geholt."));
        m_verarbeitung = false;
        updateBeginnen();
        return;
    }
    beenden(merge == Merge::Abgeschlossen);
}

SyncLauf::Merge SyncLauf::zusammenfuehren(SyncMerge::Bericht bericht, const QByteArray& daten)
{
    // Kept for nachMerge's check of whether the answer was cut.
    m_elemente = bericht.elemente;
    switch (bericht.ergebnis) {
    case SyncMerge::Ergebnis::KeinJson:
        meldung(QStringLiteral("Fehler bei der Synchronisierung (te)"), true);
        Q_EMIT einstellungenOeffnen(QString());
        return Merge::Fehlgeschlagen;
    case SyncMerge::Ergebnis::Verarbeitungsfehler:
        meldung(verarbeitungsfehlerText(daten), true);
        return Merge::Fehlgeschlagen;
    case SyncMerge::Ergebnis::FalschesPasswort:
        meldung(QStringLiteral("Die empfangenen Termine lassen sich mit dem eingetragenen "
                               "Datenverschlüsselungspasswort nicht entschlüsseln. Bitte prüfen Sie das "
                               "Datenverschlüsselungspasswort unter Einstellungen->Synchronisation: es muss "
                               "auf allen Geräten des Kontos gleich lauten. Wurde es auf einem anderen Gerät "
                               "geändert, tragen Sie hier das neue Datenverschlüsselungspasswort ein.\r\nEs "
                               "wurde nichts übernommen."),
                true);
        Q_EMIT einstellungenOeffnen(SeiteSynchronisation);
        return Merge::Fehlgeschlagen;
    case SyncMerge::Ergebnis::Ok:
        break;
    }

    bool gespeichert = true;
    // The calendar is touched only when the merge changed the list.
    if (bericht.listeGeaendert()) {
        for (const QString& zeile : std::as_const(bericht.logZeilen))
            Q_EMIT logZeile(zeile);
        // m_vollAb only rises, so the next continuation starts after the highest revision
        // received.
        m_vollAb = std::max(m_vollAb, bericht.hoechsteRev);
        // Entries are marked on the new list before it replaces the calendar's.
        nochmalSenden(bericht.termine, bericht.mitVorherigemPasswort);
        m_kalender.termine() = std::move(bericht.termine);
        m_kalender.tage().setTermine(m_kalender.termine());
        gespeichert = m_kalender.TermineSpeichern();
        // The current revision is set even if saving failed, but it is remembered for the account
        // only after a successful save.
        m_kalender.store().setCurrentRev(bericht.hoechsteRev);
        // Only what reached the disk counts as received for the next start.
        if (gespeichert)
            revisionMerken(bericht.hoechsteRev, bericht.hoechsteTuid);
        m_kalender.CneuFuellen();
        Q_EMIT termineZusammengefuehrt();
    }
    // From here on the run has changed the calendar: a cancel comes too late.
    m_abgebrochen = false;
    for (const QString& konflikt : std::as_const(bericht.konfliktMeldungen))
        meldung(konflikt, true);

    // The service hands back every entry it took, with its new revision, or as a
    // rejected change; an answer without them did not take the commit.
    bool bestaetigt = true;
    // In an update run m_gesendet is empty, because commitBeginnen fills it only on the way to a
    // commit, so this check passes.
    for (const QString& tuid : std::as_const(m_gesendet)) {
        if (!bericht.tuids.contains(tuid)) {
            bestaetigt = false;
            break;
        }
    }
    if (!bestaetigt)
        Q_EMIT logZeile(QStringLiteral("Der Dienst hat die gesendeten Termine nicht bestätigt."));
    // The run counts as completed only when the result was saved and every sent entry was
    // confirmed.
    return gespeichert && bestaetigt ? Merge::Abgeschlossen : Merge::Fehlgeschlagen;
}

// The revision the request carries: the one this calendar knows, or the one last
// received for this account when that is higher (the entries alone lose it when the
// most recently received one is changed here).
qint32 SyncLauf::startRevision() const
{
    qint32 rev = m_kalender.store().CurrentRev();
    const SettingsStore* settings = m_kalender.settings();
    if (!settings)
        return rev;
    // The remembered revision is used only when KontoRevision::fuer returns one for the current
    // entries, and only if it is higher.
    if (const std::optional<KontoRevision::Stand> stand = KontoRevision::gelesen(*settings, m_konto)) {
        if (const std::optional<qint32> gemerkt = KontoRevision::fuer(*stand, m_kalender.termine()))
            rev = std::max(rev, *gemerkt);
    }
    return rev;
}

qint32 SyncLauf::updateRevision() const
{
    return m_vonAnfang ? m_vollAb : startRevision();
}

// Texts the service still holds under the previous data password go again under the
// current one.
void SyncLauf::nochmalSenden(TerminListe& termine, const QSet<QString>& tuids)
{
    if (tuids.isEmpty())
        return;
    for (const TerminPtr& t : termine) {
        // Only entries with Rev above 0 are flagged through changed().
        if (t->Rev > 0 && tuids.contains(t->TUID))
            t->changed();
    }
}

void SyncLauf::revisionMerken(qint32 rev, const QString& tuid)
{
    if (SettingsStore* settings = m_kalender.settings())
        KontoRevision::speichern(*settings, m_konto, {rev, tuid});
}

QString SyncLauf::verarbeitungsfehlerText(const QByteArray& daten) const
{
    const QString text = QString::fromUtf8(daten);
    // Texts of 200 characters or more are not shown, only the general sentence.
    if (text.size() >= 200)
        return QStringLiteral("Es ist leider ein Fehler bei der Verarbeitung der Serverantwort aufgetreten!");
    if (m_phase == Art::Commit)
        return QStringLiteral(
                   "Es ist leider ein Fehler bei der Verarbeitung der Serverantwort aufgetreten: \r\n") +
               text + QStringLiteral(" {") + QString::fromUtf8(m_koerper) + QStringLiteral("\r\n}");
    return QStringLiteral(
               "Es ist leider ein Fehler bei der Verarbeitung der Serverantwort aufgetreten:\r\n ") +
           text + QStringLiteral(" {data=") + QString::number(m_rev) + QStringLiteral("\r\n}");
}

void SyncLauf::beenden(bool abgeschlossen)
{
    // A cancel during the last message must not end the run a second time.
    m_verarbeitung = true;
    if (abgeschlossen) {
        Q_EMIT logZeile(QStringLiteral("        .... fertig."));
        Q_EMIT ledGeaendert(2);
        m_kalender.setSyncPending(false);
        // If m_anzahl exceeds MaxCommitTermine by 30, the message reports MaxCommitTermine sent
        // and 30 still waiting.
        if (m_phase == Art::Commit && m_anzahl > SyncAnfrage::MaxCommitTermine && !m_teilschritt)
            meldung(QStringLiteral(
                        "%1 Termine wurden mit dem Server synchronisiert, aber es sind noch weitere %2 "
                        "vorhanden. \r\nWiederholen Sie diesen Schritt daher. (F9)")
                        .arg(SyncAnfrage::MaxCommitTermine)
                        .arg(m_anzahl - SyncAnfrage::MaxCommitTermine));
    } else {
        Q_EMIT ledGeaendert(0);
    }
    // The run state is reset before beendet, so a handler of that signal can start a new run.
    m_laeuft = false;
    m_abgebrochen = false;
    m_verarbeitung = false;
    m_merge = nullptr;
    Q_EMIT beendet(abgeschlossen);
}

// --- messages and logs --------------------------------------------------------------------

void SyncLauf::meldung(const QString& text, bool warnung)
{
    Q_EMIT mitteilung(Result::notice(text, warnung ? Result::Level::Warning : Result::Level::Information));
}

void SyncLauf::serverLog(const QString& zeile)
{
    // Lines reach the server log only when logServer is set.
    if (m_konto.logServer)
        Q_EMIT serverLogZeile(zeile);
}

void SyncLauf::logDatei(const QString& name, const QByteArray& inhalt)
{
    QString grund;
    // A failed write only adds a line to the server log and does not stop the run.
    if (AtomicFile::write(m_kalender.datenordner() + name, inhalt, {}, &grund))
        return;
    serverLog(QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2").arg(name, grund));
}

} // namespace tirsanel
