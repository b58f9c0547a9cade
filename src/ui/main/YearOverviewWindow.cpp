/*
 * Shows twelve month columns of day cells drawn by a TagZeichner in the year design, under a
 * header of month names and short years, plus a magnifier label with five days in the main design
 * while a mouse button is held. m_startMonat sets the first column and m_fokusTag the keyboard's
 * day, which setStartMonat and setFokusTag keep within the shown months. All geometry is worked
 * out in design pixels at the window size divided by m_faktor; painting scales the painter up and
 * aufBildschirm scales rectangles back to window pixels. Enter or a double click emits
 * tagAnspringen for the main calendar and closes the window.
 */
#include "YearOverviewWindow.h"

#include "calendar/Kalender.h"
#include "platform/Clock.h"
#include "storage/SettingsStore.h"
#include "storage/WindowSections.h"
#include "ui/accessibility/FocusFrame.h"
#include "ui/accessibility/YearOverviewAccessible.h"
#include "ui/common/TextGroesse.h"
#include "view/DesignVerwaltung.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tirsanel {

namespace ju = jahresuebersicht;

namespace {

const QColor kKopf(116, 159, 224);
const QColor kAktuellerMonat(241, 188, 116);
const QColor kHeute(251, 104, 68);
const QColor kHimmelblau(166, 202, 240);
// The arrow buttons at the ends of the header, in the design's pixels.
constexpr int kKnopfBreite = 17;
constexpr int kKnopfHoehe = 30;

// Both painters get the same categories, visibility and palette but their own design; getTag keeps
// a reference to kalender, so the calendar must outlive the window.
ZeichenKontext kontext(Kalender& kalender, const GesamtDesign& design, const DesignVerwaltung& designs,
                       const Kategorien& kategorien, const Sichtbarkeit& sicht)
{
    ZeichenKontext k;
    k.design = &design;
    k.palette = &designs.hintergrundpalette();
    k.kategorien = &kategorien;
    k.sicht = &sicht;
    k.getTag = [&kalender](qint64 d) { return kalender.tage().GetTag(static_cast<DateValue>(d)); };
    return k;
}

qint64 tagNummer(const QDate& d)
{
    return static_cast<qint64>(toDateValue(d));
}

} // namespace

YearOverviewWindow::YearOverviewWindow(Kalender& kalender, DesignVerwaltung& designs,
                                       const Kategorien& kategorien, const Sichtbarkeit& sicht,
                                       QWidget* parent)
    : QWidget(parent, Qt::Window), m_kalender(kalender), m_designs(designs), m_sicht(sicht),
      m_zellen(kontext(kalender, designs.jahresDesign(), designs, kategorien, sicht)),
      m_lupenZeichner(kontext(kalender, designs.hauptDesign(), designs, kategorien, sicht))
{
    setObjectName(WindowSections::YearOverview);
    setWindowTitle(titel);
    resize(1584, 962);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_zurueck = new QPushButton(QStringLiteral("<"), this);
    m_zurueck->setObjectName(QStringLiteral("Button1"));
    m_zurueck->setFocusPolicy(Qt::NoFocus);
    m_zurueck->setAccessibleName(QStringLiteral("Einen Monat zurück (Pfeil links)"));
    m_vor = new QPushButton(QStringLiteral(">"), this);
    m_vor->setObjectName(QStringLiteral("Button2"));
    m_vor->setFocusPolicy(Qt::NoFocus);
    m_vor->setAccessibleName(QStringLiteral("Einen Monat vor (Pfeil rechts)"));
    connect(m_zurueck, &QPushButton::clicked, this, [this] { monateVerschieben(-1); });
    connect(m_vor, &QPushButton::clicked, this, [this] { monateVerschieben(1); });

    m_lupe = new QLabel(this);
    m_lupe->setObjectName(QStringLiteral("Image1"));
    m_lupe->hide();
    m_lupe->setAttribute(Qt::WA_TransparentForMouseEvents);

    // It runs after both buttons exist, because it places them through knoepfeAnordnen.
    textFaktorAnwenden();
    // With large text the cells need more room for the same days: the window starts larger,
    // as far as the screen allows.
    if (m_faktor != 1.0) {
        // Example: factor 1.5 makes 2376 × 1443, cut to the screen's available size.
        QSize gross = size() * m_faktor;
        if (const QScreen* bildschirm = screen())
            gross = gross.boundedTo(bildschirm->availableGeometry().size());
        resize(gross);
    }
    startMonatZuruecksetzen();
}

