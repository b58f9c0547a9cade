#pragma once

#include "subscriptions/Abonnement.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tirsanel {

class AboVerwaltung;

// "Kalender abonnieren…" and "Ändern…": address (or a local ".ics" file), name, colour,
// interval and the two switches of one subscription.
class SubscriptionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SubscriptionDialog(QWidget* parent = nullptr);

    void setAbonnement(const Abonnement& abo);
    // The fields' values on top of the subscription last set (its id and fetch state).
    Abonnement abonnement() const;

    // Asks for a new subscription and adds it, with its first fetch; false when cancelled.
    static bool abonnieren(QWidget* parent, AboVerwaltung& verwaltung);
    // Changes the subscription with this id; false when cancelled or gone.
    static bool bearbeiten(QWidget* parent, AboVerwaltung& verwaltung, const QString& id);

    // The colour chooser; tests put in their own.
    static std::function<bool(QWidget*, qint32&)>& farbWahl();
    // The file chooser of "Datei…"; tests put in their own.
    static std::function<QString(QWidget*)>& dateiWahl();

private:
    void farbeZeigen();
    // Validated by the subscription list on OK; the dialog stays open on a German message.
    static bool ausfuehren(SubscriptionDialog& dialog, AboVerwaltung& verwaltung, bool neu);

    Abonnement m_abo;
    QLineEdit* m_adresse = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_farbe = nullptr;
    QSpinBox* m_intervall = nullptr;
    QCheckBox* m_wecker = nullptr;
    QCheckBox* m_sichtbar = nullptr;
};

} // namespace tirsanel
