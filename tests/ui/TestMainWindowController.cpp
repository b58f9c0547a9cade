// The calendar as a whole: a data folder with a few entries, the real main window
// with its day list, filters and editor, driven by keys like a user.
#include "calendar/TerminBefehle.h"
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"
#include "ui/CalendarProgram.h"
#include "ui/CategoryFilterBar.h"
#include "ui/DayList.h"
#include "ui/MainWindow.h"
#include "ui/TerminForm.h"

#include <QApplication>
#include <QColorDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tirsanel;

namespace {

const QDate kHeute(2026, 12, 13);

TerminPtr termin(const QDate& tag, const QString& text, int k = 0)
{
    auto t = std::make_shared<TTermin>();
    t->DatumZeit = toDateValue(tag);
    t->Text = text;
    t->k = k;
    return t;
}

// Types into whatever modal window is open, one key event per character.
void tippen(const QString& text)
{
    for (QChar c : text) {
        QWidget* ziel = QApplication::focusWidget();
        QTest::keyClick(ziel, c.toLatin1(), Qt::NoModifier);
    }
}

} // namespace

class TestMainWindowController : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedManualClock> m_uhr;
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;
    QTemporaryDir m_dir;
    QString m_daten;
    std::unique_ptr<CalendarProgram> m_programm;
    MainWindowController* m_controller = nullptr;
    ProgramWindows* m_fenster = nullptr;
    SettingsStore* m_settings = nullptr;

