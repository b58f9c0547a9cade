/*
 * Builds the two-page help window: an HTML help text read from the program folder, and an editable
 * notes page backed by a file in the data folder. The notes go through a merge object whose base
 * is set on each load and save. A folder watcher calls vonAussen when the file changes outside,
 * and abgleichen merges the disk lines with the editor's lines. Typing sets the change mark and
 * the unsaved flag, except while notizenSetzen fills the editor. Hiding the window saves the notes
 * and stores the geometry and the shown page.
 */
#include "HelpWindow.h"

#include "platform/FolderLock.h"
#include "platform/SystemError.h"
#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/Einstellungen.h"
#include "storage/SeitendateiWaechter.h"
#include "storage/SettingsStore.h"
#include "storage/SideFiles.h"
#include "storage/WindowSections.h"
#include "ui/common/RtfText.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cerrno>

namespace tirsanel {

namespace {

// meineHilfeSpeichern compares the change mark against this value. The textChanged handler sets
// the mark to it, and loading resets the mark to 0.
constexpr int kGeaendert = 19;
const QString kSeitenSchluessel = QStringLiteral("PageControl1.TabIndex");

// Wraps a page's content in a plain widget with 10 px side and 5 px top and bottom margins. The
// tab widget takes ownership once the page is added.
QWidget* seite(QWidget* inhalt)
{
    auto* s = new QWidget;
    auto* l = new QVBoxLayout(s);
    l->setContentsMargins(10, 5, 10, 5);
    l->addWidget(inhalt);
    return s;
}

} // namespace

HelpWindow::HelpWindow(const QString& programFolder, const SideFiles& dateien, SettingsStore* settings,
                       QWidget* parent)
    : QDialog(parent), m_dateien(dateien), m_settings(settings)
{
    setObjectName(WindowSections::Help);
    setWindowTitle(QStringLiteral("Hilfe, Tipps und Tastenkombinationen"));
    // The Window flag makes this a top-level window of its own. Together with setModal(false), the
    // rest of the program stays usable while it is open.
    setWindowFlag(Qt::Window);
    setModal(false);
    resize(572, 409);
    // Below this the help text shows only a few words per line.
    setMinimumSize(400, 300);
    setStyleSheet(QStringLiteral("QDialog#Form6 { background: #cee7ff; }"));

    m_hilfe = new QTextBrowser;
    m_hilfe->setObjectName(QStringLiteral("Memo1"));
    m_hilfe->setAccessibleName(QStringLiteral("Hilfetext"));
    m_hilfe->setTabChangesFocus(true);
    m_hilfe->setFrameShape(QFrame::NoFrame);
    // Links are not followed inside the browser; anchorClicked hands each one to WebLinks::oeffnen
    // instead.
    m_hilfe->setOpenLinks(false);
    connect(m_hilfe, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { WebLinks::oeffnen(url); });

    m_meineHilfe = new QTextEdit;
    m_meineHilfe->setObjectName(QStringLiteral("Memo6"));
    m_meineHilfe->setAccessibleName(QStringLiteral("Eigene Notizen zur Hilfe"));
    m_meineHilfe->setTabChangesFocus(true);
    QFont schrift(QStringLiteral("Tahoma"));
    schrift.setPixelSize(15);
    m_meineHilfe->setFont(schrift);

    m_seiten = new QTabWidget(this);
    m_seiten->setObjectName(QStringLiteral("PageControl1"));
    m_seiten->addTab(seite(m_hilfe), QStringLiteral("Hilfe"));
    m_seiten->addTab(seite(m_meineHilfe), QStringLiteral("Meine Hilfe"));
    // Switching tabs moves the focus to the page's text widget: index 0 is the help text, any
    // other index is the notes.
    connect(m_seiten, &QTabWidget::currentChanged, this,
            [this](int i) { (i == 0 ? static_cast<QWidget*>(m_hilfe) : m_meineHilfe)->setFocus(); });

    auto* leiste = new QToolBar(this);
    leiste->setFixedHeight(29);
    QAction* online = leiste->addAction(QStringLiteral("Online-Hilfe"), this, &HelpWindow::onlineHilfe);
    online->setToolTip(
        QStringLiteral("Öffnet die Tirsanel OnlineHilfe: das ist eine Internetseite mit vielen "
                       "Anleitungen und Tipps, die hier gar nicht alle Platz hätten..."));
    // The cast yields null if the bar made something other than a tool button for the action, and
    // then the red bold styling is skipped.
    if (auto* b = qobject_cast<QToolButton*>(leiste->widgetForAction(online))) {
        QFont fett = b->font();
        fett.setBold(true);
        b->setFont(fett);
        b->setStyleSheet(QStringLiteral("color: red;"));
    }
    leiste->addSeparator();
    leiste->addAction(QStringLiteral("Drucken..."), this, &HelpWindow::druckenClick);
    leiste->addSeparator();
    leiste->addAction(QStringLiteral("Schließen"), this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_seiten, 1);
    layout->addWidget(leiste);

    hilfeLaden(programFolder + Hilfedatei);
    // The notes are filled before textChanged is connected, so the initial text never sets the
    // change mark.
    meineHilfeLaden();
    connect(m_meineHilfe, &QTextEdit::textChanged, this, [this] {
        if (m_setzen)
            return;
        m_marke = kGeaendert;
        m_ungespeichert = true;
    });
    // The watcher obtained for the data folder reports changed paths; the handler reacts only to
    // the notes file.
    const QString datei = m_dateien.path(DateiNamen::MeineHilfe);
    SeitendateiWaechter& waechter = SeitendateiWaechter::fuer(m_dateien.dataFolder());
    waechter.beobachten(datei);
    connect(&waechter, &SeitendateiWaechter::geaendert, this, [this, datei](const QString& pfad) {
        if (pfad == datei)
            vonAussen();
    });

    if (m_settings) {
        if (const auto g = m_settings->geometry(objectName()))
            setGeometry(g->rect);
        // A stored page index outside 0..1, e.g. 5, is clamped to 1, so the setting always selects
        // an existing tab.
        m_seiten->setCurrentIndex(std::clamp(m_settings->intValue(objectName(), kSeitenSchluessel, 0), 0, 1));
    }
}

QStringList HelpWindow::standardNotizen()
{
    return {QString(),
            QStringLiteral("Diese Seite ist für Ihre Notizen zum Tirsanel gedacht."),
            QStringLiteral("Die Daten in diesem Feld werden automatisch gespeichert."),
            QString(),
            QStringLiteral(
                "Sammeln Sie hier z.B. Dinge, die Ihnen bei der Bedienung von Tirsanel aufgefallen sind."),
            QString(),
            QStringLiteral("...")};
}

void HelpWindow::hilfeLaden(const QString& pfad)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly)) {
        // errno is read right after the failed open, before other calls can change it. ENOENT is
        // passed on as 0.
        const int fehler = errno;
        UserDialogs::instance().message(
            QStringLiteral("Fehler: Die Hilfedatei \"") + QDir::toNativeSeparators(pfad) +
                QStringLiteral("\" konnte nicht gelesen werden.\r\n(") +
                SystemError::fileText(datei, fehler == ENOENT ? 0 : fehler) + u')',
            UserDialogs::Icon::Error);
        return;
    }
    m_hilfe->setHtml(QString::fromUtf8(datei.readAll()));
}

