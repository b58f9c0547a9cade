/*
 * Holds back the main window's input for as long as a sync run lasts and, once the run has gone on
 * for kVerzoegerungMs, shows a window-modal dialog from which the run can be cancelled. beginnen
 * installs an application-wide event filter and starts a single-shot timer, the timer calls
 * fensterZeigen, and beenden removes the filter, stops the timer and hides the dialog. The filter
 * also watches other modal windows: when one is shown the dialog hides itself and
 * m_zurueckgestellt records that, and when one is hidden the dialog comes back if no such window
 * is left.
 */
#include "SyncFortschritt.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace tirsanel {

namespace {

// Event types that count as user input; anything else, such as paint, move or resize, still
// reaches the main window.
bool istEingabe(QEvent::Type typ)
{
    switch (typ) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

} // namespace

SyncFortschritt::SyncFortschritt(QWidget& hauptfenster, QObject* parent)
    : QObject(parent), m_hauptfenster(hauptfenster), m_verzoegerung(new QTimer(this))
{
    m_verzoegerung->setSingleShot(true);
    m_verzoegerung->setInterval(kVerzoegerungMs);
    connect(m_verzoegerung, &QTimer::timeout, this, &SyncFortschritt::fensterZeigen);
}

// The filter sits on the whole application, so it must come off even when this object is destroyed
// during a run.
SyncFortschritt::~SyncFortschritt()
{
    if (m_aktiv)
        qApp->removeEventFilter(this);
}

void SyncFortschritt::beginnen()
{
    // A second call during a run changes nothing: the filter stays installed once and the timer is
    // not restarted.
    if (m_aktiv)
        return;
    m_aktiv = true;
    // Flags of the previous run are cleared so a new run starts uncancelled and not held back.
    m_abbruchAngefordert = false;
    m_zurueckgestellt = false;
    qApp->installEventFilter(this);
    m_verzoegerung->start();
}

void SyncFortschritt::beenden()
{
    if (!m_aktiv)
        return;
    m_aktiv = false;
    m_zurueckgestellt = false;
    qApp->removeEventFilter(this);
    m_verzoegerung->stop();
    // Hidden, not deleted: the dialog is reused by the next run that lasts long enough.
    if (m_fenster)
        m_fenster->hide();
}

void SyncFortschritt::fensterZeigen()
{
    // A hidden calendar (tray, closing) has nothing to hold back visibly.
    if (!m_aktiv || !m_hauptfenster.isVisible() || m_hauptfenster.isMinimized())
        return;
    // Over an open message it would block the message's own window: it waits.
    if (meldungOffen()) {
        m_zurueckgestellt = true;
        return;
    }
    m_zurueckgestellt = false;
    if (!m_fenster) {
        // Created on first need only, as a child of the main window, so fenster() stays null for
        // runs that end before the delay.
        m_fenster = new QDialog(&m_hauptfenster, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        m_fenster->setObjectName(QStringLiteral("SyncFortschritt"));
        m_fenster->setWindowTitle(Titel);
        m_fenster->setWindowModality(Qt::WindowModal);
        m_text = new QLabel(m_fenster);
        m_abbrechen = new QPushButton(QStringLiteral("Abbrechen"), m_fenster);
        m_abbrechen->setObjectName(QStringLiteral("SyncAbbrechen"));
        connect(m_abbrechen, &QPushButton::clicked, this, &SyncFortschritt::abbrechen);
        connect(m_fenster, &QDialog::rejected, this, &SyncFortschritt::abbrechen);
        auto* layout = new QVBoxLayout(m_fenster);
        layout->addWidget(m_text);
        auto* unten = new QHBoxLayout;
        unten->addStretch();
        unten->addWidget(m_abbrechen);
        layout->addLayout(unten);
    }
    // When the user cancelled before a deferral, the dialog comes back with the cancelling text
    // and the button disabled.
    m_text->setText(m_abbruchAngefordert ? Abbruch : Text);
    m_abbrechen->setEnabled(!m_abbruchAngefordert);
    m_fenster->show();
}

bool SyncFortschritt::fremdesModalesFenster(QObject* objekt) const
{
    auto* w = qobject_cast<QWidget*>(objekt);
    // The comparison with m_fenster keeps the own dialog, itself window-modal, from counting as a
    // foreign box that would make it hide itself.
    return w && w->isWindow() && w != m_fenster && (w->isModal() || w->windowModality() != Qt::NonModal);
}

bool SyncFortschritt::meldungOffen() const
{
    // Any modal widget but the own dialog counts; the loop then looks at every visible top-level
    // window, so a modal one that is not the active modal widget also counts.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != m_fenster)
        return true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && fremdesModalesFenster(w))
            return true;
    }
    return false;
}

void SyncFortschritt::zurueckstellen()
{
    // Only a visible dialog is hidden and marked; if it is not shown yet, fensterZeigen checks for
    // an open message itself when the timer fires.
    if (!m_fenster || !m_fenster->isVisible())
        return;
    m_zurueckgestellt = true;
    m_fenster->hide();
}

void SyncFortschritt::abbrechen()
{
    if (!m_aktiv)
        return;
    // Set before anything else so that a later deferral and return still show the cancelling
    // state.
    m_abbruchAngefordert = true;
    if (m_fenster) {
        m_text->setText(Abbruch);
        m_abbrechen->setEnabled(false);
        // Esc closed it: it stays until the run has ended.
        if (!meldungOffen())
            m_fenster->show();
    }
    Q_EMIT abbrechenAngefordert();
}

bool SyncFortschritt::imHauptfenster(QObject* objekt) const
{
    // A widget belongs to the main window when its top-level window is the main window; the own
    // dialog and message boxes are windows of their own and so keep their input.
    if (auto* w = qobject_cast<QWidget*>(objekt))
        return w->window() == &m_hauptfenster;
    // Events reach the main window's QWindow as well as its widgets, so the native window handle
    // is compared too.
    if (auto* fenster = qobject_cast<QWindow*>(objekt))
        return fenster == m_hauptfenster.windowHandle();
    return false;
}

bool SyncFortschritt::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets the box itself still receive its Show event.
    if (event->type() == QEvent::Show && fremdesModalesFenster(watched)) {
        zurueckstellen();
        return false;
    }
    if (event->type() == QEvent::Hide && m_zurueckgestellt && fremdesModalesFenster(watched)) {
        // Shown again once no message is left; the box is still closing now.
        QTimer::singleShot(0, this, [this] {
            if (m_aktiv && m_zurueckgestellt && !meldungOffen())
                fensterZeigen();
        });
        return false;
    }
    // Input for any other window passes; input for the main window is swallowed by returning true.
    if (!istEingabe(event->type()) || !imHauptfenster(watched))
        return false;
    // A taken override keeps the key from being tried as a shortcut.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    return true;
}

} // namespace tirsanel
