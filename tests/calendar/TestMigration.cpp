/*
 * Tests the takeover of the previous version's text files into the calendar. It covers the
 * conversion of T3.txt day records, S.txt series records and the B.txt yearly grid into entries,
 * the reading of a time at the start of a text, and error reports naming file, line and value. It
 * also runs whole migrations against a KalenderFixture. Helpers write old files in Windows-1252
 * with CR LF and reduce entries to one-line strings for comparison. Each Migration gets its
 * folders, a folder chooser and question and message callbacks through Migration::Umgebung; this
 * class records the calls in Nutzer and answers them from a scripted list.
 */
#include "calendar/Kalender.h"
#include "calendar/Migration.h"
#include "model/TerminStore.h"
#include "storage/Cp1252.h"
#include "storage/ZipArchiv.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <cerrno>

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

namespace {

qint64 tag(const QDate& d)
{
    return dayNumber(toDateValue(d));
}

// Every record starts on this day, which the expected strings show as 10.03.2015.
const QDate kTag(2015, 3, 10);

// One day record of "T3.txt": line 0 the day, the other lines as given.
QStringList satz(qint64 t, const QList<std::pair<int, QString>>& felder)
{
    QStringList zeilen(16);
    zeilen[0] = QString::number(t);
    // A later field with the same index overwrites an earlier one, and every index must be below
    // 16.
    for (const auto& [zeile, text] : felder)
        zeilen[zeile] = text;
    return zeilen;
}

QStringList satz(const QDate& d, const QList<std::pair<int, QString>>& felder)
{
    // The same record, keyed by the date's day number.
    return satz(tag(d), felder);
}

// A series record of "S.txt".
QStringList serie(const QString& art, const QString& z1, const QString& z2, const QString& z3, qint64 erster,
                  qint64 letzter, const QString& text)
{
    // Seven lines: kind, three rule fields, first and last day number, and the text.
    return {art, z1, z2, z3, QString::number(erster), QString::number(letzter), text};
}

// An entry in one line, as the tables of this suite write them.
QString kurz(const TTermin& t)
{
    // Gives the Typ number and date, plus an end date for Mehrtaegig and Tagesfarbe and HH:mm only
    // when a time of day is set. k and TFcolor are added only when non-zero, and the text comes in
    // brackets, for example "Typ 0 10.03.2015 08:00 k1 [Sport]".
    QString s = QStringLiteral("Typ ") + QString::number(t.Typ) + u' ' +
                dateOf(t.DatumZeit).toString(QStringLiteral("dd.MM.yyyy"));
    if (t.Typ == TerminTyp::Mehrtaegig || t.Typ == TerminTyp::Tagesfarbe)
        s += u'-' + dateOf(t.DatumZeitEnde).toString(QStringLiteral("dd.MM.yyyy"));
    if (hasTimeOfDay(t.DatumZeit))
        s += u' ' + timeOf(t.DatumZeit).toString(QStringLiteral("HH:mm"));
    if (t.k)
        s += QStringLiteral(" k") + QString::number(t.k);
    if (t.TFcolor)
        s += QStringLiteral(" Farbe ") + QString::number(t.TFcolor);
    return s + QStringLiteral(" [") + t.Text + u']';
}

QStringList kurz(const TerminListe& liste)
{
    QStringList s;
    for (const TerminPtr& t : liste)
        s << kurz(*t);
    return s;
}

// Old files are Windows-1252 with CR LF.
void altdatei(const QString& pfad, const QStringList& zeilen)
{
    // Creates the folder first, since files also go into folders that do not exist yet.
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QByteArray bytes;
    for (const QString& z : zeilen)
        bytes += Cp1252::encode(z) + "\r\n";
    writeAll(pfad, bytes);
}

} // namespace

// A new fixture, old folder and Nutzer for every test through init and cleanup.
class TestMigration : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::KalenderFixture> m_f;
    // The old folder under the fixture's directory. It ends with a separator so that file names
    // can be appended directly.
    QString m_alt;
    // The program folder; secondRunAsksFirst also uses it as a folder that was never taken over.
    QString m_programm;

    Kalender& kalender() { return m_f->kalender; }
    // The user behind the migration's questions and messages, as the window's boxes.
    struct Nutzer
    {
        // Every question text, in the order it was asked.
        QStringList questions;
        // The texts of every reported Result, appended in order.
        QStringList messages;
        QList<UserDialogs::Answer> scriptedAnswers; // taken from the front; empty means "Ja"
    };
    Nutzer m_nutzer;
    Nutzer& dialoge() { return m_nutzer; }
    // The fixture's data folder, used with file names appended directly; the migration writes
    // here, and its backup goes into Sicherungen.
    QString daten() const { return m_f->ordner(); }

    // Builds a new Migration on each call. m_nutzer lives for the whole test, so questions,
    // messages and the remaining script carry over from one run to the next.
    Migration migration(std::function<std::optional<QString>()> wahl = {}, bool datapath = false)
    {
        Migration::Umgebung u;
        u.programmordner = m_programm;
        u.vorversionsordner = m_alt;
        u.datapathDatei = datapath;
        u.ordnerWaehlen = std::move(wahl);
        u.fragen = [this](const QString& frage) {
            m_nutzer.questions.append(frage);
            // Once the script is used up every further question counts as yes, and each scripted
            // No answers exactly one question.
            return m_nutzer.scriptedAnswers.isEmpty() ||
                   m_nutzer.scriptedAnswers.takeFirst() == UserDialogs::Answer::Yes;
        };
        u.melden = [this](const Result& r) { m_nutzer.messages.append(r.texts()); };
        return Migration(kalender(), u);
    }

    // The old folder of a user of the previous version, written as it wrote its files.
    void altordnerFuellen()
    {
        altdatei(m_alt + QStringLiteral("T3.txt"),
                 satz(kTag, {{3, QStringLiteral("§Müller anrufen")},
                             {4, QStringLiteral("9:30Zahnärztin")},
                             {11, QStringLiteral("Kur in Bad Füssing")},
                             {15, QStringLiteral("Gründonnerstag")}}) +
                     satz(kTag.addDays(1), {{11, QStringLiteral("Kur in Bad Füssing")}}));
        // A single series whose text starts with a category sign and a time.
        altdatei(m_alt + QStringLiteral("S.txt"), serie(QStringLiteral("3"), QStringLiteral("7"), {}, {},
                                                        tag(kTag), 70000, QStringLiteral("§10:00 Chor übt")));
        // Sixty lines, with the text on index 59, which yearlyGrid shows to be 29 February.
        QStringList b(60);
        b[59] = QStringLiteral("Schaltjahr-Geburtstag Jürgen");
        altdatei(m_alt + QStringLiteral("B.txt"), b);
        altdatei(m_alt + QStringLiteral("Todo.txt"), {QStringLiteral("Äpfel kaufen")});
        altdatei(m_alt + QStringLiteral("MeineHilfe.txt"), {QStringLiteral("Meine Notizen")});
        // A valid day note, one whose date cannot exist and a file that is no day note; only the
        // first should be copied.
        altdatei(m_alt + QStringLiteral("2015-03-01.txt"), {QStringLiteral("Frühlingsfest")});
        altdatei(m_alt + QStringLiteral("2015-02-30.txt"), {QStringLiteral("kein Tag")});
        altdatei(m_alt + QStringLiteral("notizen.txt"), {QStringLiteral("keine Tagesnotiz")});
    }

