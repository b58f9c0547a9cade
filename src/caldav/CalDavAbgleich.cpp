/*
 * Synchronises the calendar's entries with one CalDAV collection. kalenderFinden and
 * kalenderWaehlen turn an address into a chosen collection by following principal and home-set
 * links. laufen lists the server's changes (sync-collection, with a PROPFIND fallback), fetches
 * changed objects in multiget batches, compares both sides with the stored CalDavZustand by ETag
 * and fingerprint, and sends the resulting PUT and DELETE requests through hochladen. laufen
 * leaves the calendar itself untouched: it collects entries to set or delete, plus the timestamps
 * they had, in m_ergebnis. anwenden then lays that Ergebnis onto the live Kalender, skipping
 * entries changed in the meantime, and saves the state, so it must be given the result of laufen.
 */
#include "CalDavAbgleich.h"

#include "calendar/Kalender.h"
#include "exchange/ICalendar.h"
#include "model/DateValue.h"

#include <QSet>

namespace tirsanel {

namespace {

// Type and name tell a calendar apart, the principal and home set lead from an account to its
// calendars, and the component set is passed on in each Kalenderwahl.
const QByteArray kKalenderProps = "<d:resourcetype/><d:displayname/><d:current-user-principal/>"
                                  "<c:calendar-home-set/><c:supported-calendar-component-set/>";
// Example: 250 hrefs become three requests, holding 100, 100 and 50 hrefs.
constexpr int kStapel = 100;          // hrefs per calendar-multiget
// Caps the follow-up pages, so a server that keeps cutting its answer short with fresh tokens
// cannot loop forever. Reaching the cap counts as an incomplete answer.
constexpr int kMaxSyncSeiten = 10000; // pages of one sync-collection answer

// toHtmlEscaped replaces &, <, > and the double quote, so a token or href can stand inside XML
// text.
QByteArray xmlText(const QString& s)
{
    return s.toHtmlEscaped().toUtf8();
}

bool istKalender(const CalDavClient::Ressource& r)
{
    return r.typen.contains(QStringLiteral("calendar"));
}

QString kurz(const TTermin& t)
{
    return QStringLiteral("„%1“ (%2)")
        .arg(t.Text, dateOf(t.DatumZeit).toString(QStringLiteral("dd.MM.yyyy")));
}

// What the calendar maps comes from the server; what only this calendar keeps (alarm,
// place, notes, list order) stays.
void uebernehmen(TTermin& ziel, const TTermin& quelle)
{
    ziel.Typ = quelle.Typ;
    ziel.DatumZeit = quelle.DatumZeit;
    ziel.DatumZeitEnde = quelle.DatumZeitEnde;
    ziel.STException = quelle.STException;
    ziel.STconfi = quelle.STconfi;
    ziel.STconfiNumber = quelle.STconfiNumber;
    ziel.TFcolor = quelle.TFcolor;
    ziel.Text = quelle.Text;
    ziel.Links = quelle.Links;
    ziel.Liste = quelle.Liste;
    ziel.checked = quelle.checked;
    ziel.checkable = quelle.checkable;
    // A zero k from the server keeps the value held here.
    if (quelle.k > 0)
        ziel.k = quelle.k;
    // The server still carries the object, so an entry marked deleted here is alive again.
    ziel.del = 0;
}

// Day colours are a matter of this calendar's look, not appointments for other devices.
bool reist(const TTermin& t)
{
    // Only del 1 counts as deleted; other del values still travel, as does every type except day
    // colours.
    return t.del != 1 && t.Typ != TerminTyp::Tagesfarbe;
}

} // namespace

// ---------------------------------------------------------------- discovery

QList<CalDavAbgleich::Kalenderwahl> CalDavAbgleich::kalenderFinden(CalDavClient& client, const QUrl& adresse,
                                                                   QString* fehler)
{
    QList<Kalenderwahl> liste;
    auto scheitern = [&](const QString& text) {
        if (fehler)
            *fehler = text;
        return QList<Kalenderwahl>{};
    };
    // A Depth 0 PROPFIND on the given address comes first. Status 0 or 401 ends discovery at once
    // with the client's description.
    CalDavClient::Antwort a = client.propfind(adresse, 0, kKalenderProps);
    if (a.status == 401 || a.status == 0)
        return scheitern(CalDavClient::beschreibung(a));
    QStringList principal;
    QStringList home;
    if (a.status == 207) {
        const CalDavClient::MultiStatus ms = CalDavClient::multiStatus(a.body, a.url);
        if (!ms.ressourcen.isEmpty()) {
            const CalDavClient::Ressource& r = ms.ressourcen.first();
            // An address that is itself a calendar is the only choice; without a display name its
            // URL path names it.
            if (istKalender(r)) {
                const QString name = r.props.value(QStringLiteral("displayname")).trimmed();
                return {{a.url.toString(), name.isEmpty() ? a.url.path() : name, r.komponenten}};
            }
            // Otherwise the first resource's principal and home-set hrefs are the way on.
            principal = r.hrefs.value(QStringLiteral("current-user-principal"));
            home = r.hrefs.value(QStringLiteral("calendar-home-set"));
        }
    }
    QUrl basis = a.url;
    // Neither link was named, so the well-known path on the same host is tried. basis follows the
    // URL that answered, so relative hrefs resolve against it.
    if (principal.isEmpty() && home.isEmpty()) {
        QUrl wk = adresse;
        wk.setPath(QStringLiteral("/.well-known/caldav"));
        a = client.propfind(wk, 0, kKalenderProps);
        if (a.status == 207) {
            const CalDavClient::MultiStatus ms = CalDavClient::multiStatus(a.body, a.url);
            if (!ms.ressourcen.isEmpty()) {
                principal = ms.ressourcen.first().hrefs.value(QStringLiteral("current-user-principal"));
                home = ms.ressourcen.first().hrefs.value(QStringLiteral("calendar-home-set"));
            }
            basis = a.url;
        }
    }
    // With a principal but no home set, one more PROPFIND on the first principal asks for the home
    // set.
    if (home.isEmpty() && !principal.isEmpty()) {
        const QUrl p = basis.resolved(QUrl(principal.first()));
        a = client.propfind(p, 0, "<c:calendar-home-set/>");
        if (a.status == 207) {
            const CalDavClient::MultiStatus ms = CalDavClient::multiStatus(a.body, a.url);
            if (!ms.ressourcen.isEmpty())
                home = ms.ressourcen.first().hrefs.value(QStringLiteral("calendar-home-set"));
            basis = a.url;
        }
    }
    if (home.isEmpty())
        return scheitern(QStringLiteral("Unter %1 wurde kein CalDAV-Kalender gefunden. Bitte die Adresse "
                                        "des Kalenders selbst angeben.")
                             .arg(adresse.toString()));
    const QUrl heim = basis.resolved(QUrl(home.first()));
    // Depth 1 on the home set lists its children; only those of type calendar are collected.
    a = client.propfind(heim, 1, kKalenderProps);
    if (a.status != 207)
        return scheitern(CalDavClient::beschreibung(a));
    for (const CalDavClient::Ressource& r : CalDavClient::multiStatus(a.body, a.url).ressourcen) {
        if (!istKalender(r))
            continue;
        // Scheme and host come from the answer and the path from the href.
        QUrl u = a.url;
        u.setPath(r.href);
        QString name = r.props.value(QStringLiteral("displayname")).trimmed();
        // Without a display name, the second-to-last path section is used; "/dav/cal/work/" gives
        // "work", because the last section after the trailing slash is empty.
        if (name.isEmpty())
            name = r.href.section(u'/', -2, -2);
        liste.append({u.toString(), name, r.komponenten});
    }
    if (liste.isEmpty())
        return scheitern(QStringLiteral("Das Konto unter %1 hat noch keinen Kalender. Bitte zuerst auf dem "
                                        "Server einen anlegen.")
                             .arg(heim.toString()));
    return liste;
}

std::optional<CalDavAbgleich::Kalenderwahl>
CalDavAbgleich::kalenderWaehlen(const QList<Kalenderwahl>& liste, const QString& wunsch, QString* fehler)
{
    // An empty wish chooses only when there is exactly one calendar. Otherwise the first calendar
    // matching the wish wins: by name ignoring case, by whole path, by last path segment with or
    // without a trailing slash, or by full URL. The wish "work" matches the path "/dav/cal/work/".
    if (wunsch.isEmpty() && liste.size() == 1)
        return liste.first();
    for (const Kalenderwahl& k : liste) {
        const QString pfad = QUrl(k.url).path();
        if (!wunsch.isEmpty() &&
            (k.name.compare(wunsch, Qt::CaseInsensitive) == 0 || pfad == wunsch ||
             pfad.endsWith(u'/' + wunsch) || pfad.endsWith(u'/' + wunsch + u'/') || k.url == wunsch))
            return k;
    }
    // Without a match, the error lists every calendar with its name and path, so the user can
    // choose.
    QStringList namen;
    for (const Kalenderwahl& k : liste)
        namen.append(QStringLiteral("  %1 (%2)").arg(k.name, QUrl(k.url).path()));
    if (fehler)
        *fehler = (wunsch.isEmpty()
                       ? QStringLiteral("Es gibt mehrere Kalender; bitte einen wählen:\n")
                       : QStringLiteral("Den Kalender „%1“ gibt es nicht. Vorhanden sind:\n").arg(wunsch)) +
                  namen.join(u'\n');
    return std::nullopt;
}

// ---------------------------------------------------------------- the run

CalDavAbgleich::CalDavAbgleich(const CalDavKonto& konto, const QTimeZone& zone)
    : m_konto(konto), m_zone(zone), m_client(konto.benutzer, konto.passwort), m_basis(konto.kalender)
{
    // The trailing slash lets neuerHref append a file name and lets the collection's own entry in
    // sync answers be recognised.
    if (!m_basis.path().endsWith(u'/'))
        m_basis.setPath(m_basis.path() + u'/');
}

// Each entry becomes a new TTermin, so changes to the copy leave the caller's list untouched.
TerminListe CalDavAbgleich::kopie(const TerminListe& termine)
{
    TerminListe k;
    k.reserve(termine.size());
    for (const TerminPtr& t : termine)
        k.append(std::make_shared<TTermin>(*t));
    return k;
}

QString CalDavAbgleich::neuerHref(const QString& tuid) const
{
    // Base path "/cal/" and TUID "ab12" give "/cal/ab12.ics".
    return m_basis.path() + tuid + QStringLiteral(".ics");
}

QUrl CalDavAbgleich::adresse(const QString& href) const
{
    // Scheme, host and port stay those of the collection; only the path is replaced.
    QUrl u = m_basis;
    u.setPath(href);
    return u;
}

// Sends sync-collection REPORTs asking only for ETags and merges page after page into one
// SyncSeiten. ok is set only when a page arrives that is not cut short.
CalDavAbgleich::SyncSeiten CalDavAbgleich::syncCollection(const QString& token)
{
    SyncSeiten seiten;
    QString weiter = token;
    for (int seite = 0; seite < kMaxSyncSeiten; ++seite) {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>" +
                                xmlText(weiter) +
                                "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
                                "</d:sync-collection>";
        seiten.antwort = m_client.report(m_basis, 0, body);
        // A status other than 207 is handed back as it is; auflisten reads it to decide between a
        // retry, an error and PROPFIND.
        if (seiten.antwort.status != 207)
            return seiten;
        const CalDavClient::MultiStatus ms = CalDavClient::multiStatus(seiten.antwort.body, m_basis);
        if (!ms.ok)
            return seiten; // unreadable: listed by PROPFIND instead
        // A server that cuts its answer short names the collection itself with 507 and
        // hands a token to go on from; a later page overrides what an earlier one said.
        bool abgeschnitten = false;
        for (const CalDavClient::Ressource& r : ms.ressourcen) {
            // The collection's own entry is matched with and without a trailing slash; only its
            // 507 status matters.
            if (r.href == m_basis.path() || r.href + u'/' == m_basis.path()) {
                abgeschnitten |= r.status == 507;
                continue;
            }
            // 404 means the object was removed since the token. A later page naming the same href
            // with an ETag takes it out of weg again, and the reverse also holds.
            if (r.status == 404) {
                seiten.etags.remove(r.href);
                seiten.weg.insert(r.href);
            } else if (r.props.contains(QStringLiteral("getetag"))) {
                seiten.weg.remove(r.href);
                seiten.etags.insert(r.href, r.props.value(QStringLiteral("getetag")).toUtf8());
            }
        }
        seiten.token = ms.syncToken;
        if (!abgeschnitten) {
            seiten.ok = true;
            return seiten;
        }
        // Without a new token there is no way to go on, so the loop ends and the answer counts as
        // cut short.
        if (ms.syncToken.isEmpty() || ms.syncToken == weiter)
            break; // no way on: the answer stays incomplete
        weiter = ms.syncToken;
        // seiten counts follow-up pages: two cut answers and then a full one give 2, logged as 3
        // parts.
        ++seiten.seiten;
    }
    // Treated as a server without sync-collection: the caller lists everything instead.
    seiten.antwort.status = 507;
    return seiten;
}

bool CalDavAbgleich::auflisten(CalDavZustand& zustand, QHash<QString, QByteArray>& server, QSet<QString>& weg,
                               bool& vollstaendig, QString& token)
{
    QString benutzt = zustand.syncToken;
    SyncSeiten seiten = syncCollection(benutzt);
    CalDavClient::Antwort a = seiten.antwort;
    // A failure while using a stored token is retried once without it, unless the status was 0 or
    // 401.
    if (!seiten.ok && !benutzt.isEmpty() && a.status != 0 && a.status != 401) {
        benutzt.clear(); // the token expired: everything once more
        seiten = syncCollection(benutzt);
        a = seiten.antwort;
    }
    vollstaendig = true;
    if (seiten.ok) {
        // Without a token the answer lists everything there is.
        vollstaendig = benutzt.isEmpty();
        server = seiten.etags;
        weg = seiten.weg;
        token = seiten.token;
        if (seiten.seiten > 0)
            m_ergebnis.log.append(
                QStringLiteral("CalDAV: Änderungen in %1 Teilen abgeholt.").arg(seiten.seiten + 1));
        return true;
    }
    // Status 0 or 401 stops the whole run with the client's description.
    if (a.status == 401 || a.status == 0) {
        m_ergebnis.fehler = CalDavClient::beschreibung(a);
        return false;
    }
    // No sync-collection: all ETags, compared with the state.
    a = m_client.propfind(m_basis, 1, "<d:getetag/><d:resourcetype/>");
    if (a.status != 207) {
        m_ergebnis.fehler = CalDavClient::beschreibung(a);
        return false;
    }
    vollstaendig = true;
    // The fallback gives no token, so the next run starts with a full listing again.
    token.clear();
    for (const CalDavClient::Ressource& r : CalDavClient::multiStatus(a.body, m_basis).ressourcen) {
        // Only members without a resource type (not subcollections) and carrying an ETag count,
        // and the collection itself never does.
        if (r.href != m_basis.path() && r.typen.isEmpty() && r.props.contains(QStringLiteral("getetag")))
            server.insert(r.href, r.props.value(QStringLiteral("getetag")).toUtf8());
    }
    return true;
}

QHash<QString, CalDavAbgleich::Fern> CalDavAbgleich::holen(const QStringList& hrefs)
{
    QHash<QString, Fern> geholt;
    QList<CalDavClient::Anfrage> anfragen;
    // Each batch is one calendar-multiget REPORT. The hrefs are URL-encoded and then XML-escaped,
    // and all batches go out together through m_client.alle.
    for (qsizetype i = 0; i < hrefs.size(); i += kStapel) {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<c:calendar-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\">"
                          "<d:prop><d:getetag/><c:calendar-data/></d:prop>";
        for (qsizetype j = i; j < std::min(hrefs.size(), i + kStapel); ++j)
            body += "<d:href>" + xmlText(QString::fromUtf8(QUrl(hrefs.at(j)).toEncoded())) + "</d:href>";
        body += "</c:calendar-multiget>";
        anfragen.append({"REPORT", m_basis, body, {{"Depth", "1"}}});
    }
    for (const CalDavClient::Antwort& a : m_client.alle(anfragen)) {
        // A failed batch records the error, but the objects of the other batches are still used.
        if (a.status != 207) {
            m_ergebnis.fehler = CalDavClient::beschreibung(a);
            continue;
        }
        for (const CalDavClient::Ressource& r : CalDavClient::multiStatus(a.body, m_basis).ressourcen) {
            const QString daten = r.props.value(QStringLiteral("calendar-data"));
            // Members without calendar data are left out, so a missing href in the result means
            // gone or unreadable. Keys are the hrefs as the server names them.
            if (!daten.isEmpty())
                geholt.insert(r.href,
                              {r.href, r.props.value(QStringLiteral("getetag")).toUtf8(), daten.toUtf8()});
        }
    }
    return geholt;
}

TerminListe CalDavAbgleich::einlesen(const Fern& fern, QString* schluessel)
{
    // Without a UID the object is skipped and *schluessel stays untouched. Otherwise the key is
    // the TUID made from the UID, and the entries come from the import in m_zone.
    const QString uid = ICalendar::uidVon(fern.daten);
    if (uid.isEmpty())
        return {};
    *schluessel = ICalendar::tuidAusUid(uid);
    ICalendar::Import imp = ICalendar::importieren(fern.daten, fern.href, m_zone);
    return imp.termine;
}

// The server's version becomes the entries; what it no longer carries (a moved
// occurrence taken back) goes.
void CalDavAbgleich::serverFassungNehmen(const QString& schluessel, const Fern& fern,
                                         const TerminListe& eintraege)
{
    TerminListe neu;
    QStringList tuids;
    for (const TerminPtr& e : eintraege) {
        auto t = std::make_shared<TTermin>(TTermin::Blank{});
        // Any local entry of that TUID, even a deleted one or a day colour, is the starting point,
        // so fields only this calendar keeps survive. Its Timestamp goes to erwartet, so anwenden
        // can tell whether it changed in the meantime. A new entry is stamped with the current UTC
        // time.
        if (const TerminPtr lokal = m_alleEintraege.value(e->TUID)) {
            *t = *lokal;
            m_ergebnis.erwartet.insert(e->TUID, lokal->Timestamp);
        } else {
            *t = *e;
            t->Timestamp = JetztUTC();
        }
        uebernehmen(*t, *e);
        t->TUID = e->TUID;
        neu.append(t);
        tuids.append(e->TUID);
    }
    CalDavZustand::Objekt& o = m_ergebnis.zustand.objekte[schluessel];
    // TUIDs this object carried before but no longer carries are deleted here, when they are
    // travelling entries.
    for (const QString& alt : std::as_const(o.tuids)) {
        if (!tuids.contains(alt) && m_lokaleEintraege.contains(alt)) {
            m_ergebnis.loeschen.append(alt);
            m_ergebnis.erwartet.insert(alt, m_lokaleEintraege.value(alt)->Timestamp);
        }
    }
    for (const TerminPtr& t : std::as_const(neu))
        m_ergebnis.setzen.append(*t);
    o.href = fern.href;
    o.etag = fern.etag;
    o.original = fern.daten;
    o.tuids = tuids;
    o.fingerabdruck.clear();
    // The fingerprint is rebuilt from this side's own rendering of the new entries, for the object
    // keyed like the server's. The next run then sees no local change until the user edits; if no
    // rendered object has that key, the fingerprint stays empty.
    for (const ICalendar::Objekt& eigen : ICalendar::objekte(neu, m_zone)) {
        if (eigen.tuid == schluessel)
            o.fingerabdruck = ICalendar::fingerabdruck(eigen.text);
    }
    // runter counts objects, not entries.
    ++m_ergebnis.runter;
}

void CalDavAbgleich::konflikt(const QString& schluessel, const Fern& fern, const TerminListe& eintraege)
{
    // The travelling local version is looked up before the server's is taken.
    const TerminPtr lokal = m_lokaleEintraege.value(schluessel);
    serverFassungNehmen(schluessel, fern, eintraege);
    if (!lokal)
        return;
    TTermin kopie = *lokal;
    kopie.TUID = NeueUID();
    kopie.Timestamp = JetztUTC();
    // The copy carries none of the series' moved occurrences; those follow the server.
    m_kopien.insert(kopie.TUID, kopie);
    m_ergebnis.setzen.append(kopie);
    ++m_ergebnis.konflikte;
    m_ergebnis.meldungen.append(
        QStringLiteral(
            "Konflikt bei der CalDAV-Synchronisierung: Der Termin %1 wurde auf dem Server und hier "
            "zugleich geändert. Die Fassung des Servers wurde übernommen; Ihre Fassung steht "
            "daneben als neuer Termin %2.")
            .arg(kurz(*lokal), kurz(kopie)));
}

void CalDavAbgleich::hochladen(QList<std::pair<QString, CalDavClient::Anfrage>> auftraege)
{
    QList<CalDavClient::Anfrage> anfragen;
    for (const auto& [schluessel, anfrage] : auftraege)
        anfragen.append(anfrage);
    // Answers are matched to orders by position, so alle must give one answer per request, in the
    // same order.
    const QList<CalDavClient::Antwort> antworten = m_client.alle(anfragen);
    QStringList ohneEtag;
    QList<std::pair<QString, QString>> abgelehnt; // key, href
    for (qsizetype i = 0; i < auftraege.size(); ++i) {
        const QString& schluessel = auftraege.at(i).first;
        const CalDavClient::Anfrage& anfrage = auftraege.at(i).second;
        const CalDavClient::Antwort& a = antworten.at(i);
        const QString href = anfrage.url.path();
        // A DELETE that worked, or found nothing, removes the object from the state. 412 means the
        // ETag no longer matches and is handled below. Any other status keeps the state entry, so
        // the delete is tried again next run.
        if (anfrage.methode == "DELETE") {
            if (a.ok() || a.status == 404) {
                m_ergebnis.zustand.objekte.remove(schluessel);
                ++m_ergebnis.geloescht;
            } else if (a.status == 412) {
                abgelehnt.append({schluessel, href});
            } else {
                m_ergebnis.fehler = CalDavClient::beschreibung(a);
            }
            continue;
        }
        if (a.status == 412) {
            abgelehnt.append({schluessel, href});
            continue;
        }
        if (!a.ok()) {
            m_ergebnis.fehler = CalDavClient::beschreibung(a);
            continue;
        }
        ++m_ergebnis.hoch;
        // The state takes the text, TUIDs and fingerprint that were sent, from m_lokal; conflict
        // copies were added to m_lokal before upload.
        CalDavZustand::Objekt& o = m_ergebnis.zustand.objekte[schluessel];
        const Lokal lokal = m_lokal.value(schluessel);
        o.href = href;
        o.etag = a.etag;
        o.original = anfrage.body;
        o.tuids = lokal.tuids;
        o.fingerabdruck = lokal.fingerabdruck;
        if (o.etag.isEmpty() || o.etag.startsWith("W/"))
            ohneEtag.append(href);
    }
    // A server that names no ETag on PUT, or a weak one, is asked for it.
    if (!ohneEtag.isEmpty()) {
        // Built after the loop, so hrefs created in this run are found.
        QHash<QString, QString> schluesselVon;
        for (auto it = m_ergebnis.zustand.objekte.cbegin(); it != m_ergebnis.zustand.objekte.cend(); ++it)
            schluesselVon.insert(it->href, it.key());
        const QHash<QString, Fern> geholt = holen(ohneEtag);
        for (const Fern& f : geholt) {
            CalDavZustand::Objekt& o = m_ergebnis.zustand.objekte[schluesselVon.value(f.href)];
            o.etag = f.etag;
            o.original = f.daten;
        }
    }
    // Someone else was quicker: their version wins, ours stays beside it.
    for (const auto& [schluessel, href] : std::as_const(abgelehnt)) {
        // Each rejected object is fetched on its own.
        const QHash<QString, Fern> geholt = holen({href});
        // Nothing could be fetched and there is a local version: it is sent again with
        // If-None-Match *, so it only creates.
        if (geholt.isEmpty() && m_lokal.contains(schluessel)) {
            // Deleted there meanwhile: the change here stays and goes up anew.
            CalDavClient::Anfrage neu{"PUT",
                                      adresse(href),
                                      m_lokal.value(schluessel).text,
                                      {{QByteArray("If-None-Match"), QByteArray("*")}}};
            const CalDavClient::Antwort a = m_client.senden(neu);
            if (a.ok()) {
                ++m_ergebnis.hoch;
                CalDavZustand::Objekt& o = m_ergebnis.zustand.objekte[schluessel];
                o = {href, a.etag, m_lokal.value(schluessel).fingerabdruck, neu.body,
                     m_lokal.value(schluessel).tuids};
                if (o.etag.isEmpty() || o.etag.startsWith("W/")) {
                    const QHash<QString, Fern> f = holen({href});
                    o.etag = f.value(href).etag;
                }
                continue;
            }
        }
        // Still unreadable: the error clears the token in laufen, so the next run lists
        // everything.
        if (geholt.isEmpty()) {
            m_ergebnis.fehler =
                QStringLiteral("Der Eintrag %1 wurde auf dem Server zugleich geändert und kann "
                               "nicht gelesen werden; er wird beim nächsten Mal abgeglichen.")
                    .arg(href);
            continue;
        }
        const Fern& fern = geholt.constBegin().value();
        QString schluesselServer;
        const TerminListe eintraege = einlesen(fern, &schluesselServer);
        if (eintraege.isEmpty())
            continue;
        // A local version exists, so both sides hold a change and the conflict is keyed by the
        // server's UID. Otherwise the object was deleted here, and the server's version is taken
        // back.
        if (m_lokal.contains(schluessel))
            konflikt(schluesselServer, fern, eintraege);
        else
            serverFassungNehmen(schluesselServer, fern, eintraege); // deleted here, changed there
    }
}

CalDavAbgleich::Ergebnis CalDavAbgleich::laufen(const TerminListe& termine, CalDavZustand zustand)
{
    m_ergebnis = Ergebnis{};
    // A state saved for another calendar URL is dropped, so its objects are neither compared nor
    // deleted on this collection.
    if (zustand.kalender != m_konto.kalender) {
        zustand = CalDavZustand{};
        zustand.kalender = m_konto.kalender;
    }
    m_ergebnis.zustand = zustand;

    QHash<QString, QByteArray> server;
    QSet<QString> weg;
    bool vollstaendig = true;
    QString token;
    if (!auflisten(zustand, server, weg, vollstaendig, token))
        return m_ergebnis;

    QHash<QString, QString> schluesselVon; // href -> key
    for (auto it = zustand.objekte.cbegin(); it != zustand.objekte.cend(); ++it)
        schluesselVon.insert(it->href, it.key());
    QSet<QString> serverGeloescht;
    // After a full listing, every known object missing from the server counts as deleted there.
    // After a token listing, only the hrefs in weg do.
    if (vollstaendig) {
        for (auto it = zustand.objekte.cbegin(); it != zustand.objekte.cend(); ++it) {
            if (!server.contains(it->href))
                serverGeloescht.insert(it.key());
        }
    } else {
        for (const QString& href : std::as_const(weg)) {
            if (schluesselVon.contains(href))
                serverGeloescht.insert(schluesselVon.value(href));
        }
    }
    QStringList geaendert;
    // An href unknown to the state, or one whose ETag differs, is fetched. Stored "\"3\"" against
    // server "\"4\"" is fetched; equal ETags are not.
    for (auto it = server.cbegin(); it != server.cend(); ++it) {
        const QString s = schluesselVon.value(it.key());
        if (s.isEmpty() || zustand.objekte.value(s).etag != it.value())
            geaendert.append(it.key());
    }
    m_ergebnis.log.append(QStringLiteral("CalDAV: %1 Einträge auf dem Server geändert oder neu, %2 gelöscht.")
                              .arg(geaendert.size())
                              .arg(serverGeloescht.size()));
    const QHash<QString, Fern> geholt = holen(geaendert);

    // Our side, object by object.
    TerminListe reisende;
    // The first entry of each TUID wins in both maps. m_alleEintraege also keeps deleted entries
    // and day colours, so server versions can start from them.
    for (const TerminPtr& t : termine) {
        if (!m_alleEintraege.contains(t->TUID))
            m_alleEintraege.insert(t->TUID, t);
        if (!reist(*t))
            continue;
        reisende.append(t);
        if (!m_lokaleEintraege.contains(t->TUID))
            m_lokaleEintraege.insert(t->TUID, t);
    }
    // m_lokal is keyed by the object's TUID and keeps its rendered text, fingerprint and the TUIDs
    // it covers.
    for (ICalendar::Objekt& o : ICalendar::objekte(reisende, m_zone))
        m_lokal.insert(o.tuid, {o.text, ICalendar::fingerabdruck(o.text), o.tuids});

    QSet<QString> erledigt;
    QList<std::pair<QString, CalDavClient::Anfrage>> auftraege;
    // Without an ETag the PUT only creates (If-None-Match *). With one it only replaces that
    // version, otherwise the server answers 412.
    auto hoch = [&](const QString& schluessel, const QString& href, const QByteArray& etag,
                    const QByteArray& text) {
        CalDavClient::Anfrage a{"PUT", adresse(href), text, {}};
        if (etag.isEmpty())
            a.kopf.append({QByteArray("If-None-Match"), QByteArray("*")});
        else
            a.kopf.append({QByteArray("If-Match"), etag});
        auftraege.append({schluessel, a});
    };

    for (const Fern& fern : geholt) {
        QString schluessel;
        const TerminListe eintraege = einlesen(fern, &schluessel);
        // A "href:" key keeps the ETag, so the object is fetched again only when it changes.
        // laufen never deletes such keys.
        if (eintraege.isEmpty() || erledigt.contains(schluessel)) {
            // Nothing the calendar can show (a journal, a damaged object, a second object of
            // one UID): left alone, also on later runs.
            CalDavZustand::Objekt& o = m_ergebnis.zustand.objekte[QStringLiteral("href:") + fern.href];
            o.href = fern.href;
            o.etag = fern.etag;
            continue;
        }
        erledigt.insert(schluessel);
        const bool bekannt = zustand.objekte.contains(schluessel);
        const CalDavZustand::Objekt alt = zustand.objekte.value(schluessel);
        // A known object now at another href loses its old state entry; serverFassungNehmen writes
        // the new one.
        if (bekannt && alt.href != fern.href)
            m_ergebnis.zustand.objekte.remove(schluessel);
        const auto lokal = m_lokal.constFind(schluessel);
        const bool hier = lokal != m_lokal.cend();
        if (!bekannt) {
            if (!hier) {
                serverFassungNehmen(schluessel, fern, eintraege);
                continue;
            }
            // Both sides have it before any sync: the same entry, never a second one.
            serverFassungNehmen(schluessel, fern, eintraege);
            // Equal fingerprints: the entries just queued are taken back out of setzen and runter
            // is undone, so only the state remains.
            if (m_ergebnis.zustand.objekte.value(schluessel).fingerabdruck == lokal->fingerabdruck) {
                // Equal: nothing to send or take.
                m_ergebnis.setzen.removeIf([&](const TTermin& t) {
                    return m_ergebnis.zustand.objekte.value(schluessel).tuids.contains(t.TUID);
                });
                --m_ergebnis.runter;
                continue;
            }
            const TerminPtr eintrag = m_lokaleEintraege.value(schluessel);
            const QDateTime serverZeit = ICalendar::geaendertAm(fern.daten);
            const QDateTime lokalZeit(dateOf(eintrag->Timestamp), timeOf(eintrag->Timestamp),
                                      QTimeZone::utc());
            // The local Timestamp is read as UTC. Only when it is newer than a valid server
            // modification time is the local version merged onto the server's text and sent with
            // its ETag; otherwise the server's version stands.
            if (serverZeit.isValid() && lokalZeit > serverZeit) {
                m_ergebnis.setzen.removeIf([&](const TTermin& t) {
                    return m_ergebnis.zustand.objekte.value(schluessel).tuids.contains(t.TUID);
                });
                --m_ergebnis.runter;
                hoch(schluessel, fern.href, fern.etag, ICalendar::zusammenfuehren(lokal->text, fern.daten));
            }
            continue;
        }
        // The object counts as changed here when it is missing locally or its fingerprint differs
        // from the stored one.
        const bool hierGeaendert = !hier || lokal->fingerabdruck != alt.fingerabdruck;
        if (!hierGeaendert) {
            serverFassungNehmen(schluessel, fern, eintraege);
        } else if (!hier) {
            m_ergebnis.log.append(QStringLiteral("CalDAV: hier gelöscht, auf dem Server geändert: %1 bleibt.")
                                      .arg(kurz(*eintraege.first())));
            serverFassungNehmen(schluessel, fern, eintraege);
        } else {
            konflikt(schluessel, fern, eintraege);
        }
    }

    for (const QString& schluessel : std::as_const(serverGeloescht)) {
        // A key already handled by a fetched object is not treated as deleted.
        if (erledigt.contains(schluessel))
            continue;
        erledigt.insert(schluessel);
        const CalDavZustand::Objekt alt = zustand.objekte.value(schluessel);
        m_ergebnis.zustand.objekte.remove(schluessel);
        const auto lokal = m_lokal.constFind(schluessel);
        if (lokal == m_lokal.cend())
            continue;
        // Unchanged here: every travelling entry of the object is deleted, and its timestamp is
        // recorded for anwenden.
        if (lokal->fingerabdruck == alt.fingerabdruck) {
            for (const QString& tuid : alt.tuids) {
                if (const TerminPtr t = m_lokaleEintraege.value(tuid)) {
                    m_ergebnis.loeschen.append(tuid);
                    m_ergebnis.erwartet.insert(tuid, t->Timestamp);
                }
            }
            continue;
        }
        // Deleted there, changed here: the change stays and goes up again.
        hoch(schluessel, neuerHref(schluessel), {}, lokal->text);
    }

    // Local objects not yet handled: unknown ones are created at a new href, and changed ones are
    // merged onto the last server text and sent with the stored ETag.
    for (auto it = m_lokal.cbegin(); it != m_lokal.cend(); ++it) {
        if (erledigt.contains(it.key()))
            continue;
        const auto alt = zustand.objekte.constFind(it.key());
        if (alt == zustand.objekte.cend())
            hoch(it.key(), neuerHref(it.key()), {}, it->text);
        else if (alt->fingerabdruck != it->fingerabdruck)
            hoch(it.key(), alt->href, alt->etag, ICalendar::zusammenfuehren(it->text, alt->original));
    }
    // State objects neither handled nor still travelling here are deleted on the server, guarded
    // by their ETag.
    for (auto it = zustand.objekte.cbegin(); it != zustand.objekte.cend(); ++it) {
        if (erledigt.contains(it.key()) || m_lokal.contains(it.key()) ||
            it.key().startsWith(QStringLiteral("href:")))
            continue;
        CalDavClient::Anfrage a{"DELETE", adresse(it->href), {}, {{"If-Match", it->etag}}};
        auftraege.append({it.key(), a});
    }
    // Conflict copies go up as new entries in the same run.
    for (const TTermin& k : std::as_const(m_kopien)) {
        // The copy is rendered and entered in m_lokal before upload, so hochladen finds its text,
        // fingerprint and TUIDs.
        const QList<ICalendar::Objekt> o = ICalendar::objekte({std::make_shared<TTermin>(k)}, m_zone);
        if (o.isEmpty())
            continue;
        m_lokal.insert(k.TUID, {o.first().text, ICalendar::fingerabdruck(o.first().text), o.first().tuids});
        hoch(k.TUID, neuerHref(k.TUID), {}, o.first().text);
    }
    const bool geschrieben = !auftraege.isEmpty();
    hochladen(auftraege);

    // After writes, a token taken before them is refreshed when possible. Any error clears the
    // token, so the next run lists everything.
    m_ergebnis.zustand.syncToken = geschrieben && !token.isEmpty() ? tokenNachSchreiben(token) : token;
    m_ergebnis.ok = m_ergebnis.fehler.isEmpty();
    if (!m_ergebnis.ok)
        m_ergebnis.zustand.syncToken.clear(); // what was missed comes again with a full listing
    m_ergebnis.log.append(QStringLiteral("CalDAV: %1 hochgeladen, %2 auf dem Server gelöscht, %3 vom Server "
                                         "übernommen, %4 Konflikte.")
                              .arg(m_ergebnis.hoch)
                              .arg(m_ergebnis.geloescht)
                              .arg(m_ergebnis.runter)
                              .arg(m_ergebnis.konflikte));
    return m_ergebnis;
}

// The token taken before our own writes would bring them back as news next time, and a
// server whose tokens name the content may even give it again once the calendar looks as
// it did. A fresh one is kept when all it reports since then are our own writes.
QString CalDavAbgleich::tokenNachSchreiben(const QString& token)
{
    // Asks for the changes since the old token; a failed answer or one without a new token keeps
    // the old one.
    const SyncSeiten seiten = syncCollection(token);
    if (!seiten.ok || seiten.token.isEmpty())
        return token;
    QHash<QString, QByteArray> etagVon;
    for (const CalDavZustand::Objekt& o : std::as_const(m_ergebnis.zustand.objekte))
        etagVon.insert(o.href, o.etag);
    // A removed href the state still holds means another client wrote, so the old token is kept.
    for (const QString& href : seiten.weg) {
        if (etagVon.contains(href))
            return token;
    }
    // Any changed href whose ETag differs from the state, including hrefs the state lacks, keeps
    // the old token; only our own writes allow the new one.
    for (auto it = seiten.etags.cbegin(); it != seiten.etags.cend(); ++it) {
        if (etagVon.value(it.key()) != it.value())
            return token;
    }
    return seiten.token;
}

// ---------------------------------------------------------------- applying

CalDavAbgleich::Anwendung CalDavAbgleich::anwenden(Kalender& kalender, Ergebnis& ergebnis, QString* fehler)
{
    Anwendung anwendung;
    QHash<QString, TerminPtr> live;
    for (const TerminPtr& t : kalender.termine()) {
        if (!live.contains(t->TUID))
            live.insert(t->TUID, t);
    }
    QSet<QString> uebergangen;
    // With an expected timestamp, the entry must still exist with exactly that timestamp. Without
    // one, no entry of that TUID may exist.
    auto unveraendert = [&](const QString& tuid, const TerminPtr& t) {
        const auto e = ergebnis.erwartet.constFind(tuid);
        if (e == ergebnis.erwartet.cend())
            return !t; // new from the server: only when nothing here took its place meanwhile
        return t && t->Timestamp == e.value();
    };
    for (const TTermin& neu : std::as_const(ergebnis.setzen)) {
        const TerminPtr t = live.value(neu.TUID);
        if (!unveraendert(neu.TUID, t)) {
            uebergangen.insert(neu.TUID);
            continue;
        }
        // An existing entry is overwritten in place, so pointers held elsewhere see the new
        // content; a new one is appended and entered in live.
        if (t) {
            *t = neu;
            t->changed();
        } else {
            auto n = std::make_shared<TTermin>(neu);
            n->changed();
            kalender.termine().append(n);
            live.insert(n->TUID, n);
        }
        ++anwendung.geaendert;
    }
    for (const QString& tuid : std::as_const(ergebnis.loeschen)) {
        const TerminPtr t = live.value(tuid);
        // Missing or already deleted entries are neither counted nor skipped.
        if (!t || t->del == 1)
            continue;
        if (!unveraendert(tuid, t)) {
            uebergangen.insert(tuid);
            continue;
        }
        t->del = 1;
        t->changed();
        ++anwendung.geaendert;
    }
    // Their objects count as changed here, so the next run compares them again.
    for (CalDavZustand::Objekt& o : ergebnis.zustand.objekte) {
        for (const QString& tuid : std::as_const(o.tuids)) {
            if (uebergangen.contains(tuid))
                o.fingerabdruck.clear();
        }
    }
    anwendung.uebergangen = uebergangen.size();
    // The days are refilled and the change announced only when something changed.
    if (anwendung.geaendert > 0) {
        kalender.CneuFuellen();
        kalender.DataHasChanged();
    }
    QString grund;
    // The state is saved even when nothing changed; a failure is reported only when fehler is
    // given.
    if (!ergebnis.zustand.speichern(CalDavZustand::pfad(kalender.datenordner()), &grund) && fehler)
        *fehler = QStringLiteral("Der CalDAV-Abgleichsstand konnte nicht gespeichert werden: %1").arg(grund);
    return anwendung;
}

} // namespace tirsanel
