// The painted views with the desktop's large text (a larger application font): the day list
// and the year overview draw their design larger as a whole, so every text still fits the
// rectangle it is drawn in, and what a screen reader is told about where things are follows.

#include "TestDayListFixture.h"
#include "calendar/JahresuebersichtLogik.h"
#include "platform/GermanFormats.h"
#include "support/TestSupport.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/main/MonthStrip.h"
#include "ui/main/TaskPanelList.h"
#include "ui/main/YearOverviewWindow.h"
#include "view/DesignDatei.h"
#include "view/Schrift.h"
#include "view/Textfaktor.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// The design font as the painter uses it, grown by the text factor.
int schriftHoehe(const TFont2& f, const QWidget* w, double faktor)
{
    QFont font = schriftFuer(f, schriftDpi(w));
    font.setPixelSize(qRound(font.pixelSize() * faktor));
    return QFontMetrics(font).height();
}

QRect global(const QWidget* w, const QRect& r)
{
    return QRect(w->mapToGlobal(r.topLeft()), r.size());
}

void designLaden(const QString& name, GesamtDesign& ziel)
{
    const QString fehler =
        designDateiLesen(sourceDir() + QStringLiteral("/data/") + name + QStringLiteral(".des"), ziel);
    QVERIFY2(fehler.isEmpty(), qPrintable(fehler));
}

// Sets the application font to `faktor` times the designs' text size; the old font comes back
// when the guard goes.
auto textGroesse(double faktor)
{
    const QFont vorher = QApplication::font();
    QFont gross = vorher;
    gross.setPointSizeF(kDesignTextPunkte * faktor);
    QApplication::setFont(gross);
    return qScopeGuard([vorher] { QApplication::setFont(vorher); });
}

} // namespace

class TestLargeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Accessibility::install(); }
    void factorFromFont_data();
    void factorFromFont();
    void dayListRowsFitTheirText_data();
    void dayListRowsFitTheirText();
    void yearOverviewCellsFitTheirText_data() { dayListRowsFitTheirText_data(); }
    void yearOverviewCellsFitTheirText();
    void monthStripFitsItsNames_data() { dayListRowsFitTheirText_data(); }
    void monthStripFitsItsNames();
    void taskRowsFitTheirText_data() { dayListRowsFitTheirText_data(); }
    void taskRowsFitTheirText();
};

void TestLargeText::factorFromFont_data()
{
    QTest::addColumn<double>("punkte");
    QTest::addColumn<double>("faktor");
    QTest::newRow("design size") << 9.0 << 1.0;
    QTest::newRow("usual desktop fonts keep the pixels") << 11.0 << 1.0;
    QTest::newRow("smaller text never shrinks the design") << 7.0 << 1.0;
    QTest::newRow("one and a half") << 13.5 << 1.5;
    QTest::newRow("between steps: the lower one") << 17.0 << 1.75;
    QTest::newRow("double") << 18.0 << 2.0;
    QTest::newRow("unknown size") << -1.0 << 1.0;
}

void TestLargeText::factorFromFont()
{
    QFETCH(double, punkte);
    QFETCH(double, faktor);
    QCOMPARE(textFaktor(punkte), faktor);
}

void TestLargeText::dayListRowsFitTheirText_data()
{
    QTest::addColumn<double>("faktor");
    QTest::newRow("normal text") << 1.0;
    QTest::newRow("large text 150 %") << 1.5;
    QTest::newRow("large text 200 %") << 2.0;
}

