#pragma once

#include "calendar/ListenTabs.h"
#include "ui/main/EntryListTab.h"

class QPushButton;

namespace tirsanel {

class SettingsStore;

// The page "jährliche Termine" (`TabSheet3`): every yearly appointment in a table
// (`LB`) in calendar order, with buttons to create, change, delete and print them.
class YearlyListTab : public EntryListTab
{
    Q_OBJECT
public:
    static inline const QString TitelAendern = QStringLiteral("Jährlichen Termin ändern...");
    static constexpr int kSternzeichenBreite = 80;

    explicit YearlyListTab(Kalender& kalender, QWidget* parent = nullptr);

    void TabSheet3Show() { anzeigen(); }

    const QList<JaehrlicheZeile>& zeilen() const { return m_zeilen; }

    // "Panel2.Tag": the width of the column "Sternzeichen".
    void einstellungenLaden(const SettingsStore& settings, const QString& fenster);
    void einstellungenSpeichern(SettingsStore& settings, const QString& fenster) const;

    QPushButton* druckenButton() const { return m_drucken; }

Q_SIGNALS:
    // "Drucken": print the list and write "jTermine.txt".
    void druckenAngefordert();

protected:
    QList<Zeile> zeilenLesen() override;
    void nachAendern(int zeile, bool geaendert) override;

private:
    static Aufbau aufbau();

    QList<JaehrlicheZeile> m_zeilen;
    QPushButton* m_drucken;
};

} // namespace tirsanel
