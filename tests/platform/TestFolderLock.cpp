#include "platform/FolderLock.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/file.h>
#include <unistd.h>

using namespace tirsanel;

// Lock files left by a writer that died while it created them: empty, because it was
// killed between creating the file and writing its process number into it. Such a file
// must not keep the folder locked until QLockFile's age limit, yet a file that a living
// writer is filling at this moment must stay.
class TestFolderLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyLockFilesOfDeadWriters_data()
    {
        QTest::addColumn<QStringList>("leer");     // empty files, relative to the lock file's name
        QTest::addColumn<QStringList>("gefuellt"); // files naming a process that has ended
        QTest::addColumn<int>("alterSekunden");
        QTest::addColumn<bool>("gehalten"); // another open file description holds the flock
        QTest::addColumn<bool>("frei");
        QTest::newRow("empty lock") << QStringList{""} << QStringList{} << 10 << false << true;
        QTest::newRow("empty helper of a stale lock")
            << QStringList{".rmlock"} << QStringList{""} << 10 << false << true;
        QTest::newRow("empty helper deep in a chain")
            << QStringList{".rmlock.rmlock.rmlock"} << QStringList{"", ".rmlock", ".rmlock.rmlock"} << 10
            << false << true;
        QTest::newRow("being filled right now") << QStringList{""} << QStringList{} << 0 << false << false;
        QTest::newRow("held by a living writer") << QStringList{""} << QStringList{} << 10 << true << false;
    }

    void emptyLockFilesOfDeadWriters()
    {
        QFETCH(QStringList, leer);
        QFETCH(QStringList, gefuellt);
        QFETCH(int, alterSekunden);
        QFETCH(bool, gehalten);
        QFETCH(bool, frei);
        QTemporaryDir dir;
        const QString sperre = dir.filePath(FolderLock::FileName);
        // A process number that cannot be running: beyond the kernel's largest.
        for (const QString& name : gefuellt)
            test::writeAll(sperre + name,
                           "99999999\ntirsanel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        for (const QString& name : leer)
            test::writeAll(sperre + name, {});
        const QDateTime damals = QDateTime::currentDateTime().addSecs(-alterSekunden);
        for (const QString& name : leer + gefuellt) {
            QFile f(sperre + name);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(damals, QFileDevice::FileModificationTime));
        }
        QFile halter(sperre + leer.first());
        if (gehalten) {
            QVERIFY(halter.open(QIODevice::ReadOnly));
            QCOMPARE(::flock(halter.handle(), LOCK_EX | LOCK_NB), 0);
        }

        const FolderLock lock(dir.path(), 300);
        QCOMPARE(lock.isLocked(), frei);
        if (frei) {
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList{FolderLock::FileName});
        } else {
            QVERIFY(lock.errorText().contains(QStringLiteral("Sperrdatei")));
            QVERIFY(QFile::exists(sperre + leer.first()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFolderLock)
#include "TestFolderLock.moc"
