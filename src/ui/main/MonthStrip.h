#pragma once

#include <QWidget>

class QMenu;

namespace tirsanel {

class DayList;

// The narrow month strip left of the day list (`QuickMonate`): twelve month cells, the marked
// month, and the days on screen as a blue bar. A click jumps to the 1st of the month; the
// right button opens the month menu (`MonatePopup`), which the "Gehe zu..." button shares.
// Tab reaches it: the arrows move a focus frame over the months, Enter or Space jumps there.
class MonthStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBreite = 18;

    explicit MonthStrip(DayList& liste, QWidget* parent = nullptr);

    int markierterMonat() const { return m_monat; }
    // The month under the keyboard's focus frame (1...12).
    int fokusMonat() const { return m_fokusMonat; }
    DayList& liste() const { return m_liste; }
    void setMarkierterMonat(int monat);

    // Fills the month menu around the list's Startdatum (once at start).
    void setPopupMonths();
    QMenu* monatePopup() const { return m_popup; }

    // Paints the strip into any painter (tests and pictures use it too).
    void drawQuickMonate(QPainter& p) const;

Q_SIGNALS:
    // A month menu item or a click wants the calendar page in front.
    void kalenderSeiteAnfordern();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void breiteAnpassen();
    void monatAnspringen(int monat);
    void setFokusMonat(int monat);

    DayList& m_liste;
    QMenu* m_popup;
    int m_monat = 1;
    int m_fokusMonat = 1;
};

} // namespace tirsanel
