// The day notes of the marked days in one document.
#include "exchange/NotizenDokument.h"
#include "storage/SideFiles.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace tirsanel;
using namespace tirsanel::test;

class TestNotizenDokument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void collectsTheNotesOfMarkedDays_data()
    {
        QTest::addColumn<bool>("fuerDruck");
        QTest::newRow("document") << false;
        QTest::newRow("print variant without spacing lines") << true;
    }
    void collectsTheNotesOfMarkedDays()
    {
        QFETCH(bool, fuerDruck);
        KalenderFixture f(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        const SideFiles& dateien = f.kalender.seitendateien();
        // Only the second day gets a note; the first day has none and must add nothing to the
        // document.
        QVERIFY(dateien.saveNotiz(SideFiles::notizName(QDate(2026, 12, 14)), {"Erste Zeile", "Zweite"}));
        const QList<QDate> tage{QDate(2026, 12, 13), QDate(2026, 12, 14)};
        // A rule of 49 underscores, an empty line, the day's heading with weekday, day of the year
        // and week number, then a rule of 48 underscores, an empty line, the note lines and a
        // closing empty line.
        QStringList erwartet{QString(49, u'_'), QString(), "14.12.2026 Montag Tag:348 KW:51 ",
                             QString(48, u'_'), QString(), "Erste Zeile",
                             "Zweite",          QString()};
        // The print variant differs only in having no empty lines.
        if (fuerDruck)
            erwartet.removeAll(QString());
        QCOMPARE(NotizenDokument::zeilen(dateien, tage, fuerDruck), erwartet);
    }

    void noNotesGiveAnEmptyFile()
    {
        KalenderFixture f(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        const QStringList zeilen = NotizenDokument::zeilen(f.kalender.seitendateien(), {QDate(2026, 12, 13)});
        QVERIFY(zeilen.isEmpty());
        // Saving no lines still succeeds and writes an empty file.
        QVERIFY(NotizenDokument::speichern(f.ordner(), zeilen));
        QCOMPARE(readAll(f.pfad(NotizenDokument::Dateiname)), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestNotizenDokument)
#include "TestNotizenDokument.moc"
