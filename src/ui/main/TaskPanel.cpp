/*
 * Builds the side panel of tasks. A vertical splitter holds the done list under a list selector,
 * the open tasks, and a free-text to-do memo, with a strip for a sync status widget below.
 * AufgabenRefresh fills both task lists for the chosen list name; the lists hand back entry
 * indices, which eintragAn resolves to own entries first and subscribed ones from m_eigene on, and
 * edits go through the m_terminAendern callback. The memo is kept in step with its side file
 * through m_todoAbgleich: it is saved on leaving the field, and an outside change is merged or, on
 * a conflict, decided by the user. Splitter heights are held back until the panel first stands on
 * screen.
 */
#include "TaskPanel.h"

#include "TaskPanelList.h"
#include "calendar/Kalender.h"
#include "platform/Clock.h"
#include "platform/FolderLock.h"
#include "platform/SystemError.h"
#include "platform/UserDialogs.h"
#include "storage/SeitendateiWaechter.h"
#include "storage/SettingsStore.h"
#include "storage/TextDatei.h"

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QSplitter>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

const QColor kPanelFarbe(113, 157, 223);
const QString kListenHinweis = QStringLiteral("Die Aufgaben können in Listen organisiert werden. \nNutzen "
                                              "Sie eine Liste z.B. als Einkaufsliste, oder als Liste "
                                              "der noch zu schauenden Filme usw. \nBeim Erstellen von "
                                              "Aufgaben kann der Aufgabe eine Liste zugeordnet werden.");

QLabel* weisseUeberschrift(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

QWidget* teil(const QString& name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    // Every part keeps at least kMindesthoehe, so the splitter cannot squeeze it away.
    w->setMinimumHeight(TaskPanel::kMindesthoehe);
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return w;
}

// A small printer: paper going in at the top, the body, a printed sheet coming out.
QIcon druckerSymbol()
{
    QPixmap bild(16, 16);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(QColor(150, 150, 150));
    p.drawRoundedRect(1, 5, 13, 6, 1, 1);
    p.setBrush(Qt::white);
    p.drawRect(4, 9, 7, 5);
    p.drawLine(6, 11, 9, 11);
    p.setPen(QColor(60, 170, 60));
    p.drawPoint(12, 7);
    return QIcon(bild);
}

// A link is an address or a path; a bare path opens as a local file.
QUrl linkUrl(const QString& link)
{
    const QString s = link.trimmed();
    if (QFileInfo(s).isAbsolute())
        return QUrl::fromLocalFile(s);
    return QUrl::fromUserInput(s);
}

} // namespace

