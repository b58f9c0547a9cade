#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>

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

// An item without children of its own, painted by the bar or strip `Leiste` it belongs to
// (a month of the month strip, a page tab).
template <typename Leiste> class LeafItemAccessible : public PaintedItemAccessible
{
public:
    explicit LeafItemAccessible(Leiste* leiste) : m_leiste(leiste) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_leiste ? m_leiste->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_leiste.data());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

protected:
    QPointer<Leiste> m_leiste;
};

} // namespace tirsanel
