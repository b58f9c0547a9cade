/*
 * Tests Sicherung, which packs a data folder into a zip archive, along with the ZipArchiv helpers
 * it uses. The tests check which files go into a backup, and that names, contents, sizes, times
 * and Unix modes come out right through ZipArchiv and through Python's zipfile module. They also
 * check that files are read before packing starts, that the archive's mode follows the umask or
 * the replaced archive, that leftover .teil files are removed, and that failures leave the old
 * archive alone. Further tests cover folder placeholders, the due rule, archive names and the
 * creation of backup folders. init() creates the daten and ziel folders for each test and
 * cleanup() deletes them.
 */
#include "storage/Einstellungen.h"
#include "storage/Sicherung.h"
#include "storage/ZipArchiv.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

namespace {

// What Python's zipfile module, a reader that shares no code with this program, finds
// in an archive: one line per item with name, size, time stamp, Unix mode and whether
// its data are intact.
QStringList python(const QString& archiv, QString* fehler)
{
    // Prints OK or BAD from testzip(), then one line per entry with its name, size, time stamp and
    // the octal value of external_attr shifted right by 16.
    const char* skript = R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
print("BAD" if bad else "OK")
for i in z.infolist():
    print("%s|%d|%04d-%02d-%02d %02d:%02d:%02d|%o" % ((i.filename, i.file_size) + i.date_time + (i.external_attr >> 16,)))
)";
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(skript), archiv});
    // Waits at most 30 seconds. A nonzero exit code puts stderr into fehler; stdout is split into
    // lines with empty lines dropped, so a failed run can give an empty list.
    p.waitForFinished(30000);
    if (p.exitCode() != 0 && fehler)
        *fehler = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void datei(const QString& pfad, const QByteArray& inhalt, const QDateTime& geaendert = {})
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    writeAll(pfad, inhalt);
    // The modification time can only be set on an open file, so it is opened for reading and
    // writing first.
    if (geaendert.isValid()) {
        QFile f(pfad);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(geaendert, QFileDevice::FileModificationTime);
    }
}

} // namespace

class TestSicherung : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Both folder paths end in a slash, so file names are appended directly.
    QString m_daten;
    QString m_ziel;

    // A data folder as a user with a per-user settings subfolder has it, with files
    // the backup must leave out.
    void datenordnerFuellen()
    {
        // One time stamp for all kept files, with even seconds so the ZIP time fields can hold it
        // exactly.
        const QDateTime zeit(QDate(2025, 7, 14), QTime(9, 41, 20));
        datei(m_daten + QStringLiteral("termine.dat"), "\xEF\xBB\xBF[]\r\n", zeit);
        datei(m_daten + QStringLiteral("Todo.txt"), "M\xFCll rausbringen\r\n", zeit);
        datei(m_daten + QStringLiteral("2025-07-14.txt"), "Notiz\r\n", zeit);
        datei(m_daten + QStringLiteral("settings41.ini"), "[std]\r\n", zeit);
        datei(m_daten + QStringLiteral("Kategorien.dat"), "Rot\r\n", zeit);
        datei(m_daten + QStringLiteral("anna@pc1/settings41.ini"), "[Form1]\r\n", zeit);
        datei(m_daten + QStringLiteral("anna@pc1/alt/Notiz.TXT"), "gross geschrieben\r\n", zeit);
        // The hidden folder, the archives under Sicherungen, the .bmp and .hol files and the
        // symbolic link to the subfolder must all be left out; following the link would add the
        // subfolder's files a second time.
        datei(m_daten + QStringLiteral(".versteckt/geheim.txt"), "nicht sichern\r\n");
        datei(m_daten + QStringLiteral("Sicherungen/Tirsanel_Sicherung_2025-01-01.zip"), "PK");
        datei(m_daten + QStringLiteral("hg.bmp"), "BM");
        datei(m_daten + QStringLiteral("Deutschland.hol"), "x");
        QFile::link(m_daten + QStringLiteral("anna@pc1"), m_daten + QStringLiteral("verweis"));
    }

    // In the order that dateien returns: sorted by character code, so digits and capitals come
    // before lower case, and the file ending .TXT in capitals is kept.
    static QStringList erwartet()
    {
        return {QStringLiteral("2025-07-14.txt"),
                QStringLiteral("Kategorien.dat"),
                QStringLiteral("Todo.txt"),
                QStringLiteral("anna@pc1/alt/Notiz.TXT"),
                QStringLiteral("anna@pc1/settings41.ini"),
                QStringLiteral("settings41.ini"),
                QStringLiteral("termine.dat")};
    }

