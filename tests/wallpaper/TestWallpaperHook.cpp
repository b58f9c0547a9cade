/*
 * Tests WallpaperHook, which finds an OnDHG.sh script in a folder and starts it only when the
 * script belongs to the user, can be run by its owner, cannot be written by group or others, and
 * is not a symbolic link. Otherwise warumNicht gives a reason and starten refuses. Each row writes
 * a script that touches a marker file and sets its permissions. It then checks vorhanden,
 * warumNicht and starten together, and whether the marker appears.
 */
#include "wallpaper/WallpaperHook.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace tirsanel;

class TestWallpaperHook : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sicherheit_data()
    {
        QTest::addColumn<int>("rechte");
        QTest::addColumn<bool>("fremd");
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("laeuft");
        // Owner read, write and execute: the only row expected to run.
        const int rwx = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QTest::newRow("own, executable, private") << rwx << false << false << true;
        QTest::newRow("not executable")
            << int(QFileDevice::ReadOwner | QFileDevice::WriteOwner) << false << false << false;
        QTest::newRow("group may write") << (rwx | QFileDevice::WriteGroup) << false << false << false;
        QTest::newRow("others may write") << (rwx | QFileDevice::WriteOther) << false << false << false;
        QTest::newRow("another user's file") << rwx << true << false << false;
        QTest::newRow("symbolic link") << rwx << false << true << false;
    }
    void sicherheit()
    {
        QFETCH(int, rechte);
        QFETCH(bool, fremd);
        QFETCH(bool, link);
        QFETCH(bool, laeuft);
        QTemporaryDir dir;
        const QString ordner = dir.path() + QLatin1Char('/');
        const QString marke = dir.filePath(QStringLiteral("gelaufen"));
        // In the link row the real script gets another name, and OnDHG.sh only points to it. The
        // hook then sees a link to a file that would otherwise pass.
        const QString ziel =
            link ? dir.filePath(QStringLiteral("echt.sh")) : dir.filePath(QStringLiteral("OnDHG.sh"));
        QFile skript(ziel);
        QVERIFY(skript.open(QIODevice::WriteOnly));
        // touch uses a relative name, so the marker lands in the folder only if the hook starts
        // the script there.
        skript.write("#!/bin/sh\ntouch gelaufen\n");
        skript.close();
        QVERIFY(skript.setPermissions(QFileDevice::Permissions(rechte)));
        if (link)
            QVERIFY(QFile::link(ziel, dir.filePath(QStringLiteral("OnDHG.sh"))));
        if (fremd) {
            // Giving a file to another owner needs root, so other users skip this row.
            if (::geteuid() != 0)
                QSKIP("giving a file away needs root");
            QCOMPARE(::chown(QFile::encodeName(ziel).constData(), 65534, 65534), 0);
        }
        const WallpaperHook hook(ordner);
        // A refused script still counts as present; only warumNicht and starten tell the cases
        // apart.
        QVERIFY(hook.vorhanden());
        QCOMPARE(hook.warumNicht().isEmpty(), laeuft);
        QCOMPARE(hook.starten(), laeuft);
        if (laeuft)
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marke), 60000);
        else {
            // A script started after the refusal has run: one started by the refused
            // call would have had as long.
            QVERIFY(QProcess::startDetached(QStringLiteral("/bin/sh"),
                                            {QStringLiteral("-c"), QStringLiteral("touch danach")},
                                            dir.path()));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("danach"))), 60000);
            QVERIFY(!QFile::exists(marke));
        }
    }

    void keinHook()
    {
        QTemporaryDir dir;
        const WallpaperHook hook(dir.path() + QLatin1Char('/'));
        // An empty folder: there is no script, and starten reports that nothing ran.
        QVERIFY(!hook.vorhanden());
        QVERIFY(!hook.starten());
    }
};

QTEST_MAIN(TestWallpaperHook)
#include "TestWallpaperHook.moc"
