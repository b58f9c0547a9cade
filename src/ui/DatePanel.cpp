/*
 * Shows a small date label that displays the text for the day last clicked in the day list. A left
 * or right click on it jumps the list to a day computed from the current row's date, the click's x
 * position, the button and m_schritt. m_schritt is loaded and stored per window under
 * "DatumsPanel.Tag", with 1 as the default. While the calendar page is not active, a click only
 * requests that page.
 */
#include "DatePanel.h"

#include "DayList.h"
#include "GoToDateDialog.h"
#include "calendar/NavigationLogik.h"
#include "storage/SettingsStore.h"

#include <QMouseEvent>

namespace tirsanel {

DatePanel::DatePanel(DayList& liste, GoToDateDialog* geheZu, QWidget* parent)
    : QLabel(parent), m_liste(liste), m_geheZu(geheZu)
{
    setObjectName(QStringLiteral("DatumsPanel"));
    setFixedSize(105, 18);
    setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSize(13);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(36, 45, 151));
    setPalette(pal);
    setToolTip(hinweis);
    connect(&m_liste, &DayList::tagGeklickt, this,
            [this](const QDate& tag) { setText(datumsPanelText(tag)); });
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
    // Without a focused row there is no date to step from.
    if (m_liste.currentRow() < 0)
        return;
    const QDate ziel =
        datumsPanelZiel(m_liste.dateOfRow(m_liste.currentRow()), pos.x(), taste == Qt::LeftButton, m_schritt);
    if (!ziel.isValid())
        return;
    // Keeps the go-to dialog's date in step with the jump.
    if (m_geheZu)
        m_geheZu->setDatum(ziel);
    m_liste.JumpToDate(ziel, Sprungart::Datumsfeld);
}

} // namespace tirsanel
