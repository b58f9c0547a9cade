// The start-of-day notice: its text for a small calendar, and what a start does with it.
#include "reminders/StartHinweis.h"
#include "storage/Einstellungen.h"
#include "storage/SettingsStore.h"
#include "support/KalenderFixture.h"

#include <QTest>

using namespace tirsanel;

namespace {

// A fixed day, so every expected label and age is computed from it and not from the real date; the
// fixture's clock and all entry dates are set relative to it.
const QDate kHeute(2026, 3, 11);

// Builds an entry with test::eintrag, appends it to the calendar's list and returns the pointer,
// so the caller can set further fields in the same statement. The derived day lists are rebuilt
// with CneuFuellen, which the test calls once all entries are added.
TerminPtr hinzu(test::KalenderFixture& f, quint8 typ, const QDate& tag, const QString& text,
                const QTime& zeit = QTime(0, 0))
{
    TerminPtr t = test::eintrag(typ, tag, text, zeit);
    f.kalender.termine().append(t);
    return t;
}

// Renders the seven flags as their names joined by single spaces, so a whole Schritte value
// compares against one expected string. No flag set gives an empty string. gemerkterTag is left
// out here and checked separately.
QString schritteText(const StartHinweis::Schritte& s)
{
    QStringList teile;
    // The order of these pairs is the order of the names in the result, so every expected string
    // in the data rows must list its steps in this order.
    const std::pair<bool, const char*> flags[] = {
        {s.laeuft, "laeuft"},        {s.zeigen, "zeigen"},           {s.klang, "klang"},
        {s.meldung, "meldung"},      {s.sprechblase, "sprechblase"}, {s.beenden, "beenden"},
        {s.verstecken, "verstecken"}};
    for (const auto& [an, name] : flags) {
        if (an)
            teile << QString::fromLatin1(name);
    }
    return teile.join(u' ');
}

} // namespace

