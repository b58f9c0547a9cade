/*
 * Exercises SyncMerge without a network: the merge rule einfuegen, the whole UpdateDB step that
 * turns a service answer into a report, the readability check lesbar and entschluesseln. Small
 * helpers build entry lists from "tuid:rev" strings, encode them with antwort into the protected
 * JSON array a service would send, and turn results back into "tuid:rev" strings for comparison.
 * linearEinfuegen is a plain reference version of the merge rule, and the hashed
 * SyncMerge::einfuegen is compared against it on random lists. The UpdateDB tests check the
 * returned Bericht (result code, merged entries, log lines, highest revision, conflict messages,
 * names read with a previous password) and check that the list passed in stays unaltered.
 */
#include "model/KCrypt.h"
#include "model/TerminJson.h"
#include "platform/Clock.h"
#include "sync/SyncMerge.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace tirsanel;

namespace {

// Used both to encrypt answers in antwort and to read them in UpdateDB; tests that need a mismatch
// pass another password explicitly.
const QString kPasswort = QStringLiteral("Daten-Passwort");

// Without a text the entry gets "tuid Rev n", e.g. eintrag("b", 2) has the text "b Rev 2";
// changeOfThePassword relies on this form to prove every text decrypted correctly.
TerminPtr eintrag(const QString& tuid, qint32 rev, const QString& text = {})
{
    auto t = std::make_shared<TTermin>();
    t->TUID = tuid;
    t->Rev = rev;
    t->Text = text.isEmpty() ? tuid + QStringLiteral(" Rev ") + QString::number(rev) : text;
    return t;
}

// "a:1 b:2" -> entries a (Rev 1), b (Rev 2).
TerminListe liste(const QString& text)
{
    TerminListe l;
    // Each space-separated part is split at ':' into identity and revision; ":1" yields an empty
    // identity with Rev 1, and SkipEmptyParts lets "" give an empty list.
    for (const QString& teil : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList p = teil.split(u':');
        l << eintrag(p[0], p[1].toInt());
    }
    return l;
}

// Writes a list back in the same "tuid:rev" form, so results compare directly with the strings of
// the data rows.
QString beschreibung(const TerminListe& l)
{
    QStringList teile;
    for (const TerminPtr& t : l)
        teile << t->TUID + u':' + QString::number(t->Rev);
    return teile.join(u' ');
}

// The rule as written: a search from the start of the list for every received entry.
void linearEinfuegen(TerminListe& l, const TerminListe& empfangen)
{
    // Only the first stored entry with the same TUID is examined: a higher Rev removes it and
    // appends the received one, an equal or lower Rev is dropped, and no match appends. Trace "x:1
    // y:1 x:1" with "x:2 x:3": x:2 replaces the first x:1, giving "y:1 x:1 x:2"; x:3 then finds
    // the remaining x:1, giving "y:1 x:2 x:3".
    for (const TerminPtr& e : empfangen) {
        const auto it =
            std::find_if(l.begin(), l.end(), [&](const TerminPtr& t) { return t->TUID == e->TUID; });
        if (it == l.end()) {
            l.append(e);
        } else if (e->Rev > (*it)->Rev) {
            l.erase(it);
            l.append(e);
        }
    }
}

// A service answer: the entries in protected form.
QByteArray antwort(const TerminListe& l, const QString& passwort = kPasswort)
{
    // The helpers below cut this array at its first and last byte, so they rely on it starting
    // with '[' and ending with ']'.
    return TermineToJSONArray(l, true, passwort);
}

// The store's writer knows no del 17: the service adds it to the entry it sends back.
QByteArray abgelehnt(const TerminPtr& t)
{
    // Dropping the first and last byte leaves the one object; dropping one more removes its
    // closing brace, so the del field can be added before a new one.
    QByteArray objekt = antwort({t}).mid(1).chopped(1);
    objekt.chop(1);
    return objekt + ",\"del\":17}";
}

// Collects the texts in list order, to check what UpdateDB decrypted and where it placed each
// entry.
QStringList texte(const TerminListe& l)
{
    QStringList out;
    for (const TerminPtr& t : l)
        out << t->Text;
    return out;
}

} // namespace

