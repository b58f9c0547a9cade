#include "calendar/Kategorien.h"
#include "model/TTermin.h"
#include "support/TestSupport.h"
#include "view/DesignDatei.h"
#include "view/Farben.h"
#include "view/GesamtDesign.h"

#include <QDir>
#include <QtTest>
#include <algorithm>
#include <map>

using namespace tirsanel;

namespace {

// One text colour on one background, as a row of the designs draws it.
struct Paar
{
    QString text;
    QString grund;
    TColor vorder = 0;
    TColor hinter = 0;
};

QString hex(TColor c)
{
    return qfarbe(c).name();
}

GesamtDesign laden(const QString& name)
{
    GesamtDesign d;
    const QString fehler =
        designDateiLesen(QDir(test::programDir()).filePath(name + QStringLiteral(".des")), d);
    if (!fehler.isEmpty())
        qFatal("%s", qPrintable(fehler));
    return d;
}

// The rows' backgrounds come from the main design (the year overview draws on them too):
// each kind of day in its three month shades, each as flat colour and as the darker end of
// its gradient; a selected row is flat in the selection colour.
struct Grund
{
    QString name;
    TColor farbe;
    int tagesart; // 0 weekday, 1 Saturday, 2 Sunday, 3 holiday, -1 any (selection)
};

QList<Grund> hintergruende(const GesamtDesign& haupt)
{
    const NDTagGenerell& g = haupt.TagGenerell;
    const TColor werte[4][3] = {{g.C_Wochentag, g.C_Wochentag2, g.C_Wochentag3},
                                {g.C_Samstag, g.C_Samstag2, g.C_Samstag3},
                                {g.C_Sonntag, g.C_Sonntag2, g.C_Sonntag3},
                                {g.C_Feiertag, g.C_Feiertag2, g.C_Feiertag3}};
    const char* arten[4] = {"Wochentag", "Samstag", "Sonntag", "Feiertag"};
    QList<Grund> liste;
    for (int art = 0; art < 4; ++art) {
        for (int v = 0; v < 3; ++v) {
            const QString name = QStringLiteral("%1 %2").arg(QLatin1String(arten[art])).arg(v + 1);
            liste.append({name, werte[art][v], art});
            liste.append({name + QStringLiteral(" Verlauf"), abgedunkelt(werte[art][v], 16), art});
        }
    }
    liste.append({QStringLiteral("markierter Tag"), g.C_MarkierterTagHG, -1});
    return liste;
}

// Every text colour of `design` against every background it can be drawn on. Entry fonts
// and category colours go through the same lightening or darkening as the drawing does;
// so do the day texts of a design drawn on another design's rows (the year overview),
// while on its own rows a design's day texts must be readable as they are.
QList<Paar> paare(const GesamtDesign& design, const GesamtDesign& haupt, bool fremdeZeilen)
{
    QList<Paar> liste;
    const NDEinzelTagInfoListe& e = design.EinzelTagInfos;
    const NDEinzelTagInfos* zahl[4] = {&e.ETI_TageszahlMoFr, &e.ETI_TageszahlSa, &e.ETI_TageszahlSo,
                                       &e.ETI_TageszahlFt};
    const NDEinzelTagInfos* wochentag[4] = {&e.ETI_WochentagMoFr, &e.ETI_WochentagSa, &e.ETI_WochentagSo,
                                            &e.ETI_WochentagFt};
    const char* artKurz[4] = {"Mo-Fr", "Sa", "So", "Feiertag"};
    const std::pair<const char*, const NDEinzelTagInfos*> alleTage[] = {
        {"Monatsname", &e.ETI_Monatsname},
        {"Wochennummer", &e.ETI_WochenNummer},
        {"Wochennummer Jahr", &e.ETI_WochenNummerJahr},
        {"Tag im Jahr", &e.ETI_TagImJahrNummer},
        {"Feiertagstext", &e.ETI_BerechneteFeiertage}};
    const std::pair<const char*, const NDTermineInfos*> termine[] = {
        {"Termine", &design.TermineInfos.TI_NormaleTermine},
        {"Jährliche Termine", &design.TermineInfos.TI_JaehrlicheTermine},
        {"Serientermine", &design.TermineInfos.TI_Serientermine}};

    for (const Grund& g : hintergruende(haupt)) {
        const TColor dunkler = abgedunkelt(g.farbe, 16);
        auto tagestext = [&](const QString& text, const NDEinzelTagInfos& info) {
            if (!info.B_Sichtbar)
                return;
            const TColor c =
                fremdeZeilen ? lesbareFarbe(info.F_Font.color, {g.farbe, dunkler}) : info.F_Font.color;
            liste.append({text, g.name, c, g.farbe});
        };
        for (int art = 0; art < 4; ++art) {
            if (g.tagesart != -1 && g.tagesart != art)
                continue;
            tagestext(QStringLiteral("Tageszahl %1").arg(QLatin1String(artKurz[art])), *zahl[art]);
            tagestext(QStringLiteral("Wochentag %1").arg(QLatin1String(artKurz[art])), *wochentag[art]);
        }
        for (const auto& [name, info] : alleTage)
            tagestext(QString::fromUtf8(name), *info);
        for (const auto& [name, info] : termine) {
            if (!info->B_Sichtbar)
                continue;
            for (const TColor c : {info->F_Font.color, info->F_FontMarkiert.color}) {
                const TColor gezeichnet = lesbareFarbe(c, {g.farbe, dunkler});
                liste.append({QString::fromUtf8(name), g.name, gezeichnet, g.farbe});
                liste.append({QString::fromUtf8(name), g.name, gezeichnet, dunkler});
            }
        }
        for (int k = 0; k < 4; ++k) {
            const TColor gezeichnet = lesbareFarbe(kKategorieErsatzfarben[k], {g.farbe, dunkler});
            liste.append({QStringLiteral("Kategorie %1").arg(k + 1), g.name, gezeichnet, g.farbe});
            liste.append({QStringLiteral("Kategorie %1").arg(k + 1), g.name, gezeichnet, dunkler});
        }
    }
    // Labels of multi-day bars stand on their bar (the part beside the bar is filled with
    // its colour): every level's colour, with the label in black or a category's colour.
    const NDMehrtaegigeTermineInfos& mehrtaegig = design.TermineInfos.MTI_MehrtaegigeTermine;
    if (mehrtaegig.I_NurAndeuten == 0) {
        for (int ebene = 0; ebene < 20; ++ebene) {
            TTermin t;
            t.MTTiefe = ebene;
            const TColor grund = get_D_MT_Color(t);
            for (int k = 0; k <= 4; ++k) {
                const TColor c = k == 0 ? TColor(0) : kKategorieErsatzfarben[k - 1];
                liste.append(
                    {k == 0 ? QStringLiteral("Balkentext") : QStringLiteral("Balkentext Kategorie %1").arg(k),
                     QStringLiteral("Balken Ebene %1").arg(ebene + 1),
                     lesbareFarbe(c, {grund}, kKleinschriftKontrast), grund});
            }
        }
    }
    const TColor balken = design.TagGenerell.C_MonatsUeberschriftsBalken;
    for (const auto& [name, info] :
         {std::pair{"Monatsüberschrift", &e.ETI_MonatsUeberschrift},
          std::pair{"Jahr der Monatsüberschrift", &e.ETI_MonatsUeberschriftJahreszahl}}) {
        if (!info->B_Sichtbar)
            continue;
        for (const TColor grund : {balken, abgedunkelt(balken, 16)})
            liste.append(
                {QString::fromUtf8(name), QStringLiteral("Monatsbalken"), info->F_Font.color, grund});
    }
    return liste;
}

} // namespace

