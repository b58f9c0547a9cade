/*
 * Shows a frameless, modal info dialog of fixed size: a column of styled labels, link labels and
 * an OK button. The href of every link is a short key ("start" or "info") rather than an address.
 * When a link is clicked, linkOeffnen maps that key to a WebLinks address built from m_host, so
 * setHost changes where the links lead and also rewrites the two visible address texts.
 * zeigenMitTimer opens the dialog with a single-shot timer that closes it through schliessen,
 * while zeigen opens it without one. Escape, Enter and OK all close it the same way.
 */
#include "AboutWindow.h"

#include "platform/WebLinks.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

// Shared styles for headings and body text of the dialog.
const QString kUeberschrift =
    QStringLiteral("font-family: Tahoma; font-size: 16px; font-weight: bold; color: #368bd1;");
const QString kText = QStringLiteral("font-family: Tahoma; font-size: 12px; color: #000059;");

// Builds a plain wrapping label with a style sheet and a tooltip; an empty hinweis leaves the
// tooltip empty.
QLabel* zeile(const QString& text, const QString& stil, const QString& hinweis = {})
{
    auto* l = new QLabel(text);
    l->setStyleSheet(stil);
    l->setWordWrap(true);
    l->setToolTip(hinweis);
    return l;
}

// Builds a label holding one link whose href is the key ziel, not an address. The visible text is
// HTML-escaped, but ziel is inserted as it is. The object name is the key, so several labels share
// the name "start" until the constructor renames two of them.
QLabel* verweis(const QString& ziel, const QString& text, int pixel, const QString& hinweis)
{
    auto* l = new QLabel(QStringLiteral("<a href=\"") + ziel +
                         QStringLiteral("\" style=\"color:#535353; text-decoration: underline;\">") +
                         text.toHtmlEscaped() + QStringLiteral("</a>"));
    l->setObjectName(ziel);
    l->setStyleSheet(QStringLiteral("font-family: Tahoma; font-size: %1px;").arg(pixel));
    l->setCursor(Qt::PointingHandCursor);
    l->setToolTip(hinweis);
    // Only mouse interaction with links is allowed, so a click emits linkActivated instead of
    // selecting text.
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    return l;
}

} // namespace

