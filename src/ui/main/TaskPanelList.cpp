#include "TaskPanelList.h"

#include "ui/accessibility/AccessibleTexts.h"
#include "ui/accessibility/FocusFrame.h"
#include "ui/common/TextGroesse.h"
#include "view/Symbole.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace tirsanel {

namespace {

const QColor kAuswahlFarbe(242, 200, 142);
const QColor kTrennlinie(216, 216, 216);
constexpr int kTextLinks = 20;
constexpr int kLinkBreite = 14;

// A subscribed task carries the mark of the subscribed entries in the day rows.
QString eintragsText(const TerminPtr& t)
{
    if (!t)
        return QString();
    if (!t->abo)
        return t->Text;
    return QString(QChar(0x21BB) + QLatin1Char(' ') + t->Text);
}

QColor aboFarbe(const AboMarke& abo)
{
    return QColor(abo.farbe & 0xFF, (abo.farbe >> 8) & 0xFF, (abo.farbe >> 16) & 0xFF);
}

// A row's text for a screen reader is put into words when it is asked for: a calendar
// with thousands of tasks would otherwise describe every one of them before the
// window first shows.
class AufgabenItem : public QListWidgetItem
{
public:
    AufgabenItem(const QString& text, TerminPtr termin) : QListWidgetItem(text), m_termin(std::move(termin))
    {
    }

    QVariant data(int role) const override
    {
        if (role == Qt::AccessibleTextRole && m_termin)
            return QString(accessibletexts::aufgabenName(*m_termin) + herkunft());
        if (role == Qt::ToolTipRole && m_termin && m_termin->abo)
            return QStringLiteral("Abonniert aus „%1“ – nur zum Lesen.").arg(m_termin->abo->name);
        return QListWidgetItem::data(role);
    }

    QListWidgetItem* clone() const override { return new AufgabenItem(*this); }

private:
    QString herkunft() const
    {
        return m_termin->abo ? QStringLiteral(", abonniert aus „%1“, nur zum Lesen").arg(m_termin->abo->name)
                             : QString();
    }

private:
    TerminPtr m_termin;
};

} // namespace

// --- list ------------------------------------------------------------------------------

TaskPanelList::TaskPanelList(std::function<TerminPtr(int)> eintrag, QWidget* parent)
    : QListWidget(parent), m_eintrag(std::move(eintrag))
{
    setItemDelegate(new TaskPanelListDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
    // Rows of at least 20 pixels: the first batch fills a panel up to 1200 pixels
    // high, and measuring the wrapped text of each row is what a batch costs.
    setBatchSize(60);
    setResizeMode(QListView::Adjust);
    setFont(TaskPanelListDelegate::schrift());
}

void TaskPanelList::fuellen(const QList<AufgabenZeile>& zeilen)
{
    const QListWidgetItem* alt = selectedItems().isEmpty() ? nullptr : selectedItems().first();
    int ausgewaehlt = alt ? row(alt) : -1;
    // The selection follows its entry wherever the refill puts it (a merge of the sync or
    // of another process moves changed entries to the end); an entry that left this list
    // leaves the selection in its row.
    const QString altTuid = alt ? alt->data(kTuidRolle).toString() : QString();
    const QModelIndex oben = indexAt(QPoint(1, 1));
    const int obenZeile = oben.isValid() ? oben.row() : 0;
    clear();
    for (const AufgabenZeile& z : zeilen) {
        const TerminPtr t = m_eintrag(z.index);
        // The items are drawn from their entry; a screen reader gets the same text in words.
        auto* item = new AufgabenItem(QString::number(z.nummer), t);
        // Filled before it joins the list, so that no change of it is announced.
        item->setData(Qt::UserRole, z.index);
        const QString tuid = t ? t->TUID : QString();
        item->setData(kTuidRolle, tuid);
        if (!altTuid.isEmpty() && tuid == altTuid)
            ausgewaehlt = count();
        addItem(item);
    }
    // Every row's height comes from laying out its wrapped text; a calendar with
    // thousands of tasks would otherwise measure all of them before the window first
    // shows. Batches let the visible rows come first and the rest follow; a refill
    // that returns to a row further down needs that row's place at once.
    const bool zurueck = obenZeile > 0 || ausgewaehlt >= 0;
    setLayoutMode(zurueck ? QListView::SinglePass : QListView::Batched);
    if (obenZeile > 0 && obenZeile < count())
        scrollToItem(item(obenZeile), QAbstractItemView::PositionAtTop);
    if (ausgewaehlt >= 0 && ausgewaehlt < count())
        setCurrentRow(ausgewaehlt);
}

bool TaskPanelList::event(QEvent* event)
{
    const bool erledigt = QListWidget::event(event);
    if (event->type() == QEvent::ApplicationFontChange) {
        setFont(TaskPanelListDelegate::schrift());
        // The rows' heights come from the text's font: measured anew.
        scheduleDelayedItemsLayout();
    }
    return erledigt;
}

int TaskPanelList::terminIndex(int zeile) const
{
    const QListWidgetItem* it = item(zeile);
    return it ? it->data(Qt::UserRole).toInt() : -1;
}

TerminPtr TaskPanelList::termin(int zeile) const
{
    const int index = terminIndex(zeile);
    return index >= 0 ? m_eintrag(index) : nullptr;
}

int TaskPanelList::zeilenHoehe(int zeile) const
{
    const TerminPtr t = termin(zeile);
    if (!t)
        return 19;
    const QFontMetrics fm(TaskPanelListDelegate::schrift());
    // Measured in the very width the text is drawn in: a narrower one left a blank line
    // under texts that just fit, a wider one cut the last line of a task with a link.
    const QRect r = fm.boundingRect(QRect(0, 0, textBreite(*t), 100000), Qt::TextWordWrap, eintragsText(t));
    return std::max(20, r.height() + 4);
}

int TaskPanelList::textBreite(const TTermin& t) const
{
    return std::max(1, viewport()->width() - kTextLinks - (t.Links.isEmpty() ? 0 : kLinkBreite));
}

QRect TaskPanelList::linkRect(const QRect& zeile) const
{
    const int w = viewport()->width();
    return QRect(QPoint(w - kLinkLinks, zeile.top() + 2), QSize(kLinkBreite, kLinkBreite));
}

bool TaskPanelList::druckAufZeile(const QPoint& pos, int zeile)
{
    const int index = terminIndex(zeile);
    if (pos.x() < kHaekchenBreite) {
        Q_EMIT abhakenAngefordert(index);
        return true;
    }
    const int w = viewport()->width();
    const TerminPtr t = termin(zeile);
    if (t && !t->Links.isEmpty() && pos.x() >= w - kLinkLinks && pos.x() <= w - kLinkRechts) {
        Q_EMIT linkAngefordert(index);
        return true;
    }
    return false;
}

void TaskPanelList::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (!idx.isValid()) {
        // Below the last item: nothing stays selected.
        clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        druckAufZeile(event->position().toPoint(), idx.row());
}

void TaskPanelList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (!idx.isValid()) {
        Q_EMIT neuAngefordert();
        return;
    }
    // The second click of a quick double click on the check box or the link acts
    // like the first one; only a double click on the text opens the editor.
    if (druckAufZeile(event->position().toPoint(), idx.row()))
        return;
    Q_EMIT bearbeitenAngefordert(terminIndex(idx.row()));
}