private Q_SLOTS:
    void init()
    {
        m_nutzer = Nutzer();
        // The fixture's fixed time appears in the backup name and in the repeat question, so both
        // can be compared exactly.
        m_f = std::make_unique<test::KalenderFixture>(QDateTime(QDate(2026, 5, 4), QTime(8, 15, 30)));
        m_alt = m_f->dir.path() + QStringLiteral("/alt/Tirsanel/");
        m_programm = m_f->dir.path() + QStringLiteral("/programm/");
        QDir().mkpath(m_alt);
    }

    // Drops the fixture so that the next init builds a fresh one.
    void cleanup() { m_f.reset(); }

    // Expects the hour as one or two digits, a colon and two minute digits at the very start,
    // after at most one sign such as § or &. The hour is padded to HH:mm and the rest is taken
    // after an optional blank. Hour 25, minute 60, "9:3" and a time later in the text are
    // rejected, and then the rest is empty too instead of the whole text.
    void timeAtTheStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("zeit");
        QTest::addColumn<QString>("rest");
        QTest::newRow("two-digit hour")
            << QStringLiteral("09:30 Arzt") << QStringLiteral("09:30") << QStringLiteral("Arzt");
        QTest::newRow("one-digit hour")
            << QStringLiteral("9:30Arzt") << QStringLiteral("09:30") << QStringLiteral("Arzt");
        QTest::newRow("one-digit hour, blank")
            << QStringLiteral("9:30 Arzt") << QStringLiteral("09:30") << QStringLiteral("Arzt");
        QTest::newRow("category") << QStringLiteral("§10:00 Chor") << QStringLiteral("10:00")
                                  << QStringLiteral("Chor");
        QTest::newRow("category, one digit")
            << QStringLiteral("&8:05Sport") << QStringLiteral("08:05") << QStringLiteral("Sport");
        QTest::newRow("time alone") << QStringLiteral("23:59") << QStringLiteral("23:59") << QString();
        QTest::newRow("four characters") << QStringLiteral("1:30") << QStringLiteral("01:30") << QString();
        QTest::newRow("letter before colon") << QStringLiteral("A: Anruf") << QString() << QString();
        QTest::newRow("word before colon") << QStringLiteral("Re: Treffen") << QString() << QString();
        QTest::newRow("hour too big") << QStringLiteral("25:00 Uhr Party") << QString() << QString();
        QTest::newRow("minutes too big") << QStringLiteral("12:60 Uhr") << QString() << QString();
        QTest::newRow("three characters") << QStringLiteral("9:3") << QString() << QString();
        QTest::newRow("time later") << QStringLiteral("Anruf 09:30") << QString() << QString();
    }

    void timeAtTheStart()
    {
        QFETCH(QString, text);
        QFETCH(QString, zeit);
        QFETCH(QString, rest);
        const Migration::Uhrzeit u = Migration::zeitAmAnfang(text);
        // An invalid QTime is compared as an empty string.
        QCOMPARE(u.zeit.isValid() ? u.zeit.toString(QStringLiteral("HH:mm")) : QString(), zeit);
        QCOMPARE(u.rest, rest);
    }

    void dayRecords_data()
    {
        QTest::addColumn<QStringList>("zeilen");
        QTest::addColumn<QStringList>("termine");
        const QDate d = kTag;
        const QString urlaub = QStringLiteral("Urlaub");
        // Equal text in the same line on consecutive days makes one run. The 13th is missing, so
        // the 14th starts a run of its own.
        QTest::newRow("multi-day runs with a gap")
            << satz(d, {{11, urlaub}}) + satz(d.addDays(1), {{11, urlaub}}) +
                   satz(d.addDays(2), {{11, urlaub}}) + satz(d.addDays(4), {{11, urlaub}})
            << QStringList{QStringLiteral("Typ 2 10.03.2015-12.03.2015 [Urlaub]"),
                           QStringLiteral("Typ 2 14.03.2015-14.03.2015 [Urlaub]")};
        // The same text in two lanes gives two separate runs, not one.
        QTest::newRow("same text in two lanes")
            << satz(d, {{11, urlaub}, {12, urlaub}}) + satz(d.addDays(1), {{11, urlaub}, {12, urlaub}})
            << QStringList{QStringLiteral("Typ 2 10.03.2015-11.03.2015 [Urlaub]"),
                           QStringLiteral("Typ 2 10.03.2015-11.03.2015 [Urlaub]")};
        // Texts that differ only in case are not joined, which gives two one-day runs.
        QTest::newRow("text differs in case")
            << satz(d, {{13, urlaub}}) + satz(d.addDays(1), {{13, QStringLiteral("urlaub")}})
            << QStringList{QStringLiteral("Typ 2 10.03.2015-10.03.2015 [Urlaub]"),
                           QStringLiteral("Typ 2 11.03.2015-11.03.2015 [urlaub]")};
        QStringList fuenf;
        QStringList gestoert;
        for (int i = 0; i < 5; ++i) {
            fuenf += satz(d.addDays(i), {{1, QStringLiteral("255")}});
            gestoert += satz(d.addDays(i), {{1, i == 2 ? QStringLiteral("65280") : QStringLiteral("255")}});
        }
        // One Typ 5 with text "..." for each run of equal colour; the other colour on the 12th
        // splits five days into three runs.
        QTest::newRow("day colour over five days")
            << fuenf << QStringList{QStringLiteral("Typ 5 10.03.2015-14.03.2015 Farbe 255 [...]")};
        QTest::newRow("another colour in the middle")
            << gestoert
            << QStringList{QStringLiteral("Typ 5 10.03.2015-11.03.2015 Farbe 255 [...]"),
                           QStringLiteral("Typ 5 12.03.2015-12.03.2015 Farbe 65280 [...]"),
                           QStringLiteral("Typ 5 13.03.2015-14.03.2015 Farbe 255 [...]")};
        // A leading §, $, % or & gives k 1 to 4 and is removed, while a $ later in the text stays.
        QTest::newRow("categories") << satz(d, {{3, QStringLiteral("§Rot")},
                                                {4, QStringLiteral("$Grün")},
                                                {5, QStringLiteral("%Blau")},
                                                {6, QStringLiteral("&Gelb")},
                                                {7, QStringLiteral("ohne")},
                                                {8, QStringLiteral("Preis 5$")}})
                                    << QStringList{QStringLiteral("Typ 0 10.03.2015 k1 [Rot]"),
                                                   QStringLiteral("Typ 0 10.03.2015 k2 [Grün]"),
                                                   QStringLiteral("Typ 0 10.03.2015 k3 [Blau]"),
                                                   QStringLiteral("Typ 0 10.03.2015 k4 [Gelb]"),
                                                   QStringLiteral("Typ 0 10.03.2015 [ohne]"),
                                                   QStringLiteral("Typ 0 10.03.2015 [Preis 5$]")};
        // The doubled sign "§§" is expected to give the same as a single one.
        QTest::newRow("times") << satz(d, {{3, QStringLiteral("9:30Arzt")},
                                           {4, QStringLiteral("10:15 Chor")},
                                           {5, QStringLiteral("§8:00 Sport")},
                                           {6, QStringLiteral("A: Anruf")},
                                           {7, QStringLiteral("Re: Treffen")},
                                           {8, QStringLiteral("25:00 Uhr Party")},
                                           {9, QStringLiteral("9:3")},
                                           {10, QStringLiteral("§§10:00 doppelt")}})
                               << QStringList{QStringLiteral("Typ 0 10.03.2015 09:30 [Arzt]"),
                                              QStringLiteral("Typ 0 10.03.2015 10:15 [Chor]"),
                                              QStringLiteral("Typ 0 10.03.2015 08:00 k1 [Sport]"),
                                              QStringLiteral("Typ 0 10.03.2015 [A: Anruf]"),
                                              QStringLiteral("Typ 0 10.03.2015 [Re: Treffen]"),
                                              QStringLiteral("Typ 0 10.03.2015 [25:00 Uhr Party]"),
                                              QStringLiteral("Typ 0 10.03.2015 [9:3]"),
                                              QStringLiteral("Typ 0 10.03.2015 10:00 k1 [doppelt]")};
        // Double quotation marks become apostrophes.
        QTest::newRow("quotation marks")
            << satz(d, {{3, QStringLiteral("Sag \"Hallo\"")}, {15, QStringLiteral("\"Tag\"")}})
            << QStringList{QStringLiteral("Typ 0 10.03.2015 [Sag 'Hallo']"),
                           QStringLiteral("Typ 3 10.03.2015 ['Tag']")};
        QTest::newRow("order of the kinds")
            << satz(d, {{15, QStringLiteral("Feiertag")},
                        {3, QStringLiteral("Termin")},
                        {1, QStringLiteral("255")},
                        {14, QStringLiteral("Reise")}})
            << QStringList{QStringLiteral("Typ 2 10.03.2015-10.03.2015 [Reise]"),
                           QStringLiteral("Typ 5 10.03.2015-10.03.2015 Farbe 255 [...]"),
                           QStringLiteral("Typ 0 10.03.2015 [Termin]"),
                           QStringLiteral("Typ 3 10.03.2015 [Feiertag]")};
        QTest::newRow("unused line and rest of the file")
            << satz(d, {{2, QStringLiteral("egal")}}) +
                   QStringList{QStringLiteral("42000"), QStringLiteral("x")}
            << QStringList{};
        // An entirely empty record is skipped without its missing day counting as an error.
        QTest::newRow("empty record needs no day") << QStringList(16) + satz(d, {{3, QStringLiteral("da")}})
                                                   << QStringList{QStringLiteral("Typ 0 10.03.2015 [da]")};
    }

    void dayRecords()
    {
        QFETCH(QStringList, zeilen);
        QFETCH(QStringList, termine);
        const Migration::Schritt s = Migration::T3Umwandeln(zeilen);
        QVERIFY(!s.fehler);
        QCOMPARE(kurz(s.termine), termine);
        // Every converted entry starts at Rev 0 with an eight-character TUID.
        for (const TerminPtr& t : s.termine) {
            QCOMPARE(t->Rev, 0);
            QCOMPARE(t->TUID.size(), 8);
        }
    }

    void seriesRecords_data()
    {
        QTest::addColumn<QStringList>("zeilen");
        QTest::addColumn<int>("STconfi");
        QTest::addColumn<int>("STconfiNumber");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<QString>("kurz");
        const qint64 d = tag(kTag);
        const QString yoga = QStringLiteral("Yoga");
        // Each row gives kind, three rule fields, first and last day and text, and the stored rule
        // fields expected from them. The text goes through the same sign and time parsing as day
        // records.
        QTest::newRow("every 3 weeks")
            << serie(QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("1"), {}, d, d + 100, yoga) << 1
            << 3 << true << QStringLiteral("Typ 4 10.03.2015 [Yoga]");
        QTest::newRow("nth weekday") << serie(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                              QStringLiteral("5"), d, 70000, yoga)
                                     << 1305 << 2 << false << QStringLiteral("Typ 4 10.03.2015 [Yoga]");
        QTest::newRow("nth last weekday") << serie(QStringLiteral("2"), QStringLiteral("1"),
                                                   QStringLiteral("7"), QStringLiteral("0"), d, 70001, yoga)
                                          << 2700 << 1 << false << QStringLiteral("Typ 4 10.03.2015 [Yoga]");
        QTest::newRow("Monday to Friday")
            << serie(QStringLiteral("3"), QStringLiteral("7"), {}, {}, d, 69999, yoga) << 3007 << 0 << true
            << QStringLiteral("Typ 4 10.03.2015 [Yoga]");
        QTest::newRow("category and time")
            << serie(QStringLiteral("3"), QStringLiteral("0"), {}, {}, d, 70000,
                     QStringLiteral("§10:00 Chor"))
            << 3000 << 0 << false << QStringLiteral("Typ 4 10.03.2015 10:00 k1 [Chor]");
        QTest::newRow("one-digit hour")
            << serie(QStringLiteral("3"), QStringLiteral("0"), {}, {}, d, 70000, QStringLiteral("9:30Arzt"))
            << 3000 << 0 << false << QStringLiteral("Typ 4 10.03.2015 09:30 [Arzt]");
        // An unreadable time still loses its sign and gives k 2, but the text stays whole and no
        // time is set.
        QTest::newRow("unreadable time")
            << serie(QStringLiteral("3"), QStringLiteral("0"), {}, {}, d, 70000,
                     QStringLiteral("$25:00 Uhr Party"))
            << 3000 << 0 << false << QStringLiteral("Typ 4 10.03.2015 k2 [25:00 Uhr Party]");
        QTest::newRow("only looks like a time")
            << serie(QStringLiteral("3"), QStringLiteral("0"), {}, {}, d, 70000,
                     QStringLiteral("Re: Treffen"))
            << 3000 << 0 << false << QStringLiteral("Typ 4 10.03.2015 [Re: Treffen]");
    }

    void seriesRecords()
    {
        QFETCH(QStringList, zeilen);
        QFETCH(int, STconfi);
        QFETCH(int, STconfiNumber);
        QFETCH(bool, checkable);
        QFETCH(QString, kurz);
        // A trailing line shorter than a record is ignored without an error.
        const Migration::Schritt s = Migration::SUmwandeln(zeilen + QStringList{QStringLiteral("Rest")});
        QVERIFY(!s.fehler);
        QCOMPARE(s.termine.size(), 1);
        const TTermin& t = *s.termine.first();
        QCOMPARE(t.STconfi, STconfi);
        QCOMPARE(t.STconfiNumber, STconfiNumber);
        QCOMPARE(t.checkable, checkable);
        QCOMPARE(::kurz(t), kurz);
        // A known rule gets no exceptions and no entry in unbekannteRegeln.
        QVERIFY(t.STException.isEmpty());
        QVERIFY(s.unbekannteRegeln.isEmpty());
    }

    void unknownRuleKindShowsOnItsFirstDay()
    {
        // Kind 7 is not a known rule: STconfi stays 0 and STException adds the first day, so the
        // entry shows only then. The rule is listed as "dd.MM.yyyy text" for the step message, and
        // the & sign still gives k 4.
        const Migration::Schritt s = Migration::SUmwandeln(serie(
            QStringLiteral("7"), QStringLiteral("x"), {}, {}, tag(kTag), 70000, QStringLiteral("&Rätsel")));
        QVERIFY(!s.fehler);
        QCOMPARE(s.termine.size(), 1);
        const TTermin& t = *s.termine.first();
        QCOMPARE(t.STconfi, 0);
        QCOMPARE(t.k, 4);
        QCOMPARE(t.STException, QStringLiteral("+2015.03.10"));
        QCOMPARE(s.unbekannteRegeln, QStringList{QStringLiteral("10.03.2015 Rätsel")});
    }

    void unknownRulesAreNamedInTheStepMessage()
    {
        altdatei(m_alt + QStringLiteral("S.txt"),
                 serie(QStringLiteral("3"), QStringLiteral("0"), {}, {}, tag(kTag), 70000,
                       QStringLiteral("Chor")) +
                     serie(QStringLiteral("5"), {}, {}, {}, tag(kTag), 70000, QStringLiteral("Rätsel")));
        // Loads the empty store first, so the two series are the only entries afterwards.
        kalender().TermineLaden();
        // ausfuehren takes the folder directly. Nothing is scripted, so every question is answered
        // yes.
        QVERIFY(migration().ausfuehren(m_alt));
        QCOMPARE(kalender().termine().size(), 2);
        // The second message belongs to the series step and appends each unknown rule in the
        // dd.MM.yyyy text form.
        QCOMPARE(dialoge().messages.at(1),
                 QStringLiteral("2 Serientermine erfolgreich übernommen.\r\n\r\nDie Regel der folgenden "
                                "Serientermine ist unbekannt. Sie werden nur an ihrem ersten Tag "
                                "angezeigt; bitte stellen Sie ihre Regel im Reiter \"Serientermine\" "
                                "ein:\r\n10.03.2015 Rätsel"));
    }

    // The rows fit a grid of 31 lines per month, at line (month − 1)·31 + (day − 1), in the year
    // 2000. So 29 February is 31 + 28 = 59 and 31 December is 11·31 + 30 = 371.
    void yearlyGrid_data()
    {
        QTest::addColumn<int>("zeile");
        QTest::addColumn<QString>("kurz");
        QTest::newRow("first") << 0 << QStringLiteral("Typ 1 01.01.2000 [Neujahr 'X']");
        QTest::newRow("29 February") << 59 << QStringLiteral("Typ 1 29.02.2000 [Neujahr 'X']");
        QTest::newRow("last") << 371 << QStringLiteral("Typ 1 31.12.2000 [Neujahr 'X']");
    }

    void yearlyGrid()
    {
        QFETCH(int, zeile);
        QFETCH(QString, kurz);
        // Only the last line is filled, and the empty lines before it produce nothing.
        QStringList b(zeile + 1);
        b[zeile] = QStringLiteral("Neujahr \"X\"");
        const Migration::Schritt s = Migration::BUmwandeln(b);
        QVERIFY(!s.fehler);
        QCOMPARE(::kurz(s.termine), QStringList{kurz});
    }

    // A line that should hold a number (or an impossible date of the yearly grid)
    // discards the whole step and names file, line and value.
    void conversionErrors_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QStringList>("zeilen");
        QTest::addColumn<int>("zeile");
        QTest::addColumn<QString>("wert");
        QTest::newRow("day line") << QStringLiteral("T3.txt")
                                  << satz(kTag, {{3, QStringLiteral("gut")}}) +
                                         satz(99999999, {{3, QStringLiteral("x")}})
                                  << 17 << QStringLiteral("99999999");
        QStringList tagfehler = satz(kTag, {{3, QStringLiteral("x")}});
        tagfehler[0] = QStringLiteral("Montag");
        QTest::newRow("day line no number")
            << QStringLiteral("T3.txt") << tagfehler << 1 << QStringLiteral("Montag");
        // The colour line of the second record is 16 + 2 = 18.
        QTest::newRow("colour") << QStringLiteral("T3.txt")
                                << satz(kTag, {{3, QStringLiteral("gut")}}) +
                                       satz(kTag.addDays(1), {{1, QStringLiteral("rot")}})
                                << 18 << QStringLiteral("rot");
        QTest::newRow("series rule") << QStringLiteral("S.txt")
                                     << serie(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"),
                                              {}, 42000, 70000, QStringLiteral("gut")) +
                                            serie(QStringLiteral("1"), QStringLiteral("2"),
                                                  QStringLiteral("3"), QStringLiteral("x"), 42000, 70000,
                                                  QStringLiteral("schlecht"))
                                     << 11 << QStringLiteral("x");
        QStringList gestern = serie(QStringLiteral("3"), QStringLiteral("1"), {}, {}, 0, 70000, {});
        gestern[4] = QStringLiteral("gestern");
        QTest::newRow("series first day")
            << QStringLiteral("S.txt") << gestern << 5 << QStringLiteral("gestern");
        QStringList feb31(62);
        feb31[61] = QStringLiteral("Gibt es nicht");
        QTest::newRow("31 February") << QStringLiteral("B.txt") << feb31 << 62
                                     << QStringLiteral("Gibt es nicht");
        QStringList zuLang(373);
        zuLang[372] = QStringLiteral("dreizehnter Monat");
        QTest::newRow("beyond the grid")
            << QStringLiteral("B.txt") << zuLang << 373 << QStringLiteral("dreizehnter Monat");
    }

    void conversionErrors()
    {
        QFETCH(QString, datei);
        QFETCH(QStringList, zeilen);
        QFETCH(int, zeile);
        QFETCH(QString, wert);
        // Chooses the converter by file name; any other name goes to BUmwandeln.
        const Migration::Schritt s = datei == QStringLiteral("T3.txt")  ? Migration::T3Umwandeln(zeilen)
                                     : datei == QStringLiteral("S.txt") ? Migration::SUmwandeln(zeilen)
                                                                        : Migration::BUmwandeln(zeilen);
        QVERIFY(s.fehler);
        QVERIFY(s.termine.isEmpty());
        QCOMPARE(s.fehler->zeile, zeile);
        QCOMPARE(s.fehler->wert, wert);
        Migration::Fehler f = *s.fehler;
        // The converters see only lines, so the path is filled in here before fehlerText builds
        // the message.
        f.datei = m_alt + datei;
        const QString text = Migration::fehlerText(f);
        QVERIFY2(text.contains(QStringLiteral("Zeile ") + QString::number(zeile) + QStringLiteral(": \"") +
                               wert + u'"'),
                 qPrintable(text));
        // The path appears in native separators.
        QVERIFY(text.contains(QDir::toNativeSeparators(m_alt + datei)));
    }

    void largeFilesAreConvertedWhole()
    {
        QStringList t3;
        for (int i = 0; i < 4000; ++i) {
            QList<std::pair<int, QString>> felder;
            for (int z = 3; z <= 10; ++z)
                felder.append({z, QStringLiteral("T") + QString::number(z)});
            t3 += satz(tag(kTag) + i, felder);
        }
        QCOMPARE(Migration::T3Umwandeln(t3).termine.size(), 32000);
        QStringList s;
        for (int i = 0; i < 1200; ++i)
            s += serie(QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), {}, 42000 + i, 70000,
                       QStringLiteral("S"));
        QCOMPARE(Migration::SUmwandeln(s).termine.size(), 1200);
    }

    // Expects a name of the form yyyy-MM-dd with two-digit month and day, a day that exists, and
    // the extension txt in any case.
    void dayNoteNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("notiz");
        QTest::newRow("note") << QStringLiteral("2015-03-01.txt") << true;
        QTest::newRow("upper-case extension") << QStringLiteral("2015-03-01.TXT") << true;
        QTest::newRow("no such day") << QStringLiteral("2015-02-30.txt") << false;
        QTest::newRow("help notes") << QStringLiteral("MeineHilfe.txt") << false;
        QTest::newRow("number first") << QStringLiteral("2015_notizen") << false;
        QTest::newRow("short month") << QStringLiteral("2015-3-01.txt") << false;
        QTest::newRow("other text") << QStringLiteral("2015-03-01.bak") << false;
    }

    void dayNoteNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, notiz);
        QCOMPARE(Migration::istTagesnotizName(name), notiz);
    }

    void wholeMigration_data()
    {
        // Answers in asking order: step 1, step 2, step 3 and then the day notes.
        QTest::addColumn<QList<UserDialogs::Answer>>("antworten");
        QTest::addColumn<QStringList>("termine");
        QTest::addColumn<int>("notizen");
        using A = UserDialogs::Answer;
        const QStringList schritt1{QStringLiteral("Typ 2 10.03.2015-11.03.2015 [Kur in Bad Füssing]"),
                                   QStringLiteral("Typ 0 10.03.2015 k1 [Müller anrufen]"),
                                   QStringLiteral("Typ 0 10.03.2015 09:30 [Zahnärztin]"),
                                   QStringLiteral("Typ 3 10.03.2015 [Gründonnerstag]")};
        const QString serie = QStringLiteral("Typ 4 10.03.2015 10:00 k1 [Chor übt]");
        const QString jahr = QStringLiteral("Typ 1 29.02.2000 [Schaltjahr-Geburtstag Jürgen]");
        const QString bisher = QStringLiteral("Typ 0 01.01.2026 [bisher]");
        // The existing entry comes first, then step 1 in dayRecords order, then the series, then
        // the yearly entry.
        QTest::newRow("all taken over") << QList<A>{A::Yes, A::Yes, A::Yes, A::Yes}
                                        << QStringList{bisher} + schritt1 + QStringList{serie, jahr} << 1;
        // Declining steps 2 and 4 leaves out the series and the notes but keeps the yearly entry.
        QTest::newRow("series declined") << QList<A>{A::Yes, A::No, A::Yes, A::No}
                                         << QStringList{bisher} + schritt1 + QStringList{jahr} << 0;
        QTest::newRow("only the notes") << QList<A>{A::No, A::No, A::No, A::Yes} << QStringList{bisher} << 1;
    }

    // The old files in Windows-1252: umlauts and "§" come out right, the entries of the
    // steps answered with yes are stored, and the data folder was backed up before
    // anything changed.
    void wholeMigration()
    {
        QFETCH(QList<UserDialogs::Answer>, antworten);
        QFETCH(QStringList, termine);
        QFETCH(int, notizen);
        altordnerFuellen();
        // Data already present before the takeover, so that the backup and the overwriting of side
        // files can be checked.
        TerminListe bisher{test::eintrag(TerminTyp::Termin, QDate(2026, 1, 1), QStringLiteral("bisher"))};
        QVERIFY(TerminStore(daten()).TermineSpeichern(bisher));
        writeAll(daten() + QStringLiteral("Todo.txt"), "alte Notiz\r\n");
        writeAll(daten() + QStringLiteral("2015-03-01.txt"), "alte Tagesnotiz\r\n");
        kalender().TermineLaden();
        // The store's bytes before the run, for comparison with the copy inside the backup.
        const QByteArray alterStore = readAll(daten() + QStringLiteral("termine.dat"));
        dialoge().scriptedAnswers = antworten;

        // Without a chooser, convert5to6 finds the old folder through vorversionsordner.
        QVERIFY(migration().convert5to6());

        QCOMPARE(kurz(kalender().termine()), termine);
        QCOMPARE(kurz(m_f->vonPlatte()->termine()), termine);
        // One question for each of the three steps, plus the one about the notes.
        QCOMPARE(dialoge().questions.size(), 4);
        // The question gives the number of entries from step 1, here 4.
        QCOMPARE(dialoge().questions.first(),
                 QStringLiteral("Schritt 1 von 3: \r\n4 normale Termine gefunden zur Übernahme. \r\n"
                                "Wollen Sie diese Termine wirklich übernehmen?"));
        QCOMPARE(dialoge().questions.at(1),
                 QStringLiteral("Schritt 2 von 3: \r\n1 Serientermine gefunden zur Übernahme.\r\n"
                                "Wollen Sie diese Termine wirklich übernehmen?"));
        QCOMPARE(dialoge().questions.last(),
                 QStringLiteral("Sollen auch die Tagesnotizen übernommen werden?"));

        // Side files are copied as they are.
        QCOMPARE(readAll(daten() + QStringLiteral("Todo.txt")), readAll(m_alt + QStringLiteral("Todo.txt")));
        QCOMPARE(readAll(daten() + QStringLiteral("MeineHilfe.txt")),
                 readAll(m_alt + QStringLiteral("MeineHilfe.txt")));
        // The existing day note is replaced only when the notes are taken over.
        QCOMPARE(readAll(daten() + QStringLiteral("2015-03-01.txt")),
                 notizen ? readAll(m_alt + QStringLiteral("2015-03-01.txt"))
                         : QByteArray("alte Tagesnotiz\r\n"));
        // Neither the note with an impossible date nor a file that is no day note is copied.
        QVERIFY(!QFileInfo::exists(daten() + QStringLiteral("2015-02-30.txt")));
        QVERIFY(!QFileInfo::exists(daten() + QStringLiteral("notizen.txt")));

        // The backup name carries the fixture's time.
        const QString sicherung =
            daten() + QStringLiteral("Sicherungen/Tirsanel_vor_Uebernahme_2026-05-04_08-15-30.zip");
        const QString ende = dialoge().messages.last();
        // The final message starts with the number of notes taken over and ends with the backup
        // path in native separators.
        QVERIFY2(ende.startsWith(QString::number(notizen) +
                                 QStringLiteral(" Tagesnotizen erfolgreich übernommen. \r\n"
                                                "Damit ist die Datenübernahme abgeschlossen.")),
                 qPrintable(ende));
        QVERIFY2(ende.endsWith(QDir::toNativeSeparators(sicherung)), qPrintable(ende));
        QTemporaryDir zurueck;
        QVERIFY(ZipArchiv::entpacken(sicherung, zurueck.path(), {}, nullptr));
        QCOMPARE(readAll(zurueck.filePath(QStringLiteral("termine.dat"))), alterStore);
        QCOMPARE(readAll(zurueck.filePath(QStringLiteral("Todo.txt"))), QByteArray("alte Notiz\r\n"));
    }

    // An error in step 2 ends the migration before anything is stored: not even what
    // step 1 accepted, and the side files stay as they are.
    void errorEndsTheMigrationWithNothingStored()
    {
        altordnerFuellen();
        altdatei(
            m_alt + QStringLiteral("S.txt"),
            serie(QStringLiteral("3"), QStringLiteral("7"), {}, {}, tag(kTag), 70000, QStringLiteral("gut")) +
                serie(QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("1"), {}, tag(kTag), 70000,
                      QStringLiteral("schlecht")));
        kalender().TermineLaden();

        QVERIFY(!migration().convert5to6());
        QCOMPARE(kalender().termine().size(), 0);
        QCOMPARE(m_f->vonPlatte()->termine().size(), 0);
        // Only step 1 was asked before step 2 failed.
        QCOMPARE(dialoge().questions.size(), 1);
        const QString meldung = dialoge().messages.last();
        QVERIFY2(meldung.contains(QStringLiteral("Zeile 9: \"x\"")), qPrintable(meldung));
        QVERIFY(meldung.contains(QDir::toNativeSeparators(m_alt + QStringLiteral("S.txt"))));
        // No side file copied and no Merker written.
        QVERIFY(!QFileInfo::exists(daten() + QStringLiteral("Todo.txt")));
        QVERIFY(!QFileInfo::exists(daten() + Migration::Merker));
        // Saving afterwards still writes nothing, so step 1's entries were not left in the
        // Kalender's list either.
        QVERIFY(kalender().TermineSpeichern());
        QCOMPARE(m_f->vonPlatte()->termine().size(), 0);
    }

    // A write that fails while the new files are staged (a full disk) leaves the whole
    // folder as it was, and the migration counts as not done.
    void fullDiskLeavesTheFolderAsItWas()
    {
        altordnerFuellen();
        writeAll(daten() + QStringLiteral("Todo.txt"), "alte Notiz\r\n");
        kalender().TermineLaden();
        // The probe returns an errno for a file name; ENOSPC for the day note makes its write fail
        // while the new files are staged.
        DateiWechsel::setSchreibprobe(
            [](const QString& name) { return name == QStringLiteral("2015-03-01.txt") ? ENOSPC : 0; });
        const bool ok = migration().ausfuehren(m_alt);
        // Reset before the checks, because a failing QVERIFY returns at once and would leave the
        // probe set for later tests.
        DateiWechsel::setSchreibprobe({});
        QVERIFY(!ok);
        QCOMPARE(m_f->vonPlatte()->termine().size(), 0);
        QCOMPARE(readAll(daten() + QStringLiteral("Todo.txt")), QByteArray("alte Notiz\r\n"));
        // No side file copied, no Merker written, and no staging folder DateiWechsel::Ordner left
        // behind.
        QVERIFY(!QFileInfo::exists(daten() + QStringLiteral("MeineHilfe.txt")));
        QVERIFY(!QFileInfo::exists(daten() + Migration::Merker));
        QVERIFY(!QFileInfo::exists(daten() + DateiWechsel::Ordner));
        const QString meldung = dialoge().messages.last();
        // The message names the file and the reason for the failure.
        QVERIFY2(
            meldung.startsWith(QStringLiteral("Die Datenübernahme ist fehlgeschlagen: \"2015-03-01.txt\" "
                                              "kann nicht geschrieben werden: Kein Speicherplatz")),
            qPrintable(meldung));
        QVERIFY(meldung.contains(QStringLiteral("Es wurde nichts übernommen.")));
        // Not taken over, so a new run does not ask whether to repeat it.
        QVERIFY(!Migration::fruehereUebernahme(daten(), m_alt));
    }

    // The data folder remembers a folder taken over; a second run asks first, naming
    // the day and time of the first.
    void secondRunAsksFirst_data()
    {
        QTest::addColumn<bool>("nochmal");
        QTest::newRow("again") << true;
        QTest::newRow("not again") << false;
    }

    void secondRunAsksFirst()
    {
        QFETCH(bool, nochmal);
        altordnerFuellen();
        kalender().TermineLaden();
        // The first run records the fixture's time for m_alt, which fruehereUebernahme returns.
        QVERIFY(migration().ausfuehren(m_alt));
        const qsizetype einmal = kalender().termine().size();
        QCOMPARE(Migration::fruehereUebernahme(daten(), m_alt),
                 std::optional(QDateTime(QDate(2026, 5, 4), QTime(8, 15, 30))));
        dialoge().questions.clear();
        // Only the repeat question is scripted; every later question counts as yes.
        dialoge().scriptedAnswers = {nochmal ? UserDialogs::Answer::Yes : UserDialogs::Answer::No};
        QCOMPARE(migration().ausfuehren(m_alt), nochmal);
        // The question gives the earlier run as dd.MM.yyyy and HH:mm.
        QCOMPARE(dialoge().questions.first(),
                 QStringLiteral("Diese Daten wurden am 04.05.2026 um 08:15 Uhr bereits übernommen. "
                                "Trotzdem noch einmal übernehmen?"));
        // Yes doubles the entries and leaves a second backup even though the fixture's time has
        // not changed.
        QCOMPARE(kalender().termine().size(), nochmal ? 2 * einmal : einmal);
        QCOMPARE(QDir(daten() + QStringLiteral("Sicherungen")).entryList(QDir::Files).size(),
                 nochmal ? 2 : 1);
        // Another folder has not been taken over.
        QVERIFY(!Migration::fruehereUebernahme(daten(), m_programm));
    }

    void sourceFolder_data()
    {
        QTest::addColumn<bool>("datapath");
        QTest::addColumn<QString>("t3In");  // "alt", "daten" or "" for none
        QTest::addColumn<bool>("gewaehlt"); // what the folder dialog does
        QTest::addColumn<bool>("gefragt");
        QTest::addColumn<bool>("ausgefuehrt");
        // T3.txt in the previous version's folder is used without opening the dialog.
        QTest::newRow("previous version folder") << false << QStringLiteral("alt") << false << false << true;
        // With no T3.txt found the dialog opens; a chosen folder is used, and cancelling ends the
        // run.
        QTest::newRow("nothing there, chosen") << false << QString() << true << true << true;
        QTest::newRow("nothing there, cancelled") << false << QString() << false << true << false;
        // With datapath the data folder is searched and the old folder is not looked at, so a
        // T3.txt only in the old folder leads to the dialog.
        QTest::newRow("datapath: data folder") << true << QStringLiteral("daten") << false << false << true;
        QTest::newRow("datapath: old folder not looked at")
            << true << QStringLiteral("alt") << false << true << false;
    }

    void sourceFolder()
    {
        QFETCH(bool, datapath);
        QFETCH(QString, t3In);
        QFETCH(bool, gewaehlt);
        QFETCH(bool, gefragt);
        QFETCH(bool, ausgefuehrt);
        // The chosen folder always holds a T3.txt with the text "gewählt", so any run that reads
        // it shows that text.
        const QString gewaehlterOrdner = m_f->dir.path() + QStringLiteral("/gewaehlt");
        QDir().mkpath(gewaehlterOrdner);
        if (t3In == QStringLiteral("alt"))
            altdatei(m_alt + QStringLiteral("T3.txt"), satz(kTag, {{3, QStringLiteral("alt")}}));
        else if (t3In == QStringLiteral("daten"))
            altdatei(daten() + QStringLiteral("T3.txt"), satz(kTag, {{3, QStringLiteral("daten")}}));
        altdatei(gewaehlterOrdner + QStringLiteral("/T3.txt"), satz(kTag, {{3, QStringLiteral("gewählt")}}));
        int dialogAufrufe = 0;
        // Counts the calls and returns the folder, or nullopt to act as a cancel.
        auto wahl = [&]() -> std::optional<QString> {
            ++dialogAufrufe;
            return gewaehlt ? std::optional<QString>(gewaehlterOrdner) : std::nullopt;
        };
        // Yes to step 1 and No to step 2; any later question counts as yes.
        dialoge().scriptedAnswers = {UserDialogs::Answer::Yes, UserDialogs::Answer::No};

        QCOMPARE(migration(wahl, datapath).convert5to6(), ausgefuehrt);
        QCOMPARE(dialogAufrufe, gefragt ? 1 : 0);
        QCOMPARE(
            dialoge().messages.contains(QStringLiteral("Bitte wählen Sie das Verzeichnis, in dem die alten "
                                                       "Datendateien sind (T3.txt, S.txt und B.txt)")),
            gefragt);
        // Sicherungen exists only when the migration ran.
        QCOMPARE(QFileInfo::exists(daten() + QStringLiteral("Sicherungen")), ausgefuehrt);
        if (ausgefuehrt)
            QCOMPARE(kalender().termine().first()->Text, t3In.isEmpty() ? QStringLiteral("gewählt") : t3In);
    }
};

QTEST_GUILESS_MAIN(TestMigration)
#include "TestMigration.moc"
