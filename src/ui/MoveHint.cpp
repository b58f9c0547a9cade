/*
 * A small tool-tip styled label that shows a text 20 pixels right of a given point and hides
 * itself once its single-shot timer runs out.
 */
#include "MoveHint.h"

#include <QTimer>

namespace tirsanel {

MoveHint::MoveHint(QWidget* parent) : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TerminHint"));
    setWordWrap(true);
    setMaximumWidth(kMaxBreite);
    setMargin(3);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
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
    adjustSize();
    move(bei + QPoint(20, 0));
    show();
    // Starting the running timer again restarts it, so each new hint gets the full display time.
    m_timer->start();
}

void MoveHint::verbergen()
{
    m_timer->stop();
    hide();
}

} // namespace tirsanel
