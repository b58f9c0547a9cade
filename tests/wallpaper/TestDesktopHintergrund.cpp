/*
 * Drives DesktopHintergrund, which draws the calendar onto a template picture and hands the result
 * to the desktop. The cases cover drawing, taking the first template from the desktop, write and
 * desktop failures, the asynchronous start, resizing, GNOME's light and dark pictures, restoring
 * and the day-change check. Most cases use Fixture, whose desktop is a callback that answers get
 * requests with aktuell and records the value of every other request in gesetzt.
 * startenWartetNichtAufDenDesktop instead runs the MATE path against LangsamerDesktop, a gsettings
 * script on PATH that blocks until the test answers. That way the order of drawing, the desktop's
 * answer and a queued request can be observed.
 */
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"
#include "view/DesignVerwaltung.h"
#include "view/ZeilenHoehe.h"
#include "wallpaper/DesktopHintergrund.h"
#include "wallpaper/WallpaperFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <sys/stat.h>

using namespace tirsanel;

namespace {

const QSize kBildschirm(320, 240);

// A calendar on a fresh folder, the main design loaded, and a desktop that records what
// it is handed and answers as told.
struct Fixture : test::KalenderFixture
{
    Fixture() : KalenderFixture(QDateTime(QDate(2026, 3, 17), QTime(10, 0)))
    {
        // Every check below draws with the shipped design; without it they mean nothing.
        if (const Result design =
                designs.setDesignFromFile(QStringLiteral("Standard"), designs.hauptDesign());
            !design)
            qFatal("%s", qPrintable(design.text()));
        // All checks below expect the 320 × 240 screen from kBildschirm.
        hg.setBildschirm(kBildschirm);
    }

    DesignVerwaltung designs{test::programDir() + u'/'};
    QStringList gesetzt;
    bool ablehnen = false;
    QString aktuell;
    DesktopHintergrund hg{kalender, designs, ordner(), ordner(),
                          DesktopWallpaper(DesktopArt::Mate, [this](const DesktopAufruf& a) {
                              // Requests count as refused while ablehnen is set. desktopLehntAb
                              // expects the resulting message to begin with the desktop's name.
                              DesktopAntwort r{true, !ablehnen, {}, QStringLiteral("nein")};
                              // A get request is answered with aktuell wrapped by gvariantText.
                              // Any other request is recorded by its fourth argument, the value
                              // being set.
                              if (a.argumente.value(0) == QLatin1String("get"))
                                  r.ausgabe = DesktopWallpaper::gvariantText(aktuell);
                              else
                                  gesetzt << a.argumente.value(3);
                              return r;
                          })};

    void vorlage()
    {
        // Writes hg.bmp, the template, in screen size and in one colour.
        QImage bild(kBildschirm, QImage::Format_RGB32);
        bild.fill(Qt::darkGreen);
        QVERIFY(bild.save(pfad(QStringLiteral("hg.bmp")), "BMP"));
    }
};

// A gsettings of the test's own, alone on PATH: it notes each call's value and waits
// until the test lets it answer, so the desktop's answer comes exactly when the test
// says.
class LangsamerDesktop
{
public:
    LangsamerDesktop() : m_pfad(qgetenv("PATH"))
    {
        const QByteArray ordner = QFile::encodeName(m_dir.path());
        // A named pipe: the script's read blocks on it until antworten writes a line, and opening
        // it for writing in turn waits until the script has opened it to read.
        if (::mkfifo(QByteArray(ordner + "/antwort").constData(), 0600) != 0)
            qFatal("mkfifo failed");
        // The script appends its fourth argument to aufrufe and waits for one line on the pipe. It
        // succeeds only on ja and otherwise fails with a message on stderr.
        test::writeAll(m_dir.filePath(QStringLiteral("gsettings")),
                       "#!/bin/sh\necho \"$4\" >> '" + ordner + "/aufrufe'\nread a < '" + ordner +
                           "/antwort'\n[ \"$a\" = ja ] && exit 0\necho gesperrt >&2\nexit 1\n");
        QFile(m_dir.filePath(QStringLiteral("gsettings")))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // PATH holds only this folder, so the desktop code finds this script as gsettings; the
        // destructor puts the old PATH back.
        qputenv("PATH", ordner);
    }
    ~LangsamerDesktop() { qputenv("PATH", m_pfad); }

