/*
 * Draws and drives the vertical month strip beside a day list. The strip follows the list: a day
 * click marks that day's month, and each repaint of the list's visible range repaints the strip.
 * In the other direction, a left click, Enter or Space, or a month menu item makes the list jump
 * to a date. Two months are kept apart: m_monat, the marked month drawn highlighted, and
 * m_fokusMonat, where the keyboard frame stands; focusing the strip copies the first into the
 * second.
 */
#include "MonthStrip.h"

#include "DayList.h"
#include "calendar/NavigationLogik.h"
#include "platform/GermanFormats.h"
#include "ui/accessibility/FocusFrame.h"
#include "ui/accessibility/MonthStripAccessible.h"
#include "ui/common/TextGroesse.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tirsanel {

namespace {
const QColor kHintergrund(231, 231, 237);
const QColor kMarkiert(116, 159, 224);
const QColor kBereich(23, 104, 221);
} // namespace

MonthStrip::MonthStrip(DayList& liste, QWidget* parent) : QWidget(parent), m_liste(liste)
{
    setObjectName(QStringLiteral("QuickMonate"));
    breiteAnpassen();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tab reaches the strip, a click does not take the focus from the day list.
    setFocusPolicy(Qt::TabFocus);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("MonatePopup"));

    // setMarkierterMonat always repaints, but announces the month to accessibility only when it
    // changed.
    connect(&m_liste, &DayList::tagGeklickt, this,
            [this](const QDate& tag) { setMarkierterMonat(tag.month()); });
    // Repaints so that the blue range bar follows the list's scroll position.
    connect(&m_liste, &DayList::sichtbarerBereichGezeichnet, this, qOverload<>(&QWidget::update));
}

// The month names stand on their side: the strip is as wide as a line of its text, so
// that the desktop's large text does not cut them off; never narrower than the design.
void MonthStrip::breiteAnpassen()
{
    // E.g. a font line height of 20 gives 22 whenever that exceeds the scaled design width.
    const int breite = std::max(textgroesse::skaliert(kBreite), fontMetrics().height() + 2);
    setFixedWidth(breite);
}

bool MonthStrip::event(QEvent* event)
{
    // The base handler runs first, so the new font is in place before the width is measured.
    const bool erledigt = QWidget::event(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        breiteAnpassen();
    return erledigt;
}

void MonthStrip::setMarkierterMonat(int monat)
{
    // Out-of-range months are ignored and the marked month stays as it was.
    if (monat < 1 || monat > 12)
        return;
    const bool neu = monat != m_monat;
    m_monat = monat;
    update();
    if (neu)
        MonthStripAccessible::monatMelden(this);
}

void MonthStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawQuickMonate(p);
    // Over the bar of the days on screen, which runs along the edges.
    const int a = height() / 12;
    if (hasFocus())
        FocusFrame::paint(p, QRect(0, (m_fokusMonat - 1) * a, width(), a + 1));
}

void MonthStrip::drawQuickMonate(QPainter& p) const
{
    const int w = width();
    const int h = height();
    const int a = h / 12;
    p.fillRect(rect(), kHintergrund);
    QFont schrift = font();
    for (int i = 1; i <= 12; ++i) {
        const bool markiert = i == m_monat;
        if (markiert)
            p.fillRect(QRect(0, (i - 1) * a, w, a), kMarkiert);
        schrift.setBold(markiert);
        p.setFont(schrift);
        p.setPen(markiert ? Qt::white : Qt::black);
        p.save();
        // Rotated by -90 degrees, the text runs bottom to top; its origin sits 3 pixels above the
        // cell's lower edge, and the ascent offset moves the glyphs into the strip's width.
        p.translate(1, i * a - 3);
        p.rotate(-90);
        p.drawText(0, p.fontMetrics().ascent(), german::shortMonthName(i));
        p.restore();
    }
    p.setPen(QColor(192, 192, 192));
    for (int i = 0; i <= 12; ++i)
        p.drawLine(1, i * a, w - 1, i * a);

    // With no rows there is no range to show, so only the months are drawn.
    if (m_liste.rowCount() <= 0)
        return;
    const QDate von = m_liste.dateOfRow(m_liste.topRow());
    // The last row is estimated from the mean row height, not measured.
    const QDate bis = m_liste.dateOfRow(m_liste.geschaetzteLetzteZeile());
    const int y1 = monatsleistePosition(von, h);
    const int y2 = monatsleistePosition(bis, h);
    p.setPen(kBereich);
    // Within one year the range is a bar from y1 to y2, two pixels thick on each edge. Across a
    // year boundary it is one pixel wide and runs from the top down to the smaller position and
    // from the larger one to the bottom, so it wraps around the strip.
    if (von.year() == bis.year()) {
        for (int x : {0, 1, w - 2, w - 1})
            p.drawLine(x, y1, x, y2);
    } else {
        const int klein = std::min(y1, y2);
        const int gross = std::max(y1, y2);
        for (int x : {0, w - 1}) {
            p.drawLine(x, 0, x, klein);
            p.drawLine(x, gross, x, h);
        }
    }
}

