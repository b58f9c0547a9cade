/*
 * Checks the static helpers of WallpaperComposer with Qt Test data tables: which days the
 * wallpaper's strip of days covers, where task boxes are placed, which headers and lines the boxes
 * get, and that note and task boxes are drawn where the settings put them. Each data function
 * fills named columns, and the matching test function fetches them row by row. Tasks are built in
 * memory by the local helper, so no data folder or desktop is needed. Days go in and come out as
 * day numbers through dayNumber and dateOfDay.
 */
#include "calendar/Aufgaben.h"
#include "model/DateValue.h"
#include "model/TTermin.h"
#include "wallpaper/WallpaperComposer.h"

#include <QTest>

using namespace tirsanel;

namespace {

// Builds a task with the given text and list. erledigt sets the checked flag and del the deletion
// mark, the two states that aufgabenText expects to be left out.
TerminPtr aufgabe(const QString& text, const QString& liste, bool erledigt = false, int del = 0)
{
    auto t = std::make_shared<TTermin>();
    t->Typ = TerminTyp::Aufgabe;
    t->Text = text;
    t->Liste = liste;
    t->checked = erledigt;
    t->del = del;
    return t;
}

// Turns a calendar date into the day number that streifenTage takes, by way of the model's
// DateValue.
qint64 tag(int j, int m, int d)
{
    return dayNumber(toDateValue(QDate(j, m, d)));
}

} // namespace

