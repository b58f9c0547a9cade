/*
 * Builds a frameless modal Info dialog showing the version, a payment explanation, small pictures
 * drawn in code and links to the web pages of a given host. Every link label and both picture
 * buttons end in linkOeffnen, which builds the URL from m_host at click time. setHost therefore
 * changes where they all lead, and it also rewrites the two labels that show a URL. zeigen opens
 * the dialog until the user closes it, while zeigenMitTimer also starts a single-shot timer that
 * closes it. schliessen is the common exit: it stops the timer and accepts. The dialog paints its
 * own background and border.
 */
#include "AboutWindow.h"

#include "platform/WebLinks.h"
#include "storage/WindowSections.h"
#include "ui/common/TextGroesse.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

// A Tahoma style of `pixel` designed pixels, grown with large text.
QString stil(int pixel, const QString& rest)
{
    // For example, stil(12, "color: black;") gives "font-family: Tahoma; font-size: Npx; color:
    // black;", with N the value textgroesse::skaliert returns for 12.
    return QStringLiteral("font-family: Tahoma; font-size: %1px; %2")
        .arg(textgroesse::skaliert(pixel))
        .arg(rest);
}

QLabel* zeile(const QString& text, const QString& stil, const QString& hinweis = {})
{
    // Created without a parent; adding it to the dialog's layouts later reparents it to the
    // dialog, which then owns it.
    auto* l = new QLabel(text);
    l->setStyleSheet(stil);
    l->setWordWrap(true);
    l->setToolTip(hinweis);
    return l;
}

QLabel* verweis(const QString& ziel, const QString& text, int pixel, const QString& hinweis)
{
    // The href holds only a key such as "start" or "info", not a URL; linkOeffnen turns the key
    // into an address. The shown text is HTML-escaped, so characters such as "&" or "<" in a URL
    // display literally.
    auto* l = new QLabel(QStringLiteral("<a href=\"") + ziel +
                         QStringLiteral("\" style=\"color:#535353; text-decoration: underline;\">") +
                         text.toHtmlEscaped() + QStringLiteral("</a>"));
    // The key doubles as the object name, so several labels share "start" until the constructor
    // renames the two that setHost must find.
    l->setObjectName(ziel);
    l->setStyleSheet(stil(pixel, QString()));
    l->setCursor(Qt::PointingHandCursor);
    l->setToolTip(hinweis);
    // Links react to the mouse only, and the text itself cannot be selected.
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return l;
}

enum class Motiv
{
    Herz,
    Kalender,
    Gluehbirne,
    Muenze,
    Geldboerse,
    Wolke,
    Weltkugel,
    Bezahlknopf
};

