/*
 * Runs the CalDAV sync against two real servers and against FakeCalDavServer, checking both what
 * the local calendar holds and what the server stores. For the real servers a CalDavPeer plays the
 * other device and reads and writes objects directly, while Seite wraps one local data folder
 * whose abgleichen loads the sync state, runs the sync on a copy of the entries and applies the
 * result. abgleich walks the Fall scenarios on a fresh calendar each, einrichtung checks finding
 * and choosing a calendar from an address, and seitenweise checks paged sync-collection answers
 * without any external server. Servers start lazily, once per kind, and are shared by all rows;
 * rows skip when a tool or server is missing.
 */
#include "CalDavServer.h"
#include "FakeCalDavServer.h"
#include "caldav/CalDavAbgleich.h"
#include "caldav/CalDavZustand.h"
#include "support/KalenderFixture.h"

#include <QtTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// The sync runs in this zone, and the fixtures' TZID values name the same one, so local times
// compare without conversion.
const QTimeZone kZone("Europe/Berlin");

QByteArray ics(const QByteArray& komponenten)
{
    QByteArray s =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//Test//EN\r\n" + komponenten + "END:VCALENDAR\r\n";
    // Example of the line ending rule: a line already ending in \r\n first becomes \r\r\n and is
    // then folded back, so mixed input ends with \r\n on every line.
    return s.replace("\n", "\r\n").replace("\r\r\n", "\r\n");
}

// Carries properties the local entries do not model (a vendor X- property, an alarm, location and
// description) so GeaendertHier can check they survive an upload; its 45-minute length is checked
// too.
const QByteArray kZahnarzt =
    ics("BEGIN:VEVENT\nUID:zahnarzt@peer\nDTSTAMP:20261101T100000Z\n"
        "DTSTART;TZID=Europe/Berlin:20261210T150000\nDTEND;TZID=Europe/Berlin:20261210T154500\n"
        "SUMMARY:Zahnarzt\nLOCATION:Praxis Berg\nDESCRIPTION:Karte mitbringen\n"
        "X-PEER-FARBE:gruen\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT30M\nDESCRIPTION:Zahnarzt\n"
        "END:VALARM\nEND:VEVENT\n");

// Two components share one UID: a weekly master with one excluded date, and an override whose
// RECURRENCE-ID names an occurrence moved one day and two hours later.
const QByteArray kSerie =
    ics("BEGIN:VEVENT\nUID:yoga@peer\nDTSTAMP:20261101T100000Z\n"
        "DTSTART;TZID=Europe/Berlin:20261207T180000\nDTEND;TZID=Europe/Berlin:20261207T190000\n"
        "RRULE:FREQ=WEEKLY\nEXDATE;TZID=Europe/Berlin:20261221T180000\nSUMMARY:Yoga\n"
        "LOCATION:Halle\nEND:VEVENT\n"
        "BEGIN:VEVENT\nUID:yoga@peer\nDTSTAMP:20261101T100000Z\n"
        "RECURRENCE-ID;TZID=Europe/Berlin:20261214T180000\n"
        "DTSTART;TZID=Europe/Berlin:20261215T200000\nDTEND;TZID=Europe/Berlin:20261215T210000\n"
        "SUMMARY:Yoga verschoben\nEND:VEVENT\n");

// A finished task with due date, category and priority, to check that completion maps to checked
// and the category to the list, and that the priority survives a local edit.
const QByteArray kAufgabe =
    ics("BEGIN:VTODO\nUID:steuer@peer\nDTSTAMP:20261101T100000Z\nDUE;VALUE=DATE:20261231\n"
        "SUMMARY:Steuererklärung\nSTATUS:COMPLETED\nCOMPLETED:20261120T100000Z\n"
        "CATEGORIES:Büro\nPRIORITY:1\nEND:VTODO\n");

// A yearly all-day event starting in the birth year; the import is expected to add that year in
// brackets to the local title.
const QByteArray kGeburtstag =
    ics("BEGIN:VEVENT\nUID:oma@peer\nDTSTAMP:20261101T100000Z\n"
        "DTSTART;VALUE=DATE:19400305\nDTEND;VALUE=DATE:19400306\nRRULE:FREQ=YEARLY\n"
        "SUMMARY:Oma\nEND:VEVENT\n");

