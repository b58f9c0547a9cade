// The root window setter of plain X11 sessions: the BMP files it reads, and, on the
// private X server of scripts/test.sh (TIRSANEL_TEST_DISPLAY, never the display of the
// person running the tests), what the server shows afterwards.
#include "platform/X11Wurzel.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

using namespace tirsanel;

namespace {

// A BMP as Qt and other writers produce it: 24 bits bottom-up, or 32 bits top-down,
// with or without bit fields.
QByteArray bmp(int breite, int hoehe, int bits, bool vonOben, const QList<quint32>& pixel,
               quint32 kompression = 0)
{
    // The row length in bytes is rounded up to a multiple of 4: 3 pixels at 24 bits give (72 + 31)
    // / 32 * 4 = 12 bytes, 9 of colour and 3 of padding, while at 32 bits they give exactly 12.
    const int zeile = (breite * bits + 31) / 32 * 4;
    // Compression 3 (bit fields) adds three 4-byte masks after the 40-byte info header, so pixel
    // data starts at 14 + 52.
    const int kopf = kompression == 3 ? 40 + 12 : 40;
    // A zero-filled buffer leaves row padding, the fourth byte of 32-bit pixels and unset header
    // fields at 0.
    QByteArray b(14 + kopf + zeile * hoehe, '\0');
    auto setze32 = [&b](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    auto setze16 = [&b](int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    // Offset 2 holds the file size, 10 the start of pixel data, 14 the info header size, 18 the
    // width and 22 the height.
    setze32(2, quint32(b.size()));
    setze32(10, quint32(14 + kopf));
    setze32(14, 40);
    setze32(18, quint32(breite));
    // A negative height marks top-down rows, e.g. -2 for a 2-row picture with vonOben.
    setze32(22, quint32(vonOben ? -hoehe : hoehe));
    setze16(26, 1);
    setze16(28, quint16(bits));
    setze32(30, kompression);
    if (kompression == 3) {
        // The red, green and blue masks go right after the 40-byte info header that starts at
        // offset 14.
        setze32(54, 0x00ff0000);
        setze32(58, 0x0000ff00);
        setze32(62, 0x000000ff);
    }
    for (int y = 0; y < hoehe; ++y) {
        // Picture row y goes to file row y when top-down and to hoehe - 1 - y otherwise, so the
        // first listed row always ends up at the top.
        char* z = b.data() + 14 + kopf + (vonOben ? y : hoehe - 1 - y) * zeile;
        for (int x = 0; x < breite; ++x, z += bits / 8) {
            const quint32 p = pixel.at(y * breite + x);
            // Bytes are stored blue, green, red from low to high; at 32 bits the fourth byte stays
            // 0.
            z[0] = char(p & 0xff);
            z[1] = char(p >> 8 & 0xff);
            z[2] = char(p >> 16 & 0xff);
        }
    }
    return b;
}

// Reads the 4-byte little-endian pixels of a Bild and drops the top byte, which einfarbig fills
// with 0xff, so comparisons see only 0xRRGGBB.
QList<quint32> pixelVon(const X11Wurzel::Bild& bild)
{
    QList<quint32> p;
    for (qsizetype i = 0; i < bild.pixel.size(); i += 4)
        p << (qFromLittleEndian<quint32>(bild.pixel.constData() + i) & 0xffffff);
    return p;
}

// Builds a one-colour Bild in the same 4-byte little-endian layout that pixelVon reads, with the
// top byte set.
X11Wurzel::Bild einfarbig(quint32 farbe, int breite = 8, int hoehe = 6)
{
    X11Wurzel::Bild b;
    b.breite = breite;
    b.hoehe = hoehe;
    b.pixel.resize(breite * hoehe * 4);
    for (int i = 0; i < breite * hoehe; ++i)
        qToLittleEndian(farbe | 0xff000000u, b.pixel.data() + i * 4);
    return b;
}

// A minimal xcb client for checks on the server. s stays null when the connection fails, which
// setztDieWurzel tests before use.
struct X
{
    xcb_connection_t* c = nullptr;
    xcb_screen_t* s = nullptr;
    X()
    {
        int nummer = 0;
        // A null display name makes xcb_connect read DISPLAY, which setztDieWurzel points at the
        // private server just before.
        c = xcb_connect(nullptr, &nummer);
        if (xcb_connection_has_error(c))
            return;
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // The roots iterator starts at screen 0; stepping nummer times reaches the screen that
        // xcb_connect reported.
        for (int i = 0; i < nummer; ++i)
            xcb_screen_next(&it);
        s = it.data;
    }
    ~X() { xcb_disconnect(c); }

    // Returns the pixmap id stored in a root-window property of type PIXMAP, or XCB_NONE when the
    // atom or a 4-byte value is missing. The atom is interned with only_if_exists set, so the
    // lookup creates no atom.
    xcb_pixmap_t wurzelBild(const char* name) const
    {
        xcb_intern_atom_reply_t* a =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr);
        xcb_pixmap_t p = XCB_NONE;
        if (a && a->atom != XCB_NONE) {
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, s->root, a->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr);
            if (r && xcb_get_property_value_length(r) == 4)
                p = *static_cast<xcb_pixmap_t*>(xcb_get_property_value(r));
            // xcb replies are malloc'ed and freed with free, and free does nothing on null, so
            // both paths may reach it.
            std::free(r);
        }
        std::free(a);
        return p;
    }

    // The pixel at (x, y) of a pixmap; -1 when the pixmap is gone.
    qint64 pixel(xcb_pixmap_t p, int x, int y) const
    {
        xcb_generic_error_t* e = nullptr;
        xcb_get_image_reply_t* r = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, p, int16_t(x), int16_t(y), 1, 1, 0xffffffff), &e);
        qint64 wert = -1;
        if (r && xcb_get_image_data_length(r) >= 4)
            wert = qFromLittleEndian<quint32>(xcb_get_image_data(r)) & 0xffffff;
        std::free(r);
        std::free(e);
        return wert;
    }
};

} // namespace

