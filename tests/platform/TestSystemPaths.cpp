#include "platform/SystemInfo.h"
#include "platform/SystemPaths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

class TestSystemPaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void applicationDataIsXdgDataHome()
    {
#ifdef Q_OS_WIN
        QSKIP("The roaming folder comes from APPDATA");
#endif
        QTemporaryDir tmp;
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", tmp.path().toLocal8Bit());
        QCOMPARE(GetSpecialFolderPath(SpecialFolder::ApplicationData), tmp.path());
        QCOMPARE(SystemPaths::applicationDataFolder(), tmp.path());
        qputenv("XDG_DATA_HOME", old);
    }

    void trailingSeparator_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // with "/" standing for the native separator
        QTest::newRow("plain") << QStringLiteral("/a/b") << QStringLiteral("/a/b/");
        QTest::newRow("already") << QStringLiteral("/a/b/") << QStringLiteral("/a/b/");
        QTest::newRow("backslashes") << QStringLiteral("\\a\\b") << QStringLiteral("/a/b/");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("empty") << QString() << QStringLiteral("/");
    }

    void trailingSeparator()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(SystemPaths::withTrailingSeparator(input), QDir::toNativeSeparators(expected));
    }

    void fileSystemRootHoldsThePath()
    {
        QTemporaryDir tmp;
        const QString root = SystemPaths::fileSystemRoot(tmp.path());
        QVERIFY(root.endsWith(QDir::separator()));
        QVERIFY2(SystemPaths::withTrailingSeparator(tmp.path()).startsWith(root), qPrintable(root));
    }

    void namesFitTheirLimits()
    {
        const SystemName user = SystemInfo::userName();
        QVERIFY2(user.ok(), qPrintable(user.error));
        QVERIFY(!user.name.isEmpty());
        QVERIFY(user.name.size() <= SystemInfo::MaxUserNameLength);
        const SystemName pc = SystemInfo::computerName();
        QVERIFY2(pc.ok(), qPrintable(pc.error));
        QVERIFY(!pc.name.isEmpty());
        QVERIFY(pc.name.size() <= SystemInfo::MaxComputerNameLength);
        QVERIFY(!pc.name.contains(QLatin1Char('.')));
    }
};

QTEST_GUILESS_MAIN(TestSystemPaths)
#include "TestSystemPaths.moc"