TaskPanel::TaskPanel(Kalender& kalender, QWidget* parent) : QFrame(parent), m_kalender(kalender)
{
    setObjectName(QStringLiteral("Panel1"));
    setMinimumWidth(5);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPanelFarbe);
    setPalette(pal);

    auto* haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(0, 0, 0, 0);
    haupt->setSpacing(0);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setHandleWidth(3);
    m_splitter->setChildrenCollapsible(false);
    haupt->addWidget(m_splitter, 1);

    // Done tasks, under the selector.
    QWidget* done = teil(QStringLiteral("PanelDone"), m_splitter);
    m_cbListe = new QComboBox(done);
    m_cbListe->setObjectName(QStringLiteral("CBListe"));
    m_cbListe->setFont(QFont(QStringLiteral("Tahoma"), 10));
    m_cbListe->setToolTip(kListenHinweis);
    QPalette weiss = m_cbListe->palette();
    weiss.setColor(QPalette::Base, Qt::white);
    weiss.setColor(QPalette::Button, Qt::white);
    m_cbListe->setPalette(weiss);
    done->layout()->addWidget(m_cbListe);
    done->layout()->addWidget(weisseUeberschrift(QStringLiteral("Erledigt"), done));
    // The list reads its entries through eintragAn, so it sees the indices of the last
    // AufgabenRefresh.
    m_tasksDone = new TaskPanelList([this](int index) { return eintragAn(index); }, done);
    m_tasksDone->setAccessibleName(QStringLiteral("Erledigte Aufgaben"));
    m_tasksDone->setObjectName(QStringLiteral("TasksDone"));
    done->layout()->addWidget(m_tasksDone);

    // Open tasks.
    QWidget* todo = teil(QStringLiteral("PanelTodo"), m_splitter);
    m_kopf = new QWidget(todo);
    m_kopf->setObjectName(QStringLiteral("AufgabenKopf"));
    auto* kopfLayout = new QHBoxLayout(m_kopf);
    kopfLayout->setContentsMargins(2, 1, 2, 1);
    kopfLayout->addWidget(weisseUeberschrift(QStringLiteral("Aufgaben"), m_kopf), 1);
    m_btnNewTask = new QToolButton(m_kopf);
    m_btnNewTask->setObjectName(QStringLiteral("BtnNewTask"));
    m_btnNewTask->setText(QStringLiteral("+"));
    m_btnNewTask->setToolTip(QStringLiteral("Legt eine neue Aufgabe an [Umschalt+Einfügen]"));
    kopfLayout->addWidget(m_btnNewTask);
    // The filter turns a double-click on the header into a new task.
    m_kopf->installEventFilter(this);
    todo->layout()->addWidget(m_kopf);
    m_tasksActive = new TaskPanelList([this](int index) { return eintragAn(index); }, todo);
    m_tasksActive->setAccessibleName(QStringLiteral("Offene Aufgaben"));
    m_tasksActive->setObjectName(QStringLiteral("TasksActive"));
    todo->layout()->addWidget(m_tasksActive);

    // The to-do note.
    QWidget* notizen = teil(QStringLiteral("PanelNotizen"), m_splitter);
    auto* notizKopf = new QWidget(notizen);
    auto* notizKopfLayout = new QHBoxLayout(notizKopf);
    notizKopfLayout->setContentsMargins(2, 1, 2, 1);
    notizKopfLayout->addWidget(weisseUeberschrift(QStringLiteral("Notizen"), notizKopf), 1);
    m_btnTodoDrucken = new QToolButton(notizKopf);
    m_btnTodoDrucken->setObjectName(QStringLiteral("dxButton2"));
    m_btnTodoDrucken->setIcon(druckerSymbol());
    m_btnTodoDrucken->setAccessibleName(QStringLiteral("Drucken"));
    m_btnTodoDrucken->setToolTip(QStringLiteral("Druckt die to-do-Liste aus."));
    m_btnTodoDrucken->setAutoRaise(true);
    notizKopfLayout->addWidget(m_btnTodoDrucken);
    notizen->layout()->addWidget(notizKopf);
    m_todo = new QPlainTextEdit(notizen);
    m_todo->setObjectName(QStringLiteral("ToDo"));
    m_todo->setToolTip(TodoHinweis);
    // Tab leaves the list for the next control; a keyboard user is never held inside it.
    m_todo->setTabChangesFocus(true);
    m_todo->setAccessibleName(QStringLiteral("To-do-Liste"));
    // The filter saves the memo when it loses focus.
    m_todo->installEventFilter(this);
    notizen->layout()->addWidget(m_todo);

    // A part gives way in its list, never in its header: the lists may shrink to a line.
    for (QWidget* inhalt : std::initializer_list<QWidget*>{m_tasksDone, m_tasksActive, m_todo})
        inhalt->setMinimumHeight(1);
    // Each part is at least as high as its header plus a one-line list, and never below
    // kMindesthoehe.
    for (QWidget* t : {done, todo, notizen})
        t->setMinimumHeight(qMax(kMindesthoehe, t->layout()->minimumSize().height()));
    m_splitter->addWidget(done);
    m_splitter->addWidget(todo);
    m_splitter->addWidget(notizen);
    // Only the open tasks take extra height when the panel grows; the done list and the memo keep
    // theirs.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);

    auto* sync = new QWidget(this);
    sync->setObjectName(QStringLiteral("PanelSyncStatus"));
    sync->setFixedHeight(kSyncStatusHoehe);
    m_syncLayout = new QVBoxLayout(sync);
    m_syncLayout->setContentsMargins(0, 0, 0, 0);
    haupt->addWidget(sync);

    connect(m_cbListe, &QComboBox::currentIndexChanged, this, &TaskPanel::CBListeChange);
    connect(m_btnNewTask, &QToolButton::clicked, this, &TaskPanel::BtnNewTaskClick);
    connect(m_btnTodoDrucken, &QToolButton::clicked, this, &TaskPanel::todoDruckenAngefordert);
    connect(m_todo, &QPlainTextEdit::textChanged, this, [this] { m_todoTag = 17; });
    for (TaskPanelList* liste : {m_tasksActive, m_tasksDone}) {
        connect(liste, &TaskPanelList::abhakenAngefordert, this, &TaskPanel::abhaken);
        connect(liste, &TaskPanelList::linkAngefordert, this, &TaskPanel::linkOeffnen);
        connect(liste, &TaskPanelList::bearbeitenAngefordert, this, &TaskPanel::bearbeiten);
        connect(liste, &TaskPanelList::neuAngefordert, this, &TaskPanel::BtnNewTaskClick);
        // The entry menu changes and deletes: nothing for a subscribed task.
        connect(liste, &TaskPanelList::popupAngefordert, this, [this](int index, const QPoint& pos) {
            // eigenerEintrag also checks that the index still names the same entry.
            if (eigenerEintrag(index, eintragAn(index)))
                Q_EMIT terminPopupAngefordert(index, pos);
        });
    }
}