private Q_SLOTS:
    void init()
    {
        m_uhr = std::make_unique<ScopedManualClock>(QDateTime(kHeute, QTime(10, 0)));
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        m_daten = m_dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(m_daten);
        DataFolder::setupnewuser(test::programDir() + u'/', m_daten);
        TerminListe liste{termin(kHeute, QStringLiteral("Brunch")), termin(kHeute, QStringLiteral("Rot"), 1)};
        QVERIFY(TerminStore(m_daten).TermineSpeichern(liste));

        m_programm = std::make_unique<CalendarProgram>(test::programDir() + u'/', m_daten,
                                                       m_daten + QStringLiteral("settings41.ini"));
        m_controller = &m_programm->controller();
        m_fenster = &m_programm->windows();
        m_settings = &m_programm->settings();
        m_fenster->mainWindow().resize(1000, 700);
        m_fenster->mainWindow().start();
        QVERIFY(QTest::qWaitForWindowExposed(&m_fenster->mainWindow()));
    }

    void cleanup()
    {
        m_programm.reset();
        m_dialoge.reset();
        m_uhr.reset();
        QDir(m_daten).removeRecursively();
    }

    void startShowsTodayWithItsEntries()
    {
        DayList* liste = m_controller->dayList();
        QCOMPARE(liste->dateOfRow(liste->currentRow()), kHeute);
        QCOMPARE(liste->aktuellerTag()->termine.size(), 2);
        QVERIFY(m_controller->kalender()
                    .feiertage()
                    .FeiertagsText(QDate(2026, 12, 25))
                    .contains(QStringLiteral("Weihnacht")));
    }

    void ctrlDigitTogglesTheCategoryFilter()
    {
        Sichtbarkeit& sicht = m_controller->kalender().sichtbarkeit();
        QVERIFY(sicht.ShowR);
        QTest::keyClick(&m_fenster->mainWindow(), Qt::Key_1, Qt::ControlModifier);
        QVERIFY(!sicht.ShowR);
        QTest::keyClick(&m_fenster->mainWindow(), Qt::Key_1, Qt::ControlModifier);
        QVERIFY(sicht.ShowR);
    }

    // Ctrl+Enter on a day, "20Party", Ctrl+Enter: the entry is on disk at once.
    void quickEntryReachesTheStore()
    {
        DayList* liste = m_controller->dayList();
        liste->setFocus();
        QTimer::singleShot(200, [] {
            tippen(QStringLiteral("20Party"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        });
        QTest::keyClick(liste, Qt::Key_Return, Qt::ControlModifier);

        TerminListe gespeichert;
        QVERIFY(TerminStore(m_daten).TermineLaden(gespeichert));
        QCOMPARE(gespeichert.size(), 3);
        const TTermin& neu = *gespeichert.last();
        QCOMPARE(neu.Text, QStringLiteral("Party"));
        QCOMPARE(dateTimeOf(neu.DatumZeit), QDateTime(kHeute, QTime(20, 0)));
        QCOMPARE(m_controller->kalender().GetTag(kHeute)->termine.first()->Text, QStringLiteral("Party"));
    }

    // An entry that tirsanel-cli (or another user) stores while the window is open
    // appears without a restart, also when an editor was open at that moment, and the
    // calendar's own next change keeps it.
    void outsideEntryAppearsAndIsKept_data()
    {
        QTest::addColumn<bool>("editorOffen");
        QTest::newRow("nothing open") << false;
        QTest::newRow("editor open") << true;
    }

    void outsideEntryAppearsAndIsKept()
    {
        QFETCH(bool, editorOffen);
        auto vonAussen = [this] {
            TerminStore anderer(m_daten);
            TerminListe liste;
            QVERIFY(anderer.TermineLaden(liste));
            liste << termin(kHeute, QStringLiteral("Von außen"));
            QVERIFY(anderer.TermineSpeichern(liste));
        };
        auto tagesTexte = [this] {
            QStringList out;
            for (const TerminPtr& t : m_controller->kalender().GetTag(kHeute)->termine)
                out << t->Text;
            return out;
        };
        DayList* liste = m_controller->dayList();
        if (editorOffen) {
            bool waehrendDesEditors = true;
            QTimer::singleShot(200, [&] {
                vonAussen();
                // Give the watcher time: while the editor is open nothing is taken over.
                QTest::qWait(800);
                waehrendDesEditors = !tagesTexte().contains(QStringLiteral("Von außen"));
                tippen(QStringLiteral("Party"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
            });
            liste->setFocus();
            QTest::keyClick(liste, Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(waehrendDesEditors);
        } else {
            vonAussen();
            QTRY_VERIFY(tagesTexte().contains(QStringLiteral("Von außen")));
            liste->setFocus();
            QTimer::singleShot(200, [] {
                tippen(QStringLiteral("Party"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
            });
            QTest::keyClick(liste, Qt::Key_Return, Qt::ControlModifier);
        }
        QTRY_VERIFY(tagesTexte().contains(QStringLiteral("Von außen")));
        QVERIFY(tagesTexte().contains(QStringLiteral("Party")));

        TerminListe gespeichert;
        QVERIFY(TerminStore(m_daten).TermineLaden(gespeichert));
        QStringList alle;
        for (const TerminPtr& t : gespeichert)
            alle << t->Text;
        QCOMPARE(alle.size(), 4);
        QVERIFY(alle.contains(QStringLiteral("Von außen")));
        QVERIFY(alle.contains(QStringLiteral("Party")));
    }

    // Every show re-reads the categories; a filter the user switched off stays off.
    void showingAgainKeepsTheFilters()
    {
        QTest::keyClick(&m_fenster->mainWindow(), Qt::Key_3, Qt::ControlModifier);
        m_fenster->mainWindow().hooks().loadCategories();
        QVERIFY(!m_controller->kalender().sichtbarkeit().ShowB);
    }

    void filterStatesAreStoredWithTheWindow()
    {
        QTest::keyClick(&m_fenster->mainWindow(), Qt::Key_2, Qt::ControlModifier);
        m_fenster->mainWindow().hooks().storeWindowSettings();
        QCOMPARE(m_settings->boolValue(QStringLiteral("Form1"), QStringLiteral("ShowG.Down"), true), false);
        QCOMPARE(m_settings->boolValue(QStringLiteral("Form1"), QStringLiteral("ShowR.Down"), false), true);
    }

    // The colour dialog's own colours come from "Farben.ini" and go back there.
    void customColoursRoundTrip()
    {
        test::writeAll(m_daten + QStringLiteral("Farben.ini"), "ColorA=0000ff\r\nColorB=ffffffff\r\n");
        m_fenster->mainWindow().hooks().loadCustomColours();
        QCOMPARE(QColorDialog::customColor(0), QColor(255, 0, 0));

        QColorDialog::setCustomColor(2, QColor(0, 128, 0));
        m_fenster->mainWindow().hooks().saveCustomColours();
        const QByteArray text = test::readAll(m_daten + QStringLiteral("Farben.ini"));
        QVERIFY2(text.contains("ColorA=0000ff") && text.contains("ColorC=008000"), text.constData());
    }
};

QTEST_MAIN(TestMainWindowController)
#include "TestMainWindowController.moc"
