#include "MoveHint.h"

#include <QTimer>

namespace tirsanel {

MoveHint::MoveHint(QWidget* parent) : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TerminHint"));
    setTextFormat(Qt::PlainText);
    setMargin(3);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 232));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("HintTimer"));
    m_timer->setInterval(kAnzeigeMs);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &MoveHint::verbergen);
}

void MoveHint::zeigen(const QString& text, const QPoint& bei)
{
    setText(text);
    // One line as long as the text fits into the 400 pixels; only a longer one wraps, and
    // then at the full width.
    setWordWrap(false);
    const QSize eineZeile = sizeHint();
    if (eineZeile.width() <= kMaxBreite) {
        resize(eineZeile);
    } else {
        setWordWrap(true);
        resize(kMaxBreite, heightForWidth(kMaxBreite));
    }
    move(bei + QPoint(20, 0));
    show();
    m_timer->start();
}

void MoveHint::verbergen()
{
    m_timer->stop();
    hide();
}

} // namespace tirsanel
