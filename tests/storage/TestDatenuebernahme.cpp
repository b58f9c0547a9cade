/*
 * Tests Datenuebernahme, which takes over the data of another data folder or of a ZIP backup into
 * the current data folder. DatenImVerzeichnisEinlesen or archivOeffnen first reads a preview
 * (pages per entry kind, counts, the list of files to copy). uebernehmen then backs up the current
 * files and replaces them through DateiWechsel staging, and is refused unless a preview succeeded.
 * DateiWechsel::wiederherstellen and Reste::aufraeumen settle what a killed program left behind.
 * Each case starts from a source folder holding one entry of each kind and a data folder with its
 * own store, to-do note and settings. A manual clock makes backup names predictable, and every
 * message handed back is collected so the cases can check what the user reads.
 */
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "storage/DateiWechsel.h"
#include "storage/Datenuebernahme.h"
#include "storage/EntpackOrdner.h"
#include "storage/Sicherung.h"
#include "storage/TextDatei.h"
#include "storage/ZipArchiv.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <zip.h>

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

namespace {

// The end date is set only when valid, so single-day entries keep the default end value.
TerminPtr eintrag(quint8 typ, const QDate& tag, const QString& text, const QDate& ende = {})
{
    auto t = std::make_shared<TTermin>();
    t->Typ = typ;
    t->DatumZeit = toDateValue(tag);
    if (ende.isValid())
        t->DatumZeitEnde = toDateValue(ende);
    t->Text = text;
    return t;
}

QStringList ordnerInhalt(const QString& ordner)
{
    return QDir(ordner).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class TestDatenuebernahme : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Both folders end in "/", so file names are appended directly.
    QString m_daten;
    QString m_quelle;
    // What the steps handed back for the user, in order.
    QStringList m_told;
    // Replaced in init with a fixed time that shows up in the backup file name; reset in cleanup.
    std::unique_ptr<ScopedManualClock> m_uhr;

    QStringList& told() { return m_told; }
    // Returns ok() so the call can sit inside QVERIFY while its texts are still recorded.
    bool merken(const Result& r)
    {
        m_told.append(r.texts());
        return r.ok();
    }
    // Returns the whole result so cases can check kopiert, vollstaendig, dateien and sicherung.
    Datenuebernahme::Ergebnis merken(const Datenuebernahme::Ergebnis& e)
    {
        m_told.append(e.fehler.texts());
        return e;
    }

    // Another data folder: one entry of every kind (a deleted one and one of an unknown
    // kind among them), a to-do note written by the Windows version, settings, and the
    // settings of a user subfolder.
    void quelleFuellen()
    {
        TerminListe liste;
        liste << eintrag(TerminTyp::Termin, QDate(2025, 3, 15), QStringLiteral("Zahnarzt"));
        auto aufgabe = eintrag(TerminTyp::Aufgabe, QDate(2025, 3, 16), QStringLiteral("Steuer"));
        aufgabe->checkable = true;
        liste << aufgabe;
        auto geloescht = eintrag(TerminTyp::Termin, QDate(2025, 3, 17), QStringLiteral("Gelöscht"));
        // A deleted entry is still listed on its page and counted in the preview.
        geloescht->del = 1;
        liste << geloescht;
        liste << eintrag(TerminTyp::Jaehrlich, QDate(1980, 5, 1), QStringLiteral("Geburtstag Anna"));
        liste << eintrag(TerminTyp::Serie, QDate(2025, 1, 6), QStringLiteral("Yoga"));
        liste << eintrag(TerminTyp::Mehrtaegig, QDate(2025, 3, 10), QStringLiteral("Urlaub"),
                         QDate(2025, 3, 12));
        liste << eintrag(TerminTyp::Tagesfarbe, QDate(2025, 3, 1), QStringLiteral("..."), QDate(2025, 3, 5));
        liste << eintrag(TerminTyp::Feiertag, QDate(2025, 12, 24), QStringLiteral("Heiligabend"));
        // Kind 7 belongs to no page, so it appears nowhere and is not counted: 8 known entries
        // plus 3 to-do lines (the blank one included) give the 11 checked later.
        liste << eintrag(7, QDate(2025, 1, 1), QStringLiteral("unbekannt"));
        QVERIFY(TerminStore(m_quelle).TermineSpeichern(liste));
        writeAll(m_quelle + QStringLiteral("todo.txt"), "M\xFCll rausbringen\r\n\r\nFenster \xA7 putzen\r\n");
        writeAll(m_quelle + QStringLiteral("settings41.ini"), "[Form3]\r\nquelle=1\r\n");
        // A user subfolder, which the take-over must not copy into the data folder.
        QDir().mkpath(m_quelle + QStringLiteral("anna@pc"));
        writeAll(m_quelle + QStringLiteral("anna@pc/settings41.ini"), "[Form3]\r\nanna=1\r\n");
    }

    void datenFuellen()
    {
        TerminListe liste{eintrag(TerminTyp::Termin, QDate(2026, 1, 1), QStringLiteral("bisher"))};
        QVERIFY(TerminStore(m_daten).TermineSpeichern(liste));
        writeAll(m_daten + QStringLiteral("Todo.txt"), "bisherige Notiz\r\n");
        writeAll(m_daten + QStringLiteral("settings41.ini"), "[Form3]\r\nbisher=1\r\n");
    }

    // Unpacking folders left in the data folder; Hidden is included because the name prefix may
    // make them hidden.
    QStringList entpackReste() const
    {
        return QDir(m_daten).entryList({EntpackOrdner::Praefix + u'*'}, QDir::Dirs | QDir::Hidden);
    }

    // The files a take-over replaces, as they are now.
    QList<QByteArray> ersetzbare() const
    {
        return {readAll(m_daten + QStringLiteral("termine.dat")),
                readAll(m_daten + QStringLiteral("Todo.txt")),
                readAll(m_daten + QStringLiteral("settings41.ini"))};
    }

    // Backups are written as files into the Sicherungen subfolder of the data folder.
    QStringList sicherungen() const
    {
        return QDir(m_daten + QStringLiteral("Sicherungen")).entryList(QDir::Files);
    }

private Q_SLOTS:
    void init()
    {
        // m_tmp persists across cases, so the collected texts, the clock and both folders are set
        // up again here and removed in cleanup.
        m_told.clear();
        m_uhr = std::make_unique<ScopedManualClock>(QDateTime(QDate(2026, 2, 3), QTime(18, 4, 5)));
        m_daten = m_tmp.path() + QStringLiteral("/daten/");
        m_quelle = m_tmp.path() + QStringLiteral("/quelle/");
        QDir().mkpath(m_daten);
        QDir().mkpath(m_quelle);
        quelleFuellen();
        datenFuellen();
    }

    void cleanup()
    {
        QDir(m_daten).removeRecursively();
        QDir(m_quelle).removeRecursively();
        m_uhr.reset();
    }

    // Pages in index order: normal, yearly, series, multi-day, day notes, day colours, to-do,
    // holidays. A checkable task gets the "Aufgabe:" prefix, series entries show only their text,
    // and spans show both dates.
    void previewListsEveryPage()
    {
        Datenuebernahme u(m_daten);
        QVERIFY(merken(u.DatenImVerzeichnisEinlesen(m_quelle)));
        QVERIFY(u.uebernahmeMoeglich());
        const QList<QStringList> seiten{
            {QStringLiteral("15.03.2025 Zahnarzt"), QStringLiteral("Aufgabe: 16.03.2025 Steuer"),
             QStringLiteral("17.03.2025 Gelöscht")},
            {QStringLiteral("01.05.1980 Geburtstag Anna")},
            {QStringLiteral("Yoga")},
            {QStringLiteral("10.03.2025 - 12.03.2025 Urlaub")},
            {},
            {QStringLiteral("01.03.2025 - 05.03.2025 ...")},
            {QStringLiteral("Müll rausbringen"), QString(), QStringLiteral("Fenster § putzen")},
            {QStringLiteral("24.12.2025 Heiligabend")}};
        for (int i = 0; i < Datenuebernahme::SeitenAnzahl; ++i)
            QCOMPARE(u.seite(i), seiten.at(i));
        QCOMPARE(u.inhalt(),
                 (QStringList{QStringLiteral("normale Termine (3)"), QStringLiteral("jährliche Termine (1)"),
                              QStringLiteral("Serientermine (1)"), QStringLiteral("Mehrtägige Termine (1)"),
                              QStringLiteral("Tagesnotizen (0)"), QStringLiteral("Tagesfarben (1)"),
                              QStringLiteral("to-do-Liste (3)"), QStringLiteral("Feiertag (1)")}));
        // 3 + 1 + 1 + 1 + 0 + 1 + 3 + 1 = 11; the unknown kind adds nothing.
        QCOMPARE(u.gesamt(), 11);
        QCOMPARE(u.fensterTitel(), QStringLiteral("Dateninhalt: insgesamt 11 Datenelemente gefunden."));
        QCOMPARE(u.beschreibung(),
                 QStringLiteral("Gewähltes Verzeichnis: ") + QDir::toNativeSeparators(m_quelle));
        QCOMPARE(u.kopierliste(), (QStringList{QStringLiteral("settings41.ini"), QStringLiteral("Todo.txt"),
                                               QStringLiteral("termine.dat")}));
        QCOMPARE(told(), QStringList{QStringLiteral("11 Datenelemente gefunden!")});
    }

    void takeOverReplacesAfterABackup_data()
    {
        QTest::addColumn<bool>("mitEinstellungen");
        QTest::newRow("with the settings") << true;
        QTest::newRow("without the settings") << false;
    }

    // Run with and without the settings: the store and the to-do note are always replaced,
    // settings41.ini only on request.
    void takeOverReplacesAfterABackup()
    {
        QFETCH(bool, mitEinstellungen);
        const QByteArray alteTermine = readAll(m_daten + QStringLiteral("termine.dat"));
        const QByteArray alteEinstellungen = readAll(m_daten + QStringLiteral("settings41.ini"));
        Datenuebernahme u(m_daten);
        QVERIFY(merken(u.DatenImVerzeichnisEinlesen(m_quelle)));
        const Datenuebernahme::Ergebnis r =
            merken(u.uebernehmen(mitEinstellungen, m_daten + QStringLiteral("Sicherungen/")));
        QVERIFY2(r.kopiert, qPrintable(told().join(u'|')));
        QVERIFY(r.vollstaendig);

        QCOMPARE(readAll(m_daten + QStringLiteral("termine.dat")),
                 readAll(m_quelle + QStringLiteral("termine.dat")));
        QCOMPARE(readAll(m_daten + QStringLiteral("Todo.txt")),
                 readAll(m_quelle + QStringLiteral("todo.txt")));
        QCOMPARE(readAll(m_daten + QStringLiteral("settings41.ini")),
                 mitEinstellungen ? readAll(m_quelle + QStringLiteral("settings41.ini")) : alteEinstellungen);
        QCOMPARE(r.dateien, mitEinstellungen
                                ? (QStringList{QStringLiteral("settings41.ini"), QStringLiteral("Todo.txt"),
                                               QStringLiteral("termine.dat")})
                                : (QStringList{QStringLiteral("Todo.txt"), QStringLiteral("termine.dat")}));
        // The user subfolder of the source is not the settings of this folder.
        QVERIFY(!QFileInfo::exists(m_daten + QStringLiteral("anna@pc")));
        QVERIFY(!QFileInfo::exists(m_daten + QStringLiteral("todo.txt")) ||
                QFileInfo(m_daten + QStringLiteral("todo.txt")).canonicalFilePath() ==
                    QFileInfo(m_daten + QStringLiteral("Todo.txt")).canonicalFilePath());

        // The data as they were are in the backup, under the name the caller shows.
        QCOMPARE(sicherungen(),
                 QStringList{QStringLiteral("Tirsanel_vor_Uebernahme_2026-02-03_18-04-05.zip")});
        QCOMPARE(r.sicherung,
                 m_daten + QStringLiteral("Sicherungen/Tirsanel_vor_Uebernahme_2026-02-03_18-04-05.zip"));
        QTemporaryDir zurueck;
        // The backup made before the copy holds the old store and settings, so the replaced data
        // can be restored.
        QVERIFY(ZipArchiv::entpacken(r.sicherung, zurueck.path(), {}, nullptr));
        QCOMPARE(readAll(zurueck.filePath(QStringLiteral("termine.dat"))), alteTermine);
        QCOMPARE(readAll(zurueck.filePath(QStringLiteral("settings41.ini"))), alteEinstellungen);
        // A preview serves a single take-over; afterwards a new one has to be read.
        QVERIFY(!u.uebernahmeMoeglich());
    }

    void damagedSourceStoreIsNotTakenOver_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("grund");
        // Cut off after a valid first element: the whole store is refused, not read up to the
        // break.
        QTest::newRow("cut off") << QByteArray("\xEF\xBB\xBF[{\"Typ\":0,\"Datum\":46000},{\"Typ\":0,\"Da")
                                 << QStringLiteral("beschädigt");
        // An empty reason is contained in any message, so this row checks only the common frame.
        QTest::newRow("no array") << QByteArray("{\"Typ\":0}") << QString();
        // One element that is not an object spoils an otherwise valid array; the message counts
        // the bad elements.
        QTest::newRow("bad element") << QByteArray("[{\"Typ\":0},17,{\"Typ\":1}]")
                                     << QStringLiteral("1 Element");
    }

