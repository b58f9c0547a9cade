#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>

namespace tirsanel {

// Notices the change of day by looking at the clock at a fixed pace (the check may come
// up to one interval late). It compares the clock's date with the day it remembers, so a
// clock moved backwards or over several days is noticed as well.
class DayChangeWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int intervalMs = 55000;

    explicit DayChangeWatcher(QObject* parent = nullptr);

    QDate today() const { return m_today; }
    // Takes the clock's date as today without a signal (start, after the rebuild).
    void resetToClock();

    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }
    QTimer& timer() { return m_timer; }

public Q_SLOTS:
    // One look at the clock: always ticks, and reports a new day once.
    void check();

Q_SIGNALS:
    void ticked();
    void dayChanged(const QDate& newDay);

private:
    QTimer m_timer;
    QDate m_today;
};

} // namespace tirsanel