// One side of the sync: a data folder with its calendar and the account.
struct Seite
{
    // The fixture's clock is fixed, so "now" is the same in every run; ssl is off because the
    // servers speak plain HTTP on loopback.
    explicit Seite(const QString& kalenderUrl) : fixture(QDateTime(QDate(2026, 12, 1), QTime(9, 0)))
    {
        konto.kalender = kalenderUrl;
        konto.benutzer = CalDavServer::Benutzer;
        konto.passwort = CalDavServer::Passwort;
        konto.ssl = false;
    }
    KalenderFixture fixture;
    CalDavKonto konto;

    Kalender& kalender() { return fixture.kalender; }
    CalDavAbgleich::Ergebnis abgleichen()
    {
        // The state is loaded from the data folder's path on every call, so each run starts from
        // whatever is stored there and never from an object of an earlier call. laufen works on a
        // copy of the entries; only anwenden changes the calendar, and its errors are logged
        // rather than failed, leaving the asserts to catch them.
        CalDavZustand zustand;
        zustand.laden(CalDavZustand::pfad(fixture.ordner()));
        CalDavAbgleich abgleich(konto, kZone);
        CalDavAbgleich::Ergebnis e = abgleich.laufen(CalDavAbgleich::kopie(kalender().termine()), zustand);
        QString fehler;
        CalDavAbgleich::anwenden(kalender(), e, &fehler);
        if (!fehler.isEmpty())
            qWarning().noquote() << fehler;
        return e;
    }
    TerminPtr neu(quint8 typ, const QDateTime& wann, const QString& text)
    {
        TerminPtr t = eintrag(typ, wann, text);
        kalender().TerminHinzufuegen(t);
        return t;
    }
    // Entries with del == 1 are soft deletions that stay in the calendar; every lookup here skips
    // them.
    QList<TerminPtr> lebende() const
    {
        QList<TerminPtr> l;
        for (const TerminPtr& t : fixture.kalender.termine()) {
            if (t->del != 1)
                l.append(t);
        }
        return l;
    }
    // Returns the first live entry with exactly this title, or null, so tests can find entries
    // that the sync created.
    TerminPtr mitText(const QString& text) const
    {
        for (const TerminPtr& t : lebende()) {
            if (t->Text == text)
                return t;
        }
        return {};
    }
    // The entry is edited and flagged with changed() before DataHasChanged tells the calendar;
    // loeschen follows the same order with del = 1 as a soft deletion.
    void aendern(const TerminPtr& t, const QString& text)
    {
        t->Text = text;
        t->changed();
        kalender().DataHasChanged();
    }
    void loeschen(const TerminPtr& t)
    {
        t->del = 1;
        t->changed();
        kalender().DataHasChanged();
    }
};

// One value per scenario in abgleich; each runs against both server kinds.
enum class Fall
{
    NeuHier,
    NeuDort,
    GeaendertHier,
    GeaendertDort,
    GeloeschtHier,
    GeloeschtDort,
    Konflikt,
    GeloeschtHierGeaendertDort,
    GeaendertHierGeloeschtDort,
    SerieMitAenderung,
    Aufgabe,
    Geburtstag,
    ErsterAbgleichBeidseitig,
};

} // namespace

// Both types travel through QTest data columns, which needs their registration as metatypes.
Q_DECLARE_METATYPE(Fall)
Q_DECLARE_METATYPE(CalDavServer::Art)

class TestCalDavAbgleich : public QObject
{
    Q_OBJECT

    std::unique_ptr<CalDavServer> m_server[2];
    // A non-empty reason is cached, so a missing tool or server is probed once and every later row
    // of that kind skips with the same text.
    QString m_fehlt[2];
    // Counter for calendar ids, giving each abgleich row its own calendar (fall1, fall2, ...) on
    // the shared server.
    int m_kalender = 0;
    // The two Radicale calendars for einrichtung are created only once, since the server outlives
    // the rows.
    bool m_wahlAngelegt = false;

    CalDavServer* server(CalDavServer::Art art)
    {
        // The index is the enum value, 0 for Radicale and 1 for Xandikos. The peer is checked
        // before the server is started, a server is kept only when starten gave no reason, and a
        // null result means the caller skips with m_fehlt.
        const int i = int(art);
        if (!m_server[i] && m_fehlt[i].isEmpty()) {
            m_fehlt[i] = CalDavPeer::fehlt();
            if (m_fehlt[i].isEmpty()) {
                auto s = std::make_unique<CalDavServer>(art);
                m_fehlt[i] = s->starten();
                if (m_fehlt[i].isEmpty())
                    m_server[i] = std::move(s);
            }
        }
        return m_server[i].get();
    }

private Q_SLOTS:
    void abgleich_data();
    void abgleich();
    void einrichtung_data();
    void einrichtung();
    void seitenweise_data();
    void seitenweise();
};

