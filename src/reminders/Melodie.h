#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tirsanel {

// One tone of the alarm melody; frequency 0 is a rest.
struct Ton
{
    int frequenz = 0; // Hz
    int dauerMs = 0;
    int pauseMs = 0; // silence after the tone

    bool operator==(const Ton&) const = default;
};

// The alarm melody: "melodie.ini" in the data folder, three lines per tone (frequency
// in Hz, duration in ms, pause after it in ms), or the built-in one without the file.
struct Melodie
{
    static inline const QString dateiname = QStringLiteral("melodie.ini");
    static constexpr int maxFrequenz = 20000;
    static constexpr int maxDauerMs = 10000;

    QList<Ton> toene;
    // German description of what was wrong with the file; empty when it was fine. The
    // tones before the bad line are kept, the rest is skipped.
    QString fehler;

    static QList<Ton> standard();
    // Only whole groups of three lines count; a line that is no whole number within its
    // range ends the melody there.
    static Melodie ausZeilen(const QStringList& zeilen);
    // datenordner ends with a separator.
    static Melodie laden(const QString& datenordner);
};

} // namespace tirsanel