void YearOverviewWindow::textFaktorAnwenden()
{
    // This is read again on every application font change (see event()), so the font, the minimum
    // size and the buttons follow the desktop's text size.
    m_faktor = textgroesse::faktor();
    QFont schrift(QStringLiteral("Tahoma"));
    schrift.setPointSizeF(8 * m_faktor);
    setFont(schrift);
    // A few days of every month stay readable; no larger than a small screen allows.
    setMinimumSize(std::min(qRound(640 * m_faktor), 1280), std::min(qRound(400 * m_faktor), 720));
    knoepfeAnordnen();
    update();
}

bool YearOverviewWindow::event(QEvent* e)
{
    if (e->type() == QEvent::ApplicationFontChange)
        textFaktorAnwenden();
    return QWidget::event(e);
}

QSize YearOverviewWindow::designGroesse() const
{
    if (m_faktor == 1.0)
        return size();
    // Example: a window of 1584 × 962 at factor 1.5 is laid out as 1056 × 641.
    return QSize(static_cast<int>(width() / m_faktor), static_cast<int>(height() / m_faktor));
}

QRect YearOverviewWindow::aufBildschirm(const QRect& design) const
{
    if (m_faktor == 1.0 || design.isNull())
        return design;
    const auto s = [this](int v) { return static_cast<int>(std::lround(v * m_faktor)); };
    // The far edges are scaled on their own and then stepped back by one, so neighbouring cells
    // still meet after rounding. Example at 1.5: x 10, width 20 gives left 15 and right lround(45)
    // − 1 = 44, and the next cell starts at 45.
    return QRect(QPoint(s(design.left()), s(design.top())),
                 QPoint(s(design.left() + design.width()) - 1, s(design.top() + design.height()) - 1));
}

void YearOverviewWindow::knoepfeAnordnen()
{
    // Example at factor 1.5: the buttons become lround(25.5) = 26 wide and 45 high.
    const int b = static_cast<int>(std::lround(kKnopfBreite * m_faktor));
    const int h = static_cast<int>(std::lround(kKnopfHoehe * m_faktor));
    m_zurueck->setGeometry(0, 0, b, h);
    m_vor->setGeometry(width() - b, 0, b, h);
}

void YearOverviewWindow::setStartMonat(int monat)
{
    m_startMonat = monat;
    // The focus day is clamped again so that it stays within the new months; without one yet, it
    // starts at today.
    setFokusTag(m_fokusTag.isValid() ? m_fokusTag : Clock::instance().currentDate());
    update();
}

void YearOverviewWindow::setFokusTag(const QDate& tag)
{
    const QDate erster = ju::ersterGezeigterTag(m_startMonat);
    const QDate letzter = ju::letzterGezeigterTag(m_startMonat);
    const QDate neu = tag < erster ? erster : (tag > letzter ? letzter : tag);
    // An unchanged focus day causes neither a repaint nor an accessibility notice.
    if (neu == m_fokusTag)
        return;
    m_fokusTag = neu;
    update();
    YearOverviewAccessible::fokusMelden(this);
}

QRect YearOverviewWindow::tagesRect(const QDate& tag) const
{
    if (!tag.isValid() || tag < ju::ersterGezeigterTag(m_startMonat) ||
        tag > ju::letzterGezeigterTag(m_startMonat))
        return {};
    const QRect z = ju::zelle(tag, m_startMonat, ju::raster(designGroesse()));
    // Width and height are taken as right − left and bottom − top, as when the cells are drawn, so
    // the frame matches the painted cell.
    return aufBildschirm(QRect(z.left(), z.top(), z.right() - z.left(), z.bottom() - z.top()));
}