    // The values set so far, one per call, the last one maybe still waiting.
    QStringList aufrufe() const
    {
        // Empty lines are dropped, so the list is empty before the first call.
        return QString::fromUtf8(test::readAll(m_dir.filePath(QStringLiteral("aufrufe"))))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // Lets the call under way answer.
    void antworten(const QByteArray& antwort)
    {
        QFile f(m_dir.filePath(QStringLiteral("antwort")));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("answer pipe");
        f.write(antwort + '\n');
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_pfad;
};

} // namespace

class TestDesktopHintergrund : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // DHGDays 4 draws 5 rows, each as high as the main list measures it.
    void zeichnetUndSetzt()
    {
        Fixture f;
        f.vorlage();
        f.kalender.setWallpaperOutdated(true);
        Einstellungen e;
        e.DHGDays = 4;
        e.DHGBreite = 100;
        e.DHGVerlaufY = false;
        QVERIFY(f.hg.doDesktopHG(e, QString()));
        // Ausdruck.bmp is expected to be DHGBreite wide and as high as the five rows measured
        // below.
        const QImage ausdruck(f.pfad(QStringLiteral("Ausdruck.bmp")));
        int hoehe = 0;
        const ZeichenKontext k{
            &f.designs.hauptDesign(), nullptr, nullptr, &f.kalender.sichtbarkeit(),
            [&f](qint64 d) { return f.kalender.tage().GetTag(static_cast<DateValue>(d)); }};
        // The five days run from two before to two after the fixture's day. Each is measured with
        // the standard row height as list height, the same call the main list uses.
        const qint64 heute = dayNumber(toDateValue(QDate(2026, 3, 17)));
        for (qint64 d = heute - 2; d <= heute + 2; ++d)
            hoehe += CMeasureItem(d, k.getTag, *k.design, *k.sicht, f.designs.standardZeilenhoehe());
        QCOMPARE(ausdruck.size(), QSize(100, hoehe));
        QVERIFY(QFile::exists(f.pfad(QStringLiteral("Ausdruck.jpg"))));
        const QImage bild(f.hg.desktopPfad());
        QCOMPARE(bild.size(), kBildschirm);
        // The test expects the strip's pixel (40, 10) to land at (50, 20) on the screen, 10 pixels
        // right and 10 down.
        QCOMPARE(bild.pixel(50, 20), ausdruck.pixel(40, 10));
        // Exactly one request is expected, with the absolute path of the desktop picture in single
        // quotes.
        QCOMPARE(f.gesetzt, QStringList{"'" + QFileInfo(f.hg.desktopPfad()).absoluteFilePath() + "'"});
        QVERIFY(f.hg.wallpaperReplaced());
        QVERIFY(!f.kalender.wallpaperOutdated());
    }

    // Without template the desktop's picture becomes it and is kept as the user's own.
    void ersteVorlageVomDesktop()
    {
        Fixture f;
        QImage eigen(10, 10, QImage::Format_RGB32);
        eigen.fill(Qt::red);
        // No hg.bmp exists, so the picture the fake desktop reports is what the template is made
        // from.
        f.aktuell = f.pfad(QStringLiteral("Urlaub.PNG"));
        QVERIFY(eigen.save(f.aktuell, "PNG"));
        Einstellungen e;
        QVERIFY(f.hg.doDesktopHG(e, QString()));
        QCOMPARE(e.EigenesHintergrundbild, f.aktuell);
        QCOMPARE(QImage(f.pfad(QStringLiteral("hg.bmp"))).size(), kBildschirm);
        // The small copy is expected at 100 × 80.
        QCOMPARE(QImage(f.pfad(QStringLiteral("hg_small.bmp"))).size(), QSize(100, 80));
    }

    // A wallpaper that cannot be written is reported and nothing is handed over.
    void schreibfehler()
    {
        Fixture f;
        f.vorlage();
        f.kalender.setWallpaperOutdated(true);
        // A folder in the place of hgdesktop.bmp makes writing that file fail.
        QVERIFY(QDir().mkdir(f.pfad(QStringLiteral("hgdesktop.bmp"))));
        Einstellungen e;
        const Result r = f.hg.doDesktopHG(e, QString());
        QVERIFY(!r);
        QVERIFY(f.gesetzt.isEmpty());
        QVERIFY(!f.hg.wallpaperReplaced());
        QVERIFY(f.kalender.wallpaperOutdated());
        // Exactly one message is expected, and it names the file that could not be written.
        QCOMPARE(r.texts().size(), 1);
        QVERIFY(r.text().contains(QStringLiteral("hgdesktop.bmp")));
    }

    void desktopLehntAb()
    {
        Fixture f;
        f.vorlage();
        // With every request refused, the test expects one message naming the desktop, and the
        // picture is not counted as replaced.
        f.ablehnen = true;
        Einstellungen e;
        const Result r = f.hg.doDesktopHG(e, QString());
        QVERIFY(!r);
        QVERIFY(!f.hg.wallpaperReplaced());
        QCOMPARE(r.texts().size(), 1);
        QVERIFY(r.text().startsWith(QStringLiteral("Der Desktop MATE")));
    }

