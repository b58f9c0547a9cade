/*
 * A timer firing every intervalMs calls check(), which emits ticked() each time and dayChanged()
 * only when the clock's date differs from the remembered one.
 */
#include "DayChangeWatcher.h"

#include "platform/Clock.h"

namespace tirsanel {

DayChangeWatcher::DayChangeWatcher(QObject* parent) : QObject(parent), m_timer(this)
{
    m_timer.setObjectName(QStringLiteral("Mitternacht"));
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DayChangeWatcher::check);
    // Taking today's date here means a first check on the same day reports no change.
    resetToClock();
}

void DayChangeWatcher::resetToClock()
{
    m_today = Clock::instance().currentDate();
}

void DayChangeWatcher::check()
{
    Q_EMIT ticked();
    const QDate now = Clock::instance().currentDate();
    if (now == m_today)
        return;
    m_today = now;
    Q_EMIT dayChanged(now);
}

} // namespace tirsanel
