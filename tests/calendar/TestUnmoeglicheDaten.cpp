/*
 * Checks how the calendar handles entries whose start or end date is NaN, infinite, or outside
 * 01.01.0100 to 31.12.9999. Each data row writes a store of six sane entries plus one or two
 * impossible ones, loads it through a KalenderFixture, and asks the day assembler for days around
 * today, once with its index and once without. The impossible entries must never appear on any of
 * those days, and the sane ones must stay unaffected. unmoeglicheDaten must find exactly the
 * impossible entries, and unmoeglichesDatumText must describe each one. Further tests cover saving
 * such values unchanged, the exact range limits per entry kind, and keeping the description on one
 * line.
 */
#include "calendar/UnmoeglicheDaten.h"
#include "model/HexString.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QSet>
#include <QTest>
#include <limits>

using namespace tirsanel;

namespace {

// Reference day for every store built below; the sane entries are placed relative to it so all six
// cover it.
const QDate kHeute(2026, 3, 18); // a Wednesday
// Current time handed to the fixture, on the reference day.
const QDateTime kJetzt(kHeute, QTime(10, 0));

// Integer as decimal text, for splicing numbers into hand-built JSON.
QByteArray zahl(qint64 n)
{
    return QByteArray::number(n);
}

// Day number of a date as the store writes it: the date is converted to the calendar's date value,
// reduced to a day number, and printed as an integer.
QByteArray tag(const QDate& d)
{
    return zahl(dayNumber(toDateValue(d)));
}

// One stored entry object; `mehr` holds further members, each with a leading comma.
QByteArray objekt(int typ, const QByteArray& datum, const QString& text, const QByteArray& tuid,
                  const QByteArray& mehr = {})
{
    // The text is hex-encoded through StrToHexString. TS and Rev are fixed, so entries differ only
    // in kind, dates, text and TUID. `datum` is inserted raw, which lets callers pass literals
    // such as 1e300 or -5e18 that no QDate could produce.
    return "{\"Typ\":" + zahl(typ) + ",\"Datum\":" + datum + mehr + ",\"Termin\":\"" +
           StrToHexString(text).toLatin1() + "\",\"TUID\":\"" + tuid + "\",\"TS\":46000,\"Rev\":3}";
}

// The sane entries of every store: each falls on today.
QByteArray vernuenftigeTermine()
{
    const QByteArray heute = tag(kHeute);
    // Six entries, each built to cover today: a plain entry today, a multi-day span from two days
    // back to two ahead, a yearly entry whose anniversary is today, a series begun 30 days ago, a
    // task due today, and a day colour for today only.
    return objekt(0, heute, QStringLiteral("Zahnarzt"), "S0") + "," +
           objekt(2, tag(kHeute.addDays(-2)), QStringLiteral("Messe"), "S1",
                  ",\"DatumEnde\":" + tag(kHeute.addDays(2)) + ",\"TFcolor\":0") +
           "," + objekt(1, tag(QDate(1990, 3, 18)), QStringLiteral("Geburtstag [1990]"), "S2") + "," +
           objekt(4, tag(kHeute.addDays(-30)), QStringLiteral("Zeitung"), "S3",
                  ",\"DatumEnde\":0,\"STconfi\":0,\"STconfiN\":1,\"STException\":\"\",\"checkable\":0") +
           "," + objekt(10, heute, QStringLiteral("Steuer"), "S4", ",\"checked\":0,\"checkable\":1") + "," +
           objekt(5, heute, QStringLiteral("Farbe"), "S5", ",\"DatumEnde\":" + heute + ",\"TFcolor\":255");
}

// Already sorted, because uids() sorts too; comparisons then ignore the order the assembler
// returns entries in.
const QStringList kVernuenftig{"S0", "S1", "S2", "S3", "S4", "S5"};

// Sorted TUIDs of one day's entries, so a day can be compared with kVernuenftig regardless of
// order.
QStringList uids(const TagPtr& t)
{
    QStringList out;
    for (const TerminPtr& e : t->termine)
        out << e->TUID;
    out.sort();
    return out;
}

// Expected out-of-range sentence for one field and its printed value. The range text must match
// unmoeglichesDatumText word for word.
QString ausserhalb(const char* feld, const char* wert)
{
    return QString::fromUtf8(feld) + u' ' + QString::fromUtf8(wert) +
           QStringLiteral(" liegt außerhalb von 01.01.0100 bis 31.12.9999");
}

} // namespace