// UpdateDB without a network: the merge rule, the readable texts, the rejected changes
// and the answers that must change nothing.
class TestSyncMerge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the stored list, the received list and the expected result as "tuid:rev"
    // strings. Identities match only when exactly equal, so case, non-ASCII characters, length and
    // the empty identity change nothing about the rule.
    void mergeRule_data()
    {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QString>("empfangen");
        QTest::addColumn<QString>("ergebnis");
        QTest::newRow("higher Rev replaces and moves to the end")
            << QStringLiteral("a:1 b:1 c:1") << QStringLiteral("b:2") << QStringLiteral("a:1 c:1 b:2");
        QTest::newRow("not yet synchronised is replaced")
            << QStringLiteral("a:1 b:0") << QStringLiteral("b:5") << QStringLiteral("a:1 b:5");
        QTest::newRow("equal Rev is dropped")
            << QStringLiteral("a:1 b:3") << QStringLiteral("b:3") << QStringLiteral("a:1 b:3");
        QTest::newRow("lower Rev is dropped")
            << QStringLiteral("a:1 b:5") << QStringLiteral("b:3") << QStringLiteral("a:1 b:5");
        QTest::newRow("new is appended")
            << QStringLiteral("a:1") << QStringLiteral("c:4 b:2") << QStringLiteral("a:1 c:4 b:2");
        // a:5 replaces a:1, a:4 is lower than a:5 and dropped, and a:6 replaces a:5, so one entry
        // remains.
        QTest::newRow("received twice")
            << QStringLiteral("a:1") << QStringLiteral("a:5 a:4 a:6") << QStringLiteral("a:6");
        // Each received x replaces only the first stored x, so the two stored copies are used up
        // in order.
        QTest::newRow("stored twice: first one first")
            << QStringLiteral("x:1 y:1 x:1") << QStringLiteral("x:2 x:3") << QStringLiteral("y:1 x:2 x:3");
        QTest::newRow("identities differ in case")
            << QStringLiteral("abc:1") << QStringLiteral("ABC:1") << QStringLiteral("abc:1 ABC:1");
        QTest::newRow("empty list") << QStringLiteral("") << QStringLiteral("a:1 b:1")
                                    << QStringLiteral("a:1 b:1");
        QTest::newRow("identities beyond ASCII")
            << QStringLiteral("d1:1 ä1:1") << QStringLiteral("ä1:2 d1:1") << QStringLiteral("d1:1 ä1:2");
        QTest::newRow("identities longer than eight")
            << QStringLiteral("123456789:1 12345678:1") << QStringLiteral("123456789:5")
            << QStringLiteral("12345678:1 123456789:5");
        QTest::newRow("empty identity")
            << QStringLiteral(":1 a:1") << QStringLiteral(":2") << QStringLiteral("a:1 :2");
    }
    void mergeRule()
    {
        QFETCH(QString, gespeichert);
        QFETCH(QString, empfangen);
        QFETCH(QString, ergebnis);
        TerminListe l = liste(gespeichert);
        SyncMerge::einfuegen(l, liste(empfangen));
        QCOMPARE(beschreibung(l), ergebnis);
    }

    // Lists with many repeated identities, merged by the hash and by the search from the
    // start, give the same entries in the same order.
    void hashGivesTheResultOfTheSearch_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("identitaeten");
        // Fixed seeds make the random lists the same on every run; with 5 identities over 400
        // entries almost every one repeats, with 5000 most are distinct.
        QTest::newRow("few identities, many repeats") << 1u << 5;
        QTest::newRow("some repeats") << 2u << 60;
        QTest::newRow("mostly distinct") << 3u << 5000;
        QTest::newRow("identities of every kind") << 4u << 30;
    }
    void hashGivesTheResultOfTheSearch()
    {
        QFETCH(quint32, seed);
        QFETCH(int, identitaeten);
        // gespeichert is drawn before empfangen from this one generator, so both lists depend on
        // the seed and on that order.
        QRandomGenerator zufall(seed);
        // Besides the usual ones: identities with umlauts, longer ones, empty ones.
        const QStringList anhang{QString(), QStringLiteral("ü"), QStringLiteral("123456789")};
        const auto zufallsliste = [&](int n) {
            TerminListe l;
            for (int i = 0; i < n; ++i) {
                // bounded(n) yields 0 to n-1; 0 becomes the empty identity.
                const int id = zufall.bounded(identitaeten);
                QString tuid = id == 0 ? QString() : QString::number(id);
                // The suffix is chosen by id % 3: id 7 gives 7 % 3 = 1 and "7ü", id 5 gives
                // "5123456789", id 3 stays "3", and id 0 stays empty.
                if (seed == 4)
                    tuid += anhang.at(id % anhang.size());
                // Revisions run from -1 to 7, so equal, lower and negative revisions all occur.
                l << eintrag(tuid, zufall.bounded(-1, 8));
            }
            return l;
        };
        const TerminListe gespeichert = zufallsliste(400);
        const TerminListe empfangen = zufallsliste(300);
        // Both copies share the same entry pointers, so the loop below checks that each place
        // holds the very object the search placed there, not only equal fields.
        TerminListe erwartet = gespeichert;
        linearEinfuegen(erwartet, empfangen);
        TerminListe l = gespeichert;
        SyncMerge::einfuegen(l, empfangen);
        QCOMPARE(l.size(), erwartet.size());
        for (qsizetype i = 0; i < l.size(); ++i)
            QVERIFY2(l[i] == erwartet[i], qPrintable(QStringLiteral("Platz %1").arg(i)));
    }

    void receivedTextsAreReadableAndLogged()
    {
        auto neu = eintrag(QStringLiteral("neu00001"), 7, QStringLiteral("Zahnarzt 10:30 – Dr. Müller"));
        neu->Links = QStringLiteral("https://example.org/praxis");
        neu->Typ = TerminTyp::Aufgabe;
        neu->Liste = QStringLiteral("Gesundheit");
        auto geaendert = eintrag(QStringLiteral("alt00001"), 4, QStringLiteral("Chor (verschoben)"));
        const TerminListe vorher{eintrag(QStringLiteral("alt00001"), 2, QStringLiteral("Chor"))};

        // The stored list holds alt00001 at Rev 2; the new entry (Rev 7) is appended, and alt00001
        // at Rev 4 replaces the old one and moves behind it. That gives the order of texts, one
        // log line per entry and a closing line with 7, the highest revision received.
        const SyncMerge::Bericht b = SyncMerge::UpdateDB(vorher, antwort({neu, geaendert}), kPasswort);
        QCOMPARE(b.ergebnis, SyncMerge::Ergebnis::Ok);
        QCOMPARE(texte(b.termine), (QStringList{QStringLiteral("Zahnarzt 10:30 – Dr. Müller"),
                                                QStringLiteral("Chor (verschoben)")}));
        QCOMPARE(b.termine[0]->Links, neu->Links);
        QCOMPARE(b.termine[0]->Liste, neu->Liste);
        QCOMPARE(b.logZeilen, (QStringList{QStringLiteral("Termin [Zahnarzt 10:30 – Dr. Müller] hinzugefügt"),
                                           QStringLiteral("Termin [Chor (verschoben)] aktualisiert"),
                                           QStringLiteral("Aktueller Stand: Rev. 7")}));
        QCOMPARE(b.hoechsteRev, 7);
        QCOMPARE(vorher.first()->Text, QStringLiteral("Chor")); // the given list is left alone
    }

    // The service's counter restarted: CurrentRev follows the received revisions down.
    void lowRevisionsLowerTheCurrentRev()
    {
        const TerminListe vorher{eintrag(QStringLiteral("alt"), 90)};
        const SyncMerge::Bericht b = SyncMerge::UpdateDB(
            vorher, antwort({eintrag(QStringLiteral("n1"), 2), eintrag(QStringLiteral("n2"), 3)}), kPasswort);
        // 3 although the stored entry has Rev 90: the highest revision is taken from the received
        // entries only, two of them here.
        QCOMPARE(b.hoechsteRev, 3);
        QCOMPARE(b.empfangen, 2);
    }

    void emptyAnswersChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("daten");
        // Rows expected to count as nothing received: no bytes, two bytes, an empty array, and an
        // empty array behind four leading bytes; five leading characters in
        // answersThatCannotBeTaken give KeinJson instead.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("two characters") << QByteArray("ab");
        QTest::newRow("empty list") << QByteArray("[]");
        QTest::newRow("four characters before it") << QByteArray("\xEF\xBB\xBF\n[]");
    }
    void emptyAnswersChangeNothing()
    {
        QFETCH(QByteArray, daten);
        const TerminListe vorher{eintrag(QStringLiteral("a"), 3)};
        const SyncMerge::Bericht b = SyncMerge::UpdateDB(vorher, daten, kPasswort);
        QCOMPARE(b.ergebnis, SyncMerge::Ergebnis::Ok);
        // Nothing received means the report marks the list unchanged and writes no log line.
        QVERIFY(!b.listeGeaendert());
        QVERIFY(b.logZeilen.isEmpty());
    }

    void answersThatCannotBeTaken_data()
    {
        QTest::addColumn<QByteArray>("daten");
        QTest::addColumn<SyncMerge::Ergebnis>("ergebnis");
        // One protected entry object without brackets, reused to build broken arrays.
        const QByteArray eintragText = antwort({eintrag(QStringLiteral("a"), 1)}).mid(1).chopped(1);
        // Text that is not a JSON array gives KeinJson; an array whose elements are not all entry
        // objects gives Verarbeitungsfehler.
        QTest::newRow("HTML page") << QByteArray("<!DOCTYPE html><html><body>Anmelden</body></html>")
                                   << SyncMerge::Ergebnis::KeinJson;
        QTest::newRow("cut off") << QByteArray("[" + eintragText + ",{\"TUID\":\"b\",\"Rev\":")
                                 << SyncMerge::Ergebnis::KeinJson;
        QTest::newRow("five characters before it")
            << QByteArray("12345[" + eintragText + "]") << SyncMerge::Ergebnis::KeinJson;
        QTest::newRow("an object") << QByteArray("{\"TUID\":\"a\"}") << SyncMerge::Ergebnis::KeinJson;
        QTest::newRow("numbers in the list")
            << QByteArray("[1,2]") << SyncMerge::Ergebnis::Verarbeitungsfehler;
        QTest::newRow("an entry and a number")
            << QByteArray("[" + eintragText + ",17]") << SyncMerge::Ergebnis::Verarbeitungsfehler;
    }
    void answersThatCannotBeTaken()
    {
        QFETCH(QByteArray, daten);
        QFETCH(SyncMerge::Ergebnis, ergebnis);
        // The stored list has an entry, yet termine must be empty: on these results the report
        // carries no list at all.
        const SyncMerge::Bericht b = SyncMerge::UpdateDB({eintrag(QStringLiteral("a"), 0)}, daten, kPasswort);
        QCOMPARE(b.ergebnis, ergebnis);
        QVERIFY(b.termine.isEmpty());
        QVERIFY(b.logZeilen.isEmpty());
    }

    // One text that does not decrypt stops the whole merge: nothing is replaced by a
    // text of random characters.
    void wrongPasswordTakesNothing()
    {
        // Short texts may still decrypt to readable characters under a wrong password, as noted in
        // changeOfThePassword; a text this long leaves that little room, so the result rests on
        // the password alone.
        const QString lang = QStringLiteral("Jahreshauptversammlung des Sportvereins im Gemeindehaus, "
                                            "bitte Unterlagen und Vereinsausweis mitbringen. ")
                                 .repeated(3);
        TerminListe vom_dienst{eintrag(QStringLiteral("a"), 5, lang), eintrag(QStringLiteral("b"), 6, lang)};
        const TerminListe vorher{eintrag(QStringLiteral("a"), 1, QStringLiteral("alt"))};
        const SyncMerge::Bericht b =
            SyncMerge::UpdateDB(vorher, antwort(vom_dienst, QStringLiteral("anderes")), kPasswort);
        QCOMPARE(b.ergebnis, SyncMerge::Ergebnis::FalschesPasswort);
        QVERIFY(b.termine.isEmpty());
        QCOMPARE(vorher.first()->Text, QStringLiteral("alt"));
    }

    // While the data password changes the service holds texts under either password:
    // both are read, and those read only with the previous one are named; a whole update
    // from revision 0 brings entries cleaned up here back as deletions only.
    void changeOfThePassword_data()
    {
        QTest::addColumn<QString>("hier"); // local list "tuid:rev"
        QTest::addColumn<QString>("neu");  // received under the current password
        QTest::addColumn<QString>("alt");  // received under the previous one
        QTest::addColumn<int>("entferntBis");
        QTest::addColumn<QString>("ergebnis"); // "tuid:rev" with "!" for a deletion
        QTest::addColumn<QStringList>("vorherig");
        // b is readable only with the previous password, so it is the one name reported.
        QTest::newRow("both passwords") << ""
                                        << "a:1"
                                        << "b:2" << -1 << "a:1 b:2" << QStringList{"b"};
        QTest::newRow("only the current") << ""
                                          << "a:1 b:2"
                                          << "" << -1 << "a:1 b:2" << QStringList{};
        // With entferntBis 3, a:1 and c:3 are not held here and have Rev at most 3, so they come
        // back marked deleted; b:2 has an equal Rev and stays; c was read with the previous
        // password and is named.
        QTest::newRow("cleaned up here") << "b:2"
                                         << "a:1 b:2"
                                         << "c:3" << 3 << "b:2 a:1! c:3!" << QStringList{"c"};
        // b:4 lies above entferntBis 3 and is added as an ordinary entry.
        QTest::newRow("new since") << "a:1"
                                   << "a:1 b:4"
                                   << "" << 3 << "a:1 b:4" << QStringList{};
        QTest::newRow("not a whole update") << ""
                                            << "a:1"
                                            << "" << -1 << "a:1" << QStringList{};
    }

    void changeOfThePassword()
    {
        QFETCH(QString, hier);
        QFETCH(QString, neu);
        QFETCH(QString, alt);
        QFETCH(int, entferntBis);
        QFETCH(QString, ergebnis);
        QFETCH(QStringList, vorherig);
        const QString vorher = QStringLiteral("Vorheriges-Passwort");
        SyncMerge::Optionen optionen;
        optionen.vorherigesPasswort = vorher;
        optionen.entferntBis = entferntBis;
        // Short texts under the other password may still decrypt to readable characters;
        // fresh salts every round show that the right password wins all the same.
        for (int runde = 0; runde < 50; ++runde) {
            QByteArray daten = antwort(liste(neu));
            if (!alt.isEmpty())
                daten = daten.chopped(1) + (neu.isEmpty() ? "" : ",") + antwort(liste(alt), vorher).mid(1);
            const SyncMerge::Bericht b = SyncMerge::UpdateDB(liste(hier), daten, kPasswort, optionen);
            QCOMPARE(b.ergebnis, SyncMerge::Ergebnis::Ok);
            QStringList teile;
            for (const TerminPtr& t : b.termine) {
                teile << t->TUID + u':' + QString::number(t->Rev) +
                             (t->del == 1 ? QStringLiteral("!") : QString());
                // Every text must equal the default text from eintrag, so any entry read with the
                // wrong password would show here.
                QCOMPARE(t->Text, t->TUID + QStringLiteral(" Rev ") + QString::number(t->Rev));
            }
            QCOMPARE(teile.join(u' '), ergebnis);
            QStringList genannt(b.mitVorherigemPasswort.cbegin(), b.mitVorherigemPasswort.cend());
            // Sorted so the comparison does not depend on the order in which the report holds the
            // names.
            genannt.sort();
            QCOMPARE(genannt, vorherig);
        }
    }

    void readableTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("lesbar");
        // Tabs and CR/LF are accepted while other control characters are not; a lone surrogate of
        // either kind fails while a complete pair passes; private-use, non-character and
        // unassigned code points fail; the empty text passes.
        QTest::newRow("typed text") << QStringLiteral("Zahnarzt 10:30 – Dr. Müller, Straße 5") << true;
        QTest::newRow("line breaks and tabs") << QStringLiteral("a\tb\r\nc") << true;
        QTest::newRow("other scripts") << QStringLiteral("会议 Встреча اجتماع") << true;
        QTest::newRow("emoji as a pair") << QString::fromUtf8("Party \xF0\x9F\x8E\x89") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("high surrogate alone") << QString(QChar(0xD83C)) + u'x' << false;
        QTest::newRow("low surrogate alone") << QString(QChar(0xDF89)) << false;
        QTest::newRow("control character") << QStringLiteral("a\x01") << false;
        QTest::newRow("private use") << QString(QChar(0xE123)) << false;
        QTest::newRow("non-character") << QString(QChar(0xFFFF)) << false;
        QTest::newRow("unassigned") << QString(QChar(0x0378)) << false;
    }
    void readableTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, lesbar);
        QCOMPARE(SyncMerge::lesbar(text), lesbar);
    }

    void tooShortToBeProtected()
    {
        TTermin t;
        t.Text = QStringLiteral("kurz");
        // "kurz" is too short to be protected text: the call fails and leaves the text as it was.
        QVERIFY(!SyncMerge::entschluesseln(t, kPasswort));
        QCOMPARE(t.Text, QStringLiteral("kurz"));
        // An encrypted empty string is long enough to be taken and decrypts back to empty; value()
        // unwraps KEncrypt's result.
        t.Text = KEncrypt(QString(), kPasswort).value();
        QVERIFY(SyncMerge::entschluesseln(t, kPasswort));
        QCOMPARE(t.Text, QString());
    }

    // A rejected change: the service's version takes the identity, the local one is
    // kept beside it as a new entry that the next commit sends.
    void rejectedChangeIsKept()
    {
        // The merge in this test runs under the fixed clock held by uhr.
        ScopedManualClock uhr(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        auto lokal = eintrag(QStringLiteral("geteilt1"), 0, QStringLiteral("Meine Fassung"));
        // Set so the test can check that the copy carries the local entry's k.
        lokal->k = 3;
        const TerminListe vorher{eintrag(QStringLiteral("anderer"), 2), lokal};
        // The service's version at Rev 2, then the local version marked by abgelehnt, spliced into
        // one array.
        const QByteArray daten =
            antwort({eintrag(QStringLiteral("geteilt1"), 2, QStringLiteral("Andere Fassung"))}).chopped(1) +
            ',' + abgelehnt(eintrag(QStringLiteral("geteilt1"), 0, QStringLiteral("Meine Fassung"))) + ']';

        const SyncMerge::Bericht b = SyncMerge::UpdateDB(vorher, daten, kPasswort);
        QCOMPARE(b.ergebnis, SyncMerge::Ergebnis::Ok);
        // anderer is untouched, geteilt1 is replaced by the service's Rev 2 and moves to the end,
        // and the local text follows as a separate copy.
        QCOMPARE(texte(b.termine),
                 (QStringList{QStringLiteral("anderer Rev 2"), QStringLiteral("Andere Fassung"),
                              QStringLiteral("Meine Fassung")}));
        const TTermin& kopie = *b.termine.last();
        QVERIFY(kopie.TUID != QStringLiteral("geteilt1"));
        // The copy gets a fresh eight-character identity and Rev 0, so it counts as not yet
        // synchronised.
        QCOMPARE(kopie.TUID.size(), 8);
        QCOMPARE(kopie.Rev, 0);
        QCOMPARE(kopie.k, 3);
        QCOMPARE(b.konfliktMeldungen,
                 QStringList{QStringLiteral(
                     "Konflikt bei der Synchronisierung: Ihr geänderter Termin [Meine Fassung] wurde "
                     "zwischenzeitlich schon von einem anderen Teilnehmer geändert und konnte nicht in die "
                     "Datenbank eingetragen werden. Ihre Fassung bleibt als eigener, noch nicht "
                     "synchronisierter Termin erhalten.")});
        // The identity that lost the conflict still appears in the report's tuids.
        QVERIFY(b.tuids.contains(QStringLiteral("geteilt1")));
    }

    // A deletion that lost against a change: the changed version comes back, no
    // deleted copy is kept.
    void rejectedDeletionBringsTheChangeBack()
    {
        auto lokal = eintrag(QStringLiteral("geteilt1"), 0, QStringLiteral("Chor"));
        lokal->del = 1;
        // Same splice as in rejectedChangeIsKept, but the local version was a deletion: only the
        // service's changed entry must remain, not deleted, with one conflict message naming the
        // deleted entry.
        const QByteArray daten =
            antwort({eintrag(QStringLiteral("geteilt1"), 4, QStringLiteral("Chor, neuer Raum"))}).chopped(1) +
            ',' + abgelehnt(eintrag(QStringLiteral("geteilt1"), 0, QStringLiteral("Chor"))) + ']';
        const SyncMerge::Bericht b = SyncMerge::UpdateDB({lokal}, daten, kPasswort);
        QCOMPARE(texte(b.termine), QStringList{QStringLiteral("Chor, neuer Raum")});
        QCOMPARE(b.termine.first()->del, 0);
        QCOMPARE(b.konfliktMeldungen.size(), 1);
        QVERIFY(b.konfliktMeldungen.first().contains(QStringLiteral("Ihr gelöschter Termin [Chor]")));
    }
};

// Builds main with a QCoreApplication and no GUI; the moc include supplies the Q_OBJECT code for
// the class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSyncMerge)
#include "TestSyncMerge.moc"
