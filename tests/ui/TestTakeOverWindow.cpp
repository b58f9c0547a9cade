/*
 * Tests a window that previews calendar data found in another folder or in a backup archive and
 * copies it over the current data. Before each test, fresh temporary folders are built. The data
 * folder holds one entry and a settings file. The source folder holds four entries, a two-line
 * to-do file and its own settings. The clock is fixed at 2026-12-13 11:30, and headless dialogs
 * record messages and questions and return scripted answers. The folder and archive choosers are
 * replaced by lambdas, so no file dialog opens. The tests click buttons by object name and then
 * compare list lines, the window title, files on disk and the recorded dialogs.
 */
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/Sicherung.h"
#include "support/TestSupport.h"
#include "ui/backup/TakeOverWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

namespace {

TerminPtr eintrag(quint8 typ, const QDate& tag, const QString& text)
{
    auto t = std::make_shared<TTermin>();
    t->Typ = typ;
    t->DatumZeit = toDateValue(tag);
    t->DatumZeitEnde = toDateValue(tag.addDays(2));
    t->Text = text;
    return t;
}

// Collects the texts of all rows in order, so a whole list can be checked with one QCOMPARE.
QStringList zeilen(const QListWidget* liste)
{
    QStringList z;
    for (int i = 0; i < liste->count(); ++i)
        z << liste->item(i)->text();
    return z;
}

} // namespace

class TestTakeOverWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tmp;
    // Its messages, questions and scriptedAnswers are what the tests read and set in place of real
    // dialogs.
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;
    // The backup file name checked in takeOver carries this clock's time, 2026-12-13_11-30-00.
    std::unique_ptr<ScopedManualClock> m_uhr;
    std::unique_ptr<TakeOverWindow> m_fenster;
    // Both folder paths end in a slash, so file names are appended directly.
    QString m_daten;
    QString m_quelle;

    HeadlessDialogs& dialoge() { return m_dialoge->dialogs(); }

    // Finds a control by object name and stops the whole run with qFatal when it is absent,
    // instead of crashing later on a null pointer.
    template <class T> T* ctl(const char* name) const
    {
        T* w = m_fenster->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("control %s missing", name);
        return w;
    }

