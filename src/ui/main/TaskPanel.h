#pragma once

#include "calendar/Aufgaben.h"
#include "model/TTermin.h"
#include "storage/SeitendateiAbgleich.h"

#include <QDate>
#include <QFrame>
#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace tirsanel {

class Kalender;
class SettingsStore;
class TaskPanelList;

// The panel beside the calendar (`Panel1`): the task list selector with the done
// tasks on top, the open tasks, the to-do note and, at the bottom, room for the sync
// status. Tasks are entries of kind 10; the selector can switch the panel to the
// appointments that carry an "erledigt" check box.
class TaskPanel : public QFrame
{
    Q_OBJECT
public:
    static inline const QString TitelAendern = QStringLiteral("Aufgabe ändern...");
    static inline const QString TitelNeu = QStringLiteral("Neue Aufgabe erstellen...");
    static inline const QString FehlerLink = QStringLiteral("Fehler e5953");
    static inline const QString TodoHinweis =
        QStringLiteral("Kleine to-do-Liste für alle anstehenden Arbeiten.[F8]");
    static inline const QString TodoGesperrt =
        QStringLiteral("Die Datei \"Todo.txt\" kann nicht gelesen werden. Die Notizen sind gesperrt, bis sie "
                       "wieder lesbar ist; sie wird bis dahin nicht überschrieben.");
    static constexpr int kMindesthoehe = 30;
    static constexpr int kSyncStatusHoehe = 80;
    static constexpr int kErsteHoeheMin = 110; // done list and note at a first run

    // The editor routine of the entry commands: shows the entry, writes it back on
    // OK and returns whether it did.
    using TerminAendernFn = std::function<bool(const TerminPtr& termin, const QString& titel)>;

    explicit TaskPanel(Kalender& kalender, QWidget* parent = nullptr);

    void setTerminAendern(TerminAendernFn fn) { m_terminAendern = std::move(fn); }
    // The day new tasks are dated (the calendar's current day); today when unset.
    void setAktuellesDatum(std::function<QDate()> fn) { m_aktuellesDatum = std::move(fn); }
    // Category of new tasks; the calendar's default category when unset.
    void setStandardKategorie(std::function<int()> fn) { m_standardKategorie = std::move(fn); }
    // Puts the sync status display (80 pixels high) at the bottom of the panel.
    void setSyncStatusWidget(QWidget* widget);

    // Rebuilds the selector from the list names in use and selects the remembered choice.
    void fillCBListe();
    // Rebuilds both task lists from the entry list.
    void AufgabenRefresh();
    // New task: "+" button, a double-click on the header or an empty list spot, Shift+Insert.
    void BtnNewTaskClick();

    // The selector text (empty when the remembered list no longer exists) and the
    // remembered choice.
    QString auswahl() const;
    const QString& gemerkteAuswahl() const { return m_pListeHint; }
    const AufgabenStand& stand() const { return m_stand; }

    // --- to-do note ("Todo.txt") ---
    // Re-reads the note. A file that is there but cannot be read locks the memo (read
    // only) until a later load succeeds. Unsaved text that still cannot be written is
    // kept instead of being replaced by the file.
    void todoLaden();
    // Writes the note when it changed since the last load or save; false when writing
    // failed. What another program wrote into "Todo.txt" since the note was loaded is
    // merged first; where both changed the same lines the user is asked.
    bool todoSpeichernWennGeaendert();
    // Watches "Todo.txt" for writes of other programs: an outside change shows at once
    // when nothing is typed here, and is merged with what is (or the user is asked).
    void todoBeobachten();
    // Takes over what another program wrote into "Todo.txt"; also the watch's handler.
    void todoVonAussen();

    static inline const QString TodoKonflikt = QStringLiteral(
        "Die to-do-Liste wurde außerhalb von Tirsanel geändert (von einem anderen Programm oder Benutzer), "
        "während Sie sie bearbeitet haben, und zwar an denselben Stellen.\r\n\r\n"
        "Ja: Ihre Fassung behalten und speichern.\r\nNein: die geänderte Fassung übernehmen.\r\n\r\n"
        "Die jeweils andere Fassung wird in die Zwischenablage gelegt.");
    bool todoGeaendert() const { return m_todoTag == 17; }
    bool todoGesperrt() const { return m_todoGesperrt; }

