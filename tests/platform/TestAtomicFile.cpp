/*
 * Checks that AtomicFile writes new content under a temporary name beside the target and shows it
 * at the target only on commit, together with the folder lock and SaveFileLeftovers cleanup. Each
 * test makes a QTemporaryDir and writes an old file with plain QFile. It runs one write with some
 * options, then compares the target's bytes and the folder listing without the lock file. Three
 * cases need a writer that can be killed, held or limited. For these, the test starts this same
 * executable again with --alternate, --limited or --held, and main hands those runs to childMain
 * before QTest parses any argument.
 */
#include "platform/AtomicFile.h"
#include "platform/FolderLock.h"
#include "platform/SaveFileLeftovers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tirsanel;

// QTest::addColumn and QFETCH can carry Options as a data column only once it is a declared
// metatype.
Q_DECLARE_METATYPE(tirsanel::AtomicFile::Options)

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unopenable or missing file yields an empty array, so "no file" compares equal to empty
    // content in the checks below.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writePlain(const QString& path, const QByteArray& bytes)
{
    // Setup goes through QFile, not AtomicFile, so the old content never depends on the code under
    // test.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Everything in the folder but the lock file.
QStringList filesIn(const QString& folder)
{
    // Hidden is included so that names starting with a dot are still listed; sorting by name keeps
    // comparisons against fixed lists stable.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Drops the lock file and anything whose name begins with it, so listings show only the target
    // and any temporary or leftover files.
    names.removeIf([](const QString& name) { return name.startsWith(FolderLock::FileName); });
    return names;
}

// 8 MiB, that is 8388608 bytes; the killed-writer test needs the surviving file to have exactly
// this size in a single letter.
const qsizetype kBigSize = 8 * 1024 * 1024;

// The child's side of the two-process cases, run from main() before QTest takes over.
int childMain(const QStringList& args)
{
    // args[0] is the program and args[1] the mode, so the target path is args[2]; value() yields
    // an empty string when it is absent.
    const QString path = args.value(2);
    if (args.value(1) == QLatin1String("--alternate")) {
        // Writes whole files of one letter each, one after the other, until killed.
        for (char letter = 'a';; letter = letter == 'a' ? 'b' : 'a') {
            // A fresh AtomicFile under the folder lock for each round; "open" goes out only after
            // open() succeeds, so the parent can count started writes.
            AtomicFile file(path, {.folderLock = true});
            if (!file.open())
                return 2;
            std::fputs("open\n", stdout);
            std::fflush(stdout);
            // Exit code 2 marks any failed write or commit; otherwise the loop runs until the
            // parent kills the process.
            if (!file.write(QByteArray(kBigSize, letter)) || !file.commit())
                return 2;
        }
    }
    if (args.value(1) == QLatin1String("--limited")) {
        // A file size limit stands in for a full disk: the write fails half way.
        std::signal(SIGXFSZ, SIG_IGN);
        // Ignoring SIGXFSZ makes writing past the limit return an error instead of ending the
        // process. The limit of 4096 bytes lies far below the 64 KiB written, so the write fails
        // part way.
        const rlimit limit{4096, 4096};
        // Exit code 3 reports that the limit could not be set, which keeps it apart from the
        // expected failure.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        QString reason;
        // Exit 0 means the write went through despite the limit; exit 1 comes with AtomicFile's
        // reason on stdout, which the parent requires to be non-empty.
        if (AtomicFile::write(path, QByteArray(64 * 1024, 'n'), {.sync = true}, &reason))
            return 0;
        std::fputs(reason.toUtf8().constData(), stdout);
        return 1;
    }
    if (args.value(1) == QLatin1String("--held")) {
        // Stops with the complete temporary file named, until a line comes or it is killed.
        AtomicFile file(path, {.verify =
                                   [](const QString& temporaryPath, QString&) {
                                       // std::endl flushes, so the parent sees the temporary path
                                       // at once. The check then blocks on stdin: a line makes it
                                       // pass, and end of input makes it fail.
                                       std::cout << temporaryPath.toStdString() << std::endl;
                                       std::string line;
                                       return bool(std::getline(std::cin, line));
                                   },
                               .temporarySuffix = args.value(3)});
        // args[3] is the temporary suffix; an empty argument gives the plain naming.
        return file.open() && file.write("neu") && file.commit() ? 0 : 1;
    }
    // Any other mode returns 4.
    return 4;
}

} // namespace