private Q_SLOTS:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        m_uhr = std::make_unique<ScopedManualClock>(QDateTime(QDate(2026, 12, 13), QTime(11, 30, 0)));
        m_daten = m_tmp->path() + QStringLiteral("/daten/");
        m_quelle = m_tmp->path() + QStringLiteral("/quelle/");
        QDir().mkpath(m_daten);
        QDir().mkpath(m_quelle);
        // The current data is kept as bytes so takeOver can show they are untouched when the user
        // declines.
        TerminListe bisher{eintrag(TerminTyp::Termin, QDate(2026, 12, 1), QStringLiteral("bisher"))};
        QVERIFY(TerminStore(m_daten).TermineSpeichern(bisher));
        writeAll(m_daten + QStringLiteral("settings41.ini"), "[Form3]\r\nbisher=1\r\n");
        // Two normal entries, one series and one multi-day entry, plus the two to-do lines, give
        // the six data elements the preview reports.
        TerminListe quelle{eintrag(TerminTyp::Termin, QDate(2025, 6, 1), QStringLiteral("Sommerfest")),
                           eintrag(TerminTyp::Termin, QDate(2025, 6, 2), QStringLiteral("Aufräumen")),
                           eintrag(TerminTyp::Serie, QDate(2025, 1, 6), QStringLiteral("Yoga")),
                           eintrag(TerminTyp::Mehrtaegig, QDate(2025, 7, 1), QStringLiteral("Urlaub"))};
        QVERIFY(TerminStore(m_quelle).TermineSpeichern(quelle));
        writeAll(m_quelle + QStringLiteral("Todo.txt"), "Brot\r\nMilch\r\n");
        writeAll(m_quelle + QStringLiteral("settings41.ini"), "[Form3]\r\nquelle=1\r\n");

        TakeOverWindow::Kontext k;
        k.datenordner = m_daten;
        k.programmordner = m_tmp->path() + QStringLiteral("/programm/");
        // Default settings are used; this test does not read settings.
        k.einstellungen = [] { return Einstellungen(); };
        m_fenster = std::make_unique<TakeOverWindow>(k);
        // The chooser ignores its starting folder and always returns the source folder.
        m_fenster->setOrdnerWahl([this](const QString&) { return m_quelle; });
        m_fenster->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_fenster.get()));
    }

    // Members are released in reverse order of creation: the window first, the temporary folder
    // last.
    void cleanup()
    {
        m_fenster.reset();
        m_uhr.reset();
        m_dialoge.reset();
        m_tmp.reset();
    }

    void folderPreviewFillsTheList()
    {
        QCOMPARE(m_fenster->windowTitle(), QStringLiteral("Dateninhalt"));
        // Nothing can be copied until a source has been read.
        QVERIFY(!ctl<QPushButton>("copythatdata")->isEnabled());
        QTest::mouseClick(ctl<QPushButton>("Button1"), Qt::LeftButton);

        // One row per category, in a fixed order, each with its count: 2 + 0 + 1 + 1 + 0 + 0 + 2 +
        // 0 = 6, matching the title.
        QCOMPARE(zeilen(m_fenster->inhalt()),
                 (QStringList{QStringLiteral("normale Termine (2)"), QStringLiteral("jährliche Termine (0)"),
                              QStringLiteral("Serientermine (1)"), QStringLiteral("Mehrtägige Termine (1)"),
                              QStringLiteral("Tagesnotizen (0)"), QStringLiteral("Tagesfarben (0)"),
                              QStringLiteral("to-do-Liste (2)"), QStringLiteral("Feiertag (0)")}));
        QCOMPARE(m_fenster->windowTitle(),
                 QStringLiteral("Dateninhalt: insgesamt 6 Datenelemente gefunden."));
        QCOMPARE(m_fenster->quelle()->text(),
                 QStringLiteral("Gewähltes Verzeichnis: ") + QDir::toNativeSeparators(m_quelle));
        QCOMPARE(m_fenster->quelle()->toolTip(), m_quelle);
        QCOMPARE(m_fenster->inhalt()->currentRow(), 0);
        QCOMPARE(m_fenster->seiten()->currentIndex(), 0);
        QCOMPARE(zeilen(m_fenster->seite(0)), (QStringList{QStringLiteral("01.06.2025 Sommerfest"),
                                                           QStringLiteral("02.06.2025 Aufräumen")}));
        // Each page shows its last line selected.
        QCOMPARE(m_fenster->seite(0)->currentRow(), 1);
        QCOMPARE(m_fenster->seite(3)->currentItem()->text(),
                 QStringLiteral("01.07.2025 - 03.07.2025 Urlaub"));
        QVERIFY(ctl<QPushButton>("copythatdata")->isEnabled());
        QCOMPARE(dialoge().messages, QStringList{QStringLiteral("6 Datenelemente gefunden!")});

        // List row and stack page share one index, so choosing row 6 shows the to-do page.
        m_fenster->inhalt()->setCurrentRow(6);
        QCOMPARE(m_fenster->seiten()->currentIndex(), 6);
        QCOMPARE(zeilen(m_fenster->seite(6)), (QStringList{QStringLiteral("Brot"), QStringLiteral("Milch")}));
    }

    // Answers are consumed in question order. The settings question follows only a Yes to the
    // first, so the number of questions equals the number of answers in each row.
    void takeOver_data()
    {
        QTest::addColumn<QList<UserDialogs::Answer>>("antworten");
        QTest::addColumn<bool>("uebernommen");
        QTest::addColumn<bool>("einstellungen");
        using A = UserDialogs::Answer;
        QTest::newRow("data and settings") << QList<A>{A::Yes, A::Yes} << true << true;
        QTest::newRow("data only") << QList<A>{A::Yes, A::No} << true << false;
        QTest::newRow("not at all") << QList<A>{A::No} << false << false;
    }

    void takeOver()
    {
        QFETCH(QList<UserDialogs::Answer>, antworten);
        QFETCH(bool, uebernommen);
        QFETCH(bool, einstellungen);
        // These snapshots are taken before anything is clicked so the declined cases can be
        // compared against them.
        const QByteArray alteTermine = readAll(m_daten + QStringLiteral("termine.dat"));
        const QByteArray alteEinstellungen = readAll(m_daten + QStringLiteral("settings41.ini"));
        QTest::mouseClick(ctl<QPushButton>("Button1"), Qt::LeftButton);
        // The spy is made after the preview click, so it counts only what the copy click emits.
        QSignalSpy ende(m_fenster.get(), &TakeOverWindow::programmBeenden);
        // Clears the "found" message left by the preview, so only messages from the takeover
        // remain.
        dialoge().messages.clear();
        dialoge().scriptedAnswers = antworten;

        QTest::mouseClick(ctl<QPushButton>("copythatdata"), Qt::LeftButton);

        QCOMPARE(dialoge().questions.first(),
                 QStringLiteral(
                     "Wollen Sie die gefundenen Daten wirklich übernehmen und die derzeitig im Tirsanel "
                     "vorhandenen Termine, Notizen usw. damit ersetzen?"));
        QCOMPARE(dialoge().questions.size(), antworten.size());
        if (antworten.size() > 1)
            QCOMPARE(
                dialoge().questions.at(1),
                QStringLiteral("Möchten Sie zu den Daten auch noch die Programmeinstellungen übernehmen?"));
        // The signal asking the program to quit comes exactly once, and only after a takeover.
        QCOMPARE(ende.size(), uebernommen ? 1 : 0);
        QCOMPARE(readAll(m_daten + QStringLiteral("termine.dat")),
                 uebernommen ? readAll(m_quelle + QStringLiteral("termine.dat")) : alteTermine);
        QCOMPARE(readAll(m_daten + QStringLiteral("settings41.ini")),
                 einstellungen ? readAll(m_quelle + QStringLiteral("settings41.ini")) : alteEinstellungen);
        // The old data is zipped into the Sicherungen subfolder before being replaced, and the
        // name is stamped with the manual clock's time.
        const QString sicherung =
            m_daten + QStringLiteral("Sicherungen/Tirsanel_vor_Uebernahme_2026-12-13_11-30-00.zip");
        QCOMPARE(QFileInfo::exists(sicherung), uebernommen);
        if (uebernommen) {
            QCOMPARE(dialoge().messages,
                     QStringList{
                         QStringLiteral("Daten übernommen. Tirsanel wird jetzt beendet, damit die Änderungen "
                                        "wirksam werden.\r\n\r\nDie bisherigen Daten wurden vorher gesichert "
                                        "in:\r\n") +
                         QDir::toNativeSeparators(sicherung)});
            // After a takeover the button stays off, so the same data cannot be copied twice.
            QVERIFY(!ctl<QPushButton>("copythatdata")->isEnabled());
        } else {
            QVERIFY(dialoge().messages.isEmpty());
            QVERIFY(ctl<QPushButton>("copythatdata")->isEnabled());
        }
    }

    void archiveIsUnpackedAndRemovedOnClose()
    {
        const QString archiv = m_tmp->filePath(QStringLiteral("Tirsanel_Sicherung_2026-12-01.zip"));
        QVERIFY(Sicherung::CreateBackup(m_quelle, archiv).ok);
        // Starts as "-" so the check below fails if the chooser is never called.
        QString start = QStringLiteral("-");
        m_fenster->setArchivWahl([&](const QString& s) {
            start = s;
            return archiv;
        });
        QTest::mouseClick(ctl<QPushButton>("Button2"), Qt::LeftButton);
        // The automatic backups' folder does not exist yet.
        QCOMPARE(start, QString());
        // The archive is unpacked into a temporary folder whose path ends in a slash.
        const QString temp = m_fenster->uebernahme().tempOrdner();
        QVERIFY(QFileInfo(temp + QStringLiteral("termine.dat")).isFile());
        QVERIFY(m_fenster->quelle()->text().startsWith(QStringLiteral("Archiv \"") +
                                                       QDir::toNativeSeparators(archiv)));
        // An archive fills the same eight category rows as a folder does.
        QCOMPARE(m_fenster->inhalt()->count(), 8);
        QVERIFY(ctl<QPushButton>("copythatdata")->isEnabled());

        // Closing with Escape deletes the unpacked folder and turns the copy button off again.
        QTest::keyClick(m_fenster.get(), Qt::Key_Escape);
        QVERIFY(!m_fenster->isVisible());
        QVERIFY(!QFileInfo::exists(temp));
        QVERIFY(!ctl<QPushButton>("copythatdata")->isEnabled());
    }

    void damagedSourceEnablesNothing()
    {
        // A truncated JSON array makes reading the source fail.
        writeAll(m_quelle + QStringLiteral("termine.dat"), "[{\"Typ\":0,\"Datum\":4");
        QTest::mouseClick(ctl<QPushButton>("Button1"), Qt::LeftButton);
        QVERIFY(!ctl<QPushButton>("copythatdata")->isEnabled());
        QCOMPARE(dialoge().messages.size(), 1);
        // Exactly one error message is shown, and the category list stays empty.
        QVERIFY(
            dialoge().messages.first().startsWith(QStringLiteral("Fehler beim Lesen der Termine (7415)")));
        QCOMPARE(m_fenster->inhalt()->count(), 0);
    }
};

QTEST_MAIN(TestTakeOverWindow)
#include "TestTakeOverWindow.moc"
