/*
 * Collects calendar entries on an export page, saves them as an exchange file or an iCalendar
 * file, loads such files into an import page and copies the chosen entries into the Kalender.
 * Entries reach the export list from the context menu and the "Mehr..." menu. Files reach the
 * import list from the two load dialogs, from drops and from dateienAnbieten, and every one of
 * these paths goes through loadExchangeFile. After each change the list widgets are rebuilt in
 * full from m_export and m_import, so widget row i always stands for entry i; selections are
 * passed on as row numbers on that basis. Delete, Escape and Ctrl+A are handled by the window
 * itself, including while a list has focus. Message boxes are owned by this always-on-top window.
 */
#include "ExchangeWindow.h"

#include "calendar/Kalender.h"
#include "exchange/AustauschDatei.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ICalendar.h"
#include "platform/UserDialogs.h"
#include "storage/WindowSections.h"
#include "ui/common/QtUserDialogs.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

// Filters are written as a description, a bar and patterns separated by semicolons; qtFilter
// converts them before any dialog sees them.
const QString kTir6Filter = QStringLiteral("Tirsanel-Termine (*TIR6)|*.TIR6");
const QString kTirFilter = QStringLiteral("Tirsanel-Termine (*TIR)|*.TIR");
const QString kIcsFilter = QStringLiteral("iCalendar-Datei (*.ics)|*.ics");
const QString kLadenFilter = QStringLiteral("Tirsanel-Termine und iCalendar (*.tir6 *.ics)|*.TIR6;*.ics");

// The suffix after the last dot, lower-cased, so "Urlaub.TIR6" and "urlaub.tir6" both give "tir6".
QString endung(const QString& pfad)
{
    return QFileInfo(pfad).suffix().toLower();
}

// "Name (*X)|*.X" as the program writes its filters, turned into Qt's form.
QString qtFilter(const QString& filter)
{
    // Traced for kLadenFilter: the name is the part before the bar, the patterns "*.TIR6;*.ics"
    // become "*.TIR6 *.ics", and the name is cut at its first "(", giving "Tirsanel-Termine und
    // iCalendar (*.TIR6 *.ics)".
    const QString name = filter.section(u'|', 0, 0);
    const QString muster = filter.section(u'|', 1).replace(u';', u' ');
    return name.section(u'(', 0, 0) + u'(' + muster + u')';
}

QString standardDateiWahl(QWidget* parent, bool speichern, const QString& filter)
{
    const QString f = qtFilter(filter);
    // For opening, the dialog's path is returned unchanged, empty when cancelled.
    if (!speichern)
        return QFileDialog::getOpenFileName(parent, QString(), QString(), f);
    QString pfad = QFileDialog::getSaveFileName(parent, QString(), QString(), f);
    // The first pattern's extension is the default one.
    const QString vorgabe = filter.section(u'|', 1).section(u';', 0, 0).section(u'.', 1).toLower();
    // For kIcsFilter the default is "ics" and for kTir6Filter "tir6". A save name "termine"
    // becomes "termine.tir6", "termine.bak" keeps its own extension, and a cancelled dialog stays
    // empty.
    if (!pfad.isEmpty() && QFileInfo(pfad).suffix().isEmpty())
        pfad += u'.' + vorgabe;
    return pfad;
}

} // namespace

