/*
 * Reads uncompressed BMP files into 32-bit pixel pictures, stretches them bilinearly, and on
 * builds with XCB makes the result the X root window's background. dateiSetzen feeds a file
 * through bmpLesen into setzen. setzen scales the picture to the screen with skaliert, uploads it
 * into a server-side pixmap in chunks and checks for server errors; only then does it switch the
 * root window and its two properties to that pixmap. The connection's close-down mode is set to
 * retain its resources, so the pixmap outlives this process, and a later run frees an earlier one
 * it recognises. Without XCB, setzen answers NichtMoeglich.
 */
#include "platform/X11Wurzel.h"

#include <QFile>
#include <QList>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#ifdef TIRSANEL_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace tirsanel::X11Wurzel {

namespace {

// Larger pictures are no wallpaper: 16384 x 16384 pixels hold 1 GB.
constexpr qint64 kMaxPixel = qint64(16384) * 16384;

// Callers check the buffer size first; these helpers read without bounds checks, at any alignment.
quint32 le32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

} // namespace

Bild bmpLesen(const QByteArray& bytes)
{
    Bild bild;
    // 54 bytes are the 14-byte file header plus the 40-byte info header whose fields are read
    // below.
    if (bytes.size() < 54 || !bytes.startsWith("BM"))
        return bild;
    // BMP header offsets: 10 is the start of the pixel data, 14 the info header's size, 18 and 22
    // width and height, 26 the planes, 28 bits per pixel and 30 the compression.
    const quint32 daten = le32(bytes, 10);
    const quint32 kopf = le32(bytes, 14);
    const qint32 breite = qint32(le32(bytes, 18));
    const qint32 hoeheRoh = qint32(le32(bytes, 22));
    const quint16 bits = le16(bytes, 28);
    const quint32 kompression = le32(bytes, 30);
    // A header shorter than 40 bytes has another layout and is refused. The planes must be 1. A
    // negative height means rows from the top; zero is refused.
    if (kopf < 40 || le16(bytes, 26) != 1 || (bits != 24 && bits != 32) || breite <= 0 || hoeheRoh == 0 ||
        hoeheRoh == std::numeric_limits<qint32>::min())
        return bild;
    // Bit fields are taken only in the usual order, which is that of 32-bit BI_RGB.
    if (kompression == 3) {
        // Compression 3 is accepted only with 32 bits and the masks red 0x00ff0000, green
        // 0x0000ff00, blue 0x000000ff. These read exactly like plain 32-bit pixels, so the same
        // loop serves both.
        if (bits != 32 || bytes.size() < 66 || le32(bytes, 54) != 0x00ff0000 ||
            le32(bytes, 58) != 0x0000ff00 || le32(bytes, 62) != 0x000000ff)
            return bild;
    } else if (kompression != 0) {
        // Any other nonzero compression gives an invalid Bild.
        return bild;
    }
    const bool vonOben = hoeheRoh < 0;
    const qint64 hoehe = vonOben ? -qint64(hoeheRoh) : qint64(hoeheRoh);
    // The product is taken in 64 bits, so a huge width times height cannot overflow before the
    // limit check.
    if (qint64(breite) * hoehe > kMaxPixel)
        return bild;
    // Rows are padded to whole 4-byte words: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes, 9 of pixels and 3 of padding.
    const qint64 zeile = (qint64(breite) * bits + 31) / 32 * 4;
    // The last row, padding included, must lie inside the file; otherwise the reads below would
    // run past the buffer.
    if (qint64(daten) + zeile * hoehe > bytes.size())
        return bild;

    bild.breite = breite;
    bild.hoehe = int(hoehe);
    // The buffer is sized to what gueltig() accepts: breite * hoehe pixels of 4 bytes.
    bild.pixel.resize(qsizetype(breite) * hoehe * 4);
    auto* ziel = reinterpret_cast<quint32*>(bild.pixel.data());
    const auto* quelle = reinterpret_cast<const uchar*>(bytes.constData()) + daten;
    const int schritt = bits / 8;
    for (qint64 y = 0; y < hoehe; ++y) {
        // A file with a positive height stores its bottom row first, so output row y reads file
        // row hoehe - 1 - y.
        const uchar* z = quelle + (vonOben ? y : hoehe - 1 - y) * zeile;
        // BMP stores blue, green, red. Each pixel becomes an opaque 0xFFRRGGBB, and the fourth
        // byte of 32-bit input is dropped.
        for (int x = 0; x < breite; ++x, z += schritt)
            *ziel++ = 0xff000000u | quint32(z[2]) << 16 | quint32(z[1]) << 8 | z[0];
    }
    return bild;
}

