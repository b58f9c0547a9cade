/*
 * Presents the year overview window as a list whose first two children are its back and forward
 * buttons and whose remaining children are one YearDayAccessible per shown day. Day items are
 * keyed by day number in m_tage, created on first request through tag() and registered with
 * QAccessible, so a day keeps its interface when the window shows another range; the destructor
 * deletes every id. Each day item reads its name, rectangle and state from the window on each
 * call. fokusMelden reports the window's keyboard day as selection and, with focus, as focus.
 */
#include "YearOverviewAccessible.h"

#include "Accessibility.h"
#include "AccessibleTexts.h"
#include "PaintedItemAccessible.h"
#include "calendar/JahresuebersichtLogik.h"
#include "calendar/Kalender.h"
#include "ui/main/YearOverviewWindow.h"

#include <QPointer>
#include <QPushButton>

namespace tirsanel {

namespace ju = jahresuebersicht;

namespace {

// Bound to a date rather than a position, it stays valid as long as the window exists; a day not
// in the shown range simply has an empty rectangle.
class YearDayAccessible : public PaintedItemAccessible
{
public:
    YearDayAccessible(YearOverviewWindow* fenster, qint64 tag) : m_fenster(fenster), m_tag(tag) {}

    bool isValid() const override { return m_fenster != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_fenster ? m_fenster->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_fenster.data());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        // Only the Name is given: the day is looked up in the calendar and named with the window's
        // visibility settings.
        if (!m_fenster || t != QAccessible::Name)
            return {};
        const TagPtr tag = m_fenster->kalender().tage().GetTag(static_cast<DateValue>(m_tag));
        return accessibletexts::tagesName(*tag, &m_fenster->sichtbarkeit());
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!m_fenster)
            return {};
        const QRect r = m_fenster->tagesRect(datum());
        // An empty cell rectangle means the day is not laid out now; it is kept empty so
        // markOffscreen below hides the item.
        return r.isEmpty() ? QRect() : QRect(m_fenster->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_fenster) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = m_fenster->fokusTag() == datum();
        // Focused only when it is the keyboard's day and the window has the keyboard focus.
        s.focused = s.selected && m_fenster->hasFocus();
        markOffscreen(s, rect());
        return s;
    }
    QStringList actionNames() const override { return {setFocusAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (!m_fenster)
            return;
        // Both actions focus the window and make this day the keyboard's day; only press also
        // emits tagAnspringen with the day number.
        m_fenster->setFocus();
        m_fenster->setFokusTag(datum());
        if (name == pressAction())
            Q_EMIT m_fenster->tagAnspringen(m_tag);
    }

private:
    QDate datum() const { return dateOf(static_cast<DateValue>(m_tag)); }

    QPointer<YearOverviewWindow> m_fenster;
    qint64 m_tag;
};

// The qint64 day number used as key in m_tage and stored in each day item.
qint64 nummer(const QDate& d)
{
    return static_cast<qint64>(toDateValue(d));
}

} // namespace

YearOverviewAccessible::YearOverviewAccessible(YearOverviewWindow* fenster)
    : QAccessibleWidget(fenster, QAccessible::List)
{
}

YearOverviewAccessible::~YearOverviewAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_tage))
        QAccessible::deleteAccessibleInterface(id);
}

YearOverviewWindow* YearOverviewAccessible::fenster() const
{
    return static_cast<YearOverviewWindow*>(widget());
}

int YearOverviewAccessible::zellenAnzahl() const
{
    const int start = fenster()->startMonat();
    // Counts both ends: a first shown day of 1 March and a last of 3 March give daysTo 2, so 3
    // cells.
    return static_cast<int>(ju::ersterGezeigterTag(start).daysTo(ju::letzterGezeigterTag(start))) + 1;
}

// The two arrow buttons come first, as QAccessibleWidget lists child widgets; the days follow.
int YearOverviewAccessible::knoepfe() const
{
    return 2;
}

int YearOverviewAccessible::childCount() const
{
    return knoepfe() + zellenAnzahl();
}

QAccessibleInterface* YearOverviewAccessible::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(fenster()->zurueckButton());
    if (index == 1)
        return QAccessible::queryAccessibleInterface(fenster()->vorButton());
    // Day cells start after the two buttons: index 5 gives i = 3, the first shown day plus 3 days.
    const int i = index - knoepfe();
    if (i < 0 || i >= zellenAnzahl())
        return nullptr;
    return tag(nummer(ju::ersterGezeigterTag(fenster()->startMonat()).addDays(i)));
}

int YearOverviewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    if (child->object() == fenster()->zurueckButton())
        return 0;
    if (child->object() == fenster()->vorButton())
        return 1;
    const QDate erster = ju::ersterGezeigterTag(fenster()->startMonat());
    // Linear search by interface; items for days outside the current range stay in the map but
    // yield -1.
    for (auto it = m_tage.cbegin(); it != m_tage.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child) {
            // The position is the day's distance from the first shown day plus the two buttons.
            const qint64 i = erster.daysTo(dateOf(static_cast<DateValue>(it.key())));
            return i >= 0 && i < zellenAnzahl() ? static_cast<int>(i) + knoepfe() : -1;
        }
    }
    return -1;
}

QAccessibleInterface* YearOverviewAccessible::childAt(int x, int y) const
{
    // Walks the buttons and then every shown day, creating any missing day items, and returns the
    // first whose screen rectangle holds the point.
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* c = child(i);
        if (c && c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}

QAccessibleInterface* YearOverviewAccessible::focusChild() const
{
    const QDate fokus = fenster()->fokusTag();
    // Unlike the tab bar, the focus child does not depend on the window having the keyboard focus;
    // only an invalid day gives none.
    return fokus.isValid() ? tag(nummer(fokus)) : nullptr;
}

QAccessibleInterface* YearOverviewAccessible::tag(qint64 tagNummer) const
{
    const auto it = m_tage.constFind(tagNummer);
    if (it != m_tage.cend())
        return QAccessible::accessibleInterface(it.value());
    auto* neu = new YearDayAccessible(fenster(), tagNummer);
    // The registered id, not the pointer, is stored; the destructor deletes the interface through
    // it.
    m_tage.insert(tagNummer, QAccessible::registerAccessibleInterface(neu));
    return neu;
}

void YearOverviewAccessible::fokusMelden(YearOverviewWindow* fenster)
{
    // Without a window or a keyboard day there is nothing to report.
    if (!fenster || !fenster->fokusTag().isValid())
        return;
    // Yields null when the window's interface is not a YearOverviewAccessible, and nothing is sent
    // then.
    auto* f = dynamic_cast<YearOverviewAccessible*>(QAccessible::queryAccessibleInterface(fenster));
    QAccessibleInterface* ziel = f ? f->focusChild() : nullptr;
    if (!ziel)
        return;
    // The selection is reported always, the focus only while the window holds the keyboard focus.
    QAccessibleEvent auswahl(ziel, QAccessible::Selection);
    Accessibility::notify(auswahl);
    if (fenster->hasFocus()) {
        QAccessibleEvent fokus(ziel, QAccessible::Focus);
        Accessibility::notify(fokus);
    }
}

} // namespace tirsanel
