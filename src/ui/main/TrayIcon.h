#pragma once

#include <QIcon>
#include <QObject>
#include <QPixmap>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace tirsanel {

// The calendar's icon in the notification area: a calendar sheet with the day of the
// month, visible for the whole run, with its small menu.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    static inline const QString hint = QStringLiteral("Tirsanel 6");
    static inline const QString balloonTitle = QStringLiteral("Tirsanel 6");
    static constexpr int balloonMs = 3000;

    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a notification area at all. Without one, hiding the
    // window would leave no way back.
    static bool systemTrayAvailable();

    // The 31 day pictures, drawn once (day 1..31; other values are clamped).
    static QIcon dayIcon(int dayOfMonth);
    static QPixmap dayPicture(int dayOfMonth, int size);

    void setDay(int dayOfMonth);
    int day() const { return m_day; }
    QIcon icon() const;
    void show();
    // Drawing the picture matches fonts, which a start should not wait for: while held,
    // the day and a wish to show are only noted; release() draws and shows.
    void hold() { m_held = true; }
    void release();
    bool held() const { return m_held; }
    void showBalloon(const QString& text);

    QMenu* menu() const { return m_menu; }
    QAction* tirsanelAction() const { return m_tirsanel; }
    QAction* termineAction() const { return m_termine; }
    QAction* anzeigenAction() const { return m_anzeigen; }
    QAction* beendenAction() const { return m_beenden; }

Q_SIGNALS:
    void showRequested();   // icon click, "Tirsanel", "Anzeigen"
    void noticeRequested(); // "Termine?"
    void quitRequested();   // "Beenden"
    void balloonShown(const QString& text);

private:
    QSystemTrayIcon* m_tray;
    QMenu* m_menu;
    QAction* m_tirsanel;
    QAction* m_termine;
    QAction* m_anzeigen;
    QAction* m_beenden;
    int m_day = 1;
    bool m_held = false;
    bool m_showWanted = false;
};

} // namespace tirsanel
