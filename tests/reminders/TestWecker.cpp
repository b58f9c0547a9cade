// The alarm: which appointments ring when, checked by moving the clock through a day.
#include "reminders/Wecker.h"
#include "storage/Einstellungen.h"
#include "support/KalenderFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

namespace {

// The same fixed day as the notice tests; every moment and day offset in the tables is relative to
// it.
const QDate kHeute(2026, 3, 11);

// "+1 00:10:20" is tomorrow, "-1 23:50:00" yesterday, "09:45:00" today.
QDateTime zeitpunkt(const QString& text)
{
    // Without a sign, the whole text is the time and the day stays today.
    int tage = 0;
    QString zeit = text;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        // The first space-separated part is the signed day offset, so "+1" gives tomorrow and "-1"
        // yesterday; the rest is the time.
        tage = text.section(u' ', 0, 0).toInt();
        zeit = text.section(u' ', 1);
    }
    // The time must include seconds; "HH:mm" alone does not match this format.
    return QDateTime(kHeute.addDays(tage), QTime::fromString(zeit, QStringLiteral("HH:mm:ss")));
}

// An entry as the table writes it: "kind day-offset HH:mm category text", optionally
// followed by "@HH:mm:ss" when it is created only at that moment of today.
struct Zeile
{
    // The entry as built from the line, before it is added to any calendar.
    TerminPtr termin;
    QDateTime angelegt; // invalid: there from the start
};

// Example: "0 0 10:00 0 Besprechung @09:50:00" sets angelegt to today 09:50:00 and leaves "0 0
// 10:00 0 Besprechung". Its parts are kind 0, offset 0 days, time 10:00, category 0 and the text.
Zeile zeileLesen(const QString& text)
{
    QString rest = text;
    QDateTime angelegt;
    // The creation moment is cut off first so that it does not end up in the text.
    if (const qsizetype at = rest.indexOf(QStringLiteral(" @")); at >= 0) {
        angelegt = zeitpunkt(rest.mid(at + 2));
        rest.truncate(at);
    }
    const QStringList teile = rest.split(u' ');
    const quint8 typ = quint8(teile.at(0).toInt());
    const QDate tag = kHeute.addDays(teile.at(1).toInt());
    // Everything from the fifth part on is the text, rejoined with spaces so that texts may
    // contain spaces. A line that ends in a space after the category, as "0 0 10:00 0 ", gives an
    // empty text.
    auto t = test::eintrag(typ, tag, teile.mid(4).join(u' '),
                           QTime::fromString(teile.at(2), QStringLiteral("HH:mm")));
    t->k = teile.at(3).toInt();
    if (typ == TerminTyp::Aufgabe)
        t->checkable = true; // a task with a due day
    // Multi-day entries and day colours end the next day, so they span two days.
    if (typ == TerminTyp::Mehrtaegig || typ == TerminTyp::Tagesfarbe)
        t->DatumZeitEnde = toDateValue(tag.addDays(1));
    if (typ == TerminTyp::Serie) {
        // The series starts seven days earlier at the same time of day, so with STconfi 0 and an
        // interval of 1 it also recurs on the given day. The line "4 1 00:05" therefore recurs
        // tomorrow.
        t->DatumZeit = toDateValue(tag.addDays(-7), timeOf(t->DatumZeit)); // daily since last week
        t->STconfi = 0;
        t->STconfiNumber = 1;
    }
    return {t, angelegt};
}

// Options as "lead=30 exact=0 N=0 R=0 G=0 B=0 Y=0 ST=0".
Einstellungen optionen(const QStringList& werte)
{
    // Starts from the defaults of Einstellungen and changes only the named fields. The tables rely
    // on those defaults having a 15-minute lead and the exact ring switched on.
    Einstellungen e;
    for (const QString& w : werte) {
        const QString name = w.section(u'=', 0, 0);
        const int wert = w.section(u'=', 1).toInt();
        // Each value is the text after '='. An unrecognised name stops the run through qFatal, so
        // a misspelt option cannot pass unnoticed.
        if (name == QLatin1String("lead"))
            e.WeckerMinuten = wert;
        else if (name == QLatin1String("exact"))
            e.WeckerZumGenauenTermin = wert;
        else if (name == QLatin1String("N"))
            e.WeckerShowN = wert;
        else if (name == QLatin1String("R"))
            e.WeckerShowR = wert;
        else if (name == QLatin1String("G"))
            e.WeckerShowG = wert;
        else if (name == QLatin1String("ST"))
            e.WeckerShowST = wert;
        else
            qFatal("unknown option %s", qPrintable(name));
    }
    return e;
}

