/*
 * Describes the series page to EntryListTab through aufbau and supplies its rows from
 * serienZeilen. The rows are kept in m_zeilen, so zeilen() matches what the table shows. Change
 * and delete results are answered in the two hooks.
 */
#include "SeriesListTab.h"

#include "calendar/Kalender.h"

#include <QTableWidget>

namespace tirsanel {

EntryListTab::Aufbau SeriesListTab::aufbau()
{
    Aufbau a;
    a.seite = QStringLiteral("TabSheet2");
    a.tabelle = QStringLiteral("SerienTermineList");
    a.koepfe = {QStringLiteral("Zeitpunkt"), QStringLiteral("Termin")};
    // One width per header: 180 for the time, 500 for the text.
    a.breiten = {180, 500};
    a.hintergrund = QColor(236, 245, 255);
    a.neu = {QStringLiteral("dxButton10"), QStringLiteral("Neu"),
             QStringLiteral("Fügt einen neuen Serientermin ein.")};
    a.loeschen = {QStringLiteral("dxButton11"), QStringLiteral("Löschen"),
                  QStringLiteral("Löscht den markierten Serientermin.")};
    a.aendern = {QStringLiteral("dxButton7"), QStringLiteral("  Ändern"),
                 QStringLiteral("Speichert den ausgewählten / neuen Serientermin.")};
    a.titelAendern = TitelAendern;
    return a;
}

SeriesListTab::SeriesListTab(Kalender& kalender, QWidget* parent) : EntryListTab(kalender, aufbau(), parent)
{
}

QList<EntryListTab::Zeile> SeriesListTab::zeilenLesen()
{
    m_zeilen = serienZeilen(kalender().termine());
    QList<Zeile> out;
    out.reserve(m_zeilen.size());
    for (const SerienZeile& z : std::as_const(m_zeilen))
        out.append({{z.zeitpunkt, z.text}, z.index});
    return out;
}

void SeriesListTab::nachAendern(int, bool)
{
    // Unlike the yearly page, this runs after a cancelled editor too.
    Q_EMIT weckerNeuStellen();
    anzeigen();
}

void SeriesListTab::nachLoeschen(bool geloescht)
{
    // Only a real deletion marks the data changed; the focus returns to the table either way.
    if (geloescht)
        kalender().DataHasChanged();
    tabelle()->setFocus();
}

} // namespace tirsanel