void TestCalDavAbgleich::abgleich_data()
{
    QTest::addColumn<CalDavServer::Art>("art");
    QTest::addColumn<Fall>("fall");
    const std::pair<const char*, Fall> faelle[] = {
        {"neu hier", Fall::NeuHier},
        {"neu auf dem Server", Fall::NeuDort},
        {"geändert hier, Unbekanntes bleibt", Fall::GeaendertHier},
        {"geändert auf dem Server", Fall::GeaendertDort},
        {"gelöscht hier", Fall::GeloeschtHier},
        {"gelöscht auf dem Server", Fall::GeloeschtDort},
        {"Konflikt", Fall::Konflikt},
        {"gelöscht hier, geändert dort", Fall::GeloeschtHierGeaendertDort},
        {"geändert hier, gelöscht dort", Fall::GeaendertHierGeloeschtDort},
        {"Serie mit verschobenem Termin", Fall::SerieMitAenderung},
        {"Aufgabe", Fall::Aufgabe},
        {"Geburtstag", Fall::Geburtstag},
        {"erster Abgleich, beide Seiten gefüllt", Fall::ErsterAbgleichBeidseitig},
    };
    // Thirteen scenarios times two server kinds give 26 rows, each named by server and then
    // scenario.
    for (CalDavServer::Art art : {CalDavServer::Art::Radicale, CalDavServer::Art::Xandikos}) {
        for (const auto& [name, fall] : faelle)
            QTest::addRow("%s: %s", qPrintable(CalDavServer::name(art)), name) << art << fall;
    }
}

