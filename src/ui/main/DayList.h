#pragma once

#include "calendar/InteraktionLogik.h"
#include "calendar/NavigationLogik.h"
#include "model/TTag.h"
#include "ui/main/DayListCommands.h"
#include "ui/main/DayListMouse.h"
#include "ui/main/EntryMove.h"
#include "ui/main/RowGeometry.h"
#include "ui/main/RowSelection.h"
#include "view/TagZeichner.h"
#include "view/ZeilenHoehe.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <functional>
#include <vector>

class QTimer;

namespace tirsanel {

class DesignVerwaltung;
class Kalender;
class Kategorien;
class Sichtbarkeit;

namespace daylistkeys {
struct Befehl;
}

// The calendar list `C`: one row per day of the shown range, rows of varying height drawn
// by the row painter, extended multiple selection of rows, and one selected entry of the
// current day. Where the rows lie is the RowGeometry's, which rows are marked the
// RowSelection's, what a key means is decided in DayListKeys and what the mouse means in
// DayListMouse, and a running move of an entry is the EntryMove's. The commands behind the
// gestures live elsewhere (the DayListCommands); the list runs them and afterwards
// re-establishes its own state.
//
// The rows follow the desktop's text size: with large text the design is drawn larger as
// a whole (row heights, texts, columns), at the usual text size pixel for pixel.
//
// The list scrolls by whole rows, as an owner-drawn list box does: the scroll bar value
// is the top row.
class DayList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    DayList(Kalender& kalender, DesignVerwaltung& designs, const Kategorien& kategorien,
            const Sichtbarkeit& sicht, QWidget* parent = nullptr);
    ~DayList() override;

    // --- rows -----------------------------------------------------------------------
    ShownRange& bereich();
    const ShownRange& bereich() const;
    int rowCount() const { return m_geo.rowCount(); }
    qint64 dayOfRow(int row) const;
    QDate dateOfRow(int row) const;
    int rowOfDay(qint64 tag) const;
    int topRow() const { return m_geo.top(); }
    void setTopRow(int row);
    int currentRow() const { return m_current; }
    // Focuses a row; `alleinMarkieren` selects it alone, otherwise the row selection stays.
    void setCurrentRow(int row, bool alleinMarkieren = true);
    bool isRowSelected(int row) const;
    QList<int> selectedRows() const;
    int selectedCount() const;
    void selectAll();      // Ctrl+A
    void clearSelection(); // rows
    // Height of a row on screen: the design's, grown with the text factor.
    int zeilenHoehe(int row) const { return m_geo.height(row); }
    // Row at a viewport y; -1 below the last row or outside.
    int rowAt(int y) const { return m_geo.rowAt(y); }
    // Rectangle of a visible row in viewport coordinates; empty when the row is not on screen.
    QRect rowRect(int row) const { return m_geo.rowRect(row); }
    // Last row that is fully visible.
    int lastFullyVisibleRow() const { return m_geo.lastFullyVisible(); }
    // The month strip's estimate: top + height div the running mean row height.
    int geschaetzteLetzteZeile() const { return m_geo.estimatedLastRow(); }
    double mittlereZeilenhoehe() const { return m_geo.meanHeight(); }
    const RowGeometry& geometrie() const { return m_geo; }
    // How much larger than the design the rows are drawn (1 at the usual text size).
    double textFaktor() const { return m_geo.textFactor(); }

    // --- current day and entry ----------------------------------------------------------
    TagPtr aktuellerTag() const { return m_aktuellerTag; }
    QDate aktuellesDatum() const;
    TerminPtr ausgewaehlterTermin() const;
    // Selects entry `index` of the current day (-1: none) and repaints.
    void setAusgewaehlterTermin(int index);
    // Where each entry of a day was last drawn, in viewport coordinates; only days on
    // screen have any.
    std::vector<EintragsFlaeche> flaechen(qint64 tag) const;
    // The day record of a row and what decides which of its entries are shown (the
    // accessible rows read them).
    TagPtr tagOfRow(int row) const;
    const Sichtbarkeit& sichtbarkeit() const { return m_sicht; }
    const Kategorien* kategorien() const { return m_zeichner.kontext().kategorien; }

    // --- the commands of the list itself ------------------------------------------------
    // The focused row changed: fetch its day, update panel and strip.
    void CClick();
    // The full refill after a change of entries: day records rebuilt, the same days stay
    // at the top and focused, the current day fetched again.
    void CneuFuellenClick(bool vonListe = false);
    // Takes Startdatum from the clock and Halbbreite from the months of "Anzeigebereich"
    // and rebuilds the rows (the show sequence); call BitBtn2Click afterwards for today.
    void umHeuteAufbauen(int anzeigeMonate);
    // A new main design: row heights and drawing change.
    void designGeaendert();
    void JumpToDate(qint64 tag, Sprungart art = Sprungart::JumpToDate);
    void JumpToDate(const QDate& tag, Sprungart art = Sprungart::JumpToDate);
    // "Heute": today's row in the middle of the range, at today's place from the top.
    void BitBtn2Click();
    // Endless scrolling: moves the range by up to 50 days back (-1) or 37 ahead (+1),
    // keeping the days on screen where they are.
    void AnzeigebereichScrollen(int richtung);

