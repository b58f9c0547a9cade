/*
 * Draws a scrolling list of day rows by hand on a QAbstractScrollArea. Rows are consecutive day
 * numbers starting at m_ersterTag, taken from the calendar's ShownRange. zeilenNeuAufbauen
 * rebuilds them after each refill and carries the top row, the focused row and the row marks over
 * by day number. Painting walks the rows from m_top until the viewport is full, records where each
 * entry was drawn in m_flaechen for hit tests, and near either end starts a timer that shifts the
 * range. m_aktuellerTag is the focused day's object together with its selected entry; keys and the
 * mouse change focus and selection, tick tasks and move entries, and report edits through signals.
 */
#include "DayList.h"

#include "MoveHint.h"
#include "calendar/Kalender.h"
#include "calendar/Sichtbarkeit.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "ui/accessibility/DayListAccessible.h"
#include "ui/accessibility/FocusFrame.h"
#include "view/DesignVerwaltung.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tirsanel {

namespace {

// Delay before the shown range shifts once painting reaches an end of the list.
constexpr int kScrollMs = 100;
// Rows moved per wheel notch.
constexpr int kRadZeilen = 3;

// The context keeps a pointer to the list's current-day member, so the painter sees m_aktuellerTag
// as it changes; getTag captures the calendar by reference.
ZeichenKontext kontextFuer(Kalender& kalender, DesignVerwaltung& designs, const Kategorien& kategorien,
                           const Sichtbarkeit& sicht, TagPtr* auswahl)
{
    ZeichenKontext k;
    k.design = &designs.hauptDesign();
    k.palette = &designs.hintergrundpalette();
    k.kategorien = &kategorien;
    k.sicht = &sicht;
    k.getTag = [&kalender](qint64 d) { return kalender.tage().GetTag(static_cast<DateValue>(d)); };
    k.ausgewaehlterTag = auswahl;
    return k;
}

bool istEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

DayList::DayList(Kalender& kalender, DesignVerwaltung& designs, const Kategorien& kategorien,
                 const Sichtbarkeit& sicht, QWidget* parent)
    : QAbstractScrollArea(parent), m_kalender(kalender), m_designs(designs), m_sicht(sicht),
      m_zeichner(kontextFuer(kalender, designs, kategorien, sicht, &m_aktuellerTag)),
      m_mittel(designs.hauptDesign().TagGenerell.I_Standardhoehe)
{
    setObjectName(QStringLiteral("C"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always on, so the viewport width does not change when all rows fit.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    // Opaque painting works because zeilenMalen fills every pixel, including the empty area below
    // the last row.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    m_hint = new MoveHint(this);
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setObjectName(QStringLiteral("AnzeigebereichScrollen"));
    m_scrollTimer->setInterval(kScrollMs);
    m_scrollTimer->setSingleShot(true);
    // The direction is read when the timer fires, so the last direction set by zeilenMalen
    // applies.
    connect(m_scrollTimer, &QTimer::timeout, this, [this] { AnzeigebereichScrollen(m_scrollRichtung); });

    // Replaceable link opener; mousePressEvent shows an error message when it returns false.
    m_linkOeffner = [](const QString& link) { return QDesktopServices::openUrl(QUrl::fromUserInput(link)); };

    // Commands elsewhere may refill the days without going through the list; the current
    // day must then be fetched again, or it would show entries that are gone.
    connect(&m_kalender, &Kalender::tageNeuGefuellt, this, [this] {
        // During CneuFuellenClick the list fetches the day again itself after rebuilding the rows.
        if (!m_imAufbau)
            tagNeuHolen(m_aktuellerTag ? m_aktuellerTag->selectedTermin : -1);
        viewport()->update();
    });

    // With no earlier rows the top becomes 0 and nothing is focused.
    zeilenNeuAufbauen();
}

DayList::~DayList() = default;

ShownRange& DayList::bereich()
{
    return m_kalender.tage().bereich();
}

const ShownRange& DayList::bereich() const
{
    return m_kalender.tage().bereich();
}

// Row 0 is m_ersterTag: with first day 1000, row 5 is day 1005.
qint64 DayList::dayOfRow(int row) const
{
    return m_ersterTag + row;
}

QDate DayList::dateOfRow(int row) const
{
    return dateOfDay(dayOfRow(row));
}

int DayList::rowOfDay(qint64 tag) const
{
    // Gives -1 for days outside the rows, such as the day before m_ersterTag.
    const qint64 r = tag - m_ersterTag;
    return r >= 0 && r < m_zeilen ? static_cast<int>(r) : -1;
}

qint64 DayList::jetztMs() const
{
    return Clock::instance().currentDateTimeUtc().toMSecsSinceEpoch();
}

void DayList::aktivitaetMerken()
{
    m_letzteAktivitaet = Clock::instance().currentDateTime();
}

// --- rows and scrolling ---------------------------------------------------------------

int DayList::zeilenHoehe(int row) const
{
    // Every measured height feeds the running mean used for estimates, and the height is at least
    // 1 so loops over rows always advance.
    const int h = CMeasureItem(dayOfRow(row), m_zeichner.kontext().getTag, m_designs.hauptDesign(), m_sicht,
                               m_designs.standardZeilenhoehe());
    m_mittel.hinzufuegen(h);
    return std::max(1, h);
}

void DayList::zeilenNeuAufbauen()
{
    // The rows are day numbers: whatever day was at the top and focused stays there, also
    // when the range moved (BitBtn1Click).
    const ShownRange& b = bereich();
    // Old positions are turned into day numbers before m_ersterTag changes. With old first day 100
    // and top row 3 the top day is 103; if the new first day is 90, the top row becomes 13.
    const qint64 alterErster = m_ersterTag;
    const int alteZeilen = m_zeilen;
    const qint64 topTag = alterErster + m_top;
    const qint64 fokusTag = alterErster + m_current;
    const bool hatteFokus = m_current >= 0 && alteZeilen > 0;

    m_ersterTag = b.firstDay();
    m_zeilen = b.rowCount();
    // Marks move with their day; marks on days that left the range are dropped.
    std::vector<char> neu(static_cast<size_t>(m_zeilen), 0);
    for (int i = 0; i < alteZeilen; ++i) {
        if (!m_markiert[static_cast<size_t>(i)])
            continue;
        const int r = rowOfDay(alterErster + i);
        if (r >= 0)
            neu[static_cast<size_t>(r)] = 1;
    }
    m_markiert.swap(neu);

    if (alteZeilen > 0) {
        const int t = rowOfDay(topTag);
        // A day no longer in range keeps its old row index, clamped into the new rows.
        m_top = t >= 0 ? t : std::clamp(m_top, 0, m_zeilen - 1);
        if (hatteFokus) {
            const int f = rowOfDay(fokusTag);
            m_current = f >= 0 ? f : std::clamp(m_current, 0, m_zeilen - 1);
        }
    } else {
        m_top = 0;
        m_current = -1;
    }
    // The shift anchor restarts at the focused row.
    m_anker = m_current;
    // The recorded entry areas belong to the old drawing and stay empty until the next paint.
    m_flaechen.clear();
    scrollbereichAktualisieren();
}

// Returns the smallest top row that still shows the last row fully, by summing heights from the
// end. With 10 rows of 20 pixels and a 50-pixel viewport, the sum passes 50 at row 7, giving 8.
// The result is 0 when all rows fit.
int DayList::maxTop() const
{
    const int hoehe = viewport()->height();
    int summe = 0;
    for (int r = m_zeilen - 1; r >= 0; --r) {
        summe += zeilenHoehe(r);
        if (summe > hoehe)
            return std::min(r + 1, m_zeilen - 1);
    }
    return 0;
}

void DayList::scrollbereichAktualisieren()
{
    QScrollBar* bar = verticalScrollBar();
    // Signals are blocked so that setting the range and value does not reach scrollContentsBy.
    const QSignalBlocker blocker(bar);
    const int max = std::max(0, maxTop());
    bar->setRange(0, max);
    // The page step uses the estimated row count because rows differ in height.
    bar->setPageStep(std::max(1, sichtbareZeilenGeschaetzt()));
    bar->setSingleStep(1);
    m_top = std::clamp(m_top, 0, max);
    bar->setValue(m_top);
    viewport()->update();
}

int DayList::sichtbareZeilenGeschaetzt() const
{
    // A 400-pixel viewport with a mean row height of 40 gives 10; the mean is floored at 1 so the
    // division never uses zero.
    return static_cast<int>(viewport()->height() / std::max(1.0, m_mittel.mittel()));
}

void DayList::setTopRow(int row)
{
    m_top = std::clamp(row, 0, std::max(0, maxTop()));
    const QSignalBlocker blocker(verticalScrollBar());
    verticalScrollBar()->setValue(m_top);
    viewport()->update();
}

void DayList::scrollContentsBy(int, int)
{
    // The scroll bar's value is the top row index, not a pixel offset.
    m_top = verticalScrollBar()->value();
    viewport()->update();
}

void DayList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    scrollbereichAktualisieren();
}

// Walks the painted rows from m_top; gives -1 for y above the top or below the last painted row.
int DayList::rowAt(int y) const
{
    if (y < 0)
        return -1;
    int oben = 0;
    const int hoehe = viewport()->height();
    for (int r = m_top; r < m_zeilen && oben < hoehe; ++r) {
        const int h = zeilenHoehe(r);
        if (y < oben + h)
            return r;
        oben += h;
    }
    return -1;
}

QRect DayList::rowRect(int row) const
{
    // Rows above the top or past the painted area give an empty rectangle.
    if (row < m_top || row >= m_zeilen)
        return {};
    int oben = 0;
    const int hoehe = viewport()->height();
    for (int r = m_top; r <= row && oben < hoehe; ++r) {
        const int h = zeilenHoehe(r);
        if (r == row)
            return QRect(0, oben, viewport()->width(), h);
        oben += h;
    }
    return {};
}

// Returns the last row whose bottom lies inside the viewport, or m_top itself when even that row
// overflows.
int DayList::lastFullyVisibleRow() const
{
    int oben = 0;
    int letzte = m_top;
    const int hoehe = viewport()->height();
    for (int r = m_top; r < m_zeilen; ++r) {
        oben += zeilenHoehe(r);
        if (oben > hoehe)
            break;
        letzte = r;
    }
    return letzte;
}

// Cheap estimate from the mean row height, without measuring any row.
int DayList::geschaetzteLetzteZeile() const
{
    return std::min(m_top + sichtbareZeilenGeschaetzt(), m_zeilen - 1);
}

// Scrolls only as far as needed. A row above the top becomes the top; otherwise the top moves down
// to the highest row from which the target still fits fully. With 30-pixel rows, a 100-pixel
// viewport, top 0 and row 5, the top becomes 3.
void DayList::sichtbarMachen(int row)
{
    if (row < 0)
        return;
    if (row < m_top) {
        setTopRow(row);
        return;
    }
    const int hoehe = viewport()->height();
    int summe = 0;
    int top = row;
    for (int r = row; r >= m_top; --r) {
        summe += zeilenHoehe(r);
        if (summe > hoehe)
            break;
        top = r;
    }
    if (top > m_top)
        setTopRow(top);
}

// --- selection ------------------------------------------------------------------------

bool DayList::isRowSelected(int row) const
{
    return row >= 0 && row < m_zeilen && m_markiert[static_cast<size_t>(row)];
}

QList<int> DayList::selectedRows() const
{
    QList<int> rows;
    for (int i = 0; i < m_zeilen; ++i) {
        if (m_markiert[static_cast<size_t>(i)])
            rows.append(i);
    }
    return rows;
}

int DayList::selectedCount() const
{
    // Counts marks equal to 1; every mark is stored as 0 or 1.
    return static_cast<int>(std::count(m_markiert.cbegin(), m_markiert.cend(), 1));
}

void DayList::selectAll()
{
    std::fill(m_markiert.begin(), m_markiert.end(), 1);
    viewport()->update();
}

void DayList::clearSelection()
{
    std::fill(m_markiert.begin(), m_markiert.end(), 0);
    viewport()->update();
}

// With alleinMarkieren the row becomes the only mark and the new anchor; otherwise only the focus
// moves.
void DayList::setCurrentRow(int row, bool alleinMarkieren)
{
    if (row < 0 || row >= m_zeilen)
        return;
    if (alleinMarkieren) {
        std::fill(m_markiert.begin(), m_markiert.end(), 0);
        m_markiert[static_cast<size_t>(row)] = 1;
        m_anker = row;
    }
    m_current = row;
    sichtbarMachen(row);
    viewport()->update();
}

void DayList::zeileMarkieren(int row, Qt::KeyboardModifiers mods)
{
    // Shift marks the span between the anchor and the row, adding to the existing marks when Ctrl
    // is also held, and the anchor stays. With anchor 3, Shift on row 7 marks rows 3 to 7.
    if (mods & Qt::ShiftModifier && m_anker >= 0) {
        if (!(mods & Qt::ControlModifier))
            std::fill(m_markiert.begin(), m_markiert.end(), 0);
        for (int r = std::min(m_anker, row); r <= std::max(m_anker, row); ++r)
            m_markiert[static_cast<size_t>(r)] = 1;
        m_current = row;
    } else if (mods & Qt::ControlModifier) {
        m_markiert[static_cast<size_t>(row)] = !m_markiert[static_cast<size_t>(row)];
        m_current = row;
        m_anker = row;
    } else {
        setCurrentRow(row, true);
        return;
    }
    sichtbarMachen(row);
    viewport()->update();
}

// The list's own movement of the focused row: plain keys select the row alone, Shift extends
// from the anchor, Ctrl moves the focus and leaves the selection.
void DayList::fokusBewegen(int row, Qt::KeyboardModifiers mods)
{
    // Targets past either end stop at the first or last row, so -1 becomes 0.
    row = std::clamp(row, 0, m_zeilen - 1);
    if (mods & Qt::ShiftModifier) {
        zeileMarkieren(row, Qt::ShiftModifier);
    } else if (mods & Qt::ControlModifier) {
        m_current = row;
        sichtbarMachen(row);
        viewport()->update();
    } else {
        setCurrentRow(row, true);
    }
    // Every move ends in CClick so that the current day follows the focused row.
    CClick();
}

// --- current day ------------------------------------------------------------------------

QDate DayList::aktuellesDatum() const
{
    return m_aktuellerTag ? dateOf(m_aktuellerTag->date) : QDate();
}

TerminPtr DayList::ausgewaehlterTermin() const
{
    if (!m_aktuellerTag)
        return nullptr;
    const int i = m_aktuellerTag->selectedTermin;
    // Null when no day is current or when the stored index is out of range.
    return i >= 0 && i < m_aktuellerTag->termine.size() ? m_aktuellerTag->termine.at(i) : nullptr;
}

void DayList::setAusgewaehlterTermin(int index)
{
    if (!m_aktuellerTag)
        return;
    // Any out-of-range index clears the selection to -1.
    m_aktuellerTag->selectedTermin = index >= 0 && index < m_aktuellerTag->termine.size() ? index : -1;
    viewport()->update();
    DayListAccessible::auswahlMelden(this);
}

// Returns an empty list for days not drawn in the last paint.
std::vector<EintragsFlaeche> DayList::flaechen(qint64 tag) const
{
    return m_flaechen.value(tag);
}

// Prefers the held current-day object so its selected entry shows; other rows are fetched from the
// day store.
TagPtr DayList::tagOfRow(int row) const
{
    if (row == m_current && m_aktuellerTag && dayNumber(m_aktuellerTag->date) == dayOfRow(row))
        return m_aktuellerTag;
    return m_kalender.tage().GetTag(static_cast<DateValue>(dayOfRow(row)));
}

// Replaces the current day with a freshly fetched object for the same date and keeps the selected
// entry, matched first by identity and then by TUID. auswahl only decides whether anything stays
// selected: any negative value clears the selection.
void DayList::tagNeuHolen(int auswahl)
{
    if (!m_aktuellerTag)
        return;
    const TerminPtr alt = ausgewaehlterTermin();
    m_aktuellerTag = m_kalender.GetTag(aktuellesDatum());
    int neu = -1;
    if (alt) {
        const TerminListe& termine = m_aktuellerTag->termine;
        neu = static_cast<int>(termine.indexOf(alt));
        // A merge (sync, another process) puts a new object in the place of a changed
        // entry; the selection follows the entry, not the object.
        if (neu < 0 && !alt->TUID.isEmpty()) {
            const auto gleich = std::find_if(termine.cbegin(), termine.cend(),
                                             [&alt](const TerminPtr& t) { return t->TUID == alt->TUID; });
            if (gleich != termine.cend())
                neu = static_cast<int>(gleich - termine.cbegin());
        }
    }
    if (auswahl < 0)
        neu = -1;
    m_aktuellerTag->selectedTermin = neu;
}

// Makes the focused row's day current; switching days clears the entry selection on both the old
// and the new day. tagGeklickt is emitted on every call, even when the day did not change.
void DayList::CClick()
{
    aktivitaetMerken();
    if (m_current < 0)
        return;
    const qint64 d = dayOfRow(m_current);
    if (!m_aktuellerTag || dayNumber(m_aktuellerTag->date) != d) {
        if (m_aktuellerTag)
            m_aktuellerTag->selectedTermin = -1;
        m_aktuellerTag = m_kalender.tage().GetTag(static_cast<DateValue>(d));
        m_aktuellerTag->selectedTermin = -1;
        viewport()->update();
    }
    Q_EMIT tagGeklickt(dateOfDay(d));
    DayListAccessible::auswahlMelden(this);
}

void DayList::CneuFuellenClick(bool vonListe)
{
    Q_UNUSED(vonListe); // the rows keep their days either way
    {
        // m_imAufbau stops the tageNeuGefuellt handler from fetching the day again while this
        // block rebuilds the rows and fetches it itself.
        const QScopedValueRollback<bool> guard(m_imAufbau, true);
        m_kalender.CneuFuellen();
        zeilenNeuAufbauen();
        tagNeuHolen(m_aktuellerTag ? m_aktuellerTag->selectedTermin : -1);
    }
    // A merge may have replaced the entry being moved; dropping the old object would
    // change nothing that is stored.
    if (m_move.aktiv && !m_kalender.termine().contains(m_move.termin))
        verschiebungAbbrechen();
    // CClick after the refill makes the focused row's day current again.
    CClick();
    viewport()->update();
    Q_EMIT neuGefuellt();
}

// Sets the range's start date to now and its half width from anzeigeMonate, then refills.
void DayList::umHeuteAufbauen(int anzeigeMonate)
{
    ShownRange& b = bereich();
    b.Startdatum = toDateValue(Clock::instance().currentDateTime());
    b.Halbbreite = ShownRange::halbbreiteFuer(anzeigeMonate);
    CneuFuellenClick();
}

void DayList::designGeaendert()
{
    CneuFuellenClick();
    scrollbereichAktualisieren();
    setFocus();
}

void DayList::setZeichenOptionen(const ZeichenOptionen& optionen)
{
    m_zeichner.kontext().optionen = optionen;
    viewport()->update();
}

const ZeichenOptionen& DayList::zeichenOptionen() const
{
    return m_zeichner.kontext().optionen;
}

// --- navigation -------------------------------------------------------------------------

void DayList::JumpToDate(const QDate& tag, Sprungart art)
{
    JumpToDate(static_cast<qint64>(toDateValue(tag)), art);
}

// sprungZiel decides whether the range must shift and which rows get the focus and the top; a
// negative top leaves the scrolling to setCurrentRow.
void DayList::JumpToDate(qint64 tag, Sprungart art)
{
    const SprungZiel z = sprungZiel(bereich(), tag, art, m_heuteYOffset);
    if (z.bereichVerschoben) {
        bereich().Verschiebung = z.verschiebung;
        // Updates are off during the refill so the intermediate state is not painted.
        setUpdatesEnabled(false);
        CneuFuellenClick();
        setUpdatesEnabled(true);
    }
    setCurrentRow(z.fokusZeile, true);
    if (z.obersteZeile >= 0)
        setTopRow(z.obersteZeile);
    CClick();
    setFocus();
}

// Clears any range shift, focuses row Halbbreite alone, and sets the top from m_heuteYOffset
// adjusted by FixerMonatHack for today's day of the month.
void DayList::BitBtn2Click()
{
    ShownRange& b = bereich();
    if (b.Verschiebung != 0) {
        b.Verschiebung = 0;
        CneuFuellenClick();
    }
    const QDate heute = Clock::instance().currentDate();
    setCurrentRow(b.Halbbreite, true);
    setTopRow(b.Halbbreite + FixerMonatHack(m_heuteYOffset, heute.day()) - m_heuteYOffset + 1);
    CClick();
    if (window()->isVisible())
        setFocus();
}

// Returns the last row that is at least partly painted, unlike lastFullyVisibleRow.
int DayList::letzteGemalteZeile() const
{
    int oben = 0;
    int letzte = m_top;
    const int hoehe = viewport()->height();
    for (int r = m_top; r < m_zeilen && oben < hoehe; ++r) {
        oben += zeilenHoehe(r);
        letzte = r;
    }
    return letzte;
}

// Timer handler: shifts the range by the days that scrollVerschiebung gives for the direction,
// then refills.
void DayList::AnzeigebereichScrollen(int richtung)
{
    // Stopped first so that a direct call leaves no pending shift.
    m_scrollTimer->stop();
    const qint64 tage = scrollVerschiebung(richtung, m_zeilen, m_top, letzteGemalteZeile());
    // Nothing to move: not even a repaint, which would only start the timer again.
    if (tage == 0)
        return;
    bereich().Verschiebung += tage;
    // Rebuilding by day numbers moves the top and focused rows by the same number of rows.
    CneuFuellenClick();
    // The focused row is marked again after the rebuild.
    if (m_current >= 0)
        m_markiert[static_cast<size_t>(m_current)] = 1;
    scrollbereichAktualisieren();
}

// --- painting ---------------------------------------------------------------------------

void DayList::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    zeilenMalen(p, event->rect());
    if (hasFocus())
        FocusFrame::paint(p, rowRect(m_current));
}

// Draws the visible rows from m_top and records, for each day, where every entry of that day was
// drawn. bereichRect is ignored: the whole viewport is drawn each time.
void DayList::zeilenMalen(QPainter& p, const QRect& bereichRect)
{
    Q_UNUSED(bereichRect);
    aktivitaetMerken();
    ZeichenKontext& k = m_zeichner.kontext();
    k.design = &m_designs.hauptDesign();
    k.heute = static_cast<qint64>(toDateValue(Clock::instance().currentDate()));
    // Grayscale is switched off for screen drawing on every paint.
    k.optionen.Graustufenmodus = false;

    const int breite = viewport()->width();
    const int hoehe = viewport()->height();
    m_flaechen.clear();
    int oben = 0;
    int letzte = -1;
    for (int r = m_top; r < m_zeilen && oben < hoehe; ++r) {
        const int h = zeilenHoehe(r);
        const qint64 d = dayOfRow(r);
        const TagPtr tag = m_kalender.tage().GetTag(static_cast<DateValue>(d));
        // Entries of several days (bars, yearly, series) share one DisplayRect; each day keeps
        // its own copy of where they were drawn, taken right after its row is drawn.
        for (const TerminPtr& t : tag->termine)
            t->DisplayRect = QRect(QPoint(-1, -1), QPoint(-1, -1));
        ZeilenZustand z;
        z.ausgewaehlt = isRowSelected(r);
        z.verschiebemodus = m_move.aktiv;
        z.zielzeile = m_move.aktiv && r == m_move.zielzeile;
        z.suchfensterOffen = m_suchfensterOffen;
        m_zeichner.CDrawItem(p, QRect(0, oben, breite, h), d, z);
        // operator[] creates the day's list, which was cleared above, so areas are never recorded
        // twice.
        std::vector<EintragsFlaeche>& f = m_flaechen[d];
        for (int i = 0; i < tag->termine.size(); ++i) {
            const TTermin& t = *tag->termine.at(i);
            // The index i links each area back to its entry in tag->termine for hit tests.
            f.push_back({i, t.DisplayRect, t.checkable, !t.Links.isEmpty()});
        }
        oben += h;
        letzte = r;
    }
    // The rest below the last row is filled because the viewport is marked opaque.
    if (oben < hoehe)
        p.fillRect(QRect(0, oben, breite, hoehe - oben), palette().color(QPalette::HighlightedText));

    // Reaching an end of the list moves the range a little later; a list that fits the
    // screen whole has nowhere to scroll to.
    const bool allesSichtbar = m_top == 0 && letzte == m_zeilen - 1;
    // A waiting shift is not started again: held keys and a busy screen paint far more
    // often than the timer's interval, and it would never fire.
    if (!allesSichtbar && !m_imAufbau && m_zeilen > 0) {
        // Gives 1 when the last row was painted, -1 when the top is row 0, and 0 otherwise.
        const int richtung = letzte == m_zeilen - 1 ? 1 : m_top == 0 ? -1 : 0;
        if (richtung != 0 && !(m_scrollTimer->isActive() && m_scrollRichtung == richtung)) {
            m_scrollRichtung = richtung;
            m_scrollTimer->start();
        }
    }
    Q_EMIT sichtbarerBereichGezeichnet();
}

// --- keys -------------------------------------------------------------------------------

void DayList::zurNaechstenZeile(int richtung)
{
    // Stops at the first and last rows without shifting the range.
    const int ziel = m_current + richtung;
    if (ziel < 0 || ziel >= m_zeilen)
        return;
    if (m_aktuellerTag)
        m_aktuellerTag->selectedTermin = -1;
    setCurrentRow(ziel, true);
    CClick();
}

// Steps through the current day's visible entries; past the last entry (or before the first) it
// clears the selection and moves to the next (or previous) day.
void DayList::terminWaehlenNachRichtung(int richtung)
{
    if (!m_aktuellerTag)
        return;
    const int sel = m_aktuellerTag->selectedTermin;
    const int i = richtung > 0 ? naechsterSichtbarerTermin(*m_aktuellerTag, sel, m_sicht)
                               : vorherigerSichtbarerTermin(*m_aktuellerTag, sel, m_sicht);
    if (i >= 0) {
        setAusgewaehlterTermin(i);
        return;
    }
    setAusgewaehlterTermin(-1);
    zurNaechstenZeile(richtung);
}

// Toggles the tick, marks the entry and the calendar as changed, and reports the change.
void DayList::abhaken(const TerminPtr& t)
{
    // A subscribed calendar's tasks are ticked by their publisher only.
    if (!t || !t->checkable || t->abo)
        return;
    t->checked = !t->checked;
    t->changed();
    m_kalender.DataHasChanged();
    viewport()->update();
    Q_EMIT terminAbgehakt(t);
}

void DayList::hinweisZeigen(const QPoint& global)
{
    if (m_move.termin)
        m_hint->zeigen(m_move.termin->Text, global);
}

// Keyboard move: the first Ctrl+arrow with an entry selected starts moving that entry from the
// focused row. Each further press moves only the focus, keeping the marks, and shows the hint next
// to the row.
void DayList::tastaturVerschiebung(int richtung)
{
    const int ziel = std::clamp(m_current + richtung, 0, m_zeilen - 1);
    if (!m_move.aktiv) {
        m_move = Verschiebung{};
        m_move.aktiv = true;
        m_move.termin = ausgewaehlterTermin();
        m_move.startzeile = m_current;
        m_move.startdatum = aktuellesDatum();
    }
    m_move.zielzeile = ziel;
    fokusBewegen(ziel, Qt::ControlModifier);
    viewport()->update();
    const QRect zeile = rowRect(m_current);
    // The hint sits 50 pixels in from the left and 5 pixels below the row's top.
    hinweisZeigen(viewport()->mapToGlobal(QPoint(50, zeile.top() + 5)));
}

// Clears the move state first, so every path leaves no move active. Dropping on the start row or
// outside any row moves nothing; otherwise terminVerschieben carries the entry, its start date and
// the target date.
void DayList::verschiebungAblegen(int ziel)
{
    const Verschiebung move = m_move;
    m_move = Verschiebung{};
    viewport()->unsetCursor();
    m_hint->verbergen();
    if (ziel < 0 || !move.termin)
        return;
    if (ziel == move.startzeile) {
        viewport()->update();
        return;
    }
    Q_EMIT terminVerschieben(move.termin, move.startdatum, dateOfRow(ziel));
    viewport()->update();
}

bool DayList::verschiebungAbbrechen()
{
    if (!m_move.aktiv)
        return false;
    m_move = Verschiebung{};
    viewport()->unsetCursor();
    m_hint->verbergen();
    viewport()->update();
    return true;
}

bool DayList::terminAuswahlAufheben()
{
    if (!ausgewaehlterTermin())
        return false;
    setAusgewaehlterTermin(-1);
    return true;
}

void DayList::keyPressEvent(QKeyEvent* e)
{
    aktivitaetMerken();
    const int key = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool terminGewaehlt = ausgewaehlterTermin() != nullptr;

    // During a move, any key pressed without Ctrl ends it: Enter drops the entry on the focused
    // row and every other key cancels.
    if (m_move.aktiv && !ctrl) {
        if (istEnter(key))
            verschiebungAblegen(m_current);
        else
            verschiebungAbbrechen();
        e->accept();
        return;
    }
    if (ctrl && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        const int richtung = key == Qt::Key_Down ? 1 : -1;
        // Ctrl+arrow moves the selected entry by keyboard. During a mouse move, or with no entry
        // selected, it only moves the focus and keeps the selection.
        if ((m_move.aktiv && !m_move.maus) || (terminGewaehlt && !m_move.aktiv))
            tastaturVerschiebung(richtung);
        else
            fokusBewegen(m_current + richtung, e->modifiers());
        e->accept();
        return;
    }

    switch (key) {
    case Qt::Key_Right:
        terminWaehlenNachRichtung(1);
        break;
    case Qt::Key_Left:
        // Left acts only when an entry is selected; Right also starts from no selection.
        if (terminGewaehlt)
            terminWaehlenNachRichtung(-1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (terminGewaehlt && !ctrl)
            terminWaehlenNachRichtung(key == Qt::Key_Down ? 1 : -1);
        else
            fokusBewegen(m_current + (key == Qt::Key_Down ? 1 : -1), e->modifiers());
        break;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        // The page step is the number of fully visible rows below the top, at least 1: with top 10
        // and last full row 18 it is 8.
        const int schritt = std::max(1, lastFullyVisibleRow() - m_top);
        fokusBewegen(m_current + (key == Qt::Key_PageDown ? schritt : -schritt), e->modifiers());
        break;
    }
    case Qt::Key_Home:
        fokusBewegen(0, e->modifiers());
        break;
    case Qt::Key_End:
        fokusBewegen(m_zeilen - 1, e->modifiers());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter asks for a new entry; plain Enter edits the selected entry, or else selects
        // the day's first visible entry.
        if (ctrl) {
            if (m_aktuellerTag)
                Q_EMIT neuerTermin(aktuellesDatum());
        } else if (terminGewaehlt) {
            const QDate datum = aktuellesDatum();
            const TerminPtr t = ausgewaehlterTermin();
            Q_EMIT terminAendern(t, datum);
            // After the edit signal the day is fetched again and its selection cleared.
            m_aktuellerTag = m_kalender.GetTag(datum);
            m_aktuellerTag->selectedTermin = -1;
            viewport()->update();
        } else if (m_aktuellerTag && !m_aktuellerTag->termine.isEmpty()) {
            setAusgewaehlterTermin(naechsterSichtbarerTermin(*m_aktuellerTag, -1, m_sicht));
        }
        break;
    case Qt::Key_Space:
        // Ctrl+Space opens the day's note and refills; Space ticks the selected entry, or the
        // day's only tickable entry when none is selected.
        if (ctrl) {
            if (m_aktuellerTag) {
                Q_EMIT notizOeffnen(aktuellesDatum());
                CneuFuellenClick();
            }
        } else if (terminGewaehlt) {
            abhaken(ausgewaehlterTermin());
        } else if (m_aktuellerTag) {
            const int i = einzigerAbhakbarerTermin(*m_aktuellerTag);
            if (i >= 0)
                abhaken(m_aktuellerTag->termine.at(i));
        }
        break;
    case Qt::Key_Delete: {
        if (!m_aktuellerTag)
            break;
        // Without a selection, Delete takes the first visible entry. After the refill, the
        // selection goes to a position derived from the old position and the new entry count.
        if (!terminGewaehlt) {
            const int i = naechsterSichtbarerTermin(*m_aktuellerTag, -1, m_sicht);
            if (i < 0)
                break;
            m_aktuellerTag->selectedTermin = i;
        }
        const int position = m_aktuellerTag->selectedTermin;
        const QDate datum = aktuellesDatum();
        Q_EMIT terminLoeschen(ausgewaehlterTermin(), datum);
        CneuFuellenClick();
        m_aktuellerTag = m_kalender.GetTag(datum);
        m_aktuellerTag->selectedTermin =
            auswahlNachLoeschen(position, static_cast<int>(m_aktuellerTag->termine.size()));
        viewport()->update();
        break;
    }
    case Qt::Key_Menu:
        CContextPopup(rowRect(m_current).center());
        break;
    // Plain A is passed on like other unhandled keys.
    case Qt::Key_A:
        if (!ctrl) {
            e->ignore();
            return;
        }
        selectAll();
        break;
    default:
        // Window keys and menu shortcuts belong to the main window.
        e->ignore();
        return;
    }
    e->accept();
}

// --- mouse ------------------------------------------------------------------------------

void DayList::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    const int row = rowAt(pos.y());
    setFocus();
    if (e->button() == Qt::LeftButton && row >= 0) {
        zeileMarkieren(row, e->modifiers());
        CClick();
    }
    // The press time and place are kept for the double-click check in CDblClick.
    m_druckMs = jetztMs();
    m_druckPos = pos;
    if (e->button() == Qt::RightButton) {
        // A right press starts a gesture: mouseMoveEvent measures how far it travels, and
        // mouseReleaseEvent chooses between the year overview and the context menu.
        m_popupBeimDruck = false;
        m_rechtsDruckMs = m_druckMs;
        m_rechtsDruckPos = pos;
        m_rechtsDistanz = 0;
    }

