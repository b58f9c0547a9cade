/*
 * Implements the controller that links the exchange window, the print dialog and the marked-day
 * output commands to the main window. registerWindows installs lazy factories, and attach stores
 * the main window, day list, settings handle and task panel, wires signals and drag-and-drop, and
 * fills each output stage that is still unset. Every marked-day command takes the selected
 * day-list rows sorted, stops with a message when none are marked, and then runs through the
 * replaceable stages m_bildStufe, m_blattStufe, m_jpegWahl, m_druckerWahl and m_oeffner. window()
 * and druckDialog() can only build their windows once registerWindows has stored m_windows; before
 * that they return null.
 */
#include "ExchangeController.h"

#include "calendar/Kalender.h"
#include "exchange/JahresListe.h"
#include "exchange/NotizenDokument.h"
#include "exchange/TextExport.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/SettingsStore.h"
#include "storage/TextDatei.h"
#include "ui/exchange/DruckSeite.h"
#include "ui/exchange/ExchangeWindow.h"
#include "ui/exchange/PrintDialog.h"
#include "ui/exchange/TextPrintout.h"
#include "ui/main/DayList.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProgramWindows.h"
#include "ui/main/TaskPanel.h"
#include "ui/main/TaskPanelList.h"
#include "ui/main/YearlyListTab.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/SettingsWindowHandle.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>
#include <memory>