    // Stored properties of the main window: "PListe.Hint", "PanelDone.Height",
    // "PanelTodo.Height", "PanelNotizen.Height", "ToDo.Font".
    void einstellungenLaden(const SettingsStore& settings, const QString& fenster);
    // The list chosen at the last run, as einstellungenLaden reads it.
    static QString gespeicherteAuswahl(const SettingsStore& settings, const QString& fenster);
    void einstellungenSpeichern(SettingsStore& settings, const QString& fenster) const;
    // Heights of the three parts, top to bottom. Set before the panel is first laid out, they
    // are applied then; without any, the panel shares its height out as ersteHoehen says.
    QList<int> teilHoehen() const;
    void setTeilHoehen(const QList<int>& hoehen);
    static QList<int> ersteHoehen(int gesamt);

    QComboBox* listenAuswahl() const { return m_cbListe; }
    TaskPanelList* offeneListe() const { return m_tasksActive; }
    TaskPanelList* erledigteListe() const { return m_tasksDone; }
    QToolButton* neuButton() const { return m_btnNewTask; }
    QToolButton* todoDruckenButton() const { return m_btnTodoDrucken; }
    QWidget* aufgabenKopf() const { return m_kopf; }
    QPlainTextEdit* todo() const { return m_todo; }
    QSplitter* splitter() const { return m_splitter; }

Q_SIGNALS:
    // Entries changed and the day cache was cleared: the calendar list refills
    // (CneuFuellenClick).
    void kalenderNeuFuellen();
    // A task was ticked: the calendar repaints its rows.
    void kalenderNeuZeichnen();
    // The calendar list takes the focus (after a new task).
    void kalenderFokus();
    // The button beside the to-do note: print the note.
    void todoDruckenAngefordert();
    // The entry popup menu opens for this entry-list index (its target) at the point.
    void terminPopupAngefordert(int index, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CBListeChange(int item);
    // The entry an item names: the entry list first, then the subscribed entries.
    TerminPtr eintragAn(int index) const;
    // Whether `index` still names `t` in the entry list (a subscribed one never does).
    bool eigenerEintrag(int index, const TerminPtr& t) const;
    void abhaken(int index);
    void linkOeffnen(int index);
    void bearbeiten(int index);
    QDate neuesDatum() const;
    int neueKategorie() const;

    Kalender& m_kalender;
    // The lists number the own entries first, then the subscribed ones as they were at
    // the last refresh; an own entry added since must not take a subscribed one's number.
    TerminListe m_abonnierte;
    qsizetype m_eigene = 0;
    TerminAendernFn m_terminAendern;
    std::function<QDate()> m_aktuellesDatum;
    std::function<int()> m_standardKategorie;
    QString m_pListeHint; // remembered selector text
    AufgabenStand m_stand;
    bool m_fuellen = false;
    int m_todoTag = 0;
    bool m_todoGesperrt = false;
    SeitendateiAbgleich m_todoAbgleich; // base: the file's lines as last loaded or saved here
    bool m_todoBeobachtet = false;

    SeitendateiAbgleich::Ergebnis todoAbgleichen(QStringList& platte);
    void todoSetzen(const QStringList& zeilen, bool geaendert);
    QStringList todoZeilen() const;
    bool m_angelegt = false; // laid out on screen once; the heights are the splitter's own
    QList<int> m_gewuenscht; // heights waiting for that

    // Null until built: the event filter sees events (polish) of the header before the
    // to-do field exists.
    QSplitter* m_splitter = nullptr;
    QComboBox* m_cbListe = nullptr;
    TaskPanelList* m_tasksDone = nullptr;
    TaskPanelList* m_tasksActive = nullptr;
    QWidget* m_kopf = nullptr;
    QToolButton* m_btnNewTask = nullptr;
    QToolButton* m_btnTodoDrucken = nullptr;
    QPlainTextEdit* m_todo = nullptr;
    QVBoxLayout* m_syncLayout = nullptr;
    QWidget* m_syncStatus = nullptr;
};

} // namespace tirsanel
