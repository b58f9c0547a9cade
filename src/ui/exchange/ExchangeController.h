#pragma once

#include "calendar/TerminBefehle.h"
#include "ui/exchange/MarkedDaysPicture.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPushButton;
class QWidget;

namespace tirsanel {

class DayList;
class DesignVerwaltung;
class Kalender;
class MainWindow;
class ProgramWindows;
class SettingsWindowHandle;
class ExchangeWindow;
class PrintDialog;
class TaskPanel;
class YearlyListTab;

// Puts the exchange window and the output commands of the marked days into the
// calendar: the window "Import / Export von einzelnen Terminen", the entry menu's
// "Exportieren", files dropped on the main window or named on the command line, and
// the day menu's export, text printout and collected notes.
class ExchangeController : public QObject
{
    Q_OBJECT
public:
    static inline const QString KeineMarkierung =
        QStringLiteral("Bitte markieren Sie zuerst einen oder mehrere Tage.");

    static inline const QString JpegFilter = QStringLiteral("JPEG-Grafikdatei (*.jpg)|*.jpg");
    static inline const QString BildDatei = QStringLiteral("Ausdruck.bmp");

    ExchangeController(Kalender& kalender, const DesignVerwaltung& designs, QObject* parent = nullptr);

    // Before ProgramWindows::createAll(): the exchange window and the print dialog.
    void registerWindows(ProgramWindows& windows);
    // After createAll().
    void attach(MainWindow& window, DayList& dayList, TerminBefehle& befehle, SettingsWindowHandle& settings,
                TaskPanel& taskPanel);
    // "Im-/Export" for the main window's tool bar.
    QPushButton* buildToolButton(QWidget* parent);

    // The day menu's commands handled here; false for all others.
    bool tagesBefehl(Befehl befehl);

    // Built on first use.
    ExchangeWindow* window() const;

    // The printer of the text printouts: set up by the system dialog; null when cancelled.
    // Tests hand in a PDF writer.
    using DruckerWahl = std::function<QPagedPaintDevice*()>;
    void setDruckerWahl(DruckerWahl wahl) { m_druckerWahl = std::move(wahl); }
    // The print dialog's first stage: the picture's options, nothing when cancelled.
    using BildStufe = std::function<std::optional<MarkedDaysPicture::Optionen>(const QString& titel)>;
    void setBildStufe(BildStufe stufe) { m_bildStufe = std::move(stufe); }
    // The save dialog of the JPEG export: the chosen file, empty when cancelled.
    void setJpegWahl(std::function<QString()> wahl) { m_jpegWahl = std::move(wahl); }
    // Opens a file with the desktop's program.
    void setOeffner(std::function<void(const QString&)> oeffner) { m_oeffner = std::move(oeffner); }

    // The entry menu's "Exportieren": the export page, with the entry of the entry-list
    // index added (none for -1).
    void Exportieren1Click(int index);
    void markierteTermineExportieren(); // Ctrl+E
    void markierteTageAlsTextDrucken(); // Ctrl+T
    void notizenKopieren();
    void markierteTageAlsJpg();  // Ctrl+J
    void markierteTageDrucken(); // Ctrl+D
    // A text of the printed page and its panel on the sheet preview.
    struct TextPanel
    {
        QRect panel;
        QString text;
    };
    // One page: title, subtitle, the picture and the texts, placed as on the sheet preview.
    static void bildSeiteDrucken(QPagedPaintDevice& geraet, const QImage& bild, const QString& titel,
                                 const QString& untertitel, const QRect& bildPanel, const QSize& blatt,
                                 int zoom, const QList<TextPanel>& texte = {}, int schriftgroesse = 10);
    // The print dialog's second stage; false when cancelled. Tests replace it.
    using BlattStufe =
        std::function<bool(const QImage& bild, const QString& titel, const QString& untertitel)>;
    void setBlattStufe(BlattStufe stufe) { m_blattStufe = std::move(stufe); }
    void feiertageIntegrieren(const QStringList& pfade);
    // The task panel: its open tasks for the printed page, its to-do note printout.
    void connectTaskPanel(TaskPanel& panel);
    void fensterVerbinden();
    void todoDrucken(); // the button beside the to-do note
    // "Drucken" of the page "jährliche Termine".
    void connectYearlyTab(YearlyListTab& tab);
    void jaehrlicheTermineDrucken(const YearlyListTab& tab);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PrintDialog* druckDialog() const; // built on first use
    QList<QDate> markierteTage() const;
    bool markierungPruefen(QList<QDate>& tage) const;
    // Stage one, the rendering and "Ausdruck.bmp"; a null image when cancelled or failed.
    QImage bildDerMarkiertenTage(const QString& titel, QList<QDate>& tage);
    QString benutzerordner() const;

    Kalender& m_kalender;
    const DesignVerwaltung& m_designs;
    PrintDialog* m_form9 = nullptr;
    ProgramWindows* m_windows = nullptr;
    BildStufe m_bildStufe;
    BlattStufe m_blattStufe;
    TaskPanel* m_taskPanel = nullptr;
    SettingsWindowHandle* m_settingsWindow = nullptr;
    bool m_querformat = false; // the orientation the next printer set-up starts with
    std::function<QString()> m_jpegWahl;
    MainWindow* m_window = nullptr;
    DayList* m_dayList = nullptr;
    ExchangeWindow* m_form5 = nullptr;
    DruckerWahl m_druckerWahl;
    std::function<void(const QString&)> m_oeffner;
};

} // namespace tirsanel