void TestLargeText::dayListRowsFitTheirText()
{
    QFETCH(double, faktor);
    DayListFixture f;
    designLaden(QStringLiteral("Standard"), f.designs.hauptDesign());
    f.liste->resize(700, 900);
    f.add(kHeute, QStringLiteral("Zahnarzt Dr. Weiß"));
    f.add(kHeute, QStringLiteral("Elternabend in der Grundschule"), true);
    f.add(kHeute, QStringLiteral("Müll"));
    f.liste->designGeaendert();
    f.liste->JumpToDate(kHeute);
    const int zeile = f.zeile(kHeute);
    const int designHoehe = f.liste->zeilenHoehe(zeile);

    // The desktop's text grows while the list is open.
    const auto zurueck = textGroesse(faktor);
    QTRY_COMPARE(f.liste->textFaktor(), faktor);
    f.liste->setCurrentRow(zeile);
    f.malen();

    const QRect reihe = f.liste->rowRect(zeile);
    QVERIFY(!reihe.isEmpty());
    QVERIFY2(qAbs(reihe.height() - designHoehe * faktor) <= 1, qPrintable(QString::number(reihe.height())));
    const GesamtDesign& d = f.designs.hauptDesign();
    const int textHoehe = schriftHoehe(d.TermineInfos.TI_NormaleTermine.F_Font, f.vp(), faktor);
    const std::vector<EintragsFlaeche> flaechen = f.liste->flaechen(f.nr(kHeute));
    QCOMPARE(flaechen.size(), size_t(3));

    QAccessibleInterface* liste = QAccessible::queryAccessibleInterface(f.liste.get());
    QVERIFY(liste);
    QAccessibleInterface* tag =
        liste->childAt(global(f.vp(), reihe).center().x(), global(f.vp(), reihe).center().y());
    QVERIFY(tag);
    QCOMPARE(tag->rect(), global(f.vp(), reihe));
    QCOMPARE(tag->childCount(), 3);
    for (const EintragsFlaeche& e : flaechen) {
        const QString wo = QStringLiteral("Eintrag %1: %2,%3 %4×%5 in Zeile %6,%7 %8×%9")
                               .arg(e.index)
                               .arg(e.rect.x())
                               .arg(e.rect.y())
                               .arg(e.rect.width())
                               .arg(e.rect.height())
                               .arg(reihe.x())
                               .arg(reihe.y())
                               .arg(reihe.width())
                               .arg(reihe.height());
        // Entries stay inside their own row, and each is as tall as its text (rounding may
        // take a pixel of the descent at either end).
        QVERIFY2(reihe.adjusted(0, -1, 0, 1).contains(e.rect), qPrintable(wo));
        QVERIFY2(e.rect.height() + 2 >= textHoehe,
                 qPrintable(wo + QStringLiteral(", Schrift %1").arg(textHoehe)));
        // The screen reader is told the entry is where it is drawn.
        QAccessibleInterface* eintrag =
            tag->childAt(global(f.vp(), e.rect).center().x(), global(f.vp(), e.rect).center().y());
        QVERIFY2(eintrag, qPrintable(wo));
        QCOMPARE(eintrag->rect(), global(f.vp(), e.rect));
    }
    // The pointer finds the entries where they are drawn.
    QCOMPARE(trefferTest(flaechen, flaechen.back().rect.center()).index, flaechen.back().index);
}

