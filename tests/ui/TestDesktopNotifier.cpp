// Notices through the desktop's notification service, on a session bus of the test's
// own with a stand-in for the service. The bus knows no installed service, so a
// notification daemon of the machine is never started on it.
#include "support/PrivateBus.h"
#include "ui/reminders/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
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
    int gefragt = 0;

public Q_SLOTS:
    QStringList GetCapabilities()
    {
        ++gefragt;
        return faehigkeiten;
    }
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

    test::PrivateBus m_bus;
    QString m_adresse;

private Q_SLOTS:
    void initTestCase()
    {
        if (!test::PrivateBus::available())
            QSKIP("no dbus-daemon on this machine");
        QString problem;
        QVERIFY2(m_bus.start(problem), qPrintable(problem));
        m_adresse = m_bus.address();
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_adresse.toUtf8());
        QVERIFY(DesktopNotifier::sitzungsbusVorhanden());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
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
        QTRY_COMPARE_WITH_TIMEOUT(dienst.erhalten.size(), 1, 30000);
        QCOMPARE(dienst.erhalten.first(),
                 QStringLiteral("Tirsanel|x-office-calendar|Tirsanel 6|Heute:\n    10:00 Zahnarzt &amp; Co "
                                "&lt;Praxis&gt;\n|3000"));

        // The answer about markup arrives on its own; its watcher goes once it is read.
        QTRY_COMPARE_WITH_TIMEOUT(dienst.gefragt, 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(notifier.findChildren<QDBusPendingCallWatcher*>().isEmpty(), 30000);
        QVERIFY(notifier.zeigen(QStringLiteral("Tirsanel 6"), QStringLiteral("Tom & Lisa <3")));
        QTRY_COMPARE_WITH_TIMEOUT(dienst.erhalten.size(), 2, 30000);
        QCOMPARE(dienst.erhalten.last().section(u'|', 3, 3), QStringLiteral("Tom &amp; Lisa &lt;3"));

        anbieter.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("dienst"));
    }
};

QTEST_MAIN(TestDesktopNotifier)
#include "TestDesktopNotifier.moc"
