/*
 * Builds the sync status strip: a bar label of fixed height carrying a small tool button as
 * indicator, above a read-only log that takes the rest of the height. setZustand swaps the
 * indicator's picture and spoken name together. setStatusText changes the bar's text and has a
 * screen reader announce it. logZeile appends to the log. The pictures are SVG resources rendered
 * by the static bild, which needs no panel.
 */
#include "SyncStatusPanel.h"

#include "ui/accessibility/Accessibility.h"
#include "view/Farben.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

// Indexed by state, like kZustandsNamen; a state passes the range checks in bild and setZustand
// before either table is read.
const char* const kBilder[SyncStatusPanel::kZustaende] = {
    ":/sync/sync-nicht-synchron.svg",
    ":/sync/sync-wird-aktualisiert.svg",
    ":/sync/sync-aktualisiert.svg",
};

// What a screen reader says of the indicator, which shows its state only as a picture.
const char* const kZustandsNamen[SyncStatusPanel::kZustaende] = {
    "Synchronisation: nicht synchron",
    "Synchronisation: wird aktualisiert",
    "Synchronisation: aktuell",
};

constexpr int kAnzeigeBreite = 28;
constexpr int kAnzeigeHoehe = 25;
constexpr int kBildGroesse = 20;

} // namespace

// Renders the state's SVG into a groesse-by-groesse square on a transparent pixmap; an
// out-of-range state returns that pixmap empty.
QPixmap SyncStatusPanel::bild(int zustand, int groesse)
{
    QPixmap pixmap(groesse, groesse);
    pixmap.fill(Qt::transparent);
    if (zustand < 0 || zustand >= kZustaende)
        return pixmap;
    QSvgRenderer svg(QString::fromLatin1(kBilder[zustand]));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, groesse, groesse));
    return pixmap;
}

SyncStatusPanel::SyncStatusPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SyncStatusAnzeige"));
    // With kHoehe 80 and the bar fixed at 32, the log below gets the remaining 48 pixels.
    setFixedHeight(kHoehe);
    setAutoFillBackground(true);
    QPalette panel = palette();
    panel.setColor(QPalette::Window, qfarbe(kPanelFarbe));
    setPalette(panel);

    m_balken = new QLabel(this);
    m_balken->setObjectName(QStringLiteral("PanelSyncStatusLabel"));
    m_balken->setFixedHeight(kBalkenHoehe);
    m_balken->setAutoFillBackground(true);
    QPalette balken = m_balken->palette();
    balken.setColor(QPalette::Window, qfarbe(kBalkenFarbe));
    balken.setColor(QPalette::WindowText, Qt::white);
    m_balken->setPalette(balken);
    m_balken->setFont(QFont(QStringLiteral("Tahoma"), 9));
    m_balken->setAlignment(Qt::AlignCenter);
    m_balken->setTextFormat(Qt::PlainText);
    // The indicator sits on the bar's left end; the text stays clear of it.
    m_balken->setContentsMargins(kAnzeigeBreite + 4, 0, 4, 0);

    // A child of the bar, not of the layout, so it overlays the bar's left end; no icon is set and
    // zustand() stays -1 until the first setZustand.
    m_anzeige = new QToolButton(m_balken);
    m_anzeige->setObjectName(QStringLiteral("BitBtn9"));
    m_anzeige->setFixedSize(kAnzeigeBreite, kAnzeigeHoehe);
    m_anzeige->setAutoRaise(true);
    m_anzeige->setFocusPolicy(Qt::NoFocus);
    m_anzeige->setIconSize(QSize(kBildGroesse, kBildGroesse));
    m_anzeige->setToolTip(AnzeigeHinweis);
    m_anzeige->setAccessibleName(QString::fromUtf8(kZustandsNamen[0]));
    m_anzeige->setAccessibleDescription(AnzeigeHinweis);
    m_balken->setAccessibleName(QStringLiteral("Synchronisationsstatus"));
    // Centres the button vertically: (32 - 25) / 2 = 3 pixels from the bar's top, in integer
    // division.
    m_anzeige->move(2, (kBalkenHoehe - kAnzeigeHoehe) / 2);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("StatusSync"));
    m_log->setAccessibleName(QStringLiteral("Synchronisationsprotokoll"));
    m_log->setReadOnly(true);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setFrameShape(QFrame::NoFrame);
    m_log->setFocusPolicy(Qt::ClickFocus);
    QFont klein = m_log->font();
    klein.setPointSize(8);
    m_log->setFont(klein);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_balken);
    layout->addWidget(m_log, 1);
}

void SyncStatusPanel::setZustand(int zustand)
{
    if (zustand < 0 || zustand >= kZustaende)
        return;
    m_zustand = zustand;
    m_anzeige->setAccessibleName(QString::fromUtf8(kZustandsNamen[zustand]));
    // Drawn in device pixels so the icon stays sharp: at a ratio of 2 the 20-pixel picture is
    // rendered at 40.
    m_anzeige->setIcon(QIcon(bild(zustand, kBildGroesse * devicePixelRatio())));
}

void SyncStatusPanel::setStatusText(const QString& text)
{
    // Compared before setting, so only a changed text is announced and a repeated status stays
    // silent.
    const bool neu = text != m_balken->text();
    m_balken->setText(text);
    m_balken->setAccessibleName(text.isEmpty() ? QStringLiteral("Synchronisationsstatus") : text);
    if (neu)
        Accessibility::announce(m_balken, text);
}

QString SyncStatusPanel::statusText() const
{
    return m_balken->text();
}

void SyncStatusPanel::logZeile(const QString& zeile)
{
    m_log->appendPlainText(zeile);
    // Jumps to the bottom after each append so the newest line is in view, even if the user had
    // scrolled up.
    m_log->verticalScrollBar()->setValue(m_log->verticalScrollBar()->maximum());
}

} // namespace tirsanel
