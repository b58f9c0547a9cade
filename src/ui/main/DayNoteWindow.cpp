/*
 * A modal dialog that edits the text note of one day, kept as a side file in the data folder.
 * setNotiz loads the content and starts watching the note's file. A change on disk goes through
 * vonAussen, which merges it with the editor or, on a conflict, lets the user choose and puts the
 * other version in the clipboard. ok compares the same way under a folder lock before writing,
 * tries up to three times and reports the saved name. bearbeiten loads the note, runs the dialog
 * and returns whether it saved.
 */
#include "DayNoteWindow.h"

#include "platform/FolderLock.h"
#include "platform/UserDialogs.h"
#include "storage/SeitendateiWaechter.h"
#include "storage/SettingsStore.h"
#include "storage/SideFiles.h"
#include "storage/WindowSections.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

QPushButton* knopf(QWidget* parent, const QString& text, const QString& name, const QString& hinweis)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hinweis);
    // Enter is the window's key, not a button's.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

DayNoteWindow::DayNoteWindow(const SideFiles& dateien, SettingsStore* settings, QWidget* parent)
    : QDialog(parent), m_dateien(dateien), m_settings(settings)
{
    setObjectName(WindowSections::DayNote);
    setModal(true);
    setMinimumSize(420, 200);
    resize(524, 315);
    setStyleSheet(QStringLiteral("QDialog#Form7 { background: #cee7ff; }"));

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setAccessibleName(QStringLiteral("Notizen zum Tag"));
    // Tab goes on to the buttons, so the keyboard can leave the note.
    m_memo->setTabChangesFocus(true);
    QFont schrift(QStringLiteral("Tahoma"));
    schrift.setPixelSize(13);
    m_memo->setFont(schrift);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->document()->setDocumentMargin(5);
    // Every text change sets the flag, including setPlainText in setNotiz and memoSetzen, so those
    // callers set it again afterwards.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] { m_geaendert = true; });

    auto* leiste = new QWidget(this);
    leiste->setFixedHeight(41);
    auto* knoepfe = new QHBoxLayout(leiste);
    knoepfe->addStretch();
    auto* loeschenKnopf = m_loeschenKnopf =
        knopf(leiste, QStringLiteral("Löschen"), QStringLiteral("Loeschen"),
              QStringLiteral("Löscht die Notizen. [Strg.+a und Entf]. Danach Speichern  nicht vergessen."));
    auto* druckenKnopf = knopf(leiste, QStringLiteral("Drucken"), QStringLiteral("Drucken"),
                               QStringLiteral("Druckt die Notizen zu diesem Tag."));
    auto* abbrechenKnopf =
        knopf(leiste, QStringLiteral("Abbrechen"), QStringLiteral("Abbrechen"),
              QStringLiteral("Schließt das Notizenfenster und verwirft die Änderungen. [ESC]"));
    auto* okKnopf = m_okKnopf =
        knopf(leiste, QStringLiteral("Ok"), QStringLiteral("Ok"),
              QStringLiteral("Schließt das Fenster und speichert die Notizen [Strg.+Enter] oder [Strg.+ s]"));
    for (QPushButton* b : {loeschenKnopf, druckenKnopf, abbrechenKnopf, okKnopf})
        knoepfe->addWidget(b);
    connect(loeschenKnopf, &QPushButton::clicked, this, &DayNoteWindow::loeschen);
    connect(druckenKnopf, &QPushButton::clicked, this, &DayNoteWindow::druckenClick);
    connect(abbrechenKnopf, &QPushButton::clicked, this, &DayNoteWindow::abbrechen);
    connect(okKnopf, &QPushButton::clicked, this, &DayNoteWindow::ok);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_memo, 1);
    layout->addWidget(leiste);

    // The window sees every key first, wherever the focus is.
    m_memo->installEventFilter(this);
    for (QPushButton* b : {loeschenKnopf, druckenKnopf, abbrechenKnopf, okKnopf})
        b->installEventFilter(this);

    if (m_settings)
        if (const auto g = m_settings->geometry(objectName()))
            setGeometry(g->rect);

    // The watcher is shared per data folder and reports every watched path; only the path this
    // window watches leads to vonAussen.
    connect(&SeitendateiWaechter::fuer(m_dateien.dataFolder()), &SeitendateiWaechter::geaendert, this,
            [this](const QString& pfad) {
                if (!m_beobachtet.isEmpty() && pfad == m_beobachtet)
                    vonAussen();
            });
}

QStringList DayNoteWindow::zeilen(const QString& text)
{
    // An empty editor gives an empty list, not one empty line. A trailing newline adds no line, so
    // "a\nb\n" gives two lines.
    if (text.isEmpty())
        return {};
    QStringList liste = text.split(u'\n');
    if (liste.last().isEmpty())
        liste.removeLast();
    return liste;
}

