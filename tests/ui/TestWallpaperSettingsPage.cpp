// The page "Als Desktophintergrund" of the settings window: every option goes into
// "settings41.ini" under its property name and comes back into its control, the
// ranges of the fields, the thumbnail and the requests of its buttons.
#include "calendar/Kalender.h"
#include "platform/UserDialogs.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/wallpaper/WallpaperSettingsPage.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <climits>

using namespace tirsanel;

namespace {

// The value a control shows, whatever kind of control it is.
QVariant wertVon(QWidget* w)
{
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->isChecked();
    if (auto* l = qobject_cast<QLineEdit*>(w))
        return l->text();
    return {};
}

void setzeWert(QWidget* w, const QVariant& wert)
{
    if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(wert.toInt());
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setChecked(wert.toBool());
    else if (auto* l = qobject_cast<QLineEdit*>(w))
        l->setText(wert.toString());
}

// Picks the reader by the type of the expected value, so that a missing key can never match the
// row's value. A boolean is read with the opposite of the expected value as its default; for
// example, the DHGVerlaufY row expects false and so defaults to true. A number defaults to
// INT_MIN, which lies outside every range in the table. Text is read as it is stored.
QVariant ausDatei(const SettingsStore& s, const QString& schluessel, const QVariant& art)
{
    if (art.typeId() == QMetaType::Bool)
        return s.boolValue(Einstellungen::Fenster, schluessel, !art.toBool());
    if (art.typeId() == QMetaType::Int)
        return s.intValue(Einstellungen::Fenster, schluessel, INT_MIN);
    return s.value(Einstellungen::Fenster, schluessel);
}

} // namespace

// init gives each test a fresh temporary folder, settings store, calendar and settings window. The
// window's context holds references to the store and the calendar, so cleanup destroys the window
// first and the folder last.
class TestWallpaperSettingsPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<Kalender> m_kalender;
    std::unique_ptr<SettingsWindow> m_fenster;

    QString ordner() const { return m_dir->path() + u'/'; }
    QString ini() const { return ordner() + QStringLiteral("settings41.ini"); }

    // The window fills its controls from m_settings when it is built. Rebuilding it after accept
    // is how a test checks that a value comes back from the file.
    void fensterBauen()
    {
        // The old window is destroyed before the new one is made, so that two windows never work
        // on the same store at once.
        m_fenster.reset();
        // Both folder arguments and the autostart path lie in the test's temporary folder.
        m_fenster = std::make_unique<SettingsWindow>(SettingsWindowContext{
            *m_settings, *m_kalender, ordner(), ordner(), {}, ordner() + QStringLiteral("autostart")});
    }

    QWidget* steuerelement(const QString& name) const
    {
        // findChild searches the page's whole tree by object name and gives null when no control
        // has that name. The caller then fails and shows the name.
        return m_fenster->hintergrundSeite()->findChild<QWidget*>(name);
    }

