/*
 * Gives the painted day list a tree of accessible objects: the list, one row object per day and
 * one object per entry of that day. Rows and entries store only a day number and, for entries, an
 * index into tag.termine, and they look up every answer from the DayList when asked. An object
 * turns invalid once the list has no row for its day. DayListAccessible creates them lazily,
 * registers them with QAccessible and caches their ids by day and by (day, index), so repeated
 * queries return the same object. auswahlMelden reports the current row or entry after a focus
 * change.
 */
#include "DayListAccessible.h"

#include "Accessibility.h"
#include "AccessibleTexts.h"
#include "PaintedItemAccessible.h"
#include "ui/main/DayList.h"

#include <QPointer>
#include <QScrollBar>

namespace tirsanel {

namespace {

// Maps a viewport rectangle to screen coordinates, as accessible rectangles are expected to be; an
// empty rectangle stays empty.
QRect global(const DayList* liste, const QRect& imViewport)
{
    if (imViewport.isEmpty())
        return {};
    return QRect(liste->viewport()->mapToGlobal(imViewport.topLeft()), imViewport.size());
}

// One day row. It holds only its day number; everything it reports is read from the list
// when asked, so it never shows an outdated state.
class DayRowAccessible : public PaintedItemAccessible
{
public:
    DayRowAccessible(DayList* liste, qint64 tag) : m_liste(liste), m_tag(tag) {}

    // Valid only while the list exists and still has a row for this day.
    bool isValid() const override { return m_liste && zeile() >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_liste ? m_liste->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_liste.data());
    }
    DayListAccessible* liste() const { return static_cast<DayListAccessible*>(parent()); }

