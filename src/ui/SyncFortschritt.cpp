/*
 * Holds back user input to the main window while a synchronisation runs and, after a delay, shows
 * a small window-modal dialog with a cancel button. beginnen installs an application-wide event
 * filter and starts a single-shot timer; when the timer fires, fensterZeigen creates the dialog
 * once and shows it. beenden removes the filter, stops the timer and hides the dialog. m_aktiv
 * makes beginnen and beenden idempotent and keeps a late timer or button event from acting after
 * the run.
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

// Only input events are swallowed; paint, resize and timer events still reach the main window, so
// it keeps redrawing during a run.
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

// The filter sits on the application, so it must be taken off there if this object is destroyed
// while a run is active.
SyncFortschritt::~SyncFortschritt()
{
    if (m_aktiv)
        qApp->removeEventFilter(this);
}

void SyncFortschritt::beginnen()
{
    if (m_aktiv)
        return;
    m_aktiv = true;
    qApp->installEventFilter(this);
    m_verzoegerung->start();
}

void SyncFortschritt::beenden()
{
    if (!m_aktiv)
        return;
    m_aktiv = false;
    qApp->removeEventFilter(this);
    m_verzoegerung->stop();
    if (m_fenster)
        m_fenster->hide();
}

void SyncFortschritt::fensterZeigen()
{
    // A hidden calendar (tray, closing) has nothing to hold back visibly.
    if (!m_aktiv || !m_hauptfenster.isVisible() || m_hauptfenster.isMinimized())
        return;
    if (!m_fenster) {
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
    m_text->setText(Text);
    m_abbrechen->setEnabled(true);
    m_fenster->show();
}

// Also reached through rejected (Esc or close). The signal is sent on each call while active: for
// example, Esc after a click on the now disabled button sends it a second time.
void SyncFortschritt::abbrechen()
{
    if (!m_aktiv)
        return;
    if (m_fenster) {
        m_text->setText(Abbruch);
        m_abbrechen->setEnabled(false);
        // Esc closed it: it stays until the run has ended.
        m_fenster->show();
    }
    Q_EMIT abbrechenAngefordert();
}

// The progress dialog is its own window, so input to it passes the filter and its cancel button
// stays usable. Input may arrive at the main window's widgets or at its QWindow, so both are
// checked.
bool SyncFortschritt::imHauptfenster(QObject* objekt) const
{
    if (auto* w = qobject_cast<QWidget*>(objekt))
        return w->window() == &m_hauptfenster;
    if (auto* fenster = qobject_cast<QWindow*>(objekt))
        return fenster == m_hauptfenster.windowHandle();
    return false;
}

bool SyncFortschritt::eventFilter(QObject* watched, QEvent* event)
{
    if (!istEingabe(event->type()) || !imHauptfenster(watched))
        return false;
    // A taken override keeps the key from being tried as a shortcut.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    return true;
}

} // namespace tirsanel
