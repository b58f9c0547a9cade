#pragma once

#include "calendar/InteraktionLogik.h"
#include "calendar/NavigationLogik.h"
#include "model/TTag.h"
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
class MoveHint;
class Sichtbarkeit;

// The calendar list `C`: one row per day of the shown range, rows of varying height drawn
// by the row painter, extended multiple selection of rows, and one selected entry of the
// current day. The commands behind the gestures live elsewhere; the list emits a signal
// for each of them and afterwards re-establishes its own state (current day, selection).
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
    int rowCount() const { return m_zeilen; }
    qint64 dayOfRow(int row) const;
    QDate dateOfRow(int row) const;
    int rowOfDay(qint64 tag) const;
    int topRow() const { return m_top; }
    void setTopRow(int row);
    int currentRow() const { return m_current; }
    // Focuses a row; `alleinMarkieren` selects it alone, otherwise the row selection stays.
    void setCurrentRow(int row, bool alleinMarkieren = true);
    bool isRowSelected(int row) const;
    QList<int> selectedRows() const;
    int selectedCount() const;
    void selectAll();      // Ctrl+A
    void clearSelection(); // rows
    // Height of a row as the design computes it.
    int zeilenHoehe(int row) const;
    // Row at a viewport y; -1 below the last row or outside.
    int rowAt(int y) const;
    // Rectangle of a visible row in viewport coordinates; empty when the row is not on screen.
    QRect rowRect(int row) const;
    // Last row that is fully visible.
    int lastFullyVisibleRow() const;
    // The month strip's estimate: top + height div the running mean row height.
    int geschaetzteLetzteZeile() const;
    double mittlereZeilenhoehe() const { return m_mittel.mittel(); }

    // --- current day and entry ----------------------------------------------------------
    TagPtr aktuellerTag() const { return m_aktuellerTag; }
    QDate aktuellesDatum() const;
    TerminPtr ausgewaehlterTermin() const;
    // Selects entry `index` of the current day (-1: none) and repaints.
    void setAusgewaehlterTermin(int index);
    // Where each entry of a day was last drawn; only days on screen have any.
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
    bool verschiebungLaeuft() const { return m_move.aktiv; }
    int Zielzeile() const { return m_move.zielzeile; }
    // Esc: cancels a running move; true when there was one.
    bool verschiebungAbbrechen();
    // Esc with the list focused: drops the entry selection; true when there was one.
    bool terminAuswahlAufheben();
    MoveHint* moveHint() const { return m_hint; }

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
    // Ctrl+Enter, double click on an empty spot: a new appointment on `tag`; with two or more
    // rows selected the command makes it a multi-day appointment of the selected run.
    void neuerTermin(const QDate& tag);
    // Enter or double click on the selected entry: TerminAendern(termin, "Termin ändern...").
    void terminAendern(const tirsanel::TerminPtr& termin, const QDate& tag);
    // Delete: TerminLoeschen(termin, tag), with its question.
    void terminLoeschen(const tirsanel::TerminPtr& termin, const QDate& tag);
    // A move by mouse or keyboard was dropped on another day.
    void terminVerschieben(const tirsanel::TerminPtr& termin, const QDate& von, const QDate& nach);
    // The list toggled `checked` of an entry and saved it: refresh the task lists.
    void terminAbgehakt(const tirsanel::TerminPtr& termin);
    // Double click in duplicate mode: copy the duplicate source onto `tag`.
    void duplikatAnlegen(const QDate& tag);
    // Ctrl+Space or a click on the note symbol: open the day note of `tag`.
    void notizOeffnen(const QDate& tag);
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

private:
    struct Verschiebung
    {
        bool aktiv = false;
        bool maus = false;
        TerminPtr termin;
        int startzeile = -1;
        QDate startdatum;
        int zielzeile = -1;
    };

    qint64 jetztMs() const;
    void zeilenNeuAufbauen();
    void scrollbereichAktualisieren();
    int maxTop() const;
    void sichtbarMachen(int row);
    void zeileMarkieren(int row, Qt::KeyboardModifiers mods);
    void fokusBewegen(int row, Qt::KeyboardModifiers mods);
    void zurNaechstenZeile(int richtung);
    void tagNeuHolen(int auswahl);
    void terminWaehlenNachRichtung(int richtung);
    void abhaken(const TerminPtr& t);
    void tastaturVerschiebung(int richtung);
    void verschiebungAblegen(int ziel);
    void hinweisZeigen(const QPoint& global);
    void CContextPopup(const QPoint& viewportPos);
    void CDblClick(const QPoint& pos);
    int sichtbareZeilenGeschaetzt() const;
    // Last row that is at least partly on screen.
    int letzteGemalteZeile() const;

    Kalender& m_kalender;
    DesignVerwaltung& m_designs;
    const Sichtbarkeit& m_sicht;
    TagZeichner m_zeichner;
    mutable ZeilenHoehenMittel m_mittel;

    int m_zeilen = 0;
    qint64 m_ersterTag = 0; // day of row 0 as the rows were last built
    int m_top = 0;
    int m_current = -1;
    RowSelection m_auswahl;

    TagPtr m_aktuellerTag;
    QHash<qint64, std::vector<EintragsFlaeche>> m_flaechen;

    Verschiebung m_move;
    MoveHint* m_hint;
    QTimer* m_scrollTimer;
    int m_scrollRichtung = 0;

    qint64 m_druckMs = 0;
    QPoint m_druckPos;
    qint64 m_rechtsDruckMs = 0;
    QPoint m_rechtsDruckPos;
    int m_rechtsDistanz = 0;
    bool m_popupBeimDruck = false;

    QDateTime m_letzteAktivitaet;
    int m_heuteYOffset = 3;
    bool m_duplizierModus = false;
    bool m_suchfensterOffen = false;
    bool m_imAufbau = false;
    std::function<bool(const QString&)> m_linkOeffner;
};

} // namespace tirsanel