    // With the running desktop nothing waits for its answer: the picture is drawn at
    // once, counts as set only once the desktop took it, and a request made meanwhile
    // (unchecking "Aktivieren") waits its turn, so the template goes up after the calendar.
    void startenWartetNichtAufDenDesktop_data()
    {
        QTest::addColumn<QByteArray>("antwort");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("aenderungDazwischen"); // an entry changed while the desktop is busy
        QTest::newRow("taken") << QByteArray("ja") << true << false;
        QTest::newRow("refused") << QByteArray("nein") << false << false;
        QTest::newRow("taken, changed meanwhile: still outdated") << QByteArray("ja") << true << true;
    }
    void startenWartetNichtAufDenDesktop()
    {
        QFETCH(QByteArray, antwort);
        QFETCH(bool, ok);
        QFETCH(bool, aenderungDazwischen);
        Fixture f;
        f.vorlage();
        f.kalender.setWallpaperOutdated(true);
        // Declared after f and before hg. hg is destroyed first, then PATH is restored and the
        // script folder removed, and the fixture goes last.
        LangsamerDesktop desktop;
        DesktopHintergrund hg{f.kalender, f.designs, f.ordner(), f.ordner(),
                              DesktopWallpaper(DesktopArt::Mate)};
        hg.setBildschirm(kBildschirm);
        QStringList ablauf;
        hg.doDesktopHGStarten(Einstellungen(), QString(), [&](const Result& r, const Einstellungen&) {
            ablauf << (r ? QStringLiteral("gemalt") : r.text());
        });
        // Queued behind the first request. Its template must not reach the desktop before the
        // calendar picture's answer has arrived.
        hg.deaktiviertStarten([&](const Result& r) { ablauf << (r ? QStringLiteral("Vorlage") : r.text()); });
        // The picture is already on disk and the helper is busy, while the desktop has not yet
        // answered.
        QCOMPARE(QImage(hg.desktopPfad()).size(), kBildschirm);
        QVERIFY(hg.beschaeftigt());
        QVERIFY(!hg.wallpaperReplaced());

        const QString bild = "'" + QFileInfo(hg.desktopPfad()).absoluteFilePath() + "'";
        // Waits up to 20 s until the script has logged the desktop picture. Neither callback has
        // run yet, because the script is still blocked.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.aufrufe(), QStringList{bild}, 20000);
        QVERIFY(ablauf.isEmpty());
        if (aenderungDazwischen)
            f.kalender.setWallpaperOutdated(true);
        desktop.antworten(antwort);
        QTRY_COMPARE_WITH_TIMEOUT(ablauf.size(), 1, 20000);
        if (ok)
            QCOMPARE(ablauf.first(), QStringLiteral("gemalt"));
        else
            QVERIFY2(ablauf.first().startsWith(QStringLiteral("Der Desktop MATE")),
                     qPrintable(ablauf.first()));
        QCOMPARE(hg.wallpaperReplaced(), ok);
        // Stays outdated when the desktop refused or when something changed during the request.
        QCOMPARE(f.kalender.wallpaperOutdated(), !ok || aenderungDazwischen);

        const QString vorlage = "'" + QFileInfo(f.pfad(QStringLiteral("hg.bmp"))).absoluteFilePath() + "'";
        // Only after the first answer does the queued request hand over hg.bmp.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.aufrufe(), (QStringList{bild, vorlage}), 20000);
        desktop.antworten("ja");
        QTRY_COMPARE_WITH_TIMEOUT(ablauf.size(), 2, 20000);
        QCOMPARE(ablauf.last(), QStringLiteral("Vorlage"));
        QVERIFY(!hg.beschaeftigt());
    }

    // A template made for another screen (or put in by the user) is fitted at every
    // composition, not only when it is made.
    void vorlageAndererGroesse()
    {
        Fixture f;
        QImage klein(160, 90, QImage::Format_RGB32);
        klein.fill(Qt::darkBlue);
        QVERIFY(klein.save(f.pfad(QStringLiteral("hg.bmp")), "BMP"));
        Einstellungen e;
        QVERIFY(f.hg.doDesktopHG(e, QString()));
        // The 160 × 90 template itself is rewritten in screen size, not only the desktop picture.
        QCOMPARE(QImage(f.pfad(QStringLiteral("hg.bmp"))).size(), kBildschirm);
        QCOMPARE(QImage(f.hg.desktopPfad()).size(), kBildschirm);
    }

