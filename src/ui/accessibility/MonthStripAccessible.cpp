/*
 * Presents the month strip to assistive technology as a list of twelve month items.
 * MonthStripAccessible creates each MonthAccessible on first request, registers it and keeps its
 * id in m_monate at month index 0 to 11. The items read the strip's marked and focus month each
 * time they are asked. Pressing an item jumps the day list as a click on that month does, and
 * monatMelden and fokusMelden send Selection and Focus events for the marked and the focused
 * month.
 */
#include "MonthStripAccessible.h"

#include "Accessibility.h"
#include "PaintedItemAccessible.h"
#include "calendar/NavigationLogik.h"
#include "platform/GermanFormats.h"
#include "ui/main/DayList.h"
#include "ui/main/MonthStrip.h"

#include <QPointer>

namespace tirsanel {

namespace {

class MonthAccessible : public LeafItemAccessible<MonthStrip>
{
public:
    // Months are numbered 1 to 12; the child index is the month minus one.
    MonthAccessible(MonthStrip* leiste, int monat) : LeafItemAccessible(leiste), m_monat(monat) {}

    bool isValid() const override { return m_leiste != nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return german::longMonthName(m_monat);
        if (t == QAccessible::Description)
            return QStringLiteral("Springt zum 1. %1").arg(german::longMonthName(m_monat));
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!m_leiste)
            return {};
        // The strip's height is split into twelve equal bands, e.g. a 600-pixel strip gives
        // 50-pixel bands and month 3 starts at y 100; integer division leaves any remainder below
        // December.
        const int a = m_leiste->height() / 12;
        return QRect(m_leiste->mapToGlobal(QPoint(0, (m_monat - 1) * a)), QSize(m_leiste->width(), a));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_leiste) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        // Selected follows the marked month, focused follows the focus month while the strip has
        // focus; the two may differ.
        s.selected = m_leiste->markierterMonat() == m_monat;
        s.focusable = true;
        s.focused = m_leiste->hasFocus() && m_leiste->fokusMonat() == m_monat;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !m_leiste)
            return;
        // The same jump as a left click on the month.
        DayList& liste = m_leiste->liste();
        m_leiste->setMarkierterMonat(m_monat);
        // The jump keeps the year of the current row, or of the top row when none is current, e.g.
        // a current row in 2026 and month 3 go to 1 March 2026.
        const int row = liste.currentRow() >= 0 ? liste.currentRow() : liste.topRow();
        liste.JumpToDate(QDate(liste.dateOfRow(row).year(), m_monat, 1), Sprungart::Monatsleiste);
    }

private:
    int m_monat;
};

} // namespace

MonthStripAccessible::MonthStripAccessible(MonthStrip* leiste) : QAccessibleWidget(leiste, QAccessible::List)
{
}

MonthStripAccessible::~MonthStripAccessible()
{
    // Months never asked for still have id 0 and are skipped.
    for (const QAccessible::Id id : m_monate) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}

MonthStrip* MonthStripAccessible::leiste() const
{
    return static_cast<MonthStrip*>(widget());
}

QAccessibleInterface* MonthStripAccessible::child(int index) const
{
    if (index < 0 || index >= 12)
        return nullptr;
    // A zero id means the month's object does not exist yet.
    if (!m_monate[index])
        m_monate[index] = QAccessible::registerAccessibleInterface(new MonthAccessible(leiste(), index + 1));
    return QAccessible::accessibleInterface(m_monate[index]);
}

int MonthStripAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (int i = 0; i < 12; ++i) {
        if (m_monate[i] && QAccessible::accessibleInterface(m_monate[i]) == child)
            return i;
    }
    return -1;
}

QAccessibleInterface* MonthStripAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < 12; ++i) {
        // child creates any missing month, so each call returns an item; the first band holding
        // the point wins.
        QAccessibleInterface* c = child(i);
        if (c->rect().contains(x, y))
            return c;
    }
    return nullptr;
}

QAccessibleInterface* MonthStripAccessible::focusChild() const
{
    MonthStrip* l = leiste();
    // Only while the strip has focus; a fokusMonat of 1 to 12 gives child 0 to 11, any other value
    // gives null.
    return l && l->hasFocus() ? child(l->fokusMonat() - 1) : nullptr;
}

QString MonthStripAccessible::text(QAccessible::Text t) const
{
    QString s = QAccessibleWidget::text(t);
    if (s.isEmpty() && t == QAccessible::Name)
        return QStringLiteral("Monatsleiste");
    if (s.isEmpty() && t == QAccessible::Description)
        return QStringLiteral(
            "Ein Klick auf einen Monat oder Eingabe springt zu seinem Ersten; die Pfeiltasten "
            "wählen den Monat; die rechte Maustaste oder die Menütaste öffnet das Monatsmenü "
            "(auch über „Gehe zu…“).");
    return s;
}

void MonthStripAccessible::monatMelden(MonthStrip* leiste)
{
    if (!leiste)
        return;
    auto* l = dynamic_cast<MonthStripAccessible*>(QAccessible::queryAccessibleInterface(leiste));
    // The marked month becomes the selected item; a marked month outside 1 to 12 gives no child,
    // and nothing is sent.
    QAccessibleInterface* monat = l ? l->child(leiste->markierterMonat() - 1) : nullptr;
    if (!monat)
        return;
    QAccessibleEvent auswahl(monat, QAccessible::Selection);
    Accessibility::notify(auswahl);
}

void MonthStripAccessible::fokusMelden(MonthStrip* leiste)
{
    // Called from a zero-delay timer, so focus is checked again here; nothing is sent once the
    // strip has lost it.
    if (!leiste || !leiste->hasFocus())
        return;
    auto* l = dynamic_cast<MonthStripAccessible*>(QAccessible::queryAccessibleInterface(leiste));
    QAccessibleInterface* monat = l ? l->focusChild() : nullptr;
    if (!monat)
        return;
    QAccessibleEvent fokus(monat, QAccessible::Focus);
    Accessibility::notify(fokus);
}

} // namespace tirsanel
