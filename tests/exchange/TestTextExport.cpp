// The marked days as text (clipboard and text printout), byte for byte.
#include "exchange/TextExport.h"
#include "support/KalenderFixture.h"

#include <QTest>

using namespace tirsanel;
using namespace tirsanel::test;

class TestTextExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markedDaysAsText()
    {
        KalenderFixture f(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        const QDate sa(2026, 12, 12);
        const QDate so(2026, 12, 13);
        f.add(TerminTyp::Termin, QDateTime(sa, QTime(9, 5)), QStringLiteral("Frühstück"));
        f.add(TerminTyp::Termin, sa, QStringLiteral("Einkaufen"));
        f.add(TerminTyp::Jaehrlich, QDate(1990, 12, 12), QStringLiteral("Ben"));
        // Tasks never appear in the text.
        f.add(TerminTyp::Aufgabe, sa, QStringLiteral("Aufgabe steht nicht im Text"));
        TerminPtr serie =
            f.add(TerminTyp::Serie, QDateTime(QDate(2026, 12, 6), QTime(19, 0)), QStringLiteral("Chor"));
        serie->STconfi = 1000 * 0 + 1; // every week
        serie->STconfiNumber = 1;
        // The multi-day entry from Saturday to Sunday is listed under both days with the label
        // "Mehrtägig:".
        TerminPtr mehr = f.add(TerminTyp::Mehrtaegig, QDateTime(sa, QTime(8, 0)), QStringLiteral("Besuch"));
        mehr->DatumZeitEnde = toDateValue(so);
        // The entry in category 1 is hidden by ShowR = false and must not be in the text.
        f.add(TerminTyp::Termin, so, QStringLiteral("versteckt"))->k = 1;
        f.kalender.sichtbarkeit().ShowR = false;
        f.kalender.CneuFuellen();

        // Plain entries are indented two spaces, with the time only when they have one. Other
        // kinds are indented three spaces with a label, and the yearly entry shows on its day of
        // this year. Days are separated by a dashed rule, the text ends with a rule of equals
        // signs, and every line ends with "\r\n".
        const QString erwartet = QStringLiteral("12.12.2026 Samstag Tag:346 KW:50 \r\n"
                                                "  09:05 Frühstück\r\n"
                                                "  Einkaufen\r\n"
                                                "   Mehrtägig: Besuch\r\n"
                                                "   Jährlich: Ben\r\n"
                                                "------------------------------------------\r\n"
                                                "13.12.2026 Sonntag Tag:347 KW:50 \r\n"
                                                "   Serientermin: 19:00 Chor\r\n"
                                                "   Mehrtägig: Besuch\r\n"
                                                "==========================================\r\n");
        QCOMPARE(TextExport::text(f.kalender, {sa, so}), erwartet);
        // No days give an empty string, without the closing rule.
        QCOMPARE(TextExport::text(f.kalender, {}), QString());
    }
};

QTEST_GUILESS_MAIN(TestTextExport)
#include "TestTextExport.moc"
