#pragma once

#include "model/TTermin.h"

#include <QDate>
#include <functional>

namespace tirsanel {

// The commands behind the gestures of the day list. The list calls them directly and then
// puts its own state right (current day, selected entry), which depends on what the
// command did: each returns whether it changed the calendar. A command not set counts as
// one that changed it, so the list refills to be safe.
struct DayListCommands
{
    // Ctrl+Enter, double click on an empty spot: a new appointment on `tag`.
    std::function<bool(const QDate& tag)> neuerTermin;
    // Enter or double click on the selected entry.
    std::function<bool(const TerminPtr& termin, const QDate& tag)> terminAendern;
    // Delete, with its question.
    std::function<bool(const TerminPtr& termin, const QDate& tag)> terminLoeschen;
    // A move by mouse or keyboard dropped on another day.
    std::function<bool(const TerminPtr& termin, const QDate& von, const QDate& nach)> terminVerschieben;
    // Double click in duplicate mode: a copy of the duplicate source onto `tag`.
    std::function<bool(const QDate& tag)> duplikatAnlegen;
    // Ctrl+Space or a click on the note symbol: the day note of `tag`.
    std::function<bool(const QDate& tag)> notizOeffnen;
};

} // namespace tirsanel
