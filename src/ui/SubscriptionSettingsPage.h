#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tirsanel {

class AboVerwaltung;

// The page "Abonnements" of the settings window: the subscribed calendars with their
// colour, address, interval and state; the check box of a line shows or hides its
// entries at once. Works on the subscription list directly, not on OK.
class SubscriptionSettingsPage : public QWidget
{
    Q_OBJECT
public:
    enum Spalte
    {
        NameSpalte,
        AdresseSpalte,
        IntervallSpalte,
        ZustandSpalte,
    };

    explicit SubscriptionSettingsPage(QWidget* parent = nullptr);

    // Without one the page shows nothing and its buttons are off.
    void setVerwaltung(AboVerwaltung* verwaltung);

    QTreeWidget* liste() const { return m_liste; }

    void abonnieren();
    void bearbeiten();
    void entfernen();
    void abrufen();

private:
    void fuellen();
    void knoepfeSetzen();
    QString gewaehlteId() const;

    AboVerwaltung* m_verwaltung = nullptr;
    QTreeWidget* m_liste = nullptr;
    QPushButton* m_neu = nullptr;
    QPushButton* m_aendern = nullptr;
    QPushButton* m_entfernen = nullptr;
    QPushButton* m_abrufen = nullptr;
    QPushButton* m_alleAbrufen = nullptr;
    QLabel* m_hinweis = nullptr;
    bool m_fuellt = false;
};

} // namespace tirsanel
