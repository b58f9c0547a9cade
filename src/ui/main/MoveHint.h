#pragma once

#include <QLabel>

class QTimer;

namespace tirsanel {

// The small window that shows the text of an entry being moved, near the mouse or the
// focused row. It hides itself after three seconds.
class MoveHint : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kMaxBreite = 400;
    static constexpr int kAnzeigeMs = 3000;

    explicit MoveHint(QWidget* parent = nullptr);

    // Shows `text` with its top left corner 20 pixels right of the screen point `bei`.
    void zeigen(const QString& text, const QPoint& bei);
    void verbergen();
    QTimer* hintTimer() const { return m_timer; }

private:
    QTimer* m_timer;
};

} // namespace tirsanel