void TestCalDavAbgleich::abgleich()
{
    QFETCH(CalDavServer::Art, art);
    QFETCH(Fall, fall);
    CalDavServer* s = server(art);
    if (!s)
        QSKIP(qPrintable(m_fehlt[int(art)]));
    const CalDavPeer peer(s->wurzel(), CalDavServer::Benutzer, CalDavServer::Passwort);
    const QString url = peer.kalenderAnlegen(QStringLiteral("fall%1").arg(++m_kalender));
    QVERIFY(!url.isEmpty());
    Seite hier(url);
    const QDateTime wann(QDate(2026, 12, 11), QTime(10, 30));

    auto abgleichen = [&] {
        const CalDavAbgleich::Ergebnis e = hier.abgleichen();
        if (!e.ok)
            qWarning().noquote() << e.fehler;
        return e;
    };
    // Local entries are expected on the server under their TUID plus this suffix as UID.
    auto uid = [](const TerminPtr& t) -> QString { return t->TUID + QStringLiteral("@tirsanel"); };

    switch (fall) {
    case Fall::NeuHier: {
        const TerminPtr t = hier.neu(TerminTyp::Termin, wann, QStringLiteral("Friseur"));
        // One entry goes up, and the stored object must hold the title and the start as local time
        // in the zone; on failure the message lists the UIDs found on the server.
        QCOMPARE(abgleichen().hoch, 1);
        const QString obj = peer.inhalt(url).value(uid(t));
        QVERIFY2(obj.contains(QStringLiteral("SUMMARY:Friseur")),
                 qPrintable(peer.inhalt(url).keys().join(u',') + uid(t)));
        QVERIFY2(obj.contains(QStringLiteral("DTSTART;TZID=Europe/Berlin:20261211T103000")), qPrintable(obj));
        // Nothing changed: nothing goes up again.
        const CalDavAbgleich::Ergebnis zweiter = abgleichen();
        QVERIFY(zweiter.ok);
        QCOMPARE(zweiter.hoch, 0);
        QCOMPARE(zweiter.runter, 0);
        break;
    }
    case Fall::NeuDort: {
        // The peer's event comes down as one entry at its local start time.
        QVERIFY(peer.ablegen(url, kZahnarzt));
        QCOMPARE(abgleichen().runter, 1);
        const TerminPtr t = hier.mitText(QStringLiteral("Zahnarzt"));
        QVERIFY(t);
        QCOMPARE(dateOf(t->DatumZeit), QDate(2026, 12, 10));
        QCOMPARE(timeOf(t->DatumZeit), QTime(15, 0));
        QCOMPARE(t->Rev, 0); // goes on to our own sync
        // An entry that just came down must not be uploaded again on the next run.
        QCOMPARE(abgleichen().hoch, 0);
        break;
    }
    case Fall::GeaendertHier: {
        QVERIFY(peer.ablegen(url, kZahnarzt));
        abgleichen();
        const TerminPtr t = hier.mitText(QStringLiteral("Zahnarzt"));
        QVERIFY(t);
        // The start moves one hour later to 16:00 while the end is left alone; the expected PT45M
        // shows the object keeps the 45-minute length of the original 15:00 to 15:45.
        t->DatumZeit = toDateValue(QDate(2026, 12, 10), QTime(16, 0));
        hier.aendern(t, QStringLiteral("Zahnarzt Kontrolle"));
        QCOMPARE(abgleichen().hoch, 1);
        const QString obj = peer.inhalt(url).value(QStringLiteral("zahnarzt@peer"));
        // Every listed line must remain after the local edit: server properties the local entry
        // does not model are merged into the upload, not dropped.
        for (const char* bleibt :
             {"SUMMARY:Zahnarzt Kontrolle", "LOCATION:Praxis Berg", "DESCRIPTION:Karte mitbringen",
              "X-PEER-FARBE:gruen", "BEGIN:VALARM", "TRIGGER:-PT30M", "T160000", "PT45M"})
            QVERIFY2(obj.contains(QLatin1String(bleibt)), qPrintable(QLatin1String(bleibt) + u'\n' + obj));
        QCOMPARE(abgleichen().hoch, 0);
        break;
    }
    case Fall::GeaendertDort: {
        const TerminPtr t = hier.neu(TerminTyp::Termin, wann, QStringLiteral("Friseur"));
        abgleichen();
        // Only the server side changes here, so the run must bring one down, send nothing, and
        // update the existing entry rather than add a second one.
        peer.titel(url, uid(t), QStringLiteral("Friseur Hans"));
        const CalDavAbgleich::Ergebnis e = abgleichen();
        QCOMPARE(e.runter, 1);
        QCOMPARE(e.hoch, 0);
        QCOMPARE(t->Text, QStringLiteral("Friseur Hans"));
        QCOMPARE(hier.lebende().size(), 1);
        break;
    }
    case Fall::GeloeschtHier: {
        const TerminPtr t = hier.neu(TerminTyp::Termin, wann, QStringLiteral("Friseur"));
        abgleichen();
        hier.loeschen(t);
        // A local soft deletion removes the object from the server and is counted in geloescht.
        QCOMPARE(abgleichen().geloescht, 1);
        QVERIFY(!peer.inhalt(url).contains(uid(t)));
        break;
    }
    case Fall::GeloeschtDort: {
        const TerminPtr t = hier.neu(TerminTyp::Termin, wann, QStringLiteral("Friseur"));
        abgleichen();
        peer.loeschen(url, uid(t));
        abgleichen();
        // The peer's deletion becomes a local soft deletion, and that deletion is not sent back as
        // a change.
        QCOMPARE(t->del, 1);
        QCOMPARE(abgleichen().hoch, 0);
        break;
    }
    case Fall::Konflikt: {
        const TerminPtr t = hier.neu(TerminTyp::Termin, wann, QStringLiteral("Friseur"));
        abgleichen();
        // Both sides change the same entry between runs: the server version wins on the original
        // entry, the local version survives as a new entry with its own TUID and is uploaded, and
        // one message quotes the local title.
        peer.titel(url, uid(t), QStringLiteral("Friseur (Telefon)"));
        hier.aendern(t, QStringLiteral("Friseur (hier)"));
        const CalDavAbgleich::Ergebnis e = abgleichen();
        QCOMPARE(e.konflikte, 1);
        QCOMPARE(e.meldungen.size(), 1);
        QVERIFY2(e.meldungen.first().contains(QStringLiteral("„Friseur (hier)“")),
                 qPrintable(e.meldungen.first()));
        QCOMPARE(t->Text, QStringLiteral("Friseur (Telefon)"));
        const TerminPtr kopie = hier.mitText(QStringLiteral("Friseur (hier)"));
        QVERIFY(kopie);
        QVERIFY(kopie->TUID != t->TUID);
        QCOMPARE(hier.lebende().size(), 2);
        const auto server = peer.inhalt(url);
        QCOMPARE(server.size(), 2);
        QVERIFY(server.value(uid(kopie)).contains(QStringLiteral("SUMMARY:Friseur (hier)")));
        QCOMPARE(abgleichen().hoch, 0);
        break;
    }
    case Fall::GeloeschtHierGeaendertDort: {
        const TerminPtr t = hier.neu(TerminTyp::Termin, wann, QStringLiteral("Friseur"));
        abgleichen();
        hier.loeschen(t);
        peer.titel(url, uid(t), QStringLiteral("Friseur verlegt"));
        // A change on the server outweighs the local deletion: the entry comes back with the
        // server's title and the object stays.
        abgleichen();
        QCOMPARE(t->del, 0);
        QCOMPARE(t->Text, QStringLiteral("Friseur verlegt"));
        QVERIFY(peer.inhalt(url).contains(uid(t)));
        break;
    }
    case Fall::GeaendertHierGeloeschtDort: {
        const TerminPtr t = hier.neu(TerminTyp::Termin, wann, QStringLiteral("Friseur"));
        abgleichen();
        hier.aendern(t, QStringLiteral("Friseur 11 Uhr"));
        peer.loeschen(url, uid(t));
        // Here the local change outweighs the peer's deletion: the object is uploaded again with
        // the new title and the entry stays live.
        QCOMPARE(abgleichen().hoch, 1);
        QCOMPARE(t->del, 0);
        QVERIFY(peer.inhalt(url).value(uid(t)).contains(QStringLiteral("SUMMARY:Friseur 11 Uhr")));
        break;
    }
    case Fall::SerieMitAenderung: {
        QVERIFY(peer.ablegen(url, kSerie));
        abgleichen();
        const TerminPtr serie = hier.mitText(QStringLiteral("Yoga"));
        const TerminPtr verschoben = hier.mitText(QStringLiteral("Yoga verschoben"));
        QVERIFY(serie && verschoben);
        // The master becomes a series whose exceptions hold both the excluded date and the
        // original date of the moved occurrence, each with a leading minus; the override becomes
        // an entry of its own on its new day.
        QCOMPARE(serie->Typ, TerminTyp::Serie);
        QVERIFY2(serie->STException.contains(QStringLiteral("-2026.12.21")), qPrintable(serie->STException));
        QVERIFY2(serie->STException.contains(QStringLiteral("-2026.12.14")), qPrintable(serie->STException));
        QCOMPARE(dateOf(verschoben->DatumZeit), QDate(2026, 12, 15));
        QCOMPARE(abgleichen().hoch, 0);
        // Retitling the series must upload one object that still holds both components, the
        // exclusion and the location it came with.
        hier.aendern(serie, QStringLiteral("Yoga mit Lena"));
        QCOMPARE(abgleichen().hoch, 1);
        const QString obj = peer.inhalt(url).value(QStringLiteral("yoga@peer"));
        QVERIFY2(obj.contains(QStringLiteral("SUMMARY:Yoga mit Lena")), qPrintable(obj));
        QVERIFY2(obj.contains(QStringLiteral("RECURRENCE-ID")), qPrintable(obj));
        QVERIFY2(obj.contains(QStringLiteral("SUMMARY:Yoga verschoben")), qPrintable(obj));
        QVERIFY2(obj.contains(QStringLiteral("EXDATE")), qPrintable(obj));
        QVERIFY2(obj.contains(QStringLiteral("LOCATION:Halle")), qPrintable(obj));
        QCOMPARE(obj.count(QStringLiteral("BEGIN:VEVENT")), 2);
        break;
    }
    case Fall::Aufgabe: {
        QVERIFY(peer.ablegen(url, kAufgabe));
        // The local task with a list is added before the first run, so that same run brings the
        // server's task down and sends this one up.
        const TerminPtr eigene = hier.neu(TerminTyp::Aufgabe, QDateTime(QDate(2027, 1, 15), QTime()),
                                          QStringLiteral("Reifen wechseln"));
        eigene->checkable = true;
        eigene->Liste = QStringLiteral("Auto");
        hier.kalender().DataHasChanged();
        abgleichen();
        const TerminPtr steuer = hier.mitText(QStringLiteral("Steuererklärung"));
        QVERIFY(steuer);
        QCOMPARE(steuer->Typ, TerminTyp::Aufgabe);
        QVERIFY(steuer->checked);
        QCOMPARE(steuer->Liste, QStringLiteral("Büro"));
        QCOMPARE(dateOf(steuer->DatumZeit), QDate(2026, 12, 31));
        const QString obj = peer.inhalt(url).value(uid(eigene));
        QVERIFY2(obj.contains(QStringLiteral("BEGIN:VTODO")), qPrintable(obj));
        QVERIFY2(obj.contains(QStringLiteral("DUE;VALUE=DATE:20270115")), qPrintable(obj));
        QVERIFY2(obj.contains(QStringLiteral("CATEGORIES:Auto")), qPrintable(obj));
        // Ticked off here: the server's task follows, its priority stays.
        steuer->checked = false;
        steuer->changed();
        QCOMPARE(abgleichen().hoch, 1);
        const QString zurueck = peer.inhalt(url).value(QStringLiteral("steuer@peer"));
        QVERIFY2(zurueck.contains(QStringLiteral("STATUS:NEEDS-ACTION")), qPrintable(zurueck));
        QVERIFY2(!zurueck.contains(QStringLiteral("COMPLETED:")), qPrintable(zurueck));
        QVERIFY2(zurueck.contains(QStringLiteral("PRIORITY:1")), qPrintable(zurueck));
        break;
    }
    case Fall::Geburtstag: {
        QVERIFY(peer.ablegen(url, kGeburtstag));
        // Local yearly entries carry their start year in brackets in the title, the same form the
        // import gives the server's entry.
        const TerminPtr eigener = hier.neu(TerminTyp::Jaehrlich, QDateTime(QDate(1985, 7, 9), QTime()),
                                           QStringLiteral("Paul [1985]"));
        abgleichen();
        const TerminPtr oma = hier.mitText(QStringLiteral("Oma [1940]"));
        QVERIFY(oma);
        QCOMPARE(oma->Typ, TerminTyp::Jaehrlich);
        QCOMPARE(dateOf(oma->DatumZeit), QDate(1940, 3, 5));
        const QString obj = peer.inhalt(url).value(uid(eigener));
        QVERIFY2(obj.contains(QStringLiteral("RRULE:FREQ=YEARLY")), qPrintable(obj));
        QVERIFY2(obj.contains(QStringLiteral("DTSTART;VALUE=DATE:19850709")), qPrintable(obj));
        // The age mark added here does not go back as a change.
        QCOMPARE(abgleichen().hoch, 0);
        // Multiline anchors with an optional \r match the whole SUMMARY line, so the server's
        // title must still be exactly the original, without the year mark.
        static const QRegularExpression kTitel(QStringLiteral("^SUMMARY:Oma\\r?$"),
                                               QRegularExpression::MultilineOption);
        QVERIFY(peer.inhalt(url).value(QStringLiteral("oma@peer")).contains(kTitel));
        break;
    }
    case Fall::ErsterAbgleichBeidseitig: {
        // A second data folder with the same entries (a copy of this one) meets the server
        // that the first one filled: the same entries, never twice.
        for (int i = 0; i < 20; ++i)
            hier.neu(TerminTyp::Termin, wann.addDays(i), QStringLiteral("Termin %1").arg(i));
        QCOMPARE(abgleichen().hoch, 20);
        // The second folder has no sync state, and each entry is copied with its TUID, so its
        // first run must pair them with the 20 objects by UID: one upload for the extra entry,
        // nothing down, 21 on each side.
        Seite dort(url);
        for (const TerminPtr& t : hier.lebende())
            dort.kalender().TerminHinzufuegen(std::make_shared<TTermin>(*t));
        dort.neu(TerminTyp::Termin, wann, QStringLiteral("Nur dort"));
        const CalDavAbgleich::Ergebnis e = dort.abgleichen();
        QVERIFY(e.ok);
        QCOMPARE(e.hoch, 1);
        QCOMPARE(e.runter, 0);
        QCOMPARE(dort.lebende().size(), 21);
        QCOMPARE(peer.inhalt(url).size(), 21);
        QCOMPARE(dort.abgleichen().hoch, 0);
        break;
    }
    }
}