// Formats a ring as "when kind message", with "*" after the kind for a late ring. The message
// comes from Wecker::meldung, which for a late ring also names the due minute.
QString klingelText(const QString& wann, const WeckerKlingeln& k)
{
    // Any kind other than the lead warning and the exact ring is written as S, which the
    // later-reminder test expects.
    const char* art = k.art == WeckerArt::Vorwarnung ? "V" : k.art == WeckerArt::Genau ? "G" : "S";
    return wann + u' ' + QLatin1String(art) + (k.verspaetet ? QStringLiteral("*") : QString()) + u' ' +
           Wecker::meldung(k);
}

} // namespace

class TestWecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each check moves the clock to its moment and runs the alarm's check, as the timer
    // does; entries created later appear (and the list is rebuilt) when the clock passes
    // their moment. A ring reads "when kind item", the kind V for the lead minute, G for
    // the appointment's own minute, with "*" when it comes late (and then its message
    // says when it was due).
    void ringsAtItsMinutes_data()
    {
        // termine holds lines in zeileLesen's form, werte the options for optionen, and
        // eingeschaltet the moment the alarm is built; pruefungen are the check moments in order
        // and erwartet the rings.
        QTest::addColumn<QStringList>("termine");
        QTest::addColumn<QStringList>("werte");
        QTest::addColumn<QString>("eingeschaltet");
        QTest::addColumn<QStringList>("pruefungen");
        QTest::addColumn<QStringList>("erwartet");

        const QStringList zahnarzt{"0 0 10:00 0 Zahnarzt"};
        // With the default 15-minute lead, 10:00 - 15 gives 09:45, and 09:44:59 is too early.
        // 09:45:58 and 10:00:57 fall in minutes that already rang, and 10:01:56 is past both.
        QTest::newRow("10:00 with 15 minutes lead, the same minute twice")
            << zahnarzt << QStringList() << "08:00:00"
            << QStringList{"09:44:59", "09:45:00", "09:45:58", "09:59:59", "10:00:00", "10:00:57", "10:01:56"}
            << QStringList{"09:45:00 V 10:00:00 Zahnarzt", "10:00:00 G 10:00:00 Zahnarzt"};
        // exact=0 drops the ring at the appointment's own minute.
        QTest::newRow("without the exact option only the lead")
            << zahnarzt << QStringList{"exact=0"} << "08:00:00" << QStringList{"09:45:30", "10:00:30"}
            << QStringList{"09:45:30 V 10:00:00 Zahnarzt"};
        // 10:00 minus 90 minutes gives the lead minute 08:30; 08:29:59 is one second short of it.
        QTest::newRow("lead of 90 minutes")
            << zahnarzt << QStringList{"lead=90"} << "08:00:00"
            << QStringList{"08:29:59", "08:30:10", "10:00:10"}
            << QStringList{"08:30:10 V 10:00:00 Zahnarzt", "10:00:10 G 10:00:00 Zahnarzt"};
        // An entry at 00:00, today's or tomorrow's, counts as having no time. It stays silent
        // across both lead minutes and both midnights.
        QTest::newRow("00:00 never rings")
            << QStringList{"0 0 00:00 0 Mitternacht", "0 1 00:00 0 Morgen Mitternacht"} << QStringList()
            << "-1 23:30:00" << QStringList{"-1 23:45:30", "00:00:10", "23:45:30", "+1 00:00:10"}
            << QStringList();
        // 00:10 tomorrow minus 15 minutes is 23:55 today, so the lead ring comes the evening
        // before and the exact one after midnight.
        QTest::newRow("00:10 tomorrow rings today at 23:55")
            << QStringList{"0 1 00:10 0 Nachtzug"} << QStringList() << "23:00:00"
            << QStringList{"23:54:59", "23:55:30", "+1 00:10:20"}
            << QStringList{"23:55:30 V 00:10:00 Nachtzug", "+1 00:10:20 G 00:10:00 Nachtzug"};
        // The entry does not exist until 09:50. Once it appears, its lead minute 09:45 is already
        // past and is not made up, so only the 10:00 ring comes.
        QTest::newRow("created at 09:50 rings only at 10:00")
            << QStringList{"0 0 10:00 0 Besprechung @09:50:00"} << QStringList() << "09:00:00"
            << QStringList{"09:45:30", "09:49:40", "09:50:39", "09:51:38", "10:00:30"}
            << QStringList{"10:00:30 G 10:00:00 Besprechung"};
        // Kinds 1, 2, 3, 5 and 10 never ring. This includes a kind 2 entry from tomorrow 00:05,
        // whose lead minute 23:50 today is among the checks.
        QTest::newRow("kinds that never ring")
            << QStringList{"1 0 10:00 0 Geburtstag", "2 0 10:00 0 Urlaub",  "3 0 10:00 0 Feiertag",
                           "5 0 10:00 0 Farbe",      "10 0 10:00 0 Steuer", "2 1 00:05 0 Reise"}
            << QStringList() << "08:00:00" << QStringList{"09:45:30", "10:00:30", "23:50:30"}
            << QStringList();
        // The line ends after the category, so the entry's text is empty.
        QTest::newRow("empty text never rings") << QStringList{"0 0 10:00 0 "} << QStringList() << "08:00:00"
                                                << QStringList{"09:45:30", "10:00:30"} << QStringList();
        // Series ring with the default WeckerShowST. The series recurring tomorrow at 00:05 does
        // not ring at its lead minute today, unlike an ordinary appointment shortly after
        // midnight.
        QTest::newRow("series at 08:30 with its button down")
            << QStringList{"4 0 08:30 0 Chor", "4 1 00:05 0 Nachtchor"} << QStringList() << "08:00:00"
            << QStringList{"08:15:30", "08:30:30", "23:50:30"}
            << QStringList{"08:15:30 V 08:30:00 Chor", "08:30:30 G 08:30:00 Chor"};
        QTest::newRow("series with its button up")
            << QStringList{"4 0 08:30 0 Chor"} << QStringList{"ST=0"} << "08:00:00"
            << QStringList{"08:15:30", "08:30:30"} << QStringList();
        // With N and R off, ordinary appointments of categories 0 and 1 stay silent, and so does
        // category 6. The series of category 0 still rings, while the series of category 1 does
        // not.
        QTest::newRow("categories") << QStringList{"0 0 10:00 1 Rot",       "0 0 10:00 2 Grün",
                                                   "0 0 10:00 0 Ohne",      "4 0 10:00 0 Serie ohne",
                                                   "4 0 10:00 1 Serie rot", "0 0 10:00 6 Weitere"}
                                    << QStringList{"N=0", "R=0"} << "08:00:00" << QStringList{"09:45:30"}
                                    << QStringList{"09:45:30 V 10:00:00 Grün",
                                                   "09:45:30 V 10:00:00 Serie ohne"};
        // Between 09:40 and 09:55 the clock passes the lead minute, so the next check rings it
        // late, flagged and naming 09:45. The check at 09:55:59 does not repeat it, and 10:00
        // rings on time.
        QTest::newRow("sleep across the lead minute rings late, once")
            << zahnarzt << QStringList() << "09:00:00"
            << QStringList{"09:40:00", "09:55:00", "09:55:59", "10:00:30"}
            << QStringList{"09:55:00 V* 10:00:00 Zahnarzt (fällig um 09:45)", "10:00:30 G 10:00:00 Zahnarzt"};
        // Both the lead minute and the exact minute passed unseen; only the exact one rings, once
        // and late.
        QTest::newRow("sleep across both minutes rings once")
            << zahnarzt << QStringList() << "09:00:00" << QStringList{"09:40:00", "10:20:00", "10:20:59"}
            << QStringList{"10:20:00 G* 10:00:00 Zahnarzt (fällig um 10:00)"};
        // The alarm is switched on at 23:49:30, after Spät's lead minute 23:44. 23:50 is the
        // on-time lead minute for Früh at 00:05 tomorrow. The jump to 08:00 makes up Früh's exact
        // ring, now today's, but not Spät's 23:59 of the day before.
        QTest::newRow("sleep across midnight makes up only today")
            << QStringList{"0 0 23:59 0 Spät", "0 1 00:05 0 Früh"} << QStringList() << "23:49:30"
            << QStringList{"23:50:00", "+1 08:00:00"}
            << QStringList{"23:50:00 V 00:05:00 Früh", "+1 08:00:00 G* 00:05:00 Früh (fällig um 00:05)"};
        // The lead minute of today's 00:05 falls yesterday at 23:50. The jump from 23:45 yesterday
        // to 08:00 today passes it, and it is not rung late.
        QTest::newRow("a lead minute of yesterday is not made up")
            << QStringList{"0 0 00:05 0 Früh"} << QStringList{"exact=0"} << "-1 23:40:00"
            << QStringList{"-1 23:45:00", "08:00:00"} << QStringList();
        // The clock goes back a minute and then forward again into 09:45, and the minute already
        // rung stays rung.
        QTest::newRow("clock set back rings nothing twice")
            << zahnarzt << QStringList() << "09:00:00" << QStringList{"09:45:10", "09:44:00", "09:45:20"}
            << QStringList{"09:45:10 V 10:00:00 Zahnarzt"};
        // Switched on at 09:50, after the 09:45 lead minute, which is not made up; only 10:00
        // rings.
        QTest::newRow("minutes before switching on are not made up")
            << zahnarzt << QStringList() << "09:50:00" << QStringList{"09:50:30", "10:00:30"}
            << QStringList{"10:00:30 G 10:00:00 Zahnarzt"};
    }

    void ringsAtItsMinutes()
    {
        QFETCH(QStringList, termine);
        QFETCH(QStringList, werte);
        QFETCH(QString, eingeschaltet);
        QFETCH(QStringList, pruefungen);
        QFETCH(QStringList, erwartet);

        // The fixture's clock starts at the switch-on moment, which is the point the alarm is
        // built at below.
        test::KalenderFixture f(zeitpunkt(eingeschaltet));
        QList<Zeile> spaeter;
        // Entries with a creation moment are held back and appended only when the clock reaches
        // that moment.
        for (const QString& z : termine) {
            const Zeile zeile = zeileLesen(z);
            if (zeile.angelegt.isValid())
                spaeter.append(zeile);
            else
                f.kalender.termine().append(zeile.termin);
        }
        f.kalender.CneuFuellen();
        const Einstellungen e = optionen(werte);
        Wecker wecker(f.kalender);
        // true switches the alarm on, with the list of what may ring built from the calendar as it
        // stands.
        wecker.aufbauen(e, true);

        QStringList geklingelt;
        for (const QString& wann : pruefungen) {
            // The clock is set before the held-back entries are considered, so an entry created at
            // or before this moment exists at this check.
            f.uhr.clock().setLocal(zeitpunkt(wann));
            for (auto it = spaeter.begin(); it != spaeter.end();) {
                // Only strictly later moments wait; an entry created at exactly the check moment
                // is added now.
                if (it->angelegt > zeitpunkt(wann)) {
                    ++it;
                    continue;
                }
                f.kalender.termine().append(it->termin);
                f.kalender.CneuFuellen();
                wecker.aufbauen(e, true); // after every change of entries
                it = spaeter.erase(it);
            }
            // One check per moment, as the timer makes. Each returned ring is recorded with the
            // check moment.
            for (const WeckerKlingeln& k : wecker.pruefen(e))
                geklingelt << klingelText(wann, k);
        }
        QCOMPARE(geklingelt, erwartet);
    }

    // The list behind the button: what may still ring, in time order, with its hint.
    // Tomorrow's appointment shortly after midnight is in the list from the moment its
    // time of day has passed today.
    void listAndHint_data()
    {
        // beschriftung is the button text, breite its width and hinweis the full hint text.
        QTest::addColumn<QStringList>("termine");
        QTest::addColumn<QString>("jetzt");
        QTest::addColumn<bool>("an");
        QTest::addColumn<QString>("beschriftung");
        QTest::addColumn<int>("breite");
        QTest::addColumn<QString>("hinweis");

        // The 00:00 entry never appears. Tomorrow's Nachtzug and Frühstück appear only once their
        // time of day has passed today.
        const QStringList tag{"0 0 18:00 0 Chor",     "0 0 09:45 0 uni",      "0 0 12:30 0 Mittag",
                              "0 0 00:00 0 Ganztags", "0 1 00:10 0 Nachtzug", "0 1 08:00 0 Frühstück"};
        // At 08:00, Nachtzug's 00:10 has passed and Frühstück's 08:00 has not, giving 4 entries
        // listed by time of day with Nachtzug first. The label is the count and the width 34.
        QTest::newRow("morning") << tag << "08:00:00" << true << "4" << 34
                                 << "Aktiviert / deaktiviert den Wecker. Derzeit 4 aktive Termine:\n"
                                    "    00:10:00 Nachtzug\n"
                                    "    09:45:00 uni\n"
                                    "    12:30:00 Mittag\n"
                                    "    18:00:00 Chor\n"
                                    "Vorweckzeit: 15 Minuten.";
        // At 00:05, tomorrow's 00:10 has not passed yet, which leaves the three of today.
        QTest::newRow("just after midnight")
            << tag << "00:05:00" << true << "3" << 34
            << "Aktiviert / deaktiviert den Wecker. Derzeit 3 aktive Termine:\n"
               "    09:45:00 uni\n"
               "    12:30:00 Mittag\n"
               "    18:00:00 Chor\n"
               "Vorweckzeit: 15 Minuten.";
        // At 19:00 the only entry is past. The count is 0, the list shows "-keine-", and the empty
        // label goes with width 28.
        QTest::newRow("nothing left") << QStringList{"0 0 09:45 0 Uni"} << "19:00:00" << true << "" << 28
                                      << "Aktiviert / deaktiviert den Wecker. Derzeit 0 aktive Termine:\n"
                                         "     -keine-\n"
                                         "Vorweckzeit: 15 Minuten.";
        // Switched off, the hint has neither list nor lead time, and label and width are those of
        // an empty list.
        QTest::newRow("off") << tag << "08:00:00" << false << "" << 28
                             << "Aktiviert / deaktiviert den Wecker. Derzeit deaktiviert.";
    }

    void listAndHint()
    {
        QFETCH(QStringList, termine);
        QFETCH(QString, jetzt);
        QFETCH(bool, an);
        QFETCH(QString, beschriftung);
        QFETCH(int, breite);
        QFETCH(QString, hinweis);

        test::KalenderFixture f(zeitpunkt(jetzt));
        for (const QString& z : termine)
            f.kalender.termine().append(zeileLesen(z).termin);
        f.kalender.CneuFuellen();
        Wecker wecker(f.kalender);
        // Default settings, so the hint names the default lead of 15 minutes.
        wecker.aufbauen(Einstellungen(), an);
        QCOMPARE(wecker.hinweis(), hinweis);
        QCOMPARE(wecker.beschriftung(), beschriftung);
        QCOMPARE(wecker.knopfBreite(), breite);
    }

    // A second alarm on the same memory file (the program started again) knows what the
    // first one rang: nothing rings twice, neither in the same minute nor made up late;
    // what has not rung yet still rings. Rings of days before yesterday are forgotten.
    void memoryFileKeepsWhatRangAcrossARestart()
    {
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(QStringLiteral("wecker.dat"));
        // The clock stands at 10:03:00, inside Anruf Bank's own minute and long after its lead
        // minute 09:48.
        test::KalenderFixture f(zeitpunkt(QStringLiteral("10:03:00")));
        f.kalender.termine().append(zeileLesen(QStringLiteral("0 0 10:03 0 Anruf Bank")).termin);
        f.kalender.termine().append(zeileLesen(QStringLiteral("0 0 10:20 0 Post")).termin);
        f.kalender.CneuFuellen();
        const Einstellungen e;
        QStringList geklingelt;
        // Sets the clock to the given moment and records what the given alarm rings then.
        auto pruefen = [&](Wecker& w, const char* wann) {
            f.uhr.clock().setLocal(zeitpunkt(QString::fromLatin1(wann)));
            for (const WeckerKlingeln& k : w.pruefen(e))
                geklingelt << klingelText(QString::fromLatin1(wann), k);
        };
        {
            // The first alarm rings Anruf Bank at 10:03:09 and is destroyed at the end of the
            // block, as at the end of a run.
            Wecker erster(f.kalender);
            erster.setGedaechtnis(datei);
            erster.aufbauen(e, true);
            pruefen(erster, "10:03:09");
        }
        // A second alarm on the same file, built within the same minute 10:03.
        Wecker zweiter(f.kalender);
        f.uhr.clock().setLocal(zeitpunkt(QStringLiteral("10:03:19")));
        zweiter.setGedaechtnis(datei);
        zweiter.aufbauen(e, true);
        // At 10:04:29 the 10:03 minute is past and would be made up late, but the file records
        // that it rang. At 10:05:28 Post's lead minute (10:20 - 15) rings for the first time.
        pruefen(zweiter, "10:04:29");
        pruefen(zweiter, "10:05:28");
        QCOMPARE(geklingelt, (QStringList{QStringLiteral("10:03:09 G 10:03:00 Anruf Bank"),
                                          QStringLiteral("10:05:28 V 10:20:00 Post")}));

        // Three days later every stored ring is older than yesterday, so building and one check
        // leave the file empty.
        f.uhr.clock().setLocal(zeitpunkt(QStringLiteral("+3 08:00:00")));
        Wecker spaeter(f.kalender);
        spaeter.setGedaechtnis(datei);
        spaeter.aufbauen(e, true);
        spaeter.pruefen(e);
        QFile f2(datei);
        QVERIFY(f2.open(QIODevice::ReadOnly));
        QCOMPARE(f2.readAll(), QByteArray());
    }

    // "Später erinnern" rings the same appointment once more after the chosen minutes and
    // shows in the hint until then; switching the alarm off drops it.
    void laterReminderRingsOnce()
    {
        test::KalenderFixture f(zeitpunkt(QStringLiteral("09:00:00")));
        f.kalender.termine().append(zeileLesen(QStringLiteral("0 0 10:00 0 Zahnarzt")).termin);
        f.kalender.CneuFuellen();
        Wecker wecker(f.kalender);
        const Einstellungen e;
        wecker.aufbauen(e, true);

        // 09:45:20 falls in the lead minute for 10:00, so exactly one ring comes back.
        f.uhr.clock().setLocal(zeitpunkt(QStringLiteral("09:45:20")));
        const QList<WeckerKlingeln> vor = wecker.pruefen(e);
        QCOMPARE(vor.size(), 1);
        // Asks for the same entry again in 5 minutes, which the hint then shows as due at 09:50.
        wecker.spaeterErinnern(vor.first().eintrag, 5);
        // The repeat shows in the hint as a line of its own that names its time.
        QVERIFY(wecker.hinweis().contains(QStringLiteral("\n    10:00:00 Zahnarzt (erneut um 09:50)\n")));
        // The count is that of the lines below it.
        QVERIFY(wecker.hinweis().startsWith(
            QStringLiteral("Aktiviert / deaktiviert den Wecker. Derzeit 2 aktive Termine:\n"
                           "    10:00:00 Zahnarzt\n    10:00:00 Zahnarzt (erneut um 09:50)\n")));

        QStringList geklingelt;
        // 09:49:59 is a second early, and 09:50:10 rings the repeat once as S. The two later
        // checks fall in later minutes and do not repeat it. 10:00 is never reached, so no exact
        // ring comes.
        for (const char* wann : {"09:49:59", "09:50:10", "09:51:09", "09:52:08"}) {
            f.uhr.clock().setLocal(zeitpunkt(QString::fromLatin1(wann)));
            for (const WeckerKlingeln& k : wecker.pruefen(e))
                geklingelt << klingelText(QString::fromLatin1(wann), k);
        }
        QCOMPARE(geklingelt, QStringList{QStringLiteral("09:50:10 S 10:00:00 Zahnarzt")});
        // Once rung, the repeat leaves the hint.
        QVERIFY(!wecker.hinweis().contains(QStringLiteral("erneut")));

        // A new repeat is dropped when the alarm is switched off, and switching it on again does
        // not bring it back.
        wecker.spaeterErinnern(vor.first().eintrag, 5);
        wecker.aufbauen(e, false);
        wecker.aufbauen(e, true);
        QVERIFY(wecker.spaeter().isEmpty());
    }
};

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestWecker)
#include "TestWecker.moc"
