/*
 * Checks the tray icon and how it drives the main window: every day of the month gets its own
 * picture, out-of-range days are clamped, and the menu has its items in a fixed order. It also
 * checks that the menu's actions show the hidden window again or request the program's end. The
 * last test fixes the clock with ScopedManualClock so the icon's day is known. It installs a tray
 * check that always answers true before start() is called.
 */
#include "platform/Clock.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TrayIcon.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace tirsanel;

class TestMainWindowTray : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyDayHasItsOwnPicture()
    {
        // Raw pixel bytes of each day's 32×32 picture; a set ending with 31 entries means no two
        // days render alike.
        QSet<QByteArray> seen;
        for (int day = 1; day <= 31; ++day) {
            const QIcon icon = TrayIcon::dayIcon(day);
            QVERIFY(!icon.isNull());
            const QImage image = icon.pixmap(32, 32).toImage();
            QCOMPARE(image.size(), QSize(32, 32));
            seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
        }
        QCOMPARE(seen.size(), 31);
        // Even the smallest picture carries a readable two-digit number below the red strip.
        const QImage small = TrayIcon::dayPicture(28, 16).toImage();
        // Counts opaque dark pixels in rows 5–15 and columns 2–13 of the 16-pixel picture; at
        // least 12 are needed for the digits to count as drawn.
        int dark = 0;
        for (int y = 5; y < 16; ++y)
            for (int x = 2; x < 14; ++x)
                dark += small.pixelColor(x, y).alpha() > 200 && small.pixelColor(x, y).lightness() < 60;
        QVERIFY2(dark >= 12, qPrintable(QString::number(dark)));
    }

    void outOfRangeDaysAreClamped()
    {
        TrayIcon tray;
        // 0 must become 1 and 40 must become 31, so the day stays within 1..31.
        tray.setDay(0);
        QCOMPARE(tray.day(), 1);
        tray.setDay(40);
        QCOMPARE(tray.day(), 31);
    }

    void menuHasItsItemsInOrder()
    {
        TrayIcon tray;
        QStringList texts;
        QList<bool> enabled;
        for (QAction* action : tray.menu()->actions()) {
            // Separators are recorded as "-" so the expected list fixes their position too.
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            enabled << action->isEnabled();
        }
        QCOMPARE(texts, (QStringList{"Tirsanel", "-", "Termine?", "Anzeigen", "Beenden"}));
        // Index 1 is the separator, which must be disabled.
        QCOMPARE(enabled.at(1), false);
        QVERIFY(tray.tirsanelAction()->font().bold());
    }

    void menuDrivesTheMainWindow()
    {
        ScopedManualClock clock(QDateTime(QDate(2026, 2, 17), QTime(9, 0)));
        MainWindow window;
        window.setTrayCheck([] { return true; });
        window.start();
        // The manual clock stands at 17 February, so the tray shows 17.
        QCOMPARE(window.trayIcon()->day(), 17);
        window.applicationMinimize();
        QVERIFY(!window.isVisible());

        // Both "Anzeigen" and the bold "Tirsanel" item must bring the hidden window back.
        window.trayIcon()->anzeigenAction()->trigger();
        QVERIFY(window.isVisible());
        window.applicationMinimize();
        window.trayIcon()->tirsanelAction()->trigger();
        QVERIFY(window.isVisible());

        bool closeAsked = false;
        // The hook would answer that closing should only hide; the test checks it is not even
        // asked.
        window.hooks().minimizeOnClose = [&closeAsked] {
            closeAsked = true;
            return true;
        };
        QSignalSpy end(&window, &MainWindow::programEndRequested);
        window.trayIcon()->beendenAction()->trigger();
        QCOMPARE(end.count(), 1); // "Beenden" is never turned into hiding
        QVERIFY(!closeAsked);
    }
};

QTEST_MAIN(TestMainWindowTray)
#include "TestMainWindowTray.moc"
