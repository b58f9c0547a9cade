/*
 * Shows a scrolling list with one row per day of the calendar's shown range: row r is day number
 * m_ersterTag + r, and rows are drawn from topRow() down until the viewport is full. Each paint
 * records where every entry of a painted day landed on screen (m_flaechen), and the mouse handlers
 * hit-test against those areas. The current day (m_aktuellerTag) is a day object fetched from the
 * calendar; its selectedTermin field is the entry selection, while m_auswahl holds the marked
 * rows. Keys go through daylistkeys::deuten and tasteAusfuehren, and presses go through m_maus.
 * Commands run through the owner's m_befehle, and after a change CneuFuellenClick refills the
 * calendar, rebuilds the rows by day number and fetches the current day again. A paint that
 * reaches either end of the list starts a timer that shifts the range.
 */
#include "DayList.h"

#include "DayListKeys.h"
#include "MoveHint.h"
#include "calendar/Kalender.h"
#include "calendar/Sichtbarkeit.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "ui/accessibility/DayListAccessible.h"
#include "ui/accessibility/FocusFrame.h"
#include "ui/common/TextGroesse.h"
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
#include <cmath>

namespace tirsanel {

namespace {

// Delay of the single-shot timer that shifts the range after a paint reached an end of the list.
constexpr int kScrollMs = 100;

// getTag holds the calendar by reference, and ausgewaehlterTag points at the list's own
// m_aktuellerTag member, so the painter always sees the current day without being told when it
// changes.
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

// A rectangle the row painter put down in the design's pixels of a row, on screen. The
// painter's mark for an entry not drawn stays as it is.
QRect aufBildschirm(const QRect& r, const QTransform& t)
{
    // Both edges negative is the (-1,-1) mark that zeileZeichnen sets before drawing; mapping it
    // through the scale would turn it into a rectangle that looks real.
    if (r.left() < 0 && r.right() < 0)
        return r;
    // Example: a scale of 1.5 and a move to (0,40) turn the design rectangle (10,2)-(30,12) into
    // (15,43)-(45,58).
    return QRect(t.map(r.topLeft()), t.map(r.bottomRight()));
}

// Runs a command the owner set; without one the list takes it that the calendar changed.
template <class Fn, class... Args> bool ausfuehren(const Fn& befehl, const Args&... args)
{
    // An empty command counts as a change, so callers go on to refill or refresh as if the
    // calendar had changed.
    return befehl ? befehl(args...) : true;
}

} // namespace

// m_geo gets the row height and viewport size as callbacks that capture this; it calls them later
// to measure rows and to work out the scroll range.
DayList::DayList(Kalender& kalender, DesignVerwaltung& designs, const Kategorien& kategorien,
                 const Sichtbarkeit& sicht, QWidget* parent)
    : QAbstractScrollArea(parent), m_kalender(kalender), m_designs(designs), m_sicht(sicht),
      m_zeichner(kontextFuer(kalender, designs, kategorien, sicht, &m_aktuellerTag)),
      m_geo([this](int row) { return designZeilenHoehe(row); }, [this] { return viewport()->size(); },
            designs.hauptDesign().TagGenerell.I_Standardhoehe),
      m_move(viewport(), this)
{
    setObjectName(QStringLiteral("C"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    textFaktorAnwenden();

    // The timer is single-shot and started only from zeilenMalen, so each paint that reaches an
    // end schedules at most one shift.
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setObjectName(QStringLiteral("AnzeigebereichScrollen"));
    m_scrollTimer->setInterval(kScrollMs);
    m_scrollTimer->setSingleShot(true);
    // The direction is read when the timer fires, not when it starts; zeilenMalen sets
    // m_scrollRichtung just before it starts the timer.
    connect(m_scrollTimer, &QTimer::timeout, this, [this] { AnzeigebereichScrollen(m_scrollRichtung); });

    // Default link opener; fromUserInput also takes text without a scheme. A false result makes
    // terminDruckAusfuehren show an error.
    m_linkOeffner = [](const QString& link) { return QDesktopServices::openUrl(QUrl::fromUserInput(link)); };

    // Commands elsewhere may refill the days without going through the list; the current
    // day must then be fetched again, or it would show entries that are gone.
    connect(&m_kalender, &Kalender::tageNeuGefuellt, this, [this] {
        // During CneuFuellenClick m_imAufbau is set, and that method fetches the day itself once
        // the rows are rebuilt; fetching here would run before that. Passing the selected index
        // keeps the selection, and -1 drops it.
        if (!m_imAufbau)
            tagNeuHolen(m_aktuellerTag ? m_aktuellerTag->selectedTermin : -1);
        viewport()->update();
    });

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

qint64 DayList::dayOfRow(int row) const
{
    // No bounds check. Example: with m_ersterTag 740000, row 3 is day 740003.
    return m_ersterTag + row;
}

QDate DayList::dateOfRow(int row) const
{
    return dateOfDay(dayOfRow(row));
}

int DayList::rowOfDay(qint64 tag) const
{
    const qint64 r = tag - m_ersterTag;
    // Example: first day 100 with 30 rows gives 29 for day 129 and -1 for day 130 or 99.
    return r >= 0 && r < rowCount() ? static_cast<int>(r) : -1;
}

qint64 DayList::jetztMs() const
{
    // UTC milliseconds, used as the timestamps that the mouse helper gets for presses and moves.
    return Clock::instance().currentDateTimeUtc().toMSecsSinceEpoch();
}

void DayList::aktivitaetMerken()
{
    m_letzteAktivitaet = Clock::instance().currentDateTime();
}

// --- rows and scrolling ---------------------------------------------------------------

int DayList::designZeilenHoehe(int row) const
{
    // Height in the design's own pixels, before the text factor; zeileZeichnen draws at this
    // height and then scales the row up.
    return CMeasureItem(dayOfRow(row), m_zeichner.kontext().getTag, m_designs.hauptDesign(), m_sicht,
                        m_designs.standardZeilenhoehe());
}

void DayList::textFaktorAnwenden()
{
    // The font is set on every call. Example: factor 1.25 gives 10 pt Tahoma.
    const double faktor = textgroesse::faktor();
    QFont schrift(QStringLiteral("Tahoma"));
    schrift.setPointSizeF(8 * faktor);
    setFont(schrift);
    // Only a changed factor drops the hit areas, which hold old screen pixels, and recomputes the
    // scroll range, since the row heights changed.
    if (faktor == m_geo.textFactor())
        return;
    m_geo.setTextFactor(faktor);
    m_flaechen.clear();
    scrollbereichAktualisieren();
}

bool DayList::event(QEvent* e)
{
    // A change of the application font may change the text factor, so it is applied before the
    // base class handles the event.
    if (e->type() == QEvent::ApplicationFontChange)
        textFaktorAnwenden();
    return QAbstractScrollArea::event(e);
}

void DayList::zeilenNeuAufbauen()
{
    // The rows are day numbers: whatever day was at the top and focused stays there, also
    // when the range moved (BitBtn1Click).
    const ShownRange& b = bereich();
    // The top and focused rows are stored as day numbers before m_ersterTag changes, so they can
    // be found again in the new range.
    const qint64 alterErster = m_ersterTag;
    const int alteZeilen = rowCount();
    const qint64 topTag = alterErster + topRow();
    const qint64 fokusTag = alterErster + m_current;
    const bool hatteFokus = m_current >= 0 && alteZeilen > 0;

    m_ersterTag = b.firstDay();
    const int zeilen = b.rowCount();
    m_geo.setRowCount(zeilen);
    // rowOfDay already uses the new first day here, so this maps each old row to its new row.
    // Example: old first 100 and new first 110 turn old row 15 (day 115) into row 5, and old row 5
    // (day 105) into -1.
    m_auswahl.umbauen(zeilen, [&](int alteZeile) { return rowOfDay(alterErster + alteZeile); });

    if (alteZeilen > 0) {
        const int t = rowOfDay(topTag);
        // If the old top day left the range, the old row index is kept, clamped to the new row
        // count.
        m_geo.setTop(t >= 0 ? t : std::clamp(topRow(), 0, zeilen - 1));
        if (hatteFokus) {
            const int f = rowOfDay(fokusTag);
            m_current = f >= 0 ? f : std::clamp(m_current, 0, zeilen - 1);
        }
    } else {
        // On the first build there was nothing to keep: the list starts at the top with no focused
        // row.
        m_geo.setTop(0);
        m_current = -1;
    }
    // The anchor follows the focused row, so a later Shift selection extends from it.
    m_auswahl.setAnker(m_current);
    m_flaechen.clear();
    scrollbereichAktualisieren();
}

void DayList::scrollbereichAktualisieren()
{
    QScrollBar* bar = verticalScrollBar();
    // Without the blocker, setValue would call scrollContentsBy, which would set the top from the
    // bar before it is clamped below.
    const QSignalBlocker blocker(bar);
    // maxTop can be negative when all rows fit the viewport, so the range starts at 0.
    const int max = std::max(0, m_geo.maxTop());
    bar->setRange(0, max);
    bar->setPageStep(std::max(1, m_geo.estimatedVisibleRows()));
    bar->setSingleStep(1);
    // Keeps the top inside the new range. Example: if larger text shrinks maxTop from 40 to 25, a
    // top of 30 becomes 25.
    m_geo.setTop(std::clamp(topRow(), 0, max));
    bar->setValue(topRow());
    viewport()->update();
}

void DayList::setTopRow(int row)
{
    // Same clamping as the range update; the bar follows silently so that scrollContentsBy is not
    // entered again.
    m_geo.setTop(std::clamp(row, 0, std::max(0, m_geo.maxTop())));
    const QSignalBlocker blocker(verticalScrollBar());
    verticalScrollBar()->setValue(topRow());
    viewport()->update();
}

void DayList::scrollContentsBy(int, int)
{
    // The bar's value is the top row. dx and dy are ignored because each paint draws whole rows
    // from topRow() and shifts no pixels.
    m_geo.setTop(verticalScrollBar()->value());
    viewport()->update();
}

void DayList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    scrollbereichAktualisieren();
}

void DayList::sichtbarMachen(int row)
{
    // topShowing gives the top row at which the row is visible; nothing scrolls if it already is.
    const int top = m_geo.topShowing(row);
    if (top != topRow())
        setTopRow(top);
}

// --- selection ------------------------------------------------------------------------

bool DayList::isRowSelected(int row) const
{
    return m_auswahl.markiert(row);
}

QList<int> DayList::selectedRows() const
{
    return m_auswahl.zeilen();
}

int DayList::selectedCount() const
{
    return m_auswahl.anzahl();
}

void DayList::selectAll()
{
    m_auswahl.alle();
    viewport()->update();
}

void DayList::clearSelection()
{
    m_auswahl.keine();
    viewport()->update();
}

void DayList::setCurrentRow(int row, bool alleinMarkieren)
{
    // Rows outside the list are ignored, so an invalid row changes neither the focus nor the
    // selection.
    if (row < 0 || row >= rowCount())
        return;
    if (alleinMarkieren)
        m_auswahl.allein(row);
    m_current = row;
    sichtbarMachen(row);
    viewport()->update();
}

void DayList::zeileMarkieren(int row, Qt::KeyboardModifiers mods)
{
    // Shift extends only when an anchor exists; otherwise the press is handled as Ctrl or plain.
    // The Ctrl state is passed on together with the Shift range.
    if (mods & Qt::ShiftModifier && m_auswahl.anker() >= 0) {
        m_auswahl.bisAnker(row, mods & Qt::ControlModifier);
        m_current = row;
    } else if (mods & Qt::ControlModifier) {
        m_auswahl.umschalten(row);
        m_current = row;
    } else {
        // A plain press selects the row alone and returns, because setCurrentRow already scrolls
        // and repaints.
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
    // Example: with 60 rows, a target of 65 lands on row 59 and -3 lands on row 0.
    row = std::clamp(row, 0, rowCount() - 1);
    if (mods & Qt::ShiftModifier) {
        zeileMarkieren(row, Qt::ShiftModifier);
    } else if (mods & Qt::ControlModifier) {
        m_current = row;
        sichtbarMachen(row);
        viewport()->update();
    } else {
        setCurrentRow(row, true);
    }
    // In every branch the focused row then becomes the current day.
    CClick();
}

// --- current day ------------------------------------------------------------------------

QDate DayList::aktuellesDatum() const
{
    // Null date until CClick has set a current day.
    return m_aktuellerTag ? dateOf(m_aktuellerTag->date) : QDate();
}

TerminPtr DayList::ausgewaehlterTermin() const
{
    if (!m_aktuellerTag)
        return nullptr;
    const int i = m_aktuellerTag->selectedTermin;
    // A selectedTermin of -1, or an index past the day's entries, gives null.
    return i >= 0 && i < m_aktuellerTag->termine.size() ? m_aktuellerTag->termine.at(i) : nullptr;
}

void DayList::setAusgewaehlterTermin(int index)
{
    if (!m_aktuellerTag)
        return;
    // An out-of-range index clears the selection instead of being stored.
    m_aktuellerTag->selectedTermin = index >= 0 && index < m_aktuellerTag->termine.size() ? index : -1;
    viewport()->update();
    DayListAccessible::auswahlMelden(this);
}

std::vector<EintragsFlaeche> DayList::flaechen(qint64 tag) const
{
    return m_flaechen.value(tag);
}

TagPtr DayList::tagOfRow(int row) const
{
    // The focused row returns the list's own day object, which holds the entry selection; other
    // rows are fetched from the calendar's days.
    if (row == m_current && m_aktuellerTag && dayNumber(m_aktuellerTag->date) == dayOfRow(row))
        return m_aktuellerTag;
    return m_kalender.tage().GetTag(static_cast<DateValue>(dayOfRow(row)));
}

void DayList::tagNeuHolen(int auswahl)
{
    if (!m_aktuellerTag)
        return;
    // The selected entry is kept as an object, because its index may differ in the day fetched
    // again.
    const TerminPtr alt = ausgewaehlterTermin();
    m_aktuellerTag = m_kalender.GetTag(aktuellesDatum());
    int neu = -1;
    if (alt) {
        const TerminListe& termine = m_aktuellerTag->termine;
        // First the same object is looked for in the new day's entries.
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
    // The caller's index only says whether a selection should stay; the position itself comes from
    // the search above.
    if (auswahl < 0)
        neu = -1;
    m_aktuellerTag->selectedTermin = neu;
}

void DayList::CClick()
{
    // Counts as activity even when no row has focus.
    aktivitaetMerken();
    if (m_current < 0)
        return;
    const qint64 d = dayOfRow(m_current);
    // Only a change of day clears the selection on both the old and the new day object. Clicking
    // the same day keeps the selected entry but still emits the signal.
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
        // While the flag is set, the tageNeuGefuellt handler does not fetch the day and
        // zeilenMalen starts no shift; the rollback restores the previous value at the end of the
        // block.
        const QScopedValueRollback<bool> guard(m_imAufbau, true);
        m_kalender.CneuFuellen();
        // The rows are rebuilt before the day is fetched again, so that m_current already points
        // at the row of the same day.
        zeilenNeuAufbauen();
        tagNeuHolen(m_aktuellerTag ? m_aktuellerTag->selectedTermin : -1);
    }
    // A merge may have replaced the entry being moved; dropping the old object would
    // change nothing that is stored.
    if (m_move.aktiv() && !m_kalender.termine().contains(m_move.termin()))
        m_move.abbrechen();
    // If the focused row now holds another day, this makes that day current.
    CClick();
    viewport()->update();
    Q_EMIT neuGefuellt();
}

void DayList::umHeuteAufbauen(int anzeigeMonate)
{
    ShownRange& b = bereich();
    // Today becomes the start date and the months set the half width; the refill keeps the top and
    // focused days where they are still in range.
    b.Startdatum = toDateValue(Clock::instance().currentDateTime());
    b.Halbbreite = ShownRange::halbbreiteFuer(anzeigeMonate);
    CneuFuellenClick();
}

void DayList::designGeaendert()
{
    CneuFuellenClick();
    // The scroll range is set again after the refill, because a new design can change the row
    // heights.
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

void DayList::JumpToDate(qint64 tag, Sprungart art)
{
    // sprungZiel decides whether the range must move and which rows become the focused and the top
    // row.
    const SprungZiel z = sprungZiel(bereich(), tag, art, m_heuteYOffset);
    if (z.bereichVerschoben) {
        bereich().Verschiebung = z.verschiebung;
        // Updates stay off during the refill, so the range moved away from the target is never
        // painted.
        setUpdatesEnabled(false);
        CneuFuellenClick();
        setUpdatesEnabled(true);
    }
    setCurrentRow(z.fokusZeile, true);
    // A negative top row means none is given, and setCurrentRow has already made the focused row
    // visible.
    if (z.obersteZeile >= 0)
        setTopRow(z.obersteZeile);
    CClick();
    setFocus();
}

void DayList::BitBtn2Click()
{
    ShownRange& b = bereich();
    // Clears any shift of the range; only a range that was shifted is refilled.
    if (b.Verschiebung != 0) {
        b.Verschiebung = 0;
        CneuFuellenClick();
    }
    const QDate heute = Clock::instance().currentDate();
    // Row Halbbreite is used as today's row.
    setCurrentRow(b.Halbbreite, true);
    setTopRow(b.Halbbreite + FixerMonatHack(m_heuteYOffset, heute.day()) - m_heuteYOffset + 1);
    CClick();
    // Takes the focus only when the window is shown.
    if (window()->isVisible())
        setFocus();
}

void DayList::AnzeigebereichScrollen(int richtung)
{
    // Stops a pending shift, so a direct call is not followed by a second shift from the timer.
    m_scrollTimer->stop();
    const qint64 tage = scrollVerschiebung(richtung, rowCount(), topRow(), m_geo.lastPainted());
    // Nothing to move: not even a repaint, which would only start the timer again.
    if (tage == 0)
        return;
    // Shifts add up in Verschiebung.
    bereich().Verschiebung += tage;
    // Rebuilding by day numbers moves the top and focused rows by the same number of rows.
    CneuFuellenClick();
    // After a shift, the marking is reduced to the focused row.
    if (m_current >= 0)
        m_auswahl.setzen(m_current);
    scrollbereichAktualisieren();
}

// --- painting ---------------------------------------------------------------------------

void DayList::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    zeilenMalen(p, event->rect());
    // The focus frame is drawn only while the list has the keyboard focus.
    if (hasFocus())
        FocusFrame::paint(p, rowRect(m_current));
}

void DayList::zeilenMalen(QPainter& p, const QRect& bereichRect)
{
    Q_UNUSED(bereichRect);
    aktivitaetMerken();
    ZeichenKontext& k = m_zeichner.kontext();
    // The design and today's date are read again on every paint, so a change of design or a new
    // day shows without a rebuild; gray-scale mode is always off on screen.
    k.design = &m_designs.hauptDesign();
    k.heute = static_cast<qint64>(toDateValue(Clock::instance().currentDate()));
    k.optionen.Graustufenmodus = false;

    const int breite = viewport()->width();
    const int hoehe = viewport()->height();
    const int top = topRow();
    const int zeilen = rowCount();
    // The hit areas are rebuilt on every paint, so flaechen() returns nothing for a day that was
    // not painted.
    m_flaechen.clear();
    int oben = 0;
    int letzte = -1;
    // Rows are drawn until the viewport is full; a row cut off at the bottom still counts as the
    // last one painted.
    for (int r = top; r < zeilen && oben < hoehe; ++r) {
        const int h = zeilenHoehe(r);
        zeileZeichnen(p, r, QRect(0, oben, breite, h));
        oben += h;
        letzte = r;
    }
    // The space below the last row is filled, because the viewport is marked opaque and nothing
    // else paints it.
    if (oben < hoehe)
        p.fillRect(QRect(0, oben, breite, hoehe - oben), palette().color(QPalette::HighlightedText));

    // Reaching an end of the list moves the range a little later; a list that fits the
    // screen whole has nowhere to scroll to.
    const bool allesSichtbar = top == 0 && letzte == zeilen - 1;
    // A waiting shift is not started again: held keys and a busy screen paint far more
    // often than the timer's interval, and it would never fire.
    if (!allesSichtbar && !m_imAufbau && zeilen > 0) {
        // Example: with 400 rows, top 0 and last painted row 20 gives -1; top 380 and last row 399
        // gives 1; a top of 50 with last row 70 gives 0.
        const int richtung = letzte == zeilen - 1 ? 1 : top == 0 ? -1 : 0;
        // The timer is started for a new direction, or when no shift is waiting.
        if (richtung != 0 && !(m_scrollTimer->isActive() && m_scrollRichtung == richtung)) {
            m_scrollRichtung = richtung;
            m_scrollTimer->start();
        }
    }
    Q_EMIT sichtbarerBereichGezeichnet();
}

// With large text the row is drawn in the design's pixels and scaled up as a whole, so the
// design's proportions hold: nothing grows into its neighbour. The hit areas are kept on
// screen, where the pointer is.
void DayList::zeileZeichnen(QPainter& p, int r, const QRect& zeile)
{
    const qint64 d = dayOfRow(r);
    const TagPtr tag = m_kalender.tage().GetTag(static_cast<DateValue>(d));
    // Entries of several days (bars, yearly, series) share one DisplayRect; each day keeps
    // its own copy of where they were drawn, taken right after its row is drawn.
    for (const TerminPtr& t : tag->termine)
        t->DisplayRect = QRect(QPoint(-1, -1), QPoint(-1, -1));
    ZeilenZustand z;
    z.ausgewaehlt = isRowSelected(r);
    z.verschiebemodus = m_move.aktiv();
    z.zielzeile = m_move.aktiv() && r == m_move.zielzeile();
    z.suchfensterOffen = m_suchfensterOffen;

    const double faktor = textFaktor();
    QTransform aufZeile;
    // At factor 1 the row is drawn straight into its screen rectangle, and the recorded rectangles
    // are already in screen pixels.
    if (faktor == 1.0) {
        m_zeichner.CDrawItem(p, zeile, d, z);
    } else {
        aufZeile.translate(zeile.left(), zeile.top());
        aufZeile.scale(faktor, faktor);
        // The design width is rounded up, so the scaled drawing covers the whole row. Example:
        // width 601 at factor 1.5 gives 400.67, rounded up to 401.
        const QRect design(0, 0, static_cast<int>(std::ceil(zeile.width() / faktor)), designZeilenHoehe(r));
        p.save();
        // Clipping to the row keeps the scaled drawing out of its neighbours, and it intersects
        // with any clip already set.
        p.setClipRect(zeile, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        // The row transform is combined with the painter's existing one.
        p.setTransform(aufZeile, true);
        m_zeichner.CDrawItem(p, design, d, z);
        p.restore();
    }
    // operator[] creates the day's list; it is new because the map was cleared at the start of
    // this paint.
    std::vector<EintragsFlaeche>& f = m_flaechen[d];
    for (int i = 0; i < tag->termine.size(); ++i) {
        const TTermin& t = *tag->termine.at(i);
        // Each entry keeps its index in the day, its screen rectangle, whether it can be ticked
        // and whether it has a link.
        f.push_back({i, faktor == 1.0 ? t.DisplayRect : aufBildschirm(t.DisplayRect, aufZeile), t.checkable,
                     !t.Links.isEmpty()});
    }
}

// --- keys -------------------------------------------------------------------------------

void DayList::zurNaechstenZeile(int richtung)
{
    const int ziel = m_current + richtung;
    // At either end of the list nothing moves.
    if (ziel < 0 || ziel >= rowCount())
        return;
    // Leaving a day clears its entry selection.
    if (m_aktuellerTag)
        m_aktuellerTag->selectedTermin = -1;
    setCurrentRow(ziel, true);
    CClick();
}

void DayList::terminWaehlenNachRichtung(int richtung)
{
    if (!m_aktuellerTag)
        return;
    const int sel = m_aktuellerTag->selectedTermin;
    // The next or previous visible entry after the selection, or -1 when there is none left.
    const int i = richtung > 0 ? naechsterSichtbarerTermin(*m_aktuellerTag, sel, m_sicht)
                               : vorherigerSichtbarerTermin(*m_aktuellerTag, sel, m_sicht);
    if (i >= 0) {
        setAusgewaehlterTermin(i);
        return;
    }
    // Past the last (or before the first) entry, the walk goes on to the neighbouring day.
    setAusgewaehlterTermin(-1);
    zurNaechstenZeile(richtung);
}

void DayList::abhaken(const TerminPtr& t)
{
    // A subscribed calendar's tasks are ticked by their publisher only.
    if (!t || !t->checkable || t->abo)
        return;
    // After the toggle, the entry and the calendar are both marked as changed.
    t->checked = !t->checked;
    t->changed();
    m_kalender.DataHasChanged();
    viewport()->update();
    Q_EMIT terminAbgehakt(t);
}

// Space: the selected entry, or else the day's one checkable entry, even a hidden one.
void DayList::tagAbhaken()
{
    if (const TerminPtr t = ausgewaehlterTermin()) {
        abhaken(t);
        return;
    }
    // Only used when no entry is selected.
    const int i = einzigerAbhakbarerTermin(*m_aktuellerTag);
    if (i >= 0)
        abhaken(m_aktuellerTag->termine.at(i));
}

// Delete: the selected entry, or else the day's first visible one; afterwards the entry now
// at the same place is selected, so that holding the key empties the day.
void DayList::terminLoeschenUndNachruecken()
{
    if (!ausgewaehlterTermin()) {
        // With nothing selected, the first visible entry becomes the one to delete; a day without
        // visible entries does nothing.
        const int i = naechsterSichtbarerTermin(*m_aktuellerTag, -1, m_sicht);
        if (i < 0)
            return;
        m_aktuellerTag->selectedTermin = i;
    }
    // The position is kept before deletion, so the entry that moves up into it can be selected.
    const int position = m_aktuellerTag->selectedTermin;
    const QDate datum = aktuellesDatum();
    const TerminPtr termin = ausgewaehlterTermin();
    // The signal is sent before the command runs; if the command reports no change, nothing is
    // refilled.
    Q_EMIT terminLoeschen(termin, datum);
    if (!ausfuehren(m_befehle.terminLoeschen, termin, datum))
        return;
    CneuFuellenClick();
    // The day is fetched again after the refill, because the deletion can replace the day object.
    m_aktuellerTag = m_kalender.GetTag(datum);
    m_aktuellerTag->selectedTermin =
        auswahlNachLoeschen(position, static_cast<int>(m_aktuellerTag->termine.size()));
    viewport()->update();
}

void DayList::tastaturVerschiebung(int richtung)
{
    // Example: with 60 rows, focus on 59 and a step of 1 keeps the target at 59.
    const int ziel = std::clamp(m_current + richtung, 0, rowCount() - 1);
    // The first key press starts a move of the selected entry from the current row; false marks it
    // as a keyboard move.
    if (!m_move.aktiv())
        m_move.starten(ausgewaehlterTermin(), m_current, aktuellesDatum(), false);
    m_move.zielSetzen(ziel);
    // Ctrl moves only the focus, so the marking stays while the target moves.
    fokusBewegen(ziel, Qt::ControlModifier);
    viewport()->update();
    const QRect zeile = rowRect(m_current);
    // The hint is placed 50 pixels in and 5 below the top of the target row, in global
    // coordinates.
    m_move.hinweisZeigen(viewport()->mapToGlobal(QPoint(50, zeile.top() + 5)));
}

void DayList::verschiebungAblegen(int ziel)
{
    // ablegen gives no drop when none is made; the target date comes from the target row.
    if (const std::optional<EntryMove::Drop> drop = m_move.ablegen(ziel)) {
        const QDate nach = dateOfRow(drop->zielzeile);
        Q_EMIT terminVerschieben(drop->termin, drop->von, nach);
        ausfuehren(m_befehle.terminVerschieben, drop->termin, drop->von, nach);
    }
    viewport()->update();
}

bool DayList::verschiebungAbbrechen()
{
    // Returns whether a move was running, so a caller can tell whether the key was used.
    if (!m_move.abbrechen())
        return false;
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
    daylistkeys::Lage lage;
    lage.aktuelleZeile = m_current;
    lage.zeilen = rowCount();
    // Example: top 10 and last fully visible row 30 give a page step of 20.
    lage.seitenSchritt = lastFullyVisibleRow() - topRow();
    lage.hatTag = m_aktuellerTag != nullptr;
    lage.tagHatTermine = m_aktuellerTag && !m_aktuellerTag->termine.isEmpty();
    lage.terminGewaehlt = ausgewaehlterTermin() != nullptr;
    lage.verschiebung = m_move.aktiv();
    lage.verschiebungMitMaus = m_move.mitMaus();
    const daylistkeys::Befehl befehl = daylistkeys::deuten(e->key(), e->modifiers(), lage);
    if (befehl.aktion == daylistkeys::Aktion::Ignorieren) {
        // Window keys and menu shortcuts belong to the main window.
        e->ignore();
        return;
    }
    // The original modifiers go along, so FokusBewegen can extend with Shift.
    tasteAusfuehren(befehl, e->modifiers());
    e->accept();
}

void DayList::tasteAusfuehren(const daylistkeys::Befehl& befehl, Qt::KeyboardModifiers mods)
{
    using daylistkeys::Aktion;
    switch (befehl.aktion) {
    case Aktion::Ignorieren:
    case Aktion::Nichts:
        break;
    case Aktion::VerschiebungAblegen:
        verschiebungAblegen(m_current);
        break;
    case Aktion::VerschiebungAbbrechen:
        verschiebungAbbrechen();
        break;
    case Aktion::Verschieben:
        tastaturVerschiebung(befehl.schritt);
        break;
    case Aktion::FokusBewegen:
        fokusBewegen(befehl.zeile, mods);
        break;
    case Aktion::TerminWeiter:
        terminWaehlenNachRichtung(1);
        break;
    case Aktion::TerminZurueck:
        terminWaehlenNachRichtung(-1);
        break;
    case Aktion::NeuerTermin:
        Q_EMIT neuerTermin(aktuellesDatum());
        ausfuehren(m_befehle.neuerTermin, aktuellesDatum());
        break;
    case Aktion::TerminAendern: {
        const QDate datum = aktuellesDatum();
        const TerminPtr termin = ausgewaehlterTermin();
        Q_EMIT terminAendern(termin, datum);
        ausfuehren(m_befehle.terminAendern, termin, datum);
        // The editor may have replaced the day's entries; the selection is dropped either way.
        m_aktuellerTag = m_kalender.GetTag(datum);
        m_aktuellerTag->selectedTermin = -1;
        viewport()->update();
        break;
    }
    case Aktion::ErstenTerminWaehlen:
        // Selects the first visible entry, or clears the selection if there is none.
        setAusgewaehlterTermin(naechsterSichtbarerTermin(*m_aktuellerTag, -1, m_sicht));
        break;
    case Aktion::NotizOeffnen:
        // A new or removed note shows or hides the row's note symbol.
        Q_EMIT notizOeffnen(aktuellesDatum());
        // A refill happens only when the command reports a change, or when no command is set.
        if (ausfuehren(m_befehle.notizOeffnen, aktuellesDatum()))
            CneuFuellenClick();
        break;
    case Aktion::Abhaken:
        tagAbhaken();
        break;
    case Aktion::Loeschen:
        terminLoeschenUndNachruecken();
        break;
    case Aktion::Kontextmenue:
        // The menu opens at the centre of the focused row.
        menueOeffnen(m_maus.kontextMenue(ausgewaehlterTermin() != nullptr), rowRect(m_current).center());
        break;
    case Aktion::AlleMarkieren:
        selectAll();
        break;
    }
}

// --- mouse ------------------------------------------------------------------------------

void DayList::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    const Qt::MouseButton taste = e->button();
    const int row = rowAt(pos.y());
    setFocus();
    // When the press takes the row, the row is marked and made current first, so the hit test
    // below uses the clicked day's areas.
    if (m_maus.druecken(taste, pos, jetztMs(), row)) {
        zeileMarkieren(row, e->modifiers());
        CClick();
    }
    // The hit test runs against the current day's recorded screen areas.
    const DayListMouse::TerminLage lage = terminLage(pos);
    const DayListMouse::TerminAktion aktion = m_maus.aufTermine(taste, lage);
    if (aktion == DayListMouse::TerminAktion::VerschiebungStarten) {
        // Starts a mouse move with the entry that was hit; returning keeps the press from
        // selecting it.
        m_move.starten(m_aktuellerTag->termine.at(lage.treffer.index), row, aktuellesDatum(), true);
        return;
    }
    terminDruckAusfuehren(aktion, lage.treffer.index, e->globalPosition().toPoint());
    // After the entry handling, the mouse helper decides from the button, row and marked count
    // whether the row is selected alone.
    if (DayListMouse::zeileUebernehmen(taste, row, selectedCount())) {
        setCurrentRow(row, true);
        CClick();
    }
}

DayListMouse::TerminLage DayList::terminLage(const QPoint& pos) const
{
    DayListMouse::TerminLage lage;
    // Without a current day, the default position is returned.
    if (!m_aktuellerTag)
        return lage;
    lage.hatTag = true;
    // The areas are in screen pixels, as recorded in zeileZeichnen, so the press position is
    // compared directly.
    lage.treffer = trefferTest(flaechen(dayNumber(m_aktuellerTag->date)), pos);
    lage.gewaehlt = m_aktuellerTag->selectedTermin;
    lage.anzahl = static_cast<int>(m_aktuellerTag->termine.size());
    return lage;
}

void DayList::terminDruckAusfuehren(DayListMouse::TerminAktion aktion, int index, const QPoint& global)
{
    using Aktion = DayListMouse::TerminAktion;
    // Starting a move is handled by the caller.
    if (aktion == Aktion::Nichts || aktion == Aktion::VerschiebungStarten)
        return;
    if (aktion == Aktion::Abwaehlen) {
        m_aktuellerTag->selectedTermin = -1;
        viewport()->update();
        return;
    }
    // The entry that was hit is selected before any action on it.
    const TerminPtr termin = m_aktuellerTag->termine.at(index);
    setAusgewaehlterTermin(index);
    if (aktion == Aktion::Menue) {
        Q_EMIT terminKontextMenue(termin, global);
    } else if (aktion == Aktion::LinkOeffnen) {
        // If the link can't be opened, the user gets an error message.
        if (!m_linkOeffner(termin->Links))
            UserDialogs::instance().message(QStringLiteral("Fehler e5953"), UserDialogs::Icon::Error);
    } else if (aktion == Aktion::Abhaken) {
        abhaken(termin);
    }
}

void DayList::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    m_maus.bewegt(pos, jetztMs());
    // Dragging applies only to moves started with the mouse; it repaints only when mausZiehen
    // reports a change.
    if (m_move.aktiv() && m_move.mitMaus() &&
        m_move.mausZiehen(rowAt(pos.y()), e->globalPosition().toPoint()))
        viewport()->update();
}

void DayList::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // Any release hides the move hint.
    moveHint()->verbergen();
    if (e->button() == Qt::RightButton) {
        // Releasing the right button decides which menu opens.
        menueOeffnen(m_maus.rechtsLoslassen(pos, jetztMs(), ausgewaehlterTermin() != nullptr), pos);
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // A mouse move is dropped at the release row, and then any move is ended, a keyboard move
    // included.
    if (m_move.aktiv() && m_move.mitMaus())
        verschiebungAblegen(rowAt(pos.y()));
    m_move.abbrechen();
    viewport()->unsetCursor();
    // The note symbol is hit-tested in the focused row, at the design position scaled by the text
    // factor.
    if (m_aktuellerTag && m_aktuellerTag->notizfileavailable) {
        const NDTagGenerell& g = m_designs.hauptDesign().TagGenerell;
        if (DayListMouse::notizsymbol(pos, rowRect(m_current), textFaktor(), g.I_NotizsymbolX,
                                      g.I_NotizsymbolY)) {
            Q_EMIT notizOeffnen(aktuellesDatum());
            ausfuehren(m_befehle.notizOeffnen, aktuellesDatum());
        }
    }
}

void DayList::menueOeffnen(DayListMouse::Menue menue, const QPoint& viewportPos)
{
    if (menue == DayListMouse::Menue::Jahresuebersicht) {
        Q_EMIT jahresuebersichtOeffnen();
    } else if (menue == DayListMouse::Menue::Tag) {
        Q_EMIT tagesKontextMenue(viewport()->mapToGlobal(viewportPos));
    } else if (menue == DayListMouse::Menue::Termin) {
        const TerminPtr t = ausgewaehlterTermin();
        // The entry menu is placed next to the selected entry, found through the day's recorded
        // areas.
        const QPoint neben = DayListMouse::nebenTermin(
            t->DisplayRect, flaechen(dayNumber(m_aktuellerTag->date)), m_aktuellerTag->selectedTermin);
        Q_EMIT terminKontextMenue(t, viewport()->mapToGlobal(neben));
    }
}

void DayList::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click is a press as well.
    mousePressEvent(e);
    if (e->button() == Qt::LeftButton)
        CDblClick(e->position().toPoint());
}

void DayList::CDblClick(const QPoint& pos)
{
    m_move.abbrechen();
    viewport()->unsetCursor();
    if (!m_aktuellerTag)
        return;
    // The mouse helper decides from the time whether the double click picks the entry under the
    // pointer.
    if (m_maus.doppelklickTrifftTermin(jetztMs())) {
        if (const int i = terminLage(pos).treffer.index; i >= 0)
            m_aktuellerTag->selectedTermin = i;
    }
    const QDate datum = aktuellesDatum();
    const TerminPtr t = ausgewaehlterTermin();
    // The action depends on the duplicate mode and whether an entry is selected.
    switch (DayListMouse::doppelklick(m_duplizierModus, t != nullptr)) {
    case DayListMouse::Doppelklick::DuplikatAnlegen:
        Q_EMIT duplikatAnlegen(datum);
        ausfuehren(m_befehle.duplikatAnlegen, datum);
        break;
    case DayListMouse::Doppelklick::TerminAendern: {
        Q_EMIT terminAendern(t, datum);
        const bool geaendert = ausfuehren(m_befehle.terminAendern, t, datum);
        // The selection is cleared before the refill, so the entry fetch in CneuFuellenClick drops
        // it; the day is then fetched again.
        m_aktuellerTag->selectedTermin = -1;
        if (geaendert)
            CneuFuellenClick();
        m_aktuellerTag = m_kalender.GetTag(datum);
        m_aktuellerTag->selectedTermin = -1;
        viewport()->update();
        break;
    }
    case DayListMouse::Doppelklick::NeuerTermin:
        Q_EMIT neuerTermin(datum);
        ausfuehren(m_befehle.neuerTermin, datum);
        break;
    }
}

void DayList::wheelEvent(QWheelEvent* e)
{
    // radZeilen turns the wheel angle into rows, and 0 does nothing. This setValue is not blocked,
    // so it sets the top through scrollContentsBy.
    if (const int zeilen = DayListMouse::radZeilen(e->angleDelta().y()))
        verticalScrollBar()->setValue(verticalScrollBar()->value() + zeilen);
    e->accept();
}

} // namespace tirsanel
