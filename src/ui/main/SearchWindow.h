#pragma once

#include "calendar/Suche.h"
#include "storage/WindowSections.h"
#include "view/TagZeichner.h"

#include <QDialog>
#include <QListWidget>
#include <QStyledItemDelegate>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tirsanel {

class DesignVerwaltung;
class Kalender;
class SettingsStore;
class SearchWindow;

// Draws a result day like a calendar row, its date in front.
class SearchResultDelegate : public QStyledItemDelegate
{
public:
    explicit SearchResultDelegate(SearchWindow* fenster);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    SearchWindow* m_fenster;
};

// The search window (`Form12`): finds the days on which an entry text or a day note
// contains a text. Choosing a result closes the window with Accepted and hands over
// the day and the entry that matched on it; marked result days can be copied as text.
class SearchWindow : public QDialog
{
    Q_OBJECT
public:
    static inline const QString Fenster = WindowSections::Search;
    static inline const QString Titel = QStringLiteral("Suchen...");
    static inline const QString KopierenText = QStringLiteral("Markierte Tage in die Zwischenablage");
    static constexpr int kDatumsBreite = 100;

    SearchWindow(Kalender& kalender, DesignVerwaltung& designs, QWidget* parent = nullptr);

    void setZeichenOptionen(const ZeichenOptionen& optionen);

    // Prepares the window for a show: to continue (F3) the results stay and the list
    // takes the focus; otherwise they are emptied and the search text is selected.
    void vorbereiten(bool fortsetzen);
    // vorbereiten, then modal. Accepted: a result was chosen (gewaehlterTag/-Index).
    int oeffnen(bool fortsetzen);

    // The search ("OK", Enter in the search text).
    void SuchKnopfClick();
    // Chooses the focused result (double-click, Enter in the list).
    void SucheCDblClick();
    // Copies the marked result days to the clipboard.
    void Label3Click();
    // The text Label3Click copies.
    QString kopierText() const;

    SuchOptionen optionen() const;
    void setOptionen(const SuchOptionen& o);
    const QList<SuchTreffer>& treffer() const { return m_treffer; }
    bool hatErgebnisse() const { return !m_treffer.isEmpty(); }

    // The chosen result: day number and entry-list index (-1: found through the note).
    qint64 gewaehlterTag() const { return m_gewaehlt.tag; }
    int gewaehlterIndex() const { return m_gewaehlt.index; }

    // "SUppercase.Checked", "STN.Checked", "ST.Checked", "SST.Checked", "SMT.Checked",
    // "SJT.Checked", "SFT.Checked" under "Form12".
    void einstellungenLaden(const SettingsStore& settings);
    void einstellungenSpeichern(SettingsStore& settings) const;

    QLineEdit* suchText() const { return m_suchText; }
    QListWidget* ergebnisse() const { return m_sucheC; }
    QLabel* anzahl() const { return m_anzTreffer; }
    QPushButton* suchKnopf() const { return m_suchKnopf; }
    QCheckBox* schalter(const QString& name) const;

    // Drawing of the result list.
    int zeilenHoehe(int zeile) const;
    void zeileZeichnen(QPainter& p, const QRect& rect, int zeile, bool ausgewaehlt);

Q_SIGNALS:
    // A result was chosen: the calendar jumps to the day and selects the entry with
    // this entry-list index on it (none for -1).
    void trefferGewaehlt(qint64 tag, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ergebnisseLeeren();
    void suchtextMarkieren();

    Kalender& m_kalender;
    DesignVerwaltung& m_designs;
    TagZeichner m_zeichner;
    TagPtr m_keinTag; // never a list's selected day: only the hits are drawn selected
    QList<SuchTreffer> m_treffer;
    SuchTreffer m_gewaehlt;

    QLineEdit* m_suchText;
    QCheckBox* m_sUppercase;
    QCheckBox* m_st;
    QCheckBox* m_smt;
    QCheckBox* m_sjt;
    QCheckBox* m_sst;
    QCheckBox* m_sft;
    QCheckBox* m_stn;
    QPushButton* m_suchKnopf;
    QPushButton* m_abbrechen;
    QLabel* m_anzTreffer;
    QListWidget* m_sucheC;
};

} // namespace tirsanel
