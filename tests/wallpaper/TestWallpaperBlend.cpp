/*
 * Checks WallpaperBlend::mischen, which mixes a picture that has the calendar pasted in back onto
 * the template, inside a rectangle. The mix is weighted by alpha and by optional fades along x and
 * y. Each case blends the 6 × 4 pair from Bilder over the 4 × 4 rectangle from parameter and
 * compares one pixel. The last case checks that a rectangle reaching past the edges stays inside
 * the picture.
 */
#include "wallpaper/WallpaperBlend.h"

#include <QTest>

using namespace tirsanel;

namespace {

// A 6 × 4 template of one colour with a 4 × 4 calendar of another pasted at (1, 0).
struct Bilder
{
    QImage vorlage{6, 4, QImage::Format_RGB32};
    QImage mitKalender;
    Bilder()
    {
        vorlage.fill(qRgb(0, 0, 0));
        mitKalender = vorlage.copy();
        for (int y = 0; y < 4; ++y)
            for (int x = 1; x < 5; ++x)
                mitKalender.setPixel(x, y, qRgb(200, 100, 50));
    }
};

// The rectangle covers exactly the pasted calendar. alpha acts as a percentage, with 100 showing
// the calendar fully.
BlendParameter parameter(int alpha, bool vx, bool vy)
{
    BlendParameter p;
    p.position = QPoint(1, 0);
    p.breite = 4;
    p.hoehe = 4;
    p.alpha = alpha;
    p.verlaufX = vx;
    p.verlaufY = vy;
    return p;
}

} // namespace

class TestWallpaperBlend : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void mischt_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("vx");
        QTest::addColumn<bool>("vy");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QRgb>("erwartet");
        QTest::newRow("alpha 100 without fades shows the calendar")
            << 100 << false << false << QPoint(4, 3) << qRgb(200, 100, 50);
        // 200 * 50 / 100 = 100, then 100 → 50 and 50 → 25, with the template's 0 adding nothing.
        QTest::newRow("alpha 50: half of each byte, rounded down")
            << 50 << false << false << QPoint(2, 1) << qRgb(100, 50, 25);
        QTest::newRow("y fade: first row at alpha")
            << 80 << false << true << QPoint(1, 0) << qRgb(160, 80, 40);
        // The fade rows agree with a factor of (4 − i) / 4 at offset i. The last row keeps a
        // quarter: 50 / 4 = 12.5, rounded down to 12.
        QTest::newRow("y fade: last row a quarter")
            << 100 << false << true << QPoint(1, 3) << qRgb(50, 25, 12);
        QTest::newRow("x fade: first column opaque")
            << 100 << true << false << QPoint(1, 2) << qRgb(200, 100, 50);
        QTest::newRow("x fade: last column a quarter")
            << 100 << true << false << QPoint(4, 2) << qRgb(50, 25, 12);
        // At offset 2 in both directions each fade gives a half, together a quarter.
        QTest::newRow("both fades multiply") << 100 << true << true << QPoint(3, 2) << qRgb(50, 25, 12);
        QTest::newRow("outside the calendar the template stays")
            << 100 << true << true << QPoint(5, 1) << qRgb(0, 0, 0);
    }
    void mischt()
    {
        QFETCH(int, alpha);
        QFETCH(bool, vx);
        QFETCH(bool, vy);
        QFETCH(QPoint, pixel);
        QFETCH(QRgb, erwartet);
        const Bilder b;
        const QImage r = WallpaperBlend::mischen(b.mitKalender, b.vorlage, parameter(alpha, vx, vy));
        QCOMPARE(r.size(), b.vorlage.size());
        // Only the colour bytes are compared; the top byte is masked off.
        QCOMPARE(r.pixel(pixel) & 0xffffff, erwartet & 0xffffff);
    }

    // A calendar partly off screen must not be read or written outside the picture.
    void kalenderUeberDenRand()
    {
        const Bilder b;
        BlendParameter p = parameter(100, true, true);
        p.position = QPoint(-3, -2);
        p.breite = 20;
        p.hoehe = 20;
        const QImage r = WallpaperBlend::mischen(b.mitKalender, b.vorlage, p);
        QCOMPARE(r.size(), b.vorlage.size());
        // The part of the calendar inside the picture is still blended, so its red is above the
        // template's 0.
        QVERIFY(qRed(r.pixel(1, 0)) > 0);
    }
};

QTEST_MAIN(TestWallpaperBlend)
#include "TestWallpaperBlend.moc"
