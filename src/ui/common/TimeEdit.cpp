#include "TimeEdit.h"

#include <QKeyEvent>

namespace tirsanel {

namespace {
// The blank QLineEdit keeps left of its text.
constexpr int kTextRand = 2;
} // namespace

TimeEdit::TimeEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    anzeigen();
}

void TimeEdit::setTime(const QTime& time)
{
    const QTime t = time.isValid() ? time : QTime(0, 0);
    const bool anders = t.hour() != m_stunden || t.minute() != m_minuten;
    m_stunden = t.hour();
    m_minuten = t.minute();
    m_getippt = 0;
    anzeigen();
    if (anders)
        Q_EMIT timeChanged(this->time());
}

void TimeEdit::setFeld(int feld)
{
    feld = feld <= 0 ? 0 : 1;
    // Staying in the field keeps what was typed there, so "3", Right, "0" still gives 30.
    if (feld != m_feld)
        m_getippt = 0;
    m_feld = feld;
    anzeigen();
}

void TimeEdit::anzeigen()
{
    setText(QStringLiteral("%1:%2")
                .arg(m_stunden, 2, 10, QLatin1Char('0'))
                .arg(m_minuten, 2, 10, QLatin1Char('0')));
    setSelection(m_feld == 0 ? 0 : 3, 2);
}

void TimeEdit::ziffer(int z)
{
    int& wert = m_feld == 0 ? m_stunden : m_minuten;
    const int hoechstens = m_feld == 0 ? 23 : 59;
    // A second digit joins the first when the two make a valid value; otherwise the
    // field starts again with the new digit.
    if (m_getippt == 1 && wert * 10 + z <= hoechstens) {
        wert = wert * 10 + z;
        m_getippt = 2;
    } else {
        wert = z;
        m_getippt = 1;
    }
    // An hour that cannot take a second digit is complete: "930" means 09:30.
    const bool stundenFertig = (m_getippt == 1 && z > 2) || (m_getippt == 2 && m_minutenNachZweiZiffern);
    if (m_feld == 0 && stundenFertig) {
        m_feld = 1;
        m_getippt = 0;
    }
    anzeigen();
    Q_EMIT timeChanged(time());
}

void TimeEdit::schritt(int um)
{
    if (m_feld == 0)
        m_stunden = (m_stunden + um + 24) % 24;
    else
        m_minuten = (m_minuten + um + 60) % 60;
    m_getippt = 0;
    anzeigen();
    Q_EMIT timeChanged(time());
}

void TimeEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
        setFeld(1);
        return;
    case Qt::Key_Left:
        setFeld(0);
        return;
    case Qt::Key_Up:
        schritt(1);
        return;
    case Qt::Key_Down:
        schritt(-1);
        return;
    case Qt::Key_Home:
        setFeld(0);
        return;
    case Qt::Key_End:
        setFeld(1);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (m_feld == 0)
            m_stunden = 0;
        else
            m_minuten = 0;
        m_getippt = 0;
        anzeigen();
        Q_EMIT timeChanged(time());
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = text.at(0);
        if (c.isDigit() && c.unicode() < 128) {
            ziffer(c.digitValue());
            return;
        }
        if (c == u':' || c == u'.' || c == u',') {
            setFeld(1);
            return;
        }
        if (c.isPrint())
            return; // nothing else belongs into a time
    }
    // Tab, Enter, Esc and shortcuts go on to the dialog.
    event->ignore();
}

void TimeEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_feld = 0;
    m_getippt = 0;
    anzeigen();
}

bool TimeEdit::inDenMinuten(const QPoint& pos)
{
    // The field may be wider than its text; its free right part starts a new time, and a
    // time is typed from the hours.
    const int textEnde =
        contentsRect().left() + textMargins().left() + kTextRand + fontMetrics().horizontalAdvance(text());
    if (pos.x() > textEnde)
        return false;
    return cursorPositionAt(pos) >= 3;
}

void TimeEdit::mousePressEvent(QMouseEvent* event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    setFeld(inDenMinuten(event->position().toPoint()) ? 1 : 0);
}

void TimeEdit::mouseMoveEvent(QMouseEvent*) {}

void TimeEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

} // namespace tirsanel