    // The children are only the visible entries, and child(i) maps position i to the entry's index
    // in tag.termine, e.g. with entry 1 hidden, child 1 is entry 2.
    int childCount() const override { return static_cast<int>(eintraege().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<int> e = eintraege();
        return index >= 0 && index < e.size() ? liste()->eintrag(m_tag, e.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Pointer comparison works because eintrag returns the same cached object for a given day
        // and index.
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The first child, in child order, whose screen rectangle holds the point wins.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // An entry is focused only on the current row, and only when the current day is this day
        // and has a selected entry (selectedTermin ≥ 0).
        if (!isValid() || zeile() != m_liste->currentRow())
            return nullptr;
        const TagPtr t = m_liste->aktuellerTag();
        if (!t || dayNumber(t->date) != m_tag || t->selectedTermin < 0)
            return nullptr;
        return liste()->eintrag(m_tag, t->selectedTermin);
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        // The day is read from the list on each call, so the name follows edits and filter
        // changes.
        const TagPtr tag = m_liste->tagOfRow(zeile());
        if (t == QAccessible::Name)
            return accessibletexts::tagesName(*tag, &m_liste->sichtbarkeit());
        if (t == QAccessible::Description)
            return QStringLiteral("Kalenderwoche %1, Tag %2 des Jahres")
                .arg(tag->kalenderwoche)
                .arg(tag->jahrestag);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return isValid() ? global(m_liste, m_liste->rowRect(zeile())) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const int z = zeile();
        s.selectable = true;
        s.focusable = true;
        s.selected = m_liste->isRowSelected(z);
        const bool aktuell = z == m_liste->currentRow();
        s.active = aktuell;
        // The row reports focus only while no entry inside it is focused, so only one object in
        // the tree claims focus.
        s.focused = aktuell && m_liste->hasFocus() && !focusChild();
        // A row with visible entries reports itself as expanded, since those entries are always
        // listed as its children.
        if (childCount() > 0) {
            s.expandable = true;
            s.expanded = true;
        }
        markOffscreen(s, m_liste->rowRect(z));
        return s;
    }

    QStringList actionNames() const override { return {setFocusAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        if (name == setFocusAction() || name == pressAction()) {
            // Both actions do what a click on the row does: take focus, make the row current, then
            // run CClick.
            m_liste->setFocus();
            m_liste->setCurrentRow(zeile(), true);
            m_liste->CClick();
        }
    }

private:
    // The row index is looked up from the day on each call, so it follows scrolling or reloading;
    // -1 when the list is gone or lacks the day.
    int zeile() const { return m_liste ? m_liste->rowOfDay(m_tag) : -1; }
    QList<int> eintraege() const
    {
        if (!isValid())
            return {};
        // Empty when the row is invalid, which gives childCount 0 and no children.
        return accessibletexts::sichtbareEintraege(*m_liste->tagOfRow(zeile()), &m_liste->sichtbarkeit());
    }

    QPointer<DayList> m_liste;
    qint64 m_tag;
};

// One entry of a day row.
class EntryAccessible : public PaintedItemAccessible
{
public:
    EntryAccessible(DayList* liste, qint64 tag, int index) : m_liste(liste), m_tag(tag), m_index(index) {}

    // Valid while the list still has the day and m_index lies inside its termine.
    bool isValid() const override { return termin() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_liste ? m_liste->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        auto* l = static_cast<DayListAccessible*>(QAccessible::queryAccessibleInterface(m_liste.data()));
        // The parent is the cached row object of the same day, the one whose child() returns this
        // entry.
        return l ? l->zeile(m_tag) : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const TerminPtr e = termin();
        if (!e)
            return {};
        if (t == QAccessible::Name)
            return accessibletexts::eintragsName(*e, m_liste->kategorien());
        if (t == QAccessible::Description)
            return accessibletexts::eintragsBeschreibung(*e);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!m_liste)
            return {};
        // Searches the list's painted areas of this day for the entry's index; an area with a
        // negative left edge is skipped, and no match gives an empty rectangle.
        for (const EintragsFlaeche& f : m_liste->flaechen(m_tag)) {
            if (f.index == m_index && f.rect.left() >= 0)
                return global(m_liste, f.rect);
        }
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const TerminPtr e = termin();
        if (!e) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = ausgewaehlt();
        // Focused only when the entry is selected and the list itself has focus.
        s.focused = s.selected && m_liste->hasFocus();
        s.checkable = e->checkable;
        s.checked = e->checkable && e->checked;
        markOffscreen(s, rect());
        return s;
    }

    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString& name) override
    {
        if (name != setFocusAction() || !isValid())
            return;
        m_liste->setFocus();
        // Only a day that is not yet current is made current and clicked; the entry index is set
        // as the selected entry afterwards in both cases.
        if (m_liste->rowOfDay(m_tag) != m_liste->currentRow()) {
            m_liste->setCurrentRow(m_liste->rowOfDay(m_tag), true);
            m_liste->CClick();
        }
        m_liste->setAusgewaehlterTermin(m_index);
    }

private:
    TerminPtr termin() const
    {
        if (!m_liste)
            return nullptr;
        const int z = m_liste->rowOfDay(m_tag);
        if (z < 0)
            return nullptr;
        const TagPtr t = m_liste->tagOfRow(z);
        // An index past the end of termine gives null, which makes the object invalid.
        return m_index >= 0 && m_index < t->termine.size() ? t->termine.at(m_index) : nullptr;
    }
    bool ausgewaehlt() const
    {
        const TagPtr t = m_liste->aktuellerTag();
        // Selected only when the current day is this day and its selectedTermin equals this index.
        return t && dayNumber(t->date) == m_tag && t->selectedTermin == m_index;
    }

    QPointer<DayList> m_liste;
    qint64 m_tag;
    int m_index;
};

} // namespace

DayListAccessible::DayListAccessible(DayList* liste) : QAccessibleWidget(liste, QAccessible::List)
{
    // Qt reports the receivers of tagGeklickt as objects controlled by the list.
    addControllingSignal(QStringLiteral("tagGeklickt(QDate)"));
}

DayListAccessible::~DayListAccessible()
{
    // Removes every row and entry object this list created from Qt's registry.
    for (const QAccessible::Id id : std::as_const(m_eintraege))
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : std::as_const(m_zeilen))
        QAccessible::deleteAccessibleInterface(id);
}

DayList* DayListAccessible::liste() const
{
    return static_cast<DayList*>(widget());
}

int DayListAccessible::childCount() const
{
    // One child per row the list has now.
    return liste()->rowCount();
}

