#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace tirsanel {

// The sync status at the bottom of the side panel: a bar with the indicator and the
// status text, and below it the log of the sync runs. It only shows; what it shows is
// decided by the SyncController.
class SyncStatusPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHoehe = 80;
    static constexpr int kBalkenHoehe = 32;
    static constexpr int kPanelFarbe = 15651513;  // 0x00BBGGRR
    static constexpr int kBalkenFarbe = 14654833; // 0x00BBGGRR
    static inline const QString AnzeigeHinweis =
        QStringLiteral("Zeigt an ob Tirsanel mit dem Server synchronisiert hat.");

    // The indicator's pictures: 0 not synchronous, 1 updating, 2 updated. Besides the
    // colour they differ in shape (cross, turning arrow, tick).
    static constexpr int kZustaende = 3;
    static QPixmap bild(int zustand, int groesse);

    explicit SyncStatusPanel(QWidget* parent = nullptr);

    void setZustand(int zustand);
    int zustand() const { return m_zustand; }
    void setStatusText(const QString& text);
    QString statusText() const;
    // Adds a line to the log; nothing clears it while the program runs.
    void logZeile(const QString& zeile);

    QLabel* balken() const { return m_balken; }
    QToolButton* anzeige() const { return m_anzeige; }
    QPlainTextEdit* log() const { return m_log; }

private:
    QLabel* m_balken;
    QToolButton* m_anzeige;
    QPlainTextEdit* m_log;
    int m_zustand = -1;
};

} // namespace tirsanel