namespace {

// One channel after another of four neighbouring pixels, weighted by fx and fy (0 ... 256).
quint32 mischen(quint32 a, quint32 b, quint32 c, quint32 d, int fx, int fy)
{
    // All four channels, alpha included, are mixed the same way; fx = fy = 0 gives a exactly,
    // because (v * 65536 + 32768) >> 16 is v.
    quint32 out = 0;
    for (int schub = 0; schub < 32; schub += 8) {
        auto k = [schub](quint32 p) { return int((p >> schub) & 0xff); };
        const int oben = k(a) * (256 - fx) + k(b) * fx;
        const int unten = k(c) * (256 - fx) + k(d) * fx;
        // Both weights are out of 256, so the sum is 65536 times too large; adding half of that
        // before the shift rounds to the nearest value.
        out |= quint32((oben * (256 - fy) + unten * fy + (1 << 15)) >> 16) << schub;
    }
    return out;
}

// Where a target pixel's centre falls in the source, in 1/256 of a pixel, within it.
qint64 quellPosition(int ziel, int zielGroesse, int quellGroesse)
{
    // The centre (ziel + 0.5) * quellGroesse / zielGroesse, minus half a pixel, indexes source
    // pixel centres. Halving 4 source pixels to 2, target 0 gives 1024 / 4 - 128 = 128, halfway
    // between source pixels 0 and 1.
    const qint64 p = ((2 * qint64(ziel) + 1) * quellGroesse * 256) / (2 * qint64(zielGroesse)) - 128;
    // When enlarging, edge centres fall outside the source (2 to 4 gives -64 for target 0); the
    // clamp keeps x0 and y0 valid indices.
    return std::clamp<qint64>(p, 0, qint64(quellGroesse - 1) * 256);
}

} // namespace

// Bilinear: a template of another size must come out neither blocky nor with lines lost.
Bild skaliert(const Bild& bild, QSize ziel)
{
    // An invalid picture, an empty target or the same size comes back unchanged.
    if (!bild.gueltig() || ziel.isEmpty() || ziel == QSize(bild.breite, bild.hoehe))
        return bild;
    Bild neu;
    neu.breite = ziel.width();
    neu.hoehe = ziel.height();
    neu.pixel.resize(qsizetype(neu.breite) * neu.hoehe * 4);
    const auto* quelle = reinterpret_cast<const quint32*>(bild.pixel.constData());
    auto* z = reinterpret_cast<quint32*>(neu.pixel.data());
    // Column positions are the same for every row, so they are computed once.
    QList<qint64> spalten(neu.breite);
    for (int x = 0; x < neu.breite; ++x)
        spalten[x] = quellPosition(x, neu.breite, bild.breite);
    for (int y = 0; y < neu.hoehe; ++y) {
        const qint64 py = quellPosition(y, neu.hoehe, bild.hoehe);
        const int y0 = int(py >> 8);
        // At the last row or column the neighbour is the pixel itself; the clamped position makes
        // the fraction there 0.
        const int y1 = std::min(y0 + 1, bild.hoehe - 1);
        const quint32* oben = quelle + qsizetype(y0) * bild.breite;
        const quint32* unten = quelle + qsizetype(y1) * bild.breite;
        for (int x = 0; x < neu.breite; ++x) {
            const int x0 = int(spalten[x] >> 8);
            const int x1 = std::min(x0 + 1, bild.breite - 1);
            *z++ = mischen(oben[x0], oben[x1], unten[x0], unten[x1], int(spalten[x] & 0xff), int(py & 0xff));
        }
    }
    return neu;
}

#ifdef TIRSANEL_HAVE_XCB