// The address may be the server's root, the account or the calendar; the password
// is checked by the server.
void TestCalDavAbgleich::einrichtung_data()
{
    QTest::addColumn<CalDavServer::Art>("art");
    QTest::addColumn<QString>("pfad");
    QTest::addColumn<QString>("passwort");
    QTest::addColumn<QString>("wunsch");
    QTest::addColumn<QString>("erwartet"); // path of the calendar found, or part of the message
    // The Radicale rows rely on the wahl and zweiter calendars that einrichtung creates, plus any
    // fallN calendars left by abgleich, so the root holds several and a wish is needed; the wish
    // Wahl differs from wahl only in case.
    QTest::newRow("radicale: Wurzel") << CalDavServer::Art::Radicale << QString() << CalDavServer::Passwort
                                      << QStringLiteral("Wahl") << QStringLiteral("/anna/wahl/");
    QTest::newRow("radicale: Kalender selbst")
        << CalDavServer::Art::Radicale << QStringLiteral("anna/wahl/") << CalDavServer::Passwort << QString()
        << QStringLiteral("/anna/wahl/");
    QTest::newRow("radicale: mehrere ohne Wahl")
        << CalDavServer::Art::Radicale << QString() << CalDavServer::Passwort << QString()
        << QStringLiteral("mehrere Kalender");
    // With a wrong password, the expected message carries the HTTP status in parentheses.
    QTest::newRow("radicale: falsches Passwort")
        << CalDavServer::Art::Radicale << QString() << QStringLiteral("falsch") << QString()
        << QStringLiteral("(401)");
    // Xandikos started with --defaults offers the calendar this row expects; the next row's wish
    // names no calendar, and the message must quote it.
    QTest::newRow("xandikos: Wurzel")
        << CalDavServer::Art::Xandikos << QString() << CalDavServer::Passwort << QStringLiteral("calendar")
        << QStringLiteral("/user/calendars/calendar/");
    QTest::newRow("xandikos: unbekannter Kalender")
        << CalDavServer::Art::Xandikos << QString() << CalDavServer::Passwort << QStringLiteral("Urlaub")
        << QStringLiteral("„Urlaub“ gibt es nicht");
}

