/*
 * Exposes a QTabBar to assistive technology as a page tab list whose children are TabAccessible
 * items, created lazily by child() and registered with QAccessible, so each tab position keeps one
 * id for as long as the bar's interface lives. Each item reads its name, rectangle and state from
 * the bar on every call by its index, so it follows the bar's current count; an index at or past
 * the count reports itself invalid. The destructor deletes every id that was ever created.
 */
#include "TabBarAccessible.h"

#include "PaintedItemAccessible.h"

#include <QPointer>
#include <QTabBar>

namespace tirsanel {

namespace {

// A tab's text as said: without the mark of its shortcut letter, "&&" as one "&".
QString ohneKuerzelzeichen(const QString& text)
{
    QString s;
    for (int i = 0; i < text.size(); ++i) {
        // A '&' with a character after it is skipped and that next character is kept: "&Datei"
        // gives "Datei" and "A&&B" gives "A&B"; a lone trailing '&' is dropped by the branch
        // below.
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        else if (text.at(i) == u'&')
            continue;
        s.append(text.at(i));
    }
    return s;
}

// Refers to a tab by position, not by identity: after tabs move, the item for index 2 describes
// whichever tab is now third.
class TabAccessible : public LeafItemAccessible<QTabBar>
{
public:
    TabAccessible(QTabBar* leiste, int index) : LeafItemAccessible(leiste), m_index(index) {}

    // Becomes invalid when the bar is gone or the tab count falls to or below the index; child()
    // never creates a negative index.
    bool isValid() const override { return m_leiste && m_index < m_leiste->count(); }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            const QString name = m_leiste->accessibleTabName(m_index);
            // An accessible tab name set on the bar wins; only without one is the visible text
            // used, stripped of its shortcut mark.
            return name.isEmpty() ? ohneKuerzelzeichen(m_leiste->tabText(m_index)) : name;
        }
        if (t == QAccessible::Description)
            return m_leiste->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_leiste->tabRect(m_index);
        // tabRect is in bar coordinates, while accessibility rectangles are in screen coordinates.
        return QRect(m_leiste->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool aktuell = m_leiste->currentIndex() == m_index;
        s.selectable = true;
        s.selected = aktuell;
        s.focusable = true;
        s.focused = aktuell && m_leiste->hasFocus();
        s.disabled = !m_leiste->isTabEnabled(m_index);
        // A hidden bar or hidden tab passes an empty rectangle, so the item is marked offscreen
        // and invisible.
        markOffscreen(s, m_leiste->isVisible() && m_leiste->isTabVisible(m_index) ? rect() : QRect());
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Pressing selects the tab, as a click does; an invalid item ignores it.
        if (name == pressAction() && isValid())
            m_leiste->setCurrentIndex(m_index);
    }

private:
    int m_index;
};

} // namespace

TabBarAccessible::TabBarAccessible(QTabBar* leiste) : QAccessibleWidget(leiste, QAccessible::PageTabList) {}

TabBarAccessible::~TabBarAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_tabs))
        QAccessible::deleteAccessibleInterface(id);
}

QTabBar* TabBarAccessible::leiste() const
{
    return static_cast<QTabBar*>(widget());
}

int TabBarAccessible::childCount() const
{
    return leiste()->count();
}

QAccessibleInterface* TabBarAccessible::child(int index) const
{
    if (index < 0 || index >= leiste()->count())
        return nullptr;
    // Fills the list up to the requested index, so the position in m_tabs always equals the tab
    // index; ids are kept when tabs are removed and reused if the count grows again.
    while (m_tabs.size() <= index)
        m_tabs.append(QAccessible::registerAccessibleInterface(
            new TabAccessible(leiste(), static_cast<int>(m_tabs.size()))));
    return QAccessible::accessibleInterface(m_tabs.at(index));
}

int TabBarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Bounding by the count hides items whose index now lies past the last tab.
    for (int i = 0; i < m_tabs.size() && i < leiste()->count(); ++i) {
        if (QAccessible::accessibleInterface(m_tabs.at(i)) == child)
            return i;
    }
    return -1;
}

QAccessibleInterface* TabBarAccessible::childAt(int x, int y) const
{
    const QPoint p = leiste()->mapFromGlobal(QPoint(x, y));
    // tabAt returns -1 when the point is on no tab.
    const int i = leiste()->tabAt(p);
    return i >= 0 ? child(i) : nullptr;
}

QString TabBarAccessible::text(QAccessible::Text t) const
{
    const QString s = QAccessibleWidget::text(t);
    // The widget's own text wins, and only the Name falls back to the current tab.
    if (!s.isEmpty() || t != QAccessible::Name)
        return s;
    // With no tabs currentIndex is -1, child() returns null and the name stays empty.
    QAccessibleInterface* aktuell = child(leiste()->currentIndex());
    return aktuell ? aktuell->text(QAccessible::Name) : QString();
}

QAccessibleInterface* TabBarAccessible::focusChild() const
{
    return leiste()->hasFocus() ? child(leiste()->currentIndex()) : nullptr;
}

} // namespace tirsanel
