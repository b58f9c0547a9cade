/*
 * Drops an Esc, Enter or Return press that a popup such as a drop-down list already took at
 * ShortcutOverride, so the window below the closed list does not act on it. einrichten puts one
 * filter on the application and keeps it in the static slot of instanz. eventFilter marks key and
 * timestamp at the override and swallows only the matching press, once no popup is active;
 * gehoertKlappListe reads the same mark.
 */
#include "KlappListenTasten.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tirsanel {

namespace {

bool listenTaste(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool inKlappListe(QObject* o)
{
    auto* w = qobject_cast<QWidget*>(o);
    return w && w->window()->windowType() == Qt::Popup;
}

} // namespace

KlappListenTasten*& KlappListenTasten::instanz()
{
    static KlappListenTasten* filter = nullptr;
    return filter;
}

void KlappListenTasten::einrichten()
{
    KlappListenTasten*& filter = instanz();
    if (filter || !qApp)
        return;
    filter = new KlappListenTasten(qApp);
    qApp->installEventFilter(filter);
}

bool KlappListenTasten::gehoertKlappListe(int key)
{
    const KlappListenTasten* filter = instanz();
    // False until einrichten has run.
    return filter && filter->m_offen && filter->m_taste == key;
}

bool KlappListenTasten::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* taste = static_cast<QKeyEvent*>(event);
    if (!listenTaste(taste->key()))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        if (inKlappListe(watched) && QApplication::activePopupWidget()) {
            m_taste = taste->key();
            m_zeit = taste->timestamp();
            m_offen = true;
        } else if (taste->timestamp() != m_zeit) {
            m_offen = false; // a new key, not meant for a list
        }
        return false;
    }
    if (!m_offen || taste->key() != m_taste || taste->timestamp() != m_zeit)
        return false;
    // The list is still open: the press is its own.
    if (QApplication::activePopupWidget())
        return false;
    // Cleared so that only this one press is dropped.
    m_offen = false;
    return true;
}

} // namespace tirsanel
