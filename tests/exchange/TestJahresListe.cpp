// The yearly-entries printout and "jTermine.txt".
#include "exchange/JahresListe.h"

#include <QTest>

using namespace tirsanel;

class TestJahresListe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesWithAgesAndMonthGaps()
    {
        QList<JaehrlicheZeile> zeilen;
        zeilen << JaehrlicheZeile{QStringLiteral("03 / 01"), {}, {}, QStringLiteral("Anna [1980]")}
               << JaehrlicheZeile{QStringLiteral("03 / 15"), {}, {}, QStringLiteral("Hochzeitstag")}
               << JaehrlicheZeile{QStringLiteral("12 / 24"), {}, {}, QStringLiteral("Heiligabend")};
        // A bracketed year after a name becomes the age in the list's year followed by that year.
        // An empty line goes before each new month.
        const JahresListe l = JahresListe::erstellen(zeilen, 2024);
        QCOMPARE(l.titel, QStringLiteral("Tirsanel: Jährliche Termine 2024"));
        const QStringList druck{QString(), "03 / 01 / 2024   Anna (44|1980)", "03 / 15 / 2024   Hochzeitstag",
                                QString(), "12 / 24 / 2024   Heiligabend"};
        QCOMPARE(l.druckZeilen, druck);
        // The file repeats the print lines after an empty line, the title and a rule of 37 dashes.
        QCOMPARE(l.dateiZeilen, QStringList({QString(), l.titel, QString(37, u'-')}) + druck);
    }
};

QTEST_GUILESS_MAIN(TestJahresListe)
#include "TestJahresListe.moc"
