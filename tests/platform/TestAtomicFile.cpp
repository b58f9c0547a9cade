#include "platform/AtomicFile.h"
#include "platform/FolderLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace tirsanel;

Q_DECLARE_METATYPE(tirsanel::AtomicFile::Options)

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writePlain(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Everything in the folder but the lock file.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    names.removeIf([](const QString& name) { return name.startsWith(FolderLock::FileName); });
    return names;
}

const qsizetype kBigSize = 8 * 1024 * 1024;

// The child's side of the two-process cases, run from main() before QTest takes over.
int childMain(const QStringList& args)
{
    const QString path = args.value(2);
    if (args.value(1) == QLatin1String("--alternate")) {
        // Writes whole files of one letter each, one after the other, until killed.
        for (char letter = 'a';; letter = letter == 'a' ? 'b' : 'a') {
            AtomicFile file(path, {.folderLock = true});
            if (!file.open())
                return 2;
            std::fputs("open\n", stdout);
            std::fflush(stdout);
            if (!file.write(QByteArray(kBigSize, letter)) || !file.commit())
                return 2;
        }
    }
    if (args.value(1) == QLatin1String("--limited")) {
        // A file size limit stands in for a full disk: the write fails half way.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        QString reason;
        if (AtomicFile::write(path, QByteArray(64 * 1024, 'n'), {.sync = true}, &reason))
            return 0;
        std::fputs(reason.toUtf8().constData(), stdout);
        return 1;
    }
    return 4;
}

} // namespace

