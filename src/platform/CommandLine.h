#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tirsanel {

// Blocks the calling thread for the given milliseconds; tests pass a recorder.
using Sleeper = std::function<void(int ms)>;
Sleeper threadSleeper();

// What the program learns from its arguments (without the program path itself).
// Arguments are tested by substring, so "/autorun", "-autorun" and "AUTORUN" all count.
class CommandLine
{
public:
    static CommandLine parse(const QStringList& arguments);

    bool autostarted() const { return m_autostarted; }
    // Only a second instance acts on it: it asks the running one to close.
    bool closeRequested() const { return m_closeRequested; }
    // The first argument naming an exchange file (".tir6") or an iCalendar file, as
    // given; empty if none.
    QString importFileArg() const { return m_importFileArg; }
    int argumentCount() const { return m_arguments.size(); }
    const QStringList& arguments() const { return m_arguments; }

    // Pause before any window exists, one fixed wait per argument, when the marker file
    // "waitautorun.yes" lies in the program folder (slow desktops at logon).
    static constexpr int waitPerArgumentMs = 10000;
    int startupWaitMs(bool markerPresent) const;
    void waitBeforeStart(const QString& programDir, const Sleeper& sleep) const;

private:
    QStringList m_arguments;
    QString m_importFileArg;
    bool m_autostarted = false;
    bool m_closeRequested = false;
};

// The marker files of the program folder; only their existence counts.
namespace marker {
inline constexpr auto allowMultipleInstances = "allowMPS.yes";
inline constexpr auto waitAtAutorun = "waitautorun.yes";
bool exists(const QString& programDir, const char* name);
} // namespace marker

} // namespace tirsanel
