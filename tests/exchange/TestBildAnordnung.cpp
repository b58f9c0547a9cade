// The picture of the marked days (size and row places in both arrangements) and the
// arithmetic of the print sheet.
#include "exchange/BildAnordnung.h"

#include <QTest>

using namespace tirsanel;

namespace {

// 28 January to 3 March 2026; Fridays are twice as high.
QList<BildAnordnung::Zeile> ende_januar_bis_maerz()
{
    QList<BildAnordnung::Zeile> z;
    for (QDate d(2026, 1, 28); d <= QDate(2026, 3, 3); d = d.addDays(1))
        z.append({d, d.dayOfWeek() == Qt::Friday ? 40 : 20});
    return z;
}

} // namespace

class TestBildAnordnung : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sideBySideGivesAColumnPerMonth()
    {
        const QList<BildAnordnung::Zeile> zeilen = ende_januar_bis_maerz();
        const BildAnordnung a = BildAnordnung::berechnen(zeilen, 300, true);
        // January: 4 rows (one Friday), February: 28 rows (4 Fridays), March: 3 rows.
        QCOMPARE(a.groesse, QSize(3 * 305, 1 + 24 * 20 + 4 * 40));
        QCOMPARE(a.plaetze.size(), zeilen.size());
        QCOMPARE(a.plaetze[0], QRect(1, 1, 300, 20));
        QCOMPARE(a.plaetze[4].topLeft(), QPoint(306, 1)); // 1 February starts the second column
        QCOMPARE(a.plaetze.last(), QRect(611, 41, 300, 20));
    }

    void oneColumnUnderneath()
    {
        const QList<BildAnordnung::Zeile> zeilen = ende_januar_bis_maerz();
        const BildAnordnung a = BildAnordnung::berechnen(zeilen, 300, false);
        QCOMPARE(a.groesse, QSize(300, 1 + 30 * 20 + 5 * 40));
        QCOMPARE(a.plaetze.last().bottom() + 1, a.groesse.height());
        QCOMPARE(a.plaetze.last().left(), 1);
    }

    // Skipped months still count for the width: the wall calendar keeps its months.
    void gapMonthsKeepTheirWidth()
    {
        const BildAnordnung a =
            BildAnordnung::berechnen({{QDate(2026, 1, 5), 20}, {QDate(2026, 4, 5), 30}}, 100, true);
        QCOMPARE(a.groesse, QSize(4 * 105, 31));
        QCOMPARE(a.plaetze[1].topLeft(), QPoint(106, 1));
    }

    void sheetArithmetic_data()
    {
        QTest::addColumn<QSize>("bild");
        QTest::addColumn<bool>("quer");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QSize>("vorschau");
        QTest::addColumn<QSize>("verfuegbar");
        QTest::addColumn<QSize>("gedruckt");
        QTest::newRow("wide, zoom 100, portrait")
            << QSize(1000, 500) << false << 100 << QSize(189, 94) << QSize(4000, 5000) << QSize(4000, 2000);
        QTest::newRow("wide, zoom 50: half the available width")
            << QSize(1000, 500) << false << 50 << QSize(94, 47) << QSize(4000, 5000) << QSize(2000, 1000);
        QTest::newRow("wide but the height does not fit")
            << QSize(1000, 900) << true << 100 << QSize(268, 241) << QSize(4000, 3000) << QSize(3333, 3000);
        QTest::newRow("tall, zoom 100")
            << QSize(300, 1200) << false << 100 << QSize(67, 268) << QSize(4000, 5000) << QSize(1250, 5000);
        QTest::newRow("tall but the width does not fit")
            << QSize(900, 1000) << true << 40 << QSize(67, 75) << QSize(1000, 3000) << QSize(400, 444);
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

    void panelsMapToThePage()
    {
        const QSize blatt = DruckBlatt::blatt(false);
        const QRect r =
            DruckBlatt::aufSeite(DruckBlatt::notizenNachZuruecksetzen(), blatt, QSize(2100, 2970));
        QCOMPARE(r, QRect(1000, 250, 750, 600));
        QCOMPARE(DruckBlatt::bildNachZuruecksetzen(blatt, QSize(50, 40)), QRect(10, 21, 50, 40));
    }
};

QTEST_GUILESS_MAIN(TestBildAnordnung)
#include "TestBildAnordnung.moc"
