#include "storage/killwriter/KillWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <numeric>

using namespace tirsanel;
using namespace tirsanel::killwriter;

namespace {

constexpr int kRunden = 300;

// One writer process and what its lines tell.
class Schreiber
{
public:
    Schreiber(Art art, const QString& ordner)
    {
        m_p.setProgram(QStringLiteral(TIRSANEL_KILLWRITER));
        m_p.setArguments({name(art), ordner});
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start();
    }
    ~Schreiber()
    {
        m_p.kill();
        m_p.waitForFinished(-1);
    }

    // The next line; empty when the writer ended without one.
    QByteArray zeile()
    {
        QElapsedTimer uhr;
        uhr.start();
        while (!m_p.canReadLine() && uhr.elapsed() < 120000) {
            if (!m_p.waitForReadyRead(1000) && m_p.state() == QProcess::NotRunning)
                break;
        }
        return verarbeiten(m_p.readLine().trimmed());
    }

    // Waits for a line starting with `art`; false when the writer ended first.
    bool warten(const QByteArray& art)
    {
        for (QByteArray z = zeile(); !z.isEmpty(); z = zeile()) {
            if (z.startsWith(art))
                return true;
        }
        return false;
    }

    // Ends the writer with SIGKILL and reads what it wrote until then.
    void toeten()
    {
        m_p.kill();
        m_p.waitForFinished(-1);
        for (const QByteArray& z : m_p.readAllStandardOutput().split('\n'))
            verarbeiten(z.trimmed());
    }

    bool beendet() const { return m_p.state() == QProcess::NotRunning; }

    QByteArray gelesen;   // the first line
    int gespeichert = -1; // the Stand of the last completed save, -1 for none
    int inArbeit = -1;    // the Stand of a save begun and not completed, -1 for none
    QList<int> dauern;    // ms of each completed save, the process's first one first
    QStringList fehler;

private:
    QByteArray verarbeiten(const QByteArray& z)
    {
        const QList<QByteArray> teile = z.split(' ');
        if (teile.at(0) == "gelesen") {
            gelesen = z;
        } else if (teile.at(0) == "schreibe") {
            inArbeit = teile.value(1).toInt();
        } else if (teile.at(0) == "gespeichert") {
            gespeichert = teile.value(1).toInt();
            inArbeit = -1;
            dauern << teile.value(2).toInt();
        } else if (teile.at(0) == "fehler") {
            fehler << QString::fromUtf8(z);
        }
        return z;
    }

    QProcess m_p;
};

} // namespace

// A writer killed with SIGKILL at any moment of a save leaves each file either as it
// was before that save or as that save meant it, and complete: never empty, cut off,
// mixed or missing. The writer saves one file over and over (tests/storage/killwriter);
// after every kill the next writer reads the file with the program's own reader first.
class TestCrashSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesOldOrNew_data()
    {
        QTest::addColumn<Art>("art");
        QTest::newRow("termine.dat, 30000 entries") << Art::Termine;
        QTest::newRow("settings41.ini") << Art::Einstellungen;
        QTest::newRow("Todo.txt") << Art::Todo;
    }

    void killedWriterLeavesOldOrNew()
    {
        QFETCH(Art, art);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        quint32 seed = QRandomGenerator::global()->generate();
        if (qEnvironmentVariableIsSet("TIRSANEL_KILL_SEED"))
            seed = quint32(qEnvironmentVariable("TIRSANEL_KILL_SEED").toUInt());
        QRandomGenerator zufall(seed);

        // A first writer completes a few saves: the file exists and the time of a writer's
        // first save is known, over twice which the kills are spread.
        int alt = 0;
        int neu = -1;
        QList<int> erste;
        {
            Schreiber erster(art, dir.path());
            for (int i = 0; i < 3; ++i)
                QVERIFY(erster.warten("gespeichert"));
            erster.toeten();
            QVERIFY2(erster.fehler.isEmpty(), qPrintable(erster.fehler.join(u'\n')));
            alt = erster.gespeichert;
            neu = erster.inArbeit;
            erste << erster.dauern.first();
        }

        QStringList fehler;
        QSet<int> staende; // what the rounds found on disk
        int speicherungen = 0;
        int neuGelesen = 0;  // rounds that found the content of the save the kill cut short
        double faktor = 2.0; // the kill window in times a first save's duration
        for (int runde = 1; runde <= kRunden + 1; ++runde) {
            Schreiber s(art, dir.path());
            // What the kill of the round before left behind, as the program reads it.
            s.zeile();
            const QList<QByteArray> gelesen = s.gelesen.split(' ');
            const int stand = gelesen.value(1).toInt();
            if (gelesen.size() != 4 || gelesen.at(3) != "1" || (stand != alt && stand != neu) ||
                gelesen.at(2).toInt() != anzahl(art, stand)) {
                fehler << QStringLiteral("Runde %1: „%2“; erwartet Stand %3 (%4 Einträge) oder %5 (%6)")
                              .arg(runde)
                              .arg(QString::fromUtf8(s.gelesen))
                              .arg(alt)
                              .arg(anzahl(art, alt))
                              .arg(neu)
                              .arg(anzahl(art, qMax(neu, 0)));
            }
            staende.insert(stand);
            if (stand == neu)
                ++neuGelesen;
            if (runde > kRunden) {
                // And the folder takes the next save, without waiting for a dead writer's lock.
                if (!s.warten("gespeichert"))
                    fehler << QStringLiteral("Nach dem letzten Kill: %1").arg(s.fehler.join(u' '));
                break;
            }

            // The kill falls anywhere in the first saves: serialising, writing, syncing,
            // renaming, or between two saves.
            if (!s.warten("schreibe")) {
                fehler << QStringLiteral("Runde %1: der Schreiber endete vor dem Speichern").arg(runde);
                break;
            }
            const qint64 erstesMs = std::accumulate(erste.cbegin(), erste.cend(), qint64(0)) / erste.size();
            QThread::msleep(
                zufall.bounded(int(qBound(qint64(2), qint64(faktor * erstesMs) + 2, qint64(5000)))));
            if (s.beendet())
                fehler << QStringLiteral("Runde %1: der Schreiber endete von selbst").arg(runde);
            s.toeten();
            fehler << s.fehler;
            alt = s.gespeichert != -1 ? s.gespeichert : stand;
            neu = s.inArbeit;
            if (!s.dauern.isEmpty())
                erste << s.dauern.first();
            speicherungen += int(s.dauern.size());
            // A loaded machine makes saves slower than the first ones measured: the
            // window widens while kills keep falling before any save completed and
            // narrows while they fall after, so both kinds of kill stay frequent.
            faktor = s.dauern.isEmpty() ? qMin(faktor * 1.25, 50.0) : qMax(faktor / 1.25, 1.0);
        }

        const QStringList reste =
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        qInfo("%s: %d Runden (Startwert %u), Fehler: %d; zwischen den Kills %d Speicherungen "
              "abgeschlossen, %d verschiedene Stände gelesen, %d-mal der Stand der abgebrochenen "
              "Speicherung; Dateien danach: %s",
              qPrintable(name(art)), kRunden, seed, int(fehler.size()), speicherungen, int(staende.size()),
              neuGelesen, qPrintable(reste.join(QStringLiteral(", "))));
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler.mid(0, 10).join(u'\n')));
        // Kills that all fell before the first rename would leave the file as it was and
        // prove nothing; the saves between them show that the file kept changing.
        QVERIFY2(staende.size() > kRunden / 10,
                 qPrintable(QStringLiteral("nur %1 verschiedene Stände").arg(staende.size())));
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "TestCrashSafety.moc"
