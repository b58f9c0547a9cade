#pragma once

#include <QAccessibleInterface>
#include <QRect>

namespace tirsanel {

// What every item of a painted view (a day row, an entry, a month, a day of the year
// overview) shares: the action interface and the state of an item scrolled out of sight.
// The items' actions have no key bindings of their own; the views' keys do the same.
class PaintedItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    // An item without a place on the screen is neither visible nor reachable by pointing.
    static void markOffscreen(QAccessible::State& state, const QRect& screenRect)
    {
        if (screenRect.isEmpty()) {
            state.offscreen = true;
            state.invisible = true;
        }
    }
};

} // namespace tirsanel
