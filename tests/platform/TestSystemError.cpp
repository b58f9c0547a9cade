#include "platform/SystemError.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

class TestSystemError : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A write is judged before the lock file is made, so the user hears about the
    // folder, not about a lock file that could not be created.
    void whyUnwritable_data()
    {
        QTest::addColumn<QString>("target"); // below the test folder, which holds "ordner/" and "datei"
        QTest::addColumn<QString>("reason");
        QTest::newRow("new file in a folder") << "ordner/neu.txt" << QString();
        QTest::newRow("existing file") << "datei" << QString();
        QTest::newRow("missing folder") << "fehlt/tiefer/neu.txt"
                                        << "Datei oder Ordner nicht gefunden";
        QTest::newRow("file in the way") << "datei/neu.txt"
                                         << "Ein Teil des Pfads ist kein Ordner";
        QTest::newRow("file in the way further up") << "datei/tiefer/neu.txt"
                                                    << "Ein Teil des Pfads ist kein Ordner";
        QTest::newRow("folder at the file's place") << "ordner"
                                                    << "Es handelt sich um einen Ordner, nicht um eine Datei";
    }

    void whyUnwritable()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("ordner")));
        test::writeAll(tmp.filePath(QStringLiteral("datei")), "x");
        QCOMPARE(SystemError::whyUnwritable(tmp.filePath(target)), reason);
    }

    // The size shown must never read as within the limit it exceeds.
    void tooLarge_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("text");
        constexpr qint64 mb = qint64(1) << 20;
        QTest::newRow("whole megabytes")
            << 200 * mb << 64 * mb << "die Datei ist mit 200 MB zu groß; gelesen werden Dateien bis 64 MB";
        QTest::newRow("one byte above")
            << 64 * mb + 1 << 64 * mb
            << "die Datei ist mit 64,1 MB zu groß; gelesen werden Dateien bis 64 MB";
        QTest::newRow("fraction") << 16 * mb + mb / 2 << 16 * mb
                                  << "die Datei ist mit 16,5 MB zu groß; gelesen werden Dateien bis 16 MB";
    }

    void tooLarge()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(QString, text);
        QCOMPARE(SystemError::tooLarge(size, limit), text);
    }
};

QTEST_GUILESS_MAIN(TestSystemError)
#include "TestSystemError.moc"
