/*
 * Builds the shared frame of the entry-list pages from an Aufbau description: a read-only table
 * with single-row selection and a coloured button bar below it. fuellen asks the subclass for rows
 * through zeilenLesen and remembers, for each table row, the entry's index in the calendar's entry
 * list. termin uses those indices to map a selected row back to an entry. The commands call the
 * injected callbacks and let the subclass react through nachAendern and nachLoeschen; neu and
 * loeschen then rebuild the table. Showing the page rebuilds it too, and the table's key filter
 * leads into the same commands.
 */
#include "EntryListTab.h"

#include "calendar/Kalender.h"
#include "calendar/ListenTabs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

// Background of the button bar; the table's base colour comes from the Aufbau instead.
const QColor kKnopfleiste(185, 210, 238);
constexpr int kKnopfleisteHoehe = 40;

bool istEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool istNeu(const QKeyEvent* k)
{
    // Insert, or + only when it comes from the number pad; a + on the main keys is left to the
    // table.
    return k->key() == Qt::Key_Insert || (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier));
}

} // namespace

EntryListTab::EntryListTab(Kalender& kalender, const Aufbau& aufbau, QWidget* parent)
    : QWidget(parent), m_kalender(kalender), m_titelAendern(aufbau.titelAendern)
{
    setObjectName(aufbau.seite);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    // The column count follows the headers. Extra widths are ignored, and columns without a width
    // keep the default.
    const int spalten = static_cast<int>(aufbau.koepfe.size());
    m_tabelle = new QTableWidget(0, spalten, this);
    m_tabelle->setObjectName(aufbau.tabelle);
    m_tabelle->setHorizontalHeaderLabels(aufbau.koepfe);
    m_tabelle->verticalHeader()->hide();
    m_tabelle->setShowGrid(true);
    m_tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabelle->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelle->setWordWrap(false);
    // The rows come sorted; a click on a header does not change the order.
    m_tabelle->horizontalHeader()->setSectionsClickable(false);
    m_tabelle->horizontalHeader()->setHighlightSections(false);
    for (int c = 0; c < spalten && c < aufbau.breiten.size(); ++c)
        m_tabelle->setColumnWidth(c, aufbau.breiten.at(c));
    QPalette pal = m_tabelle->palette();
    pal.setColor(QPalette::Base, aufbau.hintergrund);
    if (aufbau.auswahlOhneFokus) {
        // Copies the active highlight colours into the inactive group, so the selected row looks
        // the same after the focus leaves the table.
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
                     pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
    }
    m_tabelle->setPalette(pal);
    // The filter sees the table's key presses before the table does, which is how Delete, Insert
    // and Enter become commands (see eventFilter).
    m_tabelle->installEventFilter(this);
    lay->addWidget(m_tabelle, 1);

    auto* leiste = new QWidget(this);
    leiste->setFixedHeight(kKnopfleisteHoehe);
    leiste->setAutoFillBackground(true);
    QPalette lp = leiste->palette();
    lp.setColor(QPalette::Window, kKnopfleiste);
    leiste->setPalette(lp);
    m_knoepfe = new QHBoxLayout(leiste);
    // The stretch is added before any button, so every button inserted ahead of it stays to its
    // left, in the order the buttons are added.
    m_knoepfe->addStretch(1);
    lay->addWidget(leiste);
    m_neu = knopfAnhaengen(aufbau.neu);
    m_loeschen = knopfAnhaengen(aufbau.loeschen);
    m_aendern = knopfAnhaengen(aufbau.aendern);

    connect(m_neu, &QPushButton::clicked, this, &EntryListTab::neu);
    connect(m_loeschen, &QPushButton::clicked, this, &EntryListTab::loeschen);
    connect(m_aendern, &QPushButton::clicked, this, &EntryListTab::aendern);
    connect(m_tabelle, &QTableWidget::cellDoubleClicked, this, [this](int, int) { aendern(); });
}

QPushButton* EntryListTab::knopfAnhaengen(const Knopf& knopf)
{
    auto* b = new QPushButton(knopf.text, m_knoepfe->parentWidget());
    b->setObjectName(knopf.name);
    b->setToolTip(knopf.hinweis);
    // The table keeps the focus, so that its keys work right after a click.
    b->setFocusPolicy(Qt::NoFocus);
    // The stretch stays last and keeps the buttons on the left.
    m_knoepfe->insertWidget(m_knoepfe->count() - 1, b);
    return b;
}