void DayNoteWindow::setNotiz(const TagesNotizInhalt& inhalt)
{
    m_name = inhalt.name;
    setWindowTitle(inhalt.titel);
    setToolTip({});
    m_lesbar = inhalt.lesbar;
    m_memo->setReadOnly(!m_lesbar);
    // An unreadable note is shown read-only with the Gesperrt placeholder, and Ok and Löschen are
    // disabled.
    m_memo->setPlaceholderText(m_lesbar ? QString() : Gesperrt);
    m_okKnopf->setEnabled(m_lesbar);
    m_loeschenKnopf->setEnabled(m_lesbar);
    m_memo->setPlainText(inhalt.zeilen.join(u'\n'));
    // The flag is reset after the textChanged of the load. The loaded lines become the base that
    // later comparisons work from.
    m_geaendert = false;
    m_gespeichert = false;
    m_abgleich.setBasis(inhalt.zeilen);
    beobachten(m_name.isEmpty() ? QString() : pfad());
}

QString DayNoteWindow::pfad() const
{
    return m_dateien.notizPfad(m_name);
}

void DayNoteWindow::beobachten(const QString& datei)
{
    // Watching the same path again does nothing, so the watcher is never asked twice for one file.
    if (datei == m_beobachtet)
        return;
    SeitendateiWaechter& waechter = SeitendateiWaechter::fuer(m_dateien.dataFolder());
    if (!m_beobachtet.isEmpty())
        waechter.vergessen(m_beobachtet);
    m_beobachtet = datei;
    if (datei.isEmpty())
        return;
    waechter.beobachten(datei);
}

void DayNoteWindow::memoSetzen(const QStringList& text, bool geaendert)
{
    const QString neu = text.join(u'\n');
    // Only a different text is set, so a comparison that changes nothing leaves the cursor and
    // undo history alone.
    if (m_memo->toPlainText() != neu) {
        // Where the user was typing stays where it was, as far as the text allows.
        const int position = m_memo->textCursor().position();
        m_memo->setPlainText(neu);
        QTextCursor cursor = m_memo->textCursor();
        cursor.setPosition(std::min(position, int(neu.size())));
        m_memo->setTextCursor(cursor);
    }
    m_geaendert = geaendert;
}

SeitendateiAbgleich::Ergebnis DayNoteWindow::abgleichen(QStringList& platte)
{
    QStringList neu;
    const auto ergebnis =
        m_abgleich.abgleichen(pfad(), zeilen(m_memo->toPlainText()), m_geaendert, platte, neu);
    if (ergebnis == SeitendateiAbgleich::Ergebnis::Uebernommen ||
        ergebnis == SeitendateiAbgleich::Ergebnis::Vereint)
        memoSetzen(neu, neu != platte);
    return ergebnis;
}

void DayNoteWindow::vonAussen()
{
    // A note that cannot be read is not shown; the next opening reads it again.
    if (m_name.isEmpty() || !m_lesbar)
        return;
    QStringList platte;
    // Every result other than a conflict is already settled inside abgleichen.
    if (abgleichen(platte) != SeitendateiAbgleich::Ergebnis::Konflikt)
        return;
    // The user decides; the other version is not lost but lies in the clipboard.
    const bool meine = UserDialogs::instance().question(Konflikt) == UserDialogs::Answer::Yes;
    if (QClipboard* ablage = QGuiApplication::clipboard())
        ablage->setText(meine ? platte.join(u'\n') : m_memo->toPlainText());
    // Either way the other version becomes the base, so a kept local text counts as an edit of it
    // and a later Ok writes it.
    m_abgleich.setBasis(platte);
    if (!meine)
        memoSetzen(platte, false);
}

bool DayNoteWindow::bearbeiten(const TagesNotizInhalt& inhalt)
{
    setNotiz(inhalt);
    // Blocks until ok, abbrechen or reject closes the dialog; m_gespeichert is true only after ok
    // wrote the note.
    exec();
    return m_gespeichert;
}

void DayNoteWindow::ok()
{
    // Without a note name there is no file, and the dialog stays open.
    if (m_name.isEmpty())
        return;
    // The memo does not hold what the unreadable file holds; closing writes nothing.
    if (!m_lesbar) {
        abbrechen();
        return;
    }
    // The look at the file and the write are one step for every writer; a change made
    // elsewhere meanwhile is merged first, or the user decides.
    bool geschrieben = false;
    // A conflict ends the inner block, releasing the lock before vonAussen asks the user, and the
    // next attempt compares again. After three conflicts nothing is written and the dialog stays
    // open.
    for (int versuch = 0; versuch < 3 && !geschrieben; ++versuch) {
        {
            std::optional<FolderLock> sperre;
            TextDatei::lockFolderOf(pfad(), sperre);
            QStringList platte;
            if (abgleichen(platte) != SeitendateiAbgleich::Ergebnis::Konflikt) {
                const QStringList text = zeilen(m_memo->toPlainText());
                // A note that could not be written stays in the editor: nothing typed is lost.
                if (const Result gespeichert = m_dateien.saveNotiz(m_name, text); !gespeichert) {
                    UserDialogs::instance().tell(gespeichert);
                    return;
                }
                m_abgleich.setBasis(text);
                geschrieben = true;
                // With geschrieben set, the loop condition ends the loop.
                continue;
            }
        }
        vonAussen();
    }
    if (!geschrieben)
        return;
    m_geaendert = false;
    m_gespeichert = true;
    if (m_notizGeaendert)
        m_notizGeaendert(m_name);
    accept();
}