private Q_SLOTS:
    void init()
    {
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<SettingsStore>(ini());
        m_kalender = std::make_unique<Kalender>(ordner(), m_settings.get());
        fensterBauen();
    }

    void cleanup()
    {
        m_fenster.reset();
        m_kalender.reset();
        m_settings.reset();
        m_dir.reset();
        m_dialoge.reset();
    }

    // Each row: a control of the page, its stored property, its range and a value that
    // differs from the default.
    void everyOptionIsStoredAndRestored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("eigenschaft");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QVariant>("wert");
        // Bound of the free position fields. A spin box on the page must have exactly ±10000 as
        // its range to pass.
        const int frei = 10000;
        // A number row stores under "<name>.Value". Its min and max are compared with the spin
        // box's range.
        auto zahl = [&](const char* name, int min, int max, int wert) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(name) + ".Value" << min
                                << max << QVariant(wert);
        };
        // A check row stores under "<name>.Checked". Its 0 and 0 for the range are never checked,
        // because the control is no spin box.
        auto haken = [](const char* name, bool wert) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(name) + ".Checked" << 0
                                << 0 << QVariant(wert);
        };
        haken("DHGonMinimizing", true);
        haken("DHGonClose", true);
        zahl("DHGPosiX", -frei, frei, -35);
        zahl("DHGPosiY", -frei, frei, 120);
        zahl("DHGBreite", 4, 9999, 640);
        zahl("DHGAlpha", 1, 100, 55);
        // The value 4 is the field's own minimum. The row still needs a default that is not 4.
        zahl("DHGDays", 4, 100, 4);
        haken("DHGVerlaufX", true);
        haken("DHGVerlaufY", false);
        zahl("HeuteYOffsetDHG", -frei, frei, 99);
        haken("TodoOnDHG", true);
        zahl("DHGNotizenPosiX", -frei, frei, 700);
        zahl("DHGNotizenPosiY", -frei, frei, 40);
        zahl("DHGNotizenPosiB", -frei, frei, 321);
        haken("AufgabenOnDHG", true);
        zahl("DHGAufgabenPosiX", -frei, frei, 900);
        zahl("DHGAufgabenPosiY", -frei, frei, 60);
        zahl("DHGAufgabenPosiB", -frei, frei, 180);
        // A text row stores under ".Text". The umlaut and the space must survive the write to and
        // read from the file unchanged.
        QTest::newRow("DHGAufgabenListeSelection")
            << QStringLiteral("DHGAufgabenListeSelection") << QStringLiteral("DHGAufgabenListeSelection.Text")
            << 0 << 0 << QVariant(QStringLiteral("Einkaufsliste Büro"));
        zahl("DHGAufgabenListenProZeile", -frei, frei, 0);
        zahl("DHGAufgabenListenYAbstand", -frei, frei, 250);
    }
    void everyOptionIsStoredAndRestored()
    {
        QFETCH(QString, name);
        QFETCH(QString, eigenschaft);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QVariant, wert);
        QWidget* w = steuerelement(name);
        QVERIFY2(w, qPrintable(name));
        if (auto* s = qobject_cast<QSpinBox*>(w)) {
            QCOMPARE(s->minimum(), min);
            QCOMPARE(s->maximum(), max);
        }
        // The value must differ from what the new window shows, or storing and restoring it would
        // prove nothing.
        QVERIFY(wertVon(w) != wert);

        m_fenster->seiten()->setCurrentIndex(SettingsWindow::Desktophintergrund);
        m_fenster->show();
        setzeWert(w, wert);
        // accept writes the controls into the ini file. A second SettingsStore on the same path
        // then reads what reached the file, not what the open store holds in memory.
        m_fenster->accept();
        QCOMPARE(ausDatei(SettingsStore(ini()), eigenschaft, wert), wert);

        // The rebuilt window must show the value again in the same control, which completes the
        // round trip.
        fensterBauen();
        QCOMPARE(wertVon(steuerelement(name)), wert);
    }

    // The two exit choices are a radio pair: both properties are written, opposite.
    void exitChoiceWritesBothProperties()
    {
        m_fenster->show();
        // Checking this radio button unchecks its partner. accept then writes both properties, one
        // TRUE and one FALSE.
        static_cast<QRadioButton*>(steuerelement(QStringLiteral("DHGonClose")))->setChecked(true);
        m_fenster->accept();
        SettingsStore datei(ini());
        QCOMPARE(datei.value(Einstellungen::Fenster, QStringLiteral("DHGonClose.Checked")),
                 QStringLiteral("TRUE"));
        QCOMPARE(datei.value(Einstellungen::Fenster, QStringLiteral("DHGClearOnClose.Checked")),
                 QStringLiteral("FALSE"));
        fensterBauen();
        // Read back from the file, the partner button stays unchecked in the new window.
        QVERIFY(!static_cast<QRadioButton*>(steuerelement(QStringLiteral("DHGClearOnClose")))->isChecked());
    }

    // The thumbnail shows "hg_small.bmp" stretched into its 102 x 79 frame; a double click
    // on it asks for a new template, as "Vorlage ändern..." does.
    void thumbnailAndButtons()
    {
        QTemporaryDir dir;
        const QString klein = dir.filePath(QStringLiteral("hg_small.bmp"));
        QImage bild(100, 80, QImage::Format_RGB32);
        bild.fill(QColor(0, 78, 152));
        QVERIFY(bild.save(klein, "BMP"));

        WallpaperSettingsPage seite;
        auto* vorschauBild = seite.findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(vorschauBild);
        // The label keeps a fixed 102 × 79 frame and stretches its picture into it. The pixmap
        // itself keeps the 100 × 80 size of the file, as the following checks expect.
        QCOMPARE(vorschauBild->size(), QSize(102, 79));
        QVERIFY(vorschauBild->hasScaledContents());
        QVERIFY(vorschauBild->toolTip().startsWith(QStringLiteral("Ich bin das Bild")));
        seite.setVorschauBild(klein);
        QCOMPARE(vorschauBild->pixmap().size(), QSize(100, 80));
        QCOMPARE(vorschauBild->pixmap().toImage().pixelColor(50, 40), QColor(0, 78, 152));
        // A path with no file clears the earlier thumbnail instead of keeping it.
        seite.setVorschauBild(dir.filePath(QStringLiteral("fehlt.bmp")));
        QVERIFY(vorschauBild->pixmap().isNull());

        QSignalSpy vorlage(&seite, &WallpaperSettingsPage::vorlageAendernAngefordert);
        QSignalSpy vorschau(&seite, &WallpaperSettingsPage::vorschauAngefordert);
        // The double click and the button click below both emit the same request, so two are
        // counted.
        QTest::mouseDClick(vorschauBild, Qt::LeftButton);
        auto* aendern = seite.findChild<QPushButton*>(QStringLiteral("Button1"));
        QCOMPARE(aendern->text(), QStringLiteral("Vorlage ändern..."));
        aendern->click();
        QCOMPARE(vorlage.size(), 2);
        auto* vorschauKnopf = seite.findChild<QPushButton*>(QStringLiteral("DHGPreview"));
        QCOMPARE(vorschauKnopf->text(), QStringLiteral("Vorschau"));
        QCOMPARE(
            vorschauKnopf->toolTip(),
            QStringLiteral("Bringt das Tirsanelbild wie unten eingestellt auf den Desktop-Hintergrund."));
        vorschauKnopf->click();
        QCOMPARE(vorschau.size(), 1);
    }

    // Only the user's change of "Aktivieren" is reported; restoring the settings is not one.
    void activationIsReportedOnlyFromTheUser()
    {
        WallpaperSettingsPage seite;
        QSignalSpy spy(&seite, &WallpaperSettingsPage::aktivierenGeaendert);
        Einstellungen e;
        e.DHGonMinimizing = true;
        // Restoring the settings sets the box to checked without a signal. The click after it is
        // the user's change, from checked to unchecked, so the one report carries false.
        seite.inSteuerelemente(e);
        QVERIFY(spy.isEmpty());
        seite.findChild<QCheckBox*>(QStringLiteral("DHGonMinimizing"))->click();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
    }
};

QTEST_MAIN(TestWallpaperSettingsPage)
#include "TestWallpaperSettingsPage.moc"