    void damagedSourceStoreIsNotTakenOver()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, grund);
        writeAll(m_quelle + QStringLiteral("termine.dat"), inhalt);
        const QByteArray vorher = readAll(m_daten + QStringLiteral("termine.dat"));
        Datenuebernahme u(m_daten);
        QVERIFY(!merken(u.DatenImVerzeichnisEinlesen(m_quelle)));
        QVERIFY(!u.uebernahmeMoeglich());
        QCOMPARE(told().size(), 1);
        const QString meldung = told().first();
        QVERIFY2(meldung.startsWith(QStringLiteral("Fehler beim Lesen der Termine (7415)\r\n")),
                 qPrintable(meldung));
        QVERIFY2(meldung.contains(grund), qPrintable(meldung));
        QVERIFY2(!meldung.contains(QStringLiteral("wurden übernommen")), qPrintable(meldung));
        QVERIFY(meldung.endsWith(QStringLiteral("Es wird nichts übernommen.")));
        // After a failed preview uebernehmen copies nothing and makes no backup.
        QVERIFY(!merken(u.uebernehmen(true, m_daten + QStringLiteral("Sicherungen/"))).kopiert);
        QCOMPARE(readAll(m_daten + QStringLiteral("termine.dat")), vorher);
        QVERIFY(sicherungen().isEmpty());
    }

    void largeSourceIsReadWhole()
    {
        QFile::remove(m_quelle + QStringLiteral("termine.dat"));
        TerminListe liste;
        // i % 700 cycles the dates; the last index 30122 gives 30122 − 43·700 = 22 days after Jan
        // 1, hence "23.01.2025 30122".
        for (int i = 0; i < 30123; ++i)
            liste << eintrag(TerminTyp::Termin, QDate(2025, 1, 1).addDays(i % 700), QString::number(i));
        QVERIFY(TerminStore(m_quelle).TermineSpeichern(liste));
        Datenuebernahme u(m_daten);
        QVERIFY(merken(u.DatenImVerzeichnisEinlesen(m_quelle)));
        QCOMPARE(u.seite(Datenuebernahme::NormaleTermine).size(), 30123);
        QCOMPARE(u.seite(Datenuebernahme::NormaleTermine).last(), QStringLiteral("23.01.2025 30122"));
    }

    void unusableSources()
    {
        Datenuebernahme u(m_daten);
        // A missing folder fails without any message.
        QVERIFY(!merken(u.DatenImVerzeichnisEinlesen(m_tmp.path() + QStringLiteral("/fehlt"))));
        QVERIFY(told().isEmpty());

        // The current data folder, also when written differently.
        QVERIFY(!merken(u.DatenImVerzeichnisEinlesen(m_daten + QStringLiteral("../daten"))));
        QCOMPARE(told(), QStringList{QStringLiteral(
                             "Das gewählte Verzeichnis ist das derzeitge Datenverzeichnis!\rDiese "
                             "Daten können folglich nicht importiert werden, da sie ja schon "
                             "verwendet werden!")});
        QVERIFY(!u.uebernahmeMoeglich());

        const QString leer = m_tmp.path() + QStringLiteral("/leer");
        QDir().mkpath(leer);
        writeAll(leer + QStringLiteral("/settings41.ini"), "[std]");
        QVERIFY(!merken(u.DatenImVerzeichnisEinlesen(leer)));
        QCOMPARE(told().last(), QStringLiteral("Keine Daten gefunden!"));
        QVERIFY(!u.uebernahmeMoeglich());

        // A to-do note that is there but cannot be read stops the preview.
        QFile::remove(m_quelle + QStringLiteral("todo.txt"));
        QDir().mkpath(m_quelle + QStringLiteral("Todo.txt"));
        QVERIFY(!merken(u.DatenImVerzeichnisEinlesen(m_quelle)));
        QVERIFY(told().last().endsWith(QStringLiteral("Es wird nichts übernommen.")));
        QVERIFY(!u.uebernahmeMoeglich());
    }

    void archiveIsUnpackedIntoAPrivateFolder()
    {
        const QString archiv = m_tmp.filePath(QStringLiteral("sicherung.zip"));
        QVERIFY(Sicherung::CreateBackup(m_quelle, archiv).ok);
        Datenuebernahme u(m_daten);
        QVERIFY(merken(u.archivOeffnen(archiv)));
        const QString temp = u.tempOrdner();
        QVERIFY(QFileInfo(temp).isDir());
        QVERIFY(QDir(temp).dirName().startsWith(EntpackOrdner::Praefix));
        // The unpacking folder lies directly in the data folder, and the mask below keeps only the
        // user, group and other bits, which must be owner-only rwx.
        QCOMPARE(QFileInfo(QDir::cleanPath(temp)).absolutePath() + u'/', m_daten);
        QCOMPARE(
            QFileInfo(QDir::cleanPath(temp)).permissions() & 0x0777,
            QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser));
        // Backups of the data folder leave the unpacking folder out.
        QVERIFY(!Sicherung::dateien(m_daten).join(u' ').contains(QStringLiteral("entpackt")));
        QCOMPARE(u.beschreibung(), QStringLiteral("Archiv \"") + QDir::toNativeSeparators(archiv) +
                                       QStringLiteral("\" - temporär in \"") +
                                       QDir::toNativeSeparators(temp) + QStringLiteral("\" entpackt."));
        QCOMPARE(u.gesamt(), 11);
        // The user subfolder came along in the archive but is not copied.
        QVERIFY(QFileInfo::exists(temp + QStringLiteral("anna@pc/settings41.ini")));
        QCOMPARE(u.kopierliste(), (QStringList{QStringLiteral("settings41.ini"), QStringLiteral("Todo.txt"),
                                               QStringLiteral("termine.dat")}));

        QVERIFY(merken(u.uebernehmen(false, m_daten + QStringLiteral("Sicherungen/"))).vollstaendig);
        // A finished take-over removes the unpacking folder.
        QVERIFY(!QFileInfo::exists(temp));
        QCOMPARE(readAll(m_daten + QStringLiteral("termine.dat")),
                 readAll(m_quelle + QStringLiteral("termine.dat")));
    }

    void archivesWithoutUsableData_data()
    {
        QTest::addColumn<QString>("ordner");
        QTest::addColumn<QString>("datei");
        QTest::addColumn<QString>("meldung");
        QTest::newRow("entries in a subfolder")
            << QStringLiteral("unter/") << QStringLiteral("termine.dat")
            << QStringLiteral("In diesem Archiv wurden keine für Tirsanel relevanten Daten gefunden.");
        QTest::newRow("only settings")
            << QString() << QStringLiteral("settings41.ini")
            << QStringLiteral("In diesem Archiv wurden keine für Tirsanel relevanten Daten "
                              "gefunden.");
    }

    void archivesWithoutUsableData()
    {
        QFETCH(QString, ordner);
        QFETCH(QString, datei);
        QFETCH(QString, meldung);
        // Entries only below a subfolder, or only a settings file, count as no usable data.
        const QString inhalt = m_tmp.filePath(QStringLiteral("inhalt/"));
        QDir().mkpath(inhalt + ordner);
        writeAll(inhalt + ordner + datei, "[]");
        const QString archiv = m_tmp.filePath(QStringLiteral("x.zip"));
        QVERIFY(Sicherung::CreateBackup(inhalt, archiv).ok);
        QDir(inhalt).removeRecursively();

        Datenuebernahme u(m_daten);
        QVERIFY(!merken(u.archivOeffnen(archiv)));
        QCOMPARE(told(), QStringList{meldung});
        // A refused archive leaves neither a reported unpacking folder nor one on disk.
        QVERIFY(u.tempOrdner().isEmpty());
        QVERIFY(entpackReste().isEmpty());
    }

    void unsafeArchiveIsRefusedWhole()
    {
        const QString archiv = m_tmp.filePath(QStringLiteral("boese.zip"));
        int code = 0;
        // Built with libzip directly, because the backup code would not write an entry name
        // leading outside the folder.
        zip_t* za = zip_open(QFile::encodeName(archiv).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        QVERIFY(za);
        for (const char* name : {"termine.dat", "../../boese.txt"})
            QVERIFY(zip_file_add(za, name, zip_source_buffer(za, "[]", 2, 0), 0) >= 0);
        QCOMPARE(zip_close(za), 0);

        Datenuebernahme u(m_daten);
        QVERIFY(!merken(u.archivOeffnen(archiv)));
        QCOMPARE(told().size(), 1);
        QVERIFY2(told().first().startsWith(QStringLiteral("Das Archiv \"") +
                                           QDir::toNativeSeparators(archiv) +
                                           QStringLiteral("\" wird nicht geöffnet. Das Archiv enthält "
                                                          "Einträge, die außerhalb des Entpackordners "
                                                          "landen würden: \"../../boese.txt\"")),
                 qPrintable(told().first()));
        QVERIFY(told().first().endsWith(QStringLiteral("Es wurde nichts entpackt.")));
        // The whole archive is refused before unpacking, so even the harmless termine.dat is not
        // written.
        QVERIFY(!QFileInfo::exists(QDir::tempPath() + QStringLiteral("/../boese.txt")));
        QVERIFY(entpackReste().isEmpty());
    }

    // Every file read for the take-over has its limit. A file beyond it stops the
    // preview with a message naming it; an archive is judged by its directory and not
    // unpacked at all, so the sizes never reach the temporary folder or the memory.
    void oversizedSourcesAreRefused_data()
    {
        QTest::addColumn<QString>("quelle"); // "archive" or "folder"
        QTest::addColumn<QString>("datei");
        QTest::addColumn<qint64>("groesse");
        QTest::addColumn<QString>("meldung");
        // 200 << 20 bytes is 200 MB, above the 64 MB store limit.
        const qint64 mb200 = qint64(200) << 20;
        const QString zuGross = QStringLiteral("zu groß; gelesen werden Dateien bis ");
        QTest::newRow("store of 200 MB in an archive")
            << "archive"
            << "termine.dat" << mb200 << "\"termine.dat\": die Datei ist mit 200 MB " + zuGross + "64 MB.";
        QTest::newRow("to-do note beyond the side-file limit in an archive")
            << "archive"
            << "todo.txt" << TextDatei::MaxBytes + 1
            << "\"todo.txt\": die Datei ist mit 16,1 MB " + zuGross + "16 MB.";
        QTest::newRow("store of 200 MB in a folder")
            << "folder"
            << "termine.dat" << mb200 << "die Datei ist mit 200 MB " + zuGross + "64 MB";
        // A 200 MB file that is not a ZIP is refused when it is opened, before any size check on
        // entries.
        QTest::newRow("200 MB offered as an archive")
            << "archive" << QString() << mb200 << "konnte nicht als ZIP-Archiv geöffnet werden";
    }

    void oversizedSourcesAreRefused()
    {
        QFETCH(QString, quelle);
        QFETCH(QString, datei);
        QFETCH(qint64, groesse);
        QFETCH(QString, meldung);
        // Both data files are removed so the oversized file is the only one; a sparse file keeps
        // the test off the disk.
        if (!datei.isEmpty()) {
            QFile::remove(m_quelle + QStringLiteral("termine.dat"));
            QFile::remove(m_quelle + QStringLiteral("todo.txt"));
            QVERIFY(test::sparseFile(m_quelle + datei, groesse, "[]"));
        }
        const QString archiv = m_tmp.filePath(QStringLiteral("gross.zip"));
        if (quelle == QLatin1String("archive") && !datei.isEmpty())
            QVERIFY(Sicherung::CreateBackup(m_quelle, archiv).ok);
        else if (quelle == QLatin1String("archive"))
            QVERIFY(test::sparseFile(archiv, groesse));

        Datenuebernahme u(m_daten);
        // Measured only where the platform reports it; the refusal must stay below 16 MB of
        // growth, far under the file size.
        const test::PeakMemoryGrowth speicher;
        QVERIFY(quelle == QLatin1String("archive") ? !merken(u.archivOeffnen(archiv))
                                                   : !merken(u.DatenImVerzeichnisEinlesen(m_quelle)));
        if (speicher.isKnown())
            QVERIFY2(speicher.bytes() < (qint64(16) << 20), qPrintable(QString::number(speicher.bytes())));
        QCOMPARE(told().size(), 1);
        QVERIFY2(told().first().contains(meldung), qPrintable(told().first()));
        QVERIFY(!u.uebernahmeMoeglich());
        QVERIFY(u.kopierliste().isEmpty());
        QVERIFY(entpackReste().isEmpty());
    }

    void failedBackupCopiesNothing()
    {
        const QByteArray vorher = readAll(m_daten + QStringLiteral("termine.dat"));
        Datenuebernahme u(m_daten);
        QVERIFY(merken(u.DatenImVerzeichnisEinlesen(m_quelle)));
        told().clear();
        // Injected as the backup step; an Ergebnis with fehler set stands for a full disk.
        const auto scheitert = [](const Sicherung::Schnappschuss&, const QString&) {
            Sicherung::Ergebnis r;
            r.fehler = QStringLiteral("Schreibfehler (Auf dem Gerät ist kein Speicherplatz mehr verfügbar)");
            return r;
        };
        const Datenuebernahme::Ergebnis r =
            merken(u.uebernehmen(true, m_daten + QStringLiteral("Sicherungen/"), scheitert));
        QVERIFY(!r.kopiert);
        QCOMPARE(readAll(m_daten + QStringLiteral("termine.dat")), vorher);
        QCOMPARE(told().size(), 1);
        QVERIFY(told().first().contains(QStringLiteral("kein Speicherplatz")));
        QVERIFY(told().first().endsWith(QStringLiteral("Ohne diese Sicherung wird nichts übernommen.")));
        // A failed backup keeps the preview, so uebernehmen can be called again.
        QVERIFY(u.uebernahmeMoeglich()); // the user may try again
    }

    // A write that fails while the new files are staged, at each of them: the folder
    // keeps all its old files, the user reads why, and nothing staged is left behind.
    void failedStagingLeavesEverythingOld_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::newRow("settings") << QStringLiteral("settings41.ini");
        QTest::newRow("to-do note") << QStringLiteral("Todo.txt");
        QTest::newRow("store") << QStringLiteral("termine.dat");
    }

    void failedStagingLeavesEverythingOld()
    {
        QFETCH(QString, datei);
        const QList<QByteArray> vorher = ersetzbare();
        Datenuebernahme u(m_daten);
        QVERIFY(merken(u.DatenImVerzeichnisEinlesen(m_quelle)));
        told().clear();
        // The probe returns an errno for the named file and 0 for the others, so exactly one
        // staged write fails.
        DateiWechsel::setSchreibprobe([&](const QString& name) { return name == datei ? ENOSPC : 0; });
        const Datenuebernahme::Ergebnis r =
            merken(u.uebernehmen(true, m_daten + QStringLiteral("Sicherungen/")));
        // Cleared before any check, since a failed QVERIFY returns at once and would leave the
        // probe active for later cases.
        DateiWechsel::setSchreibprobe({});
        QVERIFY(!r.kopiert);
        QVERIFY(!r.vollstaendig);
        QCOMPARE(ersetzbare(), vorher);
        // The staging folder is removed after the failure.
        QVERIFY(!QFileInfo::exists(m_daten + DateiWechsel::Ordner));
        QCOMPARE(told().size(), 1);
        const QString meldung = told().first();
        QVERIFY2(meldung.startsWith(QStringLiteral("Die Daten konnten nicht übernommen werden: \"") + datei +
                                    QStringLiteral("\" kann nicht geschrieben werden: Kein Speicherplatz")),
                 qPrintable(meldung));
        QVERIFY2(meldung.contains(QStringLiteral("Es wurde nichts verändert")), qPrintable(meldung));
        QVERIFY(u.uebernahmeMoeglich()); // the user may try again
    }

    // A switch killed at any point is settled by the next program: with its journal
    // written it is completed, without it rolled back.
    void killedSwitchIsSettledWhole_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::addColumn<int>("schonVerschoben"); // files moved before the kill
        QTest::newRow("staging cut short") << false << 0;
        QTest::newRow("decided, nothing moved") << true << 0;
        QTest::newRow("decided, one moved") << true << 1;
        QTest::newRow("decided, all moved") << true << 3;
    }

    void killedSwitchIsSettledWhole()
    {
        QFETCH(bool, journal);
        QFETCH(int, schonVerschoben);
        const QList<QByteArray> alt = ersetzbare();
        const QStringList namen{QStringLiteral("termine.dat"), QStringLiteral("Todo.txt"),
                                QStringLiteral("settings41.ini")};
        const QList<QByteArray> neu{readAll(m_quelle + QStringLiteral("termine.dat")),
                                    readAll(m_quelle + QStringLiteral("todo.txt")),
                                    readAll(m_quelle + QStringLiteral("settings41.ini"))};
        // Rebuilds by hand what a killed switch leaves: the first schonVerschoben files already in
        // the data folder, the rest still in the staging folder.
        const QString wechsel = m_daten + DateiWechsel::Ordner + u'/';
        QDir().mkpath(wechsel);
        QByteArray protokoll;
        for (int i = 0; i < 3; ++i) {
            writeAll((i < schonVerschoben ? m_daten : wechsel) + namen.at(i), neu.at(i));
            protokoll += namen.at(i).toUtf8() + '\n';
        }
        // The journal under its final name marks the switch as decided; under the ".neu" name it
        // was never completed.
        writeAll(wechsel + (journal ? DateiWechsel::Journal : DateiWechsel::Journal + QStringLiteral(".neu")),
                 protokoll);

        // Returns 1 when a decided switch is completed and −1 when an undecided one is rolled
        // back; a second call finds nothing and returns 0.
        QCOMPARE(DateiWechsel::wiederherstellen(m_daten), journal ? 1 : -1);
        QCOMPARE(ersetzbare(), journal ? neu : alt);
        QVERIFY(!QFileInfo::exists(wechsel));
        QCOMPARE(DateiWechsel::wiederherstellen(m_daten), 0);
    }

    // Unpacking folders of killed programs go at the next start; one in use stays.
    void unpackingLeftoversAreRemovedUnlessHeld()
    {
        const QString rest = m_daten + EntpackOrdner::Praefix + QStringLiteral("abcdef");
        QDir().mkpath(rest);
        writeAll(rest + QStringLiteral("/termine.dat"), "[]");
        {
            // An unpacking folder in use, held for this scope only.
            EntpackOrdner belegt(m_daten);
            QVERIFY(belegt.isValid());
            // Only the leftover counts; the held folder survives the clean-up.
            QCOMPARE(Reste::aufraeumen(m_daten), 1);
            QVERIFY(!QFileInfo::exists(rest));
            QVERIFY(QFileInfo(belegt.pfad()).isDir());
            QCOMPARE(entpackReste().size(), 1);
        }
        // Leaving the scope removes the held folder as well.
        QVERIFY(entpackReste().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDatenuebernahme)
#include "TestDatenuebernahme.moc"