void TaskPanel::setSyncStatusWidget(QWidget* widget)
{
    // The old widget goes through deleteLater. Passing null only removes it.
    if (m_syncStatus)
        m_syncStatus->deleteLater();
    m_syncStatus = widget;
    if (widget)
        m_syncLayout->addWidget(widget);
}

// --- selector and lists ----------------------------------------------------------------

QString TaskPanel::auswahl() const
{
    // No selection gives an empty string.
    return m_cbListe->currentIndex() < 0 ? QString() : m_cbListe->currentText();
}

void TaskPanel::fillCBListe()
{
    // m_fuellen stops the index changes caused by clear and addItems from overwriting the
    // remembered choice in CBListeChange.
    m_fuellen = true;
    m_cbListe->clear();
    const QStringList eintraege = CBListeEintraege(m_kalender.mitAbonnierten());
    m_cbListe->addItems(eintraege);
    // A remembered list that no longer exists selects nothing, which lists the tasks
    // without a list name; the choice itself stays remembered.
    m_cbListe->setCurrentIndex(static_cast<int>(eintraege.indexOf(m_pListeHint)));
    m_fuellen = false;
}

void TaskPanel::CBListeChange(int item)
{
    // Index -1 comes from clearing the box and is not a choice.
    if (m_fuellen || item < 0)
        return;
    m_pListeHint = m_cbListe->itemText(item);
    AufgabenRefresh();
}

void TaskPanel::AufgabenRefresh()
{
    // The subscribed snapshot and the own count are taken together with the fill, so eintragAn
    // resolves indices against the state the lists were filled from.
    m_abonnierte = m_kalender.abonnierteTermine();
    m_eigene = m_kalender.termine().size();
    // Without subscribed entries, the own list is searched directly.
    m_stand =
        tirsanel::AufgabenRefresh(m_abonnierte.isEmpty() ? m_kalender.termine() : m_kalender.mitAbonnierten(),
                                  auswahl(), m_kalender.sichtbarkeit());
    m_tasksActive->fuellen(m_stand.offen);
    m_tasksDone->fuellen(m_stand.erledigt);
}