    bool getroffen = false;
    if (m_aktuellerTag && (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)) {
        // Hit test against the areas recorded in the last paint for the current day.
        const Treffer t = trefferTest(flaechen(dayNumber(m_aktuellerTag->date)), pos);
        if (t.index >= 0 && t.index < m_aktuellerTag->termine.size()) {
            getroffen = true;
            const TerminPtr termin = m_aktuellerTag->termine.at(t.index);
            // A left press on the already selected entry, outside its link, starts a mouse move
            // instead of acting on the entry.
            if (e->button() == Qt::LeftButton && t.index == m_aktuellerTag->selectedTermin &&
                t.zone != TrefferZone::Link) {
                m_move = Verschiebung{};
                m_move.aktiv = true;
                m_move.maus = true;
                m_move.termin = termin;
                m_move.startzeile = row;
                m_move.startdatum = aktuellesDatum();
                m_move.zielzeile = row;
                viewport()->setCursor(Qt::DragMoveCursor);
                // Returns before the selection and right-click row handling below.
                return;
            }
            setAusgewaehlterTermin(t.index);
            if (e->button() == Qt::RightButton) {
                // The flag tells CContextPopup on release not to open the entry menu a second
                // time.
                m_popupBeimDruck = true;
                Q_EMIT terminKontextMenue(termin, e->globalPosition().toPoint());
            } else if (t.zone == TrefferZone::Link) {
                if (!m_linkOeffner(termin->Links))
                    UserDialogs::instance().message(QStringLiteral("Fehler e5953"), UserDialogs::Icon::Error);
            } else if (t.zone == TrefferZone::Haken) {
                abhaken(termin);
            }
        }
    }
    // A left press that hits no entry clears the entry selection.
    if (!getroffen && e->button() == Qt::LeftButton && m_aktuellerTag) {
        m_aktuellerTag->selectedTermin = -1;
        viewport()->update();
    }
    // A right press focuses its row alone unless two or more rows are marked, which keeps a
    // multi-selection for the menu.
    if (e->button() == Qt::RightButton && row >= 0 && selectedCount() < 2) {
        setCurrentRow(row, true);
        CClick();
    }
}