void HelpWindow::meineHilfeLaden()
{
    // Without a file, the default notes are shown but the merge base stays empty, because those
    // lines were never on disk. With a file, the loaded lines are the base.
    const bool vorhanden = QFileInfo::exists(m_dateien.path(DateiNamen::MeineHilfe));
    Result gelesen;
    const QStringList zeilen = vorhanden ? m_dateien.loadMeineHilfe(&gelesen) : standardNotizen();
    UserDialogs::instance().tell(gelesen);
    m_abgleich.setBasis(vorhanden ? zeilen : QStringList());
    notizenSetzen(zeilen, false);
    // The mark returns to 0 after notizenSetzen, so a load never counts as a change to save.
    m_marke = 0;
}

QStringList HelpWindow::notizZeilen() const
{
    // Rich notes are serialised back to RTF, so the lines match the file's format; plain notes are
    // taken as they are typed.
    const QString text = m_rtf ? RtfText::write(*m_meineHilfe->document()) : m_meineHilfe->toPlainText();
    QStringList zeilen = text.split(u'\n');
    if (m_rtf && zeilen.last().isEmpty())
        zeilen.removeLast(); // the line break after the closing brace
    return zeilen;
}

void HelpWindow::notizenSetzen(const QStringList& zeilen, bool ungespeichert)
{
    const QString text = zeilen.join(u'\n');
    // While m_setzen is set, the textChanged handler ignores the edits made here. Afterwards
    // m_ungespeichert is taken from the argument instead.
    m_setzen = true;
    m_rtf = RtfText::isRtf(text);
    // Pasted formatting only where it can be saved.
    m_meineHilfe->setAcceptRichText(m_rtf);
    const int position = m_meineHilfe->textCursor().position();
    if (m_rtf)
        RtfText::read(text, *m_meineHilfe->document());
    else
        m_meineHilfe->setPlainText(text);
    // Where the user was typing stays where it was, as far as the text allows.
    QTextCursor cursor = m_meineHilfe->textCursor();
    // characterCount includes the closing paragraph separator, so characterCount() - 1 is the last
    // valid position. For example, position 120 in a 50-character text (characterCount 51) lands
    // at 50, the end.
    cursor.setPosition(std::min(position, m_meineHilfe->document()->characterCount() - 1));
    m_meineHilfe->setTextCursor(cursor);
    m_setzen = false;
    m_ungespeichert = ungespeichert;
}