void TestCalDavAbgleich::einrichtung()
{
    QFETCH(CalDavServer::Art, art);
    QFETCH(QString, pfad);
    QFETCH(QString, passwort);
    QFETCH(QString, wunsch);
    QFETCH(QString, erwartet);
    CalDavServer* s = server(art);
    if (!s)
        QSKIP(qPrintable(m_fehlt[int(art)]));
    const CalDavPeer peer(s->wurzel(), CalDavServer::Benutzer, CalDavServer::Passwort);
    // The calendars are created through the peer with the correct password, independent of the
    // password the row gives the client under test.
    if (art == CalDavServer::Art::Radicale && !m_wahlAngelegt) {
        m_wahlAngelegt = true;
        peer.kalenderAnlegen(QStringLiteral("wahl"));
        peer.kalenderAnlegen(QStringLiteral("zweiter"));
    }
    CalDavClient client(CalDavServer::Benutzer, passwort);
    QString fehler;
    // The address is the server root plus the row's path; kalenderWaehlen runs only when something
    // was found, so an empty list leaves kalenderFinden's reason in fehler.
    const auto liste = CalDavAbgleich::kalenderFinden(client, QUrl(s->wurzel() + pfad), &fehler);
    std::optional<CalDavAbgleich::Kalenderwahl> wahl;
    if (!liste.isEmpty())
        wahl = CalDavAbgleich::kalenderWaehlen(liste, wunsch, &fehler);
    // A leading slash marks the expected path of the chosen calendar; anything else is a fragment
    // that the error text must contain.
    if (erwartet.startsWith(u'/')) {
        QVERIFY2(wahl, qPrintable(fehler));
        QCOMPARE(QUrl(wahl->url).path(), erwartet);
    } else {
        QVERIFY(!wahl);
        QVERIFY2(fehler.contains(erwartet), qPrintable(fehler));
    }
}

