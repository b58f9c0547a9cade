#pragma once

#include "calendar/ListenTabs.h"
#include "ui/main/EntryListTab.h"

namespace tirsanel {

// The page "Serientermine" (`TabSheet2`): every series appointment with its rule as a
// sentence, sorted by text (`SerienTermineList`), with buttons to create, change and
// delete them.
class SeriesListTab : public EntryListTab
{
    Q_OBJECT
public:
    static inline const QString TitelAendern = QStringLiteral("Serientermin ändern...");

    explicit SeriesListTab(Kalender& kalender, QWidget* parent = nullptr);

    void TabSheet2Show() { anzeigen(); }

    const QList<SerienZeile>& zeilen() const { return m_zeilen; }

Q_SIGNALS:
    // After every change here, also a cancelled one: re-arm the alarm.
    void weckerNeuStellen();

protected:
    QList<Zeile> zeilenLesen() override;
    void nachAendern(int zeile, bool geaendert) override;
    void nachLoeschen(bool geloescht) override;

private:
    static Aufbau aufbau();

    QList<SerienZeile> m_zeilen;
};

} // namespace tirsanel