void YearOverviewWindow::startMonatZuruecksetzen()
{
    setStartMonat(ju::startMonatFuer(Clock::instance().currentDate()));
}

void YearOverviewWindow::monateVerschieben(int schritt)
{
    setStartMonat(m_startMonat + schritt);
}

void YearOverviewWindow::einstellungenLaden(const SettingsStore& settings, const QString& fenster)
{
    const int gespeichert = settings.intValue(fenster, QStringLiteral("BtnJUe.Tag"), 0);
    // A missing key reads as 0, and any value of 0 or less keeps the current start month.
    if (gespeichert > 0)
        setStartMonat(gespeichert);
}

void YearOverviewWindow::einstellungenSpeichern(SettingsStore& settings, const QString& fenster) const
{
    settings.setInt(fenster, QStringLiteral("BtnJUe.Tag"), m_startMonat);
}

void YearOverviewWindow::setZeichenOptionen(const ZeichenOptionen& optionen)
{
    // Both painters get the options, so the cells and the magnified strip draw alike.
    m_zellen.kontext().optionen = optionen;
    m_lupenZeichner.kontext().optionen = optionen;
    update();
}

void YearOverviewWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's arrow buttons take no focus: the keys go to the days, from the start.
    setFocus(Qt::ActiveWindowFocusReason);
}

void YearOverviewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    knoepfeAnordnen();
}

void YearOverviewWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    zeichnen(p);
    if (hasFocus())
        FocusFrame::paint(p, tagesRect(m_fokusTag));
}

void YearOverviewWindow::zeichnen(QPainter& p)
{
    // At factor 1 nothing is scaled, and design pixels are window pixels.
    if (m_faktor == 1.0) {
        zeichnenImDesign(p, size());
        return;
    }
    p.save();
    p.scale(m_faktor, m_faktor);
    zeichnenImDesign(p, designGroesse());
    p.restore();
}

void YearOverviewWindow::zeichnenImDesign(QPainter& p, const QSize& groesse)
{
    const QDate heute = Clock::instance().currentDate();
    const qint64 heuteNr = tagNummer(heute);
    // Set on every paint, so a design changed in DesignVerwaltung shows at the next repaint.
    m_zellen.kontext().design = &m_designs.jahresDesign();
    m_zellen.kontext().heute = heuteNr;

    p.fillRect(QRect(QPoint(0, 0), groesse), QColor(192, 192, 192));
    p.fillRect(QRect(0, 0, groesse.width(), ju::kKopfHoehe), kKopf);
    const ju::Raster r = ju::raster(groesse);

    QFont kopf = kopfSchrift(r);
    // One header column per month, each r.W wide; the first and last columns keep 15 extra pixels
    // free for the arrow buttons.
    for (int i = 0; i < 12; ++i) {
        const QDate erster = ju::ersterTag(m_startMonat + i);
        if (erster.year() == heute.year() && erster.month() == heute.month())
            p.fillRect(QRect(i * r.W, 0, r.W, ju::kKopfHoehe), kAktuellerMonat);
        p.setPen(Qt::white);
        kopf.setBold(true);
        p.setFont(kopf);
        const int oben = 6 + p.fontMetrics().ascent();
        p.drawText(i * r.W + 5 + (i == 0 ? 15 : 0), oben, ju::monatsname(erster.month()));
        kopf.setBold(false);
        p.setFont(kopf);
        const QString jahr = ju::jahrKurz(erster.year());
        const int rechts = (i + 1) * r.W - 3 - (i == 11 ? 15 : 0);
        p.drawText(rechts - p.fontMetrics().horizontalAdvance(jahr), oben, jahr);
        // A 2 px sky-blue stripe marks the left edge of each column.
        p.fillRect(QRect(i * r.W, 0, 2, ju::kKopfHoehe), kHimmelblau);
    }

    const QDate letzter = ju::letzterGezeigterTag(m_startMonat);
    for (QDate d = ju::ersterGezeigterTag(m_startMonat); d <= letzter; d = d.addDays(1)) {
        const QRect z = ju::zelle(d, m_startMonat, r);
        ZeilenZustand zustand;
        zustand.monatsUeberschrift = false;
        m_zellen.CDrawItem(p, QRect(z.left(), z.top(), z.right() - z.left(), z.bottom() - z.top()),
                           tagNummer(d), zustand);
        // A black bar at the right of 31 December marks where one year ends and the next begins.
        if (d.month() == 12 && d.day() == 31)
            p.fillRect(QRect(z.right() - 1, z.top() - 1, 2, z.bottom() - z.top() + 2), Qt::black);
        // Today gets a 2 px frame with sharp corners, drawn over its cell.
        if (d == heute) {
            QPen stift(kHeute, 2);
            stift.setJoinStyle(Qt::MiterJoin);
            p.setPen(stift);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(QPoint(z.left(), z.top()), QPoint(z.right() - 1, z.bottom() - 2)));
        }
    }
}

