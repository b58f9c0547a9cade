#pragma once

#include <QWidget>

class QComboBox;
class QListWidget;

namespace tirsanel {

class Kalender;
struct Einstellungen;

// The page "Feiertage && Co." of the settings window: the country and state of the legal
// holidays, the other special days and the additional days of "additional.hol". A new
// state shows in the calendar at once; the rest is loaded when the window closes.
class HolidaySettingsPage : public QWidget
{
    Q_OBJECT
public:
    // datenordner: with trailing separator; it holds the holiday tables.
    HolidaySettingsPage(Kalender& kalender, const QString& datenordner, QWidget* parent = nullptr);

    // Fills the lists from the tables and sets them as the options say.
    void wiederherstellen(const Einstellungen& e);
    void ausSteuerelementen(Einstellungen& e) const;

    bool geaendert() const { return m_geaendert; }
    void setGeaendert(bool geaendert) { m_geaendert = geaendert; }
    // After the window closed with changes: the calendar loads the stored holiday settings.
    void nachSchliessen(const Einstellungen& e);

Q_SIGNALS:
    void neuGeladen(); // the holiday tables were reloaded and the days refilled

private:
    void bundeslaenderFuellen();
    void FeiertagLandChange();
    void FeiertagBundeslandChange();

    Kalender& m_kalender;
    QString m_datenordner;
    QComboBox* m_land = nullptr;
    QComboBox* m_bundesland = nullptr;
    QListWidget* m_spezial = nullptr;
    QListWidget* m_additional = nullptr;
    bool m_geaendert = false;
    bool m_wiederherstellen = false;
};

} // namespace tirsanel
