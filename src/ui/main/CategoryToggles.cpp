/*
 * Routes keyboard input to the category filters. The Ctrl+digit shortcuts and an application-wide
 * filter for the circumflex key flip flags in Sichtbarkeit. anwenden then syncs the filter bar and
 * emits umgeschaltet.
 */
#include "CategoryToggles.h"

#include "calendar/Sichtbarkeit.h"
#include "ui/common/CircumflexKey.h"
#include "ui/main/CategoryFilterBar.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

namespace tirsanel {

CategoryToggles::CategoryToggles(Sichtbarkeit& sicht, CategoryFilterBar& leiste, QObject* parent)
    : QObject(parent), m_sicht(sicht), m_leiste(leiste)
{
}

void CategoryToggles::tastenEinrichten(MainWindow& window)
{
    m_window = &window;
    // Ctrl+1 to Ctrl+9 map to categories 1 to 9, and Ctrl+0 maps to 10.
    const int ziffern[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                           Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
    for (int i = 0; i < 10; ++i) {
        auto* s = new QShortcut(QKeySequence(Qt::CTRL | ziffern[i]), &window);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, i] { kategorieUmschalten(i + 1); });
    }
}

void CategoryToggles::zirkumflexEinrichten()
{
    // The filter is installed on the whole application, so it sees key presses before the focused
    // widget does.
    qApp->installEventFilter(this);
}

bool CategoryToggles::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* taste = static_cast<QKeyEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Only key presses aimed at a widget inside the main window are taken; everything else passes
    // on.
    if (!m_window || !w || w->window() != m_window || !CircumflexKey::matches(*taste))
        return false;
    // Also in the to-do note: the key switches and is never typed there.
    if (taste->modifiers() & Qt::ControlModifier)
        kategorieUmschalten(0);
    else
        alleFilterUmschalten();
    taste->accept();
    return true;
}

void CategoryToggles::kategorieUmschalten(int k)
{
    // When Sichtbarkeit has no switch for k, k counts as a further category. With two further
    // categories, Ctrl+7 gives 7 - 5 = 2, which is not below 2, so nothing changes and nothing is
    // emitted.
    if (bool* schalter = m_sicht.farbSchalter(k))
        *schalter = !*schalter;
    else if (k - 5 < m_sicht.weitere().size())
        m_sicht.setWeitere(k, !m_sicht.KatAktiviert(k));
    else
        return;
    anwenden();
}

void CategoryToggles::alleFilterUmschalten()
{
    Sichtbarkeit& s = m_sicht;
    // If every switch is off, all turn on; otherwise all turn off. For example, with only ShowR
    // on, every filter goes off.
    const bool alleAus =
        !s.ShowR && !s.ShowG && !s.ShowB && !s.ShowY && !s.ShowN && !s.ShowST && !s.ShowJ && !s.ShowM;
    s.ShowR = s.ShowG = s.ShowB = s.ShowY = s.ShowN = s.ShowST = s.ShowJ = s.ShowM = alleAus;
    s.alleWeiterenSetzen(alleAus);
    anwenden();
}

void CategoryToggles::anwenden()
{
    // The bar is synced before the signal, so receivers see buttons that already match.
    m_leiste.zustandUebernehmen();
    Q_EMIT umgeschaltet();
}

} // namespace tirsanel