private Q_SLOTS:
    void init()
    {
        m_daten = m_tmp.path() + QStringLiteral("/daten/");
        m_ziel = m_tmp.path() + QStringLiteral("/ziel/");
        QDir().mkpath(m_daten);
        QDir().mkpath(m_ziel);
    }

    void cleanup()
    {
        QDir(m_daten).removeRecursively();
        QDir(m_ziel).removeRecursively();
    }

    void archiveHoldsExactlyTheDataFiles()
    {
        datenordnerFuellen();
        QCOMPARE(Sicherung::dateien(m_daten), erwartet());

        const QString archiv = m_ziel + QStringLiteral("sicherung.zip");
        const Sicherung::Ergebnis r = Sicherung::CreateBackup(m_daten, archiv);
        QVERIFY2(r.ok, qPrintable(r.fehler));
        // Seven files, the same number as in erwartet().
        QCOMPARE(r.dateien, 7);
        // Only the finished archive is in the target folder, with no temporary file left over.
        QCOMPARE(QDir(m_ziel).entryList(QDir::Files), QStringList{QStringLiteral("sicherung.zip")});

        // Read back with libzip, content for content.
        QTemporaryDir entpackt;
        QString fehler;
        QVERIFY2(ZipArchiv::entpacken(archiv, entpackt.path(), {}, &fehler), qPrintable(fehler));
        for (const QString& rel : erwartet())
            QCOMPARE(readAll(entpackt.filePath(rel)), readAll(m_daten + rel));
    }

    void outsideReaderFindsNamesTimesAndModes()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        datenordnerFuellen();
        QFile::setPermissions(m_daten + QStringLiteral("Todo.txt"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString archiv = m_ziel + QStringLiteral("sicherung.zip");
        QVERIFY(Sicherung::CreateBackup(m_daten, archiv).ok);

        QString fehler;
        const QStringList zeilen = python(archiv, &fehler);
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        QCOMPARE(zeilen.value(0), QStringLiteral("OK"));
        QStringList namen;
        for (const QString& z : zeilen.mid(1)) {
            const QStringList teile = z.split(u'|');
            QCOMPARE(teile.size(), 4);
            namen << teile.at(0);
            // The size in the archive must equal the size on disk, and the name is a path relative
            // to the data folder.
            QCOMPARE(teile.at(1).toLongLong(), QFileInfo(m_daten + teile.at(0)).size());
            // ZIP keeps local time in steps of two seconds.
            QCOMPARE(teile.at(2), QStringLiteral("2025-07-14 09:41:20"));
            QCOMPARE(teile.at(3), teile.at(0) == QStringLiteral("Todo.txt") ? QStringLiteral("100600")
                                                                            : QStringLiteral("100644"));
        }
        // The archive holds the files in the same order as the listing.
        QCOMPARE(namen, erwartet());
    }

    void archiveHoldsTheFilesAsTheyWereRead()
    {
        datenordnerFuellen();
        const QString notiz = m_daten + QStringLiteral("2025-07-14.txt");
        const QByteArray vorher = readAll(notiz);
        const QString archiv = m_ziel + QStringLiteral("sicherung.zip");
        // The files are read before the archive is packed; what happens to them while
        // it is packed and written does not reach it.
        const Sicherung::Ergebnis r = Sicherung::CreateBackup(m_daten, archiv, [&](double) {
            QFile::remove(notiz);
            writeAll(m_daten + QStringLiteral("termine.dat"), QByteArray(100000, 'x'));
        });
        QVERIFY2(r.ok, qPrintable(r.fehler));
        QCOMPARE(r.dateien, 7);
        QTemporaryDir entpackt;
        QString fehler;
        QVERIFY2(ZipArchiv::entpacken(archiv, entpackt.path(), {}, &fehler), qPrintable(fehler));
        QCOMPARE(readAll(entpackt.filePath(QStringLiteral("2025-07-14.txt"))), vorher);
        // The archive keeps the old, short termine.dat instead of the 100000 bytes written during
        // packing.
        QVERIFY(readAll(entpackt.filePath(QStringLiteral("termine.dat"))).size() < 100000);
    }

    void archiveModeFollowsUmaskOrTheReplacedArchive()
    {
#ifndef Q_OS_UNIX
        QSKIP("permissions are Unix ones");
#else
        datenordnerFuellen();
        const QString archiv = m_ziel + QStringLiteral("sicherung.zip");
        // With umask 022, a new archive must come out as 0644, which is 0666 without the group and
        // other write bits.
        const mode_t alt = ::umask(022);
        const bool neu = Sicherung::CreateBackup(m_daten, archiv).ok;
        struct stat st;
        ::stat(QFile::encodeName(archiv).constData(), &st);
        const mode_t neuModus = st.st_mode & 0777;
        // A shared folder's archive readable by the group stays so when it is replaced.
        ::chmod(QFile::encodeName(archiv).constData(), 0640);
        const bool ersetzt = Sicherung::CreateBackup(m_daten, archiv).ok;
        ::stat(QFile::encodeName(archiv).constData(), &st);
        ::umask(alt);
        QVERIFY(neu && ersetzt);
        QCOMPARE(neuModus, mode_t(0644));
        // The replaced archive keeps the 0640 given to its predecessor.
        QCOMPARE(st.st_mode & 0777, mode_t(0640));
#endif
    }

    void leftoversOfKilledBackupsAreRemovedUnlessHeld()
    {
        datenordnerFuellen();
        const QString rest = m_ziel + QStringLiteral("sicherung.zip.Ab3xYz.teil");
        const QString fremd = m_ziel + QStringLiteral("notizen.teil");
        // A leftover of a backup that was killed, named after an archive with a part and .teil
        // appended; notizen.teil does not have that form and must stay.
        writeAll(rest, "halbes Archiv");
        writeAll(fremd, "gehört nicht uns");
#ifdef Q_OS_UNIX
        // One that a living writer holds stays.
        const QString gehalten = m_ziel + QStringLiteral("sicherung.zip.Cd4eFg.teil");
        writeAll(gehalten, "wird gerade geschrieben");
        const int fd = ::open(QFile::encodeName(gehalten).constData(), O_RDONLY);
        // An exclusive flock marks the file as being written, so CreateBackup must leave it in
        // place.
        QVERIFY(::flock(fd, LOCK_EX) == 0);
#endif
        QVERIFY(Sicherung::CreateBackup(m_daten, m_ziel + QStringLiteral("neu.zip")).ok);
        QVERIFY(!QFileInfo::exists(rest));
        QVERIFY(QFileInfo::exists(fremd));
#ifdef Q_OS_UNIX
        QVERIFY(QFileInfo::exists(gehalten));
        ::close(fd);
        // Once the lock is gone, a direct cleanup removes exactly that one file.
        QCOMPARE(ZipArchiv::teilResteEntfernen(m_ziel), 1);
        QVERIFY(!QFileInfo::exists(gehalten));
#endif
    }

    void emptyFolderGivesAnEmptyArchive()
    {
        const QString archiv = m_ziel + QStringLiteral("leer.zip");
        // An empty data folder still gives a valid archive, which ZipArchiv::lesen reads without
        // entries.
        QVERIFY(Sicherung::CreateBackup(m_daten, archiv).ok);
        const ZipArchiv::Verzeichnis v = ZipArchiv::lesen(archiv);
        QVERIFY2(v.ok, qPrintable(v.fehler));
        QVERIFY(v.eintraege.isEmpty());
    }

    void failedBackupLeavesTheOldArchiveAlone()
    {
        const QString archiv = m_ziel + QStringLiteral("sicherung.zip");
        writeAll(archiv, "alte Sicherung");
        datei(m_daten + QStringLiteral("Todo.txt"), "x");
        // A file that vanished after the folder was listed.
        const ZipArchiv::Geschrieben r =
            ZipArchiv::schreiben(archiv, m_daten, {QStringLiteral("Todo.txt"), QStringLiteral("weg.txt")});
        QVERIFY(!r.ok);
        QVERIFY2(r.fehler.contains(QStringLiteral("weg.txt")), qPrintable(r.fehler));
        QCOMPARE(readAll(archiv), QByteArray("alte Sicherung"));
        // The old archive is unchanged and no temporary file stays behind, hidden or not.
        QCOMPARE(QDir(m_ziel).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("sicherung.zip")});

        // A folder in the archive's place cannot be replaced; nothing is left behind.
        QDir().mkpath(m_ziel + QStringLiteral("ordner.zip"));
        const Sicherung::Ergebnis o = Sicherung::CreateBackup(m_daten, m_ziel + QStringLiteral("ordner.zip"));
        QVERIFY(!o.ok);
        QVERIFY(!o.fehler.isEmpty());
        QCOMPARE(QDir(m_ziel).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("sicherung.zip")});
    }

    // $data$ and $app$ match in any case and only at the start. After them must come a backslash
    // or a slash, and backslashes become slashes. Without a separator the placeholder stays
    // literal and the text counts as relative, so it is put below the data folder. An absolute
    // path is kept, and empty text stays empty.
    void placeholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ordner");
        QTest::newRow("data") << QStringLiteral("$data$\\Sicherungen")
                              << QStringLiteral("/daten/Sicherungen");
        QTest::newRow("any case") << QStringLiteral("$DATA$\\Sicherungen")
                                  << QStringLiteral("/daten/Sicherungen");
        QTest::newRow("slash") << QStringLiteral("$Data$/Sicherungen")
                               << QStringLiteral("/daten/Sicherungen");
        QTest::newRow("app") << QStringLiteral("$app$\\Sicherungen")
                             << QStringLiteral("/programm/Sicherungen");
        QTest::newRow("inner backslash") << QStringLiteral("$data$\\a\\b") << QStringLiteral("/daten/a/b");
        QTest::newRow("first only") << QStringLiteral("$data$\\x\\$data$\\y")
                                    << QStringLiteral("/daten/x/$data$/y");
        QTest::newRow("no separator") << QStringLiteral("$data$Sich") << QStringLiteral("/daten/$data$Sich");
        QTest::newRow("plain folder")
            << QStringLiteral("/mnt/stick/sich") << QStringLiteral("/mnt/stick/sich");
        QTest::newRow("relative folder")
            << QStringLiteral("Sicherungen") << QStringLiteral("/daten/Sicherungen");
        QTest::newRow("empty") << QString() << QString();
    }

    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(QString, ordner);
        QCOMPARE(Sicherung::ordnerAufloesen(text, QStringLiteral("/daten/"), QStringLiteral("/programm/")),
                 ordner);
    }

    void dueRule_data()
    {
        QTest::addColumn<bool>("aktiv");
        QTest::addColumn<int>("intervall");
        QTest::addColumn<qint64>("letzte");
        QTest::addColumn<bool>("faellig");
        // Days are counted as whole numbers, with today as 46000; last day 0 stands for no backup
        // yet.
        const qint64 heute = 46000;
        QTest::newRow("never backed up") << true << 7 << qint64(0) << true;
        // Due once today minus the last day reaches the interval: 46000 − 45993 = 7 ≥ 7, whereas 6
        // is not enough.
        QTest::newRow("interval reached") << true << 7 << heute - 7 << true;
        QTest::newRow("a day early") << true << 7 << heute - 6 << false;
        QTest::newRow("every day, yesterday") << true << 1 << heute - 1 << true;
        QTest::newRow("every day, today") << true << 1 << heute << false;
        // When the backup is switched off it is never due, even without any earlier backup.
        QTest::newRow("switched off") << false << 7 << qint64(0) << false;
    }

    void dueRule()
    {
        QFETCH(bool, aktiv);
        QFETCH(int, intervall);
        QFETCH(qint64, letzte);
        QFETCH(bool, faellig);
        QCOMPARE(Sicherung::faellig(aktiv, 46000, intervall, letzte), faellig);
    }

    void namesOfTheArchives()
    {
        QCOMPARE(Sicherung::manuellerName(QDate(2025, 3, 9)),
                 QStringLiteral("Tirsanel_Sicherung_2025-03-09.zip"));
        QCOMPARE(Sicherung::automatischerName(QDate(2025, 3, 9)),
                 QStringLiteral("Tirsanel_Automatische_Sicherung_2025-03-09.zip"));
        // The date uses dots and the time shows hours and minutes, both zero-padded.
        QCOMPARE(Sicherung::letzteSicherungText(QDateTime(QDate(2025, 3, 9), QTime(7, 5))),
                 QStringLiteral("2025.03.09 07:05"));
        const QDateTime jetzt(QDate(2025, 3, 9), QTime(14, 2, 33));
        const QString erster = Sicherung::vorUebernahmePfad(m_ziel, jetzt);
        QCOMPARE(erster, m_ziel + QStringLiteral("Tirsanel_vor_Uebernahme_2025-03-09_14-02-33.zip"));
        writeAll(erster, "x");
        // When the name is already taken, -2 goes before .zip.
        QCOMPARE(Sicherung::vorUebernahmePfad(m_ziel, jetzt),
                 m_ziel + QStringLiteral("Tirsanel_vor_Uebernahme_2025-03-09_14-02-33-2.zip"));
    }

    void automaticFolderIsCreatedOneLevelDeep()
    {
        Einstellungen e;
        // Without a configured path, the automatic folder is Sicherungen below the data folder,
        // and it is created.
        QCOMPARE(Sicherung::automatischerOrdner(e, m_daten, m_ziel).value(),
                 m_daten + QStringLiteral("Sicherungen/"));
        QVERIFY(QFileInfo(m_daten + QStringLiteral("Sicherungen")).isDir());

        e.autobackupPath = QStringLiteral("$data$\\fehlt\\Sicherungen");
        const ResultWith<std::optional<QString>> fehlt = Sicherung::automatischerOrdner(e, m_daten, m_ziel);
        // The automatic folder is created only one level deep; as fehlt is missing, the result is
        // false, holds an empty optional and carries one message, and fehlt is not created.
        QVERIFY(!fehlt);
        QVERIFY(!fehlt.value());
        QCOMPARE(fehlt.texts(), QStringList{QStringLiteral("Automatische Sicherung fehlgeschlagen, da der "
                                                           "Ordner\r\n") +
                                            m_daten +
                                            QStringLiteral("fehlt/Sicherungen\r\n nicht existiert "
                                                           "und nicht erstellt werden kann.")});
        QVERIFY(!QFileInfo::exists(m_daten + QStringLiteral("fehlt")));

        // The backup before a take-over gets its folder with every level.
        QString fehler;
        // The backup before a take-over creates every missing level of the same path.
        QCOMPARE(Sicherung::vorUebernahmeOrdner(e, m_daten, m_ziel, &fehler),
                 m_daten + QStringLiteral("fehlt/Sicherungen/"));
        e.autobackupPath.clear();
        QCOMPARE(Sicherung::vorUebernahmeOrdner(e, m_daten, m_ziel, &fehler),
                 m_daten + QStringLiteral("Sicherungen/"));
        writeAll(m_daten + QStringLiteral("datei"), "x");
        e.autobackupPath = QStringLiteral("$data$\\datei\\unter");
        // A path below a regular file cannot be created, and fehler then explains why.
        QVERIFY(!Sicherung::vorUebernahmeOrdner(e, m_daten, m_ziel, &fehler));
        QVERIFY(fehler.startsWith(QStringLiteral("Der Sicherungsordner \"")));
    }
};

QTEST_GUILESS_MAIN(TestSicherung)
#include "TestSicherung.moc"
