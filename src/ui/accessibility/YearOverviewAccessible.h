#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace tirsanel {

class YearOverviewWindow;

// The year overview as assistive technology sees it: a table-like list of the shown days,
// each named as the day list names its rows, the keyboard's day reported as focus.
class YearOverviewAccessible : public QAccessibleWidget
{
public:
    explicit YearOverviewAccessible(YearOverviewWindow* fenster);
    ~YearOverviewAccessible() override;

    YearOverviewWindow* fenster() const;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* tag(qint64 tagNummer) const;

    static void fokusMelden(YearOverviewWindow* fenster);

private:
    int zellenAnzahl() const;
    int knoepfe() const;
    mutable QHash<qint64, QAccessible::Id> m_tage;
};

} // namespace tirsanel
