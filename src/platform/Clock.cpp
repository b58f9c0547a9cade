/*
 * Keeps the process-wide clock in a function-local static that starts as a SystemClock;
 * setInstance() replaces it, and ScopedManualClock installs a ManualClock for its lifetime.
 */
#include "Clock.h"

namespace tirsanel {

namespace {
std::unique_ptr<Clock>& slot()
{
    static std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    return clock;
}
} // namespace

Clock& Clock::instance()
{
    return *slot();
}

void Clock::setInstance(std::unique_ptr<Clock> clock)
{
    slot() = clock ? std::move(clock) : std::make_unique<SystemClock>();
}

ScopedManualClock::ScopedManualClock(const QDateTime& localNow)
{
    auto clock = std::make_unique<ManualClock>(localNow);
    m_clock = clock.get();
    Clock::setInstance(std::move(clock));
}

ScopedManualClock::~ScopedManualClock()
{
    // Restores the system clock, not whichever clock was installed before the guard.
    Clock::setInstance(nullptr);
}

} // namespace tirsanel