// The window's own small pictures, drawn at the size they are shown.
QPixmap motiv(Motiv m, QSize groesse)
{
    // Drawn at twice the size with device pixel ratio 2: a 22×22 picture has 44×44 pixels but
    // takes 22×22 in the layout.
    const qreal dpr = 2.0; // sharp also at 200 %
    QPixmap bild(groesse * dpr);
    bild.setDevicePixelRatio(dpr);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    // A one-unit inset on each side keeps the pen strokes inside the pixmap; for 22×22 the shapes
    // use a 20×20 area starting at (1, 1).
    const QRectF r(QPointF(1, 1), QSizeF(groesse) - QSizeF(2, 2));
    const qreal w = r.width();
    const qreal h = r.height();
    switch (m) {
    case Motiv::Herz: {
        QPainterPath herz;
        // Two mirrored curves run from the bottom tip up to a notch at a quarter of the height and
        // back down.
        herz.moveTo(r.center().x(), r.bottom());
        herz.cubicTo(r.left() - w * 0.1, r.top() + h * 0.55, r.left() + w * 0.1, r.top() - h * 0.1,
                     r.center().x(), r.top() + h * 0.25);
        herz.cubicTo(r.right() - w * 0.1, r.top() - h * 0.1, r.right() + w * 0.1, r.top() + h * 0.55,
                     r.center().x(), r.bottom());
        p.setPen(QPen(QColor(150, 20, 40), 1.5));
        p.setBrush(QColor(230, 50, 70));
        p.drawPath(herz);
        break;
    }
    case Motiv::Kalender: {
        p.setPen(QPen(QColor(60, 80, 120), 1.5));
        p.setBrush(Qt::white);
        // The white sheet starts 12 % down. The orange band over its top quarter is drawn on top
        // of it, and the number below the band.
        p.drawRoundedRect(r.adjusted(0, h * 0.12, 0, 0), 4, 4);
        p.setBrush(QColor(255, 128, 64));
        p.drawRoundedRect(QRectF(r.left(), r.top() + h * 0.12, w, h * 0.25), 4, 4);
        p.setPen(QColor(54, 139, 209));
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(int(h * 0.45));
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(r.left(), r.top() + h * 0.37, w, h * 0.6), Qt::AlignCenter, QStringLiteral("6"));
        break;
    }
    case Motiv::Gluehbirne:
        p.setPen(QPen(QColor(150, 110, 0), 1.2));
        p.setBrush(QColor(255, 220, 60));
        p.drawEllipse(QRectF(r.left() + w * 0.15, r.top(), w * 0.7, h * 0.7));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(r.left() + w * 0.35, r.top() + h * 0.7, w * 0.3, h * 0.28));
        break;
    case Motiv::Muenze:
        p.setPen(QPen(QColor(140, 100, 10), 1.2));
        p.setBrush(QColor(240, 190, 50));
        p.drawEllipse(r);
        p.setPen(QColor(140, 100, 10));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("€"));
        break;
    case Motiv::Geldboerse:
        p.setPen(QPen(QColor(90, 50, 20), 1.2));
        p.setBrush(QColor(160, 100, 50));
        p.drawRoundedRect(r.adjusted(0, h * 0.2, 0, 0), 3, 3);
        p.setBrush(QColor(200, 140, 80));
        p.drawRoundedRect(QRectF(r.left() + w * 0.55, r.top() + h * 0.45, w * 0.45, h * 0.3), 2, 2);
        break;
    case Motiv::Wolke: {
        p.setPen(QPen(QColor(60, 110, 170), 1.2));
        p.setBrush(QColor(220, 235, 255));
        QPainterPath wolke;
        wolke.addEllipse(QRectF(r.left(), r.top() + h * 0.4, w * 0.5, h * 0.5));
        wolke.addEllipse(QRectF(r.left() + w * 0.25, r.top() + h * 0.15, w * 0.5, h * 0.6));
        wolke.addEllipse(QRectF(r.left() + w * 0.5, r.top() + h * 0.4, w * 0.5, h * 0.5));
        // simplified merges the three overlapping ellipses into one outline, so no inner circle
        // edges show.
        p.drawPath(wolke.simplified());
        break;
    }
    case Motiv::Weltkugel:
        p.setPen(QPen(QColor(20, 80, 150), 1.2));
        p.setBrush(QColor(120, 180, 240));
        p.drawEllipse(r);
        p.setBrush(Qt::NoBrush);
        // The narrow ellipse and the two lines draw a meridian, the equator and the axis over the
        // filled disc.
        p.drawEllipse(QRectF(r.center().x() - w * 0.22, r.top(), w * 0.44, h));
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        break;
    case Motiv::Bezahlknopf: {
        QLinearGradient verlauf(r.topLeft(), r.bottomLeft());
        verlauf.setColorAt(0, QColor(255, 220, 120));
        verlauf.setColorAt(1, QColor(240, 170, 40));
        p.setPen(QPen(QColor(160, 110, 20), 1.2));
        p.setBrush(verlauf);
        // A corner radius of half the height makes both ends round; the gradient runs from top to
        // bottom.
        p.drawRoundedRect(r, h / 2, h / 2);
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(int(h * 0.45));
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(40, 40, 90));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Jetzt bezahlen"));
        break;
    }
    }
    return bild;
}

QLabel* bildLabel(Motiv m, QSize groesse, const QString& hinweis, const QString& name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setPixmap(motiv(m, groesse));
    // Fixed to the picture's logical size, so layouts neither stretch nor squeeze it.
    l->setFixedSize(groesse);
    l->setToolTip(hinweis);
    return l;
}