TerminPtr TaskPanel::eintragAn(int index) const
{
    if (index < 0)
        return {};
    // Indices 0 to m_eigene-1 are own entries, checked again against the current list size. From
    // m_eigene on they are subscribed entries: with 10 own entries, index 12 is m_abonnierte[2].
    // QList::value gives a null pointer past the end.
    if (index < m_eigene)
        return index < m_kalender.termine().size() ? m_kalender.termine().at(index) : TerminPtr();
    return m_abonnierte.value(index - m_eigene);
}

bool TaskPanel::eigenerEintrag(int index, const TerminPtr& t) const
{
    // Besides not being subscribed, the entry must still sit at that index, so a list filled
    // before the entries changed cannot act on a different one.
    return t && !t->abo && index >= 0 && index < m_kalender.termine().size() &&
           m_kalender.termine().at(index) == t;
}

void TaskPanel::abhaken(int index)
{
    const TerminPtr t = eintragAn(index);
    // Subscribed tasks only get a notice naming their calendar.
    if (t && t->abo) {
        UserDialogs::instance().message(
            QStringLiteral(
                "„%1“ stammt aus dem abonnierten Kalender „%2“ und kann hier nicht abgehakt werden.")
                .arg(t->Text, t->abo->name),
            UserDialogs::Icon::Information);
        return;
    }
    // Nothing is refreshed when aufgabeAbhaken reports no change.
    if (!eigenerEintrag(index, t) || !aufgabeAbhaken(m_kalender, index))
        return;
    // Refresh first, then repaint both lists and ask the calendar to redraw, since the task may
    // move between the lists.
    AufgabenRefresh();
    m_tasksActive->viewport()->update();
    m_tasksDone->viewport()->update();
    Q_EMIT kalenderNeuZeichnen();
}

void TaskPanel::linkOeffnen(int index)
{
    const TerminPtr t = eintragAn(index);
    if (!t)
        return;
    const QString link = t->Links;
    // An entry with an empty link is still tried and, if the open fails, shows the error message.
    if (!QDesktopServices::openUrl(linkUrl(link)))
        UserDialogs::instance().message(FehlerLink, UserDialogs::Icon::Error);
}

void TaskPanel::bearbeiten(int index)
{
    // A subscribed task opens read-only, with "Kopie bearbeiten" for an own one.
    const TerminPtr t = eintragAn(index);
    // Without an editor callback nothing happens.
    if (!t || !m_terminAendern)
        return;
    m_terminAendern(t, TitelAendern);
    // The day cache, the calendar and the lists are rebuilt after the editor closes, whatever it
    // returned.
    m_kalender.tage().TagCacheLeeren();
    Q_EMIT kalenderNeuFuellen();
    AufgabenRefresh();
}

QDate TaskPanel::neuesDatum() const
{
    const QDate d = m_aktuellesDatum ? m_aktuellesDatum() : QDate();
    // With no callback, or an invalid date from it, the new task falls on today.
    return d.isValid() ? d : Clock::instance().currentDate();
}

int TaskPanel::neueKategorie() const
{
    // The callback's category wins over the calendar's standard one.
    return m_standardKategorie ? m_standardKategorie() : m_kalender.kategorien().standard();
}

void TaskPanel::BtnNewTaskClick()
{
    if (!m_terminAendern)
        return;
    // The new task starts in the list currently chosen in the selector.
    const TerminPtr t = neueAufgabe(neuesDatum(), neueKategorie(), auswahl());
    bool gespeichert = false;
    // Only an accepted editor with a text adds the task; an empty text is dropped.
    if (m_terminAendern(t, TitelNeu) && !t->Text.isEmpty()) {
        // Adding marks it changed, clears the day cache and saves.
        m_kalender.TerminHinzufuegen(t);
        gespeichert = true;
        Q_EMIT kalenderNeuFuellen();
    }
    // The selector and both lists are refilled whether or not the task was added.
    fillCBListe();
    AufgabenRefresh();
    if (!gespeichert)
        m_kalender.DataHasChanged();
    Q_EMIT kalenderFokus();
}

