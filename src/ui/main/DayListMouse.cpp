/*
 * Keeps the mouse state of the day list between events and turns each press, drag, release, double
 * click and wheel turn into a decision for the list. A right press starts a gesture (time, place,
 * distance 0); bewegt measures the drag and rechtsLoslassen ends it with the year overview or a
 * context menu. aufTermine notes when a press already opened the entry popup, so the release does
 * not open it again.
 */
#include "DayListMouse.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace tirsanel {

namespace {

constexpr int kRadZeilen = 3;

} // namespace

bool DayListMouse::druecken(Qt::MouseButton taste, const QPoint& pos, qint64 ms, int zeile)
{
    m_druckMs = ms;
    if (taste == Qt::RightButton) {
        m_popupBeimDruck = false;
        m_rechtsDruckMs = ms;
        m_rechtsDruckPos = pos;
        m_rechtsDistanz = 0;
    }
    return taste == Qt::LeftButton && zeile >= 0;
}

DayListMouse::TerminAktion DayListMouse::aufTermine(Qt::MouseButton taste, const TerminLage& lage)
{
    const bool links = taste == Qt::LeftButton;
    if (!lage.hatTag || (!links && taste != Qt::RightButton))
        return TerminAktion::Nichts;
    const Treffer& t = lage.treffer;
    // An index outside 0..anzahl-1 lies beside the entries. A left press there drops the
    // selection, and a right press does nothing.
    if (t.index < 0 || t.index >= lage.anzahl)
        return links ? TerminAktion::Abwaehlen : TerminAktion::Nichts;
    // The link symbol stays a link also on the selected entry: it never starts a move.
    if (links && t.index == lage.gewaehlt && t.zone != TrefferZone::Link)
        return TerminAktion::VerschiebungStarten;
    if (!links) {
        m_popupBeimDruck = true;
        return TerminAktion::Menue;
    }
    if (t.zone == TrefferZone::Link)
        return TerminAktion::LinkOeffnen;
    if (t.zone == TrefferZone::Haken)
        return TerminAktion::Abhaken;
    return TerminAktion::Waehlen;
}

bool DayListMouse::zeileUebernehmen(Qt::MouseButton taste, int zeile, int markierteZeilen)
{
    return taste == Qt::RightButton && zeile >= 0 && markierteZeilen < 2;
}

void DayListMouse::bewegt(const QPoint& pos, qint64 ms)
{
    // The Manhattan distance is only measured within kRechtsZugMs of the press and keeps its last
    // value after that. A press at (10,10) and a move to (40,50) gives 30+40 = 70.
    if (m_rechtsDruckMs > 0 && ms - m_rechtsDruckMs <= kRechtsZugMs)
        m_rechtsDistanz = std::abs(pos.x() - m_rechtsDruckPos.x()) + std::abs(pos.y() - m_rechtsDruckPos.y());
}

DayListMouse::Menue DayListMouse::rechtsLoslassen(const QPoint& pos, qint64 ms, bool terminGewaehlt)
{
    const bool zug =
        m_rechtsDruckMs > 0 && rechtsZugOeffnetJahresuebersicht(ms - m_rechtsDruckMs, m_rechtsDruckPos, pos);
    const Menue menue = zug ? Menue::Jahresuebersicht : kontextMenue(terminGewaehlt);
    m_rechtsDruckMs = 0;
    m_rechtsDistanz = 0;
    return menue;
}

DayListMouse::Menue DayListMouse::kontextMenue(bool terminGewaehlt)
{
    if (terminGewaehlt) {
        // The entry popup opened on the press already; the release must not open it twice.
        if (std::exchange(m_popupBeimDruck, false))
            return Menue::Keins;
        return Menue::Termin;
    }
    // A right drag longer than kKontextMenueSperrDistanz suppresses the day menu.
    return m_rechtsDistanz > kKontextMenueSperrDistanz ? Menue::Keins : Menue::Tag;
}

bool DayListMouse::doppelklickTrifftTermin(qint64 ms) const
{
    return ms - m_druckMs <= kDoppelklickMs;
}

DayListMouse::Doppelklick DayListMouse::doppelklick(bool duplizierModus, bool terminGewaehlt)
{
    if (duplizierModus)
        return Doppelklick::DuplikatAnlegen;
    return terminGewaehlt ? Doppelklick::TerminAendern : Doppelklick::NeuerTermin;
}

bool DayListMouse::notizsymbol(const QPoint& pos, const QRect& zeile, double textFaktor, int notizX,
                               int notizY)
{
    if (zeile.isEmpty())
        return false;
    // The symbol lies where the design puts it, in the design's pixels of the row.
    const QPoint imDesign(static_cast<int>(std::floor(pos.x() / textFaktor)),
                          static_cast<int>(std::floor((pos.y() - zeile.top()) / textFaktor)));
    return notizsymbolGetroffen(imDesign, 0, notizX, notizY);
}

QPoint DayListMouse::nebenTermin(const QRect& displayRect, const std::vector<EintragsFlaeche>& flaechen,
                                 int gewaehlt)
{
    QRect wo = displayRect;
    // When several areas match, the last one wins; with none, the menu opens beside displayRect.
    for (const EintragsFlaeche& f : flaechen)
        if (f.index == gewaehlt)
            wo = f.rect;
    return QPoint(wo.right() + 45, wo.top() + 90);
}

int DayListMouse::radZeilen(int winkel)
{
    // Integer division drops partial notches: 240 gives -6 rows, 100 gives 0, and -120 gives 3.
    return -(winkel / 120) * kRadZeilen;
}

} // namespace tirsanel
