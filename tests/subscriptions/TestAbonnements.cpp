/*
 * Tests the subscription manager end to end against HttpTestServer. It covers ETag and 304,
 * redirects and where credentials go, keeping the last good copy on failure, the schedule under a
 * manual clock, keeping subscribed entries out of the entry store, search, visibility, proxy
 * settings, alarms, tasks, and keeping passwords in a keyring apart from the list. Most cases
 * build an AboFixture on a fresh folder with its clock at kJetzt, subscribe one calendar named
 * Ferien, and wait for abrufFertig to learn whether a fetch succeeded. Assertions read both what
 * the server recorded and what the calendar shows on a given day.
 */
#include "HttpTestServer.h"
#include "calendar/Aufgaben.h"
#include "calendar/Suche.h"
#include "reminders/Wecker.h"
#include "storage/Einstellungen.h"
#include "storage/KeyringBackend.h"
#include "storage/SettingsStore.h"
#include "subscriptions/AboVerwaltung.h"
#include "support/KalenderFixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// Start time of every fixture clock. The status texts checked below name this moment as the time
// of the fetch that is shown.
const QDateTime kJetzt(QDate(2026, 12, 1), QTime(10, 0));

// Builds one all-day event with a fixed UID, so every version of the file describes the same event
// and a later fetch must replace it, not add to it. The default day lies a few days after kJetzt.
QByteArray kalender(const QByteArray& summary, const QByteArray& tag = "20261205")
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\n"
           "BEGIN:VEVENT\r\nUID:ferien-1@schule\r\nDTSTART;VALUE=DATE:" +
           tag + "\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Prefixes subscribed entries with their subscription's name and a colon, so one list can show own
// and subscribed entries apart. The order is the order in which GetTag holds them.
QStringList texteAm(Kalender& k, const QDate& tag)
{
    QStringList texte;
    for (const TerminPtr& t : k.GetTag(tag)->termine)
        texte.append(t->abo ? t->abo->name + u':' + t->Text : t->Text);
    return texte;
}

// A calendar on a fresh folder with one subscription to `adresse`.
struct AboFixture : KalenderFixture
{
    AboFixture() : KalenderFixture(kJetzt) {}

    // Inside the class, kalender finds the base fixture's calendar member and not the free
    // function of the same name.
    AboVerwaltung verwaltung{kalender};

    bool abonnieren(const QUrl& adresse, const QString& name = QStringLiteral("Ferien"))
    {
        Abonnement a;
        a.name = name;
        a.adresse = adresse.toString();
        QString fehler;
        // On rejection hinzufuegen fills fehler, and the warning shows the reason in the test log.
        const bool ok = verwaltung.hinzufuegen(a, &fehler);
        if (!ok)
            qWarning() << fehler;
        return ok;
    }

    // Fetches and waits for the answer; whether it brought a good file.
    bool abrufen(const QString& name = QStringLiteral("Ferien"))
    {
        // The spy is created before aktualisieren, so a signal emitted during that call is still
        // caught.
        QSignalSpy fertig(&verwaltung, &AboVerwaltung::abrufFertig);
        // false means no fetch was started at all.
        if (!verwaltung.aktualisieren(name))
            return false;
        // wait() returns false when the signal came before waiting began, so the spy's contents
        // decide, not the return value alone.
        if (!fertig.wait(20000) && fertig.isEmpty())
            return false;
        // The second argument of the last abrufFertig signal is the success flag.
        return fertig.last().at(1).toBool();
    }
};