// --- to-do note ---------------------------------------------------------------------------

void TaskPanel::todoLaden()
{
    // Unsaved memo text that cannot be saved stays on screen instead of being replaced by the
    // file.
    if (m_todoTag == 17 && !todoSpeichernWennGeaendert())
        return;
    Result gelesen;
    const std::optional<QStringList> zeilen = m_kalender.seitendateien().loadTodo(&gelesen);
    UserDialogs::instance().tell(gelesen);
    m_todoGesperrt = !zeilen;
    m_todo->setReadOnly(m_todoGesperrt);
    m_todo->setPlaceholderText(m_todoGesperrt ? TodoGesperrt : QString());
    // The base is what the merge later compares with; for a locked memo it is empty.
    m_todoAbgleich.setBasis(zeilen ? *zeilen : QStringList());
    todoSetzen(m_todoAbgleich.basis(), false);
    // Watching starts only once, however often the memo is loaded.
    todoBeobachten();
}

QStringList TaskPanel::todoZeilen() const
{
    // An empty memo gives one empty line, not none.
    return m_todo->toPlainText().split(u'\n');
}

void TaskPanel::todoSetzen(const QStringList& zeilen, bool geaendert)
{
    const QString text = zeilen.join(u'\n');
    if (m_todo->toPlainText() != text) {
        // Where the user was typing stays where it was, as far as the text allows.
        const int position = m_todo->textCursor().position();
        m_todo->setPlainText(text);
        QTextCursor cursor = m_todo->textCursor();
        // With the cursor at 40 and a new text of 25 characters, it ends at 25.
        cursor.setPosition(std::min(position, int(text.size())));
        m_todo->setTextCursor(cursor);
    }
    // This runs after setPlainText, whose textChanged set the mark, so the caller's flag is what
    // remains.
    m_todoTag = geaendert ? 17 : 0;
}

// Compares the file with what this panel last loaded or saved and merges an outside
// change into the memo. `platte` gets the file's lines.
SeitendateiAbgleich::Ergebnis TaskPanel::todoAbgleichen(QStringList& platte)
{
    QStringList neu;
    // The memo's changed mark tells the merge whether local edits must be kept.
    const auto ergebnis = m_todoAbgleich.abgleichen(m_kalender.seitendateien().path(DateiNamen::Todo),
                                                    todoZeilen(), m_todoTag == 17, platte, neu);
    // Merged text that differs from the file is marked changed so it gets written; text equal to
    // the file clears the mark.
    if (ergebnis == SeitendateiAbgleich::Ergebnis::Uebernommen ||
        ergebnis == SeitendateiAbgleich::Ergebnis::Vereint)
        todoSetzen(neu, neu != platte);
    return ergebnis;
}

void TaskPanel::todoVonAussen()
{
    // A locked memo is reloaded only when whyUnreadable gives no reason any more, and is never
    // merged.
    if (m_todoGesperrt) {
        // A file that turned readable again unlocks the memo.
        if (SystemError::whyUnreadable(m_kalender.seitendateien().path(DateiNamen::Todo)).isEmpty())
            todoLaden();
        return;
    }
    QStringList platte;
    // Taken over, merged or equal needs nothing more here; only a conflict asks the user.
    if (todoAbgleichen(platte) != SeitendateiAbgleich::Ergebnis::Konflikt)
        return;
    // The user decides; the other version is not lost but lies in the clipboard.
    const bool meine = UserDialogs::instance().question(TodoKonflikt) == UserDialogs::Answer::Yes;
    if (QClipboard* ablage = QGuiApplication::clipboard())
        ablage->setText(meine ? platte.join(u'\n') : m_todo->toPlainText());
    // The file becomes the base either way, so the next merge does not see the same conflict
    // again.
    m_todoAbgleich.setBasis(platte);
    if (meine) {
        m_todoTag = 17;
        // Keeping the memo means writing it over the file now.
        todoSpeichernWennGeaendert();
    } else {
        todoSetzen(platte, false);
    }
}