    // --- settings the owner passes in -------------------------------------------------
    void setCommands(DayListCommands commands) { m_befehle = std::move(commands); }
    void setHeuteYOffset(int offset) { m_heuteYOffset = offset; }
    int heuteYOffset() const { return m_heuteYOffset; }
    void setZeichenOptionen(const ZeichenOptionen& optionen);
    const ZeichenOptionen& zeichenOptionen() const;
    // Duplicate mode is kept by the entry commands; the double click asks for it.
    void setDuplizierModus(bool an) { m_duplizierModus = an; }
    bool duplizierModus() const { return m_duplizierModus; }
    // Whether the search window is open (no selection box then).
    void setSuchfensterOffen(bool offen) { m_suchfensterOffen = offen; }
    // Opens an entry's link; false when that failed. Defaults to the desktop's handler.
    void setLinkOeffner(std::function<bool(const QString&)> oeffner) { m_linkOeffner = std::move(oeffner); }

    // --- moving entries ---------------------------------------------------------------
    bool verschiebungLaeuft() const { return m_move.aktiv(); }
    int Zielzeile() const { return m_move.zielzeile(); }
    // Esc: cancels a running move; true when there was one.
    bool verschiebungAbbrechen();
    // Esc with the list focused: drops the entry selection; true when there was one.
    bool terminAuswahlAufheben();
    MoveHint* moveHint() const { return m_move.hint(); }

    // --- timing ---------------------------------------------------------------------
    // Last key press, click or row painting; the sync waits for 5 s of quiet after it.
    QDateTime letzteAktivitaet() const { return m_letzteAktivitaet; }
    void aktivitaetMerken();
    QTimer* scrollTimer() const { return m_scrollTimer; }

    // Paints every visible row into `p` (viewport coordinates), as a paint event does.
    void zeilenMalen(QPainter& p, const QRect& bereich);

Q_SIGNALS:
    // CClick ran; `tag` is the focused row's date (date panel, month strip, start notice).
    void tagGeklickt(const QDate& tag);
    // The visible rows were painted (the month strip marks them).
    void sichtbarerBereichGezeichnet();
    // The rows were rebuilt (CneuFuellenClick): re-arm the alarm.
    void neuGefuellt();
    // The list toggled `checked` of an entry and saved it: refresh the task lists.
    void terminAbgehakt(const tirsanel::TerminPtr& termin);

    // Announced just before the list runs the command of the same name (DayListCommands);
    // for observers only, the list does not wait for them. With two or more rows selected
    // the new-appointment command makes a multi-day appointment of the selected run.
    void neuerTermin(const QDate& tag);
    void terminAendern(const tirsanel::TerminPtr& termin, const QDate& tag);
    void terminLoeschen(const tirsanel::TerminPtr& termin, const QDate& tag);
    void terminVerschieben(const tirsanel::TerminPtr& termin, const QDate& von, const QDate& nach);
    void duplikatAnlegen(const QDate& tag);
    void notizOeffnen(const QDate& tag);

    // Requests to other windows, with nothing for the list to do afterwards.
    // Right press on an entry, or the context menu while an entry is selected.
    void terminKontextMenue(const tirsanel::TerminPtr& termin, const QPoint& global);
    // The day context menu (not after a right drag of more than 100 pixels).
    void tagesKontextMenue(const QPoint& global);
    // The right-drag gesture.
    void jahresuebersichtOeffnen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    qint64 jetztMs() const;
    int designZeilenHoehe(int row) const;
    void textFaktorAnwenden();
    void zeilenNeuAufbauen();
    void scrollbereichAktualisieren();
    void sichtbarMachen(int row);
    void zeileMarkieren(int row, Qt::KeyboardModifiers mods);
    void fokusBewegen(int row, Qt::KeyboardModifiers mods);
    void zurNaechstenZeile(int richtung);
    void tagNeuHolen(int auswahl);
    void terminWaehlenNachRichtung(int richtung);
    void abhaken(const TerminPtr& t);
    void tasteAusfuehren(const daylistkeys::Befehl& befehl, Qt::KeyboardModifiers mods);
    void tagAbhaken();
    void terminLoeschenUndNachruecken();
    void tastaturVerschiebung(int richtung);
    void verschiebungAblegen(int ziel);
    DayListMouse::TerminLage terminLage(const QPoint& pos) const;
    void terminDruckAusfuehren(DayListMouse::TerminAktion aktion, int index, const QPoint& global);
    void menueOeffnen(DayListMouse::Menue menue, const QPoint& viewportPos);
    void CDblClick(const QPoint& pos);
    void zeileZeichnen(QPainter& p, int row, const QRect& zeile);

    Kalender& m_kalender;
    DesignVerwaltung& m_designs;
    const Sichtbarkeit& m_sicht;
    TagZeichner m_zeichner;
    RowGeometry m_geo;
    DayListCommands m_befehle;

    qint64 m_ersterTag = 0; // day of row 0 as the rows were last built
    int m_current = -1;
    RowSelection m_auswahl;

    TagPtr m_aktuellerTag;
    QHash<qint64, std::vector<EintragsFlaeche>> m_flaechen;

    EntryMove m_move;
    QTimer* m_scrollTimer;
    int m_scrollRichtung = 0;

    DayListMouse m_maus;

    QDateTime m_letzteAktivitaet;
    int m_heuteYOffset = 3;
    bool m_duplizierModus = false;
    bool m_suchfensterOffen = false;
    bool m_imAufbau = false;
    std::function<bool(const QString&)> m_linkOeffner;
};

} // namespace tirsanel
