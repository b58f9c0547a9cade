/*
 * Tests WallpaperTemplate, which keeps a screen-sized template picture for the wallpaper and a
 * preview of fixed size. Pictures are made in temporary folders for a 64 × 48 screen. The tests
 * check that anlegen takes the desktop's picture or falls back to its own template with exactly
 * one message. They also check that an existing template is resized only when its size is wrong,
 * and that vorlageAendern leaves the template's bytes as they were when the new file cannot be
 * read.
 */
#include "wallpaper/WallpaperTemplate.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

namespace {

// Screen size given to every call, so each template must come out 64 × 48.
const QSize kBildschirm(64, 48);

// Passes the folder as a path ending in '/'.
QString ordner(const QTemporaryDir& d)
{
    return d.path() + QLatin1Char('/');
}

// Writes a picture filled with one colour, in the format its extension names. The upper-cased
// suffix picks the format, with JPG written as JPEG, so "bild.JPG" becomes a JPEG file.
QString bildAnlegen(const QTemporaryDir& d, const QString& name, const QSize& groesse = QSize(32, 24))
{
    QImage bild(groesse, QImage::Format_RGB32);
    bild.fill(qRgb(10, 200, 30));
    const QString pfad = d.filePath(name);
    const QByteArray format = QFileInfo(name).suffix().toUpper().toLatin1();
    bild.save(pfad, format == "JPG" ? "JPEG" : format.constData());
    return pfad;
}

} // namespace

class TestWallpaperTemplate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The desktop's picture is taken whatever picture format it has, in any case of
    // its extension; anything else gives the blue template.
    void ausDemDesktop_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addColumn<bool>("uebernommen");
        QTest::newRow("bmp") << "bild.bmp" << true;
        QTest::newRow("JPG upper case") << "bild.JPG" << true;
        QTest::newRow("png") << "bild.png" << true;
        QTest::newRow("no picture extension") << "bild.txt" << false;
        QTest::newRow("missing file") << "fehlt.jpg" << false;
        QTest::newRow("no wallpaper") << "" << false;
    }
    void ausDemDesktop()
    {
        QFETCH(QString, datei);
        QFETCH(bool, uebernommen);
        QTemporaryDir quelle;
        QTemporaryDir daten;
        QString pfad;
        // Four kinds of source: a text file, a real picture, a name with no file behind it
        // ("fehlt…"), or an empty path for no wallpaper.
        if (!datei.isEmpty() && !datei.startsWith(QLatin1String("fehlt"))) {
            if (datei.endsWith(QLatin1String(".txt"))) {
                pfad = quelle.filePath(datei);
                QFile f(pfad);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("kein Bild");
            } else {
                pfad = bildAnlegen(quelle, datei);
            }
        } else if (!datei.isEmpty()) {
            pfad = quelle.filePath(datei);
        }
        WallpaperTemplate v(ordner(daten));
        QString eigenes;
        const Result angelegt = v.anlegen(pfad, kBildschirm, &eigenes);
        // anlegen succeeds in every row; a source it cannot use only changes the message and the
        // picture.
        QVERIFY(angelegt);
        const QImage hg(v.vorlagenPfad());
        QCOMPARE(hg.size(), kBildschirm);
        QCOMPARE(QImage(v.vorschauPfad()).size(), WallpaperTemplate::kVorschauGroesse);
        // eigenes gets the source path only when the picture was taken, and stays empty otherwise.
        QCOMPARE(eigenes, uebernommen ? pfad : QString());
        const QRgb erwartet = uebernommen ? qRgb(10, 200, 30) : qRgb(0, 77, 152);
        // Only green is compared, within 8, so the slight changes of the JPEG row still match. The
        // green of 200 for the source and 77 for the fallback are far apart.
        QVERIFY2(qAbs(qGreen(hg.pixel(5, 5)) - qGreen(erwartet)) < 8,
                 qPrintable(QString::number(hg.pixel(5, 5), 16)));
        const QStringList meldungen = angelegt.texts();
        QCOMPARE(meldungen.size(), 1);
        QVERIFY(meldungen.first().startsWith(uebernommen ? QStringLiteral("Als Vorlage")
                                                         : QStringLiteral("Hinweis:")));
    }

    void resize()
    {
        QTemporaryDir daten;
        WallpaperTemplate v(ordner(daten));
        // There is no hg.bmp in the folder yet, so there is nothing to resize.
        QVERIFY(!v.GgfResizeVorhandenesHGBild(kBildschirm));
        bildAnlegen(daten, QStringLiteral("hg.bmp"), QSize(10, 10));
        // A 10 × 10 hg.bmp is enlarged to the screen and the call reports true. The next call
        // finds the size right and reports false.
        QVERIFY(v.GgfResizeVorhandenesHGBild(kBildschirm));
        QCOMPARE(QImage(v.vorlagenPfad()).size(), kBildschirm);
        QVERIFY(!v.GgfResizeVorhandenesHGBild(kBildschirm));
    }

    // A file that is no picture leaves the template as it was.
    void vorlageAendern()
    {
        QTemporaryDir daten;
        WallpaperTemplate v(ordner(daten));
        QString fehler;
        // A 7 × 7 picture becomes the template, scaled to the screen size.
        QVERIFY(v.vorlageAendern(bildAnlegen(daten, QStringLiteral("neu.png"), QSize(7, 7)), kBildschirm,
                                 &fehler));
        QCOMPARE(QImage(v.vorlagenPfad()).size(), kBildschirm);
        QFile kaputt(daten.filePath(QStringLiteral("kaputt.jpg")));
        QVERIFY(kaputt.open(QIODevice::WriteOnly));
        kaputt.write("kein JPEG");
        kaputt.close();
        QFile hg(v.vorlagenPfad());
        QVERIFY(hg.open(QIODevice::ReadOnly));
        // Keeps the template's bytes to prove that the failed calls below change nothing.
        const QByteArray alt = hg.readAll();
        hg.close();
        QVERIFY(!v.vorlageAendern(kaputt.fileName(), kBildschirm, &fehler));
        QVERIFY(fehler.contains(QStringLiteral("kein lesbares Bild")));
        // A file that does not exist is refused as well.
        QVERIFY(!v.vorlageAendern(daten.filePath(QStringLiteral("fehlt.jpg")), kBildschirm, &fehler));
        QVERIFY(hg.open(QIODevice::ReadOnly));
        QCOMPARE(hg.readAll(), alt);
    }
};

QTEST_MAIN(TestWallpaperTemplate)
#include "TestWallpaperTemplate.moc"
