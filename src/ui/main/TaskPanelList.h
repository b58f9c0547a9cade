#pragma once

#include "calendar/Aufgaben.h"
#include "model/TerminListe.h"

#include <QListWidget>
#include <QStyledItemDelegate>
#include <functional>

namespace tirsanel {

// One of the two task lists of the task panel (`TasksActive`, `TasksDone`): each item
// is the number of an entry, drawn with a check box, its word-wrapped text and, for
// entries with a link, the link symbol. The list only reports what the user did; the
// panel changes the entries.
class TaskPanelList : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int kHaekchenBreite = 19; // a press left of this ticks
    static constexpr int kLinkLinks = 35;      // link symbol from width - 35 ...
    static constexpr int kLinkRechts = 21;     // ... to width - 21

    // `eintrag` gives the entry of an item's number (null when there is none).
    TaskPanelList(std::function<TerminPtr(int)> eintrag, QWidget* parent = nullptr);

    // Refills the items; keeps the selected and the top position when they still exist.
    void fuellen(const QList<AufgabenZeile>& zeilen);

    // Entry-list index of the item in row `zeile`; -1 outside the list.
    int terminIndex(int zeile) const;
    // The entry of an item, or null when its index left the entry list.
    TerminPtr termin(int zeile) const;

    // The measured height of a row (text height + 4, at least 20; 19 for a lost entry).
    int zeilenHoehe(int zeile) const;
    // How wide an entry's text is laid out: the row right of the box, less the link symbol.
    int textBreite(const TTermin& t) const;
    // Where the link symbol of a row is drawn.
    QRect linkRect(const QRect& zeile) const;

Q_SIGNALS:
    void abhakenAngefordert(int index);
    void linkAngefordert(int index);
    void bearbeitenAngefordert(int index);
    void neuAngefordert();
    void popupAngefordert(int index, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    static constexpr int kTuidRolle = Qt::UserRole + 1;

    // A left press on a row: ticking or opening the link, when it hit one of them.
    bool druckAufZeile(const QPoint& pos, int zeile);

    std::function<TerminPtr(int)> m_eintrag;
};

// Draws and measures the items of a TaskPanelList.
class TaskPanelListDelegate : public QStyledItemDelegate
{
public:
    explicit TaskPanelListDelegate(TaskPanelList* liste);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QFont schrift();

private:
    TaskPanelList* m_liste;
};

} // namespace tirsanel
