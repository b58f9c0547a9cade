#include "DatePanel.h"

#include "DayList.h"
#include "GoToDateDialog.h"
#include "calendar/NavigationLogik.h"
#include "platform/GermanFormats.h"
#include "storage/SettingsStore.h"

#include <QEvent>
#include <QMouseEvent>

namespace tirsanel {

DatePanel::DatePanel(DayList& liste, GoToDateDialog* geheZu, QWidget* parent)
    : QLabel(parent), m_liste(liste), m_geheZu(geheZu)
{
    setObjectName(QStringLiteral("DatumsPanel"));
    setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSize(13);
    setFont(f);
    groesseAnpassen();
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(36, 45, 151));
    setPalette(pal);
    setToolTip(hinweis);
    connect(&m_liste, &DayList::tagGeklickt, this, [this](const QDate& tag) {
        setText(datumsPanelText(tag));
        // The panel's text uses "±" as click targets; a reader needs the date in words.
        setAccessibleName(QStringLiteral("Markiertes Datum: ") +
                          german::locale().toString(tag, QStringLiteral("dddd, d. MMMM yyyy")));
    });
}

// Calibri is not everywhere; the panel takes the size of the widest date in the font
// that is actually used, so nothing of it is cut off.
void DatePanel::groesseAnpassen()
{
    const QFontMetrics fm(font());
    const QString breitester = datumsPanelText(QDate(2000, 12, 28));
    setFixedSize(fm.horizontalAdvance(breitester) + 2 * kRand, fm.height() + 2);
}

int DatePanel::jahrBeginn() const
{
    const QFontMetrics fm(font());
    const QString t = text().isEmpty() ? datumsPanelText(QDate(2000, 12, 28)) : text();
    const int links = (width() - fm.horizontalAdvance(t)) / 2;
    return links + fm.horizontalAdvance(t.left(6)); // "dd.mm±"
}

void DatePanel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        groesseAnpassen();
}

void DatePanel::einstellungenLaden(const SettingsStore& settings, const QString& fenster)
{
    m_schritt = settings.intValue(fenster, QStringLiteral("DatumsPanel.Tag"), 1);
}

void DatePanel::einstellungenSpeichern(SettingsStore& settings, const QString& fenster) const
{
    settings.setInt(fenster, QStringLiteral("DatumsPanel.Tag"), m_schritt);
}

void DatePanel::mousePressEvent(QMouseEvent* e)
{
    DatumsPanelMouseDown(e->position().toPoint(), e->button());
}

void DatePanel::DatumsPanelMouseDown(const QPoint& pos, Qt::MouseButton taste)
{
    if (taste != Qt::LeftButton && taste != Qt::RightButton)
        return;
    if (m_kalenderSeiteAktiv && !m_kalenderSeiteAktiv()) {
        Q_EMIT kalenderSeiteAnfordern();
        return;
    }
    if (m_liste.currentRow() < 0)
        return;
    // The month and the year part in the positions the step rule knows: month up to 64,
    // the gap 65, the year from 66.
    const int grenze = jahrBeginn();
    const int x = pos.x() < grenze ? 64 : pos.x() > grenze ? 66 : 65;
    const QDate ziel =
        datumsPanelZiel(m_liste.dateOfRow(m_liste.currentRow()), x, taste == Qt::LeftButton, m_schritt);
    if (!ziel.isValid())
        return;
    if (m_geheZu)
        m_geheZu->setDatum(ziel);
    m_liste.JumpToDate(ziel, Sprungart::Datumsfeld);
}

} // namespace tirsanel