// The headers' size follows the cells, but never so far that a long month name runs into
// the year beside it (also where the arrow buttons take room).
QFont YearOverviewWindow::kopfSchrift(const ju::Raster& r) const
{
    QFont fett(QStringLiteral("Arial"));
    QFont normal(QStringLiteral("Arial"));
    fett.setBold(true);
    // The room for a name and its year: the column less the 5 and 3 px insets, the 15 px kept for
    // a button and the gap between the two.
    const int platz = r.W - 5 - 3 - 15 - kKopfAbstand;
    int punkte = r.H / 6 + 10;
    // Starting at r.H / 6 + 10 (14 pt for r.H = 24), the size shrinks until the widest bold month
    // name plus a year fits and the line fits the header less 6 px; once it reaches 6 pt, that
    // size is used without a further check.
    for (; punkte > 6; --punkte) {
        fett.setPointSize(punkte);
        normal.setPointSize(punkte);
        const QFontMetrics fm(fett);
        int breitester = 0;
        for (int m = 1; m <= 12; ++m)
            breitester = std::max(breitester, fm.horizontalAdvance(ju::monatsname(m)));
        const int jahr = QFontMetrics(normal).horizontalAdvance(ju::jahrKurz(2000));
        if (breitester + jahr <= platz && fm.height() <= ju::kKopfHoehe - 6)
            break;
    }
    normal.setPointSize(punkte);
    // Only the regular font is returned; zeichnenImDesign switches bold on and off for the names.
    return normal;
}

int YearOverviewWindow::lupenHoehe(qint64 tag) const
{
    // A day's row height in the main design, so the strip's rows match the main calendar.
    return GetTagHoehe(tag, m_lupenZeichner.kontext().getTag, m_designs.hauptDesign(), m_sicht);
}

void YearOverviewWindow::lupeZeichnen(qint64 tag)
{
    // The 4 is a 2 px margin above and below the five rows.
    int hoehe = 4;
    for (qint64 d = tag - 2; d <= tag + 2; ++d)
        hoehe += lupenHoehe(d);
    const QSize design(ju::kLupenBreite, hoehe);
    // The pixmap has the window's pixel size, while the scaled painter lets the rows be drawn in
    // design pixels.
    QPixmap bild(m_faktor == 1.0 ? design : design * m_faktor);
    bild.fill(Qt::white);
    QPainter p(&bild);
    p.scale(m_faktor, m_faktor);
    m_lupenZeichner.kontext().design = &m_designs.hauptDesign();
    m_lupenZeichner.kontext().heute = tagNummer(Clock::instance().currentDate());
    int y = 2;
    for (qint64 d = tag - 2; d <= tag + 2; ++d) {
        const int h = lupenHoehe(d);
        ZeilenZustand zustand;
        zustand.ausgewaehlt = d == tag;
        zustand.monatsUeberschrift = false;
        m_lupenZeichner.CDrawItem(p, QRect(2, y, design.width() - 4, h), d, zustand);
        y += h;
    }
    QPen rahmen(kHeute, 5);
    p.setPen(rahmen);
    p.setBrush(Qt::NoBrush);
    // A 5 px frame in the colour for today is drawn around the whole strip.
    p.drawRect(QRect(QPoint(0, 0), design).adjusted(2, 2, -3, -3));
    p.end();
    m_lupe->setPixmap(bild);
    m_lupe->resize(bild.size());
}

