/*
 * Runs the command-line front end through test::cli and checks exit status, standard output and
 * error text. init writes a small store of six entries around a few December days: a timed plain
 * entry, an untimed one, a yearly birthday, a three-day journey, a weekly series and a task, each
 * with a fixed TUID that the expected outputs name. Each test points the commands at that folder
 * with --data. Reading commands (agenda, days, check) are compared by text. Writing commands (add,
 * edit, delete, import, takeover, migrate) are checked by reloading the store with TerminStore and
 * comparing file bytes. Status 0 means success, 1 a refused call or a fault found, and 2 a run on
 * an incompletely read store.
 */
#include "cli/CliBefehle.h"
#include "support/CliLauf.h"
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/ZipArchiv.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

namespace {

using test::cli;
using test::Lauf;

// Entry with a fixed change time. Without a valid time the date value holds only the day, so the
// entry counts as untimed. The fixed Timestamp lets the edit tests see it change.
TerminPtr eintrag(quint8 typ, const QDate& tag, const QString& text, const QString& uid,
                  const QTime& zeit = {})
{
    auto t = std::make_shared<TTermin>();
    t->Typ = typ;
    t->DatumZeit = zeit.isValid() ? toDateValue(tag, zeit) : toDateValue(tag);
    t->Text = text;
    t->TUID = uid;
    t->Timestamp = 46000.5;
    return t;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Data folder inside the temporary directory; files the commands create outside it, such as
    // exports and archives, go directly into m_dir.
    QString m_daten;

private Q_SLOTS:
    // Every test starts from the same six entries in a freshly filled folder; cleanup deletes it
    // so files written by one test cannot reach the next.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_daten = m_dir.path() + QStringLiteral("/daten");
        QDir().mkpath(m_daten);
        TerminListe liste;
        liste << eintrag(TerminTyp::Termin, QDate(2026, 12, 12), QStringLiteral("Weihnachtsmarkt"),
                         QStringLiteral("AAAA0001"), QTime(18, 30));
        liste << eintrag(TerminTyp::Termin, QDate(2026, 12, 13), QStringLiteral("Brunch"),
                         QStringLiteral("AAAA0002"));
        liste << eintrag(TerminTyp::Jaehrlich, QDate(1980, 12, 13), QStringLiteral("Geburtstag Anna [1980]"),
                         QStringLiteral("AAAA0003"));
        auto reise = eintrag(TerminTyp::Mehrtaegig, QDate(2026, 12, 12), QStringLiteral("Reise"),
                             QStringLiteral("AAAA0004"));
        reise->DatumZeitEnde = toDateValue(QDate(2026, 12, 14));
        liste << reise;
        auto serie = eintrag(TerminTyp::Serie, QDate(2026, 12, 7), QStringLiteral("Yoga"),
                             QStringLiteral("AAAA0005"), QTime(7, 0));
        serie->STconfi = 3000; // every Monday
        liste << serie;
        liste << eintrag(TerminTyp::Aufgabe, QDate(2026, 12, 14), QStringLiteral("Steuer"),
                         QStringLiteral("AAAA0006"));
        // Only the task is checkable.
        liste.last()->checkable = true;
        // The store folder is passed with a trailing slash, as in every TerminStore call in this
        // file.
        QVERIFY(TerminStore(m_daten + u'/').TermineSpeichern(liste));
    }

    void cleanup() { QDir(m_daten).removeRecursively(); }

    void agendaPrintsTheTextOfTheDays()
    {
        // --country - switches holidays off, so the day headers carry no holiday text.
        const Lauf l = cli({QStringLiteral("--data"), m_daten, QStringLiteral("--country"),
                            QStringLiteral("-"), QStringLiteral("agenda"), QStringLiteral("--from"),
                            QStringLiteral("12.12.2026"), QStringLiteral("--days"), QStringLiteral("3")});
        QCOMPARE(l.status, 0);
        // Each header shows date, weekday, day of year and week number. A timed plain entry is
        // listed with its time, and the other kinds follow with a label. The separator after the
        // Sunday is made of '=' rather than '-'. The task due on the third day is not listed,
        // although the days command lists it.
        const QString erwartet = QStringLiteral("12.12.2026 Samstag Tag:346 KW:50 \n"
                                                "  18:30 Weihnachtsmarkt\n"
                                                "   Mehrtägig: Reise\n"
                                                "------------------------------------------\n"
                                                "13.12.2026 Sonntag Tag:347 KW:50 \n"
                                                "  Brunch\n"
                                                "   Mehrtägig: Reise\n"
                                                "   Jährlich: Geburtstag Anna [1980]\n"
                                                "==========================================\n"
                                                "14.12.2026 Montag Tag:348 KW:51 \n"
                                                "   Serientermin: 07:00 Yoga\n"
                                                "   Mehrtägig: Reise\n"
                                                "------------------------------------------\n");
        QCOMPARE(l.out, erwartet);
    }

