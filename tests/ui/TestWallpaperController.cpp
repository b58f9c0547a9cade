// The wallpaper calendar in the running program, on a desktop of the test's own that
// keeps its picture in memory: the day check one second after a show, the steps at exit
// (draw again when outdated, or bring the user's own picture back when one was
// replaced), "Vorschau", "Vorlage ändern..." and its file dialog, and unchecking
// "Aktivieren".
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/DesktopWallpaper.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "storage/Einstellungen.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/wallpaper/WallpaperController.h"
#include "ui/wallpaper/WallpaperSettingsPage.h"
#include "wallpaper/WallpaperTemplate.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace tirsanel;

namespace {

const QDate kHeute(2026, 12, 13);

// A GNOME desktop as gsettings would answer: the picture key in memory, every
// picture that was set, in order.
class FalscherDesktop
{
public:
    QString bild;
    QStringList gesetzt;

    DesktopWallpaper wallpaper()
    {
        return DesktopWallpaper(DesktopArt::Gnome, [this](const DesktopAufruf& a) {
            DesktopAntwort r{true, true, {}, {}};
            const QString was = a.argumente.value(0);
            if (was == QLatin1String("get")) {
                r.ausgabe = DesktopWallpaper::gvariantText(
                    bild.isEmpty() ? QString() : QUrl::fromLocalFile(bild).toString(QUrl::FullyEncoded));
            } else if (was == QLatin1String("set") && a.argumente.value(2) == QLatin1String("picture-uri")) {
                bild = DesktopWallpaper::ausAntwort(DesktopArt::Gnome, a.argumente.value(3));
                gesetzt << bild;
            }
            return r;
        });
    }

    // The file names of the pictures set, for short comparisons.
    QStringList namen() const
    {
        QStringList n;
        for (const QString& b : gesetzt)
            n << QFileInfo(b).fileName();
        return n;
    }
};

void bildSchreiben(const QString& pfad, const QSize& groesse, const QColor& farbe, const char* format)
{
    QImage bild(groesse, QImage::Format_RGB32);
    bild.fill(farbe);
    QVERIFY(bild.save(pfad, format));
}

// JPEG may move a channel by a step or two.
bool aehnlich(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 6 && qAbs(a.green() - b.green()) <= 6 && qAbs(a.blue() - b.blue()) <= 6;
}

void aendern(const QString& pfad, const QDateTime& wann)
{
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(wann, QFileDevice::FileModificationTime));
}

} // namespace

class TestWallpaperController : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedManualClock> m_uhr;
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_daten;
    std::unique_ptr<FalscherDesktop> m_desktop;
    std::unique_ptr<CalendarProgram> m_programm;

    HeadlessDialogs& dialoge() { return m_dialoge->dialogs(); }
    MainWindow& hauptfenster() { return m_programm->mainWindow(); }
    WallpaperController& hintergrund() { return *m_programm->controller().wallpaper(); }
    WallpaperSettingsPage& seite() { return *m_programm->controller().settingsWindow()->hintergrundSeite(); }
    QString datei(const QString& name) const { return m_daten + name; }
    QString ini() const { return datei(QStringLiteral("settings41.ini")); }
    QSize bildschirm() const { return WallpaperController::bildschirmGroesse(); }

    // The function on, today at the third row, the calendar kept at exit unless said.
    static Einstellungen an(bool behalten = true)
    {
        Einstellungen e;
        e.DHGonMinimizing = true;
        e.DHGonClose = behalten;
        e.DHGClearOnClose = !behalten;
        e.MinimizeOnClose = false;
        return e;
    }

    void starten(const Einstellungen& e)
    {
        {
            SettingsStore s(ini());
            e.speichern(s);
        }
        m_programm = std::make_unique<CalendarProgram>(test::programDir() + u'/', m_daten, ini());
        hintergrund().setDesktop(m_desktop->wallpaper());
        hauptfenster().resize(900, 600);
        hauptfenster().start();
        QVERIFY(QTest::qWaitForWindowExposed(&hauptfenster()));
        dialoge().messages.clear(); // the welcome of a new data folder
    }

    // The template of an earlier run, as big as the screen.
    void vorlageDa() { bildSchreiben(datei(QStringLiteral("hg.bmp")), bildschirm(), Qt::darkGreen, "BMP"); }