    // GNOME shows another picture in its dark style: both are remembered when the first
    // template is made and both come back at the end.
    void gnomeHellUndDunkel()
    {
        Fixture f;
        QImage bild(10, 10, QImage::Format_RGB32);
        bild.fill(Qt::red);
        const QString hell = f.pfad(QStringLiteral("Tag.png"));
        const QString dunkel = f.pfad(QStringLiteral("Nacht.png"));
        QVERIFY(bild.save(hell, "PNG"));
        QVERIFY(bild.save(dunkel, "PNG"));
        QStringList gesetzt;
        DesktopHintergrund hg{
            f.kalender, f.designs, f.ordner(), f.ordner(),
            DesktopWallpaper(DesktopArt::Gnome, [&](const DesktopAufruf& a) {
                // Keys ending in -dark get the dark file's URL and every other key gets the light
                // one. Set requests are recorded as key and value.
                DesktopAntwort r{true, true, {}, {}};
                const QString uri =
                    QUrl::fromLocalFile(a.argumente.value(2).endsWith(QLatin1String("-dark")) ? dunkel : hell)
                        .toString();
                if (a.argumente.value(0) == QLatin1String("get"))
                    r.ausgabe = DesktopWallpaper::gvariantText(uri);
                else
                    gesetzt << a.argumente.value(2) + u' ' + a.argumente.value(3);
                return r;
            })};
        hg.setBildschirm(kBildschirm);
        Einstellungen e;
        QVERIFY(hg.doDesktopHG(e, QString()));
        QCOMPARE(e.EigenesHintergrundbild, hell);
        QCOMPARE(e.EigenesHintergrundbildDunkel, dunkel);
        gesetzt.clear();
        QVERIFY(hg.wiederherstellen(e));
        // Expected values are the fully encoded file URLs wrapped by gvariantText.
        auto wert = [](const QString& pfad) {
            return DesktopWallpaper::gvariantText(QUrl::fromLocalFile(pfad).toString(QUrl::FullyEncoded));
        };
        // The light key is expected first, then the dark one.
        QCOMPARE(gesetzt, (QStringList{"picture-uri " + wert(hell), "picture-uri-dark " + wert(dunkel)}));
    }

    void wiederherstellen()
    {
        Fixture f;
        f.vorlage();
        Einstellungen e;
        e.EigenesHintergrundbild = f.pfad(QStringLiteral("weg.jpg"));
        // With the user's picture missing, restoring is still expected to succeed and to hand over
        // the template hg.bmp, the first entry checked below.
        QVERIFY(f.hg.wiederherstellen(e));
        e.EigenesHintergrundbild = f.pfad(QStringLiteral("hg.bmp"));
        // Not a valid image, yet the test expects its path to be handed over.
        test::writeAll(f.pfad(QStringLiteral("eigen.jpg")), "x");
        e.EigenesHintergrundbild = f.pfad(QStringLiteral("eigen.jpg"));
        QVERIFY(f.hg.wiederherstellen(e));
        const QString hg = QFileInfo(f.pfad(QStringLiteral("hg.bmp"))).absoluteFilePath();
        QCOMPARE(f.gesetzt, (QStringList{"'" + hg + "'", "'" + f.pfad(QStringLiteral("eigen.jpg")) + "'"}));
    }

    void deaktiviert()
    {
        Fixture f;
        // Without a template, one message is expected and nothing reaches the desktop.
        const Result ohneVorlage = f.hg.deaktiviert();
        QCOMPARE(ohneVorlage.texts().size(), 1);
        QVERIFY(f.gesetzt.isEmpty());
        f.vorlage();
        const Result mitVorlage = f.hg.deaktiviert();
        QVERIFY(mitVorlage);
        QVERIFY(mitVorlage.texts().isEmpty());
        QCOMPARE(f.gesetzt.size(), 1);
    }

    void tagesbildVeraltet()
    {
        Fixture f;
        Einstellungen e;
        e.DHGonClose = true;
        const QDate heute = QDate::currentDate();
        // With no desktop picture on disk, nothing counts as outdated, even for tomorrow.
        QVERIFY(!f.hg.tagesbildVeraltet(e, heute.addDays(1)));
        f.vorlage();
        // The content is not an image, yet the checks below treat the file as today's picture.
        test::writeAll(f.hg.desktopPfad(), "x");
        QVERIFY(!f.hg.tagesbildVeraltet(e, heute));
        // Today's picture is expected to be outdated once the day passed is a later one.
        QVERIFY(f.hg.tagesbildVeraltet(e, heute.addDays(1)));
        e.DHGonClose = false;
        // With DHGonClose off, the picture never counts as outdated in these checks.
        QVERIFY(!f.hg.tagesbildVeraltet(e, heute.addDays(1)));
    }
};

QTEST_MAIN(TestDesktopHintergrund)
#include "TestDesktopHintergrund.moc"