    void agendaStartsTodayByDefault()
    {
        // Without --from the agenda starts on the clock's day, fixed here by the manual clock.
        ScopedManualClock uhr(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        const Lauf l =
            cli({QStringLiteral("--data"), m_daten, QStringLiteral("--country"), QStringLiteral("-"),
                 QStringLiteral("agenda"), QStringLiteral("--days"), QStringLiteral("1")});
        QCOMPARE(l.status, 0);
        QVERIFY(l.out.startsWith(QStringLiteral("13.12.2026 Sonntag")));
        // One day gives five lines: header, Brunch, journey, birthday and separator.
        QCOMPARE(l.out.count(u'\n'), 5);
    }

    void daysPrintsOneObjectPerLine()
    {
        // An empty file named after a day is a note for that day, so the first object must report
        // notiz true.
        QVERIFY(QFile(m_daten + QStringLiteral("/2026-12-13.txt")).open(QIODevice::WriteOnly));
        const Lauf l = cli({QStringLiteral("--data"), m_daten, QStringLiteral("--country"),
                            QStringLiteral("-"), QStringLiteral("days"), QStringLiteral("--from"),
                            QStringLiteral("13.12.2026"), QStringLiteral("--days"), QStringLiteral("2")});
        QCOMPARE(l.status, 0);
        // days writes one JSON object per line, one line per requested day.
        const QStringList zeilen = l.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(zeilen.size(), 2);
        // Only the start and end of the line are compared; the moon phase between them is left
        // unchecked.
        QVERIFY(zeilen[0].startsWith(
            QStringLiteral("{\"date\":\"13.12.2026\",\"jahrestag\":347,\"kalenderwoche\":50,"
                           "\"mondphase\":")));
        QVERIFY(zeilen[0].endsWith(QStringLiteral(",\"feiertagstext\":\"\",\"notiz\":true,"
                                                  "\"termine\":[\"AAAA0002\",\"AAAA0004\",\"AAAA0003\"]}")));
        const QJsonObject zweiter = QJsonDocument::fromJson(zeilen[1].toUtf8()).object();
        QCOMPARE(zweiter.value(QStringLiteral("notiz")).toBool(), false);
        // The second day lists the series, the task and the journey, so the task appears here even
        // though the agenda leaves it out.
        QCOMPARE(zweiter.value(QStringLiteral("termine")).toVariant().toStringList(),
                 (QStringList{QStringLiteral("AAAA0005"), QStringLiteral("AAAA0006"),
                              QStringLiteral("AAAA0004")}));
    }

    void addAppendsAndKeepsTheOtherEntries()
    {
        const QString pfad = m_daten + QStringLiteral("/termine.dat");
        const QByteArray vorher = test::readAll(pfad);
        // Without --country. The arguments are date, time, then the remaining words, which are
        // joined with a space into the text.
        const Lauf l =
            cli({QStringLiteral("--data"), m_daten, QStringLiteral("add"), QStringLiteral("24.12.2026"),
                 QStringLiteral("20:00"), QStringLiteral("Bescherung"), QStringLiteral("bei Oma")});
        QCOMPARE(l.status, 0);
        const QString uid = l.out.trimmed();
        // add prints only the new TUID, which is eight characters long.
        QCOMPARE(uid.size(), 8);
        const QByteArray nachher = test::readAll(pfad);
        // The old entries stay byte for byte; the new one is appended before "]".
        QVERIFY(nachher.startsWith(
            QByteArray(vorher.left(vorher.size() - 3) + ",{\"Typ\":0,\"Datum\":46380.8333333333")));
        QVERIFY(nachher.contains(QByteArray("\"TUID\":\"" + uid.toLatin1() + "\"")));
        QVERIFY(nachher.endsWith("]\r\n"));

        TerminListe liste;
        QVERIFY(TerminStore(m_daten + u'/').TermineLaden(liste));
        QCOMPARE(liste.size(), 7);
        QCOMPARE(liste.last()->Text, QStringLiteral("Bescherung bei Oma"));
        // A new entry starts at Rev 0, so the next sync sees it as changed.
        QCOMPARE(liste.last()->Rev, 0);
    }

    // Both formats round trip through the command line: exported entries come back as
    // updates of themselves, with --copy as new entries beside them.
    // edit and delete change the stored entry as the window's editor and delete command
    // do: marked changed for the sync (Rev 0, new Timestamp), deleted ones kept as tombstones.
    void editAndDeleteChangeOneEntry_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("tuid");
        QTest::addColumn<QString>("text");
        // Expected start including time; midnight when the entry has no time.
        QTest::addColumn<QDateTime>("beginn");
        QTest::addColumn<QDate>("ende"); // invalid: not checked
        // Expected delete flag: 1 after delete, 0 after edit.
        QTest::addColumn<int>("del");
        const QString datum = QStringLiteral("--date");
        QTest::newRow("text") << QStringList{QStringLiteral("edit"), QStringLiteral("AAAA0001"),
                                             QStringLiteral("--text"), QStringLiteral("Glühwein")}
                              << QStringLiteral("AAAA0001") << QStringLiteral("Glühwein")
                              << QDateTime(QDate(2026, 12, 12), QTime(18, 30)) << QDate() << 0;
        // --date changes the day only; the 18:30 time stays.
        QTest::newRow("date keeps the time")
            << QStringList{QStringLiteral("edit"), QStringLiteral("AAAA0001"), datum,
                           QStringLiteral("19.12.2026")}
            << QStringLiteral("AAAA0001") << QStringLiteral("Weihnachtsmarkt")
            << QDateTime(QDate(2026, 12, 19), QTime(18, 30)) << QDate() << 0;
        QTest::newRow("time") << QStringList{QStringLiteral("edit"), QStringLiteral("AAAA0002"),
                                             QStringLiteral("--time"), QStringLiteral("9:15")}
                              << QStringLiteral("AAAA0002") << QStringLiteral("Brunch")
                              << QDateTime(QDate(2026, 12, 13), QTime(9, 15)) << QDate() << 0;
        // --no-time leaves the entry at midnight of its day.
        QTest::newRow("no time") << QStringList{QStringLiteral("edit"), QStringLiteral("AAAA0001"),
                                                QStringLiteral("--no-time")}
                                 << QStringLiteral("AAAA0001") << QStringLiteral("Weihnachtsmarkt")
                                 << QDateTime(QDate(2026, 12, 12), QTime(0, 0)) << QDate() << 0;
        // The end moves by the same number of days as the start. The journey from the 12th to the
        // 14th, moved to the 20th, ends on the 22nd.
        QTest::newRow("multi-day moves as a whole")
            << QStringList{QStringLiteral("edit"), QStringLiteral("AAAA0004"), datum,
                           QStringLiteral("20.12.2026")}
            << QStringLiteral("AAAA0004") << QStringLiteral("Reise")
            << QDateTime(QDate(2026, 12, 20), QTime(0, 0)) << QDate(2026, 12, 22) << 0;
        // delete keeps the entry as a tombstone with its text and date.
        QTest::newRow("delete") << QStringList{QStringLiteral("delete"), QStringLiteral("AAAA0002")}
                                << QStringLiteral("AAAA0002") << QStringLiteral("Brunch")
                                << QDateTime(QDate(2026, 12, 13), QTime(0, 0)) << QDate() << 1;
        // A series is deleted as a whole entry, with its start and time unchanged.
        QTest::newRow("delete a series")
            << QStringList{QStringLiteral("delete"), QStringLiteral("AAAA0005")} << QStringLiteral("AAAA0005")
            << QStringLiteral("Yoga") << QDateTime(QDate(2026, 12, 7), QTime(7, 0)) << QDate() << 1;
    }
    void editAndDeleteChangeOneEntry()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, tuid);
        QFETCH(QString, text);
        QFETCH(QDateTime, beginn);
        QFETCH(QDate, ende);
        QFETCH(int, del);
        // The clock decides the Timestamp the command writes, which must differ from the one
        // eintrag set.
        ScopedManualClock uhr(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
        TerminListe vorher;
        QVERIFY(TerminStore(m_daten + u'/').TermineLaden(vorher));
        // The row's arguments follow the --data option.
        const Lauf l = cli(QStringList{QStringLiteral("--data"), m_daten} + args);
        QVERIFY2(l.status == 0, qPrintable(l.err));
        // The command output names the TUID it touched.
        QVERIFY(l.out.contains(tuid));

        TerminListe nachher;
        QVERIFY(TerminStore(m_daten + u'/').TermineLaden(nachher));
        QCOMPARE(nachher.size(), vorher.size());
        // Count and order stay the same. Every other entry keeps its Timestamp, so only the target
        // is marked as changed.
        for (qsizetype i = 0; i < nachher.size(); ++i) {
            const TTermin& t = *nachher[i];
            QCOMPARE(t.TUID, vorher[i]->TUID);
            if (t.TUID != tuid) {
                QCOMPARE(t.Timestamp, vorher[i]->Timestamp);
                continue;
            }
            QCOMPARE(t.Text, text);
            QCOMPARE(dateTimeOf(t.DatumZeit), beginn);
            if (ende.isValid())
                QCOMPARE(dateOf(t.DatumZeitEnde), ende);
            QCOMPARE(t.del, del);
            // Rev 0 and a new Timestamp mark the entry for the next sync.
            QCOMPARE(t.Rev, 0);
            QVERIFY(t.Timestamp != vorher[i]->Timestamp);
        }
    }

    void editAndDeleteRefuseBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("meldung");
        const QString edit = QStringLiteral("edit");
        QTest::newRow("unknown TUID")
            << QStringList{edit, QStringLiteral("XXXX9999"), QStringLiteral("--text"), QStringLiteral("x")}
            << QStringLiteral("keinen Termin mit der TUID XXXX9999");
        QTest::newRow("nothing to change")
            << QStringList{edit, QStringLiteral("AAAA0001")} << QStringLiteral("Nichts zu ändern");
        // The 31st of February does not exist and is refused.
        QTest::newRow("bad date") << QStringList{edit, QStringLiteral("AAAA0001"), QStringLiteral("--date"),
                                                 QStringLiteral("31.02.2026")}
                                  << QStringLiteral("Ungültiges Datum");
        QTest::newRow("bad time") << QStringList{edit, QStringLiteral("AAAA0001"), QStringLiteral("--time"),
                                                 QStringLiteral("25:00")}
                                  << QStringLiteral("Ungültige Uhrzeit");
        QTest::newRow("time and no time")
            << QStringList{edit, QStringLiteral("AAAA0001"), QStringLiteral("--time"),
                           QStringLiteral("10:00"), QStringLiteral("--no-time")}
            << QStringLiteral("schließen einander aus");
        // Text made only of spaces counts as empty.
        QTest::newRow("empty text") << QStringList{edit, QStringLiteral("AAAA0001"), QStringLiteral("--text"),
                                                   QStringLiteral("  ")}
                                    << QStringLiteral("braucht einen Text");
        // Only plain entries take a time, so the task refuses --time.
        QTest::newRow("time of a task") << QStringList{edit, QStringLiteral("AAAA0006"),
                                                       QStringLiteral("--time"), QStringLiteral("10:00")}
                                        << QStringLiteral("Uhrzeit haben nur einfache Termine");
        // A series refuses --date, and the message names the series.
        QTest::newRow("date of a series")
            << QStringList{edit, QStringLiteral("AAAA0005"), QStringLiteral("--date"),
                           QStringLiteral("01.12.2026")}
            << QStringLiteral("Serientermins");
        QTest::newRow("unknown option")
            << QStringList{edit, QStringLiteral("AAAA0001"), QStringLiteral("--farbe"), QStringLiteral("rot")}
            << QStringLiteral("Unbekannte Option: --farbe");
        // delete without a TUID gets the usage line.
        QTest::newRow("delete without TUID")
            << QStringList{QStringLiteral("delete")} << QStringLiteral("tirsanel-cli delete TUID");
    }
    // Every refusal exits 1, prints its reason on stderr, and leaves the store file byte for byte
    // unchanged.
    void editAndDeleteRefuseBadInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, meldung);
        const QByteArray vorher = test::readAll(m_daten + QStringLiteral("/termine.dat"));
        const Lauf l = cli(QStringList{QStringLiteral("--data"), m_daten} + args);
        QCOMPARE(l.status, 1);
        QVERIFY2(l.err.contains(meldung), qPrintable(l.err));
        QCOMPARE(test::readAll(m_daten + QStringLiteral("/termine.dat")), vorher);
    }

    // A deleted entry is gone for both commands; deleting twice says so.
    void deletedEntryIsGone()
    {
        // After the first delete the entry is a tombstone. A second delete and an edit must both
        // exit 1 and say that it is deleted.
        const QStringList daten{QStringLiteral("--data"), m_daten};
        QCOMPARE(cli(daten + QStringList{QStringLiteral("delete"), QStringLiteral("AAAA0001")}).status, 0);
        for (const QStringList& args : {QStringList{QStringLiteral("delete"), QStringLiteral("AAAA0001")},
                                        QStringList{QStringLiteral("edit"), QStringLiteral("AAAA0001"),
                                                    QStringLiteral("--text"), QStringLiteral("x")}}) {
            const Lauf l = cli(daten + args);
            QCOMPARE(l.status, 1);
            QVERIFY2(l.err.contains(QStringLiteral("ist gelöscht")), qPrintable(l.err));
        }
    }

    void exportAndImport_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("kopie");
        QTest::newRow("tir6, update") << QStringLiteral("tir6") << false;
        QTest::newRow("tir6, copy") << QStringLiteral("tir6") << true;
        QTest::newRow("ics, update") << QStringLiteral("ics") << false;
        QTest::newRow("ics, copy") << QStringLiteral("ics") << true;
    }
    void exportAndImport()
    {
        QFETCH(QString, format);
        QFETCH(bool, kopie);
        // The file extension matches the format option, so --ics writes aus.ics.
        const QString datei = m_dir.filePath(QStringLiteral("aus.") + format);
        const Lauf aus = cli({QStringLiteral("--data"), m_daten, QStringLiteral("export"),
                              QStringLiteral("--") + format, datei, QStringLiteral("--from"),
                              QStringLiteral("13.12.2026"), QStringLiteral("--days"), QStringLiteral("1")});
        QCOMPARE(aus.status, 0);
        // Brunch, Anna's birthday and the journey fall on 13 December.
        QCOMPARE(aus.out, QStringLiteral("3 Termine wurden exportiert.\n"));
        // Import is given only the file path; it reads the same format export wrote.
        QStringList args{QStringLiteral("--data"), m_daten, QStringLiteral("import"), datei};
        if (kopie)
            args << QStringLiteral("--copy");
        const Lauf ein = cli(args);
        QCOMPARE(ein.status, 0);
        QVERIFY2(ein.out.startsWith(QStringLiteral("3 Termine wurden importiert.")), qPrintable(ein.out));
        TerminListe liste;
        QVERIFY(TerminStore(m_daten + u'/').TermineLaden(liste));
        // Without --copy the three entries come back as updates of themselves, so six remain. With
        // --copy they are added beside the originals, giving nine.
        QCOMPARE(liste.size(), kopie ? 9 : 6);
        // Brunch stays second in the store and has Rev 0 after the import, so the next sync sees
        // it as changed.
        QCOMPARE(liste[1]->Text, QStringLiteral("Brunch"));
        QCOMPARE(liste[1]->Rev, 0);
    }

    void importRejectsBrokenFiles()
    {
        const QString datei = m_dir.filePath(QStringLiteral("kaputt.tir6"));
        // An array cut off inside its first object.
        test::writeAll(datei, "[{\"Typ\":0,");
        const QByteArray vorher = test::readAll(m_daten + QStringLiteral("/termine.dat"));
        // A file that cannot be read as a whole exits 1 and names the file in typographic quotes.
        // The store stays byte for byte as before.
        const Lauf l = cli({QStringLiteral("--data"), m_daten, QStringLiteral("import"), datei});
        QCOMPARE(l.status, 1);
        QVERIFY2(l.err.contains(QStringLiteral("„kaputt.tir6“")), qPrintable(l.err));
        QCOMPARE(test::readAll(m_daten + QStringLiteral("/termine.dat")), vorher);
    }

    // An entry the calendar cannot use stays out and is named; the others are imported.
    void importLeavesOutUnusableEntries()
    {
        const QString datei = m_dir.filePath(QStringLiteral("gemischt.tir6"));
        // The second object has kind 7, which the calendar does not know.
        test::writeAll(datei, "[{\"Typ\":0,\"TUID\":\"gut00001\",\"DatumZeit\":46000},"
                              "{\"Typ\":7,\"TUID\":\"fremd001\",\"DatumZeit\":46000}]");
        const Lauf l = cli({QStringLiteral("--data"), m_daten, QStringLiteral("import"), datei});
        QCOMPARE(l.status, 0);
        // Only one entry is counted as imported. The left-out one is named on stderr with its
        // reason, and the status stays 0.
        QVERIFY2(l.out.startsWith(QStringLiteral("1 Termine wurden importiert.")), qPrintable(l.out));
        QVERIFY2(l.err.contains(QStringLiteral("fremd001")) &&
                     l.err.contains(QStringLiteral("unbekannte Art 7")),
                 qPrintable(l.err));
        TerminListe liste;
        QVERIFY(TerminStore(m_daten + u'/').TermineLaden(liste));
        // The unusable entry must not have reached the store.
        for (const TerminPtr& t : std::as_const(liste))
            QVERIFY(t->TUID != QStringLiteral("fremd001"));
    }

    void addRejectsBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("bad date") << QStringList{QStringLiteral("31.02.2026"), QStringLiteral("x")}
                                  << QStringLiteral("Ungültiges Datum");
        // A date without text gets the usage line.
        QTest::newRow("no text") << QStringList{QStringLiteral("01.02.2026")} << QStringLiteral("Aufruf");
        QTest::newRow("blank text") << QStringList{QStringLiteral("01.02.2026"), QStringLiteral(" ")}
                                    << QStringLiteral("braucht einen Text");
    }

    // Like the edit refusals: status 1, the reason on stderr, and the store file unchanged.
    void addRejectsBadInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, meldung);
        const QByteArray vorher = test::readAll(m_daten + QStringLiteral("/termine.dat"));
        const Lauf l = cli(QStringList{QStringLiteral("--data"), m_daten, QStringLiteral("add")} + args);
        QCOMPARE(l.status, 1);
        QVERIFY2(l.err.contains(meldung), qPrintable(l.err));
        QCOMPARE(test::readAll(m_daten + QStringLiteral("/termine.dat")), vorher);
    }

    // No command of the command line repairs or moves a damaged store: the reading
    // ones show what they could read and say that it is incomplete.
    void damagedStoreIsLeftAlone_data()
    {
        QTest::addColumn<QStringList>("befehl");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("ausgabe");
        // Only the first entry, the timed one on the 12th, survives the cut, so reading commands
        // still print it but exit 2.
        QTest::newRow("days") << QStringList{QStringLiteral("days"), QStringLiteral("--from"),
                                             QStringLiteral("12.12.2026"), QStringLiteral("--days"),
                                             QStringLiteral("1")}
                              << 2 << QStringLiteral("\"termine\":[\"AAAA0001\"]");
        QTest::newRow("agenda") << QStringList{QStringLiteral("agenda"), QStringLiteral("--from"),
                                               QStringLiteral("12.12.2026"), QStringLiteral("--days"),
                                               QStringLiteral("1")}
                                << 2 << QStringLiteral("Weihnachtsmarkt");
        // check finds the fault, reports it on stdout, and exits 1.
        QTest::newRow("check") << QStringList{QStringLiteral("check")} << 1 << QStringLiteral("nicht lesbar");
        // add also exits 2. The empty expected text puts no demand on the output.
        QTest::newRow("add") << QStringList{QStringLiteral("add"), QStringLiteral("01.01.2027"),
                                            QStringLiteral("Neujahrsempfang")}
                             << 2 << QString();
    }

    void damagedStoreIsLeftAlone()
    {
        QFETCH(QStringList, befehl);
        QFETCH(int, status);
        QFETCH(QString, ausgabe);
        // Dialogs are captured instead of shown; their messages count as said to the user.
        ScopedHeadlessDialogs dialoge;
        const QString pfad = m_daten + QStringLiteral("/termine.dat");
        const QByteArray gut = test::readAll(pfad);
        // Cut off inside the second entry: the first one can still be read.
        const QByteArray kaputt = gut.left(gut.indexOf("},{") + 12);
        test::writeAll(pfad, kaputt);

        const Lauf l = cli(
            QStringList{QStringLiteral("--data"), m_daten, QStringLiteral("--country"), QStringLiteral("-")} +
            befehl);
        QCOMPARE(l.status, status);
        QVERIFY2(l.out.contains(ausgabe), qPrintable(l.out));
        // No command may rewrite the file or leave a renamed copy such as termine.dat.* beside it.
        QCOMPARE(test::readAll(pfad), kaputt);
        QCOMPARE(QDir(m_daten).entryList({QStringLiteral("termine.dat.*")}), QStringList{});
        const QString gesagt = dialoge->messages.join(u'\n') + l.err;
        // check reports on stdout, so only the other commands must say that the store is
        // incomplete.
        if (befehl.first() != QStringLiteral("check"))
            QVERIFY2(gesagt.contains(QStringLiteral("nicht vollständig")), qPrintable(gesagt));
    }

    void checkNamesKeptDamagedStores()
    {
        // A kept damaged store named after termine.dat with a suffix. The live store is sound, so
        // check exits 0 yet lists the kept file by name.
        test::writeAll(m_daten + QStringLiteral("/termine.dat.unlesbar-20261201-080000"), "alt");
        const Lauf l = cli({QStringLiteral("--data"), m_daten, QStringLiteral("check")});
        QCOMPARE(l.status, 0);
        QVERIFY2(l.out.contains(QStringLiteral("termine.dat.unlesbar-20261201-080000")), qPrintable(l.out));
    }

    void checkReportsWhatIsWrong_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("befund");
        // An empty row keeps the store written by init, which holds six entries.
        QTest::newRow("sound") << QByteArray() << 0 << QStringLiteral("in Ordnung: 6 Einträge");
        QTest::newRow("not json") << QByteArray("\xEF\xBB\xBFhallo") << 1 << QStringLiteral("nicht lesbar");
        // An array element that is not an object is skipped, and check counts that as a fault.
        QTest::newRow("skipped") << QByteArray("[1,{\"Typ\":0,\"TUID\":\"a\"}]") << 1
                                 << QStringLiteral("übersprungen");
        QTest::newRow("unknown kind")
            << QByteArray("[{\"Typ\":7,\"TUID\":\"a\"}]") << 1 << QStringLiteral("unbekannte Art 7");
        // A multi-day entry whose end lies one day before its start.
        QTest::newRow("end before start")
            << QByteArray("[{\"Typ\":2,\"Datum\":100,\"DatumEnde\":99,\"TUID\":\"a\"}]") << 1
            << QStringLiteral("Ende vor dem Anfang");
        // The file writes the exponent in upper case; the report prints it as 1e+300.
        QTest::newRow("impossible date")
            << QByteArray("[{\"Typ\":0,\"Datum\":1E300,\"TUID\":\"a\"}]") << 1
            << QStringLiteral("Datum 1e+300 liegt außerhalb von 01.01.0100 bis 31.12.9999");
        // The same TUID on two entries of different kinds is reported with its count.
        QTest::newRow("duplicate") << QByteArray("[{\"Typ\":0,\"TUID\":\"a\"},{\"Typ\":1,\"TUID\":\"a\"}]")
                                   << 1 << QStringLiteral("TUID a kommt 2-mal vor");
    }

    void checkReportsWhatIsWrong()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(int, status);
        QFETCH(QString, befund);
        // An empty row leaves the store from init in place.
        if (!inhalt.isEmpty())
            test::writeAll(m_daten + QStringLiteral("/termine.dat"), inhalt);
        const Lauf l = cli({QStringLiteral("--data"), m_daten, QStringLiteral("check")});
        QCOMPARE(l.status, status);
        QVERIFY2(l.out.contains(befund), qPrintable(l.out));
    }

    void demoCreatesALivelyCalendarOnlyInANewFolder()
    {
        ScopedManualClock uhr(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        const QString ordner = m_dir.path() + QStringLiteral("/demo");
        // demo finds its bundled files through --program-dir and fills a new folder.
        const Lauf l =
            cli({QStringLiteral("--program-dir"), test::programDir(), QStringLiteral("demo"), ordner});
        QCOMPARE(l.status, 0);
        TerminListe liste;
        QVERIFY(TerminStore(ordner + u'/').TermineLaden(liste));
        QSet<int> arten;
        for (const TerminPtr& t : liste)
            arten.insert(t->Typ);
        // Every kind occurs in the demo: 0 to 5 and the task kind 10.
        QCOMPARE(arten, (QSet<int>{0, 1, 2, 3, 4, 5, 10}));
        // It also writes a note for the clock's day and a holiday file.
        QVERIFY(QFile::exists(ordner + QStringLiteral("/2026-12-13.txt")));
        QVERIFY(QFile::exists(ordner + QStringLiteral("/Deutschland.hol")));

        const Lauf agenda = cli({QStringLiteral("--data"), ordner, QStringLiteral("agenda"),
                                 QStringLiteral("--days"), QStringLiteral("30")});
        QCOMPARE(agenda.status, 0);
        // Within 30 days of the fixed clock the agenda shows at least one series occurrence.
        QVERIFY(agenda.out.contains(QStringLiteral("Serientermin:")));

        // A second run into the same folder is refused because it already holds entries.
        const Lauf nochmal = cli({QStringLiteral("demo"), ordner});
        QCOMPARE(nochmal.status, 1);
        QVERIFY(nochmal.err.contains(QStringLiteral("bereits Termine")));
    }

    void holidaysFollowTheOptions()
    {
        ScopedManualClock uhr(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        const QString ordner = m_dir.path() + QStringLiteral("/hol");
        QCOMPARE(
            cli({QStringLiteral("--program-dir"), test::programDir(), QStringLiteral("demo"), ordner}).status,
            0);
        // The feiertagstext of the one day that days prints for the given options.
        auto text = [&](const QStringList& optionen, const QString& datum) {
            const Lauf l = cli(QStringList{QStringLiteral("--data"), ordner} + optionen +
                               QStringList{QStringLiteral("days"), QStringLiteral("--from"), datum,
                                           QStringLiteral("--days"), QStringLiteral("1")});
            return QJsonDocument::fromJson(l.out.toUtf8())
                .object()
                .value(QStringLiteral("feiertagstext"))
                .toString();
        };
        const QStringList sachsen{QStringLiteral("--country"), QStringLiteral("Deutschland"),
                                  QStringLiteral("--state"), QStringLiteral("Sachsen")};
        const QStringList bayern{QStringLiteral("--country"), QStringLiteral("Deutschland"),
                                 QStringLiteral("--state"), QStringLiteral("Bayern")};
        // On the same day the text starts with '#' for Sachsen but not for Bayern, so the state
        // option changes the result.
        QVERIFY(text(sachsen, QStringLiteral("18.11.2026")).startsWith(u'#'));
        QVERIFY(!text(bayern, QStringLiteral("18.11.2026")).startsWith(u'#'));
        // --country - switches holidays off, so even the 25th of December has no text.
        QVERIFY(
            text({QStringLiteral("--country"), QStringLiteral("-")}, QStringLiteral("25.12.2026")).isEmpty());

        // An unknown state name exits 1 and lists the valid names.
        const Lauf falsch =
            cli({QStringLiteral("--data"), ordner, QStringLiteral("--country"), QStringLiteral("Deutschland"),
                 QStringLiteral("--state"), QStringLiteral("Bavaria"), QStringLiteral("agenda")});
        QCOMPARE(falsch.status, 1);
        QVERIFY(falsch.err.contains(QStringLiteral("Möglich sind: Baden-Württemberg")));
    }

    void backupHoldsTheDataFolder()
    {
        // A second file beside the store; the archive must hold both.
        test::writeAll(m_daten + QStringLiteral("/Todo.txt"), "Notiz\r\n");
        const QString archiv = m_dir.path() + QStringLiteral("/sicherung.zip");
        const Lauf l = cli({QStringLiteral("--data"), m_daten, QStringLiteral("backup"), archiv});
        QCOMPARE(l.status, 0);
        // The output counts the files saved before naming the archive.
        QVERIFY2(l.out.startsWith(QStringLiteral("Gesichert: 2 Dateien in ")), qPrintable(l.out));
        const ZipArchiv::Verzeichnis v = ZipArchiv::lesen(archiv);
        QVERIFY(v.ok);
        QCOMPARE(v.eintraege.size(), 2);
        QCOMPARE(v.eintraege.at(0).name, QStringLiteral("Todo.txt"));
        QCOMPARE(v.eintraege.at(1).name, QStringLiteral("termine.dat"));
    }

    void takeoverReplacesOnlyWithYes_data()
    {
        QTest::addColumn<QStringList>("optionen");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("termine");
        QTest::addColumn<bool>("einstellungen");
        // Without --yes takeover only previews, exits 1, and asks for --yes on stderr.
        QTest::newRow("preview only") << QStringList{} << 1 << false << false;
        QTest::newRow("yes") << QStringList{QStringLiteral("--yes")} << 0 << true << false;
        // --with-settings also copies the settings file from the source.
        QTest::newRow("with settings")
            << QStringList{QStringLiteral("--with-settings"), QStringLiteral("--yes")} << 0 << true << true;
    }

    void takeoverReplacesOnlyWithYes()
    {
        QFETCH(QStringList, optionen);
        QFETCH(int, status);
        QFETCH(bool, termine);
        QFETCH(bool, einstellungen);
        // The clock's seconds appear in the backup file name checked below.
        ScopedManualClock uhr(QDateTime(QDate(2026, 12, 13), QTime(10, 0, 7)));
        const QString quelle = m_dir.path() + QStringLiteral("/quelle/");
        QDir().mkpath(quelle);
        // The source store holds a single yearly entry.
        TerminListe liste{eintrag(TerminTyp::Jaehrlich, QDate(1990, 4, 2), QStringLiteral("Ben"),
                                  QStringLiteral("BBBB0001"))};
        QVERIFY(TerminStore(quelle).TermineSpeichern(liste));
        test::writeAll(quelle + QStringLiteral("settings41.ini"), "[Form3]\r\nquelle=1\r\n");
        const QByteArray vorher = test::readAll(m_daten + QStringLiteral("/termine.dat"));

        const Lauf l = cli(
            QStringList{QStringLiteral("--data"), m_daten, QStringLiteral("takeover"), quelle} + optionen);
        QCOMPARE(l.status, status);
        // The preview lists counts per kind: no plain entries and one yearly entry.
        QVERIFY2(l.out.startsWith(QStringLiteral("normale Termine (0)\njährliche Termine (1)\n")),
                 qPrintable(l.out));
        // After a takeover the store equals the source file byte for byte; otherwise it is
        // unchanged.
        QCOMPARE(test::readAll(m_daten + QStringLiteral("/termine.dat")),
                 termine ? test::readAll(quelle + QStringLiteral("termine.dat")) : vorher);
        QCOMPARE(QFile::exists(m_daten + QStringLiteral("/settings41.ini")), einstellungen);
        // Before replacing anything, the old data is saved in a ZIP named with the clock's date
        // and time. Native separators are used because the printed path uses them.
        const QString sicherung = QDir::toNativeSeparators(
            m_daten + QStringLiteral("/Sicherungen/Tirsanel_vor_Uebernahme_2026-12-13_10-00-07.zip"));
        QCOMPARE(QFile::exists(sicherung), termine);
        if (termine)
            QVERIFY2(l.out.contains(QStringLiteral("vorher gesichert in: ") + sicherung), qPrintable(l.out));
        else
            QVERIFY2(l.err.contains(QStringLiteral("--yes")), qPrintable(l.err));
    }

    void migrateConvertsWithoutQuestions()
    {
        const QString alt = m_dir.path() + QStringLiteral("/alt/");
        QDir().mkpath(alt);
        // First line a number, then fifteen more lines of which only the third carries text. The
        // test expects that text to arrive as Müller with k set to 1.
        QByteArray t3 = QByteArray::number(46368) + "\r\n";
        for (int z = 1; z < 16; ++z)
            t3 += (z == 3 ? QByteArray("\xA7M\xFCller") : QByteArray()) + "\r\n";
        test::writeAll(alt + QStringLiteral("T3.txt"), t3);
        // A day note in the old folder; it must arrive in the data folder byte for byte.
        test::writeAll(alt + QStringLiteral("2026-12-12.txt"), "Notiz\r\n");

        // Without --yes, migrate refuses and names the missing option.
        const Lauf ohne = cli({QStringLiteral("--data"), m_daten, QStringLiteral("migrate"), alt});
        QCOMPARE(ohne.status, 1);
        QVERIFY(ohne.err.contains(QStringLiteral("--yes")));

        const Lauf l =
            cli({QStringLiteral("--data"), m_daten, QStringLiteral("migrate"), alt, QStringLiteral("--yes")});
        QCOMPARE(l.status, 0);
        // The six entries from init plus one converted entry give seven.
        QVERIFY2(l.out.contains(QStringLiteral("Termine jetzt insgesamt: 7")), qPrintable(l.out));
        QVERIFY(l.out.contains(QStringLiteral("vorher gesichert in: ")));
        TerminListe liste;
        QVERIFY(TerminStore(m_daten + u'/').TermineLaden(liste));
        QCOMPARE(liste.last()->Text, QStringLiteral("Müller"));
        QCOMPARE(liste.last()->k, 1);
        QCOMPARE(test::readAll(m_daten + QStringLiteral("/2026-12-12.txt")), QByteArray("Notiz\r\n"));

        // The folder is remembered: a second run needs --again.
        const Lauf zweiter =
            cli({QStringLiteral("--data"), m_daten, QStringLiteral("migrate"), alt, QStringLiteral("--yes")});
        QCOMPARE(zweiter.status, 1);
        QVERIFY2(zweiter.err.contains(QStringLiteral("bereits übernommen")) &&
                     zweiter.err.contains(QStringLiteral("--again")),
                 qPrintable(zweiter.err));
        const Lauf nochmal = cli({QStringLiteral("--data"), m_daten, QStringLiteral("migrate"), alt,
                                  QStringLiteral("--yes"), QStringLiteral("--again")});
        QCOMPARE(nochmal.status, 0);
        // With --again the same entry is added once more, giving eight.
        QVERIFY2(nochmal.out.contains(QStringLiteral("Termine jetzt insgesamt: 8")), qPrintable(nochmal.out));
    }

    // A store larger than the calendar reads is reported, not called fine.
    void checkReportsAStoreAboveTheLimit()
    {
        // A sparse file one byte over MaxBytes that starts with a valid empty array, so only its
        // size is at fault. The report names the limit as 64 MB.
        QVERIFY(test::sparseFile(m_daten + QStringLiteral("/termine.dat"), TerminStore::MaxBytes + 1,
                                 "\xEF\xBB\xBF[]"));
        const Lauf l = cli({QStringLiteral("--data"), m_daten, QStringLiteral("check")});
        QCOMPARE(l.status, 1);
        QVERIFY2(l.out.contains(QStringLiteral("zu groß")) && l.out.contains(QStringLiteral("64 MB")),
                 qPrintable(l.out));
    }

    void usageErrorsAndHelp_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // Help exits 0 and lists the commands.
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("Befehle:");
        QTest::newRow("command help") << QStringList{QStringLiteral("agenda"), QStringLiteral("--help")} << 0
                                      << QStringLiteral("--from TT.MM.JJJJ");
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("frobnicate")} << 1 << QStringLiteral("Unbekannter Befehl");
        // Zero days is refused.
        QTest::newRow("bad days") << QStringList{QStringLiteral("agenda"), QStringLiteral("--days"),
                                                 QStringLiteral("0")}
                                  << 1 << QStringLiteral("Ungültige Anzahl Tage");
        // A --from date in year-month-day form is refused; the form shown in the help is
        // day.month.year.
        QTest::newRow("bad from") << QStringList{QStringLiteral("days"), QStringLiteral("--from"),
                                                 QStringLiteral("2026-12-01")}
                                  << 1 << QStringLiteral("Ungültiges Datum");
        // A --data folder that does not exist is refused before any command runs.
        QTest::newRow("missing folder")
            << QStringList{QStringLiteral("--data"), QStringLiteral("/nirgendwo/da"),
                           QStringLiteral("agenda")}
            << 1 << QStringLiteral("existiert nicht");
        QTest::newRow("backup help") << QStringList{QStringLiteral("backup"), QStringLiteral("--help")} << 0
                                     << QStringLiteral("als ZIP-Archiv in DATEI");
        // backup without a target file gets its usage line.
        QTest::newRow("backup without file") << QStringList{QStringLiteral("backup")} << 1
                                             << QStringLiteral("Aufruf: tirsanel-cli backup DATEI");
        QTest::newRow("takeover of nothing")
            << QStringList{QStringLiteral("takeover"), QStringLiteral("/nirgendwo/da"),
                           QStringLiteral("--yes")}
            << 1 << QStringLiteral("existiert nicht");
        // takeover knows only its own options, so --ja is refused by name.
        QTest::newRow("takeover unknown option")
            << QStringList{QStringLiteral("takeover"), QStringLiteral("x"), QStringLiteral("--ja")} << 1
            << QStringLiteral("Unbekannte Option: --ja");
        QTest::newRow("migrate without folder")
            << QStringList{QStringLiteral("migrate"), QStringLiteral("--yes")} << 1
            << QStringLiteral("Aufruf: tirsanel-cli migrate ORDNER --yes");
    }

    void usageErrorsAndHelp()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, text);
        // No --data is given; these calls fail or print help before any data folder is needed.
        const Lauf l = cli(args);
        QCOMPARE(l.status, status);
        // Both streams are searched, since the rows do not fix which one carries the text.
        const QString alles = l.out + l.err;
        QVERIFY2(alles.contains(text), qPrintable(alles));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "TestCli.moc"