class TestWallpaperComposer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows bear out first day = today − (offset − 1) and rows = days + 1, with the first day
    // never before the 1st of the month. On the 17th, offset 3 gives the 15th, offset 1 gives the
    // 17th, offset −2 gives 17 + 3 = the 20th, and offset 99 stops at the 1st.
    void streifen_data()
    {
        QTest::addColumn<QDate>("heute");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("tage");
        QTest::addColumn<QDate>("erster");
        QTest::addColumn<int>("anzahl");
        QTest::newRow("defaults: 16 rows, today third")
            << QDate(2026, 3, 17) << 3 << 15 << QDate(2026, 3, 15) << 16;
        QTest::newRow("4 days draw 5 rows") << QDate(2026, 3, 17) << 3 << 4 << QDate(2026, 3, 15) << 5;
        QTest::newRow("offset 1: today first") << QDate(2026, 3, 17) << 1 << 4 << QDate(2026, 3, 17) << 5;
        QTest::newRow("offset 99 on the 17th: the 1st first")
            << QDate(2026, 3, 17) << 99 << 4 << QDate(2026, 3, 1) << 5;
        QTest::newRow("offset 99 on the 1st") << QDate(2026, 3, 1) << 99 << 4 << QDate(2026, 3, 1) << 5;
        QTest::newRow("negative offset starts after today")
            << QDate(2026, 3, 17) << -2 << 4 << QDate(2026, 3, 20) << 5;
    }
    void streifen()
    {
        QFETCH(QDate, heute);
        QFETCH(int, offset);
        QFETCH(int, tage);
        QFETCH(QDate, erster);
        QFETCH(int, anzahl);
        const QList<qint64> t =
            WallpaperComposer::streifenTage(tag(heute.year(), heute.month(), heute.day()), offset, tage);
        QCOMPARE(t.size(), anzahl);
        QCOMPARE(dateOfDay(t.first()), erster);
        // Checks that the days have no gaps: 16 rows starting on the 15th end 15 days later.
        QCOMPARE(t.last() - t.first(), qint64(anzahl - 1));
    }

    // Boxes start at x 800, y 10 and step 230 pixels across and 300 down. In the 1920 row the
    // fifth box at 1720 would end at 1929, so a box is 209 wide. At width 900 the boxes move in to
    // 900 − 209 = 691 and stack. Headers follow the item order, not the order of names in the
    // selection.
    void aufgabenBoxen_data()
    {
        QTest::addColumn<int>("proZeile");
        QTest::addColumn<QString>("auswahl");
        QTest::addColumn<QStringList>("koepfe");
        QTest::addColumn<QList<QPoint>>("ecken");
        QTest::addColumn<int>("breite"); // of the picture; 0: not known
        // Items: "-ohne Liste-", "-Termine mit Checkbox-", "Ausflug", "Einkaufsliste", "Filme".
        QTest::newRow("5 per row: one row of all")
            << 5 << QString()
            << QStringList{"Ohne Liste", "-Termine mit Checkbox-", "Ausflug", "Einkaufsliste", "Filme"}
            << QList<QPoint>{{800, 10}, {1030, 10}, {1260, 10}, {1490, 10}, {1720, 10}} << 0;
        QTest::newRow("1 per row: two boxes a row")
            << 1 << QString()
            << QStringList{"Ohne Liste", "-Termine mit Checkbox-", "Ausflug", "Einkaufsliste", "Filme"}
            << QList<QPoint>{{800, 10}, {1030, 10}, {800, 310}, {1030, 310}, {800, 610}} << 0;
        QTest::newRow("0 per row: all in one row")
            << 0 << QString()
            << QStringList{"Ohne Liste", "-Termine mit Checkbox-", "Ausflug", "Einkaufsliste", "Filme"}
            << QList<QPoint>{{800, 10}, {1030, 10}, {1260, 10}, {1490, 10}, {1720, 10}} << 0;
        QTest::newRow("selection: only the named list")
            << 5 << QStringLiteral("Einkaufsliste") << QStringList{"Einkaufsliste"}
            << QList<QPoint>{{800, 10}} << 0;
        QTest::newRow("selection names several lists")
            << 5 << QStringLiteral("Filme Ausflug") << QStringList{"Ausflug", "Filme"}
            << QList<QPoint>{{800, 10}, {1030, 10}} << 0;
        // The fifth box would reach 9 pixels beyond a full-HD picture: it starts a row.
        QTest::newRow("1920 wide: the last box goes to the next row")
            << 5 << QString()
            << QStringList{"Ohne Liste", "-Termine mit Checkbox-", "Ausflug", "Einkaufsliste", "Filme"}
            << QList<QPoint>{{800, 10}, {1030, 10}, {1260, 10}, {1490, 10}, {800, 310}} << 1920;
        QTest::newRow("narrower than one box right of its place: moved in")
            << 5 << QStringLiteral("Filme Ausflug") << QStringList{"Ausflug", "Filme"}
            << QList<QPoint>{{691, 10}, {691, 310}} << 900;
    }
    void aufgabenBoxen()
    {
        QFETCH(int, proZeile);
        QFETCH(QString, auswahl);
        QFETCH(QStringList, koepfe);
        QFETCH(QList<QPoint>, ecken);
        QFETCH(int, breite);
        // Five tasks: two share a list, and one has no list, which gives the "Ohne Liste" box.
        TerminListe termine{aufgabe("Milch", "Einkaufsliste"), aufgabe("Brot", "Einkaufsliste"),
                            aufgabe("Kino", "Filme"), aufgabe("Zoo", "Ausflug"), aufgabe("lose", "")};
        Einstellungen e;
        e.DHGAufgabenListenProZeile = proZeile;
        e.DHGAufgabenListeSelection = auswahl;
        // The picture width is the fourth argument. aufgabenText leaves it out, so it has a
        // default.
        const QList<AufgabenBox> boxen =
            WallpaperComposer::aufgabenBoxen(termine, CBListeEintraege(termine), e, breite);
        QStringList k;
        QList<QPoint> p;
        for (const AufgabenBox& b : boxen) {
            k << b.kopf;
            p << b.ecke;
        }
        QCOMPARE(k, koepfe);
        QCOMPARE(p, ecken);
    }

    // Done, deleted and other lists' tasks stay off; the checkbox item gets its header only.
    void aufgabenText()
    {
        // Besides the two kept tasks, the list holds one done task and one deleted task, all in
        // the same list, plus one task with no list.
        TerminListe termine{aufgabe("Milch", "Einkaufsliste"), aufgabe("alt", "Einkaufsliste", true),
                            aufgabe("weg", "Einkaufsliste", false, 1), aufgabe("Brot", "Einkaufsliste"),
                            aufgabe("lose", "")};
        auto termin = std::make_shared<TTermin>();
        termin->Typ = TerminTyp::Termin;
        termin->checkable = true;
        termin->Text = QStringLiteral("Arzt");
        termine.append(termin);
        Einstellungen e;
        const QList<AufgabenBox> boxen =
            WallpaperComposer::aufgabenBoxen(termine, CBListeEintraege(termine), e);
        // Three boxes: the task without a list comes first, then the header of the checkbox
        // appointment with no text, then the list. Each kept task is one "● " line ending in \r\n,
        // in source order.
        QCOMPARE(boxen.size(), 3);
        QCOMPARE(boxen[0].text, QStringLiteral("● lose\r\n"));
        QCOMPARE(boxen[1].text, QString());
        QCOMPARE(boxen[2].text, QStringLiteral("● Milch\r\n● Brot\r\n"));
    }

    // Note and task boxes land where the settings put them.
    void boxenGezeichnet()
    {
        QImage bild(600, 300, QImage::Format_RGB32);
        bild.fill(Qt::black);
        Einstellungen e;
        e.DHGNotizenPosiX = 20;
        e.DHGNotizenPosiY = 20;
        e.DHGNotizenPosiB = 100;
        WallpaperComposer::notizenZeichnen(bild, QStringLiteral("Zahnarzt anrufen"), e);
        // The notes box paints white at least 3 pixels left of its set X of 20.
        QCOMPARE(bild.pixel(17, 30) & 0xffffff, 0xffffffu);
        e.DHGAufgabenPosiX = 300;
        e.DHGAufgabenPosiY = 20;
        e.DHGAufgabenPosiB = 100;
        WallpaperComposer::aufgabenZeichnen(bild, {AufgabenBox{"Filme", "● Kino\r\n", {300, 20}}}, e);
        // The task box is filled 5 pixels left of its X of 300, while x 250 stays black.
        QCOMPARE(bild.pixel(295, 25) & 0xffffff, QColor(0xfa, 0xfb, 0xd7).rgb() & 0xffffff);
        QCOMPARE(bild.pixel(250, 25) & 0xffffff, 0u);
    }
};

QTEST_MAIN(TestWallpaperComposer)
#include "TestWallpaperComposer.moc"
