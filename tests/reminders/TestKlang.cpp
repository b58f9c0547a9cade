// The sounds: "melodie.ini", the generated tones, and which files are played.
#include "reminders/Klang.h"
#include "reminders/TonErzeugung.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace tirsanel;

namespace {

// Records what would have sounded.
class Aufnahme : public KlangAusgabe
{
public:
    // Only the file name is kept, so checks do not depend on the temporary folder.
    void wavAbspielen(const QString& pfad) override { dateien << QFileInfo(pfad).fileName(); }
    void toeneAbspielen(const QList<Ton>& t) override { melodien << t; }

    // File names in the order they were played.
    QStringList dateien;
    // Each tone list handed over for playing, one entry per melody.
    QList<QList<Ton>> melodien;
};

} // namespace

class TestKlang : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three lines make one tone; only whole groups play; a bad line ends the melody there
    // with a German description, the tones before it still play.
    void melodyFile_data()
    {
        QTest::addColumn<QByteArray>("datei");
        QTest::addColumn<QList<Ton>>("toene");
        QTest::addColumn<QString>("fehler");

        QTest::newRow("two tones") << QByteArray("440\r\n100\r\n20\r\n880\r\n200\r\n0\r\n")
                                   << QList<Ton>{{440, 100, 20}, {880, 200, 0}} << QString();
        QTest::newRow("seven lines play two tones") << QByteArray("440\n100\n20\n880\n200\n0\n660\n")
                                                    << QList<Ton>{{440, 100, 20}, {880, 200, 0}} << QString();
        QTest::newRow("blanks around the numbers")
            << QByteArray(" 440 \n100\n\t20\n") << QList<Ton>{{440, 100, 20}} << QString();
        QTest::newRow("empty file") << QByteArray() << QList<Ton>() << QString();
        QTest::newRow("a word in line 5")
            << QByteArray("440\n100\n20\n880\nlang\n0\n660\n100\n0\n") << QList<Ton>{{440, 100, 20}}
            << QStringLiteral(
                   "Die Melodie-Datei \"melodie.ini\" enthält in Zeile 5 keine ganze Zahl (\"lang\"). "
                   "Der Wecker spielt nur die Töne vor dieser Zeile.");
        QTest::newRow("a fraction in line 1")
            << QByteArray("440.5\n100\n20\n") << QList<Ton>()
            << QStringLiteral(
                   "Die Melodie-Datei \"melodie.ini\" enthält in Zeile 1 keine ganze Zahl (\"440.5\"). "
                   "Der Wecker spielt nur die Töne vor dieser Zeile.");
        QTest::newRow("a tone far too long")
            << QByteArray("440\n100\n20\n880\n3600000\n0\n") << QList<Ton>{{440, 100, 20}}
            << QStringLiteral(
                   "Die Melodie-Datei \"melodie.ini\" enthält in Zeile 5 den Wert 3600000, erlaubt sind "
                   "0 bis 10000. Der Wecker spielt nur die Töne vor dieser Zeile.");
        QTest::newRow("a negative pause")
            << QByteArray("440\n100\n-5\n") << QList<Ton>()
            << QStringLiteral(
                   "Die Melodie-Datei \"melodie.ini\" enthält in Zeile 3 den Wert -5, erlaubt sind 0 bis "
                   "10000. Der Wecker spielt nur die Töne vor dieser Zeile.");
    }

    void melodyFile()
    {
        QFETCH(QByteArray, datei);
        QFETCH(QList<Ton>, toene);
        QFETCH(QString, fehler);

        QTemporaryDir dir;
        // Melodie::laden takes the folder with a trailing '/' and reads Melodie::dateiname inside
        // it.
        test::writeAll(dir.filePath(Melodie::dateiname), datei);
        const Melodie m = Melodie::laden(dir.path() + u'/');
        QCOMPARE(m.toene, toene);
        QCOMPARE(m.fehler, fehler);
    }

    void withoutFileTheBuiltInMelody()
    {
        QTemporaryDir dir;
        const Melodie m = Melodie::laden(dir.path() + u'/');
        // Without the file, four built-in tones play and no error is set.
        QCOMPARE(m.toene, (QList<Ton>{{528, 200, 50}, {660, 200, 50}, {792, 200, 50}, {1056, 500, 0}}));
        QVERIFY(m.fehler.isEmpty());
    }

    void unreadableFileIsReportedAndTheBuiltInMelodyPlays()
    {
        QTemporaryDir dir;
        // A folder with the file's name makes the file impossible to read. Unlike a bad line, this
        // yields the whole built-in melody and a message ending in a different sentence.
        QVERIFY(QDir(dir.path()).mkdir(Melodie::dateiname));
        const Melodie m = Melodie::laden(dir.path() + u'/');
        QCOMPARE(m.toene, Melodie::standard());
        QVERIFY2(m.fehler.startsWith(QStringLiteral("Die Melodie-Datei \"")), qPrintable(m.fehler));
        QVERIFY(m.fehler.endsWith(QStringLiteral("Der Wecker spielt die eingebaute Melodie.")));
    }

    // Sounds of the program folder play only when the file is there; a missing one is
    // skipped without a word. The melody plays only when switched on, and a faulty file
    // is reported once, not at every ring.
    void whatIsPlayed()
    {
        QTemporaryDir programm;
        QTemporaryDir daten;
        test::writeAll(programm.filePath(QStringLiteral("wecker.wav")), "RIFF");
        auto aufnahme = std::make_unique<Aufnahme>();
        // The raw pointer is kept before ownership moves into Klang, so the test can read the
        // recordings while klang lives.
        Aufnahme* a = aufnahme.get();
        Klang klang(programm.path() + u'/', daten.path() + u'/', std::move(aufnahme));

        // Only wecker.wav exists in the program folder, so kuckuck is skipped and nothing else is
        // recorded.
        klang.playEinSound(Klang::wecker);
        klang.playEinSound(Klang::kuckuck);
        QCOMPARE(a->dateien, QStringList{QStringLiteral("wecker.wav")});

        // dopieps(false) plays nothing; dopieps(true) plays one melody, the built-in one, since
        // the data folder has no file yet.
        QCOMPARE(klang.dopieps(false), QString());
        QVERIFY(a->melodien.isEmpty());
        QCOMPARE(klang.dopieps(true), QString());
        QCOMPARE(a->melodien.size(), 1);

        test::writeAll(daten.filePath(Melodie::dateiname), "440\n100\n20\nx\n100\n0\n");
        QVERIFY(klang.dopieps(true).contains(QStringLiteral("Zeile 4")));
        QCOMPARE(klang.dopieps(true), QString());
        QCOMPARE(a->melodien.last(), (QList<Ton>{{440, 100, 20}}));

        klang.DoBeep(1000, 300);
        // DoBeep comes out as one tone of that pitch and length with no pause.
        QCOMPARE(a->melodien.last(), (QList<Ton>{{1000, 300, 0}}));
    }

    // The tones as samples: one sample per channel and tick for every millisecond of
    // sound and pause, silence in the pauses, a soft start, and never beyond a minute.
    void generatedSamples()
    {
        const QByteArray pcm = TonErzeugung::pcm16({{1000, 100, 50}, {0, 10, 0}}, 8000, 2);
        // At 8000 Hz, 100 ms of sound is 800 ticks, the 50 ms pause 400 and the 10 ms
        // zero-frequency tone 80. At 2 channels and 2 bytes that is 1280 * 4 = 5120 bytes; sample
        // indices count each channel, so tick 800 is index 1600.
        QCOMPARE(pcm.size(), (800 + 400 + 80) * 2 * 2);
        auto sample = [&pcm](int i) { return qFromLittleEndian<qint16>(pcm.constData() + 2 * i); };
        // The soft start begins at 0, and the peak above 10000 shows the tone is loud.
        QCOMPARE(sample(0), qint16(0));
        int spitze = 0;
        for (int i = 0; i < 800 * 2; ++i)
            spitze = std::max(spitze, std::abs(int(sample(i))));
        QVERIFY(spitze > 10000);
        for (int i = 800 * 2; i < 1280 * 2; ++i)
            QCOMPARE(sample(i), qint16(0));

        const QByteArray lang = TonErzeugung::pcm16(QList<Ton>(10, {440, 10000, 0}), 8000);
        // Ten tones of 10000 ms would last 100 s. The size instead matches maxGesamtMs at 8
        // samples per ms and 2 bytes each, which is one channel when none is given.
        QCOMPARE(lang.size(), TonErzeugung::maxGesamtMs * 8 * 2);
    }

    void wavHeader()
    {
        const QByteArray wav = TonErzeugung::wav(QByteArray(100, '\1'), 22050, 1);
        // 100 data bytes plus a 44-byte header give 144. The RIFF size at offset 4 excludes its
        // first 8 bytes (136). Offset 24 holds the rate, 34 the 16 bits per sample, and 40 the
        // data length.
        QCOMPARE(wav.size(), 144);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(136));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), quint32(22050));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(100));
    }

    // The shipped sounds are made at build time and are real PCM WAV files.
    void shippedSounds_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& n : {Klang::wecker, Klang::kuckuck, Klang::ticktack})
            QTest::newRow(qPrintable(n)) << n;
    }

    void shippedSounds()
    {
        QFETCH(QString, name);
        // The shipped WAV files are read from the folder that test::programDir names.
        const QByteArray wav = test::readAll(test::programDir() + u'/' + name);
        QVERIFY(wav.size() > 44 + 22050); // at least half a second
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        // Format code 1 at offset 20 marks PCM. A data length of everything after the 44-byte
        // header means no other chunk follows.
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(wav.size() - 44));
    }
};

QTEST_GUILESS_MAIN(TestKlang)
#include "TestKlang.moc"