// A picture in front of the first line under a heading.
QHBoxLayout* mitBild(QLabel* bild, QWidget* zeile)
{
    auto* h = new QHBoxLayout;
    h->setSpacing(8);
    // Top alignment keeps the picture beside the first line when the text wraps. The text takes
    // the remaining width.
    h->addWidget(bild, 0, Qt::AlignTop);
    h->addWidget(zeile, 1);
    return h;
}

} // namespace

// The content goes into one vertical layout from top to bottom. The size is fixed at the end, and
// the link connections are made last, once every label belongs to the dialog.
AboutWindow::AboutWindow(const QString& host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setObjectName(WindowSections::Info);
    setWindowTitle(QStringLiteral("Info"));
    // Without a frame there is no title bar or close button, so paintEvent draws the border. The
    // dialog closes through keyPressEvent, the OK button or the timer.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    const QString kUeberschrift = stil(16, QStringLiteral("font-weight: bold; color: #368bd1;"));
    const QString kText = stil(12, QStringLiteral("color: #000059;"));

    m_closeTimer = new QTimer(this);
    m_closeTimer->setObjectName(QStringLiteral("closeTimer"));
    m_closeTimer->setInterval(SchliessenNachMs);
    // Single-shot: it fires once, SchliessenNachMs after zeigenMitTimer starts it.
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &AboutWindow::schliessen);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(5);

    auto* titel = zeile(QStringLiteral("Tirsanel V.6 ist \"Happyware\""),
                        stil(27, QStringLiteral("font-weight: bold; color: #ff8040;")));
    auto* kopf = new QHBoxLayout;
    kopf->addWidget(titel, 1);
    kopf->addWidget(bildLabel(Motiv::Herz, QSize(44, 40), QStringLiteral("Haben Sie Tirsanel auch gern?"),
                              QStringLiteral("herzbild")),
                    0, Qt::AlignTop);
    layout->addLayout(kopf);
    layout->addWidget(zeile(QStringLiteral("Version ") + Version, kText));
    layout->addWidget(
        zeile(QStringLiteral(
                  "Wer Tirsanel gern nutzt, trägt mit einem Betrag seiner Wahl zur Entwicklung bei. Tirsanel "
                  "läuft für immer, ohne Einschränkungen und ohne Registrierung."),
              stil(12, QStringLiteral("color: black;"))));
    layout->addSpacing(6);

    // The product picture opens the home page.
    auto* produkt = new QPushButton;
    produkt->setObjectName(QStringLiteral("produktbild"));
    produkt->setFlat(true);
    produkt->setCursor(Qt::PointingHandCursor);
    produkt->setIcon(QIcon(motiv(Motiv::Kalender, QSize(40, 40))));
    produkt->setIconSize(QSize(40, 40));
    produkt->setFixedSize(46, 46);
    produkt->setToolTip(QStringLiteral("Tirsanel"));
    produkt->setAccessibleName(QStringLiteral("Tirsanel-Startseite im Browser"));
    // Like the links, a click on the picture goes through linkOeffnen with the key "start".
    connect(produkt, &QPushButton::clicked, this, [this] { linkOeffnen(QStringLiteral("start")); });
    auto* warum = new QHBoxLayout;
    warum->addWidget(zeile(QStringLiteral("Warum kostet das Tirsanel eigentlich Geld?"), kUeberschrift), 1);
    warum->addWidget(produkt);
    layout->addLayout(warum);
    layout->addLayout(mitBild(
        bildLabel(Motiv::Gluehbirne, QSize(22, 22), QStringLiteral("Ahaaaa..."), QStringLiteral("bild1")),
        zeile(QStringLiteral("Weil:"), kText)));
    layout->addWidget(zeile(QStringLiteral("- Entwicklung und Betreuung viel Zeit und Mühe kosten,"), kText));
    layout->addWidget(zeile(QStringLiteral("- Werkzeuge und die Internetseite Geld kosten,"), kText));
    layout->addWidget(zeile(
        QStringLiteral("- Tirsanel ohne Werbung auskommt und keine persönlichen Daten sammelt."), kText));
    layout->addSpacing(6);

    layout->addWidget(zeile(QStringLiteral("Wieviel kostet Tirsanel?"), kUeberschrift));
    layout->addLayout(mitBild(
        bildLabel(Motiv::Muenze, QSize(22, 22), QStringLiteral("Achsoooo..."), QStringLiteral("bild2")),
        zeile(QStringLiteral(
                  "Den Betrag bestimmen Sie selbst. Fällig ist er erst, wenn Sie Tirsanel regelmäßig nutzen. "
                  "Eine Rechnung über den gewählten Betrag erhalten Sie auf der Internetseite."),
              kText)));
    layout->addSpacing(6);

    layout->addWidget(zeile(QStringLiteral("Welche Zahlungsmöglichkeiten gibt es?"), kUeberschrift));
    auto* zahlung = new QHBoxLayout;
    auto* wege = new QVBoxLayout;
    wege->setSpacing(5);
    wege->addLayout(mitBild(
        bildLabel(Motiv::Geldboerse, QSize(22, 22), QStringLiteral("Sosoooo..."), QStringLiteral("bild3")),
        verweis(QStringLiteral("start"), QStringLiteral("- Überweisung (Angaben auf der Internetseite)"), 12,
                QString())));
    auto* bar = zeile(QStringLiteral("- Bargeld per Post"), kText);
    // The 30-pixel left margin lines these entries up with the text of the line above, after its
    // 22-pixel picture and 8-pixel spacing.
    bar->setContentsMargins(30, 0, 0, 0);
    wege->addWidget(bar);
    auto* online = verweis(QStringLiteral("start"), QStringLiteral("- Online bezahlen"), 12, QString());
    online->setContentsMargins(30, 0, 0, 0);
    wege->addWidget(online);
    zahlung->addLayout(wege, 1);
    auto* bezahlen = new QPushButton;
    bezahlen->setObjectName(QStringLiteral("bezahlknopf"));
    bezahlen->setFlat(true);
    bezahlen->setCursor(Qt::PointingHandCursor);
    bezahlen->setIcon(QIcon(motiv(Motiv::Bezahlknopf, QSize(130, 34))));
    bezahlen->setIconSize(QSize(130, 34));
    bezahlen->setFixedSize(136, 40);
    bezahlen->setAccessibleName(QStringLiteral("Bezahlen (Startseite im Browser)"));
    connect(bezahlen, &QPushButton::clicked, this, [this] { linkOeffnen(QStringLiteral("start")); });
    zahlung->addWidget(bezahlen, 0, Qt::AlignVCenter);
    layout->addLayout(zahlung);
    layout->addSpacing(6);

    layout->addWidget(
        zeile(QStringLiteral("Was kostet die Nutzung der Online-Synchronisierung?"), kUeberschrift));
    layout->addLayout(
        mitBild(bildLabel(Motiv::Wolke, QSize(22, 22), QStringLiteral("Sosoooo..."), QStringLiteral("bild4")),
                zeile(QStringLiteral("Alle aktuellen Informationen zur Online-Synchronisierung gibts hier: "),
                      kText)));
    const QString kugelHinweis = QStringLiteral("Klick mich und ab geht die Post!");
    // The label shows the full info URL as its text, while its href is only "info"; setHost
    // rewrites that text.
    auto* info =
        verweis(QStringLiteral("info"), WebLinks(m_host).tirOnlineInfo().toString(), 13, kugelHinweis);
    auto* infoZeile = new QHBoxLayout;
    infoZeile->addWidget(bildLabel(Motiv::Weltkugel, QSize(18, 18), kugelHinweis, QStringLiteral("kugel1")));
    infoZeile->addWidget(info, 1);
    layout->addLayout(infoZeile);
    layout->addStretch(1);

    auto* unten = new QHBoxLayout;
    auto* startseite =
        verweis(QStringLiteral("start"), WebLinks(m_host).startseite().toString(), 16,
                QStringLiteral("Ich bin eine kleine Weltkugel, aber drehen kann ich mich noch nicht..."));
    // Renamed after creation, since verweis names labels after their key; setHost finds them by
    // these names.
    startseite->setObjectName(QStringLiteral("startseite"));
    info->setObjectName(QStringLiteral("infoseite"));
    unten->addWidget(
        bildLabel(Motiv::Weltkugel, QSize(24, 24),
                  QStringLiteral("Ich bin eine kleine Weltkugel, aber drehen kann ich mich noch nicht..."),
                  QStringLiteral("kugel2")));
    unten->addWidget(startseite, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &AboutWindow::schliessen);
    unten->addWidget(ok);
    layout->addLayout(unten);

    // With large text the lines grow wider, and the window only as tall as its text needs,
    // so that it still fits a small screen.
    if (textgroesse::faktor() == 1.0) {
        // At factor 1.0 the size is exactly 621×571. Otherwise the width is scaled from 821, and
        // the height is the larger of 571 and what the layout needs at that width: needing 640
        // gives 640, needing 500 keeps 571.
        setFixedSize(621, 571);
    } else {
        const int breite = textgroesse::skaliert(821);
        setFixedSize(breite, std::max(571, layout->totalHeightForWidth(breite)));
    }

    // This runs after the layouts have reparented every label. Labels without links are connected
    // too, but they never emit. A link label emits its href key to linkOeffnen.
    for (QLabel* l : findChildren<QLabel*>())
        connect(l, &QLabel::linkActivated, this, &AboutWindow::linkOeffnen);
}