class TestX11Wurzel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bmpLesen_data()
    {
        QTest::addColumn<QByteArray>("datei");
        QTest::addColumn<bool>("gelesen");
        const QList<quint32> p{0xff0000, 0x00ff00, 0x0000ff, 0x123456, 0xabcdef, 0x000001};
        // The 3x2 picture covers both row orders and the padded 24-bit row traced in bmp.
        QTest::newRow("24 bits, bottom-up, padded rows") << bmp(3, 2, 24, false, p) << true;
        QTest::newRow("32 bits, top-down") << bmp(3, 2, 32, true, p) << true;
        QTest::newRow("32 bits, bit fields") << bmp(3, 2, 32, false, p, 3) << true;
        // chopped(1) removes the last data byte, so the file is shorter than its header declares.
        QTest::newRow("cut short") << bmp(3, 2, 24, false, p).chopped(1) << false;
        // Writes 8 into the low byte of the bits-per-pixel field at offset 28; only the depth
        // changes, the data stays as for 24 bits.
        QTest::newRow("8 bits") << bmp(3, 2, 24, false, p).replace(28, 1, "\x08", 1) << false;
        // Compression 1 is written at offset 30 while the data stays uncompressed, so the refusal
        // comes from the header alone.
        QTest::newRow("compressed") << bmp(3, 2, 24, false, p, 1) << false;
        QTest::newRow("no BMP") << QByteArray("\x89PNG\r\n\x1a\n").repeated(10) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void bmpLesen()
    {
        QFETCH(QByteArray, datei);
        QFETCH(bool, gelesen);
        const X11Wurzel::Bild bild = X11Wurzel::bmpLesen(datei);
        QCOMPARE(bild.gueltig(), gelesen);
        // Only readable files are checked further: the first listed pixel must come out top-left
        // whatever row order the file used.
        if (gelesen) {
            QCOMPARE(QSize(bild.breite, bild.hoehe), QSize(3, 2));
            QCOMPARE(pixelVon(bild),
                     (QList<quint32>{0xff0000, 0x00ff00, 0x0000ff, 0x123456, 0xabcdef, 0x000001}));
        }
    }

    // Smooth, not blocky: between two pixels the enlarged picture runs from one colour to
    // the other; the edges keep their own.
    void skaliert()
    {
        X11Wurzel::Bild b = X11Wurzel::bmpLesen(bmp(2, 1, 24, false, {0x102030, 0x506070}));
        const QList<quint32> zeile{0x102030, 0x203040, 0x405060, 0x506070};
        // From 2x1 to 4x2, the inner pixels lie a quarter and three quarters of the way between
        // the two colours per channel (0x10, 0x20, 0x40, 0x50 for red), and both rows are equal.
        QCOMPARE(pixelVon(X11Wurzel::skaliert(b, QSize(4, 2))), zeile + zeile);
        // Halved, a fine pattern becomes its grey, not one of its colours.
        X11Wurzel::Bild muster =
            X11Wurzel::bmpLesen(bmp(4, 1, 24, false, {0x000000, 0xffffff, 0x000000, 0xffffff}));
        // Each output pixel averages one black and one white: 127.5 per channel comes out as 0x80.
        QCOMPARE(pixelVon(X11Wurzel::skaliert(muster, QSize(2, 1))), (QList<quint32>{0x808080, 0x808080}));
    }

    // The picture fills the root window, is announced in both properties, and the
    // picture set before is freed in the server rather than kept for ever.
    void setztDieWurzel()
    {
        const QByteArray privat = qgetenv("TIRSANEL_TEST_DISPLAY");
        if (privat.isEmpty())
            QSKIP("no private X server (scripts/test.sh starts one as TIRSANEL_TEST_DISPLAY)");
        // DISPLAY stays set for the rest of the process, so both X and X11Wurzel talk to the
        // private server.
        qputenv("DISPLAY", privat);
        X x;
        QVERIFY2(x.s, "no answer from the X server of TIRSANEL_TEST_DISPLAY");
        QString fehler;
        QCOMPARE(X11Wurzel::setzen(einfarbig(0xc00000), &fehler), X11Wurzel::Ergebnis::Gesetzt);
        // Both properties must name the same new pixmap, and opposite corners must carry the
        // colour, so the picture spans the whole screen.
        const xcb_pixmap_t rot = x.wurzelBild("_XROOTPMAP_ID");
        QVERIFY(rot != XCB_NONE);
        QCOMPARE(x.wurzelBild("ESETROOT_PMAP_ID"), rot);
        QCOMPARE(x.pixel(rot, 0, 0), qint64(0xc00000));
        QCOMPARE(x.pixel(rot, x.s->width_in_pixels - 1, x.s->height_in_pixels - 1), qint64(0xc00000));

        QTemporaryDir dir;
        const QString datei = dir.filePath(QStringLiteral("hgdesktop.bmp"));
        QFile f(datei);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bmp(2, 1, 24, false, {0x0000a0, 0x00a000}));
        f.close();
        QCOMPARE(X11Wurzel::dateiSetzen(datei, &fehler), X11Wurzel::Ergebnis::Gesetzt);
        const xcb_pixmap_t neu = x.wurzelBild("_XROOTPMAP_ID");
        // A second setting must make a new pixmap. The 2x1 file stretched to screen width keeps
        // its left colour at the left edge and its right colour at the right edge. The old pixmap
        // reads -1 because the server no longer has it.
        QVERIFY(neu != rot);
        QCOMPARE(x.pixel(neu, 0, 0), qint64(0x0000a0));
        QCOMPARE(x.pixel(neu, x.s->width_in_pixels - 1, 0), qint64(0x00a000));
        QCOMPARE(x.pixel(rot, 0, 0), qint64(-1));
    }

    void ohneLesbaresBildNichts()
    {
        QString fehler;
        // A missing file and an empty Bild both end as NichtMoeglich instead of Gesetzt.
        QCOMPARE(X11Wurzel::dateiSetzen(QStringLiteral("/nicht/da.bmp"), &fehler),
                 X11Wurzel::Ergebnis::NichtMoeglich);
        QCOMPARE(X11Wurzel::setzen(X11Wurzel::Bild(), &fehler), X11Wurzel::Ergebnis::NichtMoeglich);
    }
};

QTEST_GUILESS_MAIN(TestX11Wurzel)
#include "TestX11Wurzel.moc"
