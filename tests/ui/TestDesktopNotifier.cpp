// Notices through the desktop's notification service, on a session bus of the test's
// own with a stand-in for the service.
#include "ui/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QVariantMap>

using namespace tirsanel;

namespace {

// Takes notices as a desktop's notification service does, with the same D-Bus signature.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList faehigkeiten;
    QStringList erhalten; // "app|icon|summary|body|timeout"

public Q_SLOTS:
    QStringList GetCapabilities() { return faehigkeiten; }
    uint Notify(const QString& app, uint ersetzt, const QString& icon, const QString& titel,
                const QString& text, const QStringList& aktionen, const QVariantMap& hinweise, int ablaufMs)
    {
        Q_UNUSED(ersetzt)
        Q_UNUSED(aktionen)
        Q_UNUSED(hinweise)
        erhalten << QStringList{app, icon, titel, text, QString::number(ablaufMs)}.join(u'|');
        return uint(erhalten.size());
    }
};

} // namespace

class TestDesktopNotifier : public QObject
{
    Q_OBJECT

    QProcess m_bus;
    QString m_adresse;

private Q_SLOTS:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("no dbus-daemon on this machine");
        m_bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY(m_bus.canReadLine());
        m_adresse = QString::fromUtf8(m_bus.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_adresse.toUtf8());
        QVERIFY(DesktopNotifier::sitzungsbusVorhanden());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }

    void cleanupTestCase()
    {
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.terminate();
            m_bus.waitForFinished(3000);
        }
    }

    // Without the service nothing is shown and the caller learns it.
    void withoutServiceNothingIsShown()
    {
        DesktopNotifier notifier;
        QVERIFY(
            !notifier.zeigen(QStringLiteral("Tirsanel 6"), QStringLiteral("Heute:\n    10:00 Zahnarzt\n")));
    }

    // The notice arrives with title, text and display time; a service that reads markup
    // gets every text escaped, the first one too, so "<" and "&" show as typed.
    void noticeArrivesAndIsEscapedForMarkup()
    {
        NotificationService dienst;
        dienst.faehigkeiten = {QStringLiteral("body"), QStringLiteral("body-markup")};
        QDBusConnection anbieter = QDBusConnection::connectToBus(m_adresse, QStringLiteral("dienst"));
        QVERIFY(anbieter.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &dienst,
                                        QDBusConnection::ExportAllSlots));
        QVERIFY(anbieter.registerService(QStringLiteral("org.freedesktop.Notifications")));

        DesktopNotifier notifier;
        QVERIFY(notifier.zeigen(QStringLiteral("Tirsanel 6"),
                                QStringLiteral("Heute:\n    10:00 Zahnarzt & Co <Praxis>\n")));
        QTRY_COMPARE(dienst.erhalten.size(), 1);
        QCOMPARE(dienst.erhalten.first(),
                 QStringLiteral("Tirsanel|x-office-calendar|Tirsanel 6|Heute:\n    10:00 Zahnarzt &amp; Co "
                                "&lt;Praxis&gt;\n|3000"));

        QVERIFY(notifier.zeigen(QStringLiteral("Tirsanel 6"), QStringLiteral("Tom & Lisa <3")));
        QTRY_COMPARE(dienst.erhalten.size(), 2);
        QCOMPARE(dienst.erhalten.last().section(u'|', 3, 3), QStringLiteral("Tom &amp; Lisa &lt;3"));

        anbieter.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("dienst"));
    }
};

QTEST_MAIN(TestDesktopNotifier)
#include "TestDesktopNotifier.moc"
