/*
 * Connects the subscription list to a Kalender. m_abos mirrors the list file, m_termine holds the
 * entries parsed from each kept copy, and termineEinblenden() hands all of them to the calendar.
 * laden() rereads the list and the copies, parsing a copy again only when its modification time
 * changed. abrufStarten() runs at most one AboAbruf per id in m_abrufe, and
 * abrufFertigVerarbeiten() stores the new copy, records the outcome in the list under its lock and
 * calls laden(). Every change to the list goes through AboListe::aendern, and passwords go to the
 * keyring through AboZugang; the timer from zeitplanStarten() reloads a changed file and starts
 * fetches that are due.
 */
#include "AboVerwaltung.h"

#include "calendar/Kalender.h"
#include "exchange/ICalendar.h"
#include "model/AboMarke.h"
#include "platform/Clock.h"
#include "storage/Einstellungen.h"
#include "storage/KeyringBackend.h"
#include "storage/PasswordStore.h"
#include "subscriptions/AboZugang.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTimer>

namespace tirsanel {

namespace {

QString zeitpunkt(const QDateTime& utc)
{
    // Shown in local time as day.month.year hours:minutes.
    return utc.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString termineText(int n)
{
    return n == 1 ? QStringLiteral("1 Termin") : QStringLiteral("%1 Termine").arg(n);
}

QDateTime dateiStand(const QString& pfad)
{
    // A missing file gives an invalid QDateTime, which compares equal to the value for any other
    // missing file.
    const QFileInfo info(pfad);
    return info.exists() ? info.lastModified() : QDateTime();
}

} // namespace

AboVerwaltung::AboVerwaltung(Kalender& kalender, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_liste(kalender.datenordner())
{
}

AboVerwaltung::~AboVerwaltung()
{
    // Disconnecting before deletion keeps any late fertig handler from reaching this
    // half-destroyed object.
    for (AboAbruf* abruf : std::as_const(m_abrufe))
        abruf->disconnect(this);
    qDeleteAll(m_abrufe);
}

Abonnement AboVerwaltung::abo(const QString& nameOderId) const
{
    const qsizetype i = AboListe::finden(m_abos, nameOderId);
    // An unknown name or id gives a default Abonnement.
    return i >= 0 ? m_abos.at(i) : Abonnement();
}

QNetworkProxy AboVerwaltung::proxyAusEinstellungen(const SettingsStore& settings,
                                                   const PasswordStore* passwoerter)
{
    // Without an active proxy, a server name and a port from 1 to 65535 there is no proxy; for
    // example, " 8080" is trimmed and accepted, while "0" or "70000" are not.
    const Einstellungen e = Einstellungen::laden(settings);
    bool ok = false;
    const uint port = e.ProxyPort.trimmed().toUInt(&ok);
    if (!e.ActivateProxy || e.ProxyServer.trimmed().isEmpty() || !ok || port == 0 || port > 65535)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QString passwort;
    // A stored password that cannot be loaded leaves the password empty, and the proxy is used
    // without it.
    if (passwoerter && passwoerter->isSet(PasswortArt::Proxypasswort) &&
        passwoerter->load(PasswortArt::Proxypasswort, passwort) != PasswordStore::Status::Ok)
        passwort.clear();
    return QNetworkProxy(QNetworkProxy::HttpProxy, e.ProxyServer.trimmed(), static_cast<quint16>(port),
                         e.ProxyUsername, passwort);
}

void AboVerwaltung::setSchluesselbund(std::shared_ptr<KeyringBackend> keyring)
{
    // After this call m_keyring is never null; without a keyring, NoKeyring stands in.
    m_keyring = keyring ? std::move(keyring) : std::make_shared<NoKeyring>();
}

void AboVerwaltung::zugangAbtrennen(Abonnement& abo, const Abonnement* bisher)
{
    AboZugang zugang(m_keyring);
    const QString alterVerweis = bisher ? bisher->passwortVerweis : QString();
    const QString alterBenutzer = bisher ? bisher->benutzer : QString();
    if (Abonnement::hatZugang(abo.adresse)) {
        const QUrl url(abo.adresse.trimmed());
        abo.benutzer = url.userName();
        const QString passwort = url.password();
        if (!passwort.isEmpty())
            abo.passwortVerweis = zugang.ablegen(passwort, alterVerweis);
        else
            abo.passwortVerweis = abo.benutzer == alterBenutzer ? alterVerweis : QString();
        abo.adresse = Abonnement::ohneZugang(abo.adresse);
    } else {
        abo.benutzer = abo.benutzer.trimmed();
        // The same user keeps the password; without one, or with another, it goes.
        abo.passwortVerweis =
            !abo.benutzer.isEmpty() && abo.benutzer == alterBenutzer ? alterVerweis : QString();
    }
    // A reference that is no longer used is removed from the keyring.
    if (!alterVerweis.isEmpty() && abo.passwortVerweis != alterVerweis)
        zugang.vergessen(alterVerweis);
}

// A list written before passwords were kept apart has them in the addresses. They move
// to the keyring first and the list is written anew after; should that fail, the
// addresses still hold them and the next start tries again.
void AboVerwaltung::zugangUmziehen(const QList<Abonnement>& liste)
{
    // Without a keyring, or with no address carrying credentials, the file is not touched.
    if (!m_keyring || std::none_of(liste.cbegin(), liste.cend(),
                                   [](const Abonnement& a) { return Abonnement::hatZugang(a.adresse); }))
        return;
    QStringList neueVerweise;
    QString fehler;
    // The callback works on the list freshly read under the lock, not on the list passed in.
    const bool ok = m_liste.aendern(
        [&](QList<Abonnement>& aktuell) {
            bool geaendert = false;
            for (Abonnement& a : aktuell) {
                if (!Abonnement::hatZugang(a.adresse))
                    continue;
                const Abonnement bisher = a;
                zugangAbtrennen(a, &bisher);
                // Only references created here are collected, so that a failed write can take them
                // back.
                if (!a.passwortVerweis.isEmpty() && a.passwortVerweis != bisher.passwortVerweis)
                    neueVerweise.append(a.passwortVerweis);
                geaendert = true;
            }
            return geaendert;
        },
        &fehler);
    // The write failed and the addresses still hold the passwords, so the new keyring entries
    // would be orphans and are removed.
    if (!ok) {
        AboZugang zugang(m_keyring);
        for (const QString& v : std::as_const(neueVerweise))
            zugang.vergessen(v);
        qWarning().noquote() << fehler;
    }
}

bool AboVerwaltung::laden(QString* fehler)
{
    QList<Abonnement> liste;
    // This first read only feeds the migration; the list is read again below because
    // zugangUmziehen() may have rewritten it.
    if (!m_liste.lesen(liste, fehler))
        return false;
    zugangUmziehen(liste);
    // The time stamp is taken after the migration's own write, so that write does not trigger
    // neuLadenWennGeaendert().
    m_dateiStand = dateiStand(m_liste.dateiPfad());
    if (!m_liste.lesen(liste, fehler))
        return false;
    m_abos = liste;
    // A kept copy is read again only when it changed on disk; otherwise its entries stay
    // and only take the subscription's current name, colour and alarm switch.
    QHash<QString, TerminListe> termine;
    QHash<QString, QDateTime> staende;
    for (const Abonnement& a : std::as_const(m_abos)) {
        const QDateTime stand = dateiStand(m_liste.kopiePfad(a.id));
        // A subscription without a kept copy shows no entries and gets no recorded time stamp.
        if (!stand.isValid())
            continue;
        staende.insert(a.id, stand);
        if (m_kopieStand.value(a.id) == stand && m_termine.contains(a.id)) {
            termine.insert(a.id, neuMarkiert(a, m_termine.value(a.id)));
            continue;
        }
        // An empty copy is skipped; a copy that fails to parse gives an empty list, and that empty
        // list is kept.
        const QByteArray kopie = m_liste.kopieLesen(a.id);
        if (!kopie.isEmpty())
            termine.insert(a.id, termineAus(a, kopie));
    }
    // The maps are rebuilt from scratch, so entries of removed subscriptions drop out.
    m_termine = termine;
    m_kopieStand = staende;
    termineEinblenden();
    return true;
}

TerminListe AboVerwaltung::neuMarkiert(const Abonnement& abo, const TerminListe& termine)
{
    // All entries of one subscription share a single mark from markeVon(), so checking the first
    // is enough.
    if (termine.isEmpty())
        return termine;
    const AboMarke& alt = *termine.first()->abo;
    if (alt.name == abo.name && alt.farbe == abo.farbe && alt.wecker == abo.wecker)
        return termine;
    // Entries handed out earlier (a day record, an open editor) keep their mark; the
    // calendar gets fresh entries with the new one.
    const auto marke = markeVon(abo);
    TerminListe neu;
    neu.reserve(termine.size());
    for (const TerminPtr& t : termine) {
        auto kopie = std::make_shared<TTermin>(*t);
        kopie->abo = marke;
        neu.append(kopie);
    }
    return neu;
}

std::shared_ptr<const AboMarke> AboVerwaltung::markeVon(const Abonnement& abo)
{
    // A fresh mark object each time; entries that hold an older one keep it.
    auto marke = std::make_shared<AboMarke>();
    marke->id = abo.id;
    marke->name = abo.name;
    marke->farbe = abo.farbe;
    marke->wecker = abo.wecker;
    return marke;
}

bool AboVerwaltung::neuLadenWennGeaendert()
{
    // Only the list file's modification time is compared; false also means nothing was reloaded.
    if (dateiStand(m_liste.dateiPfad()) == m_dateiStand)
        return false;
    return laden();
}

void AboVerwaltung::termineEinblenden()
{
    TerminListe alle;
    for (const Abonnement& a : std::as_const(m_abos)) {
        // Visibility is set for every subscription in list order, and geaendert() is emitted on
        // each call.
        m_kalender.sichtbarkeit().setAboSichtbar(a.id, a.sichtbar);
        alle.append(m_termine.value(a.id));
    }
    m_kalender.setAbonnierteTermine(alle);
    Q_EMIT geaendert();
}

TerminListe AboVerwaltung::termineAus(const Abonnement& abo, const QByteArray& daten, QString* fehler)
{
    // The import is tested first; the end marker is then accepted only in all capitals or all
    // lower case, so mixed case such as "End:VCalendar" counts as cut short.
    ICalendar::Import import = ICalendar::importieren(daten, abo.name);
    if (!import.ok()) {
        if (fehler)
            *fehler = import.fehler;
        return {};
    }
    // A transfer cut short still parses as far as it went; half a calendar is no copy to keep.
    if (!daten.contains("END:VCALENDAR") && !daten.contains("end:vcalendar")) {
        if (fehler)
            *fehler = QStringLiteral("Die Datei endet mitten im Kalender.");
        return {};
    }
    const auto marke = markeVon(abo);
    TerminListe termine;
    termine.reserve(import.termine.size());
    for (const TerminPtr& t : std::as_const(import.termine)) {
        // Entries with del == 1 are left out; the others get the mark in place, on the imported
        // objects.
        if (t->del == 1)
            continue;
        t->abo = marke;
        termine.append(t);
    }
    return termine;
}

QString AboVerwaltung::zustandText(const Abonnement& abo)
{
    // Empty status means no fetch has ever been recorded.
    if (abo.status.isEmpty())
        return QStringLiteral("noch nicht abgerufen");
    return abo.status;
}

bool AboVerwaltung::hinzufuegen(Abonnement abo, QString* fehler)
{
    const auto grund = [&](const QString& g) {
        if (fehler)
            *fehler = g;
        return false;
    };
    // Trimming happens before validation, so a name of only spaces is rejected.
    abo.name = abo.name.trimmed();
    abo.adresse = abo.adresse.trimmed();
    if (abo.name.isEmpty())
        return grund(QStringLiteral("Das Abonnement braucht einen Namen."));
    QString adressFehler;
    const QUrl url = Abonnement::abrufAdresse(abo.adresse, &adressFehler);
    if (!url.isValid())
        return grund(adressFehler);
    if (url.isLocalFile()) {
        if (!QFileInfo(url.toLocalFile()).isFile())
            return grund(QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(url.toLocalFile()));
        // A local file is stored as a plain path, not as a file URL.
        abo.adresse = url.toLocalFile();
    }
    if (abo.id.isEmpty())
        abo.id = NeueUID();
    bool doppelt = false;
    const bool ok = m_liste.aendern(
        [&](QList<Abonnement>& liste) {
            // The duplicate check runs on the list read under the lock, so two processes cannot
            // both add the same name; because finden() checks ids first, a name equal to an
            // existing id also counts as taken.
            if (AboListe::finden(liste, abo.name) >= 0) {
                doppelt = true;
                return false;
            }
            // Credentials are moved to the keyring only after the duplicate check, so a rejected
            // name stores no password.
            zugangAbtrennen(abo, nullptr);
            liste.append(abo);
            return true;
        },
        fehler);
    if (!ok) {
        // The write failed, so the keyring entry just created has nothing to point to it.
        AboZugang(m_keyring).vergessen(abo.passwortVerweis);
        return false;
    }
    // aendern() returns true when the callback declined, so the duplicate is only known from the
    // flag.
    if (doppelt)
        return grund(QStringLiteral("Es gibt schon ein Abonnement mit dem Namen „%1“.").arg(abo.name));
    return laden(fehler);
}

bool AboVerwaltung::entfernen(const QString& nameOderId, QString* fehler)
{
    QString id;
    QString verweis;
    const bool ok = m_liste.aendern(
        [&](QList<Abonnement>& liste) {
            const qsizetype i = AboListe::finden(liste, nameOderId);
            if (i < 0)
                return false;
            id = liste.at(i).id;
            verweis = liste.at(i).passwortVerweis;
            liste.removeAt(i);
            return true;
        },
        fehler);
    if (!ok)
        return false;
    // An empty id means the callback found nothing and left the file alone.
    if (id.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Es gibt kein Abonnement „%1“.").arg(nameOderId);
        return false;
    }
    // A fetch still running is dropped without its result being processed, so the removed
    // subscription cannot be written back.
    if (AboAbruf* abruf = m_abrufe.take(id)) {
        abruf->disconnect(this);
        abruf->deleteLater();
    }
    m_liste.kopieEntfernen(id);
    AboZugang(m_keyring).vergessen(verweis);
    return laden(fehler);
}

bool AboVerwaltung::aendern(const Abonnement& abo, QString* fehler)
{
    const QString name = abo.name.trimmed();
    if (name.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Das Abonnement braucht einen Namen.");
        return false;
    }
    QString adressFehler;
    if (!Abonnement::abrufAdresse(abo.adresse, &adressFehler).isValid()) {
        if (fehler)
            *fehler = adressFehler;
        return false;
    }
    QString problem;
    const bool ok = m_liste.aendern(
        [&](QList<Abonnement>& liste) {
            // The subscription is found by id, so renaming works; the name check below skips the
            // entry itself.
            const qsizetype i = AboListe::finden(liste, abo.id);
            if (i < 0) {
                problem = QStringLiteral("Das Abonnement „%1“ gibt es nicht mehr.").arg(name);
                return false;
            }
            const qsizetype gleichnamig = AboListe::finden(liste, name);
            if (gleichnamig >= 0 && gleichnamig != i) {
                problem = QStringLiteral("Es gibt schon ein Abonnement mit dem Namen „%1“.").arg(name);
                return false;
            }
            Abonnement& a = liste[i];
            Abonnement neu = abo;
            zugangAbtrennen(neu, &a);
            // A changed address, user or password clears the conditional values and the last
            // attempt, so faellig() is true at once and the next fetch is unconditional.
            if (a.adresse.trimmed() != neu.adresse || a.benutzer != neu.benutzer ||
                a.passwortVerweis != neu.passwortVerweis) {
                a.etag.clear();
                a.lastModified.clear();
                a.letzterAbruf = QDateTime();
            }
            a.name = name;
            a.adresse = neu.adresse;
            a.benutzer = neu.benutzer;
            a.passwortVerweis = neu.passwortVerweis;
            // Only the low 24 colour bits are kept; for example, 0xFF336699 becomes 0x336699.
            a.farbe = abo.farbe & 0xFFFFFF;
            // The interval is at least one hour, so 0 or a negative value becomes 1.
            a.intervallStunden = std::max(1, abo.intervallStunden);
            a.wecker = abo.wecker;
            a.sichtbar = abo.sichtbar;
            return true;
        },
        fehler);
    if (!ok)
        return false;
    if (!problem.isEmpty()) {
        if (fehler)
            *fehler = problem;
        return false;
    }
    return laden(fehler);
}

bool AboVerwaltung::aktualisieren(const QString& nameOderId)
{
    // An empty argument fetches every subscription; abrufStarten() skips those already running.
    if (nameOderId.isEmpty()) {
        for (const Abonnement& a : std::as_const(m_abos))
            abrufStarten(a);
        return true;
    }
    const qsizetype i = AboListe::finden(m_abos, nameOderId);
    if (i < 0)
        return false;
    abrufStarten(m_abos.at(i));
    return true;
}

bool AboVerwaltung::faellig(const Abonnement& abo) const
{
    // A subscription that has never been fetched is due at once. Example: with a 24-hour interval,
    // a last fetch 25 hours ago is due.
    if (!abo.letzterAbruf.isValid())
        return true;
    const QDateTime jetzt = Clock::instance().currentDateTimeUtc();
    // A clock set back leaves the last attempt in the future; that must not stop fetching.
    if (jetzt < abo.letzterAbruf || abo.letzterAbruf.secsTo(jetzt) >= qint64(abo.intervallStunden) * 3600)
        return true;
    // A kept copy that went missing (a backup taken over, a cleaned folder) comes back
    // soon rather than after the whole interval.
    return abo.letzterAbruf.secsTo(jetzt) >= KopieFehltNachSekunden &&
           !QFileInfo::exists(m_liste.kopiePfad(abo.id));
}

int AboVerwaltung::faelligeAktualisieren()
{
    // Running fetches are skipped; the count covers only the fetches started here.
    int n = 0;
    for (const Abonnement& a : std::as_const(m_abos)) {
        if (!m_abrufe.contains(a.id) && faellig(a)) {
            abrufStarten(a);
            ++n;
        }
    }
    return n;
}

void AboVerwaltung::zeitplanStarten(int pruefMs)
{
    // The timer is created once; later calls only restart it with the new interval, and one check
    // runs right away.
    if (!m_zeitplan) {
        m_zeitplan = new QTimer(this);
        connect(m_zeitplan, &QTimer::timeout, this, [this] {
            neuLadenWennGeaendert();
            faelligeAktualisieren();
        });
    }
    m_zeitplan->start(pruefMs);
    faelligeAktualisieren();
}

QNetworkAccessManager& AboVerwaltung::netz()
{
    // The manager is created on first use and owned by this object.
    if (!m_netz)
        m_netz = new QNetworkAccessManager(this);
    return *m_netz;
}

void AboVerwaltung::abrufStarten(const Abonnement& abo)
{
    // At most one fetch per subscription at a time.
    if (m_abrufe.contains(abo.id))
        return;
    const QUrl adresse = Abonnement::abrufAdresse(abo.adresse);
    QUrl mitZugang = adresse;
    QString zugangFehler;
    // The password goes into the URL; AboAbruf turns it into a header only for the address's own
    // server.
    if (!abo.benutzer.isEmpty() && adresse.isValid() && !adresse.isLocalFile()) {
        mitZugang.setUserName(abo.benutzer);
        QString passwort;
        // An unreadable password ends the fetch with an error instead of fetching without it.
        if (AboZugang(m_keyring).lesen(abo.passwortVerweis, passwort) == AboZugang::Status::NichtLesbar)
            zugangFehler = QStringLiteral("Das gespeicherte Passwort kann nicht gelesen werden; bitte die "
                                          "Adresse mit Benutzername und Passwort neu eingeben.");
        if (!passwort.isEmpty())
            mitZugang.setPassword(passwort);
    }
    // The proxy is set again for each fetch, on the manager shared by all fetches.
    netz().setProxy(m_proxyQuelle ? m_proxyQuelle() : QNetworkProxy(QNetworkProxy::NoProxy));
    // Conditional only while the kept copy is there to fall back on.
    const bool kopieDa = !m_liste.kopieLesen(abo.id).isEmpty();
    auto* abruf = new AboAbruf(netz(), mitZugang, kopieDa ? abo.etag : QString(),
                               kopieDa ? abo.lastModified : QString(), this);
    m_abrufe.insert(abo.id, abruf);
    const QString id = abo.id;
    // The entry is removed only if it still points to this fetch, since entfernen() may have taken
    // it and a newer fetch may be running under the same id; deleteLater() is needed because the
    // signal comes from the fetch itself.
    connect(abruf, &AboAbruf::fertig, this, [this, id, adresse, abruf](const AboAbruf::Ergebnis& e) {
        if (m_abrufe.value(id) == abruf)
            m_abrufe.remove(id);
        abruf->deleteLater();
        abrufFertigVerarbeiten(id, adresse, e);
    });
    if (!adresse.isValid() || !zugangFehler.isEmpty()) {
        AboAbruf::Ergebnis e;
        e.fehler = zugangFehler.isEmpty() ? QStringLiteral("Die Adresse „%1“ ist ungültig.")
                                                .arg(Abonnement::anzeigeAdresse(abo.adresse))
                                          : zugangFehler;
        // Errors found here also go through the event loop; with the fetch as context, the call is
        // dropped if the fetch is deleted first.
        QTimer::singleShot(0, abruf, [abruf, e] { Q_EMIT abruf->fertig(e); });
    } else {
        abruf->start();
    }
    Q_EMIT abrufGestartet(abo.id);
}

void AboVerwaltung::abrufFertigVerarbeiten(const QString& id, const QUrl& adresse,
                                           const AboAbruf::Ergebnis& e)
{
    const QDateTime jetzt = Clock::instance().currentDateTimeUtc();
    const qsizetype i = AboListe::finden(m_abos, id);
    // The subscription is gone; only the "all finished" signal may still be owed.
    if (i < 0) {
        if (m_abrufe.isEmpty())
            Q_EMIT alleAbrufeFertig();
        return;
    }
    const Abonnement vorher = m_abos.at(i);
    QString grund = e.fehler;
    TerminListe neue;
    bool neueKopie = false;
    // A copy is written only after its contents parse in full; a write failure counts as a failed
    // fetch. A 304 needs no parsing.
    if (e.art == AboAbruf::Art::Neu) {
        neue = termineAus(vorher, e.daten, &grund);
        if (grund.isEmpty()) {
            QString schreibFehler;
            neueKopie = m_liste.kopieSchreiben(id, e.daten, &schreibFehler);
            if (!neueKopie)
                grund = schreibFehler;
        } else {
            grund = QStringLiteral("Die abgerufene Datei ist nicht lesbar: ") + grund;
        }
    }
    const bool ok = grund.isEmpty();
    QString fehler;
    m_liste.aendern(
        [&](QList<Abonnement>& liste) {
            // The outcome is recorded on the list read under the lock. The address is compared
            // without user info, so credentials alone do not make the answer foreign.
            const qsizetype j = AboListe::finden(liste, id);
            // Unsubscribed or pointed elsewhere meanwhile: this answer belongs to nothing.
            if (j < 0 || Abonnement::abrufAdresse(Abonnement::ohneZugang(liste.at(j).adresse)) !=
                             adresse.adjusted(QUrl::RemoveUserInfo))
                return false;
            Abonnement& a = liste[j];
            a.letzterAbruf = jetzt;
            a.fehler = !ok;
            if (ok) {
                a.letzterErfolg = jetzt;
                // On Neu the values are replaced even when empty, since a server that dropped its
                // ETag must not get the old one back; on 304 empty values leave the stored ones.
                if (!e.etag.isEmpty() || e.art == AboAbruf::Art::Neu)
                    a.etag = e.etag;
                if (!e.lastModified.isEmpty() || e.art == AboAbruf::Art::Neu)
                    a.lastModified = e.lastModified;
                // The count changes only with a newly written copy, so for a 304 it stays the
                // count of the kept version.
                if (neueKopie)
                    a.anzahl = static_cast<int>(neue.size());
                a.status = QStringLiteral("Abgerufen am %1%2: %3.")
                               .arg(zeitpunkt(jetzt),
                                    e.art == AboAbruf::Art::Unveraendert ? QStringLiteral(", unverändert")
                                                                         : QString(),
                                    termineText(a.anzahl));
            } else {
                a.status = QStringLiteral("Abruf am %1 fehlgeschlagen: %2 ").arg(zeitpunkt(jetzt), grund);
                a.status += a.letzterErfolg.isValid()
                                ? QStringLiteral("Gezeigt wird die Fassung vom %1 (%2).")
                                      .arg(zeitpunkt(a.letzterErfolg), termineText(a.anzahl))
                                : QStringLiteral("Es gibt noch keine abgerufene Fassung.");
            }
            return true;
        },
        &fehler);
    // The new entries and the copy's time stamp go into the cache, so the laden() below reuses
    // them instead of parsing the file again.
    if (neueKopie) {
        m_termine.insert(id, neue);
        m_kopieStand.insert(id, dateiStand(m_liste.kopiePfad(id)));
    }
    laden();
    Q_EMIT abrufFertig(id, ok);
    // Emitted once the last running fetch has been handled.
    if (m_abrufe.isEmpty())
        Q_EMIT alleAbrufeFertig();
}

} // namespace tirsanel
