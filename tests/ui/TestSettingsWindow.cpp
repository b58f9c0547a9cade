/*
 * Drives the settings window through Qt Test with real key and mouse events, then checks what each
 * action leaves behind: values in the INI file, signals, category files, password storage,
 * autostart entries and opened links. Before each test, init builds a fresh temporary data folder
 * with two holiday tables, a settings store, a calendar with the standard categories, an in-memory
 * keyring and the window. Headless dialogs record messages and hand out scripted texts and
 * answers. fensterBauen rebuilds the window over the same store and folder, which is how the tests
 * simulate a restart.
 */
#include "calendar/HolTabelle.h"
#include "calendar/Kalender.h"
#include "model/HexString.h"
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/KeyringBackend.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"
#include "ui/reminders/AlarmSettingsPage.h"
#include "ui/settings/SettingsWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace tirsanel;

namespace {

// One key event per character: QTest::keyClicks cannot send umlauts.
void tippen(QWidget* ziel, const QString& text)
{
    // Only a KeyPress is sent, with no release, and its key code is 0, so the character reaches
    // the widget through the event text alone.
    for (QChar c : text) {
        QKeyEvent druck(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(ziel, &druck);
    }
}

// On the box itself: a check box reacts only on its indicator and caption.
void anklicken(QCheckBox* box)
{
    // Clicks 6 pixels from the left edge at half height, which lands over the indicator at the
    // start of the box rather than its centre.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Reads the file as Latin-1, so the category comparison in categoryEditsAreWrittenOnApply expects
// the files in that encoding, including "Grün".
QStringList zeilen(const QString& pfad)
{
    QString text = QString::fromLatin1(test::readAll(pfad));
    // Dropping carriage returns makes CRLF and LF files yield the same lines.
    text.remove(u'\r');
    QStringList liste = text.split(u'\n');
    // A final newline leaves one empty entry after the split: "Rot\nGrün\n" gives ["Rot", "Grün",
    // ""], trimmed here to two lines.
    if (!liste.isEmpty() && liste.last().isEmpty())
        liste.removeLast();
    return liste;
}

} // namespace

// Each private slot is one test, and each slot ending in _data supplies the rows for the test of
// the same name. init rebuilds every member before each test, and cleanup releases them
// afterwards.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The temporary folder with a trailing slash, so file names can be appended directly. It is
    // passed as both folder arguments of the window context.
    QString m_daten;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<Kalender> m_kalender;
    // Shared so that the window and a PasswordStore built inside a test read the same keyring.
    // passwordIsSetAndNeverStoredInClear swaps in NoKeyring before rebuilding the window.
    std::shared_ptr<KeyringBackend> m_keyring;
    std::unique_ptr<SettingsWindow> m_fenster;
    // Created first in init and released last in cleanup, so every dialog the window opens goes to
    // its scripted replies and message log.
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;

    // Kept inside the temporary folder and handed to the window as its autostart folder.
    QString autostartOrdner() const { return m_daten + QStringLiteral("autostart"); }
    // The INI path that both m_settings and gespeichert open.
    QString ini() const { return m_daten + QStringLiteral("settings41.ini"); }

    // The old window is destroyed before the new one is made, so two windows never exist together.
    // The new one reads the current store contents, just as it would on the next program start.
    void fensterBauen()
    {
        m_fenster.reset();
        m_fenster = std::make_unique<SettingsWindow>(
            SettingsWindowContext{*m_settings, *m_kalender, m_daten, m_daten, m_keyring, autostartOrdner()});
    }

    // Looks up a descendant by object name. qFatal aborts the whole test run rather than failing a
    // single test, so a renamed control stops everything at once.
    template <class T> T* ctl(const char* name) const
    {
        T* w = m_fenster->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("control %s missing", name);
        return w;
    }

    // The page is chosen before show, so the window first appears on that page. A failing QVERIFY
    // here returns only from this helper; the test has already been marked failed, but its caller
    // carries on.
    void zeigen(int seite)
    {
        m_fenster->seiten()->setCurrentIndex(seite);
        m_fenster->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_fenster.get()));
    }

    // Opens a separate SettingsStore on the same INI path and loads Einstellungen from it.
    Einstellungen gespeichert() const { return Einstellungen::laden(SettingsStore(ini())); }