void DayList::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // The distance is the sum of the x and y offsets in pixels and is updated only within
    // kRechtsZugMs of the press: from (10,10) to (40,30) it is 50.
    if (m_rechtsDruckMs > 0 && jetztMs() - m_rechtsDruckMs <= kRechtsZugMs)
        m_rechtsDistanz = std::abs(pos.x() - m_rechtsDruckPos.x()) + std::abs(pos.y() - m_rechtsDruckPos.y());
    if (m_move.aktiv && m_move.maus) {
        const int ziel = rowAt(pos.y());
        if (ziel != m_move.zielzeile) {
            m_move.zielzeile = ziel;
            viewport()->update();
        }
        hinweisZeigen(e->globalPosition().toPoint());
        viewport()->setCursor(Qt::DragMoveCursor);
    }
}

void DayList::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    m_hint->verbergen();
    if (e->button() == Qt::RightButton) {
        const qint64 dauer = jetztMs() - m_rechtsDruckMs;
        // m_rechtsDruckMs is 0 when no right press was recorded, so such a release always falls
        // back to the context menu.
        if (m_rechtsDruckMs > 0 && rechtsZugOeffnetJahresuebersicht(dauer, m_rechtsDruckPos, pos))
            Q_EMIT jahresuebersichtOeffnen();
        else
            CContextPopup(pos);
        m_rechtsDruckMs = 0;
        m_rechtsDistanz = 0;
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    if (m_move.aktiv && m_move.maus)
        verschiebungAblegen(rowAt(pos.y()));
    // Every left release ends the move state, whether an entry was dropped or not.
    m_move = Verschiebung{};
    viewport()->unsetCursor();
    // A release on the note symbol of the focused row opens the day's note.
    if (m_aktuellerTag && m_aktuellerTag->notizfileavailable) {
        const QRect zeile = rowRect(m_current);
        const NDTagGenerell& g = m_designs.hauptDesign().TagGenerell;
        if (!zeile.isEmpty() && notizsymbolGetroffen(pos, zeile.top(), g.I_NotizsymbolX, g.I_NotizsymbolY))
            Q_EMIT notizOeffnen(aktuellesDatum());
    }
}

