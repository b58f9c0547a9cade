#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

namespace tirsanel {

// Notices through the desktop's notification service (freedesktop notifications over
// the session bus), for desktops without a notification area for the tray icon. Where
// there is no session bus or no such service nothing is shown.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int anzeigeMs = 3000;

    explicit DesktopNotifier(QObject* parent = nullptr);

    // Whether a session bus can be reached without starting one.
    static bool sitzungsbusVorhanden();
    // Sends the notice; false when no service takes it. The first notices wait for the
    // service's answer whether it reads markup, so that they are escaped like the later ones.
    bool zeigen(const QString& titel, const QString& text);

private:
    void faehigkeitenErfragen();
    bool senden(const QString& titel, const QString& text);

    bool m_gefragt = false;
    bool m_beantwortet = false;
    bool m_markup = false; // the service reads the body as markup: plain text must be escaped
    QList<QPair<QString, QString>> m_wartend; // title and text, until the answer came
};

} // namespace tirsanel
