/*
 * Checks the sync status panel's fixed heights, palette, indicator size and tooltip, and its
 * read-only log. It then checks the indicator picture for each state, the state and text setters,
 * and how log lines are appended. Two pixel helpers judge the rendered pictures: the share of
 * non-transparent pixels, and the number of pixels whose grey values differ clearly.
 */
#include "ui/sync/SyncStatusPanel.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace tirsanel;

namespace {

// Share of the picture's pixels that are set at all.
double bedeckt(const QImage& bild)
{
    // Counts pixels with alpha above zero and divides by the pixel count: 800 set pixels of a 40
    // by 40 picture give 0.5.
    int gesetzt = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x)
            gesetzt += qAlpha(bild.pixel(x, y)) > 0;
    return double(gesetzt) / (bild.width() * bild.height());
}

// Pixels whose brightness differs clearly: what someone who cannot tell the colours apart
// still sees.
int helligkeitsUnterschiede(const QImage& a, const QImage& b)
{
    // Walks a's size. A pixel counts when the grey values differ by more than 60, e.g. 200 against
    // 130.
    int unterschiede = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            unterschiede += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60;
    return unterschiede;
}

} // namespace

class TestSyncStatusPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void layoutAndColours()
    {
        SyncStatusPanel panel;
        QCOMPARE(panel.height(), SyncStatusPanel::kHoehe);
        QCOMPARE(panel.balken()->height(), SyncStatusPanel::kBalkenHoehe);
        // Colours are given as 0x00BBGGRR.
        QCOMPARE(panel.palette().color(QPalette::Window), QColor(185, 210, 238));
        QCOMPARE(panel.balken()->palette().color(QPalette::Window), QColor(113, 157, 223));
        QCOMPARE(panel.balken()->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(panel.anzeige()->size(), QSize(28, 25));
        QCOMPARE(panel.anzeige()->toolTip(),
                 QStringLiteral("Zeigt an ob Tirsanel mit dem Server synchronisiert hat."));
        QVERIFY(panel.log()->isReadOnly());
        QCOMPARE(panel.log()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    // The three pictures are there and tell their state by shape as well as colour.
    void indicatorPictures()
    {
        QList<QImage> bilder;
        // Every state from 0 below kZustaende must cover more than half of a 40-pixel picture.
        for (int z = 0; z < SyncStatusPanel::kZustaende; ++z) {
            const QImage bild = SyncStatusPanel::bild(z, 40).toImage();
            QVERIFY2(bedeckt(bild) > 0.5, qPrintable(QString::number(z)));
            bilder << bild;
        }
        // Each pair of pictures must differ in brightness at more than 40 pixels.
        for (int a = 0; a < bilder.size(); ++a)
            for (int b = a + 1; b < bilder.size(); ++b)
                QVERIFY2(helligkeitsUnterschiede(bilder[a], bilder[b]) > 40,
                         qPrintable(QStringLiteral("%1 / %2").arg(a).arg(b)));
        // Index 3 draws nothing at all.
        QCOMPARE(bedeckt(SyncStatusPanel::bild(3, 20).toImage()), 0.0);
    }

    void stateTextAndLog()
    {
        SyncStatusPanel panel;
        // Before any setZustand the state is -1 and the indicator has no icon.
        QCOMPARE(panel.zustand(), -1);
        QVERIFY(panel.anzeige()->icon().isNull());
        panel.setZustand(1);
        panel.setStatusText(QStringLiteral("Wird aktualisiert..."));
        QCOMPARE(panel.zustand(), 1);
        QVERIFY(!panel.anzeige()->icon().isNull());
        QCOMPARE(panel.statusText(), QStringLiteral("Wird aktualisiert..."));
        // Out-of-range 7 is ignored: the state stays 1.
        panel.setZustand(7);
        QCOMPARE(panel.zustand(), 1);
        panel.logZeile(QStringLiteral("Commit.........."));
        panel.logZeile(QStringLiteral("        .... fertig."));
        // Each call adds one line, leading spaces kept.
        QCOMPARE(panel.log()->toPlainText(), QStringLiteral("Commit..........\n        .... fertig."));
    }
};

QTEST_MAIN(TestSyncStatusPanel)
#include "TestSyncStatusPanel.moc"
