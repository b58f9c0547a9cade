#pragma once

#include "exchange/ImportExportListen.h"
#include "platform/UserDialogs.h"

#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QMenu;
class QTabWidget;
class QToolButton;

namespace tirsanel {

class Kalender;

// "Import / Export von einzelnen Terminen": collects entries for an exchange file or an
// iCalendar file on the page "Export", loads such files into the page "Import" and copies
// the chosen entries into the calendar. Non-modal, above the other windows.
class ExchangeWindow : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Import / Export von einzelnen Terminen");
    static inline const QString Gespeichert =
        QStringLiteral("Die Termine wurden gespeichert und können nun weitergegeben werden.");
    static inline const QString ImportFrage =
        QStringLiteral("Sollen die markierten Termine importiert werden?");

    ExchangeWindow(Kalender& kalender, QWidget* parent = nullptr);

    // The file dialogs; tests replace them. Returns the chosen path, empty when cancelled.
    using DateiWahl = std::function<QString(bool speichern, const QString& filter)>;
    void setDateiWahl(DateiWahl wahl) { m_dateiWahl = std::move(wahl); }
    // The days marked in the main day list, in list order.
    using MarkierteTage = std::function<QList<QDate>()>;
    void setMarkierteTage(MarkierteTage tage) { m_markierteTage = std::move(tage); }

    ExportListe& exportListe() { return m_export; }
    ImportListe& importListe() { return m_import; }
    QListWidget* exportList() const { return m_exportList; }
    QListWidget* importList() const { return m_importList; }
    QTabWidget* pages() const { return m_pages; }
    QMenu* menu() const { return m_menu; }

    void zeigeSeite(int seite); // 0 Export, 1 Import; shows the window
    void exportHinzufuegen(const TerminPtr& termin);
    void markierteTageExportieren(); // "alle Termine des im Kalender markierten Bereichs exportieren"
    void alleMarkieren();
    void markierteLoeschen();

    void speichern();    // "*.tir6 speichern"
    void icsSpeichern(); // the export list as iCalendar file
    void ladenDialog();  // "*.tir6 laden": exchange or iCalendar file
    void tirDialog();    // ".tir Datei laden (aus Tirsanel 5)"
    // Reads a ".tir6", ".tir" or ".ics" file into the import list; a broken file adds
    // nothing and is reported. False when nothing could be read.
    bool loadExchangeFile(const QString& pfad);
    void importieren(); // "Importieren"

    // Files dropped on the main window or named on the command line: holiday tables go to
    // the holiday integration, entries are offered for import at once.
    void dateienAnbieten(const QStringList& pfade, bool vomHauptfenster);

Q_SIGNALS:
    void wartungOeffnen();                           // the notice link
    void feiertagsdateien(const QStringList& pfade); // ".hol" files dropped on the main window
    void kalenderGeaendert();                        // entries were imported

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void meldung(const QString& text, UserDialogs::Icon icon = UserDialogs::Icon::Information);
    UserDialogs::Answer frage(const QString& text, bool mitAbbrechen = false);
    static bool eigeneTaste(const QKeyEvent* event);
    void tasteAusfuehren(const QKeyEvent* event);
    QWidget* baueHinweis();
    QListWidget* baueListe();
    void baueMenue();
    QWidget* baueWerkzeugleiste();
    void exportNeuZeigen();
    void importNeuZeigen();
    QList<int> auswahl(QListWidget* liste) const;
    void alleVomTyp(quint8 typ);

    Kalender& m_kalender;
    ExportListe m_export;
    ImportListe m_import;
    DateiWahl m_dateiWahl;
    MarkierteTage m_markierteTage;
    QTabWidget* m_pages = nullptr;
    QListWidget* m_exportList = nullptr;
    QListWidget* m_importList = nullptr;
    QMenu* m_menu = nullptr;
    QToolButton* m_mehr = nullptr;
};

} // namespace tirsanel
