#pragma once

#include <QLineEdit>
#include <QTime>

namespace tirsanel {

// A time picker "HH:mm" with a field for the hours and one for the minutes, typed
// into like a clock face: digits fill the active field, ":" "." "," and the Right key
// go on to the minutes, Left back to the hours, Up/Down step the active field. Unlike
// QTimeEdit it moves on by itself only after an hour digit that cannot take a second
// one (3 ... 9), so the editor decides when two-digit hours are complete; a picker
// without such an editor moves on after two hour digits (setMinutenNachZweiZiffern).
class TimeEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TimeEdit(QWidget* parent = nullptr);

    QTime time() const { return QTime(m_stunden, m_minuten); }
    void setTime(const QTime& time);

    // 0 hours, 1 minutes.
    int feld() const { return m_feld; }
    void setFeld(int feld);

    // Two hour digits complete the hours: "1800" gives 18:00, not a third digit that starts
    // the hours again.
    void setMinutenNachZweiZiffern(bool an) { m_minutenNachZweiZiffern = an; }

Q_SIGNALS:
    void timeChanged(const QTime& time);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool inDenMinuten(const QPoint& pos);
    void ziffer(int z);
    void schritt(int um);
    void anzeigen();

    int m_stunden = 0;
    int m_minuten = 0;
    int m_feld = 0;
    int m_getippt = 0; // digits typed into the active field
    bool m_minutenNachZweiZiffern = false;
};

} // namespace tirsanel