namespace {

// xcb replies are allocated with malloc and must be released with free; Antwort does this when it
// leaves scope.
struct FreiGeben
{
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Antwort = std::unique_ptr<T, FreiGeben>;

// Disconnects on every return path. xcb_connect returns a connection object even when it fails, so
// that object is released too.
struct Verbindung
{
    xcb_connection_t* c = nullptr;
    ~Verbindung()
    {
        if (c)
            xcb_disconnect(c);
    }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // only_if_exists is 0, so the server creates the atom if it does not exist yet; a failed
    // request gives XCB_ATOM_NONE.
    const Antwort<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_pixmap_t pixmapIn(xcb_connection_t* c, xcb_window_t wurzel, xcb_atom_t eigenschaft)
{
    // Asks for one 32-bit item of type PIXMAP; a missing property, another type or another length
    // all count as no pixmap.
    const Antwort<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, wurzel, eigenschaft, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!r || r->type != XCB_ATOM_PIXMAP || r->format != 32 || xcb_get_property_value_length(r.get()) != 4)
        return XCB_NONE;
    xcb_pixmap_t p;
    std::memcpy(&p, xcb_get_property_value(r.get()), sizeof p);
    return p;
}

// A round trip, then the first error the server sent meanwhile; empty when none.
QString ersterFehler(xcb_connection_t* c)
{
    // The reply to this request comes only after the server has handled every earlier request, so
    // any error those requests caused is queued by then.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QString text;
    // Drains every queued event. A response_type of 0 marks an error, and only the first error is
    // reported, by its error code and major opcode.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        if (e->response_type == 0 && text.isEmpty()) {
            const auto* f = reinterpret_cast<xcb_generic_error_t*>(e);
            text = QStringLiteral("X-Fehler %1 bei Anfrage %2").arg(f->error_code).arg(f->major_code);
        }
        std::free(e);
    }
    // A broken connection yields no error events, so it is checked separately.
    if (text.isEmpty() && xcb_connection_has_error(c))
        text = QStringLiteral("die Verbindung zum X-Server ist abgebrochen");
    return text;
}

// Pixels of 32 bits in the order 0x00RRGGBB are what the screen takes as they are.
bool passendesFormat(const xcb_setup_t* setup, const xcb_screen_t* s)
{
    // The picture is sent without conversion, so the root depth must use 32 bits per pixel and the
    // root visual must have the masks of 0x00RRGGBB.
    bool bits32 = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        bits32 = bits32 || (it.data->depth == s->root_depth && it.data->bits_per_pixel == 32);
    if (!bits32)
        return false;
    for (auto d = xcb_screen_allowed_depths_iterator(s); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == s->root_visual)
                return v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                       v.data->blue_mask == 0xff;
        }
    }
    return false;
}

} // namespace

