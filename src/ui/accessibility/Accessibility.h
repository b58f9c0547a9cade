#pragma once

#include <QString>
#include <functional>

class QAccessibleEvent;

class QWidget;

namespace tirsanel {

// Accessibility of the program as a whole: the accessible objects of the painted views,
// names for controls that show only a symbol, and spoken messages.
class Accessibility
{
public:
    // Once per program (and per test): installs the factory of the painted views' accessible
    // objects and the application filter that names symbol-only controls from their tool tips
    // and tells the focused day when a painted view gets the keyboard focus.
    static void install();

    // A name for a control whose text is no word: the tool tip's first line, without the
    // keyboard shortcut in brackets at its end ("Blendet ... ein/aus (Strg.+1)", "... [F8]").
    static QString nameFromToolTip(const QString& toolTip);
    // Whether a control's text says nothing to a listener ("○", "⇩", "3", "").
    static bool symbolOnly(const QString& text);

    // A message shown in a label or bar (sync messages): read out at once, as an alert.
    static void announce(QWidget* widget, const QString& text);

    // Every event of the painted views goes out here. Qt passes events on only while an
    // assistive technology listens; the listener sees them regardless (the tests use it).
    static void notify(QAccessibleEvent& event);
    static void setListener(std::function<void(QAccessibleEvent&)> listener);
};

} // namespace tirsanel