QByteArray dateiInhalt(const QString& pfad)
{
    QFile f(pfad);
    // A missing or unreadable file gives an empty array, which callers check against.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A list as it was written before passwords were kept apart: the address holds them.
bool alteListeSchreiben(const QString& pfad, const QString& adresse)
{
    QFile f(pfad);
    // Interval and colour are set to values that differ from the defaults, so the test can see
    // that migration keeps every field.
    const QByteArray text = "{\"abonnements\":[{\"id\":\"alt-1\",\"name\":\"Ferien\",\"adresse\":\"" +
                            adresse.toUtf8() + "\",\"farbe\":24672,\"intervallStunden\":12}]}";
    // Succeeds only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

} // namespace

class TestAbonnements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Covers three fetches: one without a condition, a 304 that keeps the entries, and a new
    // version that replaces them.
    void etagUnd304()
    {
        HttpTestServer server;
        server.antworten["/ferien.ics"] = {200, kalender("Ferienbeginn"), "\"v1\"", {}};
        AboFixture f;
        QVERIFY(f.abonnieren(server.url("/ferien.ics")));
        QVERIFY(f.abrufen());
        QCOMPARE(texteAm(f.kalender, QDate(2026, 12, 5)), QStringList{QStringLiteral("Ferien:Ferienbeginn")});
        // Nothing was fetched before, so there is no ETag to send.
        QVERIFY(!server.anfragen.last().kopf.contains("if-none-match"));

        // The second fetch must send the stored ETag. The server then answers 304 with an empty
        // body, and the entries and count must stay as they were.
        QVERIFY(f.abrufen());
        QCOMPARE(server.anfragen.last().kopf.value("if-none-match"), QByteArray("\"v1\""));
        const Abonnement a = f.verwaltung.abo(QStringLiteral("Ferien"));
        QVERIFY2(a.status.contains(QStringLiteral("unverändert")), qPrintable(a.status));
        QCOMPARE(a.anzahl, 1);
        QCOMPARE(texteAm(f.kalender, QDate(2026, 12, 5)), QStringList{QStringLiteral("Ferien:Ferienbeginn")});

        // A new version replaces the kept one.
        server.antworten["/ferien.ics"] = {200, kalender("Ferien verschoben", "20261207"), "\"v2\"", {}};
        QVERIFY(f.abrufen());
        // The event keeps its UID but moves to another day. An empty old day shows the new version
        // replaced the kept one.
        QVERIFY(texteAm(f.kalender, QDate(2026, 12, 5)).isEmpty());
        QCOMPARE(texteAm(f.kalender, QDate(2026, 12, 7)),
                 QStringList{QStringLiteral("Ferien:Ferien verschoben")});
    }

    // The rows expect a chain of up to five redirects to be followed and a chain of six to be
    // refused.
    void weiterleitungen_data()
    {
        QTest::addColumn<int>("schritte");
        QTest::addColumn<bool>("andererServer");
        QTest::addColumn<bool>("ok");
        QTest::newRow("eine, gleicher Server") << 1 << false << true;
        QTest::newRow("fünf, gleicher Server") << 5 << false << true;
        QTest::newRow("eine, anderer Server") << 1 << true << true;
        QTest::newRow("sechs sind zu viele") << 6 << false << false;
    }

    void weiterleitungen()
    {
        QFETCH(int, schritte);
        QFETCH(bool, andererServer);
        QFETCH(bool, ok);
        HttpTestServer server;
        // 127.0.0.2 is loopback too, but another host for the address's credentials.
        HttpTestServer fremd(QHostAddress(QStringLiteral("127.0.0.2")));
        // The other-host rows rely on a second loopback address being bindable.
        QVERIFY(fremd.laeuft());
        HttpTestServer& ziel = andererServer ? fremd : server;
        ziel.antworten["/ziel.ics"] = {200, kalender("Ziel"), {}, {}};
        // Builds a chain of redirects. With schritte 2, /w0 points to the relative path /w1, and
        // /w1 points to the full address of the target. The last hop is absolute because the
        // target may sit on the other server.
        for (int i = 0; i < schritte; ++i) {
            const QByteArray naechster =
                i + 1 < schritte ? "/w" + QByteArray::number(i + 1) : ziel.url("/ziel.ics").toEncoded();
            server.antworten["/w" + QByteArray::number(i)] = {302, {}, {}, naechster};
        }
        AboFixture f;
        // The start address carries user and password in its user info; the test checks where they
        // are sent.
        QVERIFY(f.abonnieren(server.url("/w0", QStringLiteral("anna:geheim"))));
        QCOMPARE(f.abrufen(), ok);
        if (!ok) {
            QVERIFY(f.verwaltung.abo(QStringLiteral("Ferien"))
                        .status.contains(QStringLiteral("Weiterleitungen")));
            return;
        }
        QCOMPARE(texteAm(f.kalender, QDate(2026, 12, 5)), QStringList{QStringLiteral("Ferien:Ziel")});
        // Expected header, built from the same user:password pair as the start address.
        const QByteArray basic = "Basic " + QByteArray("anna:geheim").toBase64();
        // Every hop on the first server, including each redirect, must carry the credentials.
        for (const HttpTestServer::Anfrage& a : std::as_const(server.anfragen))
            QCOMPARE(a.kopf.value("authorization"), basic);
        // The other host must receive the credentials neither as a header nor inside the request
        // target.
        for (const HttpTestServer::Anfrage& a : std::as_const(fremd.anfragen)) {
            QVERIFY2(!a.kopf.contains("authorization"), "credentials went to another host");
            QVERIFY(!a.pfad.contains("anna"));
        }
        // The other server gets exactly one request when it is the target and none otherwise.
        QCOMPARE(fremd.anfragen.size(), andererServer ? 1 : 0);
    }

    // Whatever goes wrong, the copy fetched last stays shown and the status says why.
    void letzteGuteFassungBleibt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("grund");
        QTest::newRow("keine iCalendar-Datei")
            << 200 << QByteArray("<html>Anmeldung</html>") << QStringLiteral("nicht lesbar");
        // 80 bytes cut the calendar before its END lines.
        QTest::newRow("abgeschnitten") << 200 << kalender("Neu").left(80) << QStringLiteral("nicht lesbar");
        // HTTP failures must name their status code in the status text.
        QTest::newRow("Serverfehler") << 500 << QByteArray("kaputt") << QStringLiteral("HTTP 500");
        QTest::newRow("verschwunden") << 404 << QByteArray() << QStringLiteral("HTTP 404");
        QTest::newRow("Zugang verweigert") << 401 << QByteArray() << QStringLiteral("HTTP 401");
    }

    void letzteGuteFassungBleibt()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, grund);
        HttpTestServer server;
        server.antworten["/ferien.ics"] = {200, kalender("Ferienbeginn"), {}, {}};
        AboFixture f;
        QVERIFY(f.abonnieren(server.url("/ferien.ics")));
        QVERIFY(f.abrufen());
        // Bytes of the kept copy after the good fetch, looked up by the subscription's id.
        const QByteArray kopie =
            f.verwaltung.liste().kopieLesen(f.verwaltung.abo(QStringLiteral("Ferien")).id);

        server.antworten["/ferien.ics"] = {status, body, {}, {}};
        // One hour later the failed attempt has its own time, while the status must still name the
        // time of the earlier good fetch.
        f.uhr.clock().advanceSecs(3600);
        QVERIFY(!f.abrufen());
        const Abonnement a = f.verwaltung.abo(QStringLiteral("Ferien"));
        // The error flag is set even though entries are still shown.
        QVERIFY(a.fehler);
        QVERIFY2(a.status.contains(grund), qPrintable(a.status));
        QVERIFY2(a.status.contains(QStringLiteral("Gezeigt wird die Fassung vom 01.12.2026 10:00")),
                 qPrintable(a.status));
        // The failed fetch must leave the kept copy unchanged, byte for byte.
        QCOMPARE(f.verwaltung.liste().kopieLesen(a.id), kopie);
        QCOMPARE(texteAm(f.kalender, QDate(2026, 12, 5)), QStringList{QStringLiteral("Ferien:Ferienbeginn")});
    }

    void serverVerschwindetUndNeustart()
    {
        AboFixture f;
        {
            // The server lives only in this block. At its end the port closes, so the next fetch
            // finds nobody listening.
            HttpTestServer server;
            server.antworten["/ferien.ics"] = {200, kalender("Ferienbeginn"), {}, {}};
            QVERIFY(f.abonnieren(server.url("/ferien.ics")));
            QVERIFY(f.abrufen());
        }
        QVERIFY(!f.abrufen());
        const Abonnement a = f.verwaltung.abo(QStringLiteral("Ferien"));
        QVERIFY2(a.status.contains(QStringLiteral("antwortet nicht")), qPrintable(a.status));
        QCOMPARE(texteAm(f.kalender, QDate(2026, 12, 5)), QStringList{QStringLiteral("Ferien:Ferienbeginn")});

        // After a restart, offline: the kept copy is shown with its state.
        Kalender neu(f.ordner(), nullptr);
        QVERIFY(neu.TermineLaden());
        AboVerwaltung verwaltung(neu);
        QVERIFY(verwaltung.laden());
        QCOMPARE(texteAm(neu, QDate(2026, 12, 5)), QStringList{QStringLiteral("Ferien:Ferienbeginn")});
        QVERIFY(verwaltung.abo(QStringLiteral("Ferien")).fehler);
    }

    void zeitplan()
    {
        HttpTestServer server;
        server.antworten["/ferien.ics"] = {200, kalender("Ferienbeginn"), "\"v1\"", {}};
        AboFixture f;
        QVERIFY(f.abonnieren(server.url("/ferien.ics")));
        // The run ends only once the manager is idle; faellig is asked only after that.
        f.verwaltung.zeitplanStarten(20);
        // Never fetched: due at once.
        QTRY_COMPARE_WITH_TIMEOUT(server.anfragen.size(), 1, 20000);
        // faellig is asked only after the run has finished.
        QTRY_VERIFY_WITH_TIMEOUT(!f.verwaltung.laeuft(), 20000);
        QVERIFY(!f.verwaltung.faellig(f.verwaltung.abo(QStringLiteral("Ferien"))));

        // 6 * 3600 - 60 is 21540 seconds, one minute short of the six-hour interval. So nothing is
        // due yet, and a forced check starts nothing.
        f.uhr.clock().advanceSecs(6 * 3600 - 60);
        // Lets pending timer events run, so a fetch started too early would show up in the request
        // count.
        QTest::qWait(0);
        QVERIFY(!f.verwaltung.faellig(f.verwaltung.abo(QStringLiteral("Ferien"))));
        QCOMPARE(f.verwaltung.faelligeAktualisieren(), 0);
        QCOMPARE(server.anfragen.size(), 1);

        // The last minute completes six hours. The next fetch is due and must be conditional on
        // the stored ETag.
        f.uhr.clock().advanceSecs(60);
        QTRY_COMPARE_WITH_TIMEOUT(server.anfragen.size(), 2, 20000);
        QCOMPARE(server.anfragen.last().kopf.value("if-none-match"), QByteArray("\"v1\""));

        // A shorter interval of the subscription's own.
        QTRY_VERIFY_WITH_TIMEOUT(!f.verwaltung.laeuft(), 20000);
        Abonnement a = f.verwaltung.abo(QStringLiteral("Ferien"));
        // An interval set on the subscription itself takes precedence. One more hour then makes it
        // due.
        a.intervallStunden = 1;
        QVERIFY(f.verwaltung.aendern(a, nullptr));
        f.uhr.clock().advanceSecs(3600);
        QTRY_COMPARE_WITH_TIMEOUT(server.anfragen.size(), 3, 20000);

        // A kept copy that went missing is fetched again after a few minutes, unconditionally.
        QTRY_VERIFY_WITH_TIMEOUT(!f.verwaltung.laeuft(), 20000);
        // Deletes the kept copy behind the manager's back. One second short of
        // KopieFehltNachSekunden nothing is due; at the limit a fetch starts without
        // If-None-Match, because a 304 would leave nothing to show.
        QVERIFY(QFile::remove(f.verwaltung.liste().kopiePfad(a.id)));
        f.uhr.clock().advanceSecs(AboVerwaltung::KopieFehltNachSekunden - 1);
        QCOMPARE(f.verwaltung.faelligeAktualisieren(), 0);
        f.uhr.clock().advanceSecs(1);
        QTRY_COMPARE_WITH_TIMEOUT(server.anfragen.size(), 4, 20000);
        QVERIFY(!server.anfragen.last().kopf.contains("if-none-match"));
        // The unconditional fetch must write the kept copy again.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.verwaltung.liste().kopiePfad(a.id)), 20000);
    }

    // Subscribed entries are shown but never stored with the own ones.
    void nieInDerTermindatei()
    {
        HttpTestServer server;
        server.antworten["/ferien.ics"] = {200, kalender("Ferienbeginn"), {}, {}};
        AboFixture f;
        // One own entry on the same day as the subscribed one.
        f.add(TerminTyp::Termin, QDateTime(QDate(2026, 12, 5), QTime(9, 0)), QStringLiteral("Zahnarzt"));
        QVERIFY(f.abonnieren(server.url("/ferien.ics")));
        QVERIFY(f.abrufen());
        QCOMPARE(texteAm(f.kalender, QDate(2026, 12, 5)),
                 (QStringList{QStringLiteral("Zahnarzt"), QStringLiteral("Ferien:Ferienbeginn")}));
        // termine() holds own entries only, so the subscribed entry does not count.
        QCOMPARE(f.kalender.termine().size(), 1);
        QVERIFY(f.kalender.DataHasChanged());

        QFile datei(f.pfad(QStringLiteral("termine.dat")));
        QVERIFY(datei.open(QIODevice::ReadOnly));
        const QByteArray inhalt = datei.readAll();
        QVERIFY(!inhalt.isEmpty());
        // The subscribed entry's TUID must not appear in the stored file.
        const QString tuid = f.kalender.abonnierteTermine().first()->TUID;
        QVERIFY(!inhalt.contains(tuid.toUtf8()));

        // Restart: the store holds the own entry only, the subscription comes back beside it.
        auto neu = f.vonPlatte();
        QCOMPARE(neu->termine().size(), 1);
        AboVerwaltung verwaltung(*neu);
        QVERIFY(verwaltung.laden());
        QCOMPARE(texteAm(*neu, QDate(2026, 12, 5)),
                 (QStringList{QStringLiteral("Zahnarzt"), QStringLiteral("Ferien:Ferienbeginn")}));
        QVERIFY(neu->DataHasChanged());
        // Loading subscriptions into the reloaded calendar must not have written them into the
        // store: a third load still finds one entry.
        QCOMPARE(f.vonPlatte()->termine().size(), 1);
    }

    // The search finds subscribed entries beside the own ones and leads to them on their day.
    void sucheFindetAbonnierte()
    {
        HttpTestServer server;
        server.antworten["/ferien.ics"] = {200, kalender("Ferienbeginn"), {}, {}};
        AboFixture f;
        f.add(TerminTyp::Termin, QDate(2026, 12, 3), QStringLiteral("Ferienplanung"));
        QVERIFY(f.abonnieren(server.url("/ferien.ics")));
        QVERIFY(f.abrufen());
        // The combined list of own and subscribed entries. Search hit indices refer to positions
        // in it.
        const TerminListe beide = f.kalender.mitAbonnierten();
        const QList<SuchTreffer> treffer =
            suchen(beide, f.kalender.seitendateien(), QStringLiteral("ferien"), SuchOptionen());
        QCOMPARE(treffer.size(), 2);
        // Exactly one own entry is expected at index 0, so the hit with another index is the
        // subscribed one.
        const SuchTreffer& abonniert = treffer.at(0).index == 0 ? treffer.at(1) : treffer.at(0);
        // mitAbonniertenAn resolves a combined-list index to its entry.
        const TerminPtr t = f.kalender.mitAbonniertenAn(abonniert.index);
        QVERIFY(t && t->abo);
        QCOMPARE(t->Text, QStringLiteral("Ferienbeginn"));
        const TagPtr tag = f.kalender.GetTag(dateOfDay(abonniert.tag));
        // The hit is the only entry on its day, so its position there must be 0.
        QCOMPARE(trefferImTag(*tag, beide, abonniert.index), 0);
        // An index one past the end gives a null pointer, not a crash.
        QVERIFY(!f.kalender.mitAbonniertenAn(beide.size()));
    }

    void ausblendenWieEineKategorie()
    {
        HttpTestServer server;
        server.antworten["/ferien.ics"] = {200, kalender("Ferienbeginn"), {}, {}};
        AboFixture f;
        QVERIFY(f.abonnieren(server.url("/ferien.ics")));
        QVERIFY(f.abrufen());
        const TerminPtr t = f.kalender.abonnierteTermine().first();
        // A subscribed entry is shown by default.
        QVERIFY(f.kalender.sichtbarkeit().showThisT(*t));
        // The switch of entries without category does not hide a subscription.
        f.kalender.sichtbarkeit().ShowN = false;
        // Subscribed entries have no category, yet this switch must not hide them.
        QVERIFY(f.kalender.sichtbarkeit().showThisT(*t));
        Abonnement a = f.verwaltung.abo(QStringLiteral("Ferien"));
        a.sichtbar = false;
        QVERIFY(f.verwaltung.aendern(a, nullptr));
        // Only the subscription's own visibility flag hides its entries.
        QVERIFY(!f.kalender.sichtbarkeit().showThisT(*f.kalender.abonnierteTermine().first()));
    }

    // Every fetch goes through the proxy the settings name; switched off, straight again.
    void proxyDerEinstellungen()
    {
        HttpTestServer proxy;
        // Requests through an HTTP proxy carry the full address as target, so the answer is keyed
        // by it and not by a path.
        proxy.antworten["http://kalender.example/ferien.ics"] = {200, kalender("Über den Proxy"), {}, {}};
        AboFixture f;
        SettingsStore settings(f.pfad(QStringLiteral("settings41.ini")));
        Einstellungen e = Einstellungen::laden(settings);
        e.ActivateProxy = true;
        e.ProxyServer = QStringLiteral("127.0.0.1");
        // The proxy's port is read from the server that stands in as proxy.
        e.ProxyPort = QString::number(proxy.url("/").port());
        QVERIFY(e.speichern(settings));
        // The callback reads the settings file each time it is called, so later changes to the
        // file reach it.
        f.verwaltung.setProxyQuelle(
            [&settings] { return AboVerwaltung::proxyAusEinstellungen(settings, nullptr); });
        QVERIFY(f.abonnieren(QUrl(QStringLiteral("http://kalender.example/ferien.ics"))));
        QVERIFY(f.abrufen());
        QCOMPARE(proxy.anfragen.size(), 1);
        // The request arrived at the proxy, addressed to the subscription's real host.
        QCOMPARE(proxy.anfragen.first().pfad, QByteArray("http://kalender.example/ferien.ics"));
        QCOMPARE(texteAm(f.kalender, QDate(2026, 12, 5)),
                 QStringList{QStringLiteral("Ferien:Über den Proxy")});

        e.ActivateProxy = false;
        QVERIFY(e.speichern(settings));
        // Once switched off in the settings, the proxy type must be NoProxy.
        QCOMPARE(AboVerwaltung::proxyAusEinstellungen(settings, nullptr).type(), QNetworkProxy::NoProxy);
    }

    // Subscribed appointments ring only when their subscription says so, whatever the
    // alarm's switch for entries without category.
    void weckerJeAbonnement_data()
    {
        // One column is the subscription's own alarm flag, the other the alarm switch for entries
        // without category.
        QTest::addColumn<bool>("wecker");
        QTest::addColumn<bool>("ohneKategorie");
        // The alarm switch for entries without category stays on while the subscription's own flag
        // is off.
        QTest::newRow("aus") << false << true;
        QTest::newRow("an") << true << true;
        QTest::newRow("an, ohne Kategorie aus") << true << false;
    }

    void weckerJeAbonnement()
    {
        QFETCH(bool, wecker);
        QFETCH(bool, ohneKategorie);
        HttpTestServer server;
        // A timed event at 18:00 on kJetzt's own day, so it is a candidate for that day's alarms.
        server.antworten["/heute.ics"] = {200,
                                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\n"
                                          "BEGIN:VEVENT\r\nUID:konzert@verein\r\nDTSTART:20261201T180000\r\n"
                                          "SUMMARY:Konzert\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                                          {},
                                          {}};
        AboFixture f;
        QVERIFY(f.abonnieren(server.url("/heute.ics")));
        QVERIFY(f.abrufen());
        Abonnement a = f.verwaltung.abo(QStringLiteral("Ferien"));
        a.wecker = wecker;
        QVERIFY(f.verwaltung.aendern(a, nullptr));
        Einstellungen e;
        e.WeckerShowN = ohneKategorie;
        QStringList texte;
        for (const WeckerEintrag& w : Wecker::kandidaten(f.kalender, e, kJetzt.date()))
            texte << w.text;
        // Expected: time and summary, only when the subscription's flag is on, whatever the
        // category switch says.
        QCOMPARE(texte, wecker ? QStringList{QStringLiteral("18:00:00 Konzert")} : QStringList());
    }

    // A task of the subscribed calendar reaches the task lists, marked with its
    // subscription; hidden with it, it leaves them.
    void aufgabenImAbo()
    {
        HttpTestServer server;
        // One open task and one completed task, so both the open list and the done list get an
        // entry.
        server.antworten["/verein.ics"] = {
            200,
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\n"
            "BEGIN:VTODO\r\nUID:trikots@verein\r\nDUE;VALUE=DATE:20261204\r\nSUMMARY:Trikots waschen\r\n"
            "END:VTODO\r\nBEGIN:VTODO\r\nUID:beitrag@verein\r\nDUE;VALUE=DATE:20261130\r\n"
            "SUMMARY:Beitrag\r\nSTATUS:COMPLETED\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
            {},
            {}};
        AboFixture f;
        QVERIFY(f.abonnieren(server.url("/verein.ics"), QStringLiteral("Verein")));
        QVERIFY(f.abrufen(QStringLiteral("Verein")));
        // The combined list is rebuilt on each call, because hiding the subscription changes what
        // AufgabenRefresh returns under the calendar's visibility.
        const auto liste = [&] {
            const TerminListe alle = f.kalender.mitAbonnierten();
            const AufgabenStand stand =
                AufgabenRefresh(alle, AufgabenAuswahl::Alle, f.kalender.sichtbarkeit());
            QStringList texte;
            // Open rows come first, then done ones; each row's index points into alle.
            for (const AufgabenZeile& z : stand.offen + stand.erledigt) {
                const TTermin& t = *alle.at(z.index);
                texte.append((t.abo ? t.abo->name + u':' : QString()) + t.Text);
            }
            return texte;
        };
        QCOMPARE(liste(),
                 (QStringList{QStringLiteral("Verein:Trikots waschen"), QStringLiteral("Verein:Beitrag")}));
        // The tasks live only in the subscription, not in the own entries.
        QVERIFY(f.kalender.termine().isEmpty());

        Abonnement a = f.verwaltung.abo(QStringLiteral("Verein"));
        a.sichtbar = false;
        QVERIFY(f.verwaltung.aendern(a, nullptr));
        QCOMPARE(liste(), QStringList());
    }

    // The password of an address never stays in the list, also not from an old file;
    // the fetch still sends it, to its own host.
    void zugangGetrenntAbgelegt_data()
    {
        QTest::addColumn<QString>("zugang");
        QTest::addColumn<bool>("alteDatei");
        QTest::addColumn<bool>("schluesselbund");
        QTest::newRow("ohne Zugang") << QString() << false << true;
        QTest::newRow("nur Benutzer") << QStringLiteral("anna") << false << true;
        // The password holds a percent escape, so it must keep its form between the stored
        // reference and the sent header.
        QTest::newRow("Benutzer und Passwort") << QStringLiteral("anna:Geheim-7%40x") << false << true;
        QTest::newRow("alte Datei") << QStringLiteral("anna:Geheim-7%40x") << true << true;
        // With the keyring unavailable, the password still must not appear in the list.
        QTest::newRow("ohne Schlüsselbund") << QStringLiteral("anna:Geheim-7%40x") << false << false;
        QTest::newRow("alte Datei ohne Schlüsselbund")
            << QStringLiteral("anna:Geheim-7%40x") << true << false;
    }

    void zugangGetrenntAbgelegt()
    {
        QFETCH(QString, zugang);
        QFETCH(bool, alteDatei);
        QFETCH(bool, schluesselbund);
        HttpTestServer server;
        server.antworten["/ferien.ics"] = {200, kalender("Ferienbeginn"), {}, {}};
        const QUrl adresse = server.url("/ferien.ics", zugang);
        const QString benutzer = adresse.userName();
        const QString passwort = adresse.password();
        // An in-memory keyring; available decides whether the manager may store passwords in it.
        auto keyring = std::make_shared<MemoryKeyring>();
        keyring->available = schluesselbund;

        AboFixture f;
        f.verwaltung.setSchluesselbund(keyring);
        const QString liste = f.verwaltung.liste().dateiPfad();
        if (alteDatei) {
            QVERIFY(alteListeSchreiben(liste, adresse.toString()));
            // Precondition: the old-style file really holds the password before it is loaded.
            QVERIFY(dateiInhalt(liste).contains("Geheim-7"));
            QVERIFY(f.verwaltung.laden());
        } else {
            QVERIFY(f.abonnieren(adresse));
        }

        const QByteArray datei = dateiInhalt(liste);
        QVERIFY(!datei.isEmpty());
        // The list must contain neither the password nor "user:". "@127" would mean user info
        // still sits before the loopback host.
        QVERIFY2(!datei.contains("Geheim") && !datei.contains("anna:") && !datei.contains("@127"), datei);
        const Abonnement a = f.verwaltung.abo(QStringLiteral("Ferien"));
        // The address is kept without its user info.
        QCOMPARE(a.adresse, server.url("/ferien.ics").toString());
        QCOMPARE(a.benutzer, benutzer);
        if (passwort.isEmpty())
            QVERIFY(a.passwortVerweis.isEmpty());
        else
            QCOMPARE(a.passwortVerweis.startsWith(QStringLiteral("keyring:")), schluesselbund);
        // Exactly one entry exists when a password was given and the keyring is available;
        // otherwise there is none.
        QCOMPARE(keyring->entries.size(), schluesselbund && !passwort.isEmpty() ? 1 : 0);
        if (alteDatei) // nothing else of the subscription went in the move
            QCOMPARE(a.intervallStunden, 12);
        QVERIFY(!a.adresseMitBenutzer().contains(QStringLiteral("Geheim")));

        QVERIFY(f.abrufen());
        // With only a user name, the header encodes the name followed by a colon and an empty
        // password. With no user there is no header.
        const QByteArray erwartet =
            benutzer.isEmpty() ? QByteArray() : "Basic " + (benutzer + u':' + passwort).toUtf8().toBase64();
        QCOMPARE(server.anfragen.last().kopf.value("authorization"), erwartet);
        // The fetch must not write the password back into the list.
        QVERIFY(!dateiInhalt(liste).contains("Geheim"));

        // Unsubscribing takes the password out of the keyring too.
        QVERIFY(f.verwaltung.entfernen(QStringLiteral("Ferien"), nullptr));
        QVERIFY(keyring->entries.isEmpty());
    }

    // A change of the subscription keeps the password while the user stays, replaces it
    // when a new one is typed, and drops it with the user name.
    void zugangBeimAendern()
    {
        HttpTestServer server;
        server.antworten["/ferien.ics"] = {200, kalender("Ferienbeginn"), {}, {}};
        auto keyring = std::make_shared<MemoryKeyring>();
        AboFixture f;
        f.verwaltung.setSchluesselbund(keyring);
        QVERIFY(f.abonnieren(server.url("/ferien.ics", QStringLiteral("anna:alt"))));
        const auto basic = [](const char* zugang) -> QByteArray { return "Basic " + QByteArray(zugang).toBase64(); };
        // Changes the address and takes the user name from it, then fetches. It is true only if
        // both the change and the fetch succeed.
        const auto aendern = [&](const QString& adresse) {
            Abonnement a = f.verwaltung.abo(QStringLiteral("Ferien"));
            a.adresse = adresse;
            a.benutzer = QUrl(adresse).userName();
            QString fehler;
            return f.verwaltung.aendern(a, &fehler) && f.abrufen();
        };

        // As the dialog shows it: the user name, no password.
        const QString gezeigt = f.verwaltung.abo(QStringLiteral("Ferien")).adresseMitBenutzer();
        QCOMPARE(gezeigt, server.url("/ferien.ics", QStringLiteral("anna")).toString());
        // Submitting the shown form again keeps the stored password, because the user stayed the
        // same.
        QVERIFY(aendern(gezeigt));
        QCOMPARE(server.anfragen.last().kopf.value("authorization"), basic("anna:alt"));
        // Hidden and shown again from the menu: the stored form, still with the password.
        Abonnement sicht = f.verwaltung.abo(QStringLiteral("Ferien"));
        sicht.sichtbar = false;
        // A change that keeps the stored address must also keep the password.
        QVERIFY(f.verwaltung.aendern(sicht, nullptr));
        QVERIFY(f.abrufen());
        QCOMPARE(server.anfragen.last().kopf.value("authorization"), basic("anna:alt"));

        QVERIFY(aendern(server.url("/ferien.ics", QStringLiteral("anna:neu")).toString()));
        QCOMPARE(server.anfragen.last().kopf.value("authorization"), basic("anna:neu"));
        // A new password replaces the old keyring entry instead of adding a second one.
        QCOMPARE(keyring->entries.size(), 1);

        // Without a user name the password goes away: no header is sent and the keyring is empty.
        QVERIFY(aendern(server.url("/ferien.ics").toString()));
        QVERIFY(!server.anfragen.last().kopf.contains("authorization"));
        QVERIFY(keyring->entries.isEmpty());
    }

    void eingabenPruefen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("fehler");
        // Each row pairs a rejected input with a fragment of the expected error.
        QTest::newRow("ohne Namen") << QString() << QStringLiteral("https://x.example/a.ics")
                                    << QStringLiteral("Namen");
        QTest::newRow("ftp") << QStringLiteral("A") << QStringLiteral("ftp://x.example/a.ics")
                             << QStringLiteral("beginnt nicht mit");
        QTest::newRow("ohne Server") << QStringLiteral("A") << QStringLiteral("https:///a.ics")
                                     << QStringLiteral("Server");
        // A path without a scheme to a file that does not exist.
        QTest::newRow("fehlende Datei")
            << QStringLiteral("A") << QStringLiteral("/gibt/es/nicht.ics") << QStringLiteral("gibt es nicht");
        // The name differs from the existing "Ferien" only in case, and the row expects it to be
        // refused as a duplicate.
        QTest::newRow("doppelter Name")
            << QStringLiteral("ferien") << QStringLiteral("https://y.example/b.ics")
            << QStringLiteral("schon ein Abonnement");
    }

    void eingabenPruefen()
    {
        QFETCH(QString, name);
        QFETCH(QString, adresse);
        QFETCH(QString, fehler);
        AboFixture f;
        // A first subscription so the duplicate row has something to collide with. The last check
        // expects its webcal address to be fetched over https.
        QVERIFY(f.abonnieren(QUrl(QStringLiteral("webcal://ferien.example/f.ics"))));
        Abonnement a;
        a.name = name;
        a.adresse = adresse;
        QString grund;
        QVERIFY(!f.verwaltung.hinzufuegen(a, &grund));
        QVERIFY2(grund.contains(fehler), qPrintable(grund));
        // A rejected input adds nothing to the list.
        QCOMPARE(f.verwaltung.abos().size(), 1);
        QCOMPARE(Abonnement::abrufAdresse(f.verwaltung.abos().first().adresse).scheme(),
                 QStringLiteral("https"));
    }
};

QTEST_GUILESS_MAIN(TestAbonnements)
#include "TestAbonnements.moc"
