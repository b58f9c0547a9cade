/*
 * Checks how ZipArchiv judges item names, refuses archives and unpacks them. archivBauen writes
 * real archives item by item with libzip, storing the data uncompressed and optionally marking
 * items as Unix links. Some tests then patch raw bytes of the written file to forge sizes or
 * duplicate a name. Each test calls ZipArchiv::unsicher, entpacken or lesen and checks the
 * message. When an archive is refused, it also checks that nothing appeared in the target folder
 * or next to it.
 */
#include "storage/ZipArchiv.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <sys/stat.h>
#include <zip.h>

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

namespace {

// One item for archivBauen: name bytes as stored in the archive, the data, and whether the item is
// marked as a symbolic link, with inhalt as its target.
struct Element
{
    QByteArray name;
    QByteArray inhalt;
    bool link = false;
};

// An archive as some other program might make it, item by item.
void archivBauen(const QString& pfad, const QList<Element>& elemente)
{
    int fehler = 0;
    // ZIP_TRUNCATE replaces any archive left at this path, so each call starts from an empty
    // archive.
    zip_t* za = zip_open(QFile::encodeName(pfad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &fehler);
    QVERIFY(za);
    for (const Element& e : elemente) {
        // With freep 0 libzip does not take the buffer; it reads it at zip_close, so the caller's
        // list must outlive this function.
        zip_source_t* quelle = zip_source_buffer(za, e.inhalt.constData(), zip_uint64_t(e.inhalt.size()), 0);
        // ZIP_FL_ENC_RAW stores the name bytes unchanged, so backslashes, drive letters and "../"
        // reach the archive as written.
        const zip_int64_t i = zip_file_add(za, e.name.constData(), quelle, ZIP_FL_ENC_RAW);
        QVERIFY(i >= 0);
        // Stored data keep header sizes equal to the data length and leave the content readable in
        // the raw file, which the byte patches in later tests rely on.
        zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);
        // The upper 16 bits of the Unix external attributes hold the file mode; S_IFLNK marks the
        // item as a link.
        if (e.link)
            zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    QCOMPARE(zip_close(za), 0);
}

// Claims a smaller unpacked size for the first item than its data have.
void groesseFaelschen(const QString& pfad, quint32 groesse)
{
    QByteArray b = readAll(pfad);
    const qsizetype ende = b.lastIndexOf("PK\x05\x06");
    QVERIFY(ende > 0);
    // In the end-of-central-directory record, the four bytes at offset 16 give the offset of the
    // central directory.
    const quint32 verzeichnis = qFromLittleEndian<quint32>(b.constData() + ende + 16);
    // The first local header starts at byte 0, and its uncompressed size lies at offset 22.
    qToLittleEndian(groesse, b.data() + 22);
    // The first central directory entry starts at the directory offset, and its uncompressed size
    // lies at offset 24.
    qToLittleEndian(groesse, b.data() + verzeichnis + 24);
    writeAll(pfad, b);
}

} // namespace

// m_tmp serves the tests that only need some folder for their archive; it is removed with the test
// object.
class TestZipArchiv : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

private Q_SLOTS:
    // Rows marked false must pass the name check; rows marked true, down to the empty name, must
    // be refused.
    void unsafeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("unsicher");
        QTest::newRow("plain") << QStringLiteral("termine.dat") << false;
        QTest::newRow("subfolder") << QStringLiteral("anna@pc/settings41.ini") << false;
        QTest::newRow("folder item") << QStringLiteral("anna@pc/") << false;
        QTest::newRow("dot segment") << QStringLiteral("a/./b.txt") << false;
        QTest::newRow("double slash") << QStringLiteral("a//b.txt") << false;
        QTest::newRow("dots in a name") << QStringLiteral("a..b.txt") << false;
        QTest::newRow("parent") << QStringLiteral("../x") << true;
        QTest::newRow("parent deeper") << QStringLiteral("sub/../../x") << true;
        QTest::newRow("absolute") << QStringLiteral("/etc/x") << true;
        QTest::newRow("drive") << QStringLiteral("C:/x") << true;
        QTest::newRow("drive relative") << QStringLiteral("C:x") << true;
        QTest::newRow("stream") << QStringLiteral("termine.dat:versteckt") << true;
        QTest::newRow("three dots") << QStringLiteral(".../x") << true;
        QTest::newRow("dot blank dot") << QStringLiteral(". ./x") << true;
        QTest::newRow("empty") << QString() << true;
    }

    void unsafeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, unsicher);
        ZipArchiv::Verzeichnis v;
        v.ok = true;
        // A harmless first entry is listed, so the tested name is checked in second place of a
        // longer list.
        v.eintraege = {{QStringLiteral("Kategorien.dat"), false, false, 10},
                       {name, name.endsWith(u'/'), false, 1}};
        // An empty result means no objection; otherwise the test expects the offending name inside
        // double quotes.
        const QString warum = ZipArchiv::unsicher(v, {});
        QCOMPARE(!warum.isEmpty(), unsicher);
        if (unsicher)
            QVERIFY2(warum.contains(u'"' + name + u'"'), qPrintable(warum));
    }

    // Hand-made archives that try to write outside the folder they are unpacked into,
    // or to fill the disk: all refused, and nothing of them is written anywhere.
    void handMadeArchivesAreRefusedWhole_data()
    {
        QTest::addColumn<QList<Element>>("elemente");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("grund");
        const Element termine{"termine.dat", "[]"};
        QTest::newRow("parent") << QList<Element>{termine, {"../x.txt", "boese"}} << 1000
                                << QStringLiteral("außerhalb des Entpackordners");
        QTest::newRow("absolute") << QList<Element>{termine, {"/tmp/x.txt", "boese"}} << 1000
                                  << QStringLiteral("außerhalb des Entpackordners");
        QTest::newRow("backslashes") << QList<Element>{termine, {"sub\\..\\..\\x.txt", "boese"}} << 1000
                                     << QStringLiteral("außerhalb des Entpackordners");
        QTest::newRow("drive") << QList<Element>{termine, {"C:\\x.txt", "boese"}} << 1000
                               << QStringLiteral("außerhalb des Entpackordners");
        QTest::newRow("link") << QList<Element>{termine, {"verweis", "/etc", true}} << 1000
                              << QStringLiteral("Verknüpfungen: \"verweis\"");
        QTest::newRow("too big") << QList<Element>{termine, {"Todo.txt", QByteArray(2000, 'a')}} << 1000
                                 << QStringLiteral("mehr als 1 MB");
        // 300 bytes plus ".txt" is longer than file systems allow for one name; the expected text
        // matches only the first four letters of it.
        QTest::newRow("name too long for the file system")
            << QList<Element>{termine, {QByteArray(300, 'n') + ".txt", "x"}} << 1000
            << QStringLiteral("Namen, die zu lang für einen Dateinamen sind: \"nnnn");
        // All objections are expected in one message in archive order, with the names of a reason
        // separated by ", " and the next reason after "; ".
        QTest::newRow("all at once") << QList<Element>{{"../a", "x"},
                                                       {"/b", "x"},
                                                       {"c", "/etc", true},
                                                       termine}
                                     << 1000 << QStringLiteral("\"../a\", \"/b\"; Verknüpfungen: \"c\"");
    }

    void handMadeArchivesAreRefusedWhole()
    {
        QFETCH(QList<Element>, elemente);
        QFETCH(int, maxBytes);
        QFETCH(QString, grund);
        QTemporaryDir tmp;
        const QString archiv = tmp.filePath(QStringLiteral("hand.zip"));
        archivBauen(archiv, elemente);
        // A nested target lets the test see whether anything was written into the parent "a" or
        // the temporary folder.
        const QString ziel = tmp.filePath(QStringLiteral("a/b"));
        QDir().mkpath(ziel);

        QString fehler;
        QVERIFY(!ZipArchiv::entpacken(archiv, ziel, {maxBytes, 100}, &fehler));
        QVERIFY2(fehler.contains(grund), qPrintable(fehler));
        QVERIFY(fehler.endsWith(QStringLiteral("Es wurde nichts entpackt.")));
        // Hidden is included so that dot files written by a refused archive would count as well.
        QVERIFY(QDir(ziel).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        QCOMPARE(QDir(tmp.filePath(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("b")});
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("a"), QStringLiteral("hand.zip")}));
    }

    // Two items of one name cannot both be unpacked; the message says so (not that
    // "the file exists") and ends as a sentence.
    void duplicateNamesAreNamed()
    {
        QTemporaryDir tmp;
        const QString archiv = tmp.filePath(QStringLiteral("doppelt.zip"));
        // "termine.daX" has as many bytes as "termine.dat", so the byte replacement below keeps
        // every offset in the file valid.
        archivBauen(archiv, {{"termine.dat", "[]"}, {"termine.daX", "[1]"}});
        QByteArray b = readAll(archiv);
        // The replacement hits both the local header and the central directory entry of the second
        // item; neither content contains the name.
        b.replace("termine.daX", "termine.dat");
        writeAll(archiv, b);
        QString fehler;
        QVERIFY(!ZipArchiv::entpacken(archiv, tmp.path(), {}, &fehler));
        QVERIFY2(fehler.contains(QStringLiteral("mehrere Einträge mit demselben Namen")), qPrintable(fehler));
        QVERIFY2(fehler.endsWith(QStringLiteral(". Es wurde nichts entpackt.")), qPrintable(fehler));
        QVERIFY(!fehler.contains(QStringLiteral("existiert bereits")));
    }

    void tooManyItemsAreRefused()
    {
        const QString archiv = m_tmp.filePath(QStringLiteral("viele.zip"));
        archivBauen(archiv, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
        QTemporaryDir ziel;
        QString fehler;
        // The second limit allows 2 items, so the third item refuses the whole archive.
        QVERIFY(!ZipArchiv::entpacken(archiv, ziel.path(), {1000, 2}, &fehler));
        QVERIFY2(fehler.contains(QStringLiteral("3 Einträge (mehr als 2 werden nicht entpackt)")),
                 qPrintable(fehler));
        QVERIFY(QDir(ziel.path()).isEmpty());
    }

    // The directory may lie about sizes; the data that come out are counted as well.
    void forgedSizeStopsTheUnpacking()
    {
        const QString archiv = m_tmp.filePath(QStringLiteral("gefaelscht.zip"));
        archivBauen(archiv, {{"termine.dat", "[]"}, {"Todo.txt", QByteArray(5000, 'a')}});
        // The helper is used only to write the first item's true size of 2 back into its headers.
        groesseFaelschen(archiv, 2); // the first item: termine.dat keeps its 2 bytes
        QByteArray b = readAll(archiv);
        // Now lie about the second item too: find its local header.
        const qsizetype zweiter = b.indexOf("PK\x03\x04", 4);
        QVERIFY(zweiter > 0);
        // The 5000-byte item now claims 10 unpacked bytes in its local header.
        qToLittleEndian(quint32(10), b.data() + zweiter + 22);
        const qsizetype ende = b.lastIndexOf("PK\x05\x06");
        const quint32 verzeichnis = qFromLittleEndian<quint32>(b.constData() + ende + 16);
        // The first central entry sits at the directory offset, so a search from 4 bytes further
        // on finds the second entry.
        const qsizetype zweiterEintrag = b.indexOf("PK\x01\x02", verzeichnis + 4);
        qToLittleEndian(quint32(10), b.data() + zweiterEintrag + 24);
        writeAll(archiv, b);

        QTemporaryDir ziel;
        QString fehler;
        // The local header and the directory now agree on 10 bytes for 5000 bytes of data; the
        // test expects a refusal with an empty target folder.
        QVERIFY(!ZipArchiv::entpacken(archiv, ziel.path(), {}, &fehler));
        QVERIFY2(fehler.endsWith(QStringLiteral("Es wurde nichts entpackt.")), qPrintable(fehler));
        QVERIFY(QDir(ziel.path()).isEmpty());
    }

    void notAnArchive()
    {
        const QString datei = m_tmp.filePath(QStringLiteral("kein.zip"));
        writeAll(datei, "Das ist Text.");
        const ZipArchiv::Verzeichnis v = ZipArchiv::lesen(datei);
        QVERIFY(!v.ok);
        QCOMPARE(v.fehler, QStringLiteral("Die Datei ist kein ZIP-Archiv"));
        // A path with no file is expected to fail as well; its message is not checked.
        QVERIFY(!ZipArchiv::lesen(m_tmp.filePath(QStringLiteral("fehlt.zip"))).ok);
    }

    void safeArchiveUnpacksWithSubfolders()
    {
        const QString archiv = m_tmp.filePath(QStringLiteral("gut.zip"));
        // The backslash item is expected to unpack into the subfolder "tief".
        archivBauen(archiv, {{"termine.dat", "[]"},
                             {"anna@pc/", ""},
                             {"anna@pc/settings41.ini", "[std]"},
                             {"tief\\Notiz.txt", "Notiz"}});
        QTemporaryDir ziel;
        QString fehler;
        QVERIFY2(ZipArchiv::entpacken(archiv, ziel.path(), {}, &fehler), qPrintable(fehler));
        QCOMPARE(readAll(ziel.filePath(QStringLiteral("anna@pc/settings41.ini"))), QByteArray("[std]"));
        QCOMPARE(readAll(ziel.filePath(QStringLiteral("tief/Notiz.txt"))), QByteArray("Notiz"));
        const ZipArchiv::Verzeichnis v = ZipArchiv::lesen(archiv);
        // The test expects the top-level name to match regardless of letter case.
        QVERIFY(ZipArchiv::obersteEbene(v.eintraege.at(0), QStringLiteral("TERMINE.DAT")));
        // The folder item "anna@pc/" is expected not to match the name "anna@pc".
        QVERIFY(!ZipArchiv::obersteEbene(v.eintraege.at(1), QStringLiteral("anna@pc")));
    }
};

// The suite runs with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestZipArchiv)
#include "TestZipArchiv.moc"