bool TaskPanel::todoSpeichernWennGeaendert()
{
    // A locked memo does not hold the file's text; it must never replace it.
    if (m_todoTag != 17 || m_todoGesperrt)
        return true;
    for (int versuch = 0; versuch < 3; ++versuch) {
        {
            // The look at the file and the write are one step for every writer.
            std::optional<FolderLock> sperre;
            TextDatei::lockFolderOf(m_kalender.seitendateien().path(DateiNamen::Todo), sperre);
            QStringList platte;
            switch (todoAbgleichen(platte)) {
            case SeitendateiAbgleich::Ergebnis::Gleich:
            case SeitendateiAbgleich::Ergebnis::Uebernommen:
            case SeitendateiAbgleich::Ergebnis::Vereint:
                if (m_todoTag != 17)
                    return true; // the file holds the text already
                {
                    const QStringList zeilen = todoZeilen();
                    // After a failed write the mark stays, so the next occasion tries again.
                    if (const Result gespeichert = m_kalender.seitendateien().saveTodo(zeilen);
                        !gespeichert) {
                        UserDialogs::instance().tell(gespeichert);
                        return false;
                    }
                    // After a write, the written lines become the base and the mark is cleared.
                    m_todoAbgleich.setBasis(zeilen);
                    m_todoTag = 0;
                }
                return true;
            case SeitendateiAbgleich::Ergebnis::Unlesbar:
                // The side files refuse to write over a file they cannot read, and say why.
                {
                    const Result gespeichert = m_kalender.seitendateien().saveTodo(todoZeilen());
                    UserDialogs::instance().tell(gespeichert);
                    return gespeichert.ok();
                }
            case SeitendateiAbgleich::Ergebnis::Konflikt:
                // A conflict leaves the switch and the locked block.
                break;
            }
        }
        // Runs with the folder lock already released; it may save, and lock again, itself.
        todoVonAussen();
        if (m_todoTag != 17)
            return true;
    }
    return false;
}

void TaskPanel::todoBeobachten()
{
    // The panel connects to the watcher only once.
    if (m_todoBeobachtet)
        return;
    m_todoBeobachtet = true;
    const QString datei = m_kalender.seitendateien().path(DateiNamen::Todo);
    // One watcher serves the whole data folder. Its signal carries the changed path, so only the
    // to-do file is handled here.
    SeitendateiWaechter& waechter = SeitendateiWaechter::fuer(m_kalender.datenordner());
    waechter.beobachten(datei);
    connect(&waechter, &SeitendateiWaechter::geaendert, this, [this, datei](const QString& pfad) {
        if (pfad == datei)
            todoVonAussen();
    });
}

// --- events ------------------------------------------------------------------------------

bool TaskPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_kopf && event->type() == QEvent::MouseButtonDblClick) {
        BtnNewTaskClick();
        // The double-click is consumed.
        return true;
    }
    if (watched == m_todo && event->type() == QEvent::FocusOut)
        todoSpeichernWennGeaendert();
    return QFrame::eventFilter(watched, event);
}

// --- settings ----------------------------------------------------------------------------

QList<int> TaskPanel::teilHoehen() const
{
    return m_splitter->sizes();
}

void TaskPanel::setTeilHoehen(const QList<int>& hoehen)
{
    QList<int> h = hoehen;
    // Each height is raised to kMindesthoehe before use.
    for (int& x : h)
        x = std::max(x, kMindesthoehe);
    // Before the first layout the splitter has no height of its own yet: sizes set now would
    // be shared out again, and the fixed parts would end one line high.
    if (!m_angelegt) {
        m_gewuenscht = h;
        return;
    }
    m_splitter->setSizes(h);
}

