#pragma once

#include "calendar/JahresuebersichtLogik.h"
#include "view/TagZeichner.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tirsanel {

class DesignVerwaltung;
class Kalender;
class Kategorien;
class Sichtbarkeit;
class SettingsStore;

// The year overview (`FormJahresUebersicht`): twelve months side by side, one cell per day
// drawn in the design "Jahresuebersicht"; a held mouse button shows five days around the
// pointed one in the main design; a double click jumps the calendar there.
//
// With large desktop text the whole overview is drawn larger: it is laid out in the design's
// pixels on a window made smaller by the text factor, and scaled up as a whole.
class YearOverviewWindow : public QWidget
{
    Q_OBJECT
public:
    static inline const QString titel = QStringLiteral(
        "Tirsanel Jahresübersicht (mit dem Mausrad oder mit den Pfeiltasten links/rechts scrollen)");

    YearOverviewWindow(Kalender& kalender, DesignVerwaltung& designs, const Kategorien& kategorien,
                       const Sichtbarkeit& sicht, QWidget* parent = nullptr);

    // Month number (year × 12 + month − 1) of the first column.
    int startMonat() const { return m_startMonat; }
    void setStartMonat(int monat);
    // Back to two months before the current month (F5).
    void startMonatZuruecksetzen();
    void monateVerschieben(int schritt);

    // The first month is kept as `BtnJUe.Tag` of the main window's section.
    void einstellungenLaden(const SettingsStore& settings, const QString& fenster);
    void einstellungenSpeichern(SettingsStore& settings, const QString& fenster) const;

    void setZeichenOptionen(const ZeichenOptionen& optionen);

    // Day number of the day magnified last; 0 before the first one.
    qint64 zoomTag() const { return m_zoomTag; }
    // The magnified strip (`Image1`).
    QLabel* lupe() const { return m_lupe; }
    QPushButton* zurueckButton() const { return m_zurueck; }
    QPushButton* vorButton() const { return m_vor; }

    // The day the keyboard is on: Up/Down move it by a day, Enter jumps the calendar there.
    // It stays within the shown months.
    QDate fokusTag() const { return m_fokusTag; }
    void setFokusTag(const QDate& tag);
    // Where day `tag` is drawn, in window coordinates; empty when it is not shown.
    QRect tagesRect(const QDate& tag) const;
    // How much larger than the design the overview is drawn (1 at the usual text size).
    double textFaktor() const { return m_faktor; }
    Kalender& kalender() const { return m_kalender; }
    const Sichtbarkeit& sichtbarkeit() const { return m_sicht; }

    // Paints the whole window into `p` (the paint event does the same).
    void zeichnen(QPainter& p);
    // Processes a pointer position for the magnified strip.
    void punktVerarbeiten(const QPoint& pos);

Q_SIGNALS:
    // Double click: the main calendar jumps to this day (JumpToDate).
    void tagAnspringen(qint64 tag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void textFaktorAnwenden();
    // The window's size in the design's pixels, and a rectangle of those on screen.
    QSize designGroesse() const;
    QRect aufBildschirm(const QRect& design) const;
    void zeichnenImDesign(QPainter& p, const QSize& groesse);
    void knoepfeAnordnen();
    int lupenHoehe(qint64 tag) const;
    QFont kopfSchrift(const jahresuebersicht::Raster& r) const;
    static constexpr int kKopfAbstand = 6; // between a month's name and its year
    void lupeZeichnen(qint64 tag);

    Kalender& m_kalender;
    DesignVerwaltung& m_designs;
    const Sichtbarkeit& m_sicht;
    TagZeichner m_zellen;
    TagZeichner m_lupenZeichner;
    int m_startMonat = 0;
    qint64 m_zoomTag = 0;
    QDate m_fokusTag;
    QLabel* m_lupe;
    QPushButton* m_zurueck;
    QPushButton* m_vor;
    double m_faktor = 1.0;
};

} // namespace tirsanel
