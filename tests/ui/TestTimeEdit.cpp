// The time fields: typed times in the egg timer as in the editor, and where a click
// puts the input.
#include "GetippteZeiten.h"
#include "ui/common/TimeEdit.h"
#include "ui/reminders/EggTimerWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

using namespace tirsanel;

namespace {

void tippen(QWidget* ziel, const QString& text)
{
    for (QChar c : text) {
        const int taste = c.isDigit() ? Qt::Key_0 + c.digitValue() : int(c.unicode());
        QKeyEvent druck(QEvent::KeyPress, taste, Qt::NoModifier, QString(c));
        QApplication::sendEvent(ziel, &druck);
    }
}

} // namespace

class TestTimeEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eggTimerTakesTypedTimes_data() { test::getippteZeiten(); }
    void eggTimerTakesTypedTimes()
    {
        QFETCH(QString, eingabe);
        QFETCH(QTime, zeit);
        EggTimerWindow fenster;
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        fenster.timeEdit()->setTime(QTime(0, 0)); // as the editor's series time starts
        fenster.timeEdit()->setFocus();
        QTRY_VERIFY(fenster.timeEdit()->hasFocus());
        tippen(fenster.timeEdit(), eingabe);
        QCOMPARE(fenster.timeEdit()->time(), zeit);
    }

    // A click on the hour digits or anywhere right of the minutes' digits starts with
    // the hours; only a click on the minutes' digits goes to the minutes. Then "1800"
    // typed gives 18:00 whatever the field's width.
    void clickPosition_data()
    {
        QTest::addColumn<int>("breite");
        QTest::addColumn<QString>("wo"); // "stunden", "minuten", "rechts"
        QTest::addColumn<int>("feld");
        for (int breite : {90, 240}) {
            const QByteArray b = QByteArray::number(breite);
            QTest::newRow(QByteArray(b + " hours").constData()) << breite << "stunden" << 0;
            QTest::newRow(QByteArray(b + " minutes").constData()) << breite << "minuten" << 1;
            QTest::newRow(QByteArray(b + " right of the digits").constData()) << breite << "rechts" << 0;
            QTest::newRow(QByteArray(b + " far right").constData()) << breite << "ganzRechts" << 0;
        }
    }
    void clickPosition()
    {
        QFETCH(int, breite);
        QFETCH(QString, wo);
        QFETCH(int, feld);
        QWidget fenster;
        auto* zeit = new TimeEdit(&fenster);
        zeit->setMinutenNachZweiZiffern(true);
        zeit->setGeometry(10, 10, breite, 30);
        fenster.resize(breite + 20, 50);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        const QFontMetrics fm = zeit->fontMetrics();
        const int links = zeit->contentsRect().left() + zeit->textMargins().left() + 2;
        const int textBreite = fm.horizontalAdvance(zeit->text());
        int x = 0;
        if (wo == QLatin1String("stunden"))
            x = links + fm.horizontalAdvance(QStringLiteral("0")) / 2;
        else if (wo == QLatin1String("minuten"))
            x = links + fm.horizontalAdvance(QStringLiteral("00:0"));
        else if (wo == QLatin1String("rechts"))
            x = std::min(links + textBreite + 6, zeit->width() - 3);
        else
            x = zeit->width() - 3;
        QTest::mouseClick(zeit, Qt::LeftButton, Qt::NoModifier, QPoint(x, zeit->height() / 2));
        QCOMPARE(zeit->feld(), feld);
        if (feld == 0) {
            tippen(zeit, QStringLiteral("1800"));
            QCOMPARE(zeit->time(), QTime(18, 0));
        }
    }
};

QTEST_MAIN(TestTimeEdit)
#include "TestTimeEdit.moc"
