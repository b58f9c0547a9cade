#pragma once

#include <QAccessibleWidget>
#include <QList>

class QTabBar;

namespace tirsanel {

// A row of tabs as assistive technology sees it: one page tab per tab, the current one
// selected, and focused only while the tab row itself has the keyboard focus. (Left to the
// toolkit, the current tab of every window says it is focused, so a screen reader would
// place the user on the "Kalender" tab while the keys go to the day list.)
class TabBarAccessible : public QAccessibleWidget
{
public:
    explicit TabBarAccessible(QTabBar* leiste);
    ~TabBarAccessible() override;

    QTabBar* leiste() const;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    // Without a name of its own, the row is called by its current tab.
    QString text(QAccessible::Text t) const override;

private:
    mutable QList<QAccessible::Id> m_tabs;
};

} // namespace tirsanel
