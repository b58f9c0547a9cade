/*
 * Shows the calendar's yearly entries in a four-column read-only table and runs the new, change
 * and delete commands on it. fuellen gets the rows from jaehrlicheZeilen and keeps them in
 * m_zeilen, whose index field links each row to a position in the calendar's entry list. termin
 * uses that index to map a selected row to its entry. Changing and deleting go through callbacks
 * set from outside, after which the table is rebuilt and a row is selected again. An event filter
 * catches keys on the table, and the width of the "Sternzeichen" column is kept under
 * "Panel2.Tag".
 */
#include "YearlyListTab.h"

#include "calendar/Kalender.h"
#include "storage/SettingsStore.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

const QColor kTabellenFarbe(240, 255, 249);
const QColor kKnopfleiste(185, 210, 238);
constexpr int kKnopfleisteHoehe = 40;

// The buttons take no focus, so clicking one leaves the focus on the table, where the filter's
// keys work.
QPushButton* knopf(const QString& name, const QString& text, const QString& hinweis, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hinweis);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

bool istEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

YearlyListTab::YearlyListTab(Kalender& kalender, QWidget* parent) : QWidget(parent), m_kalender(kalender)
{
    setObjectName(QStringLiteral("TabSheet3"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    m_lb = new QTableWidget(0, 4, this);
    m_lb->setObjectName(QStringLiteral("LB"));
    m_lb->setHorizontalHeaderLabels({QStringLiteral("Datum M/T"), QStringLiteral("Sternzeichen"),
                                     QStringLiteral("Kategorie"), QStringLiteral("Termine")});
    m_lb->verticalHeader()->hide();
    m_lb->setShowGrid(true);
    m_lb->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lb->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lb->setWordWrap(false);
    m_lb->horizontalHeader()->setHighlightSections(false);
    m_lb->horizontalHeader()->setSectionsClickable(false);
    // Widths in pixels: date 80, sign kSternzeichenBreite (80), category 100 and entries 500. Only
    // the sign column's width is stored and restored.
    const int breiten[] = {80, kSternzeichenBreite, 100, 500};
    for (int c = 0; c < 4; ++c)
        m_lb->setColumnWidth(c, breiten[c]);
    QPalette pal = m_lb->palette();
    pal.setColor(QPalette::Base, kTabellenFarbe);
    // The selection stays visible while the table has no focus.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    m_lb->setPalette(pal);
    m_lb->installEventFilter(this);
    lay->addWidget(m_lb, 1);

    auto* leiste = new QWidget(this);
    leiste->setFixedHeight(kKnopfleisteHoehe);
    leiste->setAutoFillBackground(true);
    QPalette lp = leiste->palette();
    lp.setColor(QPalette::Window, kKnopfleiste);
    leiste->setPalette(lp);
    auto* knoepfe = new QHBoxLayout(leiste);
    m_neu = knopf(QStringLiteral("dxButton9"), QStringLiteral("Neu"),
                  QStringLiteral("Legt einen neuen jährlichen Termin an."), leiste);
    m_loeschen = knopf(QStringLiteral("dxButton8"), QStringLiteral("Löschen"),
                       QStringLiteral("Löscht den markierten Termin"), leiste);
    m_aendern = knopf(QStringLiteral("dxButton3"), QStringLiteral("Ändern"),
                      QStringLiteral("Speichert den ausgewählten / neuen Termin."), leiste);
    m_drucken = knopf(QStringLiteral("dxButton18"), QStringLiteral("Drucken"),
                      QStringLiteral("Druckt die jährlichen Termine aus und legt die Datei jTermine.txt an."),
                      leiste);
    for (QPushButton* b : {m_neu, m_loeschen, m_aendern, m_drucken})
        knoepfe->addWidget(b);
    knoepfe->addStretch(1);
    lay->addWidget(leiste);

    connect(m_neu, &QPushButton::clicked, this, &YearlyListTab::neu);
    connect(m_loeschen, &QPushButton::clicked, this, &YearlyListTab::loeschen);
    connect(m_aendern, &QPushButton::clicked, this, &YearlyListTab::aendern);
    connect(m_drucken, &QPushButton::clicked, this, &YearlyListTab::druckenAngefordert);
    connect(m_lb, &QTableWidget::cellDoubleClicked, this, [this](int, int) { aendern(); });
}

// clearContents plus setRowCount replaces every row. Each row's position in the calendar list is
// kept in m_zeilen and also in column 0's UserRole.
void YearlyListTab::fuellen()
{
    m_zeilen = jaehrlicheZeilen(m_kalender.termine(), m_kalender.kategorien());
    m_lb->clearContents();
    m_lb->setRowCount(static_cast<int>(m_zeilen.size()));
    for (int r = 0; r < m_zeilen.size(); ++r) {
        const JaehrlicheZeile& z = m_zeilen.at(r);
        const QString spalten[] = {z.datum, z.sternzeichen, z.kategorie, z.text};
        for (int c = 0; c < 4; ++c)
            m_lb->setItem(r, c, new QTableWidgetItem(spalten[c]));
        m_lb->item(r, 0)->setData(Qt::UserRole, z.index);
    }
}

// On an empty table rowCount() - 1 is -1, which zeileWaehlen turns into a cleared selection.
void YearlyListTab::TabSheet3Show()
{
    fuellen();
    m_lb->setFocus();
    zeileWaehlen(m_lb->rowCount() - 1);
}

int YearlyListTab::ausgewaehlteZeile() const
{
    const QList<QTableWidgetItem*> items = m_lb->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

// Any row outside 0..rowCount()-1 clears the selection; a valid row is also scrolled into view.
void YearlyListTab::zeileWaehlen(int zeile)
{
    if (zeile < 0 || zeile >= m_lb->rowCount()) {
        m_lb->clearSelection();
        return;
    }
    m_lb->selectRow(zeile);
    m_lb->scrollToItem(m_lb->item(zeile, 0));
}

// Returns null for a row outside m_zeilen, or for an index that no longer fits the calendar's
// list, e.g. index 7 when the list holds 5 entries.
TerminPtr YearlyListTab::termin(int zeile) const
{
    if (zeile < 0 || zeile >= m_zeilen.size())
        return nullptr;
    const int index = m_zeilen.at(zeile).index;
    return index < m_kalender.termine().size() ? m_kalender.termine().at(index) : nullptr;
}

void YearlyListTab::neu()
{
    Q_EMIT neuAngefordert();
    TabSheet3Show();
}

// Nothing happens without a selected entry or an editor callback. When the callback returns false,
// the table stays as it is and no signal is sent. Otherwise the table is rebuilt and the row to
// select comes from zeileNachAenderung, given the old row and the new row count.
void YearlyListTab::aendern()
{
    const int zeile = ausgewaehlteZeile();
    const TerminPtr t = termin(zeile);
    if (!t || !m_terminAendern)
        return;
    if (!m_terminAendern(t, TitelAendern))
        return;
    fuellen();
    zeileWaehlen(zeileNachAenderung(zeile, m_lb->rowCount()));
    Q_EMIT termineGeaendert();
}

// The day cache is cleared and the table rebuilt even when the callback reports that nothing was
// deleted; termineGeaendert is sent only when it reports a deletion.
void YearlyListTab::loeschen()
{
    const int zeile = ausgewaehlteZeile();
    const TerminPtr t = termin(zeile);
    if (!t || !m_terminLoeschen)
        return;
    const bool geloescht = m_terminLoeschen(t, QDate());
    m_kalender.tage().TagCacheLeeren();
    fuellen();
    zeileWaehlen(zeileNachAenderung(zeile, m_lb->rowCount()));
    if (geloescht)
        Q_EMIT termineGeaendert();
}

// Rebuilding on every show picks up entries changed elsewhere while the page was hidden.
void YearlyListTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    TabSheet3Show();
}

// Delete deletes, and Insert or + on the number pad creates; these keys are consumed even when no
// row is selected. Enter is taken only when a row is selected; otherwise it passes on to the
// table.
bool YearlyListTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lb && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Delete) {
            loeschen();
            return true;
        }
        if (k->key() == Qt::Key_Insert ||
            (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier))) {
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

// A stored width of zero or less falls back to kSternzeichenBreite (80), as does a missing key
// through the default passed to intValue.
void YearlyListTab::einstellungenLaden(const SettingsStore& s, const QString& fenster)
{
    const int breite = s.intValue(fenster, QStringLiteral("Panel2.Tag"), kSternzeichenBreite);
    m_lb->setColumnWidth(1, breite > 0 ? breite : kSternzeichenBreite);
}

void YearlyListTab::einstellungenSpeichern(SettingsStore& s, const QString& fenster) const
{
    s.setInt(fenster, QStringLiteral("Panel2.Tag"), m_lb->columnWidth(1));
}

} // namespace tirsanel
