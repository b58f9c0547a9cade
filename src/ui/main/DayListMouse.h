#pragma once

#include "calendar/InteraktionLogik.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <Qt>
#include <vector>

namespace tirsanel {

// What the mouse means in the day list, decided apart from carrying it out: the list asks,
// then marks rows, selects entries and runs its commands. The class keeps what a gesture
// needs to remember between its events (where and when the buttons went down, how far the
// right button was dragged, whether the press already opened the entry popup); it knows
// nothing of rows or painting, the list passes in what it sees under the pointer.
class DayListMouse
{
    Q_GADGET
public:
    // What a press does to the entries of the current day.
    enum class TerminAktion
    {
        Nichts,
        VerschiebungStarten, // a left press on the selected entry takes it up
        Waehlen,             // the pressed entry becomes the selected one
        Menue,               // selected, and its context menu at the pointer
        LinkOeffnen,         // selected, and its link opened
        Abhaken,             // selected, and its check box toggled
        Abwaehlen,           // a left press beside the entries drops the selection
    };
    Q_ENUM(TerminAktion)

    // What the current day shows under a press.
    struct TerminLage
    {
        bool hatTag = false; // a current day is fetched
        Treffer treffer;     // the hit test on the current day's entries
        int gewaehlt = -1;   // the selected entry of the current day
        int anzahl = 0;      // entries of the current day
    };

    // The menus a right release or the menu key opens.
    enum class Menue
    {
        Keins,
        Jahresuebersicht, // the right drag to the right
        Termin,           // beside the selected entry
        Tag,
    };
    Q_ENUM(Menue)

    // What a double click does, after the entry under it became the selected one.
    enum class Doppelklick
    {
        NeuerTermin,
        TerminAendern,
        DuplikatAnlegen,
    };
    Q_ENUM(Doppelklick)

    // A press of `taste` at `pos` (row `zeile`, -1 below the last) at `ms`; true when the
    // row is marked and made current before the entries are looked at, as a left press does.
    bool druecken(Qt::MouseButton taste, const QPoint& pos, qint64 ms, int zeile);
    // What the press means for the entries of the current day (after the row was made current).
    TerminAktion aufTermine(Qt::MouseButton taste, const TerminLage& lage);
    // A right press makes its row the one selected row unless several rows are marked.
    static bool zeileUebernehmen(Qt::MouseButton taste, int zeile, int markierteZeilen);

    // The pointer moved to `pos` at `ms`: measures the right drag.
    void bewegt(const QPoint& pos, qint64 ms);
    // The right button went up at `pos` at `ms`; the gesture ends.
    Menue rechtsLoslassen(const QPoint& pos, qint64 ms, bool terminGewaehlt);
    // The context menu asked for by the menu key or a right release.
    Menue kontextMenue(bool terminGewaehlt);

    // Whether a double click at `ms` still counts for the entry under its press.
    bool doppelklickTrifftTermin(qint64 ms) const;
    static Doppelklick doppelklick(bool duplizierModus, bool terminGewaehlt);

    // A left release at `pos` opens the day note when it lies on the note symbol of the
    // current day's row `zeile` (on screen, empty when not shown), drawn at (notizX, notizY)
    // in the design's pixels, which are `textFaktor` times smaller than the screen's.
    static bool notizsymbol(const QPoint& pos, const QRect& zeile, double textFaktor, int notizX, int notizY);

    // Where the menu of the selected entry `gewaehlt` opens without a press on it: beside the
    // entry as this day drew it (`flaechen`), which for an entry of several days is not the
    // place of its last drawing (`displayRect`).
    static QPoint nebenTermin(const QRect& displayRect, const std::vector<EintragsFlaeche>& flaechen,
                              int gewaehlt);

    // Rows the wheel scrolls by for `winkel` eighths of a degree, whole notches only; the
    // wheel turned up (a positive angle) goes back to earlier rows.
    static int radZeilen(int winkel);

private:
    qint64 m_druckMs = 0;
    qint64 m_rechtsDruckMs = 0; // 0: no right press of a running gesture
    QPoint m_rechtsDruckPos;
    int m_rechtsDistanz = 0;
    bool m_popupBeimDruck = false;
};

} // namespace tirsanel
