#pragma once

#include <QAccessibleWidget>

namespace tirsanel {

class MonthStrip;

// The month strip as assistive technology sees it: twelve month items, the marked one
// selected; pressing one jumps the calendar to its 1st, as a click does.
class MonthStripAccessible : public QAccessibleWidget
{
public:
    explicit MonthStripAccessible(MonthStrip* leiste);
    ~MonthStripAccessible() override;

    MonthStrip* leiste() const;

    int childCount() const override { return 12; }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    QAccessibleInterface* focusChild() const override;

    // The marked month changed: told as selection.
    static void monatMelden(MonthStrip* leiste);
    // The keyboard's month changed or the strip got the focus: told as focus on the month.
    static void fokusMelden(MonthStrip* leiste);

private:
    mutable QAccessible::Id m_monate[12] = {};
};

} // namespace tirsanel