// Each private slot is a Qt test; a slot ending in `_data` supplies rows to the slot of the same
// name.
class TestUnmoeglicheDaten : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each store holds the sane entries above and entries "U1" (and "U2") with an
    // impossible date. JSON knows no NaN or infinity: for those the date is set after
    // loading (`imSpeicher`), as another reader could produce it.
    void speicherMitUnmoeglichemDatum_data()
    {
        // Raw JSON of the impossible entries, appended to the same array after the sane ones.
        QTest::addColumn<QByteArray>("unmoeglich");
        // Value assigned to DatumZeit of every entry whose TUID starts with U after loading; 0
        // means keep what was read.
        QTest::addColumn<double>("imSpeicher");
        QTest::addColumn<QDate>("nahe"); // a sane day of the entry, invalid for none
        // Expected descriptions, one per impossible entry, in store order.
        QTest::addColumn<QStringList>("befunde");

        // Zero as the imSpeicher value means no overwrite; the test only overwrites when the value
        // is nonzero.
        const double kein = 0;
        const QByteArray heute = tag(kHeute);
        // A finite but huge start. The expected text shows the printed form: 1e300 becomes 1e+300.
        QTest::newRow("1e300") << objekt(0, "1e300", QStringLiteral("Fern"), "U1") << kein << QDate()
                               << QStringList{"Termin U1 \"Fern\": " + ausserhalb("Datum", "1e+300")};
        QTest::newRow("-1e300") << objekt(3, "-1e300", QStringLiteral("Urzeit"), "U1") << kein << QDate()
                                << QStringList{"Termin U1 \"Urzeit\": " + ausserhalb("Datum", "-1e+300")};
        // One entry beyond each end of the range; both must be reported, U1 before U2 as stored.
        QTest::newRow("5e18 und -5e18") << objekt(0, "5e18", QStringLiteral("A"), "U1") + "," +
                                               objekt(0, "-5e18", QStringLiteral("B"), "U2")
                                        << kein << QDate()
                                        << QStringList{"Termin U1 \"A\": " + ausserhalb("Datum", "5e+18"),
                                                       "Termin U2 \"B\": " + ausserhalb("Datum", "-5e+18")};
        // Stored as today so the file stays valid JSON; the NaN is set after loading.
        QTest::newRow("NaN") << objekt(0, heute, QStringLiteral("Nichts"), "U1")
                             << std::numeric_limits<double>::quiet_NaN() << QDate()
                             << QStringList{QStringLiteral("Termin U1 \"Nichts\": Datum ist keine Zahl")};
        // Positive and negative infinity give the same text, as the next row shows for a task.
        QTest::newRow("unendlich") << objekt(3, heute, QStringLiteral("Immer"), "U1")
                                   << std::numeric_limits<double>::infinity() << QDate()
                                   << QStringList{QStringLiteral("Termin U1 \"Immer\": Datum ist unendlich")};
        QTest::newRow("minus unendlich")
            << objekt(10, heute, QStringLiteral("Nie"), "U1", ",\"checked\":0,\"checkable\":1")
            << -std::numeric_limits<double>::infinity() << QDate()
            << QStringList{QStringLiteral("Termin U1 \"Nie\": Datum ist unendlich")};
        // Start two days before today is sane and only the end is absurd, so nahe also checks the
        // days around that start.
        QTest::newRow("mehrtägig mit absurdem Ende")
            << objekt(2, tag(kHeute.addDays(-1)), QStringLiteral("Reise"), "U1",
                      ",\"DatumEnde\":5000000000000000000,\"TFcolor\":0")
            << kein << kHeute.addDays(-1)
            << QStringList{"Termin U1 \"Reise\": " + ausserhalb("Enddatum", "5e+18")};
        // Both ends out of range are joined in one description with "; ", start first.
        QTest::newRow("Spanne von -5e18 bis 5e18")
            << objekt(5, "-5e18", QStringLiteral("Alles"), "U1",
                      ",\"DatumEnde\":5000000000000000000,\"TFcolor\":9")
            << kein << QDate()
            << QStringList{"Termin U1 \"Alles\": " + ausserhalb("Datum", "-5e+18") + "; " +
                           ausserhalb("Enddatum", "5e+18")};
        // checkable 1 marks a limited series, so its absurd end is read and reported. See the
        // "begrenzte Serie" row in grenzen_data.
        QTest::newRow("Serie mit absurdem Ende")
            << objekt(4, tag(kHeute.addDays(-7)), QStringLiteral("Training"), "U1",
                      ",\"DatumEnde\":5000000000000000000,\"STconfi\":0,\"STconfiN\":1,\"STException\":\"\","
                      "\"checkable\":1")
            << kein << kHeute.addDays(-7)
            << QStringList{"Termin U1 \"Training\": " + ausserhalb("Enddatum", "5e+18")};
        // Added days are occurrences outside the rule, but not of a series that has none.
        QTest::newRow("Serie mit absurdem Anfang und Zusatztag")
            << objekt(4, "-1e300", QStringLiteral("Kurs"), "U1",
                      ",\"DatumEnde\":0,\"STconfi\":3007,\"STconfiN\":0,\"STException\":\"+" +
                          kHeute.toString(QStringLiteral("yyyy.MM.dd")).toLatin1() + "\",\"checkable\":0")
            << kein << QDate() << QStringList{"Termin U1 \"Kurs\": " + ausserhalb("Datum", "-1e+300")};
        // The value has no exponent, so the report prints it exactly as stored.
        QTest::newRow("jährlich im Jahr 1000000000")
            << objekt(1, "365241806118", QStringLiteral("Jubiläum [2000]"), "U1") << kein << QDate()
            << QStringList{"Termin U1 \"Jubiläum [2000]\": " + ausserhalb("Datum", "365241806118")};
        // A task due far beyond the range is reported like any other start date.
        QTest::newRow("Aufgabe fällig 1e300")
            << objekt(10, "1e300", QStringLiteral("Irgendwann"), "U1", ",\"checked\":0,\"checkable\":1")
            << kein << QDate() << QStringList{"Termin U1 \"Irgendwann\": " + ausserhalb("Datum", "1e+300")};
    }
    void speicherMitUnmoeglichemDatum()
    {
        QFETCH(QByteArray, unmoeglich);
        QFETCH(double, imSpeicher);
        QFETCH(QDate, nahe);
        QFETCH(QStringList, befunde);

        // Fresh fixture per row, starting at the fixed current time.
        test::KalenderFixture f(kJetzt);
        // The impossible entries follow the six sane ones in a single JSON array.
        test::writeAll(f.pfad(QStringLiteral("termine.dat")),
                       "\xEF\xBB\xBF[" + vernuenftigeTermine() + "," + unmoeglich + "]\r\n");
        // Loading must accept the file, keep every entry, and report nothing to the user.
        QVERIFY(f.kalender.TermineLaden());
        QCOMPARE(f.kalender.termine().size(), kVernuenftig.size() + befunde.size());
        QCOMPARE(f.gemeldet, QStringList());
        // Only the NaN and infinity rows reach this branch. Their entries were stored as today and
        // get the impossible value now.
        if (imSpeicher != 0) {
            for (const TerminPtr& t : f.kalender.termine()) {
                if (t->TUID.startsWith(u'U'))
                    t->DatumZeit = imSpeicher;
            }
        }

        // Both ways of finding a day's entries: the lookup structure and the plain walk.
        for (const bool index : {true, false}) {
            // Taken by reference in each pass, so setUseIndex switches the same assembler the
            // lookups below query.
            DayAssembler& tage = f.kalender.tage();
            tage.setUseIndex(index);
            // Today must show exactly the six sane entries, whatever the impossible ones hold.
            QCOMPARE(uids(tage.GetTag(kHeute)), kVernuenftig);
            QList<QDate> umgebung;
            // Three days either side of today and, when nahe is valid, of that sane day. That is
            // seven days each.
            for (int i = -3; i <= 3; ++i) {
                umgebung << kHeute.addDays(i);
                if (nahe.isValid())
                    umgebung << nahe.addDays(i);
            }
            for (const QDate& d : umgebung) {
                // None of these days may list U1 or U2. The failure message names the day and the
                // TUIDs found.
                const QStringList amTag = uids(tage.GetTag(d));
                QVERIFY2(!amTag.contains(QStringLiteral("U1")) && !amTag.contains(QStringLiteral("U2")),
                         qPrintable(d.toString(Qt::ISODate) + u' ' + amTag.join(u',')));
                QVERIFY(amTag.contains(QStringLiteral("S3"))); // the daily series goes on
            }
            // Asking for an impossible date itself gives an empty day.
            for (const TerminPtr& t : f.kalender.termine()) {
                // Start and end of every entry. Any value that istDarstellbar rejects, passed
                // straight to GetTag, must yield a day without entries.
                for (const double wert : {t->DatumZeit, t->DatumZeitEnde}) {
                    if (!istDarstellbar(wert))
                        QVERIFY(tage.GetTag(wert)->termine.isEmpty());
                }
            }
        }

        QStringList gefunden;
        // The finder's result, described one by one, must equal the expected list in content and
        // order.
        for (const TerminPtr& t : unmoeglicheDaten(f.kalender.termine()))
            gefunden << unmoeglichesDatumText(*t);
        QCOMPARE(gefunden, befunde);
    }

    // The store keeps such entries as they were read, unless they are changed.
    void speichernBehaeltUnmoeglicheDaten()
    {
        // Saving must write out-of-range starts unchanged. Reloading from disk must give back the
        // same three values in the same order, still all found as impossible.
        test::KalenderFixture f(kJetzt);
        test::writeAll(f.pfad(QStringLiteral("termine.dat")),
                       "\xEF\xBB\xBF[" + objekt(0, "1e300", QStringLiteral("Fern"), "U1") + "," +
                           objekt(3, "-5e18", QStringLiteral("Urzeit"), "U2") + "," +
                           objekt(1, "365241806118", QStringLiteral("Jubiläum"), "U3") + "]\r\n");
        QVERIFY(f.kalender.TermineLaden());
        // Writes the loaded list back. vonPlatte then reads a new calendar from the same folder,
        // so the values come from the file, not from memory.
        QVERIFY(f.kalender.TermineSpeichern());
        const auto neu = f.vonPlatte();
        QCOMPARE(neu->termine().size(), 3);
        QCOMPARE(neu->termine().at(0)->DatumZeit, 1e300);
        QCOMPARE(neu->termine().at(1)->DatumZeit, -5e18);
        QCOMPARE(neu->termine().at(2)->DatumZeit, 365241806118.0);
        QCOMPARE(unmoeglicheDaten(neu->termine()).size(), 3);
    }

    void grenzen_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<double>("datum");
        QTest::addColumn<double>("ende");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("moeglich");
        // Boundary values for grenzen; heute is only a sane value for rows where the end decides.
        const double erster = -657434;  // 01.01.0100
        const double letzter = 2958465; // 31.12.9999
        const double heute = 46099;
        QTest::newRow("erster Tag") << 0 << erster << 0.0 << false << true;
        // Before 1899 the fraction is the time of day of the day towards zero.
        QTest::newRow("erster Tag 12:00") << 0 << erster - 0.5 << 0.0 << false << true;
        // One day before the first day is out of range, here for a kind-3 entry.
        QTest::newRow("Tag davor") << 3 << erster - 1 << 0.0 << false << false;
        // A fraction of .999 still falls on the last day.
        QTest::newRow("letzter Tag 23:59") << 0 << letzter + 0.999 << 0.0 << false << true;
        // A checkable task due one day past the limit.
        QTest::newRow("Tag danach") << 10 << letzter + 1 << 0.0 << true << false;
        // A task without checkable is still checked for its start.
        QTest::newRow("Aufgabe ohne Fälligkeit") << 10 << 1e300 << 0.0 << false << false;
        // The widest possible span, exactly from the first to the last day, is allowed.
        QTest::newRow("Spanne über alle Tage") << 2 << erster << letzter << false << true;
        // For a day colour the end is read, so an end one day past the limit makes it impossible.
        QTest::newRow("Tagesfarbe bis ins Jahr 10000") << 5 << heute << letzter + 1 << false << false;
        // An end before the start is not this check's business; only representability counts.
        QTest::newRow("Ende vor dem Anfang") << 2 << heute << heute - 5 << false << true;
        // An unlimited series never reads its end.
        QTest::newRow("unbegrenzte Serie") << 4 << heute << letzter + 1 << false << true;
        // The same series as above, now checkable, is limited and its end counts.
        QTest::newRow("begrenzte Serie") << 4 << heute << letzter + 1 << true << false;
        // A plain entry ignores DatumZeitEnde, even at -1e300.
        QTest::newRow("Ende zählt nicht beim Termin") << 0 << heute << -1e300 << false << true;
    }
    void grenzen()
    {
        QFETCH(int, typ);
        QFETCH(double, datum);
        QFETCH(double, ende);
        QFETCH(bool, checkable);
        QFETCH(bool, moeglich);
        // Built directly, without the store, so only kind, start, end and checkable decide. The
        // finder and the text must agree: the entry is reported exactly when the description is
        // nonempty.
        auto t = std::make_shared<TTermin>();
        t->Typ = static_cast<quint8>(typ);
        t->DatumZeit = datum;
        t->DatumZeitEnde = ende;
        t->checkable = checkable;
        QCOMPARE(unmoeglicheDaten({t}).isEmpty(), moeglich);
        QCOMPARE(unmoeglichesDatumText(*t).isEmpty(), moeglich);
    }

    // The CRLF in the text becomes two spaces in the description, so the report stays on one line.
    void beschreibungBleibtEinzeilig()
    {
        TerminPtr t = test::eintrag(TerminTyp::Termin, kHeute, QStringLiteral("Zeile 1\r\nZeile 2"));
        t->TUID = QStringLiteral("Ab3dE6fG");
        t->DatumZeit = 1e300;
        QCOMPARE(unmoeglichesDatumText(*t),
                 "Termin Ab3dE6fG \"Zeile 1  Zeile 2\": " + ausserhalb("Datum", "1e+300"));
    }
};

QTEST_GUILESS_MAIN(TestUnmoeglicheDaten)
#include "TestUnmoeglicheDaten.moc"