void TestLargeText::yearOverviewCellsFitTheirText()
{
    QFETCH(double, faktor);
    DayListFixture f;
    designLaden(QStringLiteral("Jahresuebersicht"), f.designs.jahresDesign());
    const auto zurueck = textGroesse(faktor);
    YearOverviewWindow fenster(f.kalender, f.designs, f.kategorien, f.sicht);
    QCOMPARE(fenster.textFaktor(), faktor);
    // Whoever needs large text makes the window larger with it.
    fenster.resize(QSize(1584, 962) * faktor);
    fenster.show();

    const GesamtDesign& d = f.designs.jahresDesign();
    int textHoehe = 0;
    for (const NDEinzelTagInfos* e :
         {&d.EinzelTagInfos.ETI_TageszahlMoFr, &d.EinzelTagInfos.ETI_WochentagMoFr}) {
        if (e->B_Sichtbar)
            textHoehe = std::max(textHoehe, schriftHoehe(e->F_Font, &fenster, faktor));
    }
    QVERIFY(textHoehe > 0);
    QAccessibleInterface* jahr = QAccessible::queryAccessibleInterface(&fenster);
    QVERIFY(jahr);
    // The longest month and the shortest one's end, in the first and the last column.
    const QDate erster = jahresuebersicht::ersterGezeigterTag(fenster.startMonat());
    for (const QDate& tag :
         {erster, erster.addDays(30), jahresuebersicht::letzterGezeigterTag(fenster.startMonat())}) {
        const QRect zelle = fenster.tagesRect(tag);
        QVERIFY2(zelle.height() >= textHoehe, qPrintable(QStringLiteral("%1: Zelle %2, Schrift %3")
                                                             .arg(tag.toString(Qt::ISODate))
                                                             .arg(zelle.height())
                                                             .arg(textHoehe)));
        QVERIFY(fenster.rect().contains(zelle));
        const QRect global = QRect(fenster.mapToGlobal(zelle.topLeft()), zelle.size());
        QAccessibleInterface* tagObjekt = jahr->childAt(global.center().x(), global.center().y());
        QVERIFY(tagObjekt);
        QCOMPARE(tagObjekt->rect(), global);
    }
    // The header with the arrow buttons grows with the text as well.
    QVERIFY(fenster.vorButton()->height() >= qRound(30 * faktor));
    QCOMPARE(fenster.vorButton()->geometry().right(), fenster.width() - 1);
}

// The month names stand on their side in the strip: its width is their line height.
void TestLargeText::monthStripFitsItsNames()
{
    QFETCH(double, faktor);
    DayListFixture f;
    MonthStrip leiste(*f.liste);
    leiste.resize(leiste.width(), 720);
    const int designBreite = leiste.width();

    // The change reaches the widgets through the event loop.
    const auto zurueck = textGroesse(faktor);
    QTRY_VERIFY2(leiste.width() >= qRound(MonthStrip::kBreite * faktor),
                 qPrintable(QString::number(leiste.width())));
    QVERIFY(leiste.width() >= QFontMetrics(leiste.font()).height());
    if (faktor == 1.0)
        QCOMPARE(leiste.width(), designBreite);
    const int monatsHoehe = leiste.height() / 12;
    for (int monat = 1; monat <= 12; ++monat) {
        const QString name = german::shortMonthName(monat);
        QVERIFY2(QFontMetrics(leiste.font()).horizontalAdvance(name) < monatsHoehe, qPrintable(name));
    }
}

// The task panel's rows are measured from their text's font, which grows as well.
void TestLargeText::taskRowsFitTheirText()
{
    QFETCH(double, faktor);
    TerminListe termine;
    auto aufgabe = std::make_shared<TTermin>();
    aufgabe->Typ = TerminTyp::Aufgabe;
    aufgabe->Text = QStringLiteral("Steuererklärung");
    termine.append(aufgabe);
    TaskPanelList liste([&termine](int index) { return termine.value(index); });
    liste.resize(300, 400);
    liste.fuellen({AufgabenZeile{1, 0}});
    liste.show();
    const int designHoehe = liste.zeilenHoehe(0);

    const auto zurueck = textGroesse(faktor);
    QTRY_COMPARE(liste.font().pointSizeF(), 10 * faktor);
    const int textHoehe = QFontMetrics(TaskPanelListDelegate::schrift()).height();
    QVERIFY2(liste.zeilenHoehe(0) >= textHoehe, qPrintable(QString::number(liste.zeilenHoehe(0))));
    QTRY_VERIFY(liste.visualItemRect(liste.item(0)).height() >= textHoehe);
    if (faktor == 1.0)
        QCOMPARE(liste.zeilenHoehe(0), designHoehe);
}

QTEST_MAIN(TestLargeText)
#include "TestLargeText.moc"
