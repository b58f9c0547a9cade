/*
 * Puts the calendar in the notification area as an icon showing the day of the month, with a small
 * menu whose actions are turned into the showRequested, noticeRequested and quitRequested signals.
 * Day pictures are drawn with QPainter at several sizes and cached per day in a static array, so
 * each of the 31 icons is drawn at most once per run. After hold(), setDay and show only note the
 * day and the wish to show; release() then sets the icon and shows it.
 */
#include "TrayIcon.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>
#include <array>
#include <utility>

namespace tirsanel {

namespace {

// Every day value is forced into 1..31 before use, so 0 becomes 1 and 40 becomes 31; dayIcon also
// relies on this range to index its cache.
int clampDay(int day)
{
    return std::clamp(day, 1, 31);
}

} // namespace

// The tray icon is a child of this object and goes with it, but the menu is created without a
// parent.
TrayIcon::TrayIcon(QObject* parent) : QObject(parent), m_tray(new QSystemTrayIcon(this)), m_menu(new QMenu)
{
    m_tirsanel = m_menu->addAction(QStringLiteral("Tirsanel"));
    QFont bold = m_tirsanel->font();
    bold.setBold(true); // the default item, as a double click would choose it
    m_tirsanel->setFont(bold);
    QAction* separator = m_menu->addSeparator();
    separator->setEnabled(false);
    m_termine = m_menu->addAction(QStringLiteral("Termine?"));
    m_anzeigen = m_menu->addAction(QStringLiteral("Anzeigen"));
    m_beenden = m_menu->addAction(QStringLiteral("Beenden"));
    m_tirsanel->setObjectName(QStringLiteral("Tirsanel1"));
    separator->setObjectName(QStringLiteral("N2"));
    m_termine->setObjectName(QStringLiteral("ermine1"));
    m_anzeigen->setObjectName(QStringLiteral("Anzeigen1"));
    m_beenden->setObjectName(QStringLiteral("Beenden1"));

    connect(m_tirsanel, &QAction::triggered, this, &TrayIcon::showRequested);
    connect(m_anzeigen, &QAction::triggered, this, &TrayIcon::showRequested);
    connect(m_termine, &QAction::triggered, this, &TrayIcon::noticeRequested);
    connect(m_beenden, &QAction::triggered, this, &TrayIcon::quitRequested);
    // A single click or a double click on the icon shows the window; a context click opens the
    // menu set below instead.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT showRequested();
    });

    m_tray->setContextMenu(m_menu);
    m_tray->setToolTip(hint);
}

TrayIcon::~TrayIcon()
{
    // m_menu has no QObject parent, so nothing else deletes it.
    delete m_menu;
}

bool TrayIcon::systemTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QPixmap TrayIcon::dayPicture(int dayOfMonth, int size)
{
    const int day = clampDay(dayOfMonth);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const qreal s = size;
    // Tiny icons give the number nearly all of the sheet; it is what the user reads.
    const bool tiny = size <= 24;
    // Example at size 16 (tiny): the sheet is 14.72 × 14.4 at (0.64, 0.96) and the header 14.4 ×
    // 0.18 ≈ 2.6 px; at size 48 the header is 40.32 × 0.30 ≈ 12.1 px.
    const QRectF sheet(s * 0.04, s * (tiny ? 0.06 : 0.10), s * 0.92, s * (tiny ? 0.90 : 0.84));
    const qreal radius = s * 0.12;
    const qreal headerHeight = sheet.height() * (tiny ? 0.18 : 0.30);

    QPainterPath body;
    body.addRoundedRect(sheet, radius, radius);
    p.fillPath(body, QColor(0xfb, 0xfb, 0xf8));

    // Red binding strip across the top of the sheet.
    p.save();
    // Clipping to the rounded body keeps the strip's top corners round.
    p.setClipPath(body);
    p.fillRect(QRectF(sheet.left(), sheet.top(), sheet.width(), headerHeight), QColor(0xc6, 0x28, 0x28));
    p.restore();
    // The outline grows with the size but never gets thinner than 1 px: 1 at size 16, 1.5 at size
    // 48.
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), std::max(1.0, s / 32.0)));
    p.drawPath(body);

    // Two rings holding the sheet.
    const qreal ringW = std::max(1.5, s * 0.08);
    const qreal ringH = s * (tiny ? 0.10 : 0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x44, 0x44, 0x44));
    for (qreal x : {sheet.left() + sheet.width() * 0.28, sheet.left() + sheet.width() * 0.72})
        p.drawRoundedRect(QRectF(x - ringW / 2, s * (tiny ? 0.01 : 0.03), ringW, ringH), ringW / 2,
                          ringW / 2);

    const QRectF numberArea(sheet.left(), sheet.top() + headerHeight, sheet.width(),
                            sheet.height() - headerHeight);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Example at size 16: the number area is 14.4 − 2.592 = 11.808 high, so day 5 gets int(11.808
    // × 0.9) = 10 px and day 25 gets int(11.808 × 0.84) = 9 px.
    font.setPixelSize(std::max(6, int(numberArea.height() * (day < 10 ? 0.9 : tiny ? 0.84 : 0.78))));
    // Two digits must fit the sheet's width as well.
    font.setStretch(day < 10 ? QFont::Unstretched : QFont::SemiCondensed);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.drawText(numberArea, Qt::AlignCenter, QString::number(day));
    return pixmap;
}

QIcon TrayIcon::dayIcon(int dayOfMonth)
{
    // The cache is shared by all instances; an icon is built on its first request and returned as
    // it is afterwards. Each size is added as its own pixmap, so the platform can pick the one
    // nearest to the size it draws.
    static std::array<QIcon, 31> icons;
    QIcon& icon = icons[clampDay(dayOfMonth) - 1];
    if (icon.isNull()) {
        for (int size : {16, 22, 24, 32, 48, 64})
            icon.addPixmap(dayPicture(dayOfMonth, size));
    }
    return icon;
}

void TrayIcon::setDay(int dayOfMonth)
{
    // While held, only the day is stored; release() draws it.
    m_day = clampDay(dayOfMonth);
    if (!m_held)
        m_tray->setIcon(dayIcon(m_day));
}

QIcon TrayIcon::icon() const
{
    // While no icon has been set yet (held, or not shown so far), the day's icon is drawn and
    // returned instead of an empty one.
    return m_tray->icon().isNull() ? dayIcon(m_day) : m_tray->icon();
}

void TrayIcon::show()
{
    // A show while held is only noted; release() carries it out.
    if (m_held) {
        m_showWanted = true;
        return;
    }
    if (m_tray->icon().isNull())
        m_tray->setIcon(dayIcon(m_day));
    m_tray->show();
}

void TrayIcon::release()
{
    if (!m_held)
        return;
    m_held = false;
    // The icon is set even when no show was asked for, so a later show() finds it ready;
    // std::exchange reads the noted wish and clears it in one step.
    m_tray->setIcon(dayIcon(m_day));
    if (std::exchange(m_showWanted, false))
        m_tray->show();
}

void TrayIcon::showBalloon(const QString& text)
{
    m_tray->showMessage(balloonTitle, text, QSystemTrayIcon::Information, balloonMs);
    // The signal carries the same text right after the message is handed to the tray.
    Q_EMIT balloonShown(text);
}

} // namespace tirsanel