// A file is replaced as a whole or not at all, whatever the options, the failure or the
// moment a writer dies.
class TestAtomicFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesWithEveryOption_data()
    {
        QTest::addColumn<AtomicFile::Options>("options");
        QTest::addColumn<bool>("leftoverRemoved");
        QTest::newRow("plain") << AtomicFile::Options{} << false;
        QTest::newRow("sync") << AtomicFile::Options{.sync = true} << false;
        QTest::newRow("folder lock") << AtomicFile::Options{.folderLock = true} << false;
        QTest::newRow("leftovers") << AtomicFile::Options{.removeLeftovers = true} << true;
        QTest::newRow("direct write fallback") << AtomicFile::Options{.directWriteFallback = true} << false;
        QTest::newRow("all") << AtomicFile::Options{.sync = true,
                                                    .folderLock = true,
                                                    .removeLeftovers = true,
                                                    .directWriteFallback = true}
                             << true;
    }
    void replacesWithEveryOption()
    {
        QFETCH(AtomicFile::Options, options);
        QFETCH(bool, leftoverRemoved);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("termine.dat"));
        writePlain(path, "alt");
        // What a writer killed an hour ago left behind.
        const QString leftover = path + QStringLiteral(".Ab3xYz");
        writePlain(leftover, "halb");
        {
            QFile f(leftover);
            QVERIFY(f.open(QIODevice::Append));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
        }

        AtomicFile file(path, options);
        QVERIFY(file.open());
        QVERIFY(file.write("neu "));
        QVERIFY(file.device()->write("Inhalt") == 6);
        QCOMPARE(readAll(path), QByteArray("alt")); // nothing shows before the commit
        QVERIFY(file.commit());
        QVERIFY(file.reason().isEmpty());

        QCOMPARE(readAll(path), QByteArray("neu Inhalt"));
        QStringList expected{QStringLiteral("termine.dat")};
        if (!leftoverRemoved)
            expected.append(QStringLiteral("termine.dat.Ab3xYz"));
        QCOMPARE(filesIn(dir.path()), expected);
    }

    void cancelledOrDestroyedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("destroyed without commit") << false;
    }
    void cancelledOrDestroyedWriteKeepsTheOldFile()
    {
        QFETCH(bool, cancel);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        writePlain(path, "alt");
        {
            AtomicFile file(path, {.folderLock = true});
            QVERIFY(file.open());
            QVERIFY(file.write("neu"));
            if (cancel) {
                file.cancel();
                QVERIFY(!file.commit());
            }
        }
        QCOMPARE(readAll(path), QByteArray("alt"));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("a.txt")});
        // The lock went with the write: another writer gets it at once.
        FolderLock lock(dir.path(), 0);
        QVERIFY(lock.isLocked());
    }

    void failuresNameThePathAndTheReason_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<bool>("folderLock");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("missing folder") << QStringLiteral("fehlt/a.txt") << false << QString();
        QTest::newRow("missing folder, locked")
            << QStringLiteral("fehlt/a.txt") << true << QStringLiteral("Ordner");
        QTest::newRow("a file on the way") << QStringLiteral("datei/a.txt") << false << QString();
        QTest::newRow("a folder at the path") << QStringLiteral("ordner") << true << QStringLiteral("Ordner");
    }
    void failuresNameThePathAndTheReason()
    {
        QFETCH(QString, relativePath);
        QFETCH(bool, folderLock);
        QFETCH(QString, reasonPart);
        QTemporaryDir dir;
        writePlain(dir.filePath(QStringLiteral("datei")), "x");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner")));
        const QString path = dir.filePath(relativePath);

        AtomicFile file(path, {.folderLock = folderLock});
        QVERIFY(!file.open());
        QVERIFY(!file.reason().isEmpty());
        QVERIFY2(file.reason().contains(reasonPart), qPrintable(file.reason()));
        QVERIFY(file.errorText().contains(QDir::toNativeSeparators(path)));
        QVERIFY(file.errorText().contains(file.reason()));
        QVERIFY(!file.write("x"));
        QVERIFY(!file.commit());

        QString reason;
        QVERIFY(!AtomicFile::write(path, "x", {.folderLock = folderLock}, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("datei")});
    }

    void readOnlyFolderKeepsTheOldFile()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        writePlain(path, "alt");
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString reason;
        const bool written = AtomicFile::write(path, "neu", {.removeLeftovers = true}, &reason);
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));
        QVERIFY(!written);
        QVERIFY(!reason.isEmpty());
        QCOMPARE(readAll(path), QByteArray("alt"));
    }

    void busyFolderLockIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QSemaphore held, release;
        // The lock is re-entrant within a thread, so another thread holds it.
        std::thread holder([&] {
            FolderLock lock(dir.path());
            held.release();
            release.acquire();
        });
        held.acquire();
        QString reason;
        const bool written =
            AtomicFile::write(path, "neu", {.folderLock = true, .lockTimeoutMs = 100}, &reason);
        release.release();
        holder.join();
        QVERIFY(!written);
        QVERIFY2(reason.contains(FolderLock::FileName), qPrintable(reason));
        QVERIFY(!QFile::exists(path));
        QVERIFY(AtomicFile::write(path, "neu", {.folderLock = true, .lockTimeoutMs = 100}));
    }

    void fullDiskKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        writePlain(path, "alt");
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--limited"), path});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        QVERIFY(!child.readAllStandardOutput().isEmpty()); // the reason
        QCOMPARE(readAll(path), QByteArray("alt"));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("a.txt")});
    }

    void killedWriterLeavesOldOrNew_data()
    {
        QTest::addColumn<int>("commitsBeforeKill");
        QTest::newRow("during the first write") << 0;
        QTest::newRow("after one") << 1;
        QTest::newRow("after three") << 3;
    }
    void killedWriterLeavesOldOrNew()
    {
        QFETCH(int, commitsBeforeKill);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("termine.dat"));
        writePlain(path, QByteArray(kBigSize, 'o'));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--alternate"), path});
        QVERIFY(child.waitForStarted());
        // Killed while it fills the file after that many complete writes.
        int opened = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (opened += int(child.readAllStandardOutput().count('\n'))) > commitsBeforeKill, 60000);
        child.kill();
        QVERIFY(child.waitForFinished(60000));

        const QByteArray content = readAll(path);
        QCOMPARE(content.size(), kBigSize);
        const char letter = content.front();
        QVERIFY(letter == 'o' || letter == 'a' || letter == 'b');
        QCOMPARE(content.count(letter), kBigSize);

        // The next writer under the lock clears what the killed one left, once it is old.
        for (const QString& name : filesIn(dir.path())) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::Append));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
        }
        QVERIFY(AtomicFile::write(path, "neu", {.folderLock = true, .removeLeftovers = true}));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("termine.dat")});
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2 && (std::strcmp(argv[1], "--alternate") == 0 || std::strcmp(argv[1], "--limited") == 0))
        return childMain(app.arguments());
    TestAtomicFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestAtomicFile.moc"