namespace {

// Example: i = 3 gives UID e3@fake on an all-day date with day 13, so each object has its own UID
// and day.
QByteArray fremderTermin(int i, const QByteArray& titel)
{
    return ics("BEGIN:VEVENT\nUID:e" + QByteArray::number(i) + "@fake\nDTSTAMP:20261101T100000Z\n" +
               "DTSTART;VALUE=DATE:202612" + QByteArray::number(10 + i) + "\nSUMMARY:" + titel +
               "\nEND:VEVENT\n");
}

} // namespace

// A server that answers sync-collection in parts: every part is followed until the
// last, so nothing of the listing is missed and the next run starts from its token.
void TestCalDavAbgleich::seitenweise_data()
{
    QTest::addColumn<int>("seitenGroesse");
    QTest::addColumn<bool>("klemmt");
    QTest::addColumn<int>("ersteAnfragen"); // sync-collection requests of the first run
    QTest::newRow("alles in einer Antwort") << 0 << false << 2;
    // Counts for the first run: with five objects and pages of two, the initial sync takes three
    // answers (revisions 1–2, 3–4, then 5), and the sync after the upload at revision 6 takes one
    // more, four in all; pages of four need two plus one, no paging one plus one.
    QTest::newRow("Teile zu zwei") << 2 << false << 4;
    QTest::newRow("Teile zu vier") << 4 << false << 3;
    // The same token again: no endless asking, the whole listing by PROPFIND instead.
    QTest::newRow("Token bleibt stehen") << 2 << true << 2;
}

