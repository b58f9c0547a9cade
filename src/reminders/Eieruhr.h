#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

namespace tirsanel {

// The egg timer's countdown: the remaining seconds, counted down once per tick, and
// its texts. The count also follows the clock: after the machine slept, the next tick
// shows what is really left (and rings when nothing is), instead of going on where it
// stopped.
class Eieruhr
{
public:
    enum class Modus
    {
        Minuten,
        Uhrzeit
    };

    static inline const QString stoppText = QStringLiteral("0:00");

    // Seconds to count down: the minutes, or the time until the given time of day; a
    // time of day that has passed today means that time tomorrow.
    static qint64 startSekunden(Modus modus, int minuten, const QTime& uhrzeit, const QDateTime& jetzt);

    // "0h 5m 00s" when starting, "0h 04m 59s" while counting, "0h04m59s" on the button.
    static QString startText(qint64 sekunden);
    static QString laufText(qint64 sekunden);
    static QString knopfText(qint64 sekunden);

    void starten(qint64 sekunden);
    void stoppen();
    bool laeuft() const { return m_laeuft; }
    qint64 rest() const { return m_rest; }

    // One second less; true when the time has run out. The countdown then stops.
    bool tick();

private:
    qint64 m_rest = 0;
    QDateTime m_ende; // UTC, by the clock
    bool m_laeuft = false;
};

} // namespace tirsanel