// Rich text is not merged line by line: its lines are markup, not the user's lines.
SeitendateiAbgleich::Ergebnis HelpWindow::abgleichen(QStringList& platte)
{
    QStringList neu;
    // Only unsaved plain notes count as edited for the merge. Unsaved rich notes are passed as
    // unedited, so the result is checked below.
    const bool bearbeitet = m_ungespeichert && !m_rtf;
    auto ergebnis =
        m_abgleich.abgleichen(m_dateien.path(DateiNamen::MeineHilfe), notizZeilen(), bearbeitet, platte, neu);
    // If the merge would take the disk version over unsaved rich text, this is reported as a
    // conflict, so the typing is not replaced.
    if (m_ungespeichert && m_rtf && ergebnis == SeitendateiAbgleich::Ergebnis::Uebernommen)
        return SeitendateiAbgleich::Ergebnis::Konflikt;
    if (ergebnis == SeitendateiAbgleich::Ergebnis::Uebernommen ||
        ergebnis == SeitendateiAbgleich::Ergebnis::Vereint)
        notizenSetzen(neu, neu != platte);
    return ergebnis;
}

void HelpWindow::vonAussen()
{
    QStringList platte;
    if (abgleichen(platte) != SeitendateiAbgleich::Ergebnis::Konflikt)
        return;
    // The user decides; the other version is not lost but lies in the clipboard.
    const bool meine = UserDialogs::instance().question(Konflikt) == UserDialogs::Answer::Yes;
    if (QClipboard* ablage = QGuiApplication::clipboard())
        ablage->setText(meine ? platte.join(u'\n') : m_meineHilfe->toPlainText());
    // Whichever version is chosen, the disk lines become the base for the next comparison.
    m_abgleich.setBasis(platte);
    // Mine goes to the file with the next save, at the latest when the window closes.
    if (!meine)
        notizenSetzen(platte, false);
}

bool HelpWindow::meineHilfeSpeichern()
{
    // Without the change mark, nothing was edited in this run, and that counts as success.
    if (m_marke != kGeaendert)
        return true;
    // The mark stays: a later close writes again, as the notes may change further. The
    // look at the file and the write are one step for every writer.
    for (int versuch = 0; versuch < 3; ++versuch) {
        {
            // The folder lock lives only within this block, so the merge and the write happen
            // under it. The conflict question in vonAussen runs after the lock is released.
            std::optional<FolderLock> sperre;
            TextDatei::lockFolderOf(m_dateien.path(DateiNamen::MeineHilfe), sperre);
            QStringList platte;
            // On a conflict nothing is written: vonAussen asks the user, then the loop tries
            // again. After three conflicting passes the save returns false.
            if (abgleichen(platte) != SeitendateiAbgleich::Ergebnis::Konflikt) {
                const QStringList zeilen = notizZeilen();
                if (const Result gespeichert = m_dateien.saveMeineHilfe(zeilen); !gespeichert) {
                    UserDialogs::instance().tell(gespeichert);
                    return false;
                }
                m_abgleich.setBasis(zeilen);
                m_ungespeichert = false;
                return true;
            }
        }
        vonAussen();
        // If the user took the disk version, nothing is left to write. If they kept their own, the
        // next pass writes it against the new base.
        if (!m_ungespeichert)
            return true;
    }
    return false;
}

void HelpWindow::zeigen()
{
    show();
    raise();
    activateWindow();
}

void HelpWindow::onlineHilfe()
{
    const QString host = m_settings ? Einstellungen::laden(*m_settings).WebHost : QString();
    WebLinks::oeffnen(WebLinks(host).onlineHilfe());
}

void HelpWindow::druckenClick()
{
    QPrinter drucker(QPrinter::HighResolution);
    QPrintDialog dialog(&drucker, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The page shown when printing is confirmed decides which document is printed and what the job
    // is called.
    const bool hilfeSeite = m_seiten->currentIndex() == 0;
    drucker.setDocName(hilfeSeite ? QStringLiteral("Tirsanel-Hilfe")
                                  : QStringLiteral("Tirsanel-Meine Hilfe"));
    // One inch left, top and bottom, three quarters of an inch right.
    drucker.setPageMargins(QMarginsF(25.4, 25.4, 19.05, 25.4), QPageLayout::Millimeter);
    QTextDocument* dokument = hilfeSeite ? m_hilfe->document() : m_meineHilfe->document();
    dokument->print(&drucker);
}

void HelpWindow::hideEvent(QHideEvent* event)
{
    // Every hide saves the notes, whether the window was closed with Escape, with the Schließen
    // action or by the window frame.
    meineHilfeSpeichern();
    if (m_settings) {
        SettingsStore::Batch gruppe(*m_settings);
        m_settings->setGeometry(objectName(), SettingsStore::Geometry{geometry(), 0});
        m_settings->setInt(objectName(), kSeitenSchluessel, m_seiten->currentIndex());
    }
    QDialog::hideEvent(event);
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape goes through close(), so a close event is sent; other keys keep QDialog's handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tirsanel
