#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPair>

namespace tirsanel {

class DayList;

// The day list as assistive technology sees it: a list whose items are the day rows, each
// with its visible entries as children. The items are made on demand and kept by day, so a
// screen reader sees the same object for a day while it scrolls.
class DayListAccessible : public QAccessibleWidget
{
public:
    explicit DayListAccessible(DayList* liste);
    ~DayListAccessible() override;

    DayList* liste() const;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    // The row of day `tag` and entry `index` of `tag.termine`; created on first use.
    QAccessibleInterface* zeile(qint64 tag) const;
    QAccessibleInterface* eintrag(qint64 tag, int index) const;

    // The focused row, or the selected entry of the current day, is told to assistive
    // technology as focus (while the list has the focus) and as selection.
    static void auswahlMelden(DayList* liste);

private:
    mutable QHash<qint64, QAccessible::Id> m_zeilen;
    mutable QHash<QPair<qint64, int>, QAccessible::Id> m_eintraege;
};

} // namespace tirsanel