QAccessibleInterface* DayListAccessible::child(int index) const
{
    if (index < 0 || index >= liste()->rowCount())
        return nullptr;
    // Row index to day to cached row object, so a day keeps the same object while its row index
    // changes.
    return zeile(liste()->dayOfRow(index));
}

int DayListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Reverse lookup through the cache: only rows created before can match, and the result is the
    // day's current row, or -1 if the list has lost it.
    for (auto it = m_zeilen.cbegin(); it != m_zeilen.cend(); ++it) {
        if (QAccessible::accessibleInterface(it.value()) == child)
            return liste()->rowOfDay(it.key());
    }
    return -1;
}

QAccessibleInterface* DayListAccessible::childAt(int x, int y) const
{
    // rowAt receives only the y coordinate, so the viewport check rejects points beside the
    // viewport.
    const QPoint imViewport = liste()->viewport()->mapFromGlobal(QPoint(x, y));
    const int z = liste()->rowAt(imViewport.y());
    return z >= 0 && liste()->viewport()->rect().contains(imViewport) ? child(z) : nullptr;
}

QAccessibleInterface* DayListAccessible::focusChild() const
{
    // No current row means no focus child.
    const int z = liste()->currentRow();
    if (z < 0)
        return nullptr;
    QAccessibleInterface* zeilenObjekt = child(z);
    QAccessibleInterface* eintragObjekt = zeilenObjekt ? zeilenObjekt->focusChild() : nullptr;
    // The selected entry of the current row if there is one, else the row itself.
    return eintragObjekt ? eintragObjekt : zeilenObjekt;
}

QAccessible::State DayListAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = true;
    s.extSelectable = true;
    return s;
}

QString DayListAccessible::text(QAccessible::Text t) const
{
    QString s = QAccessibleWidget::text(t);
    // A name or description set on the widget wins; the fixed German texts are used only when it
    // is empty.
    if (s.isEmpty() && t == QAccessible::Name)
        return QStringLiteral("Kalender");
    if (s.isEmpty() && t == QAccessible::Description)
        return QStringLiteral("Ein Tag je Zeile mit seinen Terminen. Pfeiltasten wechseln Tag und Termin, "
                              "Eingabe öffnet den markierten Termin, Strg+Eingabe legt einen neuen an.");
    return s;
}

QAccessibleInterface* DayListAccessible::zeile(qint64 tag) const
{
    // A cache hit returns the registered object; a miss creates one, registers it and stores its
    // id. Only the destructor deletes these objects.
    const auto it = m_zeilen.constFind(tag);
    if (it != m_zeilen.cend())
        return QAccessible::accessibleInterface(it.value());
    auto* neu = new DayRowAccessible(liste(), tag);
    m_zeilen.insert(tag, QAccessible::registerAccessibleInterface(neu));
    return neu;
}

QAccessibleInterface* DayListAccessible::eintrag(qint64 tag, int index) const
{
    // Entries are keyed by position, so after entries are inserted or removed the same key names
    // whatever now stands at that index.
    const QPair<qint64, int> schluessel(tag, index);
    const auto it = m_eintraege.constFind(schluessel);
    if (it != m_eintraege.cend())
        return QAccessible::accessibleInterface(it.value());
    auto* neu = new EntryAccessible(liste(), tag, index);
    m_eintraege.insert(schluessel, QAccessible::registerAccessibleInterface(neu));
    return neu;
}

void DayListAccessible::auswahlMelden(DayList* liste)
{
    // Runs from a zero-delay timer; nothing is sent without a current row or when the list's
    // interface is not a DayListAccessible.
    if (!liste || liste->currentRow() < 0)
        return;
    auto* l = dynamic_cast<DayListAccessible*>(QAccessible::queryAccessibleInterface(liste));
    if (!l)
        return;
    QAccessibleInterface* ziel = l->focusChild();
    if (!ziel)
        return;
    // Selection is always sent; Focus only if the list still has focus when this runs, since focus
    // may have moved on since the timer was started.
    QAccessibleEvent auswahl(ziel, QAccessible::Selection);
    Accessibility::notify(auswahl);
    if (liste->hasFocus()) {
        QAccessibleEvent fokus(ziel, QAccessible::Focus);
        Accessibility::notify(fokus);
    }
}

} // namespace tirsanel
