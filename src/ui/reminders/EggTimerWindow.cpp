/*
 * Builds the egg-timer dialog and draws its hourglass picture. The dialog holds a minutes field, a
 * time-of-day field, the start/stop button, the countdown label and Ok. An event filter on both
 * fields records which one lost focus last, and modus() reports that choice. When
 * startStoppGeklickt fires, the controller reads minuten(), uhrzeit() and modus(), and it drives
 * setLaeuft and setCountdown while the timer counts. bild() paints the glass from two bulb paths,
 * with sand clipped to them and a wooden bar above and below, all scaled to the size asked for.
 */
#include "EggTimerWindow.h"

#include "storage/WindowSections.h"
#include "ui/common/TimeEdit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>

namespace tirsanel {

namespace {

QFont grosseSchrift()
{
    // Tahoma at 16 points, used for the large labels, the minutes field and the time field.
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(16);
    return f;
}

// gross defaults to true; only "oder" is created with the normal font.
QLabel* text(const QString& inhalt, bool gross = true)
{
    auto* l = new QLabel(inhalt);
    if (gross)
        l->setFont(grosseSchrift());
    return l;
}

// The rim is the top edge of r for the upper bulb and its bottom edge for the lower one, and the
// neck is the opposite edge. So one path function draws both bulbs, mirrored.
QPainterPath kolben(const QRectF& r, bool oben)
{
    // One bulb of the glass: wide at the frame, narrow at the waist.
    QPainterPath p;
    const qreal mitte = r.center().x();
    // Half-width of the waist, 8 per cent of the bulb's width: 3.23 for the 40.32-wide bulbs of
    // bild(72). Each side's second control point lies 15 per cent of the height before the neck,
    // so the curve meets the waist almost vertically.
    const qreal taille = r.width() * 0.08;
    const qreal rand = oben ? r.top() : r.bottom();
    const qreal hals = oben ? r.bottom() : r.top();
    p.moveTo(r.left(), rand);
    p.lineTo(r.right(), rand);
    p.cubicTo(r.right(), (rand + hals) / 2, mitte + taille, hals - (hals - rand) * 0.15, mitte + taille,
              hals);
    p.lineTo(mitte - taille, hals);
    p.cubicTo(mitte - taille, hals - (hals - rand) * 0.15, r.left(), (rand + hals) / 2, r.left(), rand);
    p.closeSubpath();
    return p;
}

} // namespace

QPixmap EggTimerWindow::bild(int groesse)
{
    QPixmap pixmap(groesse, groesse);
    // A transparent start, so only the painted shapes show on the tool button and the label.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = groesse;
    const QColor holz(150, 95, 45);
    const QColor sand(230, 180, 70);
    const qreal rahmen = s * 0.12;
    // Worked for groesse 72: rahmen is 8.64, and the glass spans x 15.84 to 56.16 and y 8.64 to
    // 63.36, so the two halves meet at y 36.
    const QRectF glas(s * 0.22, rahmen, s * 0.56, s - 2 * rahmen);
    const QRectF oben(glas.left(), glas.top(), glas.width(), glas.height() / 2);
    const QRectF unten(glas.left(), glas.center().y(), glas.width(), glas.height() / 2);

    // The outline width is s/40 but never under one pixel: 1.8 at 72 and 1 at 32.
    p.setPen(QPen(QColor(90, 110, 130), std::max(1.0, s / 40)));
    p.setBrush(QColor(235, 245, 255));
    p.drawPath(kolben(oben, true));
    p.drawPath(kolben(unten, false));
    // Sand: a little left above, a heap below, a thin stream between.
    p.setPen(Qt::NoPen);
    p.setBrush(sand);
    p.setClipPath(kolben(oben, true));
    // The rectangle starts 55 per cent down the upper bulb and runs past its end. Clipping to the
    // bulb's path leaves sand only in the narrowing part above the waist.
    p.drawRect(QRectF(oben.left(), oben.top() + oben.height() * 0.55, oben.width(), oben.height()));
    p.setClipPath(kolben(unten, false));
    // The ellipse's top lies 45 per cent of the lower bulb's height above its bottom, and the
    // ellipse reaches below the glass. Clipping keeps only the heap's dome inside the bulb.
    p.drawEllipse(QRectF(unten.left() + unten.width() * 0.1, unten.bottom() - unten.height() * 0.45,
                         unten.width() * 0.8, unten.height() * 0.8));
    // Clipping is turned off again so the stream, 0.02 s wide, can cross the waist between the two
    // clipped bulbs.
    p.setClipping(false);
    p.drawRect(
        QRectF(glas.center().x() - s * 0.01, glas.center().y() - s * 0.02, s * 0.02, unten.height() * 0.6));
    // The wooden frame.
    p.setBrush(holz);
    // The bars are drawn last and wider than the glass (0.12 s to 0.88 s), so they cover the
    // bulbs' flat rims. At 72 the top bar spans y 2.88 to 11.52, over the glass top at 8.64.
    p.drawRoundedRect(QRectF(s * 0.12, s * 0.04, s * 0.76, rahmen), s * 0.03, s * 0.03);
    p.drawRoundedRect(QRectF(s * 0.12, s - s * 0.04 - rahmen, s * 0.76, rahmen), s * 0.03, s * 0.03);
    return pixmap;
}

EggTimerWindow::EggTimerWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(WindowSections::EggTimer);
    setWindowTitle(QStringLiteral("Eieruhr"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("QDialog#Form10 { background: rgb(206, 231, 255); }"));
    setFixedSize(342, 172);

    m_secs = new QSpinBox;
    m_secs->setObjectName(QStringLiteral("Secs"));
    // Minutes from 1 to 10000, with 5 at first.
    m_secs->setRange(1, 10000);
    m_secs->setValue(5);
    m_secs->setAlignment(Qt::AlignCenter);
    m_secs->setFont(grosseSchrift());
    // Both fields go through eventFilter, so leaving either one sets m_modus.
    m_secs->installEventFilter(this);

    m_timeEdit = new TimeEdit;
    m_timeEdit->setObjectName(QStringLiteral("TimeEdit"));
    m_timeEdit->setTime(QTime(20, 15));
    // Typed like the editor's times: "1030" is 10:30.
    m_timeEdit->setMinutenNachZweiZiffern(true);
    m_timeEdit->setFont(grosseSchrift());
    m_timeEdit->setFixedWidth(90);
    m_timeEdit->installEventFilter(this);

    m_startStopp = new QPushButton;
    m_startStopp->setObjectName(QStringLiteral("StartStopp"));
    m_startStopp->setToolTip(startHinweis);
    m_startStopp->setDefault(true);
    connect(m_startStopp, &QPushButton::clicked, this, &EggTimerWindow::startStoppGeklickt);
    // Gives the button its stopped look, "Start" in green, before the dialog is first shown.
    setLaeuft(false);

    m_countdown = text(Eieruhr::stoppText);
    m_countdown->setObjectName(QStringLiteral("countdown"));

    auto* bildLabel = new QLabel;
    bildLabel->setObjectName(QStringLiteral("Image1"));
    bildLabel->setPixmap(bild(72));
    bildLabel->setToolTip(QStringLiteral("Ich bin die Eieruhr. Tick tack!"));

    m_ok = new QPushButton(QStringLiteral("Ok"));
    m_ok->setObjectName(QStringLiteral("dxButton2"));
    // Only the start button is the default. With autoDefault off, focus on Ok never takes Enter
    // away from Start/Stopp.
    m_ok->setAutoDefault(false);
    // accept only hides the dialog; nothing here stops a running count.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* raster = new QGridLayout(this);
    raster->setContentsMargins(10, 8, 10, 8);
    raster->addWidget(text(QStringLiteral("in")), 0, 0);
    raster->addWidget(m_secs, 0, 1);
    raster->addWidget(text(QStringLiteral("Minuten")), 0, 2);
    raster->addWidget(text(QStringLiteral("oder"), false), 1, 1, Qt::AlignCenter);
    raster->addWidget(text(QStringLiteral("um")), 2, 0);
    raster->addWidget(m_timeEdit, 2, 1);
    raster->addWidget(text(QStringLiteral("Uhr")), 2, 2);
    // The picture spans rows 0 to 2 in column 3, beside all three field rows.
    raster->addWidget(bildLabel, 0, 3, 3, 1, Qt::AlignCenter);
    auto* unten = new QHBoxLayout;
    unten->addWidget(m_startStopp);
    unten->addWidget(m_countdown, 1, Qt::AlignCenter);
    unten->addWidget(m_ok);
    // The button row spans all four columns, and the countdown takes the stretch between the two
    // buttons.
    raster->addLayout(unten, 3, 0, 1, 4);
}

int EggTimerWindow::minuten() const
{
    // The spin box value as it stands, always within 1 to 10000.
    return m_secs->value();
}

QTime EggTimerWindow::uhrzeit() const
{
    return m_timeEdit->time();
}

void EggTimerWindow::setLaeuft(bool laeuft)
{
    m_startStopp->setText(laeuft ? QStringLiteral("Stopp") : QStringLiteral("Start"));
    m_startStopp->setStyleSheet(laeuft ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
}

void EggTimerWindow::setCountdown(const QString& text)
{
    m_countdown->setText(text);
}

bool EggTimerWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a field chooses its way of counting (SecsExit, TimeEditExit).
    if (event->type() == QEvent::FocusOut) {
        // Clicking Start/Stopp takes focus from the field being typed in. Its FocusOut therefore
        // arrives before the click, and the mode already matches that field.
        if (watched == m_secs)
            m_modus = Eieruhr::Modus::Minuten;
        else if (watched == m_timeEdit)
            m_modus = Eieruhr::Modus::Uhrzeit;
    }
    // The filter only observes; every event still goes on to the base class.
    return QDialog::eventFilter(watched, event);
}

} // namespace tirsanel