void TestCalDavAbgleich::seitenweise()
{
    QFETCH(int, seitenGroesse);
    QFETCH(bool, klemmt);
    QFETCH(int, ersteAnfragen);
    FakeCalDavServer server;
    // Objects get revisions 1 to 5 in this order, which the paging counts rely on.
    for (int i = 1; i <= 5; ++i)
        server.ablegen("e" + QByteArray::number(i) + ".ics",
                       fremderTermin(i, "Termin " + QByteArray::number(i)));
    server.seitenGroesse = seitenGroesse;
    server.klemmt = klemmt;
    // The account points at the fake collection, so this test needs no external server.
    Seite hier(server.url());
    hier.neu(TerminTyp::Termin, QDateTime(QDate(2026, 12, 20), QTime(9, 0)), QStringLiteral("Eigener"));

    // First run: five come down in pieces, ours goes up; the token taken after our own
    // write is followed through its pieces too.
    CalDavAbgleich::Ergebnis e = hier.abgleichen();
    QVERIFY2(e.ok, qPrintable(e.fehler));
    // All five arrive although the answers came in parts, and the six names on the server include
    // the one upload.
    QCOMPARE(e.runter, 5);
    QCOMPARE(e.hoch, 1);
    QCOMPARE(server.syncAnfragen, ersteAnfragen);
    for (int i = 1; i <= 5; ++i)
        QVERIFY(hier.mitText(QStringLiteral("Termin %1").arg(i)));
    QCOMPARE(server.namen().size(), 6);

    // Changes there, more than one piece holds: two changed, one deleted, one new.
    server.ablegen("e2.ics", fremderTermin(2, "Termin 2 neu"));
    server.ablegen("e4.ics", fremderTermin(4, "Termin 4 neu"));
    server.loeschen("e5.ics");
    server.ablegen("e6.ics", fremderTermin(6, "Termin 6"));
    // The four changes get revisions 7 to 10; with pages of two they again span more than one
    // answer.
    e = hier.abgleichen();
    QVERIFY2(e.ok, qPrintable(e.fehler));
    // Three come down for the two changed objects and the new one; the deletion shows in the
    // titles below, where Termin 5 is gone.
    QCOMPARE(e.runter, 3);
    QCOMPARE(e.hoch, 0);
    QStringList texte;
    for (const TerminPtr& t : hier.lebende())
        texte.append(t->Text);
    texte.sort();
    QCOMPARE(texte, QStringList({QStringLiteral("Eigener"), QStringLiteral("Termin 1"),
                                 QStringLiteral("Termin 2 neu"), QStringLiteral("Termin 3"),
                                 QStringLiteral("Termin 4 neu"), QStringLiteral("Termin 6")}));

    // Nothing changed: nothing comes or goes.
    const int puts = server.puts;
    e = hier.abgleichen();
    QVERIFY(e.ok);
    QCOMPARE(e.runter, 0);
    QCOMPARE(e.hoch, 0);
    // An unchanged PUT counter shows no object was rewritten, beyond the zero in hoch.
    QCOMPARE(server.puts, puts);
}

// Runs the suite with a non-GUI application object; the .moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCalDavAbgleich)
#include "TestCalDavAbgleich.moc"
