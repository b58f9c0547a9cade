// Loading an exchange file of any kind: the suffix, not the content, decides the reader.
#include "exchange/ExchangeFiles.h"
#include "model/DateValue.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

namespace {

// A minimal calendar with one all-day event on 13 December 2026 called Brunch.
const QByteArray kIcs = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:brunch@example.org\r\n"
                        "DTSTART;VALUE=DATE:20261213\r\nSUMMARY:Brunch\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
// The same entry as an exchange file, written by the real writer.
QByteArray austauschDatei()
{
    auto t = std::make_shared<TTermin>();
    t->TUID = QStringLiteral("gut00001");
    t->DatumZeit = toDateValue(QDate(2026, 12, 13));
    t->Text = QStringLiteral("Brunch");
    return AustauschDatei::tir6Inhalt({t});
}
const QByteArray kTir = "T  03.04.2011 Brunch\r\n";

} // namespace

class TestExchangeFiles : public QObject
{
    Q_OBJECT

private:
    // One directory for all rows; each row writes its own file name, so rows do not get in each
    // other's way.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void readsBySuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<int>("art");
        QTest::addColumn<bool>("gelesen");
        const int ics = int(ExchangeFiles::Art::Ics);
        const int tir6 = int(ExchangeFiles::Art::Tir6);
        const int tir = int(ExchangeFiles::Art::Tir);
        const int unbekannt = int(ExchangeFiles::Art::Unbekannt);
        QTest::newRow("iCalendar") << "a.ics" << kIcs << ics << true;
        QTest::newRow("suffix in capitals") << "B.ICS" << kIcs << ics << true;
        QTest::newRow("exchange file") << "c.tir6" << austauschDatei() << tir6 << true;
        QTest::newRow("Tirsanel 5 lines") << "d.tir" << kTir << tir << true;
        // An unknown suffix gives the kind Unbekannt, yet the file is read as an exchange file.
        QTest::newRow("unknown suffix read as exchange file")
            << "e.txt" << austauschDatei() << unbekannt << true;
        // iCalendar content is read only under .ics: under .txt or .tir6 it fails, which shows the
        // content is not examined to pick the reader.
        QTest::newRow("iCalendar under another suffix") << "f.txt" << kIcs << unbekannt << false;
        QTest::newRow("iCalendar named .tir6") << "g.tir6" << kIcs << tir6 << false;
    }
    void readsBySuffix()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, inhalt);
        QFETCH(int, art);
        QFETCH(bool, gelesen);
        const QString pfad = m_dir.filePath(name);
        test::writeAll(pfad, inhalt);
        // The suffix is compared without case, as B.ICS shows.
        QCOMPARE(int(ExchangeFiles::artVon(pfad)), art);
        const AustauschDatei::Gelesen g = ExchangeFiles::lesen(pfad);
        // A failed read yields no entries and names the file.
        if (!gelesen) {
            QVERIFY(g.termine.isEmpty());
            QVERIFY2(g.fehler.contains(name), qPrintable(g.fehler));
            return;
        }
        QVERIFY2(g.ok(), qPrintable(g.fehler));
        QCOMPARE(g.termine.size(), 1);
        QCOMPARE(g.termine[0]->Text, QStringLiteral("Brunch"));
    }
};

QTEST_GUILESS_MAIN(TestExchangeFiles)
#include "TestExchangeFiles.moc"
