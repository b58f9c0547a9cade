/*
 * Drives SyncLauf end to end against a sync service that SyncdInstance starts once on a loopback
 * port. Alongside it, Mitschnitt records the bytes passed on to that service, and HttpAttrappe
 * replies with canned HTTP answers or stays silent. Each test makes a fresh account in the shared
 * database with neuesKonto and builds one or more Geraet objects, each a calendar with its own
 * data folder and sync run. It then calls sync and compares entries, revisions, log lines, LED
 * states and messages. Messages meant for the user, from every calendar and run, go through melden
 * into one list that init empties before each test.
 */
#include "HttpAttrappe.h"
#include "SyncdHarness.h"
#include "calendar/Kalender.h"
#include "model/HexString.h"
#include "model/KCrypt.h"
#include "model/TerminJson.h"
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "support/TestSupport.h"
#include "sync/SyncAnfrage.h"
#include "sync/SyncLauf.h"
#include "syncprotocol/FormEscape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <optional>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// Default data password for every account built here; the password hash sent on each request is
// derived from it together with the access key.
const QString kDatenpasswort = QStringLiteral("Daten-1");

// What the runs and the calendars handed their owner for the user, in order, as the
// window would show it.
struct Gemeldet
{
    // Texts in the order they were reported, gathered across every Geraet of the running test.
    QStringList messages;
};
// A function-local static, because melden is a plain function connected to signals and has no
// instance to write to; init resets it before each test.
Gemeldet& gemeldet()
{
    static Gemeldet g;
    return g;
}
void melden(const Result& r)
{
    // Appends every text of the Result, so one Result may add several lines.
    gemeldet().messages.append(r.texts());
}

// One installation of the calendar: its own data folder, calendar and sync run, with
// everything the run reports kept for the checks.
class Geraet
{
public:
    // dir is declared before kalender and lauf, so it is created first and its path is ready when
    // the calendar is built; lauf is built on kalender, which comes before it. The calendar loads
    // from the empty folder and has automatic sync turned on; its questions get no answers and its
    // messages go to melden, like the run's.
    explicit Geraet(const SyncKonto& konto) : kalender(dir.path() + u'/', nullptr), lauf(kalender)
    {
        kalender.TermineLaden();
        kalender.setSyncAutomatisch(true);
        lauf.setKonto(konto);
        kalender.setRueckfragen({}, &melden);
        QObject::connect(&lauf, &SyncLauf::mitteilung, &melden);
        QObject::connect(&lauf, &SyncLauf::logZeile, [this](const QString& z) { log << z; });
        QObject::connect(&lauf, &SyncLauf::serverLogZeile, [this](const QString& z) { serverLog << z; });
        QObject::connect(&lauf, &SyncLauf::ledGeaendert, [this](int s) { leds << s; });
        QObject::connect(&lauf, &SyncLauf::einstellungenOeffnen, [this](const QString& s) { seiten << s; });
        QObject::connect(&lauf, &SyncLauf::trayHinweis, [this](const QString& s) { tray << s; });
    }

    // The run's outcome; nothing when it did not start.
    std::optional<bool> sync(SyncLauf::Art art = SyncLauf::Art::Commit)
    {
        // The spy is made before starten, because the run may emit beendet before starten returns;
        // in that case the wait below is skipped.
        QSignalSpy beendet(&lauf, &SyncLauf::beendet);
        if (!lauf.starten(art))
            return std::nullopt;
        // A run that does not finish within 60 seconds also gives nullopt, the same as a run that
        // never started.
        if (beendet.isEmpty() && !beendet.wait(60000))
            return std::nullopt;
        // The first argument of the first beendet emission is the outcome, true only for a
        // completed run.
        return beendet.first().first().toBool();
    }

    TerminPtr neu(const QString& text, quint8 typ = TerminTyp::Termin)
    {
        auto t = std::make_shared<TTermin>();
        t->Typ = typ;
        // Every new entry gets the same fixed date, so the checks depend only on text, type and
        // TUID.
        t->DatumZeit = toDateValue(QDate(2026, 5, 4)) + 0.5;
        t->Text = text;
        kalender.TerminHinzufuegen(t);
        return t;
    }

    void aendern(const TerminPtr& t, const QString& text)
    {
        // Setting the text alone is not enough: changed() and DataHasChanged mark the entry and
        // the calendar so that the next run sends it.
        t->Text = text;
        t->changed();
        kalender.DataHasChanged();
    }

    void loeschen(const TerminPtr& t)
    {
        // A deletion is a mark: del becomes 1 and the entry stays in the list, so it is sent like
        // a change and arrives on other calendars with del 1.
        t->changed();
        t->del = 1;
        kalender.DataHasChanged();
    }

    TerminPtr finde(const QString& tuid) const
    {
        // Gives a null pointer when no entry has the TUID; callers that dereference it rely on the
        // entry being there.
        for (const TerminPtr& t : kalender.termine())
            if (t->TUID == tuid)
                return t;
        return {};
    }

    qsizetype unsynchronisiert() const { return SyncAnfrage::anzahlUnsynchronisiert(kalender.termine()); }

    // TUID -> text of the live entries, the view two calendars must agree on.
    QMap<QString, QString> stand() const
    {
        QMap<QString, QString> m;
        for (const TerminPtr& t : kalender.termine())
            if (t->del == 0)
                m.insert(t->TUID, t->Text);
        return m;
    }

    QTemporaryDir dir;
    Kalender kalender;
    SyncLauf lauf;
    QStringList log;
    QStringList serverLog;
    QList<int> leds;
    QStringList seiten;
    QStringList tray;
};

// The requests in a recorded byte stream, each with its body.
QList<QByteArray> anfragenAus(QByteArray strom)
{
    // Splits a recorded stream at each blank line ending a header and takes Content-Length further
    // bytes as the body. For example, with the header ending at offset 100 and a length of 20, the
    // first request is 124 bytes and is removed before the next search. The stream is taken by
    // value, so the caller's copy stays whole; a missing length counts as 0, and a header without
    // its blank line ends the list.
    QList<QByteArray> anfragen;
    for (;;) {
        const qsizetype ende = strom.indexOf("\r\n\r\n");
        if (ende < 0)
            return anfragen;
        qsizetype laenge = 0;
        for (const QByteArray& zeile : strom.left(ende).split('\n'))
            if (zeile.toLower().startsWith("content-length:"))
                laenge = zeile.mid(15).trimmed().toLongLong();
        anfragen.append(strom.left(ende + 4 + laenge));
        strom.remove(0, ende + 4 + laenge);
    }
}

