/*
 * Shows desktop notices as freedesktop Notify calls on the session bus. zeigen first checks that a
 * bus exists without starting one, and that the notification service is running or can be started.
 * The first notice then asks the service once, asynchronously, for its capabilities. Notices
 * arriving before the answer are queued in m_wartend and sent when it comes, so that every body is
 * escaped the same way, according to whether the service reads markup.
 */
#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>
#include <utility>

namespace tirsanel {

namespace {

const QString kDienst = QStringLiteral("org.freedesktop.Notifications");
const QString kPfad = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage aufruf(const QString& methode)
{
    return QDBusMessage::createMethodCall(kDienst, kPfad, kDienst, methode);
}

bool dienstErreichbar(const QDBusConnection& bus)
{
    QDBusConnectionInterface* schnittstelle = bus.interface();
    if (!schnittstelle)
        return false;
    // Either the service is registered now or the bus can start it on demand; either counts as
    // reachable.
    return schnittstelle->isServiceRegistered(kDienst).value() ||
           schnittstelle->activatableServiceNames().value().contains(kDienst);
}

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

bool DesktopNotifier::sitzungsbusVorhanden()
{
    // Without an address the bus library would try to launch a bus of its own.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString laufzeit = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // With no address set, the per-user bus socket in the runtime directory also counts as a bus.
    return !laufzeit.isEmpty() && QFileInfo::exists(laufzeit + QStringLiteral("/bus"));
}

void DesktopNotifier::faehigkeitenErfragen()
{
    // Set before the call goes out, so notices sent while it is pending don't ask a second time.
    m_gefragt = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* warten =
        new QDBusPendingCallWatcher(bus.asyncCall(aufruf(QStringLiteral("GetCapabilities"))), this);
    connect(warten, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> antwort = *w;
        // A failed or invalid reply counts as no markup, so bodies then go out unescaped.
        m_markup = antwort.isValid() && antwort.value().contains(QStringLiteral("body-markup"));
        m_beantwortet = true;
        w->deleteLater();
        // exchange empties the queue before sending, so the queued notices go out once each, in
        // the order they came.
        for (const auto& [titel, text] : std::exchange(m_wartend, {}))
            senden(titel, text);
    });
}

bool DesktopNotifier::zeigen(const QString& titel, const QString& text)
{
    if (!sitzungsbusVorhanden())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !dienstErreichbar(bus))
        return false;
    if (!m_gefragt)
        faehigkeitenErfragen();
    if (!m_beantwortet) {
        m_wartend.append({titel, text});
        // A queued notice reports true, though it is sent only after the answer.
        return true;
    }
    return senden(titel, text);
}

bool DesktopNotifier::senden(const QString& titel, const QString& text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage notiz = aufruf(QStringLiteral("Notify"));
    // Arguments in Notify order: application name, 0 so that no earlier notice is replaced, icon
    // name, summary, body, no actions, no hints, and a timeout of 3000 ms.
    notiz << QStringLiteral("Tirsanel") << uint(0) << QStringLiteral("x-office-calendar") << titel
          << (m_markup ? text.toHtmlEscaped() : text) << QStringList() << QVariantMap() << anzeigeMs;
    // True only means the message was queued on the bus, not that the notice was shown.
    return bus.send(notiz);
}

} // namespace tirsanel