void AboutWindow::setHost(const QString& host)
{
    // m_host is read again at each click, so the links lead to the new host at once. Only the
    // shown text of the two URL labels needs rewriting here.
    m_host = host;
    // The pattern matches from the '>' that closes the opening tag up to "</a>", which is the
    // visible link text. That text is replaced with the escaped new URL, and the href key stays as
    // it is.
    if (auto* l = findChild<QLabel*>(QStringLiteral("infoseite")))
        l->setText(l->text().replace(QRegularExpression(QStringLiteral(">[^<]*</a>")),
                                     QStringLiteral(">") +
                                         WebLinks(host).tirOnlineInfo().toString().toHtmlEscaped() +
                                         QStringLiteral("</a>")));
    if (auto* l = findChild<QLabel*>(QStringLiteral("startseite")))
        l->setText(l->text().replace(QRegularExpression(QStringLiteral(">[^<]*</a>")),
                                     QStringLiteral(">") +
                                         WebLinks(host).startseite().toString().toHtmlEscaped() +
                                         QStringLiteral("</a>")));
}

void AboutWindow::linkOeffnen(const QString& ziel)
{
    const WebLinks links(m_host);
    // Any key other than "info" opens the start page.
    WebLinks::oeffnen(ziel == QStringLiteral("info") ? links.tirOnlineInfo() : links.startseite());
}