private Q_SLOTS:
    void init()
    {
        m_uhr = std::make_unique<ScopedManualClock>(QDateTime(kHeute, QTime(10, 0)));
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_daten = m_dir->path() + QStringLiteral("/daten/");
        QDir().mkpath(m_daten);
        DataFolder::setupnewuser(test::programDir() + u'/', m_daten);
        TerminListe liste{std::make_shared<TTermin>()};
        QVERIFY(TerminStore(m_daten).TermineSpeichern(liste));
        m_desktop = std::make_unique<FalscherDesktop>();
    }

    void cleanup()
    {
        m_programm.reset();
        m_desktop.reset();
        m_dir.reset();
        m_dialoge.reset();
        m_uhr.reset();
    }

    // dhgtimer: a wallpaper of an earlier day is drawn anew one second after the show,
    // only while the calendar is to stay on the wallpaper.
    void dayCheckAfterShow_data()
    {
        QTest::addColumn<bool>("aktiv");
        QTest::addColumn<bool>("behalten");
        QTest::addColumn<int>("geschriebenVorTagen"); // -1: no wallpaper yet
        QTest::addColumn<bool>("neu");
        QTest::newRow("written yesterday: drawn again") << true << true << 1 << true;
        QTest::newRow("written today: left alone") << true << true << 0 << false;
        QTest::newRow("no wallpaper yet") << true << true << -1 << false;
        QTest::newRow("own wallpaper back at exit: left alone") << true << false << 1 << false;
        QTest::newRow("function off: no check") << false << true << 1 << false;
    }
    void dayCheckAfterShow()
    {
        QFETCH(bool, aktiv);
        QFETCH(bool, behalten);
        QFETCH(int, geschriebenVorTagen);
        QFETCH(bool, neu);
        vorlageDa();
        const QString desktopBild = datei(QStringLiteral("hgdesktop.bmp"));
        if (geschriebenVorTagen >= 0) {
            bildSchreiben(desktopBild, bildschirm(), Qt::gray, "BMP");
            aendern(desktopBild, QDateTime(kHeute.addDays(-geschriebenVorTagen), QTime(8, 0)));
        }
        Einstellungen e = an(behalten);
        e.DHGonMinimizing = aktiv;
        starten(e);
        QTimer* timer = hauptfenster().timer(QStringLiteral("dhgtimer"));
        QVERIFY(timer);
        QCOMPARE(timer->isActive(), aktiv);
        // The handler stops its timer before anything else.
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 5000);
        QCOMPARE(m_desktop->gesetzt, neu ? QStringList{desktopBild} : QStringList());
        // Drawn anew: the template's corner instead of the old grey picture.
        if (geschriebenVorTagen >= 0)
            QCOMPARE(QImage(desktopBild).pixelColor(0, 0), neu ? QColor(Qt::darkGreen) : QColor(Qt::gray));
        QCOMPARE(dialoge().messages, QStringList());
    }

    // Closing the program: with "aktuellen Kalender auf dem HG-Bild belassen" the picture is
    // drawn once more when the calendar changed since; with "normalen Hintergrund
    // wiederherstellen" the user's own picture (else the template) comes back, but only
    // when this run had put a calendar up.
    void exitSteps_data()
    {
        QTest::addColumn<bool>("behalten");
        QTest::addColumn<bool>("vorschau");  // "Vorschau" was used in this run
        QTest::addColumn<bool>("aenderung"); // an entry changed after it
        QTest::addColumn<bool>("eigenesDa"); // the user's own picture still exists
        QTest::addColumn<QStringList>("gesetzt");
        QTest::newRow("keep, changed since: drawn at exit")
            << true << true << true << true << QStringList{"hgdesktop.bmp"};
        QTest::newRow("keep, nothing changed: left alone") << true << true << false << true << QStringList{};
        QTest::newRow("keep, not drawn yet in this run")
            << true << false << false << true << QStringList{"hgdesktop.bmp"};
        QTest::newRow("restore: own picture back")
            << false << true << false << true << QStringList{"eigen.png"};
        QTest::newRow("restore: own picture gone, the template")
            << false << true << false << false << QStringList{"hg.bmp"};
        QTest::newRow("restore: nothing replaced in this run")
            << false << false << true << true << QStringList{};
    }
    void exitSteps()
    {
        QFETCH(bool, behalten);
        QFETCH(bool, vorschau);
        QFETCH(bool, aenderung);
        QFETCH(bool, eigenesDa);
        QFETCH(QStringList, gesetzt);
        vorlageDa();
        const QString eigenes = datei(QStringLiteral("eigen.png"));
        bildSchreiben(eigenes, QSize(64, 48), Qt::red, "PNG");
        Einstellungen e = an(behalten);
        e.EigenesHintergrundbild = eigenes;
        starten(e);
        if (vorschau)
            seite().findChild<QPushButton*>(QStringLiteral("DHGPreview"))->click();
        QCOMPARE(m_desktop->namen(), vorschau ? QStringList{"hgdesktop.bmp"} : QStringList());
        m_desktop->gesetzt.clear();
        if (aenderung)
            QVERIFY(m_programm->controller().kalender().DataHasChanged());
        if (!eigenesDa)
            QVERIFY(QFile::remove(eigenes));

        hauptfenster().close();
        QCOMPARE(m_desktop->namen(), gesetzt);
        QCOMPARE(dialoge().messages, QStringList());
    }

    // "Vorschau" without a template: the desktop's own picture becomes the template and is
    // remembered for the exit; without one the blue template is made, with its notice.
    void previewMakesTheFirstTemplate_data()
    {
        QTest::addColumn<bool>("eigenesBild");
        QTest::addColumn<QColor>("vorlagenFarbe");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("the desktop's picture")
            << true << QColor(Qt::red)
            << QStringLiteral("Als Vorlage für das Hintergrundbild wurde das aktuelle "
                              "Desktop-Hintergrundbild genommen.");
        QTest::newRow("none: the blue one")
            << false << QColor(0, 78, 152)
            << QStringLiteral("Hinweis: Keine Hintergrunddatei hg.bmp im Programmverzeichnis gefunden.\r\n"
                              "Es wird ein blauer Hintergrund erstellt.");
    }
    void previewMakesTheFirstTemplate()
    {
        QFETCH(bool, eigenesBild);
        QFETCH(QColor, vorlagenFarbe);
        QFETCH(QString, meldung);
        const QString eigenes = m_dir->filePath(QStringLiteral("Urlaub.png"));
        if (eigenesBild) {
            bildSchreiben(eigenes, QSize(320, 200), Qt::red, "PNG");
            m_desktop->bild = eigenes;
        }
        starten(an());
        auto* daumen = seite().findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(daumen->pixmap().isNull());

        seite().findChild<QPushButton*>(QStringLiteral("DHGPreview"))->click();
        QCOMPARE(dialoge().messages, QStringList{meldung});
        const QImage vorlage(datei(QStringLiteral("hg.bmp")));
        QCOMPARE(vorlage.size(), bildschirm());
        QCOMPARE(vorlage.pixelColor(vorlage.width() - 1, vorlage.height() - 1), vorlagenFarbe);
        QCOMPARE(daumen->pixmap().size(), WallpaperTemplate::kVorschauGroesse);
        QCOMPARE(m_desktop->gesetzt, QStringList{datei(QStringLiteral("hgdesktop.bmp"))});
        QCOMPARE(QImage(datei(QStringLiteral("hgdesktop.bmp"))).size(), bildschirm());
        // The user's own picture is a stored setting, for the exit of a later run too.
        QCOMPARE(SettingsStore(ini()).value(Einstellungen::Fenster, QStringLiteral("Panel6.Hint")),
                 eigenesBild ? eigenes : QString());
        QVERIFY(!hauptfenster().wallpaperOutdated());
    }

    // "Vorlage ändern..." asks with "Bild öffnen..." for one existing JPEG or PNG file, in
    // either case of its extension.
    void templateDialogOffersJpegAndPng()
    {
        const std::unique_ptr<QFileDialog> dialog = WallpaperController::vorlagenDialog(nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Bild öffnen..."));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        const QString filter = dialog->nameFilters().join(u' ');
        for (const char* muster : {"*.jpg", "*.JPG", "*.jpeg", "*.png", "*.PNG"})
            QVERIFY2(filter.contains(QLatin1String(muster)), muster);
    }

    // The chosen picture, stretched to the screen, becomes the template and its thumbnail.
    // A file that is no picture is reported and changes nothing; cancelling changes nothing.
    void templateChosen_data()
    {
        QTest::addColumn<QString>("wahl"); // file name in the test folder, empty: cancelled
        QTest::addColumn<bool>("neueVorlage");
        QTest::newRow("a PNG picture") << QStringLiteral("Berge.PNG") << true;
        QTest::newRow("a JPEG picture") << QStringLiteral("See.jpg") << true;
        QTest::newRow("a text named .jpg") << QStringLiteral("kaputt.jpg") << false;
        QTest::newRow("cancelled") << QString() << false;
    }
    void templateChosen()
    {
        QFETCH(QString, wahl);
        QFETCH(bool, neueVorlage);
        vorlageDa();
        bildSchreiben(m_dir->filePath(QStringLiteral("Berge.PNG")), QSize(300, 200), Qt::yellow, "PNG");
        bildSchreiben(m_dir->filePath(QStringLiteral("See.jpg")), QSize(300, 200), Qt::yellow, "JPG");
        test::writeAll(m_dir->filePath(QStringLiteral("kaputt.jpg")), "kein Bild");
        starten(an());
        int gefragt = 0;
        hintergrund().setDateiWahl([&] {
            ++gefragt;
            return wahl.isEmpty() ? QString() : m_dir->filePath(wahl);
        });
        seite().findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        QCOMPARE(gefragt, 1);

        const QImage vorlage(datei(QStringLiteral("hg.bmp")));
        QCOMPARE(vorlage.size(), bildschirm());
        const QColor erwartet = neueVorlage ? QColor(Qt::yellow) : QColor(Qt::darkGreen);
        QVERIFY(aehnlich(vorlage.pixelColor(vorlage.width() / 2, vorlage.height() / 2), erwartet));
        auto* daumen = seite().findChild<QLabel*>(QStringLiteral("Image1"));
        QCOMPARE(daumen->pixmap().isNull(), !neueVorlage);
        if (neueVorlage) {
            QCOMPARE(daumen->pixmap().size(), WallpaperTemplate::kVorschauGroesse);
            QVERIFY(aehnlich(daumen->pixmap().toImage().pixelColor(50, 40), QColor(Qt::yellow)));
        }
        const bool fehler = wahl == QLatin1String("kaputt.jpg");
        QCOMPARE(dialoge().messages.size(), fehler ? 1 : 0);
        if (fehler)
            QVERIFY2(dialoge().messages.first().contains(QStringLiteral("kaputt.jpg")),
                     qPrintable(dialoge().messages.first()));
        QVERIFY(m_desktop->gesetzt.isEmpty());
    }

    // Unchecking "Aktivieren" puts the plain template up at once, or tells the user to
    // choose a picture in the desktop's settings when there is none.
    void uncheckingTheFunction_data()
    {
        QTest::addColumn<bool>("vorlage");
        QTest::addColumn<QStringList>("gesetzt");
        QTest::addColumn<int>("meldungen");
        QTest::newRow("template there") << true << QStringList{"hg.bmp"} << 0;
        QTest::newRow("no template") << false << QStringList{} << 1;
    }
    void uncheckingTheFunction()
    {
        QFETCH(bool, vorlage);
        QFETCH(QStringList, gesetzt);
        QFETCH(int, meldungen);
        if (vorlage)
            vorlageDa();
        starten(an());
        auto* aktivieren = seite().findChild<QCheckBox*>(QStringLiteral("DHGonMinimizing"));
        QVERIFY(aktivieren->isChecked());
        aktivieren->click();
        QCOMPARE(m_desktop->namen(), gesetzt);
        QCOMPARE(dialoge().messages.size(), meldungen);
        // Checking it again does nothing at once.
        aktivieren->click();
        QCOMPARE(m_desktop->namen(), gesetzt);
    }
};

QTEST_MAIN(TestWallpaperController)
#include "TestWallpaperController.moc"