void DayNoteWindow::abbrechen()
{
    m_geaendert = false;
    QDialog::reject();
}

void DayNoteWindow::loeschen()
{
    if (!m_lesbar)
        return;
    // Clearing marks the memo as edited, and ok then saves the empty note at once.
    m_memo->clear();
    ok();
}

void DayNoteWindow::reject()
{
    // Esc and the window's close ask only when something was typed and the note is not empty; an
    // emptied note closes without saving.
    if (!m_geaendert || zeilen(m_memo->toPlainText()).isEmpty()) {
        QDialog::reject();
        return;
    }
    switch (UserDialogs::instance().question(Frage)) {
    case UserDialogs::Answer::Yes:
        ok();
        break;
    case UserDialogs::Answer::No:
        abbrechen();
        break;
    default:
        break; // the question was left otherwise: stay open
    }
}

void DayNoteWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_memo->setFocus();
    m_memo->moveCursor(QTextCursor::End);
    // Showing the dialog must not count as an edit.
    m_geaendert = false;
}

void DayNoteWindow::hideEvent(QHideEvent* event)
{
    // Stops watching whenever the dialog hides, so a closed window ignores changes to its note.
    beobachten({});
    if (m_settings)
        m_settings->setGeometry(objectName(), SettingsStore::Geometry{geometry(), 0});
    QDialog::hideEvent(event);
}

bool DayNoteWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* taste = static_cast<QKeyEvent*>(event);
        const bool strg = taste->modifiers() & Qt::ControlModifier;
        const int key = taste->key();
        // Ctrl+Enter and Ctrl+S save from any filtered widget, Esc goes through reject and its
        // question, and Ctrl+A selects all only in the memo.
        if (strg && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_S)) {
            ok();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (strg && key == Qt::Key_A && watched == m_memo) {
            m_memo->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DayNoteWindow::druckenClick()
{
    QPrinter drucker(QPrinter::HighResolution);
    QPrintDialog dialog(&drucker, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    drucken(drucker, QStringLiteral("Tirsanel: ") + windowTitle(), zeilen(m_memo->toPlainText()));
}

void DayNoteWindow::drucken(QPrinter& drucker, const QString& ueberschrift, const QStringList& zeilen)
{
    QPainter maler;
    if (!maler.begin(&drucker))
        return;
    // Page rectangle in device pixels at the printer's resolution; the text starts a tenth of the
    // width and height in.
    const QRect seite = drucker.pageLayout().paintRectPixels(drucker.resolution());
    const int w = seite.width();
    const int h = seite.height();

    QFont schrift = maler.font();
    schrift.setPointSize(20);
    maler.setFont(schrift);
    const QFontMetrics gross(schrift, &drucker);
    maler.drawText(w / 10, h / 10 + gross.ascent(), ueberschrift);
    const int r = gross.height();

    schrift.setPointSize(12);
    maler.setFont(schrift);
    const QFontMetrics klein(schrift, &drucker);
    // Line step: the heights of "p" plus "F" minus "o", about cap height plus descender, with 20 %
    // extra. Below, at least 1 pixel is used.
    const int a = int((klein.boundingRect(QStringLiteral("p")).height() +
                       klein.boundingRect(QStringLiteral("F")).height() -
                       klein.boundingRect(QStringLiteral("o")).height()) *
                      1.2);
    const int oben = h / 10 + r + std::max(a, 1);
    int b = 0;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        maler.drawText(w / 10, oben + std::max(a, 1) * b + klein.ascent(), zeilen.at(i));
        ++b;
        // No empty page after the last line.
        if (oben + std::max(a, 1) * b > 0.9 * h && i + 1 < zeilen.size()) {
            drucker.newPage();
            b = 0;
        }
    }
    maler.end();
}

TagesNotizInhalt tagesNotizInhalt(const SideFiles& dateien, const QDate& tag)
{
    // Both wrappers run the overload that fills a Result and hand that Result to UserDialogs::tell
    // before returning.
    Result told;
    TagesNotizInhalt inhalt = tagesNotizInhalt(dateien, tag, told);
    UserDialogs::instance().tell(told);
    return inhalt;
}

bool OpenTagesNotiz(Kalender& kalender, const QDate& datum, const TagPtr& tag,
                    const std::function<void(const TagesNotizInhalt&)>& bearbeiten)
{
    Result told;
    const bool vorhanden = OpenTagesNotiz(kalender, datum, tag, bearbeiten, told);
    UserDialogs::instance().tell(told);
    return vorhanden;
}

} // namespace tirsanel
