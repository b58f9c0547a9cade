// Every ring is heard: each play of a WAV file gets a player of its own, and a sound
// that fails or does not start in time is replaced by the built-in melody as tones.
#include "reminders/Melodie.h"
#include "ui/reminders/MultimediaSound.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace tirsanel;

namespace {

// How the stand-in player behaves on the n-th play.
enum class Verhalten
{
    Startet,   // starts at once and ends a little later
    Fehler,    // reports an error while loading
    Stumm,     // never starts and never says why
    Verspaetet // starts only after the wait is over
};

class Spieler : public WavSpieler
{
public:
    Spieler(QObject* parent, Verhalten verhalten) : WavSpieler(parent), m_verhalten(verhalten) {}
    void spielen(const QString&) override
    {
        switch (m_verhalten) {
        case Verhalten::Startet:
            QTimer::singleShot(0, this, [this] {
                Q_EMIT begonnen();
                QTimer::singleShot(20, this, [this] { Q_EMIT beendet(); });
            });
            break;
        case Verhalten::Fehler:
            QTimer::singleShot(0, this, [this] { Q_EMIT fehlgeschlagen(); });
            break;
        case Verhalten::Stumm:
            break;
        case Verhalten::Verspaetet:
            QTimer::singleShot(200, this, [this] { Q_EMIT begonnen(); });
            break;
        }
    }

private:
    Verhalten m_verhalten;
};

// The sound output with its tones recorded instead of played.
class Ausgabe : public MultimediaSound
{
public:
    QList<QList<Ton>> toene;
    void toeneAbspielen(const QList<Ton>& t) override { toene.append(t); }
};

} // namespace

Q_DECLARE_METATYPE(QList<Verhalten>)

class TestMultimediaSound : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyRingIsHeard_data()
    {
        QTest::addColumn<QList<Verhalten>>("plays");
        QTest::addColumn<int>("ersatz"); // plays replaced by the tones

        QTest::newRow("all start") << QList<Verhalten>{Verhalten::Startet, Verhalten::Startet,
                                                       Verhalten::Startet}
                                   << 0;
        QTest::newRow("an error between")
            << QList<Verhalten>{Verhalten::Startet, Verhalten::Fehler, Verhalten::Startet} << 1;
        QTest::newRow("silent ones in a row")
            << QList<Verhalten>{Verhalten::Stumm, Verhalten::Stumm, Verhalten::Stumm, Verhalten::Startet}
            << 3;
        QTest::newRow("too late to count") << QList<Verhalten>{Verhalten::Verspaetet} << 1;
    }

    void everyRingIsHeard()
    {
        QFETCH(QList<Verhalten>, plays);
        QFETCH(int, ersatz);
        Ausgabe ausgabe;
        ausgabe.setStartFrist(100);
        QList<QPointer<WavSpieler>> spieler;
        qsizetype naechster = 0;
        ausgabe.setSpielerFabrik([&](QObject* parent) -> WavSpieler* {
            auto* s = new Spieler(parent, plays.at(naechster++));
            spieler.append(s);
            return s;
        });

        for (qsizetype i = 0; i < plays.size(); ++i)
            ausgabe.wavAbspielen(QStringLiteral("/programm/wecker.wav"));

        // A fresh player for each play, none of them left behind.
        QCOMPARE(spieler.size(), plays.size());
        QTRY_COMPARE_WITH_TIMEOUT(ausgabe.laufendeSpieler(), 0, 5000);
        QTest::qWait(150); // a late start after the wait changes nothing any more
        QCOMPARE(ausgabe.toene.size(), ersatz);
        for (const QList<Ton>& t : ausgabe.toene)
            QCOMPARE(t, Melodie::standard());
    }

    // Without an audio output there is no player, and nothing stands in for it.
    void noOutputNoPlayer()
    {
        Ausgabe ausgabe;
        ausgabe.setSpielerFabrik([](QObject*) -> WavSpieler* { return nullptr; });
        ausgabe.wavAbspielen(QStringLiteral("/programm/wecker.wav"));
        QCOMPARE(ausgabe.laufendeSpieler(), 0);
        QVERIFY(ausgabe.toene.isEmpty());
    }
};

QTEST_MAIN(TestMultimediaSound)
#include "TestMultimediaSound.moc"