QByteArray kopfzeile(const QByteArray& anfrage, const QByteArray& name)
{
    // Case-insensitive match on "name:"; the value is trimmed, which also drops the "\r" left by
    // splitting on "\n". Gives an empty array when the header is absent.
    for (const QByteArray& zeile : anfrage.left(anfrage.indexOf("\r\n\r\n")).split('\n'))
        if (zeile.toLower().startsWith(QByteArray(name.toLower() + ':')))
            return zeile.mid(name.size() + 1).trimmed();
    return {};
}

QByteArray koerper(const QByteArray& anfrage)
{
    return anfrage.mid(anfrage.indexOf("\r\n\r\n") + 4);
}

quint16 freierPort()
{
    // Listening on port 0 makes the system pick a free port. The probe closes when it goes out of
    // scope, so nothing listens there afterwards, which is how the "service down" case gets a
    // refused connection.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Runs of the calendar's sync against the real tirsanel-syncd on a loopback port, and
// against stand-ins for what the service never answers.
class TestSyncLauf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The service's database, shared by every test; each test adds its own account to it.
    QString m_db;
    SyncdInstance m_dienst;

    QString neuesKonto()
    {
        // Two users per account: "anna" may write, and "R_leser", whose name marks a read-only
        // user, may only fetch.
        const QString key =
            createAccount(m_db, {{QStringLiteral("anna"), "geheim"}, {QStringLiteral("R_leser"), "lesen"}});
        // QVERIFY returns from the function it stands in, which does not compile in one returning
        // QString, so it runs in a lambda; on failure the test is marked failed and the empty key
        // is still returned.
        [&] { QVERIFY(!key.isEmpty()); }();
        return key;
    }

    // Port 0 means the service's own port; tests pass another port to route through Mitschnitt,
    // HttpAttrappe or the TLS instance. HTTPS is off here, since the service listens without TLS.
    SyncKonto konto(const QString& key, quint16 port = 0, const QString& datenpasswort = kDatenpasswort)
    {
        SyncKonto k;
        k.server = QStringLiteral("127.0.0.1:%1").arg(port ? port : m_dienst.port());
        k.useSSL = false;
        k.zugriffsschluessel = key;
        k.benutzername = QStringLiteral("anna");
        k.benutzerpasswort = QStringLiteral("geheim");
        k.datenpasswort = datenpasswort;
        return k;
    }

    Gemeldet& dialoge() { return gemeldet(); }

private Q_SLOTS:
    void initTestCase()
    {
        // One service serves every test; its exit code is checked when the test case ends.
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("syncd.sqlite"));
        QString problem;
        QVERIFY2(m_dienst.start(m_db, problem), qPrintable(problem));
    }

    // Empties the shared message list so each test sees only its own messages.
    void init() { gemeldet() = Gemeldet(); }
    void cleanup()
    {
        // On failure, the collected messages are printed to help explain what the run reported.
        if (QTest::currentTestFailed())
            qWarning() << "Meldungen:" << dialoge().messages;
    }
    void cleanupTestCase() { QCOMPARE(m_dienst.stop(), 0); }

    // The bytes as they travel: path, query order, password hash, credentials, the
    // escaped body with protected texts; and the update answering the challenge.
    void bytesOnTheWire()
    {
        const QString key = neuesKonto();
        // Mitschnitt passes traffic on to the service's port and keeps what was sent, so the
        // account points at Mitschnitt's port instead.
        Mitschnitt mitschnitt(m_dienst.port());
        Geraet a(konto(key, mitschnitt.port()));
        const TerminPtr brunch = a.neu(QStringLiteral("Brunch _%+& bei \"Anna\"/Bert"));
        const TerminPtr aufgabe = a.neu(QStringLiteral("Steuer"), TerminTyp::Aufgabe);
        aufgabe->Links = QStringLiteral("https://example.org/?a=1&b=2");
        aufgabe->Liste = QStringLiteral("Büro");
        a.kalender.TermineSpeichern();

        // Two new entries and nothing fetched yet: the run sends a single commit.
        QCOMPARE(a.sync(), std::optional<bool>(true));
        const QByteArray pwh = getspecialHashofPassword(kDatenpasswort + key).toLatin1();
        QList<QByteArray> anfragen = anfragenAus(mitschnitt.gesendet);
        QCOMPARE(anfragen.size(), 1);
        const QByteArray& commit = anfragen.first();
        // The commit is a POST below the access key with its query in a fixed order: r=0, a number
        // z, then the password hash.
        const QRegularExpression zeile(
            QStringLiteral("^POST /TirOnline/%1/commit\\.php\\?r=0&z=(\\d+)&pwh=%2 "
                           "HTTP/1\\.1\r\n")
                .arg(key, QString::fromLatin1(pwh)));
        const QRegularExpressionMatch m = zeile.match(QString::fromLatin1(commit));
        QVERIFY2(m.hasMatch(), commit.left(200).constData());
        // z must stay below SyncAnfrage::ZGrenze.
        QVERIFY(m.captured(1).toULongLong() < SyncAnfrage::ZGrenze);
        // The commit carries Basic credentials from the first request on, unlike the update below.
        QCOMPARE(kopfzeile(commit, "Authorization"), "Basic " + QByteArray("anna:geheim").toBase64());
        QCOMPARE(kopfzeile(commit, "Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(kopfzeile(commit, "Content-Encoding"), QByteArray("UTF-8"));

        const QByteArray body = koerper(commit);
        QVERIFY(body.startsWith("data="));
        // The entry text holds "_%+&", yet the escaped body after "data=" has no "%", "+" or "&",
        // so only unescapeFormText can read it.
        QVERIFY(!body.contains('%') && !body.contains('+') && !body.mid(5).contains('&'));
        QByteArray json;
        QVERIFY(unescapeFormText(QByteArrayView(body).sliced(5), json));
        const QJsonArray gesendet = QJsonDocument::fromJson(json).array();
        QCOMPARE(gesendet.size(), 2);
        const auto klartext = [](const QJsonObject& o, const char* feld) {
            // Protected fields are hex strings of KCrypt output under the data password; this
            // undoes both steps.
            return KDecrypt(HexStringToStr(o.value(QLatin1String(feld)).toString()), kDatenpasswort);
        };
        QCOMPARE(gesendet[0].toObject().value(QLatin1String("TUID")).toString(), brunch->TUID);
        QCOMPARE(klartext(gesendet[0].toObject(), "Termin"), brunch->Text);
        // An entry never synced goes out with Rev 0.
        QCOMPARE(gesendet[1].toObject().value(QLatin1String("Rev")).toInt(), 0);
        QCOMPARE(klartext(gesendet[1].toObject(), "Termin"), QStringLiteral("Steuer"));
        QCOMPARE(klartext(gesendet[1].toObject(), "Links"), aufgabe->Links);
        QCOMPARE(klartext(gesendet[1].toObject(), "Liste"), QStringLiteral("Büro"));

        // The answer gave both their revisions and the readable texts stayed.
        QCOMPARE(a.unsynchronisiert(), 0);
        // The service numbered the two entries 1 and 2, so CurrentRev is 2 and the readable texts
        // were kept beside the new revisions.
        QCOMPARE(a.kalender.store().CurrentRev(), 2);
        QCOMPARE(a.finde(brunch->TUID)->Text, brunch->Text);
        QCOMPARE(a.log.first(), QStringLiteral("Commit.........."));
        QCOMPARE(a.log.last(), QStringLiteral("        .... fertig."));
        // The LED goes to 1 while the run is under way and to 2 when it completes; failures end on
        // 0 in the other tests.
        QCOMPARE(a.leds, (QList<int>{1, 2}));

        // Nothing left to send: an update, which sends the credentials when challenged.
        mitschnitt.gesendet.clear();
        QCOMPARE(a.sync(), std::optional<bool>(true));
        anfragen = anfragenAus(mitschnitt.gesendet);
        // Nothing is pending, so the run is an update: an unauthenticated GET, the service's
        // challenge, then the same GET with credentials.
        QCOMPARE(anfragen.size(), 2);
        // data=2 in the query is the CurrentRev reached by the commit above.
        const QByteArray ziel = "/TirOnline/" + key.toLatin1() + "/update.php?data=2&z=";
        for (const QByteArray& get : anfragen) {
            QVERIFY2(get.startsWith(QByteArray("GET " + ziel)), get.left(120).constData());
            QVERIFY(get.left(get.indexOf(" HTTP/1.1\r\n")).endsWith(QByteArray("&pwh=" + pwh)));
            QCOMPARE(kopfzeile(get, "Content-Encoding"), QByteArray("UTF-8"));
        }
        QVERIFY(kopfzeile(anfragen[0], "Authorization").isEmpty());
        QCOMPARE(kopfzeile(anfragen[1], "Authorization"), "Basic " + QByteArray("anna:geheim").toBase64());
        QVERIFY(a.log.contains(QStringLiteral("Update..........")));
        QVERIFY(dialoge().messages.isEmpty());
    }

    // A user whose name begins with "R_" never commits; the entries keep their mark.
    void readOnlyUserOnlyFetches()
    {
        const QString key = neuesKonto();
        // Anna first stores one entry so the reader has something to fetch.
        Geraet a(konto(key));
        const TerminPtr vonA = a.neu(QStringLiteral("Von Anna"));
        QCOMPARE(a.sync(), std::optional<bool>(true));

        SyncKonto leser = konto(key);
        leser.benutzername = QStringLiteral("R_leser");
        leser.benutzerpasswort = QStringLiteral("lesen");
        Geraet r(leser);
        r.neu(QStringLiteral("Nur hier"));
        QCOMPARE(r.sync(), std::optional<bool>(true));
        // A read-only user's run skips the commit and only fetches.
        QVERIFY(!r.log.contains(QStringLiteral("Commit..........")));
        // The reader's own entry was never sent, so it still counts as unsynchronized.
        QCOMPARE(r.unsynchronisiert(), 1);
        QCOMPARE(r.finde(vonA->TUID)->Text, QStringLiteral("Von Anna"));

        QCOMPARE(a.sync(), std::optional<bool>(true));
        // Anna's calendar got nothing from the reader.
        QCOMPARE(a.kalender.termine().size(), 1);
    }

    // At most 1000 entries per commit; the rest follows with the next run.
    void thousandPerRun_data()
    {
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<QStringList>("meldungen");
        QTest::newRow("1000") << 1000 << QStringList();
        // With 1001 entries, the first run sends 1000 and reports the one still left.
        QTest::newRow("1001")
            << 1001
            << QStringList{QStringLiteral(
                   "1000 Termine wurden mit dem Server synchronisiert, aber es sind noch weitere 1 "
                   "vorhanden. \r\nWiederholen Sie diesen Schritt daher. (F9)")};
    }
    void thousandPerRun()
    {
        QFETCH(int, anzahl);
        QFETCH(QStringList, meldungen);
        Geraet a(konto(neuesKonto()));
        // Entries are appended straight to the list and stored once, instead of being added one by
        // one; with Rev 0 they all count as unsynchronized.
        for (int i = 0; i < anzahl; ++i) {
            auto t = std::make_shared<TTermin>();
            t->Text = QStringLiteral("Termin %1").arg(i);
            a.kalender.termine().append(t);
        }
        a.kalender.TermineSpeichern();
        QCOMPARE(a.sync(), std::optional<bool>(true));
        QCOMPARE(dialoge().messages, meldungen);
        QCOMPARE(a.unsynchronisiert(), anzahl - 1000);
        // Each of the 1000 sent entries got a new revision, so CurrentRev reaches 1000 in both
        // rows.
        QCOMPARE(a.kalender.store().CurrentRev(), 1000);
        // The one left over is the last of the list, and the next run takes it.
        if (anzahl > 1000) {
            const auto rest = std::find_if(a.kalender.termine().cbegin(), a.kalender.termine().cend(),
                                           [](const TerminPtr& t) { return t->Rev == 0; });
            QCOMPARE((*rest)->Text, QStringLiteral("Termin 1000"));
        }
        // The second run sends what was left and adds no further message, so the list still equals
        // the expected one.
        QCOMPARE(a.sync(), std::optional<bool>(true));
        QCOMPARE(a.unsynchronisiert(), 0);
        QCOMPARE(dialoge().messages, meldungen);
    }

    // Everything an entry holds arrives unchanged on the other calendar, also "_", "%",
    // "+", "&", "/" and text outside the basic plane.
    void entriesArriveUnchanged()
    {
        const QString key = neuesKonto();
        Geraet a(konto(key));
        // Covers form-escape characters, quotes, a backslash, a non-ASCII letter, the euro sign,
        // and a character outside the basic plane that needs a surrogate pair in UTF-16.
        a.neu(QString::fromUtf8("_%+& /\\ \"Zitat\" _p_e ä€ \xF0\x9F\x8E\x89"));
        const TerminPtr aufgabe = a.neu(QStringLiteral("Einkauf"), TerminTyp::Aufgabe);
        aufgabe->Links = QStringLiteral("https://x.example/?a=1&b=_%+");
        aufgabe->Liste = QStringLiteral("Ein_kauf & Co");
        aufgabe->k = 7;
        aufgabe->checkable = true;
        const TerminPtr serie = a.neu(QStringLiteral("Chor"), TerminTyp::Serie);
        // Fields beyond the text are set too, so the whole-entry JSON comparison below checks each
        // of them.
        serie->STconfi = 3000;
        serie->STException = QStringLiteral("01.02.2026;\"_%+&\"");
        serie->DatumZeitEnde = toDateValue(QDate(2026, 12, 31));
        serie->checkable = true;
        const TerminPtr weg = a.neu(QStringLiteral("Abgesagt"));
        // The deleted entry is also sent, as a mark.
        a.loeschen(weg);
        QCOMPARE(a.sync(), std::optional<bool>(true));

        Geraet b(konto(key));
        QCOMPARE(b.sync(), std::optional<bool>(true));
        QCOMPARE(b.kalender.termine().size(), a.kalender.termine().size());
        for (const TerminPtr& t : a.kalender.termine()) {
            const TerminPtr dort = b.finde(t->TUID);
            QVERIFY(dort);
            // The whole entry is compared through its JSON form, not field by field.
            QCOMPARE(TerminToJSONString(*dort), TerminToJSONString(*t));
        }
        // The deleted entry reaches the second calendar still marked with del 1.
        QCOMPARE(b.finde(weg->TUID)->del, 1);
    }

    // The service's password check: the message between the two "#" with its line
    // break, and nothing merged.
    void serviceMessageMergesNothing()
    {
        const QString key = neuesKonto();
        Geraet a(konto(key));
        a.neu(QStringLiteral("Von Anna"));
        QCOMPARE(a.sync(), std::optional<bool>(true));

        // Same account and user, but another data password, so the hash sent with the request
        // differs from the one the service holds.
        Geraet b(konto(key, 0, QStringLiteral("anderes Passwort")));
        const TerminPtr eigenes = b.neu(QStringLiteral("Von Bert"));
        // The commit was not taken: it does not count as completed.
        QCOMPARE(b.sync(), std::optional<bool>(false));
        QCOMPARE(dialoge().messages.size(), 1);
        // The "|" in the service's message arrives as "\r\n" in the shown text.
        QVERIFY(dialoge().messages.first().contains(
            QStringLiteral("anderen Geräte dieses Kontos.\r\nBitte geben")));
        QCOMPARE(b.kalender.termine().size(), 1);
        // The refused entry keeps Rev 0 and the calendar stays pending, so the timer will try
        // again.
        QCOMPARE(eigenes->Rev, 0);
        QCOMPARE(b.kalender.store().CurrentRev(), 0);
        QVERIFY(b.kalender.syncPending());
        QCOMPARE(b.leds.last(), 0);

        // The update is refused too: a message without any entry completes nothing.
        QCOMPARE(b.sync(SyncLauf::Art::Update), std::optional<bool>(false));
        QCOMPARE(b.leds.last(), 0);
        QVERIFY(!b.log.contains(QStringLiteral("        .... fertig.")));
        QCOMPARE(dialoge().messages.size(), 2);
        QCOMPARE(b.kalender.termine().size(), 1);
        QCOMPARE(b.kalender.store().CurrentRev(), 0);
    }

    // Texts protected with another password: nothing is replaced, CurrentRev stays and
    // the user is sent to check the data encryption password.
    void wrongDataPasswordChangesNothing()
    {
        const QString key = neuesKonto();
        // A long text repeated four times; it must arrive whole on the second calendar.
        const QString lang = QStringLiteral("Jahreshauptversammlung des Sportvereins im Gemeindehaus, "
                                            "bitte Unterlagen mitbringen. ")
                                 .repeated(4);
        Geraet a(konto(key));
        const TerminPtr x = a.neu(lang);
        QCOMPARE(a.sync(), std::optional<bool>(true));
        Geraet b(konto(key));
        QCOMPARE(b.sync(), std::optional<bool>(true));
        QCOMPARE(b.finde(x->TUID)->Text, lang);
        // A's change becomes revision 2 on the service; B still holds revision 1.
        a.aendern(a.finde(x->TUID), lang + QStringLiteral(" (verlegt)"));
        QCOMPARE(a.sync(), std::optional<bool>(true));

        // The service no longer checks the password hash; B now has a wrong password.
        QCOMPARE(runAdmin(m_db, {QStringLiteral("account"), QStringLiteral("forget-pwh"), key}).exitCode, 0);
        SyncKonto falsch = konto(key, 0, QStringLiteral("Daten-2"));
        b.lauf.setKonto(falsch);
        // The stored file is kept as bytes to show that the failed update wrote nothing.
        const QByteArray vorher = test::readAll(b.kalender.store().filePath());
        // Set beforehand, so the check below shows the run left it as it was.
        b.kalender.setSyncPending(true);
        QCOMPARE(b.sync(SyncLauf::Art::Update), std::optional<bool>(false));
        QCOMPARE(b.finde(x->TUID)->Text, lang);
        QCOMPARE(b.finde(x->TUID)->Rev, 1);
        // The entry and CurrentRev stay at revision 1; the unreadable revision 2 was not taken.
        QCOMPARE(b.kalender.store().CurrentRev(), 1);
        QCOMPARE(test::readAll(b.kalender.store().filePath()), vorher);
        QVERIFY(b.kalender.syncPending());
        QCOMPARE(dialoge().messages.size(), 1);
        QVERIFY(dialoge().messages.first().contains(QStringLiteral("Datenverschlüsselungspasswort")));
        // The run opens the synchronisation page of the settings once.
        QCOMPARE(b.seiten, QStringList{SyncLauf::SeiteSynchronisation});
        // Earlier runs logged "fertig", so this failed update may only have logged it before its
        // own "Update" line, not after.
        QVERIFY(!b.log.contains(QStringLiteral("        .... fertig.")) ||
                b.log.lastIndexOf(QStringLiteral("Update..........")) >
                    b.log.lastIndexOf(QStringLiteral("        .... fertig.")));

        // With the right password the change arrives.
        b.lauf.setKonto(konto(key));
        // With the right password the same update completes, and revision 2 arrives.
        QCOMPARE(b.sync(SyncLauf::Art::Update), std::optional<bool>(true));
        QCOMPARE(b.finde(x->TUID)->Text, lang + QStringLiteral(" (verlegt)"));
    }

    // Both changed the same entry: the second commit is rejected; its version stays as
    // an entry of its own beside the first one and reaches the others next time.
    void conflictKeepsBothVersions()
    {
        const QString key = neuesKonto();
        Geraet a(konto(key));
        const QString tuid = a.neu(QStringLiteral("Treffen"))->TUID;
        QCOMPARE(a.sync(), std::optional<bool>(true));
        Geraet b(konto(key));
        QCOMPARE(b.sync(), std::optional<bool>(true));

        a.aendern(a.finde(tuid), QStringLiteral("Treffen um 10"));
        // A commits its change first, so the entry now has a newer revision on the service.
        QCOMPARE(a.sync(), std::optional<bool>(true));
        b.aendern(b.finde(tuid), QStringLiteral("Treffen um 11"));
        // B's commit of the same entry is rejected, yet the run still counts as completed.
        QCOMPARE(b.sync(), std::optional<bool>(true));

        QCOMPARE(dialoge().messages.size(), 1);
        QVERIFY(dialoge().messages.first().startsWith(QStringLiteral(
            "Konflikt bei der Synchronisierung: Ihr geänderter Termin [Treffen um 11] wurde")));
        // The service's version takes the original TUID on B, and B's own text lives on as a new
        // entry that has not been sent yet.
        QCOMPARE(b.finde(tuid)->Text, QStringLiteral("Treffen um 10"));
        QStringList texte = b.stand().values();
        texte.sort();
        QCOMPARE(texte, (QStringList{QStringLiteral("Treffen um 10"), QStringLiteral("Treffen um 11")}));
        QCOMPARE(b.unsynchronisiert(), 1);

        // The next B run sends the kept version, and A's run fetches it, so both calendars end
        // with the same two entries.
        QCOMPARE(b.sync(), std::optional<bool>(true));
        QCOMPARE(a.sync(), std::optional<bool>(true));
        QCOMPARE(a.stand(), b.stand());
    }

    // Interleaved additions, changes and deletions on two calendars end in one state.
    void twoCalendarsConverge()
    {
        const QString key = neuesKonto();
        Geraet a(konto(key));
        Geraet b(konto(key));
        // A merge puts the service's copy in place of an entry: entries are found by TUID.
        QStringList vonA;
        for (int i = 0; i < 4; ++i)
            vonA << a.neu(QStringLiteral("A%1").arg(i))->TUID;
        QCOMPARE(a.sync(), std::optional<bool>(true));
        b.neu(QStringLiteral("B0"));
        QCOMPARE(b.sync(), std::optional<bool>(true));
        b.aendern(b.finde(vonA[0]), QStringLiteral("A0 von B geändert"));
        b.loeschen(b.finde(vonA[1]));
        const QString b1 = b.neu(QStringLiteral("B1"))->TUID;
        a.aendern(a.finde(vonA[2]), QStringLiteral("A2 geändert"));
        a.loeschen(a.finde(vonA[3]));
        // From here, A deletes A3 and changes A2, B deletes A1, changes A0 and adds B1 and then
        // deletes it again; what remains is the two changed entries and B0.
        QCOMPARE(a.sync(), std::optional<bool>(true));
        QCOMPARE(b.sync(), std::optional<bool>(true));
        b.loeschen(b.finde(b1));
        QCOMPARE(b.sync(), std::optional<bool>(true));
        QCOMPARE(a.sync(), std::optional<bool>(true));

        QCOMPARE(a.stand(), b.stand());
        QStringList texte = a.stand().values();
        texte.sort();
        QCOMPARE(texte, (QStringList{QStringLiteral("A0 von B geändert"), QStringLiteral("A2 geändert"),
                                     QStringLiteral("B0")}));
        QCOMPARE(a.unsynchronisiert(), 0);
        QCOMPARE(b.unsynchronisiert(), 0);
        // Both calendars reached the same highest revision from the service.
        QCOMPARE(a.kalender.store().CurrentRev(), b.kalender.store().CurrentRev());
        QVERIFY(dialoge().messages.isEmpty());
        // What each calendar stored is what it shows.
        for (const Geraet* g : {&a, &b}) {
            TerminListe gelesen;
            // Reloads each data folder from disk and compares the serialized form with the
            // calendar's list in memory.
            QVERIFY(TerminStore(g->kalender.datenordner()).TermineLaden(gelesen));
            QCOMPARE(TerminStore::serialize(gelesen), TerminStore::serialize(g->kalender.termine()));
        }
    }

    // A failed request changes nothing: the entries are sent again next time and the
    // timer tries again, since SyncPending stays.
    void failedRequestsKeepSyncPending_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<bool>("keineVerbindung");
        // In the first row nothing listens on the port: the log and the tray report it, but no
        // dialog message is shown.
        QTest::newRow("service down") << QStringLiteral("down") << QString() << true;
        QTest::newRow("unknown access key")
            << QStringLiteral("key")
            << QStringLiteral(
                   "Verbindungsfehler: Haben Sie den Kalender Zugriffsschlüssel korrekt eingegeben? \r\n"
                   "(HTTP_404 Nicht gefunden)")
            << false;
        QTest::newRow("wrong password")
            << QStringLiteral("password")
            << QStringLiteral(
                   "Verbindungsfehler: Haben Sie den Benutzernamen und das Passwort korrekt eingegeben?"
                   "\r\n (HTTP_401 Nicht angemeldet)")
            << false;
    }
    void failedRequestsKeepSyncPending()
    {
        QFETCH(QString, fall);
        QFETCH(QString, meldung);
        QFETCH(bool, keineVerbindung);
        // One field per row is spoiled; the other rows get 404 and 401 answers, each shown as one
        // message.
        SyncKonto k = konto(neuesKonto());
        if (fall == QStringLiteral("down"))
            k.server = QStringLiteral("127.0.0.1:%1").arg(freierPort());
        else if (fall == QStringLiteral("key"))
            k.zugriffsschluessel = QStringLiteral("GibtEsNicht");
        else
            k.benutzerpasswort = QStringLiteral("falsch");
        Geraet a(k);
        a.lauf.setExitSyncRunning(true);
        const TerminPtr t = a.neu(QStringLiteral("Wartet"));
        // Adding an entry already marks the calendar as pending.
        QVERIFY(a.kalender.syncPending());

        QCOMPARE(a.sync(), std::optional<bool>(false));
        QVERIFY(a.kalender.syncPending());
        // A failed request leaves the entry at Rev 0, so it is sent again next time.
        QCOMPARE(t->Rev, 0);
        QCOMPARE(a.leds.last(), 0);
        QVERIFY(!a.log.contains(QStringLiteral("        .... fertig.")));
        QCOMPARE(a.log.contains(QStringLiteral("Fehler: Keine Verbindung.")), keineVerbindung);
        QCOMPARE(dialoge().messages, meldung.isEmpty() ? QStringList() : QStringList{meldung});
        // Only the connection failure adds a tray hint.
        QCOMPARE(a.tray, keineVerbindung
                             ? QStringList{QStringLiteral("Synchronisationsfehler: \r\nKeine Verbindung...")}
                             : QStringList());
    }

    // Answers that are not the service's: a proxy's or portal's page, a cut-off
    // message, elements that are no entries. Only real answers complete the run.
    void answersOfOthers_data()
    {
        QTest::addColumn<QByteArray>("antwort");
        QTest::addColumn<bool>("abgeschlossen");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<QStringList>("seiten");
        // A portal page with status 200 is not a valid answer; the run fails and opens the
        // settings with an empty page name.
        QTest::newRow("portal page") << httpAntwort(200,
                                                    "<!DOCTYPE html><html><body>Bitte anmelden</body></html>")
                                     << false << QStringLiteral("Fehler bei der Synchronisierung (te)")
                                     << QStringList{QString()};
        QTest::newRow("proxy error") << httpAntwort(502, "<html>Bad Gateway</html>") << false
                                     << QStringLiteral("Verbindungsfehler (HTTP_502 Fehlerhaftes Gateway)")
                                     << QStringList();
        // A message without its closing "#" gives the fixed "Fehler 2415" text, as SyncAntwort
        // reports it.
        QTest::newRow("message cut off") << httpAntwort(200, "#Wartungsarbeiten") << false
                                         << QStringLiteral("Fehler 2415") << QStringList();
        // Valid JSON whose elements are not entries is reported together with the answer text.
        QTest::newRow("no entries") << httpAntwort(200, "[1,2]") << false
                                    << QStringLiteral("Es ist leider ein Fehler bei der Verarbeitung der "
                                                      "Serverantwort aufgetreten:\r\n [1,2] {data=0\r\n}")
                                    << QStringList();
        // A message that comes without any entry is the service refusing the request.
        QTest::newRow("message of two lines")
            << httpAntwort(200, "#Heute Wartung|ab 22 Uhr#[]") << false
            << QStringLiteral("Heute Wartung\r\nab 22 Uhr") << QStringList();
        QTest::newRow("empty list") << httpAntwort(200, "[]") << true << QString() << QStringList();
        // "ok" is only two characters, so it counts as data, not as a message, and the run
        // completes with no entries.
        QTest::newRow("two characters") << httpAntwort(200, "ok") << true << QString() << QStringList();
    }
    void answersOfOthers()
    {
        QFETCH(QByteArray, antwort);
        QFETCH(bool, abgeschlossen);
        QFETCH(QString, meldung);
        QFETCH(QStringList, seiten);
        // The attrappe gives each request the next canned answer; the account key does not matter
        // to it.
        HttpAttrappe attrappe;
        attrappe.antworten = {antwort};
        Geraet a(konto(QStringLiteral("K"), attrappe.port()));
        // Set before the run so the check can show that only a completed update clears it.
        a.kalender.setSyncPending(true);
        QCOMPARE(a.sync(SyncLauf::Art::Update), std::optional<bool>(abgeschlossen));
        QCOMPARE(dialoge().messages, meldung.isEmpty() ? QStringList() : QStringList{meldung});
        QCOMPARE(a.seiten, seiten);
        // Only a completed run clears the pending flag, sets the LED to 2 and logs "fertig".
        QCOMPARE(a.kalender.syncPending(), !abgeschlossen);
        QCOMPARE(a.leds.last(), abgeschlossen ? 2 : 0);
        QCOMPARE(a.log.contains(QStringLiteral("        .... fertig.")), abgeschlossen);
        QVERIFY(a.kalender.termine().isEmpty());
    }

    // Cancelled while waiting: nothing changes, and only one run is ever under way.
    void cancelChangesNothing()
    {
        // With no answers configured, this attrappe accepts the request and never replies, so the
        // run stays waiting.
        HttpAttrappe stumm;
        Geraet a(konto(QStringLiteral("K"), stumm.port()));
        const TerminPtr t = a.neu(QStringLiteral("Wartet"));
        const QByteArray vorher = test::readAll(a.kalender.store().filePath());
        QSignalSpy beendet(&a.lauf, &SyncLauf::beendet);
        QVERIFY(a.lauf.starten());
        QVERIFY(a.lauf.laeuft());
        // Waits until the request has reached the attrappe, so the cancel below comes while
        // waiting for the answer.
        QTRY_COMPARE(stumm.anfragen.size(), 1);
        // While a run is under way, starten refuses, whatever the kind of run.
        QVERIFY(!a.lauf.starten());
        QVERIFY(!a.lauf.starten(SyncLauf::Art::Update));
        a.lauf.abbrechen();
        // abbrechen emits beendet at once with false, before control returns here.
        QCOMPARE(beendet.size(), 1);
        QCOMPARE(beendet.first().first().toBool(), false);
        QVERIFY(!a.lauf.laeuft());
        QCOMPARE(a.log.last(), QStringLiteral("Synchronisation abgebrochen."));
        QCOMPARE(t->Rev, 0);
        QVERIFY(a.kalender.syncPending());
        // The data file is compared byte for byte with its state before the run.
        QCOMPARE(test::readAll(a.kalender.store().filePath()), vorher);
        QVERIFY(dialoge().messages.isEmpty());
        // The short wait gives any late signal time to arrive; beendet still has its single
        // emission.
        QTest::qWait(50);
        QCOMPARE(beendet.size(), 1);
        // The next run may start.
        QVERIFY(a.lauf.starten());
        // The next run is cancelled too, so nothing is left waiting when the Geraet is destroyed.
        a.lauf.abbrechen();
    }

    // The answer is merged on a copy in a thread of its own: a cancel while that works
    // ends the run at once, and its result is dropped when it arrives.
    void cancelDuringTheMergeChangesNothing()
    {
        const QString key = neuesKonto();
        Geraet a(konto(key));
        // 3000 entries spread over 100 days, each marked changed.
        for (int i = 0; i < 3000; ++i) {
            auto t = std::make_shared<TTermin>();
            t->DatumZeit = toDateValue(QDate(2026, 5, 4).addDays(i % 100));
            t->Text = QStringLiteral("Termin %1").arg(i);
            t->changed();
            a.kalender.termine().append(t);
        }
        a.kalender.DataHasChanged();
        // A sends at most 1000 entries per run, so this takes three runs.
        while (a.unsynchronisiert() > 0)
            QCOMPARE(a.sync(), std::optional<bool>(true));

        dialoge().messages.clear();
        SyncKonto mitLog = konto(key);
        mitLog.logServer = true;
        Geraet b(mitLog);
        const QByteArray vorher = test::readAll(b.kalender.store().filePath());
        // The server log is on only so this line can be seen. The cancel is queued from the
        // receiver, so it runs after this slot returns, when the transfer is done and the merge is
        // under way.
        QObject::connect(&b.lauf, &SyncLauf::serverLogZeile, &b.lauf, [&](const QString& zeile) {
            if (zeile.startsWith(QStringLiteral("Übertragung beendet")))
                QMetaObject::invokeMethod(
                    &b.lauf, [&] { b.lauf.abbrechen(); }, Qt::QueuedConnection);
        });
        QCOMPARE(b.sync(SyncLauf::Art::Update), std::optional<bool>(false));
        QCOMPARE(b.log.last(), QStringLiteral("Synchronisation abgebrochen."));
        // The merge works in a QThread child of the run; once no thread is left, its result has
        // been produced and can only be dropped.
        QTRY_VERIFY_WITH_TIMEOUT(b.lauf.findChildren<QThread*>().isEmpty(), 60000);
        // Lets any queued result from the merge be delivered before the checks.
        QCoreApplication::processEvents();
        QVERIFY(b.kalender.termine().isEmpty());
        QCOMPARE(b.kalender.store().CurrentRev(), 0);
        QCOMPARE(test::readAll(b.kalender.store().filePath()), vorher);
        QCOMPARE(b.leds.last(), 0);
        QVERIFY(dialoge().messages.isEmpty());
    }

    void silentServiceTimesOut()
    {
        HttpAttrappe stumm;
        Geraet a(konto(QStringLiteral("K"), stumm.port()));
        // The time limit is set far below the default wait, so the silent attrappe makes the run
        // fail quickly.
        a.lauf.setZeitlimit(300);
        a.neu(QStringLiteral("Wartet"));
        QCOMPARE(a.sync(), std::optional<bool>(false));
        QCOMPARE(dialoge().messages,
                 QStringList{QStringLiteral(
                     "Verbindungsfehler (Zeitüberschreitung_Der Synchronisationsdienst hat nicht "
                     "rechtzeitig geantwortet.)")});
    }

    // A redirect is followed, but the credentials go along only to the same host.
    void redirectsKeepCredentialsAtHome_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("mitZugangsdaten");
        QTest::newRow("same host") << QStringLiteral("127.0.0.1") << true;
        // "localhost" counts as another host even though it reaches the same machine: the host
        // names are compared, not the addresses.
        QTest::newRow("other host") << QStringLiteral("localhost") << false;
    }
    void redirectsKeepCredentialsAtHome()
    {
        QFETCH(QString, host);
        QFETCH(bool, mitZugangsdaten);
        HttpAttrappe ziel(QHostAddress::Any);
        ziel.antworten = {httpAntwort(200, "[]")};
        HttpAttrappe start;
        // 307 keeps the method and body, so the target must get the same POST with the same body.
        start.antworten = {httpAntwort(307, "",
                                       "Location: http://" + host.toLatin1() + ':' +
                                           QByteArray::number(ziel.port()) + "/neu/commit.php\r\n")};
        Geraet a(konto(QStringLiteral("K"), start.port()));
        a.neu(QStringLiteral("Umgezogen"));
        // The outcome is not checked; only the two requests count here.
        a.sync();
        QCOMPARE(start.anfragen.size(), 1);
        QVERIFY(!kopfzeile(start.anfragen.first(), "Authorization").isEmpty());
        QCOMPARE(ziel.anfragen.size(), 1);
        QVERIFY(ziel.anfragen.first().startsWith("POST /neu/commit.php "));
        QCOMPARE(koerper(ziel.anfragen.first()), koerper(start.anfragen.first()));
        // Credentials go along only when the redirect stays on the host that got them.
        QCOMPARE(!kopfzeile(ziel.anfragen.first(), "Authorization").isEmpty(), mitZugangsdaten);
    }

    // HTTPS verifies the certificate always: a self-signed one is refused until it is
    // given as the account's extra certificate.
    void tlsTrustsOnlyKnownCertificates()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl is needed to make a certificate");
        QTemporaryDir tls;
        const QString zertifikat = tls.filePath(QStringLiteral("cert.pem"));
        const QString schluessel = tls.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                       schluessel, QStringLiteral("-out"), zertifikat, QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        SyncdInstance https;
        QString problem;
        // A second service instance with TLS on the same database, so the account made below is
        // known to it.
        QVERIFY2(
            https.start(m_db, problem,
                        {QStringLiteral("--tls-cert"), zertifikat, QStringLiteral("--tls-key"), schluessel}),
            qPrintable(problem));

        SyncKonto k = konto(neuesKonto(), https.port());
        k.useSSL = true;
        Geraet a(k);
        a.neu(QStringLiteral("Verschlüsselt übertragen"));
        QCOMPARE(a.sync(), std::optional<bool>(false));
        QCOMPARE(dialoge().messages,
                 QStringList{
                     QStringLiteral("Verbindungsfehler (TLS_Das Zertifikat des Dienstes ist selbst signiert "
                                    "und nicht als vertrauenswürdig eingetragen.)")});
        // The refused run sent nothing, so the entry still waits.
        QCOMPARE(a.unsynchronisiert(), 1);

        // With the certificate file given as the account's extra certificate, the same self-signed
        // certificate is accepted.
        k.zertifikatDatei = zertifikat;
        a.lauf.setKonto(k);
        QCOMPARE(a.sync(), std::optional<bool>(true));
        QCOMPARE(a.unsynchronisiert(), 0);
        https.stop();
    }

    // With the server log on, the files and lines show the exchange but never a
    // password, the credentials or the password hash.
    void logsHoldNoSecrets()
    {
        const QString key = neuesKonto();
        SyncKonto k = konto(key);
        k.logServer = true;
        Geraet a(k);
        a.neu(QStringLiteral("Protokolliert"));
        QCOMPARE(a.sync(), std::optional<bool>(true));
        // The second run is an update, which writes the response file of the update.
        QCOMPARE(a.sync(), std::optional<bool>(true));
        const QStringList dateien{QStringLiteral("commitServerRequest.txt"),
                                  QStringLiteral("commitServerresponse.txt"),
                                  QStringLiteral("updServerresponse.txt")};
        // The server-log lines, the run's log lines and the three files are joined into one
        // buffer, so each secret is searched in all of them at once.
        QByteArray alles = a.serverLog.join(u'\n').toUtf8() + a.log.join(u'\n').toUtf8();
        for (const QString& name : dateien) {
            const QByteArray inhalt = test::readAll(a.dir.filePath(name));
            QVERIFY2(!inhalt.isEmpty(), qPrintable(name));
            alles += inhalt;
        }
        // The commit request file holds the form body, starting with "data=[".
        QVERIFY(test::readAll(a.dir.filePath(dateien[0])).startsWith("data=["));
        QVERIFY(a.serverLog.contains(QStringLiteral("Antwort: HTTP 200")));
        const QByteArray pwh = SyncAnfrage::pwh(k).toLatin1();
        // Searches for the user password, the data password, the hash and the Base64 Basic
        // credentials.
        for (const QByteArray& geheim :
             {QByteArray("geheim"), kDatenpasswort.toUtf8(), pwh, QByteArray("anna:geheim").toBase64()})
            QVERIFY2(!alles.contains(geheim), geheim.constData());
    }

    // Revisions received below the highest stored one (a service that started anew)
    // stay CurrentRev through later local changes, so nothing newer is missed.
    void lowerRevisionOutlivesLocalChanges()
    {
        const QString key = neuesKonto();
        Geraet a(konto(key));
        auto alt = std::make_shared<TTermin>();
        alt->Text = QStringLiteral("Vom alten Dienst");
        // An entry from an earlier service, with revision 50 and no new revision from this service
        // yet.
        alt->Rev = 50;
        a.kalender.termine().append(alt);
        a.kalender.TermineSpeichern();
        a.neu(QStringLiteral("Neu"));
        // Before any sync, CurrentRev is the highest stored revision, 50.
        QCOMPARE(a.kalender.store().CurrentRev(), 50);
        QCOMPARE(a.sync(), std::optional<bool>(true));
        // The new service numbered the sent entries from 1, so CurrentRev drops to 1 although 50
        // is still stored.
        QCOMPARE(a.kalender.store().CurrentRev(), 1);
        a.aendern(alt, QStringLiteral("Vom alten Dienst, geändert"));
        // A local change keeps CurrentRev at 1; back at 50, the next update would ask only for
        // revisions above 50 and miss B's revision 2 below.
        QCOMPARE(a.kalender.store().CurrentRev(), 1);

        Geraet b(konto(key));
        const TerminPtr vonB = b.neu(QStringLiteral("Von Bert"));
        QCOMPARE(b.sync(), std::optional<bool>(true));
        QCOMPARE(a.sync(SyncLauf::Art::Update), std::optional<bool>(true));
        // A's update from revision 1 fetches B's entry.
        QVERIFY(a.finde(vonB->TUID));
    }

    // The proxy of the settings carries the request, with its own credentials; a port
    // that is no number stops the run before anything is sent.
    void proxyOfTheSettings()
    {
        HttpAttrappe proxy;
        // The proxy first demands credentials with 407, then answers 200.
        proxy.antworten = {httpAntwort(407, "", "Proxy-Authenticate: Basic realm=\"p\"\r\n"),
                           httpAntwort(200, "[]")};
        // Port 4711 is only the target named in the request; the proxy answers for it, so nothing
        // needs to listen there.
        SyncKonto k = konto(QStringLiteral("K"), 4711);
        k.proxyAktiv = true;
        k.proxyServer = QStringLiteral("127.0.0.1");
        k.proxyPort = QString::number(proxy.port());
        k.proxyBenutzer = QStringLiteral("pia");
        k.proxyPasswort = QStringLiteral("proxygeheim");
        Geraet a(k);
        a.neu(QStringLiteral("Über den Proxy"));
        a.sync();
        QVERIFY(!proxy.anfragen.isEmpty());
        // Through the proxy, the request line carries the full target address, not just the path.
        QVERIFY2(proxy.anfragen.last().startsWith("POST http://127.0.0.1:4711/TirOnline/K/commit.php?r=0&z="),
                 proxy.anfragen.last().left(100).constData());
        QCOMPARE(kopfzeile(proxy.anfragen.last(), "Proxy-Authorization"),
                 "Basic " + QByteArray("pia:proxygeheim").toBase64());

        dialoge().messages.clear();
        // A port that is not a number stops the run before it starts: nullopt, one message, and no
        // request sent.
        k.proxyPort = QStringLiteral("80a");
        a.lauf.setKonto(k);
        const qsizetype vorher = proxy.anfragen.size();
        QCOMPARE(a.sync(), std::nullopt);
        QCOMPARE(dialoge().messages,
                 QStringList{QStringLiteral(
                     "Synchronisation abgebrochen. Der Proxy-Port \"80a\" ist keine gültige ganze Zahl.")});
        QCOMPARE(proxy.anfragen.size(), vorher);
    }

    void missingAccountDataOpensTheSettings_data()
    {
        // Each row clears one required account field; the run must refuse to start and name the
        // missing field.
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("data password") << QStringLiteral("daten")
                                       << QStringLiteral("Synchronisation abgebrochen. Es muss ein "
                                                         "Datenverschlüsselungspasswort gesetzt sein.");
        QTest::newRow("access key") << QStringLiteral("key")
                                    << QStringLiteral(
                                           "Synchronisation abgebrochen. Es muss ein Zugriffsschlüssel "
                                           "gesetzt sein.");
        QTest::newRow("user name") << QStringLiteral("user")
                                   << QStringLiteral(
                                          "Synchronisation abgebrochen. Es muss ein Benutzername gesetzt "
                                          "sein.");
        QTest::newRow("user password")
            << QStringLiteral("password")
            << QStringLiteral("Synchronisation abgebrochen. Es muss ein Benutzerpasswort "
                              "gesetzt sein.");
        QTest::newRow("service address")
            << QStringLiteral("server")
            << QStringLiteral("Synchronisation abgebrochen. Es muss die Adresse des "
                              "Synchronisationsdienstes gesetzt sein.");
    }
    void missingAccountDataOpensTheSettings()
    {
        QFETCH(QString, feld);
        QFETCH(QString, meldung);
        SyncKonto k = konto(QStringLiteral("K"));
        if (feld == QStringLiteral("daten"))
            k.datenpasswort.clear();
        else if (feld == QStringLiteral("key"))
            k.zugriffsschluessel.clear();
        else if (feld == QStringLiteral("user"))
            k.benutzername.clear();
        else if (feld == QStringLiteral("password"))
            k.benutzerpasswort.clear();
        else
            k.server.clear();
        Geraet a(k);
        QCOMPARE(a.sync(), std::nullopt);
        QCOMPARE(dialoge().messages, QStringList{meldung});
        // The synchronisation page of the settings is opened so the field can be filled in.
        QCOMPARE(a.seiten, QStringList{SyncLauf::SeiteSynchronisation});
        // No LED change and no running run: the check happens before anything is under way.
        QVERIFY(a.leds.isEmpty());
        QVERIFY(!a.lauf.laeuft());
    }
};

QTEST_GUILESS_MAIN(TestSyncLauf)
#include "TestSyncLauf.moc"
