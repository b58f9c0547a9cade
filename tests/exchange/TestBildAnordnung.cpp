// The picture of the marked days (size and row places in both arrangements) and the
// arithmetic of the print sheet.
#include "exchange/BildAnordnung.h"

#include <QTest>

using namespace tirsanel;

namespace {

// 28 January to 3 March 2026; Fridays are twice as high.
QList<BildAnordnung::Zeile> ende_januar_bis_maerz()
{
    // Builds one row per day, 28 January to 3 March 2026 inclusive: 35 rows, Fridays 40 high and
    // all others 20.
    QList<BildAnordnung::Zeile> z;
    for (QDate d(2026, 1, 28); d <= QDate(2026, 3, 3); d = d.addDays(1))
        z.append({d, d.dayOfWeek() == Qt::Friday ? 40 : 20});
    return z;
}

} // namespace

// Checks BildAnordnung::berechnen, which turns day rows into a picture size and one rectangle per
// row, and DruckBlatt, which works out preview, printed size and panel places.
class TestBildAnordnung : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sideBySideGivesAColumnPerMonth()
    {
        const QList<BildAnordnung::Zeile> zeilen = ende_januar_bis_maerz();
        // With the third argument true, each month gets its own column 300 wide.
        const BildAnordnung a = BildAnordnung::berechnen(zeilen, 300, true);
        // January: 4 rows (one Friday), February: 28 rows (4 Fridays), March: 3 rows.
        QCOMPARE(a.groesse, QSize(3 * 305, 1 + 24 * 20 + 4 * 40));
        QCOMPARE(a.plaetze.size(), zeilen.size());
        // The first row starts one pixel in from the top and left, and has the full row width and
        // its own height.
        QCOMPARE(a.plaetze[0], QRect(1, 1, 300, 20));
        QCOMPARE(a.plaetze[4].topLeft(), QPoint(306, 1)); // 1 February starts the second column
        // 3 March is in the third column at x 1 + 2 × 305 = 611, below 1 and 2 March (20 each): y
        // = 1 + 40 = 41.
        QCOMPARE(a.plaetze.last(), QRect(611, 41, 300, 20));
    }

    void oneColumnUnderneath()
    {
        const QList<BildAnordnung::Zeile> zeilen = ende_januar_bis_maerz();
        // With false every row sits in one column underneath the one before.
        const BildAnordnung a = BildAnordnung::berechnen(zeilen, 300, false);
        // 30 ordinary rows of 20 and 5 Fridays (30 January and 6, 13, 20, 27 February) of 40, plus
        // the top edge: 801.
        QCOMPARE(a.groesse, QSize(300, 1 + 30 * 20 + 5 * 40));
        // The last row ends on the last pixel line: no edge is added at the bottom.
        QCOMPARE(a.plaetze.last().bottom() + 1, a.groesse.height());
        QCOMPARE(a.plaetze.last().left(), 1);
    }

    // Skipped months still count for the width: the wall calendar keeps its months.
    void gapMonthsKeepTheirWidth()
    {
        // Rows only in January and April; February and March are empty, yet the width counts four
        // columns of 105, and the height is the top edge plus the taller row, 31.
        const BildAnordnung a =
            BildAnordnung::berechnen({{QDate(2026, 1, 5), 20}, {QDate(2026, 4, 5), 30}}, 100, true);
        QCOMPARE(a.groesse, QSize(4 * 105, 31));
        QCOMPARE(a.plaetze[1].topLeft(), QPoint(106, 1));
    }

    void sheetArithmetic_data()
    {
        // Each row gives a picture size, whether the sheet is landscape, the zoom in percent, the
        // expected preview on the sheet, an available print area and the expected printed size.
        QTest::addColumn<QSize>("bild");
        QTest::addColumn<bool>("quer");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("vorschau");
        QTest::addColumn<QSize>("verfuegbar");
        QTest::addColumn<QSize>("gedruckt");
        // 1000 × 500 fits the width of 4000 × 5000 first: 4000 × 2000.
        QTest::newRow("wide, zoom 100, portrait")
            << QSize(1000, 500) << false << 100 << QSize(189, 94) << QSize(4000, 5000) << QSize(4000, 2000);
        // Zoom 50 halves the printed size, to 2000 × 1000.
        QTest::newRow("wide, zoom 50: half the available width")
            << QSize(1000, 500) << false << 50 << QSize(94, 47) << QSize(4000, 5000) << QSize(2000, 1000);
        // Fitted to the width, 1000 × 900 would need 3600 rows in a 3000-high area, so the height
        // decides: 3000 × 1000 / 900 = 3333 wide.
        QTest::newRow("wide but the height does not fit")
            << QSize(1000, 900) << true << 100 << QSize(210, 189) << QSize(4000, 3000) << QSize(3333, 3000);
        // Fitted to the height, 300 × 1200 gives 5000 × 300 / 1200 = 1250 wide.
        QTest::newRow("tall, zoom 100")
            << QSize(300, 1200) << false << 100 << QSize(67, 268) << QSize(4000, 5000) << QSize(1250, 5000);
        // Here the width decides: 1000 at 40 % is 400 wide, and 400 × 1000 / 900 = 444 high.
        QTest::newRow("tall but the width does not fit")
            << QSize(900, 1000) << true << 40 << QSize(67, 75) << QSize(1000, 3000) << QSize(400, 444);
        // The preview keeps within the sheet like the printed picture within its area.
        QTest::newRow("nearly square and tall, portrait")
            << QSize(900, 1000) << false << 100 << QSize(189, 210) << QSize(1800, 2550) << QSize(1800, 2000);
    }
    void sheetArithmetic()
    {
        QFETCH(QSize, bild);
        QFETCH(bool, quer);
        QFETCH(int, zoom);
        QFETCH(QSize, vorschau);
        QFETCH(QSize, verfuegbar);
        QFETCH(QSize, gedruckt);
        QCOMPARE(DruckBlatt::vorschau(bild, DruckBlatt::blatt(quer), zoom), vorschau);
        QCOMPARE(DruckBlatt::druckGroesse(bild, verfuegbar, zoom), gedruckt);
    }

    // The layout of a fresh sheet: the shown panels beside or below the picture, nothing
    // over the header, the picture or another panel, everything within the page margin;
    // the largest zoom that leaves the panels room.
    void defaultLayout_data()
    {
        QTest::addColumn<bool>("quer");
        QTest::addColumn<QSize>("bild");
        // Zoom -1 means the row accepts any zoom the layout picks; only positive values are
        // compared.
        QTest::addColumn<int>("panels"); // shown: the first 0 to 3 of notes, to-do, tasks
        QTest::addColumn<int>("zoom");
        // Every case runs on a portrait and on a landscape sheet.
        for (bool quer : {false, true}) {
            const char* seite = quer ? "landscape" : "portrait";
            QTest::addRow("%s, no panels", seite) << quer << QSize(915, 701) << 0 << (quer ? -1 : 100);
            QTest::addRow("%s, three months, one panel", seite) << quer << QSize(915, 701) << 1 << -1;
            QTest::addRow("%s, three months, three panels", seite) << quer << QSize(915, 701) << 3 << -1;
            QTest::addRow("%s, a year side by side", seite) << quer << QSize(12 * 305, 701) << 3 << 100;
            QTest::addRow("%s, two weeks, three panels", seite) << quer << QSize(300, 560) << 3 << -1;
            QTest::addRow("%s, nearly square, two panels", seite) << quer << QSize(900, 1000) << 2 << -1;
            QTest::addRow("%s, square, three panels", seite) << quer << QSize(1000, 1000) << 3 << -1;
            QTest::addRow("%s, half a year underneath", seite) << quer << QSize(300, 182 * 40) << 3 << -1;
        }
    }
    void defaultLayout()
    {
        QFETCH(bool, quer);
        QFETCH(QSize, bild);
        QFETCH(int, panels);
        QFETCH(int, zoom);
        const QSize blatt = DruckBlatt::blatt(quer);
        // The header's lowest row on the sheet; the picture must begin below it.
        const int kopfUnten = 27;
        const DruckBlatt::Anordnung a =
            DruckBlatt::standard(blatt, bild, kopfUnten, {panels >= 2, panels >= 1, panels >= 3});
        if (zoom > 0)
            QCOMPARE(a.zoom, zoom);
        // The zoom lies between 10 and 100 and always goes in steps of 5.
        QVERIFY(a.zoom >= 10 && a.zoom <= 100 && a.zoom % 5 == 0);
        QCOMPARE(a.bild.size(), DruckBlatt::vorschau(bild, blatt, a.zoom));
        // The picture's left edge sits a twentieth of the sheet width in from the left.
        QCOMPARE(a.bild.left(), blatt.width() / 20);
        QVERIFY(a.bild.top() > kopfUnten);
        QVERIFY(QRect(QPoint(0, 0), blatt).contains(a.bild));
        // Without panels only the sheet limits the zoom.
        if (panels == 0 && a.zoom < 100)
            QVERIFY(!QRect(QPoint(0, 0), blatt)
                         .contains(QRect(a.bild.topLeft(), DruckBlatt::vorschau(bild, blatt, a.zoom + 5))));
        // The inner area runs from the page margin to the row under the header and excludes the
        // margin on the other three sides; the panels must stay inside it.
        const int r = DruckBlatt::seitenRand(blatt);
        const QRect innen(QPoint(r, kopfUnten + 1), QPoint(blatt.width() - 1 - r, blatt.height() - 1 - r));
        QList<QRect> gezeigt{a.bild};
        if (panels >= 1)
            gezeigt << a.notizen;
        if (panels >= 2)
            gezeigt << a.todo;
        if (panels >= 3)
            gezeigt << a.aufgaben;
        // Index 0 is the picture, which is checked only against the sheet; each panel must fit in
        // the inner area, be at least 40 × 30, and overlap nothing collected before it.
        for (qsizetype i = 1; i < gezeigt.size(); ++i) {
            QVERIFY2(innen.contains(gezeigt[i]), qPrintable(QString::number(i)));
            QVERIFY(gezeigt[i].width() >= 40 && gezeigt[i].height() >= 30);
            for (qsizetype j = 0; j < i; ++j)
                QVERIFY2(!gezeigt[i].intersects(gezeigt[j]),
                         qPrintable(QStringLiteral("%1 %2").arg(i).arg(j)));
        }
        // Hidden panels wait at their old places.
        if (panels < 3)
            QCOMPARE(a.aufgaben, DruckBlatt::aufgabenNachZuruecksetzen());
    }

    // Where the old places overlap nothing, the panels keep them.
    void oldPlacesKeptWhereFree()
    {
        // A narrow 50 × 2000 picture leaves the old to-do and task places free, so both are kept.
        const DruckBlatt::Anordnung a =
            DruckBlatt::standard(DruckBlatt::blatt(false), QSize(50, 2000), 27, {true, false, true});
        QCOMPARE(a.todo, DruckBlatt::todoNachZuruecksetzen());
        QCOMPARE(a.aufgaben, DruckBlatt::aufgabenNachZuruecksetzen());
    }

    void panelsMapToThePage()
    {
        const QSize blatt = DruckBlatt::blatt(false);
        // aufSeite converts a place on the sheet into a 2100 × 2970 page; the reset notes place
        // lands at 1000, 250 with size 750 × 600.
        const QRect r =
            DruckBlatt::aufSeite(DruckBlatt::notizenNachZuruecksetzen(), blatt, QSize(2100, 2970));
        QCOMPARE(r, QRect(1000, 250, 750, 600));
        // The reset picture place keeps the picture's own size, 50 × 40, at 10, 21.
        QCOMPARE(DruckBlatt::bildNachZuruecksetzen(blatt, QSize(50, 40)), QRect(10, 21, 50, 40));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication and runs the slots without a GUI.
QTEST_GUILESS_MAIN(TestBildAnordnung)
#include "TestBildAnordnung.moc"