// Opens the entry menu beside the selected entry's drawn rectangle; the day menu opens only when
// the right drag stayed within kKontextMenueSperrDistanz.
void DayList::CContextPopup(const QPoint& viewportPos)
{
    if (const TerminPtr t = ausgewaehlterTermin()) {
        // The entry popup opened on the press already; the release must not open it twice.
        if (std::exchange(m_popupBeimDruck, false))
            return;
        Q_EMIT terminKontextMenue(
            t, viewport()->mapToGlobal(QPoint(t->DisplayRect.right() + 45, t->DisplayRect.top() + 90)));
        return;
    }
    if (m_rechtsDistanz > kKontextMenueSperrDistanz)
        return;
    Q_EMIT tagesKontextMenue(viewport()->mapToGlobal(viewportPos));
}

void DayList::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click is a press as well.
    mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        CDblClick(e->position().toPoint());
}

// Within kDoppelklickMs of the press, the entry under the cursor is selected. Then duplicate mode
// requests a duplicate; otherwise the selected entry is edited, or else a new entry is requested
// for the day.
void DayList::CDblClick(const QPoint& pos)
{
    m_move = Verschiebung{};
    viewport()->unsetCursor();
    if (!m_aktuellerTag)
        return;
    if (jetztMs() - m_druckMs <= kDoppelklickMs) {
        const Treffer t = trefferTest(flaechen(dayNumber(m_aktuellerTag->date)), pos);
        if (t.index >= 0)
            m_aktuellerTag->selectedTermin = t.index;
    }
    const QDate datum = aktuellesDatum();
    if (m_duplizierModus) {
        Q_EMIT duplikatAnlegen(datum);
        return;
    }
    if (const TerminPtr t = ausgewaehlterTermin()) {
        Q_EMIT terminAendern(t, datum);
        // The selection is cleared before the refill so the refetched day starts with no entry
        // selected.
        m_aktuellerTag->selectedTermin = -1;
        CneuFuellenClick();
        m_aktuellerTag = m_kalender.GetTag(datum);
        m_aktuellerTag->selectedTermin = -1;
        viewport()->update();
        return;
    }
    Q_EMIT neuerTermin(datum);
}

void DayList::wheelEvent(QWheelEvent* e)
{
    // One notch is 120 units and moves the scroll bar 3 rows, so two notches down move the top 6
    // rows later. Partial notches below 120 are dropped.
    const int stufen = e->angleDelta().y() / 120;
    if (stufen != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - stufen * kRadZeilen);
    e->accept();
}

} // namespace tirsanel
