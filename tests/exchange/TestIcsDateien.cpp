// Files as other calendar programs write them, imported through tirsanel-cli: each
// "name.ics" of the folder ics/ has a "name.erwartet" beside it with the days the
// calendar must show afterwards and the messages the import must give.
//
// name.erwartet, one statement a line ("#" starts a comment):
//   von TT.MM.JJJJ tage N         the days compared
//   TT.MM.JJJJ [HH:MM ]Text       an entry on that day, with its time if it has one
//   hinweis Text                  a part of the import's messages
#include "cli/CliBefehle.h"
#include "support/CliLauf.h"
#include "model/TerminStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <ctime>

using namespace tirsanel;

namespace {

using test::cli;
using test::Lauf;

struct Erwartung
{
    QString von;
    QString tage;
    QStringList eintraege;
    QStringList hinweise;
};

// Returns an empty Erwartung if the file can't be opened, which the test catches through its empty
// von check. Empty lines are dropped by the split, and lines starting with "#" are skipped.
Erwartung erwartungLesen(const QString& pfad)
{
    Erwartung e;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return e;
    for (const QString& zeile : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (zeile.startsWith(u'#'))
            continue;
        if (zeile.startsWith(QStringLiteral("von "))) {
            // The line is split on single spaces, so "von TT.MM.JJJJ tage 7" gives the date at
            // index 1 and "7" at index 3. value() yields an empty string if a part is missing.
            const QStringList teile = zeile.split(u' ');
            e.von = teile.value(1);
            e.tage = teile.value(3);
        } else if (zeile.startsWith(QStringLiteral("hinweis "))) {
            // mid(8) drops the eight characters of "hinweis " and keeps the rest as one substring
            // to look for.
            e.hinweise << zeile.mid(8);
        } else {
            // Any other line is taken as one expected entry, exactly as written.
            e.eintraege << zeile;
        }
    }
    // Sorting makes the line order in the file irrelevant, because the shown entries are sorted
    // the same way before comparing.
    e.eintraege.sort();
    return e;
}

QString ordner()
{
    return QStringLiteral(TIRSANEL_ICS_DATEIEN);
}

} // namespace

class TestIcsDateien : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The expected times are Berlin's.
        qputenv("TZ", "Europe/Berlin");
        // tzset makes the C library read TZ again, so local-time conversions in this process use
        // the Berlin zone.
        tzset();
    }

    void importShowsTheDaysOfTheFile_data()
    {
        QTest::addColumn<QString>("datei");
        const QStringList dateien =
            QDir(ordner()).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
        // Fails the test if the folder is empty or wrong, instead of letting it pass with no rows.
        QVERIFY(dateien.size() >= 6);
        for (const QString& d : dateien)
            QTest::newRow(qPrintable(d)) << d;
    }
    void importShowsTheDaysOfTheFile()
    {
        QFETCH(QString, datei);
        const QString ics = ordner() + u'/' + datei;
        // chopped(4) removes ".ics", so "x.ics" is checked against "x.erwartet".
        const Erwartung e = erwartungLesen(ics.chopped(4) + QStringLiteral(".erwartet"));
        QVERIFY2(!e.von.isEmpty(), "the expectation names no days");
        // Each row imports into its own fresh data folder, so entries from earlier files can't
        // show up in this row's days.
        QTemporaryDir dir;
        const QString daten = dir.filePath(QStringLiteral("daten"));
        QVERIFY(QDir().mkpath(daten));
        const QStringList global{QStringLiteral("--data"), daten, QStringLiteral("--country"),
                                 QStringLiteral("-")};

        const Lauf import = cli(global + QStringList{QStringLiteral("import"), ics});
        QVERIFY2(import.status == 0, qPrintable(import.err));
        // Each hint must appear somewhere in the import's error output as a plain substring.
        for (const QString& h : e.hinweise)
            QVERIFY2(import.err.contains(h),
                     qPrintable(QStringLiteral("missing „%1“ in:\n%2").arg(h, import.err)));

        const Lauf days = cli(global + QStringList{QStringLiteral("days"), QStringLiteral("--from"), e.von,
                                                   QStringLiteral("--days"), e.tage});
        QVERIFY2(days.status == 0, qPrintable(days.err));
        // The days output names entries only by TUID, so the stored entries are indexed by TUID to
        // recover their time and text.
        QHash<QString, TerminPtr> nachTuid;
        TerminListe termine;
        QVERIFY(TerminStore(daten + u'/').TermineLaden(termine));
        for (const TerminPtr& t : std::as_const(termine))
            nachTuid.insert(t->TUID, t);
        QStringList gezeigt;
        // Each non-empty output line is parsed as one JSON object per day, holding a "date" and a
        // "termine" array of TUIDs.
        for (const QString& zeile : days.out.split(u'\n', Qt::SkipEmptyParts)) {
            const QJsonObject tag = QJsonDocument::fromJson(zeile.toUtf8()).object();
            for (const QJsonValue& tuid : tag.value(QStringLiteral("termine")).toArray()) {
                const TerminPtr t = nachTuid.value(tuid.toString());
                QVERIFY2(t, qPrintable(tuid.toString()));
                // Entries of type Aufgabe are written without a time even when DatumZeit carries
                // one, matching the "[HH:MM ]" form of the expectation.
                const bool zeit = hasTimeOfDay(t->DatumZeit) && t->Typ != TerminTyp::Aufgabe;
                gezeigt << tag.value(QStringLiteral("date")).toString() + u' ' +
                               (zeit ? timeOf(t->DatumZeit).toString(QStringLiteral("HH:mm ")) : QString()) +
                               t->Text;
            }
        }
        gezeigt.sort();
        // Both lists are sorted, so this comparison fails on any missing, extra or duplicated
        // entry.
        QCOMPARE(gezeigt, e.eintraege);
    }
};

QTEST_GUILESS_MAIN(TestIcsDateien)
#include "TestIcsDateien.moc"