Ergebnis setzen(const Bild& bild, QString* fehler)
{
    if (!bild.gueltig())
        return Ergebnis::NichtMoeglich;
    int nummer = 0;
    // A null display name means $DISPLAY; nummer receives the screen number that it names.
    Verbindung v{xcb_connect(nullptr, &nummer)};
    xcb_connection_t* c = v.c;
    if (xcb_connection_has_error(c))
        return Ergebnis::NichtMoeglich;
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto it = xcb_setup_roots_iterator(setup);
    // Steps to that screen; with too few screens it.rem ends at 0 and the call returns
    // NichtMoeglich.
    for (int i = 0; i < nummer && it.rem; ++i)
        xcb_screen_next(&it);
    const xcb_screen_t* s = it.data;
    if (!it.rem || !s || !passendesFormat(setup, s))
        return Ergebnis::NichtMoeglich;

    // The picture is stretched to the whole screen; its aspect ratio is not kept.
    Bild b = skaliert(bild, QSize(s->width_in_pixels, s->height_in_pixels));
    // For a server that wants the most significant byte first, each pixel integer is written
    // big-endian.
    if (setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST) {
        auto* p = reinterpret_cast<quint32*>(b.pixel.data());
        for (qsizetype i = 0; i < b.pixel.size() / 4; ++i)
            p[i] = qToBigEndian(p[i]);
    }

    // The picture goes into a pixmap first; only when the server took it does the root
    // window change.
    const xcb_pixmap_t neu = xcb_generate_id(c);
    // The uint16 casts fit, because the picture now has the screen's size, which X reports in 16
    // bits.
    xcb_create_pixmap(c, s->root_depth, neu, s->root, uint16_t(b.breite), uint16_t(b.hoehe));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, neu, 0, nullptr);
    const qint64 zeilenBytes = qint64(b.breite) * 4;
    // The maximum request length is given in 4-byte units, 64 bytes are left for the request
    // header, and 1 MiB is the cap. At width 1920 a row has 7680 bytes, so 1048576 / 7680 gives
    // 136 rows per request.
    const qint64 maxBytes = qMin<qint64>(qint64(xcb_get_maximum_request_length(c)) * 4 - 64, 1 << 20);
    // Never fewer than one row per request.
    const int zeilenJeStueck = int(qMax<qint64>(1, maxBytes / zeilenBytes));
    for (int y = 0; y < b.hoehe; y += zeilenJeStueck) {
        const int n = qMin(zeilenJeStueck, b.hoehe - y);
        // Each request places n rows at y; the data pointer advances by whole rows.
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, neu, gc, uint16_t(b.breite), uint16_t(n), 0, int16_t(y),
                      0, s->root_depth, uint32_t(n * zeilenBytes),
                      reinterpret_cast<const uint8_t*>(b.pixel.constData()) + y * zeilenBytes);
    }
    // The GC is needed only for the upload; the errors of all upload requests are collected next,
    // in one round trip.
    xcb_free_gc(c, gc);
    // After a failed upload the root window is still untouched. The pixmap goes when the
    // connection closes, because the close-down mode is still the default.
    if (const QString f = ersterFehler(c); !f.isEmpty()) {
        if (fehler)
            *fehler = f;
        return Ergebnis::Fehler;
    }

    const xcb_atom_t xroot = atom(c, "_XROOTPMAP_ID");
    const xcb_atom_t esetroot = atom(c, "ESETROOT_PMAP_ID");
    // The old pixmap counts as an earlier setter's own only when both properties name it.
    const xcb_pixmap_t alt = pixmapIn(c, s->root, xroot);
    const bool altVonSetzer = alt != XCB_NONE && alt == pixmapIn(c, s->root, esetroot);
    xcb_change_window_attributes(c, s->root, XCB_CW_BACK_PIXMAP, &neu);
    // Width and height 0 reach to the window's edges, so the whole root is redrawn with the new
    // background.
    xcb_clear_area(c, 0, s->root, 0, 0, 0, 0);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->root, xroot, XCB_ATOM_PIXMAP, 32, 1, &neu);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->root, esetroot, XCB_ATOM_PIXMAP, 32, 1, &neu);
    // A picture of an earlier setter that marked it as its own (both properties) was
    // kept alive in the server by that setter's closed connection; it goes now.
    if (altVonSetzer && alt != neu)
        xcb_kill_client(c, alt);
    // Keeps this connection's resources, the new pixmap among them, after the destructor
    // disconnects; a later run can free them with xcb_kill_client as above.
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    if (const QString f = ersterFehler(c); !f.isEmpty()) {
        // If the changes failed, the resources are destroyed with the connection again, so nothing
        // stays behind in the server.
        xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_DESTROY_ALL);
        if (fehler)
            *fehler = f;
        return Ergebnis::Fehler;
    }
    return Ergebnis::Gesetzt;
}

#else

Ergebnis setzen(const Bild&, QString*)
{
    return Ergebnis::NichtMoeglich;
}

#endif

Ergebnis dateiSetzen(const QString& datei, QString* fehler)
{
    QFile f(datei);
    // The cap is the largest pixel count bmpLesen accepts, at 4 bytes each, plus room for headers,
    // so a huge file is never read into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxPixel * 4 + 4096)
        return Ergebnis::NichtMoeglich;
    // An unsupported file gives an invalid Bild, which setzen answers with NichtMoeglich.
    return setzen(bmpLesen(f.readAll()), fehler);
}

} // namespace tirsanel::X11Wurzel