// A file is replaced as a whole or not at all, whatever the options, the failure or the
// moment a writer dies.
class TestAtomicFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only rows with removeLeftovers expect the hour-old leftover to be gone after the commit.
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
            // setFileTime works only on an open file; Append opens it without truncating the
            // content.
            QVERIFY(f.open(QIODevice::Append));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                  QFileDevice::FileModificationTime));
        }

        AtomicFile file(path, options);
        QVERIFY(file.open());
        QVERIFY(file.write("neu "));
        // Bytes written through device() land in the same temporary file after those from write(),
        // giving "neu Inhalt".
        QVERIFY(file.device()->write("Inhalt") == 6);
        QCOMPARE(readAll(path), QByteArray("alt")); // nothing shows before the commit
        QVERIFY(file.commit());
        QVERIFY(file.reason().isEmpty());

        QCOMPARE(readAll(path), QByteArray("neu Inhalt"));
        QStringList expected{QStringLiteral("termine.dat")};
        if (!leftoverRemoved)
            expected.append(QStringLiteral("termine.dat.Ab3xYz"));
        // The leftover survives every row without removeLeftovers, even with the folder lock.
        QCOMPARE(filesIn(dir.path()), expected);
    }

    void cancelledOrDestroyedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancel") << true;
        QTest::newRow("destroyed without commit") << false;
    }
    // After cancel(), commit() must fail; without cancel the destructor alone must drop the write.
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
        // An empty reasonPart always matches, since every string contains the empty string; only
        // the locked rows require the reason to mention the folder.
        QTest::newRow("missing folder") << QStringLiteral("fehlt/a.txt") << false << QString();
        QTest::newRow("missing folder, locked")
            << QStringLiteral("fehlt/a.txt") << true << QStringLiteral("Ordner");
        // "datei" is a plain file, so the missing folder here is a file in the path; "ordner" is a
        // folder standing where the file should be.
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
        // After a failed open(), write() and commit() fail as well instead of writing elsewhere.
        QVERIFY(!file.write("x"));
        QVERIFY(!file.commit());

        QString reason;
        QVERIFY(!AtomicFile::write(path, "x", {.folderLock = folderLock}, &reason));
        QVERIFY(!reason.isEmpty());
        // No temporary file may be left behind; the folder "ordner" does not show because the
        // listing takes files only.
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("datei")});
    }

    // The check sees the whole new content under the temporary name; when it fails the
    // write is dropped as if it never began.
    void checkBeforeCommitDecides_data()
    {
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("suffix");
        // The four rows cover an old file or none, a passing or failing check, and a temporary
        // name with or without a suffix.
        QTest::newRow("replaces after the check") << true << true << QString();
        QTest::newRow("first file after the check") << false << true << QStringLiteral(".teil");
        QTest::newRow("failed check keeps the old file") << true << false << QStringLiteral(".teil");
        QTest::newRow("failed check makes no file") << false << false << QString();
    }
    void checkBeforeCommitDecides()
    {
        QFETCH(bool, oldFile);
        QFETCH(bool, passes);
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sicherung.zip"));
        if (oldFile)
            writePlain(path, "alt");
        QString seenPath;
        QByteArray seen;
        QStringList seenFolder;
        const AtomicFile::Options options{.sync = true,
                                          .verify =
                                              [&](const QString& temporaryPath, QString& reason) {
                                                  seenPath = temporaryPath;
                                                  seen = readAll(temporaryPath);
                                                  seenFolder = filesIn(dir.path());
                                                  reason = QStringLiteral("Inhalt weicht ab");
                                                  return passes;
                                              },
                                          .temporarySuffix = suffix};
        AtomicFile file(path, options);
        QVERIFY(file.open());
        QVERIFY(file.write("neu "));
        QVERIFY(file.device()->write("Inhalt") == 6);
        // commit() returns exactly what the check returned.
        QCOMPARE(file.commit(), passes);

        QCOMPARE(seen, QByteArray("neu Inhalt"));
        QCOMPARE(QFileInfo(seenPath).absolutePath(), QFileInfo(path).absolutePath());
        // The name is the path, a dot, six characters, then the suffix: for ".teil" that is
        // path.size() + 12 characters.
        QVERIFY2(seenPath.startsWith(path + u'.') && seenPath.endsWith(suffix) &&
                     seenPath.size() == path.size() + 7 + suffix.size(),
                 qPrintable(seenPath));
        // The temporary file lies in the target's folder under its own name while the check runs.
        QVERIFY(seenFolder.contains(QFileInfo(seenPath).fileName()));
        QStringList expected;
        // The target exists afterwards only if there was an old file or the check passed.
        if (oldFile || passes)
            expected << QStringLiteral("sicherung.zip");
        QCOMPARE(filesIn(dir.path()), expected);
        if (passes) {
            QVERIFY(file.reason().isEmpty());
            QCOMPARE(readAll(path), QByteArray("neu Inhalt"));
        } else {
            QCOMPARE(file.reason(), QStringLiteral("Inhalt weicht ab"));
            QVERIFY(file.errorText().contains(QDir::toNativeSeparators(path)));
            // With no old file and a failed check, readAll finds no file and returns empty.
            QCOMPARE(readAll(path), oldFile ? QByteArray("alt") : QByteArray());
        }
    }

    // Any process may clear the temporary files of killed writers without the folder
    // lock, at any age: a living writer holds its file, so its file stays.
    void livingWritersTemporaryOutlastsCleanup_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("killed");
        QTest::newRow("archive, writer killed") << QStringLiteral(".teil") << true;
        QTest::newRow("archive, writer finishes") << QStringLiteral(".teil") << false;
        QTest::newRow("plain name, writer killed") << QString() << true;
        QTest::newRow("plain name, writer finishes") << QString() << false;
    }
    void livingWritersTemporaryOutlastsCleanup()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, killed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sicherung.zip"));
        writePlain(path, "alt");
        // Plain names are cleared by age as well; suffixed ones by holding alone.
        auto cleanup = [&] {
            return suffix.isEmpty() ? SaveFileLeftovers::remove(path, 0)
                                    : SaveFileLeftovers::removeUnheld(dir.path(), suffix);
        };
        QProcess child;
        // The empty suffix still goes in as a third argument, so argc exceeds 2 and main routes
        // the run to childMain.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--held"), path, suffix});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 60000);
        // The child prints this line from inside its check, so the temporary file is complete and
        // still held.
        const QString temporary = QString::fromLocal8Bit(child.readLine().trimmed());
        QVERIFY(QFileInfo::exists(temporary));

        // Cleanup while the writer lives removes nothing.
        QCOMPARE(cleanup(), 0);
        QVERIFY(QFileInfo::exists(temporary));
        if (killed) {
            child.kill();
            QVERIFY(child.waitForFinished(60000));
            // Once the writer is dead its temporary file is unheld, and exactly that one file
            // goes, leaving the target untouched.
            QCOMPARE(cleanup(), 1);
            QCOMPARE(readAll(path), QByteArray("alt"));
        } else {
            // The line lets the child's check pass, so it commits "neu" and exits with 0.
            child.write("weiter\n");
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitCode(), 0);
            QCOMPARE(cleanup(), 0);
            QCOMPARE(readAll(path), QByteArray("neu"));
        }
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("sicherung.zip")});
    }

    // What is replaced keeps its permissions and stays where links lead to it; a new
    // file gets what the umask allows.
    void replacingKeepsPermissionsAndLinks_data()
    {
        // Modes are octal; with the umask at 022 a new file gets 0666 & ~022 = 0644.
        QTest::addColumn<int>("oldMode"); // -1: no old file
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<int>("newMode");
        QTest::newRow("new file") << -1 << false << 0644;
        QTest::newRow("private file") << 0600 << false << 0600;
        QTest::newRow("group may read") << 0640 << false << 0640;
        QTest::newRow("through a link") << 0640 << true << 0640;
        // The link points at a file that does not exist yet, so the write creates the link's
        // target instead of replacing the link.
        QTest::newRow("new file through a dangling link") << -1 << true << 0644;
    }
    void replacingKeepsPermissionsAndLinks()
    {
        QFETCH(int, oldMode);
        QFETCH(bool, throughLink);
        QFETCH(int, newMode);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("daten/termine.dat"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("daten")));
        if (oldMode >= 0) {
            writePlain(target, "alt");
            QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(oldMode)) == 0);
        }
        const QString path = throughLink ? dir.filePath(QStringLiteral("verweis")) : target;
        if (throughLink)
            QVERIFY(QFile::link(QStringLiteral("daten/termine.dat"), path));

        // The umask is restored before any QVERIFY, because a failing check returns from the test
        // and would otherwise leave it changed for later tests.
        const mode_t umaskBefore = ::umask(022);
        const bool written = AtomicFile::write(path, "neu", {.sync = true});
        ::umask(umaskBefore);
        QVERIFY(written);
        QCOMPARE(readAll(target), QByteArray("neu"));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
        // The 07777 mask keeps permission and special bits and drops the file type bits.
        QCOMPARE(int(st.st_mode & 07777), newMode);
        // The path is still a link afterwards, so the file it leads to was replaced and the link
        // itself was not.
        QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
        QCOMPARE(filesIn(dir.filePath(QStringLiteral("daten"))), QStringList{QStringLiteral("termine.dat")});
    }

    void fileWithoutWritePermissionIsNotReplaced()
    {
        // Root ignores permission bits, so the write would go through.
        if (::geteuid() == 0)
            QSKIP("root writes every file");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        writePlain(path, "alt");
        // Owner read only: the old file may be read but not written.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        QString reason;
        QVERIFY(!AtomicFile::write(path, "neu", {}, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(readAll(path), QByteArray("alt"));
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("a.txt")});
    }

    void readOnlyFolderKeepsTheOldFile()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        writePlain(path, "alt");
        // Read and execute without write: no temporary file can be created in the folder.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString reason;
        const bool written = AtomicFile::write(path, "neu", {.removeLeftovers = true}, &reason);
        // Write permission is restored before the checks, so QTemporaryDir can still delete the
        // folder even when a check fails.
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
        // After join the lock is free, so the same call now succeeds.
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
        // Exit code 1 is childMain's sign that AtomicFile::write itself reported the failure.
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
    // Each read takes only the new output, so opened adds up the "open" lines. With
    // commitsBeforeKill = 1 the kill comes once two writes have started, that is after at least
    // one commit.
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
        // The target holds one complete content: the old 'o' file or one whole 'a' or 'b' write.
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
    // Requiring more than two arguments makes sure a child mode always comes with its path.
    if (argc > 2 && (std::strcmp(argv[1], "--alternate") == 0 || std::strcmp(argv[1], "--limited") == 0 ||
                     std::strcmp(argv[1], "--held") == 0))
        return childMain(app.arguments());
    TestAtomicFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestAtomicFile.moc"
