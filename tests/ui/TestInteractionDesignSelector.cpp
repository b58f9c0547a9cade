// The design combo box: choosing the remembered design, F2, opening the file for editing and
// the reload while the file is being edited.

#include "platform/UserDialogs.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"
#include "ui/main/DesignSelector.h"
#include "view/DesignVerwaltung.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace tirsanel;

namespace {

// Holds a temporary folder with copies of the shipped design files, plus a settings store and a
// design manager that both point into it. Members are built in declaration order, so dir must stay
// declared before settings and designs, whose constructors take its paths.
struct DesignFixture
{
    // The three default names give a three-item combo box. An empty list leaves the folder without
    // any design file, which is the case noDesignFile needs.
    explicit DesignFixture(const QStringList& namen = {"Standard", "Kompakt", "Jahresuebersicht"})
        : settings(dir.filePath("settings41.ini")), designs(dir.path() + "/")
    {
        // The result of QFile::copy is not checked. A name that has no file under data/ simply
        // leaves that design out of the folder.
        for (const QString& n : namen)
            QFile::copy(test::sourceDir() + "/data/" + n + ".des", datei(n));
    }
    QString datei(const QString& name) const { return dir.filePath(name + ".des"); }
    // Base row height as the shipped file has it.
    int hoeheIn(const QString& name)
    {
        // A fresh manager reads the file as it is now on disk, so the fixture's own loaded designs
        // are left untouched. The method returns -1 when the file cannot be read.
        DesignVerwaltung frisch(dir.path() + "/");
        GesamtDesign d;
        return frisch.designLesen(name, d, nullptr) ? d.TagGenerell.I_Standardhoehe : -1;
    }
    // Rewrites the base row height of a design file (and moves its time stamp on).
    void hoeheSetzen(const QString& name, int hoehe, bool kaputt = false)
    {
        // Every "I_Standardhoehe": number in the file is replaced, whatever spacing follows the
        // colon.
        QString text = QString::fromUtf8(test::readAll(datei(name)));
        text.replace(QRegularExpression("\"I_Standardhoehe\": *[0-9]+"),
                     QString("\"I_Standardhoehe\": %1").arg(hoehe));
        // Chopping the last five characters cuts off the end of the file so that it no longer
        // reads as a whole design.
        if (kaputt)
            text.chop(5);
        test::writeAll(datei(name), text.toUtf8());
        QFile f(datei(name));
        f.open(QIODevice::ReadWrite);
        // schritt is incremented before use, so the first call sets the time stamp 10 s ahead and
        // the second 20 s ahead. Each rewrite is therefore strictly newer than the last, even
        // within the same second.
        f.setFileTime(QDateTime::currentDateTime().addSecs(++schritt * 10),
                      QFileDevice::FileModificationTime);
    }

    QTemporaryDir dir;
    // Catches dialogs instead of showing them. reload counts their messages.
    ScopedHeadlessDialogs dialoge;
    SettingsStore settings;
    DesignVerwaltung designs;
    // Counts the hoeheSetzen calls for the time stamp offsets.
    int schritt = 0;
};

} // namespace

class TestInteractionDesignSelector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listSelectsRemembered_data();
    void listSelectsRemembered();
    void noDesignFile();
    void f2Cycles();
    void f2WithOneDesign();
    void editOpensFile();
    void reload_data();
    void reload();
};

void TestInteractionDesignSelector::listSelectsRemembered_data()
{
    // gemerkt is stored under Form1/CBDesign.Hint before the list is built. An empty gewaehlt
    // means the first item is expected.
    QTest::addColumn<QString>("gemerkt");
    QTest::addColumn<QString>("gewaehlt");
    QTest::newRow("remembered") << "Kompakt"
                                << "Kompakt";
    QTest::newRow("gone: the first") << "Weg"
                                     << "";
}

void TestInteractionDesignSelector::listSelectsRemembered()
{
    QFETCH(QString, gemerkt);
    QFETCH(QString, gewaehlt);
    DesignFixture f;
    f.settings.setValue("Form1", "CBDesign.Hint", gemerkt);
    DesignSelector s(f.designs, &f.settings);
    QSignalSpy geladen(&s, &DesignSelector::hauptDesignGeladen);
    QVERIFY(s.designListeLaden());
    QCOMPARE(s.count(), 3);
    QCOMPARE(s.currentText(), gewaehlt.isEmpty() ? s.itemText(0) : gewaehlt);
    // Expected base heights as the shipped files have them: Kompakt 18, Standard 34,
    // Jahresuebersicht 28.
    QCOMPARE(f.designs.hauptDesign().TagGenerell.I_Standardhoehe, s.currentText() == "Kompakt"    ? 18
                                                                  : s.currentText() == "Standard" ? 34
                                                                                                  : 28);
    // The year design is loaded at start whatever the main design is.
    QCOMPARE(f.designs.jahresDesign().TagGenerell.I_Standardhoehe, 28);
    QCOMPARE(geladen.size(), 0); // the start builds the list itself
}

void TestInteractionDesignSelector::noDesignFile()
{
    DesignFixture f(QStringList{});
    DesignSelector s(f.designs, &f.settings);
    QVERIFY(!s.designListeLaden());
}