AboutWindow::AboutWindow(const QString& host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(621, 571);

    m_closeTimer = new QTimer(this);
    m_closeTimer->setObjectName(QStringLiteral("closeTimer"));
    // Single-shot: it closes the dialog once, and runs only after zeigenMitTimer starts it.
    m_closeTimer->setInterval(SchliessenNachMs);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &AboutWindow::schliessen);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(5);

    auto* titel =
        zeile(QStringLiteral("Tirsanel V.6 ist \"Happyware\""),
              QStringLiteral("font-family: Tahoma; font-size: 27px; font-weight: bold; color: #ff8040;"),
              QStringLiteral("Haben Sie Tirsanel auch gern?"));
    layout->addWidget(titel);
    layout->addWidget(zeile(QStringLiteral("Version ") + Version, kText));
    layout->addWidget(
        zeile(QStringLiteral(
                  "Wer Tirsanel gern nutzt, trägt mit einem Betrag seiner Wahl zur Entwicklung bei. Tirsanel "
                  "läuft für immer, ohne Einschränkungen und ohne Registrierung."),
              QStringLiteral("font-family: Tahoma; font-size: 12px; color: black;")));

    auto* produkt =
        verweis(QStringLiteral("start"), QStringLiteral("Tirsanel"), 12, QStringLiteral("Tirsanel"));
    auto* warum = new QHBoxLayout;
    warum->addWidget(zeile(QStringLiteral("Warum kostet das Tirsanel eigentlich Geld?"), kUeberschrift,
                           QStringLiteral("Ahaaaa...")),
                     1);
    warum->addWidget(produkt);
    layout->addLayout(warum);
    layout->addWidget(zeile(QStringLiteral("Weil:"), kText));
    layout->addWidget(zeile(QStringLiteral("- Entwicklung und Betreuung viel Zeit und Mühe kosten,"), kText));
    layout->addWidget(zeile(QStringLiteral("- Werkzeuge und die Internetseite Geld kosten,"), kText));
    layout->addWidget(zeile(
        QStringLiteral("- Tirsanel ohne Werbung auskommt und keine persönlichen Daten sammelt."), kText));

    layout->addWidget(
        zeile(QStringLiteral("Wieviel kostet Tirsanel?"), kUeberschrift, QStringLiteral("Achsoooo...")));
    layout->addWidget(
        zeile(QStringLiteral(
                  "Den Betrag bestimmen Sie selbst. Fällig ist er erst, wenn Sie Tirsanel regelmäßig nutzen. "
                  "Eine Rechnung über den gewählten Betrag erhalten Sie auf der Internetseite."),
              kText));

    layout->addWidget(zeile(QStringLiteral("Welche Zahlungsmöglichkeiten gibt es?"), kUeberschrift,
                            QStringLiteral("Sosoooo...")));
    layout->addWidget(verweis(QStringLiteral("start"),
                              QStringLiteral("- Überweisung (Angaben auf der Internetseite)"), 12,
                              QString()));
    layout->addWidget(zeile(QStringLiteral("- Bargeld per Post"), kText));
    layout->addWidget(verweis(QStringLiteral("start"), QStringLiteral("- Online bezahlen"), 12, QString()));

    layout->addWidget(zeile(QStringLiteral("Was kostet die Nutzung der Online-Synchronisierung?"),
                            kUeberschrift, QStringLiteral("Sosoooo...")));
    layout->addWidget(zeile(
        QStringLiteral("Alle aktuellen Informationen zur Online-Synchronisierung gibts hier: "), kText));
    // The visible text is the full info address for the host given at construction; setHost later
    // replaces it.
    auto* info = verweis(QStringLiteral("info"), WebLinks(m_host).tirOnlineInfo().toString(), 13,
                         QStringLiteral("Klick mich und ab geht die Post!"));
    layout->addWidget(info);
    layout->addStretch(1);

    auto* unten = new QHBoxLayout;
    auto* startseite =
        verweis(QStringLiteral("start"), WebLinks(m_host).startseite().toString(), 16,
                QStringLiteral("Ich bin eine kleine Weltkugel, aber drehen kann ich mich noch nicht..."));
    // These unique names let setHost find exactly these two labels, while the other link labels
    // keep the name "start".
    startseite->setObjectName(QStringLiteral("startseite"));
    info->setObjectName(QStringLiteral("infoseite"));
    unten->addWidget(startseite, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &AboutWindow::schliessen);
    unten->addWidget(ok);
    layout->addLayout(unten);

    // Connected only after every label exists, so each link label built above is wired to
    // linkOeffnen.
    for (QLabel* l : findChildren<QLabel*>())
        connect(l, &QLabel::linkActivated, this, &AboutWindow::linkOeffnen);
}

void AboutWindow::setHost(const QString& host)
{
    m_host = host;
    // The pattern matches from the ">" that ends the opening tag up to "</a>", so only the
    // displayed address changes. For example, ">old address</a>" becomes ">new address</a>", with
    // the new address HTML-escaped.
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

// Any key other than "info" opens the start page.
void AboutWindow::linkOeffnen(const QString& ziel)
{
    const WebLinks links(m_host);
    WebLinks::oeffnen(ziel == QStringLiteral("info") ? links.tirOnlineInfo() : links.startseite());
}

void AboutWindow::zeigen()
{
    // Stopping the timer first means a plain zeigen after a timed one never closes early.
    m_closeTimer->stop();
    exec();
}

void AboutWindow::zeigenMitTimer()
{
    m_closeTimer->start();
    exec();
}

void AboutWindow::schliessen()
{
    // Stopping the timer leaves no pending timeout after a manual close.
    m_closeTimer->stop();
    accept();
}

void AboutWindow::keyPressEvent(QKeyEvent* event)
{
    // For QDialog, Escape would otherwise reject; here Escape, Return and Enter all accept through
    // schliessen.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        schliessen();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Paints a vertical gradient from a light to a slightly darker blue and a 3-pixel blue border,
// since the frameless window draws no frame of its own.
void AboutWindow::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    const QRect r = rect();
    QLinearGradient verlauf(r.topLeft(), r.bottomLeft());
    verlauf.setColorAt(0, QColor(0xf2, 0xf7, 0xfd));
    verlauf.setColorAt(1, QColor(0xc9, 0xde, 0xf5));
    maler.fillRect(r, verlauf);
    maler.setPen(QPen(QColor(0x00, 0x80, 0xff), 3));
    // The rectangle is pulled in so the thick pen stays inside the widget.
    maler.drawRect(r.adjusted(1, 1, -2, -2));
}

} // namespace tirsanel
