/*
 * Tests design files and the code around them: turning a GesamtDesign into JSON and back, reading
 * .des files with their error texts and encodings, listing and choosing designs, and
 * DesignVerwaltung's loading and background palette. Helper functions build a design with
 * non-default values and edit or write its JSON, so a test can break exactly one member and then
 * check that the target design stayed as it was. Other tests check the palette slot of a day kind
 * and month, how the row height scales with screen dpi, multi-day bar colours, font pixel sizes
 * and the grey conversion. Several read the .des files found beside the test program.
 */
#include "model/TTermin.h"
#include "platform/UserDialogs.h"
#include "support/TestSupport.h"
#include "view/DesignDatei.h"
#include "view/DesignVerwaltung.h"
#include "view/Farben.h"
#include "view/Schrift.h"

#include <QDir>
#include <QFontInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace tirsanel;

namespace {

// A design whose values differ from the built-in defaults, so "unchanged" is visible.
GesamtDesign musterDesign()
{
    GesamtDesign d;
    // Other tests read these values back: 77 as the row height, and C_Wochentag and C_Sonntag3 as
    // palette slots 0 and 12 after loading.
    d.TagGenerell.I_Standardhoehe = 77;
    d.TagGenerell.C_Wochentag = 0x112233;
    d.TagGenerell.C_Sonntag3 = 0x445566;
    d.EinzelTagInfos.ETI_Mond.B_Sichtbar = false;
    d.TermineInfos.MTI_Tagesfarben.F_Font.name = QStringLiteral("DejaVu Sans");
    return d;
}

// Returns a copy of objekt with the member at pfad set to *wert, or removed when wert is null. It
// recurses one path element at a time and writes each changed sub-object back into its parent. A
// missing intermediate member becomes an empty object through toObject(), so the path is created.
// Example: {"TagGenerell", "I_Standardhoehe"} with nullptr rebuilds TagGenerell without
// I_Standardhoehe. pfad must not be empty.
QJsonObject mitGeaendertem(QJsonObject objekt, const QStringList& pfad, const QJsonValue* wert)
{
    if (pfad.size() == 1) {
        if (wert)
            objekt.insert(pfad.first(), *wert);
        else
            objekt.remove(pfad.first());
        return objekt;
    }
    objekt.insert(pfad.first(), mitGeaendertem(objekt.value(pfad.first()).toObject(), pfad.mid(1), wert));
    return objekt;
}

void schreibeDesign(const QString& ordner, const QString& name, const QJsonObject& objekt)
{
    // Writes the object as name.des in ordner, the form that setDesignFromFile finds by the bare
    // name in failedLoadReportsAndKeepsDesign.
    test::writeAll(QDir(ordner).filePath(name + QStringLiteral(".des")), QJsonDocument(objekt).toJson());
}

} // namespace