class TestStartHinweis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textOfASmallCalendar()
    {
        // The fixture's clock stands at 07:30 on kHeute, before every timed entry of the day.
        test::KalenderFixture f(QDateTime(kHeute, QTime(7, 30)));
        const QDate morgen = kHeute.addDays(1);
        // Added before Zahnarzt and without a time, yet the expected text lists the 09:30 entry
        // first and this one after it.
        hinzu(f, TerminTyp::Termin, kHeute, QStringLiteral("Einkaufen"));
        hinzu(f, TerminTyp::Termin, kHeute, QStringLiteral("Zahnarzt"), QTime(9, 30));
        // A task marked checkable appears with the suffix "(Aufgabe)". The holiday and the day
        // colour added next appear nowhere in the expected text.
        hinzu(f, TerminTyp::Aufgabe, kHeute, QStringLiteral("Steuer"))->checkable = true;
        hinzu(f, TerminTyp::Feiertag, kHeute, QStringLiteral("Betriebsfeier"));
        hinzu(f, TerminTyp::Tagesfarbe, kHeute, QStringLiteral("Gelb"))->DatumZeitEnde = toDateValue(morgen);
        // Category 1, together with ShowR switched off below, keeps this 08:00 entry out of the
        // notice.
        hinzu(f, TerminTyp::Termin, kHeute, QStringLiteral("Rot versteckt"), QTime(8, 0))->k = 1;
        // A yearly entry from 1980 falls on 12 March, which is tomorrow. The expected text
        // replaces the bracketed year with the age, 2026 - 1980 = 46, and adds the tag "(JT)".
        hinzu(f, TerminTyp::Jaehrlich, QDate(1980, 3, 12), QStringLiteral("Geburtstag Anna [1980]"));
        // Runs from tomorrow to the day after, so it appears under both Morgen and Übermorgen with
        // "(MT)".
        hinzu(f, TerminTyp::Mehrtaegig, morgen, QStringLiteral("Urlaub"), QTime(14, 0))->DatumZeitEnde =
            toDateValue(morgen.addDays(1));
        // A weekly series from 5 March recurs on 12 March (5 + 7), so it shows under Morgen with
        // "(ST)". It does not show today, six days after its start.
        TerminPtr chor = hinzu(f, TerminTyp::Serie, QDate(2026, 3, 5), QStringLiteral("Chor"), QTime(19, 0));
        chor->STconfi = 1; // every week
        chor->STconfiNumber = 1;
        // Three days ahead is the last day covered when text is asked for 3 days, so the entry
        // four days ahead is left out.
        hinzu(f, TerminTyp::Termin, kHeute.addDays(3), QStringLiteral("Markt"), QTime(8, 0));
        hinzu(f, TerminTyp::Termin, kHeute.addDays(4), QStringLiteral("Zu weit"), QTime(8, 0));
        // Hides entries of category 1 from the notice, among them the one given k = 1 above.
        f.kalender.sichtbarkeit().ShowR = false;
        // Rebuilds the calendar's derived lists, so text() works on lists that include every
        // appended entry.
        f.kalender.CneuFuellen();

        // The third argument counts the days after the given one to include, here days 0 to 3.
        // Each day gets its label from tagesLabel, its entries indented by four spaces, and a
        // blank line after it.
        QCOMPARE(StartHinweis::text(f.kalender, kHeute, 3), QStringLiteral("Heute:\n"
                                                                           "    09:30 Zahnarzt\n"
                                                                           "    Einkaufen\n"
                                                                           "    Steuer (Aufgabe)\n"
                                                                           "\n"
                                                                           "Morgen:\n"
                                                                           "    19:00 Chor (ST)\n"
                                                                           "    14:00 Urlaub (MT)\n"
                                                                           "    Geburtstag Anna (46) (JT)\n"
                                                                           "\n"
                                                                           "Übermorgen:\n"
                                                                           "    14:00 Urlaub (MT)\n"
                                                                           "\n"
                                                                           "In 3 Tagen:\n"
                                                                           "    08:00 Markt\n"
                                                                           "\n"));
        // Five days on is 16 March, asked with 0 extra days. No entry falls on that day, and the
        // result is an empty string rather than a lone label.
        QCOMPARE(StartHinweis::text(f.kalender, kHeute.addDays(5), 0), QString());
    }

    // Only distances 0, 1 and 2 have names of their own; 3 and 14 show the numbered form built
    // from the count.
    void labels_data()
    {
        QTest::addColumn<int>("tage");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << "Heute:";
        QTest::newRow("1") << 1 << "Morgen:";
        QTest::newRow("2") << 2 << "Übermorgen:";
        QTest::newRow("3") << 3 << "In 3 Tagen:";
        QTest::newRow("14") << 14 << "In 14 Tagen:";
    }

    void labels()
    {
        QFETCH(int, tage);
        QFETCH(QString, label);
        QCOMPARE(StartHinweis::tagesLabel(tage), label);
    }

    // Options: S sound, M Meldung, B ShowBallon, H HideMode, Q SilentMode, A SilentModeAlwaysClose,
    // E NurEinmalTermineZeigen with today stored. Situation: T text, a autostarted,
    // w change of day running, c Ctrl held.
    void whatTheStartDoes_data()
    {
        // optionen and lage are sets of letters decoded by the comment above; schritte is the
        // expected output of schritteText.
        QTest::addColumn<QString>("optionen");
        QTest::addColumn<QString>("lage");
        QTest::addColumn<QString>("schritte");

        // With no option on, not even laeuft is set, although there is text to tell.
        QTest::newRow("no option on") << ""
                                      << "T"
                                      << "";
        QTest::newRow("balloon") << "B"
                                 << "T"
                                 << "laeuft zeigen sprechblase";
        QTest::newRow("everything") << "SMB"
                                    << "T"
                                    << "laeuft zeigen klang meldung sprechblase";
        // A change of day while running drops only the message box; sound and balloon still come.
        QTest::newRow("no message box at the change of day") << "SMB"
                                                             << "Tw"
                                                             << "laeuft zeigen klang sprechblase";
        // With an empty text only laeuft remains, whatever is switched on.
        QTest::newRow("nothing to tell") << "SMB"
                                         << ""
                                         << "laeuft";
        // E, with today as the stored day, suppresses every visible step of the notice.
        QTest::newRow("already shown today") << "SMBE"
                                             << "T"
                                             << "laeuft";
        QTest::newRow("autostart hides without appointments") << "BH"
                                                              << "a"
                                                              << "laeuft verstecken";
        QTest::newRow("autostart hides when already shown") << "BHE"
                                                            << "Ta"
                                                            << "laeuft verstecken";
        // SilentMode ends the program at an autostart when there is nothing to tell. The rows
        // after it show that text keeps it running unless A is on, and that Ctrl overrides both
        // ending and hiding.
        QTest::newRow("autostart ends without appointments") << "Q"
                                                             << "a"
                                                             << "laeuft beenden";
        QTest::newRow("autostart stays with appointments") << "BQ"
                                                           << "Ta"
                                                           << "laeuft zeigen sprechblase";
        QTest::newRow("autostart ends anyway") << "BQA"
                                               << "Ta"
                                               << "laeuft zeigen sprechblase beenden";
        QTest::newRow("Ctrl keeps it open") << "BQA"
                                            << "Tac"
                                            << "laeuft zeigen sprechblase";
        QTest::newRow("Ctrl keeps it shown") << "QH"
                                             << "ac"
                                             << "laeuft";
        // HideMode has no effect when the program was started by hand.
        QTest::newRow("hide mode only at autostart") << "H"
                                                     << ""
                                                     << "laeuft";
    }

    void whatTheStartDoes()
    {
        QFETCH(QString, optionen);
        QFETCH(QString, lage);
        QFETCH(QString, schritte);

        // Today's day number serves both as the situation's day and, for rows with E, as the
        // stored day, so E means the notice was already shown today.
        const qint64 heute = dayNumber(toDateValue(kHeute));
        Einstellungen e;
        e.sound = optionen.contains(u'S');
        e.Meldung = optionen.contains(u'M');
        e.ShowBallon = optionen.contains(u'B');
        e.HideMode = optionen.contains(u'H');
        e.SilentMode = optionen.contains(u'Q');
        e.SilentModeAlwaysClose = optionen.contains(u'A');
        e.NurEinmalTermineZeigen = optionen.contains(u'E');
        // Rows without E store 17, a day other than today, so the last comparison can tell whether
        // gemerkterTag was replaced.
        e.NurEinmalTermineZeigenTag = optionen.contains(u'E') ? int(heute) : 17;
        StartHinweis::Lage l;
        l.heute = heute;
        // T marks a non-empty text, so textLeer is set when T is missing.
        l.textLeer = !lage.contains(u'T');
        l.autostarted = lage.contains(u'a');
        l.tagesWechsel = lage.contains(u'w');
        l.strgGedrueckt = lage.contains(u'c');

        const StartHinweis::Schritte s = StartHinweis::entscheiden(e, l);
        QCOMPARE(schritteText(s), schritte);
        // The day to remember becomes today whenever laeuft is set and otherwise stays the stored
        // one. The "no option on" row, for instance, must return 17.
        QCOMPARE(s.gemerkterTag, s.laeuft ? heute : qint64(e.NurEinmalTermineZeigenTag));
    }

    // The day of the last notice survives in the settings file: a second start on the
    // same day shows nothing, the first start of the next day shows again.
    void onlyOncePerDayAcrossStarts()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("settings41.ini"));
        {
            // The first store only switches the once-a-day option on and saves it; the inner block
            // closes the store before any start opens the same file.
            SettingsStore settings(ini);
            Einstellungen e = Einstellungen::laden(settings);
            e.NurEinmalTermineZeigen = true;
            QVERIFY(e.speichern(settings));
        }
        // Simulates one program start: settings are read fresh from the file and the decision is
        // made. The remembered day is written back before the lambda returns whether the notice is
        // shown.
        auto start = [&ini](const QDate& tag) {
            SettingsStore settings(ini);
            Einstellungen e = Einstellungen::laden(settings);
            StartHinweis::Lage l;
            l.heute = dayNumber(toDateValue(tag));
            // A non-empty text, so only the once-a-day rule can keep the notice from showing.
            l.textLeer = false;
            const StartHinweis::Schritte s = StartHinweis::entscheiden(e, l);
            // Writing gemerkterTag back is what lets the next start on the same day see the notice
            // as already shown.
            e.NurEinmalTermineZeigenTag = int(s.gemerkterTag);
            e.speichern(settings);
            return s.zeigen;
        };
        // The first start of the day shows the notice and a second one on the same day does not.
        // The next day shows it again because its day number differs from the stored one.
        QVERIFY(start(kHeute));
        QVERIFY(!start(kHeute));
        QVERIFY(start(kHeute.addDays(1)));
    }
};

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestStartHinweis)
#include "TestStartHinweis.moc"
