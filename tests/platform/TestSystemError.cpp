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
};

QTEST_GUILESS_MAIN(TestSystemError)
#include "TestSystemError.moc"