void TaskPanelList::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex idx = indexAt(event->pos());
    if (!idx.isValid())
        return;
    Q_EMIT popupAngefordert(terminIndex(idx.row()), event->globalPos());
}

void TaskPanelList::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // Word wrapping depends on the width, so every row is measured again.
    doItemsLayout();
}

// --- delegate ------------------------------------------------------------------------

TaskPanelListDelegate::TaskPanelListDelegate(TaskPanelList* liste)
    : QStyledItemDelegate(liste), m_liste(liste)
{
}

// The tasks' own font, grown with the desktop's large text like the painted views.
QFont TaskPanelListDelegate::schrift()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(textgroesse::skaliert(10.0));
    return f;
}

void TaskPanelListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const QRect r = option.rect;
    const TerminPtr t = m_liste->termin(index.row());
    p->save();
    p->fillRect(r, (option.state & QStyle::State_Selected) ? kAuswahlFarbe : QColor(Qt::white));
    p->setPen(kTrennlinie);
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());

    const bool mitLink = t && !t->Links.isEmpty();
    p->setFont(schrift());
    p->setPen(t && t->abo ? aboFarbe(*t->abo) : QColor(Qt::black));
    const QRect textRect(r.left() + kTextLinks, r.top() + 1,
                         t ? m_liste->textBreite(*t) : r.width() - kTextLinks, r.height() - 1);
    p->drawText(textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, eintragsText(t));

    // A box that cannot be ticked is drawn dotted.
    p->setPen(QPen(Qt::gray, 1, t && t->abo ? Qt::DotLine : Qt::SolidLine));
    p->setBrush(Qt::NoBrush);
    // A pen rectangle covers width + 1 pixels: this spans left + 3 ... left + 14.
    p->drawRect(r.left() + 3, r.top() + 3, 11, 11);
    if (t && t->checked) {
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(QColor(0, 128, 0), 2));
        const QPoint haken[] = {
            {r.left() + 4, r.top() + 9}, {r.left() + 8, r.top() + 12}, {r.left() + 13, r.top() + 4}};
        p->drawPolyline(haken, 3);
    }
    if (mitLink)
        p->drawImage(m_liste->linkRect(r).topLeft(), linkSymbol(false));
    if ((option.state & QStyle::State_HasFocus) && m_liste->hasFocus())
        FocusFrame::paint(*p, r);
    p->restore();
}

QSize TaskPanelListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return QSize(m_liste->viewport()->width(), m_liste->zeilenHoehe(index.row()));
}

} // namespace tirsanel