namespace tirsanel {

ExchangeController::ExchangeController(Kalender& kalender, const DesignVerwaltung& designs, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_designs(designs)
{
    // Default opener that hands a local path to the desktop's associated program; setOeffner
    // replaces it.
    m_oeffner = [](const QString& pfad) { QDesktopServices::openUrl(QUrl::fromLocalFile(pfad)); };
}

void ExchangeController::registerWindows(ProgramWindows& windows)
{
    // Most runs never import or export; the first picture does not wait for it.
    windows.setFactory(
        WindowId::ImportExport,
        [this](MainWindow& main, const WindowInfo&) {
            // fensterVerbinden returns early until attach has set m_window, so a window built
            // before attach is wired by attach instead.
            m_form5 = new ExchangeWindow(m_kalender, &main);
            fensterVerbinden();
            return m_form5;
        },
        ProgramWindows::Creation::OnFirstUse);
    // Laying out its sheet preview takes long; it waits until something is printed.
    windows.setFactory(
        WindowId::Print,
        [this](MainWindow& main, const WindowInfo&) {
            m_form9 = new PrintDialog(&main, m_kalender.settings());
            return m_form9;
        },
        ProgramWindows::Creation::OnFirstUse);
    // Until this is set, window() and druckDialog() cannot trigger the factories and return
    // whatever member is already there.
    m_windows = &windows;
}

ExchangeWindow* ExchangeController::window() const
{
    // The returned pointer is ignored: asking ProgramWindows runs the factory on first use, and
    // the factory stores the window in m_form5 as a side effect.
    if (!m_form5 && m_windows)
        m_windows->window(WindowId::ImportExport);
    return m_form5;
}

// Once the window and what it reports to are there, whichever comes last.
void ExchangeController::fensterVerbinden()
{
    if (!m_window)
        return;
    // The window pulls the marked days through this callback each time it needs them, so it always
    // sees the current selection.
    m_form5->setMarkierteTage([this] { return markierteTage(); });
    // After the window changes the calendar, the day list is refilled and the task panel
    // refreshed; attach sets both pointers before this function can get past its guard.
    connect(m_form5, &ExchangeWindow::kalenderGeaendert, this, [this] {
        m_dayList->CneuFuellenClick();
        m_taskPanel->AufgabenRefresh();
    });
    connect(m_form5, &ExchangeWindow::wartungOeffnen, this,
            [this] { m_settingsWindow->get().oeffnen(SettingsWindow::WartungSeite); });
    connect(m_form5, &ExchangeWindow::feiertagsdateien, this, &ExchangeController::feiertageIntegrieren);
}

PrintDialog* ExchangeController::druckDialog() const
{
    if (!m_form9 && m_windows)
        m_windows->window(WindowId::Print);
    return m_form9;
}

void ExchangeController::attach(MainWindow& window, DayList& dayList, TerminBefehle& befehle,
                                SettingsWindowHandle& settings, TaskPanel& taskPanel)
{
    // Set first because fensterVerbinden's guard tests m_window, and the later call at the end of
    // attach relies on it.
    m_window = &window;
    m_dayList = &dayList;
    m_settingsWindow = &settings;
    connectTaskPanel(taskPanel);
    connect(&befehle, &TerminBefehle::exportAngefordert, this, &ExchangeController::Exportieren1Click);
    // The window already exists, so its factory has passed the guard without connecting; wiring it
    // here keeps the connections from being missed.
    if (m_form5)
        fensterVerbinden();
    // window() builds the exchange window on demand; the second argument is false here, whereas a
    // drop passes true.
    window.hooks().offerExchangeFile = [this](const QString& pfad) {
        // A file handed over by the desktop: the calendar it goes into is shown, the
        // question in front of it.
        if (m_window->isMinimized())
            m_window->showNormal();
        this->window()->dateienAnbieten({pfad}, false);
    };
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    // Defaults are installed only for stages still empty, so stages set before attach are kept;
    // setters called later replace the defaults.
    if (!m_bildStufe) {
        // An empty optional means the first stage of the print dialog was cancelled.
        m_bildStufe = [this](const QString& titel) -> std::optional<MarkedDaysPicture::Optionen> {
            if (!druckDialog()->ersteStufe(titel))
                return std::nullopt;
            return druckDialog()->optionen();
        };
    }
    if (!m_blattStufe) {
        m_blattStufe = [this](const QImage& bild, const QString& titel, const QString& untertitel) {
            return druckDialog()->zweiteStufe(bild, titel, untertitel);
        };
    }
    if (!m_jpegWahl) {
        m_jpegWahl = [this] {
            QString pfad = QFileDialog::getSaveFileName(m_window, QString(), QString(),
                                                        QStringLiteral("JPEG-Grafikdatei (*.jpg)"));
            // The extension is appended only when the name has none: "plan" becomes "plan.jpg" and
            // "plan.png" stays unchanged.
            if (!pfad.isEmpty() && QFileInfo(pfad).suffix().isEmpty())
                pfad += QStringLiteral(".jpg");
            return pfad;
        };
    }
    if (!m_druckerWahl) {
        m_druckerWahl = [this]() -> QPagedPaintDevice* {
            // The static owner keeps the printer alive after the lambda returns, because the
            // caller paints on the returned pointer. Each call replaces the previous printer, so a
            // pointer stays valid only until the next call.
            static std::unique_ptr<QPrinter> drucker;
            drucker = std::make_unique<QPrinter>(QPrinter::HighResolution);
            // m_querformat is set by markierteTageDrucken just before this call and reset right
            // after it.
            drucker->setPageOrientation(m_querformat ? QPageLayout::Landscape : QPageLayout::Portrait);
            QPrintDialog dialog(drucker.get(), m_window);
            return dialog.exec() == QDialog::Accepted ? drucker.get() : nullptr;
        };
    }
}

QPushButton* ExchangeController::buildToolButton(QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("Im-/Export"), parent);
    b->setObjectName(QStringLiteral("dxButton15"));
    b->setToolTip(QStringLiteral(
        "Öffnet das Im-/Export-Fenster, mit dem Termine importiert und exportiert werden können."));
    connect(b, &QPushButton::clicked, this, [this] {
        if (m_dayList && m_dayList->isVisible())
            m_dayList->setFocus();
        window()->show();
        window()->raise();
    });
    return b;
}

QList<QDate> ExchangeController::markierteTage() const
{
    QList<QDate> tage;
    if (!m_dayList)
        return tage;
    QList<int> zeilen = m_dayList->selectedRows();
    // Sorted by row so the days follow the day list's order; markierteTageDrucken takes the first
    // and last entries as the range in its title.
    std::sort(zeilen.begin(), zeilen.end());
    for (const int z : std::as_const(zeilen))
        tage.append(m_dayList->dateOfRow(z));
    return tage;
}

bool ExchangeController::markierungPruefen(QList<QDate>& tage) const
{
    tage = markierteTage();
    if (!tage.isEmpty())
        return true;
    // An empty selection shows the hint and returns false, and every caller then stops without
    // output.
    UserDialogs::instance().message(KeineMarkierung);
    return false;
}

bool ExchangeController::tagesBefehl(Befehl befehl)
{
    // Any command not listed returns false so the caller can pass it on elsewhere.
    switch (befehl) {
    case Befehl::MarkierteTermineExportieren:
        markierteTermineExportieren();
        return true;
    case Befehl::MarkierteTageAlsText:
        markierteTageAlsTextDrucken();
        return true;
    case Befehl::NotizenKopieren:
        notizenKopieren();
        return true;
    case Befehl::MarkierteTageAlsJpg:
        markierteTageAlsJpg();
        return true;
    case Befehl::MarkierteTageDrucken:
        markierteTageDrucken();
        return true;
    default:
        return false;
    }
}

void ExchangeController::Exportieren1Click(int index)
{
    // An index outside the entry list, such as -1, adds nothing, but the export page is still
    // shown.
    if (index >= 0 && index < m_kalender.termine().size())
        window()->exportHinzufuegen(m_kalender.termine().at(index));
    window()->zeigeSeite(0);
}

void ExchangeController::markierteTermineExportieren()
{
    QList<QDate> tage;
    if (!markierungPruefen(tage))
        return;
    window()->zeigeSeite(0);
    window()->markierteTageExportieren();
}

void ExchangeController::markierteTageAlsTextDrucken()
{
    QList<QDate> tage;
    if (!markierungPruefen(tage))
        return;
    const QStringList zeilen = TextExport::zeilen(m_kalender, tage);
    // The lines are built first, and the printer is set up only afterwards; a cancelled printer
    // dialog leaves the lines unused and prints nothing.
    if (QPagedPaintDevice* drucker = m_druckerWahl())
        TextPrintout::markierteTage(*drucker, zeilen);
}

void ExchangeController::notizenKopieren()
{
    QList<QDate> tage;
    if (!markierungPruefen(tage))
        return;
    const QStringList zeilen = NotizenDokument::zeilen(m_kalender.seitendateien(), tage);
    // The document is saved even when it has no lines; a failed save is reported and the function
    // stops before anything is opened.
    if (const Result gespeichert = NotizenDokument::speichern(m_kalender.datenordner(), zeilen);
        !gespeichert) {
        UserDialogs::instance().tell(gespeichert);
        return;
    }
    // With no notes, a message replaces opening the saved file.
    if (zeilen.isEmpty())
        UserDialogs::instance().message(NotizenDokument::KeineNotizen);
    else
        m_oeffner(m_kalender.datenordner() + NotizenDokument::Dateiname);
}

void ExchangeController::feiertageIntegrieren(const QStringList& pfade)
{
    bool integriert = false;
    for (const QString& pfad : pfade) {
        const QString frage = QStringLiteral("Wollen Sie die Feiertagsdatei \"") +
                              QFileInfo(pfad).absoluteFilePath() + QStringLiteral("\" wirklich integrieren?");
        // Each file is asked about separately, so answering no skips only that file and the loop
        // goes on.
        if (UserDialogs::instance().question(frage) != UserDialogs::Answer::Yes)
            continue;
        // An existing table of that name stays as it is.
        QFile::copy(pfad, m_kalender.datenordner() + QFileInfo(pfad).fileName());
        integriert = true;
    }
    if (!integriert)
        return;
    UserDialogs::instance().message(
        QStringLiteral("Feiertage integriert. Tirsanel wird nun geschlossen. \r\nBeim "
                       "nächsten Start stehen die integrierten Daten dann zur "
                       "Verfügung."));
    // The main window closes only when attach has stored one; the message above announces the
    // close.
    if (m_window)
        m_window->close();
}

QString ExchangeController::benutzerordner() const
{
    // With a settings store, the folder of its file plus a slash: "a/b/settings.ini" gives "a/b/".
    // Without one, the data folder is used.
    if (const SettingsStore* s = m_kalender.settings())
        return QFileInfo(s->fileName()).absolutePath() + QLatin1Char('/');
    return m_kalender.datenordner();
}

QImage ExchangeController::bildDerMarkiertenTage(const QString& titel, QList<QDate>& tage)
{
    if (!markierungPruefen(tage))
        return {};
    // A cancelled first stage returns a null image before anything is rendered or written.
    const std::optional<MarkedDaysPicture::Optionen> optionen = m_bildStufe(titel);
    if (!optionen)
        return {};
    // The viewport width makes the picture as wide as the on-screen day list, with 400 as the
    // fallback when no day list is attached.
    const int breite = m_dayList ? m_dayList->viewport()->width() : 400;
    const ZeichenOptionen anzeige = m_dayList ? m_dayList->zeichenOptionen() : ZeichenOptionen();
    const QImage bild = MarkedDaysPicture::rendern(m_kalender, m_designs, anzeige, tage, breite, *optionen);
    const QString pfad = benutzerordner() + BildDatei;
    // The picture is always written as a BMP to the user folder first; if that fails, a null image
    // makes the callers stop.
    if (!bild.save(pfad, "BMP")) {
        UserDialogs::instance().message(
            QStringLiteral("Das Bild „%1“ konnte nicht gespeichert werden.").arg(pfad),
            UserDialogs::Icon::Error);
        return {};
    }
    return bild;
}

void ExchangeController::markierteTageAlsJpg()
{
    QList<QDate> tage;
    // tage is filled through the out-parameter and stays empty when the selection check fails.
    const QImage bild = bildDerMarkiertenTage(PrintDialog::JpegTitel, tage);
    if (bild.isNull())
        return;
    const QString ziel = m_jpegWahl();
    if (ziel.isEmpty())
        return;
    QImageWriter writer(ziel, "jpeg");
    // 100 is the highest JPEG quality QImageWriter accepts, so compression loss is kept as low as
    // possible.
    writer.setQuality(100);
    if (!writer.write(bild))
        UserDialogs::instance().message(
            QStringLiteral("Das Bild „%1“ konnte nicht gespeichert werden.").arg(ziel),
            UserDialogs::Icon::Error);
}

void ExchangeController::markierteTageDrucken()
{
    QList<QDate> tage;
    const QImage bild = bildDerMarkiertenTage(PrintDialog::DruckenTitel, tage);
    if (bild.isNull())
        return;
    // tage cannot be empty here, because a non-null image means the selection check passed; both
    // ends use the format dd.MM.yyyy.
    const QString titel = QStringLiteral("Kalender: ") + tage.first().toString(QStringLiteral("dd.MM.yyyy")) +
                          QStringLiteral(" bis ") + tage.last().toString(QStringLiteral("dd.MM.yyyy"));
    const QString untertitel = QStringLiteral("Erstellt am ") +
                               Clock::instance().currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
                               QStringLiteral(" mit Tirsanel - ") + WebLinks::StandardHost;
    // druckDialog() builds the dialog if needed, and a cancelled second stage ends the command
    // before any printer is chosen.
    if (!druckDialog() || !m_blattStufe(bild, titel, untertitel))
        return;
    // The orientation chosen on the sheet preview reaches the printer setup through m_querformat
    // and is reset at once, so later text printouts start in portrait.
    m_querformat = m_form9->querformat();
    QPagedPaintDevice* drucker = m_druckerWahl();
    m_querformat = false;
    if (!drucker)
        return;
    QList<TextPanel> texte;
    if (m_form9->todoDrucken()) {
        Result gelesen;
        // A failed read is reported and the to-do panel prints empty instead of aborting.
        const QStringList todo = m_kalender.seitendateien().loadTodo(&gelesen).value_or(QStringList());
        UserDialogs::instance().tell(gelesen);
        texte.append({m_form9->todoPanel(), todo.join(u'\n')});
    }
    if (m_form9->notizenDrucken()) {
        const QStringList notizen = NotizenDokument::zeilen(m_kalender.seitendateien(), tage, true);
        // The notes are also saved as the notes document, and the result of that save is reported.
        UserDialogs::instance().tell(NotizenDokument::speichern(m_kalender.datenordner(), notizen));
        texte.append({m_form9->notizenPanel(), notizen.join(u'\n')});
    }
    if (m_form9->aufgabenDrucken() && m_taskPanel) {
        QStringList aufgaben;
        const TaskPanelList* liste = m_taskPanel->offeneListe();
        // Each open task becomes a line "* text"; rows without an entry are skipped.
        for (int i = 0; i < liste->count(); ++i) {
            if (const TerminPtr t = liste->termin(i))
                aufgaben.append(QStringLiteral("* ") + t->Text);
        }
        texte.append({m_form9->aufgabenPanel(), aufgaben.join(u'\n')});
    }
    bildSeiteDrucken(*drucker, bild, m_form9->titel(), m_form9->untertitel(), m_form9->bildPanel(),
                     m_form9->blatt(), m_form9->zoom(), texte, m_form9->schriftgroesse());
}

void ExchangeController::bildSeiteDrucken(QPagedPaintDevice& geraet, const QImage& bild, const QString& titel,
                                          const QString& untertitel, const QRect& bildPanel,
                                          const QSize& blatt, int zoom, const QList<TextPanel>& texte,
                                          int schriftgroesse)
{
    QPainter p(&geraet);
    const DruckSeite seite(geraet);
    // The page is filled white first, and every area comes from DruckSeite, which is laid out from
    // the device's size.
    p.fillRect(QRect(0, 0, geraet.width(), geraet.height()), Qt::white);
    p.setFont(seite.titelSchrift());
    p.drawText(seite.titel(), Qt::AlignLeft | Qt::AlignTop, titel);
    p.setFont(seite.unterSchrift());
    p.drawText(seite.untertitel(), Qt::AlignLeft | Qt::AlignTop, untertitel);
    p.drawImage(seite.bild(bild.size(), bildPanel, blatt, zoom), bild);
    QFont textSchrift(QStringLiteral("Tahoma"));
    textSchrift.setPointSize(schriftgroesse);
    // The font is bound to the device, so the point size is measured in the printer's resolution
    // and not the screen's.
    p.setFont(QFont(textSchrift, &geraet));
    for (const TextPanel& t : texte)
        p.drawText(seite.panel(t.panel, blatt), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t.text);
}

void ExchangeController::connectTaskPanel(TaskPanel& panel)
{
    m_taskPanel = &panel;
    connect(&panel, &TaskPanel::todoDruckenAngefordert, this, &ExchangeController::todoDrucken);
}

void ExchangeController::todoDrucken()
{
    // Both are set only by attach, so an earlier request does nothing.
    if (!m_taskPanel || !m_druckerWahl)
        return;
    QPagedPaintDevice* drucker = m_druckerWahl();
    if (!drucker)
        return;
    // The to-do note is printed one list line per text line.
    TextPrintout::liste(*drucker, TextPrintout::TodoTitel, m_taskPanel->todo()->toPlainText().split(u'\n'));
}

void ExchangeController::connectYearlyTab(YearlyListTab& tab)
{
    // The tab is captured by reference; since it is the sender, the connection ends when the tab
    // is destroyed.
    connect(&tab, &YearlyListTab::druckenAngefordert, this, [this, &tab] { jaehrlicheTermineDrucken(tab); });
}

void ExchangeController::jaehrlicheTermineDrucken(const YearlyListTab& tab)
{
    // An empty list prints nothing and never opens the printer dialog.
    if (tab.zeilen().isEmpty())
        return;
    QPagedPaintDevice* drucker = m_druckerWahl();
    if (!drucker)
        return;
    // The list is built for the current year, printed, and then written to the data folder, with
    // the write result reported.
    const JahresListe liste = JahresListe::erstellen(tab.zeilen(), Clock::instance().currentDate().year());
    TextPrintout::liste(*drucker, liste.titel, liste.druckZeilen);
    UserDialogs::instance().tell(
        TextDatei::writeLines(m_kalender.datenordner() + JahresListe::Dateiname, liste.dateiZeilen));
}

bool ExchangeController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::DragEnter) {
        auto* e = static_cast<QDragEnterEvent*>(event);
        // Only drags that carry URLs are accepted here; every other drag goes on to the base
        // filter.
        if (e->mimeData()->hasUrls()) {
            e->acceptProposedAction();
            return true;
        }
    }
    if (watched == m_window && event->type() == QEvent::Drop) {
        auto* e = static_cast<QDropEvent*>(event);
        QStringList pfade;
        // Non-local URLs are dropped, so the list passed on may be empty even though the drop is
        // accepted.
        for (const QUrl& url : e->mimeData()->urls()) {
            if (url.isLocalFile())
                pfade.append(url.toLocalFile());
        }
        e->acceptProposedAction();
        window()->dateienAnbieten(pfade, true);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tirsanel