void EntryListTab::fuellen()
{
    // m_indizes is cleared together with the contents, so termin never maps a row to an index from
    // an earlier fill. The selection is not kept; callers select a row again after the rebuild.
    const QList<Zeile> zeilen = zeilenLesen();
    m_indizes.clear();
    m_tabelle->clearContents();
    m_tabelle->setRowCount(static_cast<int>(zeilen.size()));
    for (int r = 0; r < zeilen.size(); ++r) {
        const Zeile& z = zeilen.at(r);
        // Cells beyond the column count are dropped. A row without any cell still gets an empty
        // item in column 0, because the entry index is stored there.
        for (int c = 0; c < z.zellen.size() && c < m_tabelle->columnCount(); ++c)
            m_tabelle->setItem(r, c, new QTableWidgetItem(z.zellen.at(c)));
        if (!m_tabelle->item(r, 0))
            m_tabelle->setItem(r, 0, new QTableWidgetItem);
        // The index is kept on the item and in m_indizes; termin reads only m_indizes.
        m_tabelle->item(r, 0)->setData(Qt::UserRole, z.index);
        m_indizes.append(z.index);
    }
}

void EntryListTab::anzeigen()
{
    fuellen();
    m_tabelle->setFocus();
    // On an empty table rowCount() - 1 is -1, and zeileWaehlen then only clears the selection.
    zeileWaehlen(m_tabelle->rowCount() - 1);
}

int EntryListTab::ausgewaehlteZeile() const
{
    const QList<QTableWidgetItem*> items = m_tabelle->selectedItems();
    // With single-row selection, all selected items lie in one row, so the first item's row is the
    // answer.
    return items.isEmpty() ? -1 : items.first()->row();
}

void EntryListTab::zeileWaehlen(int zeile)
{
    if (zeile < 0 || zeile >= m_tabelle->rowCount()) {
        m_tabelle->clearSelection();
        return;
    }
    m_tabelle->selectRow(zeile);
    m_tabelle->scrollToItem(m_tabelle->item(zeile, 0));
}

TerminPtr EntryListTab::termin(int zeile) const
{
    // Both range checks return null instead of reading out of range. One catches a row beyond the
    // last fill, the other an index the entry list no longer holds after it shrank.
    if (zeile < 0 || zeile >= m_indizes.size())
        return nullptr;
    const int index = m_indizes.at(zeile);
    const auto& termine = m_kalender.termine();
    return index >= 0 && index < termine.size() ? termine.at(index) : nullptr;
}

void EntryListTab::neu()
{
    Q_EMIT neuAngefordert();
    // The rebuild comes after the signal's receivers have run, and the last row ends up selected.
    anzeigen();
}

void EntryListTab::aendern()
{
    const int zeile = ausgewaehlteZeile();
    const TerminPtr t = termin(zeile);
    if (!t || !m_terminAendern)
        return;
    const bool geaendert = m_terminAendern(t, m_titelAendern);
    // nachAendern runs whether or not anything changed, and the table is not rebuilt here; that is
    // left to the subclass.
    nachAendern(zeile, geaendert);
    if (geaendert)
        Q_EMIT termineGeaendert();
}

void EntryListTab::loeschen()
{
    const int zeile = ausgewaehlteZeile();
    const TerminPtr t = termin(zeile);
    if (!t || !m_terminLoeschen)
        return;
    const bool geloescht = m_terminLoeschen(t, QDate());
    // The cache is cleared even when the delete was declined.
    m_kalender.tage().TagCacheLeeren();
    nachLoeschen(geloescht);
    fuellen();
    // The row to select is derived from the old row and the new row count; a result outside the
    // table clears the selection.
    zeileWaehlen(zeileNachAenderung(zeile, m_tabelle->rowCount()));
    if (geloescht)
        Q_EMIT termineGeaendert();
}

void EntryListTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every show rebuilds from the calendar, so changes made elsewhere appear.
    anzeigen();
}

bool EntryListTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabelle && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Delete and the new keys are consumed even with no row selected, and loeschen then does
        // nothing. Enter is consumed only when a row is selected; otherwise it passes on to the
        // table.
        if (k->key() == Qt::Key_Delete) {
            loeschen();
            return true;
        }
        if (istNeu(k)) {
            neu();
            return true;
        }
        if (istEnter(k->key()) && ausgewaehlteZeile() >= 0) {
            aendern();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tirsanel
