/*
 * Builds the series-appointment page: a read-only two-column table above a strip of three buttons.
 * The table rows come from serienZeilen over the calendar's appointments, and each row keeps its
 * appointment's position in the calendar list so that a row can be mapped back to a TerminPtr.
 * Showing the page and each command that acts end by refilling the table from the calendar, so
 * m_zeilen and the table rows match in count and order after every fuellen. Changing and deleting
 * go through callbacks set from outside; when a callback is not set, its command does nothing.
 * Keys typed on the table are routed by eventFilter to the same commands.
 */
#include "SeriesListTab.h"

#include "calendar/Kalender.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

const QColor kTabellenFarbe(236, 245, 255);
const QColor kKnopfleiste(185, 210, 238);
constexpr int kKnopfleisteHoehe = 40;

// The buttons take no focus, so clicking one leaves the keyboard focus on the table, where the
// event filter handles Delete, Insert and Enter.
QPushButton* knopf(const QString& name, const QString& text, const QString& hinweis, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hinweis);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

SeriesListTab::SeriesListTab(Kalender& kalender, QWidget* parent) : QWidget(parent), m_kalender(kalender)
{
    setObjectName(QStringLiteral("TabSheet2"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    // The table starts with zero rows; fuellen sets the row count.
    m_liste = new QTableWidget(0, 2, this);
    m_liste->setObjectName(QStringLiteral("SerienTermineList"));
    m_liste->setHorizontalHeaderLabels({QStringLiteral("Zeitpunkt"), QStringLiteral("Termin")});
    m_liste->verticalHeader()->hide();
    m_liste->setShowGrid(true);
    m_liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells never open an editor; a double click runs aendern instead (see the connection at the
    // end of the constructor).
    m_liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_liste->setWordWrap(false);
    // The order is always by text; a click on a header does not change it.
    m_liste->horizontalHeader()->setSectionsClickable(false);
    m_liste->horizontalHeader()->setHighlightSections(false);
    m_liste->setColumnWidth(0, 180);
    m_liste->setColumnWidth(1, 500);
    QPalette pal = m_liste->palette();
    pal.setColor(QPalette::Base, kTabellenFarbe);
    m_liste->setPalette(pal);
    // This filter turns Delete, Insert, keypad + and Enter on the table into the page's commands.
    m_liste->installEventFilter(this);
    lay->addWidget(m_liste, 1);

    auto* leiste = new QWidget(this);
    leiste->setFixedHeight(kKnopfleisteHoehe);
    leiste->setAutoFillBackground(true);
    QPalette lp = leiste->palette();
    lp.setColor(QPalette::Window, kKnopfleiste);
    leiste->setPalette(lp);
    auto* knoepfe = new QHBoxLayout(leiste);
    m_neu = knopf(QStringLiteral("dxButton10"), QStringLiteral("Neu"),
                  QStringLiteral("Fügt einen neuen Serientermin ein."), leiste);
    m_loeschen = knopf(QStringLiteral("dxButton11"), QStringLiteral("Löschen"),
                       QStringLiteral("Löscht den markierten Serientermin."), leiste);
    m_aendern = knopf(QStringLiteral("dxButton7"), QStringLiteral("  Ändern"),
                      QStringLiteral("Speichert den ausgewählten / neuen Serientermin."), leiste);
    for (QPushButton* b : {m_neu, m_loeschen, m_aendern})
        knoepfe->addWidget(b);
    knoepfe->addStretch(1);
    lay->addWidget(leiste);

    connect(m_neu, &QPushButton::clicked, this, &SeriesListTab::neu);
    connect(m_loeschen, &QPushButton::clicked, this, &SeriesListTab::loeschen);
    connect(m_aendern, &QPushButton::clicked, this, &SeriesListTab::aendern);
    // A double click on any cell runs aendern for whatever row is selected at that moment; the
    // cell coordinates are ignored.
    connect(m_liste, &QTableWidget::cellDoubleClicked, this, [this](int, int) { aendern(); });
}

void SeriesListTab::fuellen()
{
    // Each row's index is the position of its appointment in m_kalender.termine(); termin() relies
    // on this to map a row back.
    m_zeilen = serienZeilen(m_kalender.termine());
    // clearContents deletes the old items, and setRowCount then sizes the table to the new rows,
    // so no stale rows remain.
    m_liste->clearContents();
    m_liste->setRowCount(static_cast<int>(m_zeilen.size()));
    for (int r = 0; r < m_zeilen.size(); ++r) {
        const SerienZeile& z = m_zeilen.at(r);
        m_liste->setItem(r, 0, new QTableWidgetItem(z.zeitpunkt));
        m_liste->setItem(r, 1, new QTableWidgetItem(z.text));
        // The calendar index is also kept on the first cell under Qt::UserRole.
        m_liste->item(r, 0)->setData(Qt::UserRole, z.index);
    }
}

void SeriesListTab::TabSheet2Show()
{
    fuellen();
    m_liste->setFocus();
    // On an empty table this passes -1, which zeileWaehlen turns into a cleared selection.
    zeileWaehlen(m_liste->rowCount() - 1);
}

int SeriesListTab::ausgewaehlteZeile() const
{
    const QList<QTableWidgetItem*> items = m_liste->selectedItems();
    // Selection is single and by rows, so the row of the first selected item is the selected row;
    // -1 means nothing is selected.
    return items.isEmpty() ? -1 : items.first()->row();
}

void SeriesListTab::zeileWaehlen(int zeile)
{
    if (zeile < 0 || zeile >= m_liste->rowCount()) {
        m_liste->clearSelection();
        return;
    }
    m_liste->selectRow(zeile);
    // Scrolls so that the newly selected row is visible.
    m_liste->scrollToItem(m_liste->item(zeile, 0));
}

TerminPtr SeriesListTab::termin(int zeile) const
{
    // Any row outside m_zeilen, including the -1 that means no selection, gives nullptr.
    if (zeile < 0 || zeile >= m_zeilen.size())
        return nullptr;
    const int index = m_zeilen.at(zeile).index;
    // The calendar list can have shrunk since the last fuellen; an index past its end gives
    // nullptr rather than reading out of range.
    return index < m_kalender.termine().size() ? m_kalender.termine().at(index) : nullptr;
}

void SeriesListTab::neu()
{
    // The receiver creates the appointment; the refill that follows makes the new entry show up.
    Q_EMIT neuAngefordert();
    TabSheet2Show();
}

void SeriesListTab::aendern()
{
    const TerminPtr t = termin(ausgewaehlteZeile());
    if (!t || !m_terminAendern)
        return;
    // The callback reports whether anything changed. The alarm is re-armed and the table rebuilt
    // either way; only termineGeaendert depends on the result.
    const bool geaendert = m_terminAendern(t, TitelAendern);
    Q_EMIT weckerNeuStellen();
    TabSheet2Show();
    if (geaendert)
        Q_EMIT termineGeaendert();
}

void SeriesListTab::loeschen()
{
    const int zeile = ausgewaehlteZeile();
    const TerminPtr t = termin(zeile);
    if (!t || !m_terminLoeschen)
        return;
    const bool geloescht = m_terminLoeschen(t, QDate());
    // The day cache is cleared whether or not the entry was really deleted; only a real deletion
    // marks the data as changed.
    m_kalender.tage().TagCacheLeeren();
    if (geloescht)
        m_kalender.DataHasChanged();
    fuellen();
    // The old row and the new row count go to zeileNachAenderung, which picks the row selected
    // after the rebuild.
    zeileWaehlen(zeileNachAenderung(zeile, m_liste->rowCount()));
    m_liste->setFocus();
    if (geloescht)
        Q_EMIT termineGeaendert();
}

void SeriesListTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs after the base handler, so the table is refilled every time the page becomes visible.
    TabSheet2Show();
}

bool SeriesListTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_liste && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Delete) {
            loeschen();
            // Returning true consumes the key, so the table does not also act on it.
            return true;
        }
        if (k->key() == Qt::Key_Insert ||
            (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier))) {
            neu();
            return true;
        }
        // Enter acts only when a row is selected; otherwise the key goes on to the table.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && ausgewaehlteZeile() >= 0) {
            aendern();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tirsanel