class TestDesignContrast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each shipped design (the year overview's on each main design's backgrounds): every
    // text at least 4.5:1 against every background it is drawn on. The table printed is
    // the lowest ratio of each text.
    void everyTextReadable_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("haupt");
        const QStringList namen = designsAuflisten(test::programDir());
        QVERIFY(namen.contains(QStringLiteral("Jahresuebersicht")));
        for (const QString& n : namen) {
            if (n != QStringLiteral("Jahresuebersicht"))
                QTest::newRow(qPrintable(n)) << n << n;
        }
        for (const QString& n : namen) {
            if (n != QStringLiteral("Jahresuebersicht"))
                QTest::newRow(qPrintable(QStringLiteral("Jahresuebersicht auf ") + n))
                    << QStringLiteral("Jahresuebersicht") << n;
        }
    }
    void everyTextReadable()
    {
        QFETCH(QString, design);
        QFETCH(QString, haupt);
        const QList<Paar> liste = paare(laden(design), laden(haupt), design != haupt);
        QVERIFY(!liste.isEmpty());

        std::map<QString, Paar> schlechteste;
        QStringList fehler;
        for (const Paar& p : liste) {
            const double k = kontrast(p.vorder, p.hinter);
            auto it = schlechteste.find(p.text);
            if (it == schlechteste.end() || k < kontrast(it->second.vorder, it->second.hinter))
                schlechteste[p.text] = p;
            if (k < kMindestKontrast)
                fehler.append(QStringLiteral("%1 %2 auf %3 %4: %5")
                                  .arg(p.text, hex(p.vorder), p.grund, hex(p.hinter))
                                  .arg(k, 0, 'f', 2));
        }
        for (const auto& [text, p] : schlechteste)
            qInfo("%-28s %s auf %-22s %s  %5.2f:1", qPrintable(text), qPrintable(hex(p.vorder)),
                  qPrintable(p.grund), qPrintable(hex(p.hinter)), kontrast(p.vorder, p.hinter));
        fehler.removeDuplicates();
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler.join(u'\n')));
    }

    // The measure itself: the guideline's end points and one known pair.
    void contrastMeasure_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<double>("erwartet");
        QTest::newRow("schwarz auf weiß") << 0x000000 << 0xFFFFFF << 21.0;
        QTest::newRow("gleich") << 0x808080 << 0x808080 << 1.0;
        QTest::newRow("grau 767676 auf weiß") << 0x767676 << 0xFFFFFF << 4.54;
    }
    void contrastMeasure()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(double, erwartet);
        QVERIFY2(qAbs(kontrast(a, b) - erwartet) < 0.01, qPrintable(QString::number(kontrast(a, b))));
        QCOMPARE(kontrast(a, b), kontrast(b, a));
    }
};

QTEST_GUILESS_MAIN(TestDesignContrast)
#include "TestDesignContrast.moc"