QList<int> TaskPanel::ersteHoehen(int gesamt)
{
    // Done list and note get a good quarter and a third, the open tasks the rest.
    const int done = std::max(kErsteHoeheMin, gesamt * 26 / 100);
    const int notizen = std::max(kErsteHoeheMin, gesamt * 32 / 100);
    // With 600 pixels: done list 156, memo 192, open tasks 600-156-192 = 252, unless
    // kErsteHoeheMin is larger.
    return {done, std::max(kMindesthoehe, gesamt - done - notizen), notizen};
}

void TaskPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The first time the panel stands on screen in its real size.
    if (m_angelegt || !isVisible() || m_splitter->height() <= 0)
        return;
    // Set once, so later resizes leave the heights to the splitter and the user.
    m_angelegt = true;
    // Saved heights from einstellungenLaden win; otherwise ersteHoehen shares out the height.
    setTeilHoehen(m_gewuenscht.isEmpty() ? ersteHoehen(m_splitter->height()) : m_gewuenscht);
    m_gewuenscht.clear();
}

void TaskPanel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // A panel shown in its final size gets no resize event any more.
    QTimer::singleShot(0, this, [this] {
        if (!m_angelegt && isVisible()) {
            QResizeEvent e(size(), size());
            resizeEvent(&e);
        }
    });
}

QString TaskPanel::gespeicherteAuswahl(const SettingsStore& s, const QString& fenster)
{
    // Reads only the remembered list name under the window's section.
    return s.value(fenster, QStringLiteral("PListe.Hint"));
}

void TaskPanel::einstellungenLaden(const SettingsStore& s, const QString& fenster)
{
    // The hint is read before fillCBListe below, which selects it.
    m_pListeHint = gespeicherteAuswahl(s, fenster);
    // Missing keys read as 0, and a single 0 drops all three heights.
    const QList<int> gespeichert{s.intValue(fenster, QStringLiteral("PanelDone.Height"), 0),
                                 s.intValue(fenster, QStringLiteral("PanelTodo.Height"), 0),
                                 s.intValue(fenster, QStringLiteral("PanelNotizen.Height"), 0)};
    // A first run has none: the panel shares out its height when it is laid out.
    if (!gespeichert.contains(0))
        setTeilHoehen(gespeichert);
    const QString schrift = s.value(fenster, QStringLiteral("ToDo.Font"));
    QFont f;
    // A font string that does not parse keeps the current font.
    if (!schrift.isEmpty() && f.fromString(schrift))
        m_todo->setFont(f);
    fillCBListe();
    AufgabenRefresh();
}

void TaskPanel::einstellungenSpeichern(SettingsStore& s, const QString& fenster) const
{
    SettingsStore::Batch batch(s);
    // Never laid out (a start straight into the tray): the heights it was given stay.
    const QList<int> h = m_angelegt ? teilHoehen() : m_gewuenscht;
    // Three heights exist only after the first layout or after saved heights were given. Otherwise
    // only the list name and the font are written, and the stored heights stay.
    if (h.size() != 3) {
        s.setValue(fenster, QStringLiteral("PListe.Hint"), m_pListeHint);
        s.setValue(fenster, QStringLiteral("ToDo.Font"), m_todo->font().toString());
        return;
    }
    s.setValue(fenster, QStringLiteral("PListe.Hint"), m_pListeHint);
    s.setInt(fenster, QStringLiteral("PanelDone.Height"), h.value(0));
    s.setInt(fenster, QStringLiteral("PanelTodo.Height"), h.value(1));
    s.setInt(fenster, QStringLiteral("PanelNotizen.Height"), h.value(2));
    s.setValue(fenster, QStringLiteral("ToDo.Font"), m_todo->font().toString());
}

} // namespace tirsanel
