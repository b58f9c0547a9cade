#pragma once

#include <QtGlobal>

class QKeyEvent;

namespace tirsanel {

// The key left of 1 on a German keyboard, "^", switches all filters in the main window and
// picks "Keine Kategorie" with Ctrl in the editor. On a German layout it is a dead key: it
// waits for the next key to put an accent on, so an input method swallows it in every text
// field and no key handler ever sees it, while the fields without an input method get it as
// a dead key. These helpers recognise it in all its forms and, on X11, catch the physical
// key before the input method does.
class CircumflexKey
{
public:
    // Native scan code of the key left of 1: X11 keycode <TLDE> under evdev, Windows scan code.
#ifdef Q_OS_WIN
    static constexpr quint32 scanCode = 0x29;
#else
    static constexpr quint32 scanCode = 49;
#endif

    // "^" or a dead "^" by key code, or that key by its position when an input method left the
    // key code empty or turned it into another dead key.
    static bool matches(const QKeyEvent& event);

    // From now on a press of the "^" key while a text field has the focus first goes as a key
    // event (a dead circumflex, accepted = false) to that field and the filters watching it; only
    // when one of them accepts it is the key kept from the input method. Once per program; does
    // nothing where no X11 display is used.
    static void install();
};

} // namespace tirsanel