// Builds, from top to bottom, the hint panel, the two-page tab widget and the toolbar; only the
// tab widget takes extra height. Qt::WindowStaysOnTopHint keeps the window above the others.
ExchangeWindow::ExchangeWindow(Kalender& kalender, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_kalender(kalender)
{
    setObjectName(WindowSections::ImportExport);
    setWindowTitle(Caption);
    resize(590, 490);
    // Without this, dragEnterEvent and dropEvent are never called.
    setAcceptDrops(true);
    // With auto-fill on, the widget paints its palette's Window colour, set just below, as its
    // background.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xCE, 0xE8, 0xFF)); // 16771022 as 0x00BBGGRR
    setPalette(pal);
    // This is the default chooser. setDateiWahl can replace it, and every save and every load asks
    // m_dateiWahl for the path.
    m_dateiWahl = [this](bool speichern, const QString& filter) {
        return standardDateiWahl(this, speichern, filter);
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(baueHinweis());
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Page 0 holds the export list and page 1 the import list; zeigeSeite, loadExchangeFile and
    // the "Mehr..." button rely on these indexes.
    m_exportList = baueListe();
    m_exportList->setAccessibleName(QStringLiteral("Termine zum Exportieren"));
    m_exportList->setObjectName(QStringLiteral("IEETermins"));
    m_importList = baueListe();
    m_importList->setAccessibleName(QStringLiteral("Termine zum Importieren"));
    m_importList->setObjectName(QStringLiteral("IEITermins"));
    m_pages->addTab(m_exportList, QStringLiteral("Export"));
    m_pages->addTab(m_importList, QStringLiteral("Import"));
    layout->addWidget(m_pages, 1);
    // Both lists' context menus and the "Mehr..." button open this one m_menu. They read it only
    // when used, after it has been built.
    baueMenue();
    layout->addWidget(baueWerkzeugleiste());
    // At least the usual size, and wider where a larger font needs it for the buttons.
    setMinimumSize(layout->minimumSize().expandedTo(QSize(400, 400)));
}

QWidget* ExchangeWindow::baueHinweis()
{
    auto* panel = new QWidget(this);
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(0);
    auto* titel = new QLabel(QStringLiteral("Hinweis:"), panel);
    QFont fett = titel->font();
    fett.setBold(true);
    titel->setFont(fett);
    l->addWidget(titel);
    // The note wraps in a window made narrower than its lines.
    for (const QString& zeile :
         {QStringLiteral("Wenn Sie ALLE Termine des Tirsanels übertragen möchten, verwenden Sie am besten"),
          QStringLiteral("die entsprechenden Datensicherungs-Funktionen im Bereich")}) {
        auto* label = new QLabel(zeile, panel);
        label->setWordWrap(true);
        l->addWidget(label);
    }
    auto* link = new QLabel(QStringLiteral("<a href=\"wartung\" style=\"color: blue; text-decoration: "
                                           "underline;\">Einstellungen -&gt; Wartung.</a>"),
                            panel);
    link->setObjectName(QStringLiteral("LinkWartung"));
    link->setCursor(Qt::PointingHandCursor);
    // The window closes first, then wartungOeffnen is emitted; the link's href value is never
    // looked at.
    connect(link, &QLabel::linkActivated, this, [this] {
        close();
        Q_EMIT wartungOeffnen();
    });
    l->addWidget(link);
    return panel;
}

QListWidget* ExchangeWindow::baueListe()
{
    auto* liste = new QListWidget(this);
    // ExtendedSelection allows Shift and Ctrl selections of several rows, which auswahl returns as
    // row numbers.
    liste->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont f(QStringLiteral("Courier New"));
    f.setPixelSize(11);
    f.setStyleHint(QFont::Monospace);
    liste->setFont(f);
    liste->setUniformItemSizes(true);
    liste->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses in the list pass through eventFilter before the list handles them.
    liste->installEventFilter(this);
    connect(liste, &QWidget::customContextMenuRequested, this,
            [this, liste](const QPoint& p) { m_menu->exec(liste->viewport()->mapToGlobal(p)); });
    return liste;
}

void ExchangeWindow::baueMenue()
{
    m_menu = new QMenu(this);
    // Each action is connected with this window as context, so the connection ends when the window
    // is destroyed.
    auto item = [this](const QString& text, auto&& aktion) {
        QAction* a = m_menu->addAction(text);
        connect(a, &QAction::triggered, this, aktion);
        return a;
    };
    item(QStringLiteral("alle Termine markieren"), [this] { alleMarkieren(); });
    item(QStringLiteral("markierte Termine löschen"), [this] { markierteLoeschen(); });
    m_menu->addSeparator();
    item(QStringLiteral(".tir Datei laden (aus Tirsanel 5)"), [this] { tirDialog(); });
    m_menu->addSeparator();
    item(QStringLiteral("alle Termine des im Kalender markierten Bereichs exportieren"),
         [this] { markierteTageExportieren(); });
    item(QStringLiteral("alle jährlichen Termine exportieren"), [this] { alleVomTyp(TerminTyp::Jaehrlich); });
    item(QStringLiteral("alle Aufgaben exportieren"), [this] { alleVomTyp(TerminTyp::Aufgabe); });
    item(QStringLiteral("alle Serientermine exportieren"), [this] { alleVomTyp(TerminTyp::Serie); });
    item(QStringLiteral("alle Tagesfarben exportieren"), [this] { alleVomTyp(TerminTyp::Tagesfarbe); });
    item(QStringLiteral("alle mehrtägigen Termine exportieren"),
         [this] { alleVomTyp(TerminTyp::Mehrtaegig); });
    // Unlike alleVomTyp, this entry uses the calendar's visibility settings to decide which
    // entries to take.
    item(QStringLiteral("alle Terminarten der aktuellen Konfiguration exportieren"), [this] {
        m_export.alleSichtbaren(m_kalender.termine(), m_kalender.sichtbarkeit());
        exportNeuZeigen();
    });
    item(QStringLiteral("alle Termine exportieren"), [this] {
        m_export.alle(m_kalender.termine());
        exportNeuZeigen();
    });
    m_menu->addSeparator();
    item(QStringLiteral("Liste als iCalendar-Datei (*.ics) speichern..."), [this] { icsSpeichern(); });
}

QWidget* ExchangeWindow::baueWerkzeugleiste()
{
    auto* leiste = new QWidget(this);
    auto* l = new QHBoxLayout(leiste);
    l->setContentsMargins(0, 0, 0, 0);
    // leiste and l are captured by reference; the lambda is only called inside this function,
    // while both still exist.
    auto knopf = [&](const QString& name, const QString& text, const QString& hint, auto&& aktion) {
        auto* b = new QToolButton(leiste);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, aktion);
        l->addWidget(b);
        return b;
    };
    knopf(QStringLiteral("dxButton1"), QStringLiteral("*.tir6 speichern"),
          QStringLiteral("Speichert die obige Liste der Termine als *.TIR6-Datei ab."),
          [this] { speichern(); });
    knopf(QStringLiteral("dxButton2"), QStringLiteral("*.tir6 laden"),
          QStringLiteral(
              "Lädt eine *.TIR-Datei, aus der dann die neuen Termine ins Tirsanel eingetragen werden "
              "können."),
          [this] { ladenDialog(); });
    knopf(QStringLiteral("dxButton3"), QStringLiteral("Importieren"),
          QStringLiteral("Trägt die markierten Termine ins eigene Tirsanel ein."), [this] { importieren(); });
    // m_mehr is read inside the lambda only on a click, after the assignment has finished. The
    // export page is shown first because the menu's entries fill or change the export list. The
    // menu opens at the button's bottom-left corner.
    m_mehr = knopf(QStringLiteral("dxButton4"), QStringLiteral("Mehr..."), QString(), [this] {
        m_pages->setCurrentIndex(0);
        m_menu->popup(m_mehr->mapToGlobal(QPoint(0, m_mehr->height())));
    });
    l->addStretch(1);
    return leiste;
}

void ExchangeWindow::exportNeuZeigen()
{
    // The list is rebuilt from scratch after every change, so row i is entry i of m_export, which
    // auswahl and markierteLoeschen depend on. The widget's selection is lost each time.
    m_exportList->clear();
    for (int i = 0; i < m_export.anzahl(); ++i)
        m_exportList->addItem(m_export.zeilenText(i));
}

void ExchangeWindow::importNeuZeigen()
{
    // The same rebuild on the import side keeps row i equal to entry i of m_import.
    m_importList->clear();
    for (int i = 0; i < m_import.anzahl(); ++i)
        m_importList->addItem(m_import.zeilenText(i));
}

QList<int> ExchangeWindow::auswahl(QListWidget* liste) const
{
    QList<int> zeilen;
    // selectedRows returns rows in no fixed order. Sorting gives ascending indexes, so picking
    // rows 5, then 1, then 3 yields 1, 3, 5. With no selection the list is empty.
    for (const QModelIndex& i : liste->selectionModel()->selectedRows())
        zeilen.append(i.row());
    std::sort(zeilen.begin(), zeilen.end());
    return zeilen;
}

void ExchangeWindow::zeigeSeite(int seite)
{
    // raise and activateWindow bring an already open window to the front as well.
    m_pages->setCurrentIndex(seite);
    show();
    raise();
    activateWindow();
}

// The window stays on top: its boxes are its own, or they would open behind it.
void ExchangeWindow::meldung(const QString& text, UserDialogs::Icon icon)
{
    QtUserDialogs::Owner besitzer(this);
    UserDialogs::instance().message(text, icon);
}

UserDialogs::Answer ExchangeWindow::frage(const QString& text, bool mitAbbrechen)
{
    QtUserDialogs::Owner besitzer(this);
    return UserDialogs::instance().question(text, mitAbbrechen);
}

void ExchangeWindow::exportHinzufuegen(const TerminPtr& termin)
{
    m_export.hinzufuegen(termin);
    exportNeuZeigen();
}

void ExchangeWindow::alleVomTyp(quint8 typ)
{
    // Of all the calendar's entries, only those of this one type are taken.
    m_export.alleVomTyp(m_kalender.termine(), typ);
    exportNeuZeigen();
}

void ExchangeWindow::markierteTageExportieren()
{
    QList<TagPtr> tage;
    // Without a callback set by setMarkierteTage the list stays empty, but it is still passed on.
    if (m_markierteTage) {
        for (const QDate& d : m_markierteTage())
            tage.append(m_kalender.GetTag(d));
    }
    m_export.markierteTage(tage);
    exportNeuZeigen();
}

void ExchangeWindow::alleMarkieren()
{
    m_exportList->selectAll();
}

void ExchangeWindow::markierteLoeschen()
{
    // With no current row nothing is removed. Otherwise the sorted selected rows are handed to the
    // export list and the widget is rebuilt.
    if (m_exportList->currentRow() < 0)
        return;
    m_export.entfernen(auswahl(m_exportList));
    exportNeuZeigen();
}

void ExchangeWindow::speichern()
{
    // An empty export list opens no dialog. A cancelled dialog gives an empty path. A failed write
    // shows the error text and skips the success message.
    if (m_export.leer())
        return;
    const QString pfad = m_dateiWahl(true, kTir6Filter);
    if (pfad.isEmpty())
        return;
    QString fehler;
    if (!AustauschDatei::tir6Schreiben(pfad, m_export.termine(), &fehler)) {
        meldung(fehler, UserDialogs::Icon::Error);
        return;
    }
    meldung(Gespeichert);
}

void ExchangeWindow::icsSpeichern()
{
    if (m_export.leer())
        return;
    const QString pfad = m_dateiWahl(true, kIcsFilter);
    if (pfad.isEmpty())
        return;
    QString fehler;
    QStringList hinweise;
    if (!ICalendar::schreiben(pfad, m_export.termine(), &fehler, &hinweise)) {
        meldung(fehler, UserDialogs::Icon::Error);
        return;
    }
    QString text = Gespeichert;
    // Notes from the writer do not fail the save. With two notes, for example, the message is
    // Gespeichert, then the heading, then the two notes on separate lines, shown with a warning
    // icon instead of an information icon.
    if (!hinweise.isEmpty())
        text += QStringLiteral("\r\n\r\nNicht alles ließ sich in iCalendar ausdrücken:\r\n") +
                hinweise.join(QStringLiteral("\r\n"));
    meldung(text, hinweise.isEmpty() ? UserDialogs::Icon::Information : UserDialogs::Icon::Warning);
}

void ExchangeWindow::ladenDialog()
{
    // The two load dialogs differ only in their filter; both hand the path to loadExchangeFile.
    const QString pfad = m_dateiWahl(false, kLadenFilter);
    if (!pfad.isEmpty())
        loadExchangeFile(pfad);
}

void ExchangeWindow::tirDialog()
{
    const QString pfad = m_dateiWahl(false, kTirFilter);
    if (!pfad.isEmpty())
        loadExchangeFile(pfad);
}

bool ExchangeWindow::loadExchangeFile(const QString& pfad)
{
    // The import page is shown first, even when the path turns out not to be a file. That case
    // returns false without any message.
    m_pages->setCurrentIndex(1);
    if (!QFileInfo(pfad).isFile())
        return false;
    const AustauschDatei::Gelesen g = ExchangeFiles::lesen(pfad);
    if (!g.ok()) {
        meldung(g.fehler, UserDialogs::Icon::Error);
        return false;
    }
    // Warnings are shown, but the readable entries are still loaded; only a failed read skips
    // laden.
    if (!g.hinweise.isEmpty())
        meldung(QStringLiteral("Aus „%1“ lässt sich nicht alles übernehmen:\r\n")
                        .arg(QFileInfo(pfad).fileName()) +
                    g.hinweise.join(QStringLiteral("\r\n")),
                UserDialogs::Icon::Warning);
    m_import.laden(g.termine);
    importNeuZeigen();
    return true;
}

void ExchangeWindow::importieren()
{
    const QList<int> gewaehlt = auswahl(m_importList);
    ImportListe::Bekannte bekannte = ImportListe::Bekannte::Aktualisieren;
    // The question appears only when n > 0. Yes keeps Aktualisieren, No switches to AlsKopie, and
    // any other answer, such as cancel, returns without importing.
    if (const int n = m_import.bekannteAnzahl(m_kalender.termine(), gewaehlt); n > 0) {
        const QString text =
            QStringLiteral(
                "%1 der Termine gibt es schon in diesem Kalender.\r\nSollen die vorhandenen Termine "
                "aktualisiert werden?\r\n(Bei \"Nein\" werden sie als neue Termine daneben angelegt.)")
                .arg(n);
        switch (frage(text, true)) {
        case UserDialogs::Answer::Yes:
            break;
        case UserDialogs::Answer::No:
            bekannte = ImportListe::Bekannte::AlsKopie;
            break;
        default:
            return;
        }
    }
    // With no rows chosen, the widget shows all rows marked, but gewaehlt stays empty and is
    // passed on as it is.
    if (gewaehlt.isEmpty())
        m_importList->selectAll();
    const ImportListe::Ergebnis e = m_import.importieren(m_kalender, gewaehlt, bekannte);
    // kalenderGeaendert is emitted after every import run, whatever the result contains.
    Q_EMIT kalenderGeaendert();
    meldung(ImportListe::meldung(e));
}

void ExchangeWindow::dateienAnbieten(const QStringList& pfade, bool vomHauptfenster)
{
    // From the main window, the window is first shown on the import page and the export list is
    // emptied.
    if (vomHauptfenster) {
        zeigeSeite(1);
        m_export.leeren();
        exportNeuZeigen();
    }
    QStringList feiertage;
    for (const QString& pfad : pfade) {
        if (!QFileInfo(pfad).isFile())
            continue;
        // Extensions are compared in lower case, so "X.HOL" counts as a holiday file. Any other
        // type, ".tir" included, is ignored here.
        const QString art = endung(pfad);
        if (art == QStringLiteral("hol"))
            feiertage.append(pfad);
        else if (art == QStringLiteral("tir6") || art == QStringLiteral("ics"))
            loadExchangeFile(pfad);
    }
    // All holiday files go out in one signal, after the exchange files have been loaded.
    if (!feiertage.isEmpty())
        Q_EMIT feiertagsdateien(feiertage);
    // Every row is selected before the question, so Yes imports all loaded entries. Afterwards the
    // import list is emptied and the window closed, whether or not anything was imported.
    if (m_import.anzahl() > 0) {
        zeigeSeite(1);
        m_importList->selectAll();
        if (frage(ImportFrage) == UserDialogs::Answer::Yes)
            importieren();
    }
    m_import.leeren();
    importNeuZeigen();
    close();
}

bool ExchangeWindow::eigeneTaste(const QKeyEvent* event)
{
    // Ctrl+A counts only with Control alone, so Ctrl+Shift+A is left to the base class.
    return event->key() == Qt::Key_Delete || event->key() == Qt::Key_Escape ||
           (event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier);
}

void ExchangeWindow::tasteAusfuehren(const QKeyEvent* event)
{
    // This is called only after eigeneTaste, so the last branch is Ctrl+A. Delete and Ctrl+A act
    // on the export list even when the import list has focus.
    if (event->key() == Qt::Key_Delete)
        markierteLoeschen();
    else if (event->key() == Qt::Key_Escape)
        close();
    else
        alleMarkieren();
}

void ExchangeWindow::keyPressEvent(QKeyEvent* event)
{
    // Other keys go to QWidget's handling. The window's own keys are accepted, so they travel no
    // further.
    if (!eigeneTaste(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    tasteAusfuehren(event);
    event->accept();
}

// The window sees the keys before its lists: Ctrl+A in either list selects the export list.
bool ExchangeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && eigeneTaste(static_cast<QKeyEvent*>(event))) {
        event->accept(); // no shortcut of another window takes it; the key press follows
        return true;
    }
    // Returning true keeps the list from also handling the key itself.
    if (event->type() == QEvent::KeyPress && eigeneTaste(static_cast<QKeyEvent*>(event))) {
        tasteAusfuehren(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ExchangeWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag carrying URLs is accepted; dropEvent decides which files are used.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ExchangeWindow::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        // A non-local URL gives an empty path, which fails the isFile test. Only ".tir6" and
        // ".ics" are loaded here, so ".hol" files dropped on this window are skipped. The drop is
        // accepted even when nothing was loaded.
        const QString pfad = url.toLocalFile();
        const QString art = endung(pfad);
        if (QFileInfo(pfad).isFile() && (art == QStringLiteral("tir6") || art == QStringLiteral("ics")))
            loadExchangeFile(pfad);
    }
    event->acceptProposedAction();
}

} // namespace tirsanel