class TestDesigns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Adds one row per design file found beside the program. With none, a single row "keine" with
    // an empty name makes shippedDesignsLoad fail with a message instead of running no rows at
    // all.
    void shippedDesignsLoad_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList namen = designsAuflisten(test::programDir());
        for (const QString& n : namen)
            QTest::newRow(qPrintable(n)) << n;
        if (namen.isEmpty())
            QTest::newRow("keine") << QString();
    }
    void shippedDesignsLoad()
    {
        QFETCH(QString, name);
        QVERIFY2(!name.isEmpty(), "no design files beside the program");
        GesamtDesign d;
        const QString fehler =
            designDateiLesen(QDir(test::programDir()).filePath(name + QStringLiteral(".des")), d);
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
        // A loaded design must at least have a positive row height.
        QVERIFY(d.TagGenerell.I_Standardhoehe > 0);
    }

    void shippedDesignNames()
    {
        const QStringList namen = designsAuflisten(test::programDir());
        // These four names must be among the shipped designs; the drawer tests load Standard,
        // Kompakt and Dunkel by name.
        for (const char* n : {"Standard", "Kompakt", "Dunkel", "Jahresuebersicht"})
            QVERIFY2(namen.contains(QLatin1String(n)), n);
    }

    void roundTripKeepsEveryField()
    {
        const GesamtDesign muster = musterDesign();
        GesamtDesign d;
        // An empty error text means success. Comparing the JSON of both designs covers every
        // member that designZuJson writes.
        QCOMPARE(designAusJson(designZuJson(muster), d), QString());
        QCOMPARE(designZuJson(d), designZuJson(muster));
    }

    void faultyMemberRejected_data()
    {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QJsonValue>("wert"); // Null: the member is removed
        QTest::addColumn<QString>("erwartet");
        // A null value in the table stands for a removed member; the test then passes nullptr to
        // mitGeaendertem.
        const QJsonValue fehlt(QJsonValue::Null);
        QTest::newRow("Standardhoehe fehlt")
            << "TagGenerell.I_Standardhoehe" << fehlt << "Der Eintrag \"TagGenerell.I_Standardhoehe\" fehlt.";
        QTest::newRow("verschachtelt fehlt")
            << "TermineInfos.MTI_Tagesfarben.F_Font.size" << fehlt
            << "Der Eintrag \"TermineInfos.MTI_Tagesfarben.F_Font.size\" fehlt.";
        // Removing a whole section is reported with the section's name, not the name of its first
        // member.
        QTest::newRow("Abschnitt fehlt")
            << "EinzelTagInfos" << fehlt << "Der Eintrag \"EinzelTagInfos\" fehlt.";
        QTest::newRow("Text statt Zahl")
            << "TagGenerell.C_Samstag" << QJsonValue(QStringLiteral("rot"))
            << "Der Eintrag \"TagGenerell.C_Samstag\" muss eine ganze Zahl sein.";
        QTest::newRow("Bruch statt Zahl")
            << "TagGenerell.I_HoehenBerechnung" << QJsonValue(1.5)
            << "Der Eintrag \"TagGenerell.I_HoehenBerechnung\" muss eine ganze Zahl sein.";
        // A number where true or false is expected is rejected, not converted.
        QTest::newRow("Zahl statt Schalter")
            << "EinzelTagInfos.ETI_Mond.B_Sichtbar" << QJsonValue(1)
            << "Der Eintrag \"EinzelTagInfos.ETI_Mond.B_Sichtbar\" muss true oder false sein.";
        QTest::newRow("Zahl statt Schrift")
            << "TermineInfos.TI_NormaleTermine.F_Font" << QJsonValue(3)
            << "Der Eintrag \"TermineInfos.TI_NormaleTermine.F_Font\" muss ein Objekt sein.";
        QTest::newRow("Zahl statt Name")
            << "TermineInfos.TI_NormaleTermine.F_Font.name" << QJsonValue(3)
            << "Der Eintrag \"TermineInfos.TI_NormaleTermine.F_Font.name\" muss ein Text sein.";
    }
    void faultyMemberRejected()
    {
        QFETCH(QString, pfad);
        QFETCH(QJsonValue, wert);
        QFETCH(QString, erwartet);
        // Starts from the default design's JSON, so only the one changed member can make the read
        // fail.
        const QJsonObject objekt = mitGeaendertem(designZuJson(GesamtDesign()), pfad.split(QLatin1Char('.')),
                                                  wert.isNull() ? nullptr : &wert);
        // The target starts as musterDesign, whose values differ from the defaults; a rejected
        // read must leave it unchanged, which the JSON comparison checks member by member.
        GesamtDesign ziel = musterDesign();
        QCOMPARE(designAusJson(objekt, ziel), erwartet);
        QCOMPARE(designZuJson(ziel), designZuJson(musterDesign()));
    }

    void optionalFontNameAndExtraMembers()
    {
        // The font name may be missing: the read succeeds and the name comes back empty. The
        // unknown top-level member "Kommentar" is skipped, and the other values such as the row
        // height of 77 still load.
        QJsonObject objekt = mitGeaendertem(designZuJson(musterDesign()),
                                            {"TermineInfos", "MTI_Tagesfarben", "F_Font", "name"}, nullptr);
        objekt.insert(QStringLiteral("Kommentar"), QStringLiteral("wird übergangen"));
        GesamtDesign d;
        QCOMPARE(designAusJson(objekt, d), QString());
        QCOMPARE(d.TermineInfos.MTI_Tagesfarben.F_Font.name, QString());
        QCOMPARE(d.TagGenerell.I_Standardhoehe, 77);
    }

    void fileFaults_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("anfang");
        // Truncated JSON and an empty file give the same start of the error text; a top-level
        // array gets its own message. Only the start is compared, so any text after it is not
        // fixed by this test.
        QTest::newRow("kein JSON") << QByteArray("{\"TagGenerell\": ") << "Die Datei ist kein gültiges JSON";
        QTest::newRow("Feld statt Objekt") << QByteArray("[1,2]") << "Die Datei enthält kein JSON-Objekt.";
        QTest::newRow("leer") << QByteArray() << "Die Datei ist kein gültiges JSON";
    }
    void fileFaults()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, anfang);
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("Kaputt.des"));
        test::writeAll(pfad, inhalt);
        GesamtDesign ziel = musterDesign();
        // After a failed file read the target must still equal musterDesign.
        QVERIFY(designDateiLesen(pfad, ziel).startsWith(anfang));
        QCOMPARE(designZuJson(ziel), designZuJson(musterDesign()));
    }

    void missingFileNamed()
    {
        QTemporaryDir dir;
        GesamtDesign ziel = musterDesign();
        const QString fehler = designDateiLesen(dir.filePath(QStringLiteral("Weg.des")), ziel);
        // The error text names the file that could not be read, and the target keeps its row
        // height of 77.
        QVERIFY(fehler.contains(QStringLiteral("Weg.des")));
        QCOMPARE(ziel.TagGenerell.I_Standardhoehe, 77);
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("vorne");
        QTest::addColumn<bool>("latin1");
        QTest::newRow("UTF-8") << QByteArray() << false;
        // The three UTF-8 byte order mark bytes are put in front of the file's content.
        QTest::newRow("UTF-8 mit BOM") << QByteArray("\xEF\xBB\xBF") << false;
        // In Latin-1 the "Ä" is a single byte that is not valid UTF-8; the reader must still
        // return "Schrift Ä", so it has to accept this encoding as well.
        QTest::newRow("Latin-1") << QByteArray() << true;
    }
    void encodings()
    {
        QFETCH(QByteArray, vorne);
        QFETCH(bool, latin1);
        GesamtDesign muster = musterDesign();
        muster.TermineInfos.TI_NormaleTermine.F_Font.name = QStringLiteral("Schrift Ä");
        // The JSON text is built once and only its byte encoding differs between the rows.
        const QString text = QString::fromUtf8(QJsonDocument(designZuJson(muster)).toJson());
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("X.des"));
        test::writeAll(pfad, vorne + (latin1 ? text.toLatin1() : text.toUtf8()));
        GesamtDesign d;
        QCOMPARE(designDateiLesen(pfad, d), QString());
        QCOMPARE(d.TermineInfos.TI_NormaleTermine.F_Font.name, QStringLiteral("Schrift Ä"));
    }

    void listing()
    {
        QTemporaryDir dir;
        // Only names ending in .des are listed, and the suffix is stripped once: "x.des.des" is
        // listed as "x.des", while "notiz.txt" and "y.DES.bak" are left out.
        for (const char* datei : {"b.des", "A.des", "x.des.des", "notiz.txt", "y.DES.bak"})
            test::writeAll(dir.filePath(QLatin1String(datei)), "{}");
        QCOMPARE(designsAuflisten(dir.path()), (QStringList{"A", "b", "x.des"}));
    }

    void choosingDesigns_data()
    {
        QTest::addColumn<QStringList>("namen");
        QTest::addColumn<QString>("gemerkt");
        QTest::addColumn<int>("auswahl");
        QTest::addColumn<int>("naechstes");
        // auswahl is the index of the remembered name, 0 when the name is unknown and -1 for an
        // empty list. naechstes is the index after it, wrapping from the last back to 0, and -1
        // when there is no other design to switch to.
        QTest::newRow("gemerkt") << QStringList{"A", "B", "C"} << "B" << 1 << 2;
        QTest::newRow("unbekannt") << QStringList{"A", "B"} << "Z" << 0 << 1;
        QTest::newRow("nach dem letzten") << QStringList{"A", "B"} << "B" << 1 << 0;
        QTest::newRow("nur eines") << QStringList{"A"} << "A" << 0 << -1;
        QTest::newRow("keines") << QStringList{} << "A" << -1 << -1;
    }
    void choosingDesigns()
    {
        QFETCH(QStringList, namen);
        QFETCH(QString, gemerkt);
        QFETCH(int, auswahl);
        QFETCH(int, naechstes);
        QCOMPARE(designAuswaehlen(namen, gemerkt), auswahl);
        QCOMPARE(naechstesDesign(namen, auswahl), naechstes);
    }

    void failedLoadReportsAndKeepsDesign()
    {
        QTemporaryDir dir;
        schreibeDesign(dir.path(), QStringLiteral("Gut"), designZuJson(musterDesign()));
        // Schlecht is the default design without TagGenerell.I_Standardhoehe, so reading it must
        // fail.
        const QJsonObject ohne =
            mitGeaendertem(designZuJson(GesamtDesign()), {"TagGenerell", "I_Standardhoehe"}, nullptr);
        schreibeDesign(dir.path(), QStringLiteral("Schlecht"), ohne);

        DesignVerwaltung v(dir.path());
        // Loading Gut fills the palette from the main design: slot 0 from C_Wochentag and slot 12
        // from C_Sonntag3 of musterDesign.
        QVERIFY(v.setDesignFromFile(QStringLiteral("Gut"), v.hauptDesign()));
        QCOMPARE(v.hintergrundpalette()[0], 0x112233);
        QCOMPARE(v.hintergrundpalette()[12], 0x445566);

        v.hintergrundpalette()[0] = 16777215; // whitened for a printout
        // The palette was changed by hand just before this load. After the failed load the main
        // design keeps Gut's values, and the palette is rebuilt from them.
        const Result r = v.setDesignFromFile(QStringLiteral("Schlecht"), v.hauptDesign());
        QVERIFY(!r);
        QCOMPARE(v.hauptDesign().TagGenerell.I_Standardhoehe, 77);
        QCOMPARE(v.hintergrundpalette()[0], 0x112233); // refreshed even after a failure
        // The failure comes back as exactly one text at Error level; it names the design in
        // brackets and the missing member.
        QCOMPARE(r.texts().size(), 1);
        QCOMPARE(r.level(), Result::Level::Error);
        QVERIFY(r.text().startsWith(QStringLiteral("Fehler beim Einlesen des Designs [Schlecht]")));
        QVERIFY(r.text().contains(QStringLiteral("TagGenerell.I_Standardhoehe")));
    }

    void paletteAlwaysFromMainDesign()
    {
        QTemporaryDir dir;
        GesamtDesign jahr;
        jahr.TagGenerell.C_Wochentag = 0x0000FF;
        // The year design file gets a weekday colour different from the one set on the main design
        // in memory.
        schreibeDesign(dir.path(), QStringLiteral("Jahresuebersicht"), designZuJson(jahr));
        DesignVerwaltung v(dir.path());
        v.hauptDesign().TagGenerell.C_Wochentag = 0x00FF00;
        // After reading into jahresDesign, palette slot 0 shows the main design's in-memory
        // weekday colour, which was set above without any file.
        QVERIFY(v.designLesen(QStringLiteral("Jahresuebersicht"), v.jahresDesign(), nullptr));
        QCOMPARE(v.hintergrundpalette()[0], 0x00FF00);
    }

    void paletteSlots_data()
    {
        QTest::addColumn<int>("art");
        QTest::addColumn<int>("monat");
        QTest::addColumn<int>("slot");
        // Sample slots from hintergrundSlot: January and December weekdays use 0 and 2, a February
        // Sunday 11, a March Saturday 22 and an October Feiertag 30.
        // TestTagZeichner.backgroundByDayKind reads the same slots back from pixels.
        QTest::newRow("Januar Wochentag") << int(Tagesart::Wochentag) << 1 << 0;
        QTest::newRow("Februar Sonntag") << int(Tagesart::Sonntag) << 2 << 11;
        QTest::newRow("März Samstag") << int(Tagesart::Samstag) << 3 << 22;
        QTest::newRow("Oktober Feiertag") << int(Tagesart::Feiertag) << 10 << 30;
        QTest::newRow("Dezember Wochentag") << int(Tagesart::Wochentag) << 12 << 2;
    }
    void paletteSlots()
    {
        QFETCH(int, art);
        QFETCH(int, monat);
        QFETCH(int, slot);
        QCOMPARE(hintergrundSlot(art, monat), slot);
    }

    void screenScalingNeverCompounds()
    {
        // The default row height is 400 at 96 dpi. setDarstellung scales it by dpi / 96 from that
        // base on every call: 400 × 120 / 96 = 500, and a second call with 120 stays at 500
        // instead of growing to 625.
        DesignVerwaltung v;
        QCOMPARE(v.standardZeilenhoehe(), 400);
        v.setDarstellung(120);
        QCOMPARE(v.standardZeilenhoehe(), 500);
        v.setDarstellung(120);
        QCOMPARE(v.standardZeilenhoehe(), 500);
        v.setDarstellung(144);
        QCOMPARE(v.standardZeilenhoehe(), 600);
        v.setDarstellung(96);
        QCOMPARE(v.standardZeilenhoehe(), 400);
        v.setDarstellung(110); // 440000 / 96 = 458.33, truncated
        QCOMPARE(v.standardZeilenhoehe(), 458);
    }

    void barColours_data()
    {
        QTest::addColumn<int>("tfcolor");
        QTest::addColumn<int>("tiefe");
        QTest::addColumn<int>("farbe");
        // A non-zero TFcolor is used as it is, whatever the level. With 0 the colour comes from
        // the level MTTiefe; levels 10 and 11 are given as tcolor values.
        QTest::newRow("eigene Farbe") << 0x123456 << 3 << 0x123456;
        QTest::newRow("Ebene 0") << 0 << 0 << 7856895;
        QTest::newRow("Ebene 9") << 0 << 9 << 4665991;
        QTest::newRow("Ebene 10") << 0 << 10 << tcolor(10, 130, 185);
        QTest::newRow("Ebene 11") << 0 << 11 << tcolor(164, 194, 229);
    }
    void barColours()
    {
        QFETCH(int, tfcolor);
        QFETCH(int, tiefe);
        QFETCH(int, farbe);
        TTermin t;
        t.TFcolor = tfcolor;
        t.MTTiefe = tiefe;
        QCOMPARE(get_D_MT_Color(t), farbe);
    }

    void fontPixelHeightSameOnEveryScreen_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixel");
        QTest::newRow("96") << 96 << 13;   // 10 pt
        QTest::newRow("120") << 120 << 13; // 8 pt at 120 dpi
        QTest::newRow("144") << 144 << 14; // 7 pt at 144 dpi (rounding of the point size)
    }
    // The point size is scaled by 96 / dpi before the pixel size is derived from it. At 144 dpi,
    // 10 × 96 / 144 = 6.67 rounds to 7 pt, and 7 × 144 / 72 = 14 pixels, one more than on the
    // other two screens.
    void fontPixelHeightSameOnEveryScreen()
    {
        QFETCH(int, dpi);
        QFETCH(int, pixel);
        TFont2 f;
        f.size = 10;
        f.name = QStringLiteral("DejaVu Sans");
        f.bold = true;
        f.underlined = true;
        const QFont font = schriftFuer(f, dpi);
        QCOMPARE(font.pixelSize(), pixel);
        // Bold and underline carry over from TFont2; italic stays off because it was never set.
        QVERIFY(font.bold());
        QVERIFY(!font.italic());
        QVERIFY(font.underline());
        QCOMPARE(font.families().first(), QStringLiteral("DejaVu Sans"));
    }

    void greyOfColour()
    {
        // In grey mode (200, 100, 0) becomes 100 in each channel, which here is the mean of the
        // three channels. Without grey mode the colour is unchanged.
        QCOMPARE(Farbe(tcolor(200, 100, 0), true), tcolor(100, 100, 100));
        QCOMPARE(Farbe(tcolor(200, 100, 0), false), tcolor(200, 100, 0));
    }
};

QTEST_MAIN(TestDesigns)
#include "TestDesigns.moc"