void MonthStrip::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // The right button opens the menu at the pointer and leaves the marked month alone.
    if (e->button() == Qt::RightButton) {
        m_popup->popup(e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    monatAnspringen(monatsleisteMonat(pos.y(), height()));
}

void MonthStrip::monatAnspringen(int monat)
{
    setMarkierterMonat(monat);
    // The focus frame follows the jump, so keyboard and mouse agree afterwards.
    m_fokusMonat = m_monat;
    // The year comes from the current row, or from the top row when none is current; e.g. month 3
    // jumps to the 1st of March of that row's year.
    const int row = m_liste.currentRow() >= 0 ? m_liste.currentRow() : m_liste.topRow();
    const int jahr = m_liste.dateOfRow(row).year();
    m_liste.JumpToDate(QDate(jahr, monat, 1), Sprungart::Monatsleiste);
}

void MonthStrip::setFokusMonat(int monat)
{
    // Clamped, so Up on January or Down on December changes nothing and announces nothing.
    monat = std::clamp(monat, 1, 12);
    if (monat == m_fokusMonat)
        return;
    m_fokusMonat = monat;
    update();
    MonthStripAccessible::fokusMelden(this);
}

void MonthStrip::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        setFokusMonat(m_fokusMonat - 1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        setFokusMonat(m_fokusMonat + 1);
        break;
    case Qt::Key_Home:
        setFokusMonat(1);
        break;
    case Qt::Key_End:
        setFokusMonat(12);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The jump hands the focus to the day list, on the 1st of the month.
        monatAnspringen(m_fokusMonat);
        break;
    case Qt::Key_Menu:
        // Opens at the strip's right edge, level with the top of the focused month's cell.
        m_popup->popup(mapToGlobal(QPoint(width(), (m_fokusMonat - 1) * (height() / 12))));
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void MonthStrip::focusInEvent(QFocusEvent* e)
{
    // The frame starts on the marked month, the one the list shows.
    m_fokusMonat = m_monat;
    QWidget::focusInEvent(e);
    update();
}

void MonthStrip::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}

void MonthStrip::setPopupMonths()
{
    // Rebuilt from scratch, so a repeated call does not duplicate items.
    m_popup->clear();
    for (const MonatsMenuePunkt& punkt :
         monatsMenue(m_liste.bereich().Startdatum, m_liste.bereich().Halbbreite)) {
        QAction* a = m_popup->addAction(punkt.text);
        a->setData(punkt.tag);
        // The current month's item is checked, bold and the menu's default.
        if (punkt.aktuell) {
            a->setCheckable(true);
            a->setChecked(true);
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
            m_popup->setDefaultAction(a);
        }
        // The day is captured by value, so each item jumps to its own date.
        const qint64 tag = punkt.tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            // The signal goes first, so the calendar page is in front before the list jumps.
            Q_EMIT kalenderSeiteAnfordern();
            m_liste.JumpToDate(tag, Sprungart::Monatsmenue);
        });
    }
}

} // namespace tirsanel
