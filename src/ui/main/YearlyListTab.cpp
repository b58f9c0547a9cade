/*
 * Sets up the page of yearly appointments on the shared list-tab base. aufbau() supplies the page
 * and table names, the column heads and widths, the background and the button texts, and the
 * constructor adds a print button that only emits druckenAngefordert. zeilenLesen rebuilds the
 * rows from the calendar's appointments and categories each time the base asks for them, and keeps
 * them in m_zeilen for zeilen(). After a confirmed edit the table is refilled and a row is
 * selected again. The width of the "Sternzeichen" column is kept in the settings under one key.
 */
#include "YearlyListTab.h"

#include "calendar/Kalender.h"
#include "storage/SettingsStore.h"

#include <QPushButton>
#include <QTableWidget>

namespace tirsanel {

namespace {

// Settings key for the width of column 1, the "Sternzeichen" column; einstellungenLaden reads it
// and einstellungenSpeichern writes it.
const QString kSternzeichenSchluessel = QStringLiteral("Panel2.Tag");

} // namespace

EntryListTab::Aufbau YearlyListTab::aufbau()
{
    Aufbau a;
    a.seite = QStringLiteral("TabSheet3");
    a.tabelle = QStringLiteral("LB");
    a.koepfe = {QStringLiteral("Datum M/T"), QStringLiteral("Sternzeichen"), QStringLiteral("Kategorie"),
                QStringLiteral("Termine")};
    // One width per head. The second comes from kSternzeichenBreite, which is also the fallback
    // when the stored width is unusable.
    a.breiten = {80, kSternzeichenBreite, 100, 500};
    a.hintergrund = QColor(240, 255, 249);
    a.auswahlOhneFokus = true;
    a.neu = {QStringLiteral("dxButton9"), QStringLiteral("Neu"),
             QStringLiteral("Legt einen neuen jährlichen Termin an.")};
    a.loeschen = {QStringLiteral("dxButton8"), QStringLiteral("Löschen"),
                  QStringLiteral("Löscht den markierten Termin")};
    a.aendern = {QStringLiteral("dxButton3"), QStringLiteral("Ändern"),
                 QStringLiteral("Speichert den ausgewählten / neuen Termin.")};
    a.titelAendern = TitelAendern;
    return a;
}

YearlyListTab::YearlyListTab(Kalender& kalender, QWidget* parent) : EntryListTab(kalender, aufbau(), parent)
{
    m_drucken = knopfAnhaengen(
        {QStringLiteral("dxButton18"), QStringLiteral("Drucken"),
         QStringLiteral("Druckt die jährlichen Termine aus und legt die Datei jTermine.txt an.")});
    connect(m_drucken, &QPushButton::clicked, this, &YearlyListTab::druckenAngefordert);
}

QList<EntryListTab::Zeile> YearlyListTab::zeilenLesen()
{
    // Kept as a member so zeilen() returns the same rows the table was filled from; each table row
    // carries the cells and z.index.
    m_zeilen = jaehrlicheZeilen(kalender().termine(), kalender().kategorien());
    QList<Zeile> out;
    out.reserve(m_zeilen.size());
    for (const JaehrlicheZeile& z : std::as_const(m_zeilen))
        out.append({{z.datum, z.sternzeichen, z.kategorie, z.text}, z.index});
    return out;
}

void YearlyListTab::nachAendern(int zeile, bool geaendert)
{
    // A cancelled editor leaves the table and its selection as they were.
    if (!geaendert)
        return;
    fuellen();
    // zeileNachAenderung picks the row to select from the edited row and the new row count.
    zeileWaehlen(zeileNachAenderung(zeile, tabelle()->rowCount()));
}

void YearlyListTab::einstellungenLaden(const SettingsStore& s, const QString& fenster)
{
    const int breite = s.intValue(fenster, kSternzeichenSchluessel, kSternzeichenBreite);
    // A stored width of zero or less falls back to 80, so the column can never be saved into
    // invisibility.
    tabelle()->setColumnWidth(1, breite > 0 ? breite : kSternzeichenBreite);
}

void YearlyListTab::einstellungenSpeichern(SettingsStore& s, const QString& fenster) const
{
    s.setInt(fenster, kSternzeichenSchluessel, tabelle()->columnWidth(1));
}

} // namespace tirsanel
