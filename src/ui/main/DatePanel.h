#pragma once

#include <QLabel>
#include <functional>

namespace tirsanel {

class DayList;
class GoToDateDialog;
class SettingsStore;

// The date panel at the top right of the calendar pages (`DatumsPanel`): shows the focused
// row's date as "14.12±2025±"; a left (right) click on the month part steps the month
// forward (back), on the year part the year, by the stored step.
class DatePanel : public QLabel
{
    Q_OBJECT
public:
    static inline const QString hinweis = QStringLiteral(
        "Zeigt das markierte Datum an. Durch Rechts-/Linksklick können Monat bzw. Jahr um 1 vor- oder "
        "zurückgestellt werden.");

    // `geheZu` receives the stepped date in its picker; it may be null.
    DatePanel(DayList& liste, GoToDateDialog* geheZu, QWidget* parent = nullptr);

    int schritt() const { return m_schritt; }
    void setSchritt(int schritt) { m_schritt = schritt; }
    // `DatumsPanel.Tag` of the main window's section.
    void einstellungenLaden(const SettingsStore& settings, const QString& fenster);
    void einstellungenSpeichern(SettingsStore& settings, const QString& fenster) const;

    // Whether the calendar page is the one showing; a click on another page only asks for it.
    void setKalenderSeiteAktiv(std::function<bool()> aktiv) { m_kalenderSeiteAktiv = std::move(aktiv); }

    void DatumsPanelMouseDown(const QPoint& pos, Qt::MouseButton taste);
    // Where the year part of the text begins, in the panel's pixels.
    int jahrBeginn() const;

Q_SIGNALS:
    void kalenderSeiteAnfordern();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int kRand = 4;
    void groesseAnpassen();

    DayList& m_liste;
    GoToDateDialog* m_geheZu;
    int m_schritt = 1;
    std::function<bool()> m_kalenderSeiteAktiv;
};

} // namespace tirsanel
