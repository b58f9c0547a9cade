#pragma once

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

namespace tirsanel::test {

// A key as the desktop delivers it: to the window that has the focus (an open drop-down
// list is a window of its own), not to a widget the test picks.
inline void tasteAnsFokusfenster(Qt::Key taste)
{
    QWindow* ziel = QGuiApplication::focusWindow();
    QVERIFY(ziel);
    QTest::keyClick(ziel, taste);
}

} // namespace tirsanel::test
