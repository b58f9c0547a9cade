#include "platform/SaveFileLeftovers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

// What a killed writer leaves beside its target goes at the next save, once it is old
// enough that no living writer can still be filling it; nothing else is touched.
class TestSaveFileLeftovers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removesOnlyOldTemporaryFilesOfTheTarget()
    {
        QTemporaryDir dir;
        const QDateTime alt = QDateTime::currentDateTime().addSecs(-3600);
        auto datei = [&](const QString& name, bool altern) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.flush(); // a later flush would set the time anew
            if (altern)
                QVERIFY(f.setFileTime(alt, QFileDevice::FileModificationTime));
        };
        datei(QStringLiteral("termine.dat"), true);
        datei(QStringLiteral("termine.dat.Ab3xYz"), true);     // left by a killed writer
        datei(QStringLiteral("termine.dat.Qw7pLm"), false);    // a writer may be filling it now
        datei(QStringLiteral("termine.dat.unlesbar-1"), true); // a damaged store kept aside
        datei(QStringLiteral("termine.dat.a-b_cd"), true);     // not a temporary file's name
        datei(QStringLiteral("termine.datXAb3xYz"), true);
        datei(QStringLiteral("settings41.ini.Ab3xYz"), true); // another target's

        QCOMPARE(SaveFileLeftovers::remove(dir.filePath(QStringLiteral("termine.dat"))), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"settings41.ini.Ab3xYz", "termine.dat", "termine.dat.Qw7pLm",
                              "termine.dat.a-b_cd", "termine.dat.unlesbar-1", "termine.datXAb3xYz"}));
    }
};

QTEST_GUILESS_MAIN(TestSaveFileLeftovers)
#include "TestSaveFileLeftovers.moc"