void YearOverviewWindow::punktVerarbeiten(const QPoint& bildschirmPos)
{
    // Worked out in the design's pixels; the strip is placed on screen at the end.
    const QPoint pos = m_faktor == 1.0 ? bildschirmPos
                                       : QPoint(static_cast<int>(bildschirmPos.x() / m_faktor),
                                                static_cast<int>(bildschirmPos.y() / m_faktor));
    const auto aufSchirm = [this](int v) { return static_cast<int>(std::lround(v * m_faktor)); };
    const ju::Raster r = ju::raster(designGroesse());
    const ju::Zeiger z = ju::zeigerAuf(pos, m_startMonat, r);
    // Outside the day grid, the strip keeps its last picture and place.
    if (!z.imRaster)
        return;
    const int links = ju::lupeLinks(z.spalte, r);
    if (!z.tag.isValid())
        return;
    const qint64 tag = tagNummer(z.tag);
    // ueber is how far the pointed spot lies below the strip's first row: two whole days plus the
    // pointed fraction of its own day. Example at factor 1: heights 20, 20 and 30 with anteil 0.5
    // give 55, so at y 300 a newly drawn strip starts at 300 − 55 − 2 = 243, the 2 being its top
    // margin.
    const int ueber =
        lupenHoehe(tag - 2) + lupenHoehe(tag - 1) + static_cast<int>(std::trunc(z.anteil * lupenHoehe(tag)));
    // The same day as last time, with a picture already: the strip is only moved, and kept within
    // the window's height.
    if (tag == m_zoomTag && !m_lupe->pixmap().isNull()) {
        int oben = aufSchirm(pos.y() - ueber);
        oben = std::min(oben, height() - m_lupe->height());
        oben = std::max(oben, 0);
        m_lupe->move(aufSchirm(links), oben);
        return;
    }
    // A new day: the strip is drawn again before it is placed.
    m_zoomTag = tag;
    lupeZeichnen(tag);
    m_lupe->move(aufSchirm(links), aufSchirm(pos.y() - ueber - 2));
}

void YearOverviewWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (e->key() == Qt::Key_F5) {
        startMonatZuruecksetzen();
        return;
    }
    // monatsSchritt gives 0 for keys that do not shift the months, so those go on to the day keys
    // below.
    const int schritt = ju::monatsSchritt(e->key());
    if (schritt != 0) {
        monateVerschieben(schritt);
        return;
    }
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        setFokusTag(m_fokusTag.addDays(e->key() == Qt::Key_Up ? -1 : 1));
        return;
    }
    // The day is handed to the main calendar first, and only then is the window closed.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_fokusTag.isValid()) {
        Q_EMIT tagAnspringen(tagNummer(m_fokusTag));
        close();
        return;
    }
    // Any other key goes to QWidget.
    QWidget::keyPressEvent(e);
}

void YearOverviewWindow::wheelEvent(QWheelEvent* e)
{
    // Only the sign counts: each wheel event moves one month, and scrolling up goes back.
    const int stufen = e->angleDelta().y();
    if (stufen > 0)
        monateVerschieben(-1);
    else if (stufen < 0)
        monateVerschieben(1);
    e->accept();
}

void YearOverviewWindow::mousePressEvent(QMouseEvent* e)
{
    m_lupe->show();
    // Raised so that it covers the arrow buttons too.
    m_lupe->raise();
    punktVerarbeiten(e->position().toPoint());
}

void YearOverviewWindow::mouseMoveEvent(QMouseEvent* e)
{
    // Moves without a held button are ignored, so the strip follows only while dragging.
    if (e->buttons() != Qt::NoButton)
        punktVerarbeiten(e->position().toPoint());
}

void YearOverviewWindow::mouseReleaseEvent(QMouseEvent*)
{
    m_lupe->hide();
}

void YearOverviewWindow::mouseDoubleClickEvent(QMouseEvent*)
{
    // When no day has been magnified yet, the window only closes.
    if (m_zoomTag != 0)
        Q_EMIT tagAnspringen(m_zoomTag);
    close();
}

} // namespace tirsanel