void AboutWindow::zeigen()
{
    // The timer is stopped, so this showing stays open until the user closes it; exec blocks until
    // then.
    m_closeTimer->stop();
    exec();
}

void AboutWindow::zeigenMitTimer()
{
    // Started before exec, since exec blocks until the dialog closes. The timeout calls
    // schliessen, which ends exec.
    m_closeTimer->start();
    exec();
}

void AboutWindow::schliessen()
{
    // Stopping first keeps a pending timeout from firing after the dialog was closed by hand.
    m_closeTimer->stop();
    accept();
}

void AboutWindow::keyPressEvent(QKeyEvent* event)
{
    // All three keys accept through schliessen, which also stops the timer; QDialog's own Escape
    // handling would reject instead.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        schliessen();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AboutWindow::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    const QRect r = rect();
    // A vertical gradient from light to deeper blue fills the whole dialog, then a 3-pixel blue
    // frame is drawn just inside its edges.
    QLinearGradient verlauf(r.topLeft(), r.bottomLeft());
    verlauf.setColorAt(0, QColor(0xf2, 0xf7, 0xfd));
    verlauf.setColorAt(1, QColor(0xc9, 0xde, 0xf5));
    maler.fillRect(r, verlauf);
    maler.setPen(QPen(QColor(0x00, 0x80, 0xff), 3));
    maler.drawRect(r.adjusted(1, 1, -2, -2));
}

} // namespace tirsanel
