#pragma once

#include <QDateTime>
#include <memory>

namespace tirsanel {

// The one source of "now" for all logic: midnight, alarms, sync idle time and
// entry timestamps. Tests install a ManualClock to move time at will.
class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime currentDateTime() const = 0;    // local time
    virtual QDateTime currentDateTimeUtc() const = 0; // UTC, with milliseconds

    QDate currentDate() const { return currentDateTime().date(); }

    static Clock& instance();
    // Takes ownership; passing nullptr restores the system clock.
    static void setInstance(std::unique_ptr<Clock> clock);
};

class SystemClock final : public Clock
{
public:
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
    QDateTime currentDateTimeUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

// A clock that stands still until told to move.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(const QDateTime& localNow) { setLocal(localNow); }

    QDateTime currentDateTime() const override { return m_utc.toLocalTime(); }
    QDateTime currentDateTimeUtc() const override { return m_utc; }

    void setLocal(const QDateTime& localNow) { m_utc = localNow.toUTC(); }
    void advanceMs(qint64 ms) { m_utc = m_utc.addMSecs(ms); }
    void advanceSecs(qint64 s) { m_utc = m_utc.addSecs(s); }

private:
    QDateTime m_utc;
};

// Installs a ManualClock for the lifetime of the guard (tests).
class ScopedManualClock
{
public:
    explicit ScopedManualClock(const QDateTime& localNow);
    ~ScopedManualClock();
    ManualClock& clock() { return *m_clock; }

private:
    ManualClock* m_clock;
};

} // namespace tirsanel