private Q_SLOTS:
    // The holiday tables and categories are written before fensterBauen, so the country combo box
    // and the category list have content when the window is built.
    void init()
    {
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_daten = m_dir->path() + u'/';
        // The header names two regions, Nord and Süd. Neujahr carries "#" in both columns, while
        // Nordtag has "#" only under Nord and "0" under Süd, which holidayChangeReloadsOnClose
        // depends on.
        HolTabelle({{"Feiertag", "Datum", "WT", "Versatz", "", "Nord", "Süd"},
                    {"Neujahr", "01.01", "0", "0", "", "#", "#"},
                    {"Nordtag", "05.05", "0", "0", "", "#", "0"}})
            .speichereDatei(m_daten + QStringLiteral("Testland.hol"));
        // Two entries with no region columns. Selecting both of them later stores AdditionalFT as
        // "11", one flag per entry.
        HolTabelle({{"Tag", "Datum", "WT", "Versatz", "", ""},
                    {"Valentinstag", "14.02", "0", "0", "", ""},
                    {"Halloween", "31.10", "0", "0", "", ""}})
            .speichereDatei(m_daten + QStringLiteral("additional.hol"));
        m_settings = std::make_unique<SettingsStore>(ini());
        m_kalender = std::make_unique<Kalender>(m_daten, m_settings.get());
        // Writes the standard categories to disk and loads them, so LBKat starts with 6 rows and
        // Kategorien.dat exists for the before/after comparison.
        m_kalender->seitendateien().saveKategorien(SideFiles::standardKategorien());
        m_kalender->KategorienLaden();
        m_keyring = std::make_shared<MemoryKeyring>();
        fensterBauen();
    }

    // The window goes first because its context holds references to the calendar and the store.
    // m_dir and m_keyring are simply replaced by the next init.
    void cleanup()
    {
        m_fenster.reset();
        m_kalender.reset();
        m_settings.reset();
        m_dialoge.reset();
    }

    void pagesInOrder()
    {
        // In Qt tab texts "&&" shows as a single literal "&", so "Start && Ende" is displayed as
        // "Start & Ende".
        const QStringList erwartet = {"Darstellung",      "Start && Ende", "Als Desktophintergrund",
                                      "Feiertage && Co.", "Wecker",        "Synchronisation",
                                      "Wartung",          "Kategorien",    "Debug",
                                      "Abonnements",      "CalDAV"};
        QTabWidget* seiten = m_fenster->seiten();
        QCOMPARE(m_fenster->windowTitle(), QStringLiteral("Einstellungen"));
        QCOMPARE(seiten->count(), erwartet.size());
        for (int i = 0; i < seiten->count(); ++i)
            QCOMPARE(seiten->tabText(i), erwartet.at(i));
        QVERIFY(seiten->isTabEnabled(SettingsWindow::Desktophintergrund));
        QVERIFY(seiten->isTabEnabled(SettingsWindow::Wecker));

        // All tabs side by side in the font used, none cut off or scrolled away.
        zeigen(SettingsWindow::Darstellung);
        QTabBar* leiste = seiten->tabBar();
        const QFontMetrics fm(leiste->font());
        for (int i = 0; i < seiten->count(); ++i) {
            const QRect r = leiste->tabRect(i);
            QVERIFY2(leiste->rect().contains(r), qPrintable(seiten->tabText(i)));
            // The width is measured on the displayed text, so "&&" is reduced to "&" first. A tab
            // narrower than its text counts as cut off.
            QVERIFY2(r.width() > fm.horizontalAdvance(
                                     seiten->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&"))),
                     qPrintable(seiten->tabText(i)));
        }
    }

    void changedValuesAreStoredOnClose()
    {
        // The spy records one signal per slider step, so two steps give two entries, and the last
        // one carries the final value 12.
        QSignalSpy monate(m_fenster.get(), &SettingsWindow::anzeigeMonateGeaendert);
        zeigen(SettingsWindow::Darstellung);
        auto* slider = ctl<QSlider>("AnzeigeMonate");
        QTest::keyClick(slider, Qt::Key_Right);
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(slider->value(), 12);
        QCOMPARE(ctl<QLabel>("AnzeigeLabel")->text(), QStringLiteral("Anzeigebereich: 12 Monate"));
        QCOMPARE(monate.size(), 2);
        QCOMPARE(monate.last().first().toInt(), 12);

        auto* kw = ctl<QCheckBox>("ShowKWNummern");
        anklicken(kw);
        QTest::keyClick(ctl<QSpinBox>("HeuteYOffset"), Qt::Key_Up);
        // Switching pages on the visible window also sets what is stored as TabIndex, which the
        // check against Debug below relies on.
        m_fenster->seiten()->setCurrentIndex(SettingsWindow::Debug);
        // Space toggles the proxy box from the keyboard without a mouse click.
        QTest::keyClick(ctl<QCheckBox>("ActivateProxy"), Qt::Key_Space);
        auto* proxy = ctl<QLineEdit>("ProxyServer");
        proxy->setFocus();
        tippen(proxy, QStringLiteral("proxy.büro.de"));

        // Escape closes the window and stores the changed values instead of discarding them.
        QTest::keyClick(proxy, Qt::Key_Escape);
        QVERIFY(!m_fenster->isVisible());
        const Einstellungen e = gespeichert();
        QCOMPARE(e.AnzeigeMonate, 12);
        QVERIFY(!e.ShowKWNummern);
        QCOMPARE(e.HeuteYOffset, 4);
        QVERIFY(e.ActivateProxy);
        QCOMPARE(e.ProxyServer, QStringLiteral("proxy.büro.de"));
        QCOMPARE(e.TabIndex, int(SettingsWindow::Debug));
        // The window's own copy must equal what was loaded back from the file.
        QCOMPARE(m_fenster->einstellungen(), e);

        // A new window (next start) shows the stored values and the last page.
        fensterBauen();
        QCOMPARE(ctl<QSlider>("AnzeigeMonate")->value(), 12);
        QVERIFY(!ctl<QCheckBox>("ShowKWNummern")->isChecked());
        QCOMPARE(m_fenster->seiten()->currentIndex(), int(SettingsWindow::Debug));
    }

    void lastPageIsShownAfterRestart_data()
    {
        QTest::addColumn<int>("seite");
        QTest::newRow("Start & Ende") << int(SettingsWindow::StartUndEnde);
        QTest::newRow("Debug") << int(SettingsWindow::Debug);
        QTest::newRow("Abonnements") << int(SettingsWindow::Abonnements);
        QTest::newRow("CalDAV, the last page") << int(SettingsWindow::CalDav);
    }

    void lastPageIsShownAfterRestart()
    {
        QFETCH(int, seite);
        // CalDav is the last page, so the page count is its index plus one. The CalDAV row covers
        // the highest stored index.
        QCOMPARE(m_fenster->seiten()->count(), int(SettingsWindow::CalDav) + 1);
        zeigen(seite);
        // Escape goes to the window itself here, not to a child control.
        QTest::keyClick(m_fenster.get(), Qt::Key_Escape);
        QVERIFY(!m_fenster->isVisible());
        QCOMPARE(gespeichert().TabIndex, seite);
        fensterBauen();
        QCOMPARE(m_fenster->seiten()->currentIndex(), seite);
    }

    void enterClosesExceptOnCategories_data()
    {
        QTest::addColumn<int>("seite");
        QTest::addColumn<bool>("schliesst");
        QTest::newRow("Darstellung") << int(SettingsWindow::Darstellung) << true;
        QTest::newRow("Synchronisation") << int(SettingsWindow::Synchronisation) << true;
        // On the category page Return must not close the window, because there it triggers the
        // focused button.
        QTest::newRow("Kategorien") << int(SettingsWindow::KategorienSeite) << false;
    }

    void enterClosesExceptOnCategories()
    {
        QFETCH(int, seite);
        QFETCH(bool, schliesst);
        zeigen(seite);
        // The key goes to the current page widget, not to any particular control on it.
        QTest::keyClick(m_fenster->seiten()->currentWidget(), Qt::Key_Return);
        QCOMPARE(m_fenster->isVisible(), !schliesst);
    }

    void f1AsksForHelp()
    {
        QSignalSpy hilfe(m_fenster.get(), &SettingsWindow::hilfeAngefordert);
        zeigen(SettingsWindow::WartungSeite);
        // F1 must emit hilfeAngefordert exactly once and leave the window open.
        QTest::keyClick(ctl<QSpinBox>("DelTermineAlter"), Qt::Key_F1);
        QCOMPARE(hilfe.size(), 1);
        QVERIFY(m_fenster->isVisible());
    }

    void silentAndHideExcludeEachOther()
    {
        zeigen(SettingsWindow::StartUndEnde);
        auto* silent = ctl<QCheckBox>("SilentMode");
        auto* hide = ctl<QCheckBox>("HideMode");
        auto* always = ctl<QCheckBox>("SilentModeAlwaysClose");
        // The always-close option stays disabled until silent mode is on.
        QVERIFY(!always->isEnabled());
        anklicken(silent);
        QVERIFY(silent->isChecked() && always->isEnabled());
        // Checking hide mode unchecks silent mode and disables the always-close box again.
        anklicken(hide);
        QVERIFY(hide->isChecked());
        QVERIFY(!silent->isChecked());
        QVERIFY(!always->isEnabled());
    }

    void remindDaysLabel()
    {
        zeigen(SettingsWindow::StartUndEnde);
        auto* tage = ctl<QSlider>("AnzTageErinnern");
        auto* label = ctl<QLabel>("AnzTageErinnernLabel");
        // The label switches between singular and plural: 1 gives "Tag", while 2 and 0 give
        // "Tage".
        QCOMPARE(label->text(), QStringLiteral("1 Tag im Voraus anzeigen"));
        QTest::keyClick(tage, Qt::Key_Right);
        QCOMPARE(label->text(), QStringLiteral("2 Tage im Voraus anzeigen"));
        // Home jumps the slider to its minimum, 0.
        QTest::keyClick(tage, Qt::Key_Home);
        QCOMPARE(label->text(), QStringLiteral("0 Tage im Voraus anzeigen"));
    }

    // The page "Wecker": its values are stored on close; the category buttons show "●" or
    // "◐" by their state, in the colours of the main window's category buttons.
    void alarmPage()
    {
        const QList<QColor> farben{Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow};
        // Takes a callable, so the page asks for the colours when it needs them. The four colours
        // line up with ShowR, ShowG, ShowB and ShowY in this order.
        m_fenster->weckerSeite()->setKategorieFarben([farben] { return farben; });
        zeigen(SettingsWindow::Wecker);
        QCOMPARE(m_fenster->seiten()->currentIndex(), int(SettingsWindow::Wecker));
        auto* minuten = ctl<QSpinBox>("WeckerMinuten");
        QCOMPARE(minuten->value(), 15);
        const char* namen[] = {"ShowR", "ShowG", "ShowB", "ShowY"};
        for (int i = 0; i < 4; ++i) {
            auto* k = ctl<QToolButton>(namen[i]);
            QCOMPARE(k->text(), QStringLiteral("●"));
            QCOMPARE(k->palette().color(QPalette::ButtonText), farben[i]);
        }
        auto* gruen = ctl<QToolButton>("ShowG");
        // Clicking turns the green button off, and its symbol changes from "●" to "◐".
        QTest::mouseClick(gruen, Qt::LeftButton);
        QCOMPARE(gruen->text(), QStringLiteral("◐"));
        QTest::mouseClick(ctl<QToolButton>("ShowST"), Qt::LeftButton);
        minuten->setValue(30);
        ctl<QSpinBox>("WeckerSpaeter")->setValue(10);
        anklicken(ctl<QCheckBox>("KlingelbisKlick"));
        // accept() stores the page's values just as closing with Escape does.
        m_fenster->accept();

        const Einstellungen e = gespeichert();
        QCOMPARE(e.WeckerMinuten, 30);
        QCOMPARE(e.WeckerSpaeterMinuten, 10);
        QVERIFY(e.KlingelbisKlick);
        // Red stays on, while green and ShowST were toggled off by the clicks above.
        QVERIFY(e.WeckerShowR && !e.WeckerShowG && !e.WeckerShowST);

        fensterBauen(); // a new window reads them back
        zeigen(SettingsWindow::Wecker);
        QVERIFY(!ctl<QToolButton>("ShowG")->isChecked());
        QCOMPARE(ctl<QToolButton>("ShowG")->text(), QStringLiteral("◐"));
        QCOMPARE(ctl<QSpinBox>("WeckerMinuten")->value(), 30);
    }

    void autostartBoxWritesAndRemovesEntry()
    {
        // The entry's Exec line must end in " /autorun".
        const QString eintrag = autostartOrdner() + QStringLiteral("/QRT-Tirsanel6.desktop");
        zeigen(SettingsWindow::StartUndEnde);
        auto* box = ctl<QCheckBox>("CBAutostart");
        QVERIFY(!box->isChecked());
        anklicken(box);
        QVERIFY(QFile::exists(eintrag));
        QVERIFY(QString::fromUtf8(test::readAll(eintrag)).contains(QStringLiteral(" /autorun\n")));
        // Unchecking the box deletes the entry file again.
        anklicken(box);
        QVERIFY(!QFile::exists(eintrag));
    }

    // At start the box follows the system; reading it writes nothing.
    void autostartReadWithoutWriting()
    {
        const QString eintrag = autostartOrdner() + QStringLiteral("/QRT-Tirsanel6.desktop");
        QDir().mkpath(autostartOrdner());
        // An entry whose Exec points to another path still makes the box show as checked, and its
        // bytes must stay exactly as written.
        const QByteArray fremd = "[Desktop Entry]\nType=Application\nExec=/anderswo/tirsanel /autorun\n";
        test::writeAll(eintrag, fremd);
        fensterBauen();
        QVERIFY(ctl<QCheckBox>("CBAutostart")->isChecked());
        QCOMPARE(test::readAll(eintrag), fremd);
    }

    void holidayChangeReloadsOnClose()
    {
        QSignalSpy neu(m_fenster.get(), &SettingsWindow::feiertageNeuGeladen);
        zeigen(SettingsWindow::FeiertageUndCo);
        auto* land = ctl<QComboBox>("FeiertagLand");
        auto* bundesland = ctl<QComboBox>("FeiertagBundesland");
        // The first item stands for no country, so the region box starts empty.
        QCOMPARE(land->itemText(0), Kalender::KeinLand);
        QCOMPARE(bundesland->count(), 0);
        // Down moves to Testland. That fills the regions Nord and Süd from the table header and
        // selects Nord.
        QTest::keyClick(land, Qt::Key_Down);
        QCOMPARE(land->currentText(), QStringLiteral("Testland"));
        QCOMPARE(bundesland->count(), 2);
        QCOMPARE(bundesland->currentText(), QStringLiteral("Nord"));

        auto* spezial = ctl<QListWidget>("SpecialFT");
        spezial->setFocus();
        spezial->setCurrentRow(0);
        // Space on the current row checks the first special day.
        QTest::keyClick(spezial, Qt::Key_Space);
        QCOMPARE(spezial->item(0)->checkState(), Qt::Checked);
        QTest::mouseClick(ctl<QPushButton>("AdditionalAlle"), Qt::LeftButton);
        QVERIFY(m_fenster->feiertageGeaendert());
        // The holiday change is only flagged; no reload happens until the window closes.
        QVERIFY(neu.isEmpty());

        QTest::keyClick(land, Qt::Key_Escape);
        QCOMPARE(neu.size(), 1);
        const Einstellungen e = gespeichert();
        // Index 1 is Testland, right after the no-country item; region 0 is Nord.
        QCOMPARE(e.FeiertagLand, 1);
        QCOMPARE(e.FeiertagBundesland, 0);
        // One flag per special-day entry, with only the first set. The additional days give "11"
        // because AdditionalAlle checked both.
        QCOMPARE(e.AndereSpezielleTage, QStringLiteral("10000000"));
        QCOMPARE(e.AdditionalFT, QStringLiteral("11"));
        const Feiertage& f = m_kalender->feiertage();
        // Holiday texts are compared verbatim, including markers and trailing space. 20 March
        // shows the checked first special day, and 31 October the additional Halloween.
        QCOMPARE(f.FeiertagsText(QDate(2025, 5, 5)), QStringLiteral("#Nordtag "));
        QCOMPARE(f.FeiertagsText(QDate(2025, 3, 20)), QStringLiteral("Frühlingsanfang"));
        QCOMPARE(f.FeiertagsText(QDate(2025, 10, 31)), QStringLiteral("Halloween "));

        // The state acts at once, before the window closes.
        zeigen(SettingsWindow::FeiertageUndCo);
        // Down selects Süd, whose column holds "0" for Nordtag, so 5 May loses its text while the
        // window is still open.
        QTest::keyClick(bundesland, Qt::Key_Down);
        QCOMPARE(f.FeiertagsText(QDate(2025, 5, 5)), QString());
        QTest::keyClick(bundesland, Qt::Key_Escape);
        // This close also reloads, which makes the count two before the unchanged close below.
        QCOMPARE(gespeichert().FeiertagBundesland, 1);

        // Closing without a change on the page reloads nothing.
        zeigen(SettingsWindow::FeiertageUndCo);
        QTest::keyClick(land, Qt::Key_Escape);
        QCOMPARE(neu.size(), 2);
    }

    void categoryEditsAreWrittenOnApply()
    {
        QSignalSpy uebernommen(m_fenster.get(), &SettingsWindow::kategorienUebernommen);
        // The stub colour chooser returns the same colour for any input.
        m_fenster->setFarbWaehler([](qint32) { return std::optional<qint32>(0x123456); });
        zeigen(SettingsWindow::KategorienSeite);
        auto* liste = ctl<QListWidget>("LBKat");
        QCOMPARE(liste->count(), 6);
        // Snapshot of the file, used to show that edits do not reach it before apply.
        const QByteArray dateiVorher = test::readAll(m_daten + QStringLiteral("Kategorien.dat"));

        liste->setCurrentRow(1);
        // Moves Grün from row 1 up to row 0. The calendar's category numbers start at 1, so
        // name(1) below is Grün.
        QTest::mouseClick(ctl<QPushButton>("bKatNachOben"), Qt::LeftButton);
        // The scripted text answers the name prompt of the add button.
        m_dialoge->dialogs().scriptedTexts = {QStringLiteral("Urlaub")};
        QTest::mouseClick(ctl<QPushButton>("BKatHinzufuegen"), Qt::LeftButton);
        // The new category takes row 6, the seventh entry, which becomes category 7 when set as
        // standard.
        QCOMPARE(liste->currentRow(), 6);
        QTest::mouseClick(ctl<QPushButton>("bKatFarbeAendern"), Qt::LeftButton);
        QTest::mouseClick(ctl<QPushButton>("bKatAlsStdSetzen"), Qt::LeftButton);

        // The live list follows at once; the files only on apply.
        QCOMPARE(m_kalender->kategorien().name(1), QStringLiteral("Grün"));
        QCOMPARE(m_kalender->kategorien().standard(), 7);
        QCOMPARE(test::readAll(m_daten + QStringLiteral("Kategorien.dat")), dateiVorher);

        // Enter on this page works the focused button and keeps the window open.
        auto* runter = ctl<QPushButton>("bKatNachUnten");
        liste->setCurrentRow(0);
        runter->setFocus();
        // Return moves row 0 (Grün) back down, so name(2) is Grün again and the file order below
        // matches the original, with Urlaub appended.
        QTest::keyClick(runter, Qt::Key_Return);
        QVERIFY(m_fenster->isVisible());
        QCOMPARE(m_kalender->kategorien().name(2), QStringLiteral("Grün"));

        // Apply writes the files, emits kategorienUebernommen once and closes the window.
        QTest::mouseClick(ctl<QPushButton>("BtnKatUebernehmen"), Qt::LeftButton);
        QVERIFY(!m_fenster->isVisible());
        QCOMPARE(uebernommen.size(), 1);
        QCOMPARE(zeilen(m_daten + QStringLiteral("Kategorien.dat")),
                 QStringList({"Rot", "Grün", "Blau", "Gelb", "Derzeit Ausgeblendet", "Sonstige", "Urlaub"}));
        // The colour file stores the chosen colour as a decimal number, here on its last line for
        // Urlaub.
        QCOMPARE(zeilen(m_daten + QStringLiteral("KategorienFarben.dat")).last(), QString::number(0x123456));
        QCOMPARE(gespeichert().StandardKategorie, 7);
        QCOMPARE(m_kalender->sichtbarkeit().weitere().size(), 3);
    }

    void categoryMouseShortcuts()
    {
        // This chooser returns the old colour plus one, so the check can show which category's
        // colour changed.
        m_fenster->setFarbWaehler([](qint32 alt) { return std::optional<qint32>(alt + 1); });
        zeigen(SettingsWindow::KategorienSeite);
        auto* liste = ctl<QListWidget>("LBKat");
        const QRect zeile = liste->visualItemRect(liste->item(2));
        m_dialoge->dialogs().scriptedTexts = {QStringLiteral("Himmel")};
        // A click followed by a double click on row 2 opens the rename prompt, which takes
        // "Himmel" from the script. Row 2 is category 3.
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, zeile.center());
        QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, zeile.center());
        QCOMPARE(m_kalender->kategorien().name(3), QStringLiteral("Himmel"));

        // A click near the left edge of the same row changes its colour, so the expected value is
        // that category's previous colour plus one.
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, QPoint(10, zeile.center().y()));
        QCOMPARE(m_kalender->kategorien().farbe(3), 16711680 + 1);
        // Without a selection the buttons do nothing.
        liste->setCurrentRow(-1);
        QTest::mouseClick(ctl<QPushButton>("BKatLoeschen"), Qt::LeftButton);
        QCOMPARE(m_kalender->kategorien().anzahl(), 6);
    }

    void passwordIsSetAndNeverStoredInClear_data()
    {
        QTest::addColumn<bool>("keyring");
        QTest::newRow("keyring") << true;
        // NoKeyring makes the password go into a protected form inside the INI instead of a
        // keyring.
        QTest::newRow("protected form") << false;
    }

    void passwordIsSetAndNeverStoredInClear()
    {
        QFETCH(bool, keyring);
        if (!keyring) {
            m_keyring = std::make_shared<NoKeyring>();
            fensterBauen();
        }
        // Contains non-ASCII characters, so it is typed through tippen.
        const QString geheim = QStringLiteral("Grüße§42");
        zeigen(SettingsWindow::Synchronisation);
        auto* feld = ctl<QLineEdit>("Datenpasswort");
        auto* knopf = ctl<QPushButton>("Button12");
        QCOMPARE(knopf->text(), QStringLiteral("setzen"));
        feld->setFocus();
        tippen(feld, geheim);
        QTest::mouseClick(knopf, Qt::LeftButton);
        // After "setzen" the field shows only asterisks, the button text changes to "ändern", and
        // the real value stays in the window.
        QCOMPARE(feld->text(), SettingsWindow::Sternchen);
        QCOMPARE(knopf->text(), QStringLiteral("ändern"));
        QCOMPARE(m_fenster->passwort(PasswortArt::Datenpasswort), geheim);
        QTest::keyClick(feld, Qt::Key_Escape);

        const QByteArray datei = test::readAll(ini());
        QVERIFY(!datei.contains(geheim.toUtf8()));
        // Neither the plain text nor its hex string may appear in the INI. The Hint key shows that
        // an entry for the password was written.
        QVERIFY(!datei.contains(StrToHexString(geheim).toUtf8()));
        QVERIFY(datei.contains("Datenpasswort.Hint"));

        // Next start: restored into memory, shown as asterisks only.
        fensterBauen();
        QCOMPARE(ctl<QLineEdit>("Datenpasswort")->text(), SettingsWindow::Sternchen);
        QCOMPARE(ctl<QPushButton>("Button12")->text(), QStringLiteral("ändern"));
        // Button11 belongs to Benutzerpasswort, which was never set, so it still reads "setzen".
        QCOMPARE(ctl<QPushButton>("Button11")->text(), QStringLiteral("setzen"));
        QCOMPARE(m_fenster->passwort(PasswortArt::Datenpasswort), geheim);
        QCOMPARE(m_fenster->passwort(PasswortArt::Benutzerpasswort), QString());
    }

    // "ändern" pressed without typing a new password keeps the old one.
    void asterisksNeverBecomeThePassword()
    {
        zeigen(SettingsWindow::Synchronisation);
        auto* feld = ctl<QLineEdit>("Benutzerpasswort");
        feld->setFocus();
        tippen(feld, QStringLiteral("alt"));
        QTest::mouseClick(ctl<QPushButton>("Button11"), Qt::LeftButton);
        // The second press finds only asterisks in the field. It shows exactly one message and
        // keeps "alt" as the password.
        QTest::mouseClick(ctl<QPushButton>("Button11"), Qt::LeftButton);
        QCOMPARE(m_fenster->passwort(PasswortArt::Benutzerpasswort), QStringLiteral("alt"));
        QCOMPARE(m_dialoge->dialogs().messages.size(), 1);
        fensterBauen();
        QCOMPARE(m_fenster->passwort(PasswortArt::Benutzerpasswort), QStringLiteral("alt"));
    }

    void syncNeedsAnAccount()
    {
        zeigen(SettingsWindow::Synchronisation);
        auto* aktiv = ctl<QCheckBox>("SynchronisationAktiv");
        // Turning sync on with no account is refused: the box stays unchecked and the message
        // below is shown.
        anklicken(aktiv);
        QVERIFY(!aktiv->isChecked());
        QCOMPARE(
            m_dialoge->dialogs().messages,
            QStringList{QStringLiteral("Bitte zuerst einen Kalender zur Synchronisation anlegen und unten "
                                       "entsprechend eintragen.")});

        // Every field gets a value, and both passwords are then committed with their buttons.
        for (const char* name : {"ServerURL", "Benutzername", "Benutzerpasswort", "Datenpasswort"}) {
            auto* feld = ctl<QLineEdit>(name);
            feld->setFocus();
            tippen(feld, QStringLiteral("x1"));
        }
        QTest::mouseClick(ctl<QPushButton>("Button11"), Qt::LeftButton);
        QTest::mouseClick(ctl<QPushButton>("Button12"), Qt::LeftButton);
        anklicken(aktiv);
        QVERIFY(aktiv->isChecked());
        // Sync can now be switched on, and no further message appears.
        QCOMPARE(m_dialoge->dialogs().messages.size(), 1);
    }

    // The service's address and the account pages are options of the window; without
    // HTTPS the page warns, also after a restart.
    void syncServiceOptionsAreStoredOnClose()
    {
        zeigen(SettingsWindow::Synchronisation);
        auto* server = ctl<QLineEdit>("SyncServer");
        server->setFocus();
        tippen(server, QStringLiteral("sync.example.org:8443"));
        auto* seite = ctl<QLineEdit>("SyncNeuesKontoURL");
        seite->setFocus();
        tippen(seite, QStringLiteral("https://konto.example.org/"));
        auto* https = ctl<QCheckBox>("useSSL");
        QVERIFY(!ctl<QLabel>("useSSLWarnung")->isVisible());
        // The box starts checked, so this click turns HTTPS off, as the stored false below
        // confirms, and makes the warning visible.
        anklicken(https);
        QVERIFY(ctl<QLabel>("useSSLWarnung")->isVisible());
        QTest::keyClick(https, Qt::Key_Escape);

        const Einstellungen e = gespeichert();
        QCOMPARE(e.SyncServer, QStringLiteral("sync.example.org:8443"));
        QCOMPARE(e.SyncNeuesKontoURL, QStringLiteral("https://konto.example.org/"));
        QVERIFY(!e.useSSL);
        fensterBauen();
        zeigen(SettingsWindow::Synchronisation);
        QCOMPARE(ctl<QLineEdit>("SyncServer")->text(), QStringLiteral("sync.example.org:8443"));
        QVERIFY(ctl<QLabel>("useSSLWarnung")->isVisible());
    }

    void proxyPasswordGoesToThePasswordStore()
    {
        zeigen(SettingsWindow::Debug);
        auto* feld = ctl<QLineEdit>("ProxyPasswort");
        // The field hides its input, and its value goes to the password store rather than the INI.
        QCOMPARE(feld->echoMode(), QLineEdit::Password);
        feld->setFocus();
        tippen(feld, QStringLiteral("pr0xy"));
        QTest::keyClick(feld, Qt::Key_Escape);
        QVERIFY(!test::readAll(ini()).contains("pr0xy"));
        QString gelesen;
        // A separate PasswordStore over the same settings and keyring reads back what the window
        // saved.
        PasswordStore store(*m_settings, m_keyring);
        QCOMPARE(store.load(PasswortArt::Proxypasswort, gelesen), PasswordStore::Status::Ok);
        QCOMPARE(gelesen, QStringLiteral("pr0xy"));
        fensterBauen();
        QCOMPARE(m_fenster->passwort(PasswortArt::Proxypasswort), QStringLiteral("pr0xy"));
    }

    void webPagesUseTheConfiguredHost()
    {
        // Records the URLs the window opens instead of opening them.
        ScopedLinkRecorder links;
        // The host is set before the window is built so that the window picks it up.
        m_settings->setValue(SettingsStore::StdSection, QStringLiteral("WebHost"),
                             QStringLiteral("kalender.example.org"));
        fensterBauen();
        zeigen(SettingsWindow::Synchronisation);
        // Without an account key this button only shows a message and opens no link.
        QTest::mouseClick(ctl<QPushButton>("BitBtn5"), Qt::LeftButton);
        QVERIFY(links.geoeffnet.isEmpty());
        QVERIFY(m_dialoge->dialogs().messages.last().startsWith(QStringLiteral("Es wurde noch kein Konto")));

        auto* schluessel = ctl<QLineEdit>("ServerURL");
        schluessel->setFocus();
        tippen(schluessel, QStringLiteral("ab/12"));
        QTest::mouseClick(ctl<QPushButton>("BitBtn5"), Qt::LeftButton);
        QTest::mouseClick(ctl<QPushButton>("Button10"), Qt::LeftButton);
        QTest::mouseClick(ctl<QPushButton>("BitBtn4"), Qt::LeftButton);
        QCOMPARE(links.geoeffnet.size(), 3);
        // The slash typed into the key is percent-encoded as %2F, so the key forms a single path
        // segment after TirOnline/.
        QCOMPARE(links.geoeffnet.at(0).toString(QUrl::FullyEncoded),
                 QStringLiteral("https://kalender.example.org/TirOnline/ab%2F12"));
        QCOMPARE(links.geoeffnet.at(1).toString(), QStringLiteral("https://kalender.example.org/TirOnline/"));
        // The order of the three links follows the order of the three button clicks above.
        QCOMPARE(links.geoeffnet.at(2).toString(),
                 QStringLiteral("https://kalender.example.org/OnlineHilfe/Windows/"));
    }

    void foldersOpenOrAreReported()
    {
        ScopedLinkRecorder links;
        zeigen(SettingsWindow::WartungSeite);
        QCOMPARE(ctl<QLineEdit>("datapathtextfeld")->text(), QDir::toNativeSeparators(m_daten));
        // F10 opens the data folder as a local-file link.
        QTest::keyClick(ctl<QSpinBox>("DelTermineAlter"), Qt::Key_F10);
        QCOMPARE(links.geoeffnet.size(), 1);
        QVERIFY(links.geoeffnet.first().isLocalFile());

        // Removing the temporary folder makes the next open attempt report the missing folder
        // instead of adding a link.
        m_dir->remove();
        QTest::mouseClick(ctl<QPushButton>("Button7"), Qt::LeftButton);
        QCOMPARE(links.geoeffnet.size(), 1);
        QCOMPARE(m_dialoge->dialogs().messages.last(), QStringLiteral("Der Ordner [") +
                                                           QDir::toNativeSeparators(m_daten) +
                                                           QStringLiteral("] wurde nicht gefunden."));
    }

    void cleanUpPassesTheMonths()
    {
        QList<int> aufrufe;
        // Records each month count passed in and returns 0.
        m_fenster->setAlteTermineLoeschen([&](int monate) {
            aufrufe.append(monate);
            return 0;
        });
        zeigen(SettingsWindow::WartungSeite);
        auto* feld = ctl<QSpinBox>("DelTermineAlter");
        QCOMPARE(feld->value(), 48);
        feld->setFocus();
        // Selecting all first means typing "1" then "2" replaces 48 with 12.
        feld->selectAll();
        QTest::keyClick(feld, Qt::Key_1);
        QTest::keyClick(feld, Qt::Key_2);
        QTest::mouseClick(ctl<QPushButton>("dxButton2"), Qt::LeftButton);
        QCOMPARE(aufrufe, QList<int>{12});
        // The value is stored right after the cleanup runs, while the window is still open.
        QCOMPARE(m_settings->intValue(QStringLiteral("Form3"), QStringLiteral("DelTermineAlter.Value"), 0),
                 12);
    }

    void deleteAllEndsTheProgram()
    {
        auto t = std::make_shared<TTermin>();
        t->Text = QStringLiteral("Arzt");
        QVERIFY(m_kalender->TerminHinzufuegen(t));
        QSignalSpy ende(m_fenster.get(), &SettingsWindow::programmBeenden);
        zeigen(SettingsWindow::WartungSeite);

        // Scripts a No answer for the first confirmation only.
        m_dialoge->dialogs().scriptedAnswers = {UserDialogs::Answer::No};
        QTest::mouseClick(ctl<QPushButton>("BitBtn7"), Qt::LeftButton);
        QCOMPARE(m_kalender->termine().size(), 1);
        QVERIFY(ende.isEmpty());

        // With no scripted answer left, the test expects this second click to delete everything.
        QTest::mouseClick(ctl<QPushButton>("BitBtn7"), Qt::LeftButton);
        QVERIFY(m_kalender->termine().isEmpty());
        // The appointment file must equal the serialization of an empty list, and programmBeenden
        // must fire once.
        QCOMPARE(test::readAll(m_daten + QStringLiteral("termine.dat")), TerminStore::serialize({}));
        QCOMPARE(ende.size(), 1);
    }

    void resetSyncInformationFromDebugPage()
    {
        auto t = std::make_shared<TTermin>();
        QVERIFY(m_kalender->TerminHinzufuegen(t));
        // Changed after adding; the calendar holds the same shared object, so the reset below is
        // visible through t.
        t->Rev = 17;
        QSignalSpy zurueck(m_fenster.get(), &SettingsWindow::syncInformationZurueckgesetzt);
        zeigen(SettingsWindow::Debug);
        QTest::mouseClick(ctl<QPushButton>("BitBtn6"), Qt::LeftButton);
        QCOMPARE(t->Rev, 0);
        QCOMPARE(zurueck.size(), 1);
        // Resetting also returns the server response box to its caption text.
        QCOMPARE(ctl<QPlainTextEdit>("LastServerResponse")->toPlainText(),
                 QStringLiteral("Letzte Server Antwort"));
    }
};

// Creates the application object and runs every test slot. The .moc include is needed because this
// Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestSettingsWindow)
#include "TestSettingsWindow.moc"