void TestInteractionDesignSelector::f2Cycles()
{
    DesignFixture f;
    DesignSelector s(f.designs, &f.settings);
    QVERIFY(s.designListeLaden());
    QSignalSpy geladen(&s, &DesignSelector::hauptDesignGeladen);
    const QString erster = s.currentText();
    QStringList gesehen{erster};
    // gesehen ends with four names: the start one and the three after it.
    for (int i = 0; i < 3; ++i) {
        s.naechstesDesign();
        gesehen << s.currentText();
        QCOMPARE(f.settings.value("Form1", "CBDesign.Hint"), s.currentText());
    }
    QCOMPARE(geladen.size(), 3);
    QCOMPARE(gesehen.last(), erster); // after the last comes the first
    // Three distinct names among the four means the first three visited were all different.
    QCOMPARE(QSet<QString>(gesehen.cbegin(), gesehen.cend()).size(), 3);
}

void TestInteractionDesignSelector::f2WithOneDesign()
{
    DesignFixture f({"Standard"});
    DesignSelector s(f.designs, &f.settings);
    QVERIFY(s.designListeLaden());
    QSignalSpy geladen(&s, &DesignSelector::hauptDesignGeladen);
    // With a single design, F2 has nowhere to go and emits nothing.
    s.naechstesDesign();
    QCOMPARE(geladen.size(), 0);
}

void TestInteractionDesignSelector::editOpensFile()
{
    DesignFixture f;
    f.settings.setValue("Form1", "CBDesign.Hint", "Standard");
    DesignSelector s(f.designs, &f.settings);
    QStringList geoeffnet;
    // The opener records the path and reports success, so no editor is started.
    s.setDateiOeffner([&](const QString& d) {
        geoeffnet << d;
        return true;
    });
    QVERIFY(s.designListeLaden());
    QCOMPARE(s.aendernAktion()->text(), QString("Aktuelles Design ändern"));
    s.aendernAktion()->trigger();
    QCOMPARE(geoeffnet, QStringList{f.datei("Standard")});
    // Once the file is gone, the action must not call the opener again.
    QFile::remove(f.datei("Standard"));
    s.aendernAktion()->trigger();
    QCOMPARE(geoeffnet.size(), 1); // a missing file does nothing
}

void TestInteractionDesignSelector::reload_data()
{
    QTest::addColumn<bool>("jahrSichtbar");
    QTest::addColumn<QString>("geaendert");
    QTest::addColumn<bool>("kaputt");
    // 0 in haupt or jahr stands for the height in the unchanged file, which reload reads before
    // anything is rewritten.
    QTest::addColumn<int>("haupt"); // base height of the main design afterwards
    QTest::addColumn<int>("jahr");
    QTest::addColumn<int>("meldungen");
    // 77 differs from every shipped height (34, 28), so a read is visible in the result.
    QTest::newRow("main design changed") << false << "Standard" << false << 77 << 0 << 0;
    QTest::newRow("unchanged file is not read") << false << "" << false << 0 << 0 << 0;
    QTest::newRow("year overview on screen reads its design")
        << true << "Jahresuebersicht" << false << 0 << 77 << 0;
    // The main design keeps its old height and one message is shown.
    QTest::newRow("broken file keeps the design, one message") << false << "Standard" << true << 0 << 0 << 1;
}

void TestInteractionDesignSelector::reload()
{
    QFETCH(bool, jahrSichtbar);
    QFETCH(QString, geaendert);
    QFETCH(bool, kaputt);
    QFETCH(int, haupt);
    QFETCH(int, jahr);
    QFETCH(int, meldungen);
    DesignFixture f;
    if (haupt == 0)
        haupt = f.hoeheIn("Standard");
    if (jahr == 0)
        jahr = f.hoeheIn("Jahresuebersicht");
    f.settings.setValue("Form1", "CBDesign.Hint", "Standard");
    DesignSelector s(f.designs, &f.settings);
    // Captured by value, so the callback keeps answering the row's value.
    s.setJahresuebersichtSichtbar([=] { return jahrSichtbar; });
    QVERIFY(s.designListeLaden());
    QCOMPARE(s.neuLadenAktion()->text(), QString("Design alle 3 Sekunden neu laden"));
    // The first trigger starts the 3000 ms timer. The trigger at the end stops it again.
    s.neuLadenAktion()->trigger();
    QVERIFY(s.DesignRefreshTimer()->isActive());
    QCOMPARE(s.DesignRefreshTimer()->interval(), 3000);
    // The spies are set up after the start load, so only reload signals are counted.
    QSignalSpy haupt_(&s, &DesignSelector::hauptDesignGeladen);
    QSignalSpy jahr_(&s, &DesignSelector::jahresDesignGeladen);
    if (!geaendert.isEmpty())
        f.hoeheSetzen(geaendert, 77, kaputt);
    // The tick is called directly rather than waiting for the timer.
    s.DesignRefreshTimerTimer();
    s.DesignRefreshTimerTimer(); // a second tick without a change reads nothing more
    QCOMPARE(f.designs.hauptDesign().TagGenerell.I_Standardhoehe, haupt);
    QCOMPARE(f.designs.jahresDesign().TagGenerell.I_Standardhoehe, jahr);
    QCOMPARE(f.dialoge->messages.size(), meldungen);
    // A main design signal is expected only for a changed file while the year overview is hidden.
    // A year signal is expected only for a changed file while it is shown.
    QCOMPARE(haupt_.size(), !geaendert.isEmpty() && !jahrSichtbar ? 1 : 0);
    QCOMPARE(jahr_.size(), jahrSichtbar && !geaendert.isEmpty() ? 1 : 0);
    s.neuLadenAktion()->trigger();
    QVERIFY(!s.DesignRefreshTimer()->isActive());
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestInteractionDesignSelector)
#include "TestInteractionDesignSelector.moc"
