#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;

namespace tirsanel {

class KeyringBackend;
class SettingsStore;
struct CalDavKonto;

// The page "CalDAV" of the settings window: server address, user name and password, the
// search for the account's calendars and the choice among them. "Speichern" stores the
// account at once (the password like those of the sync account); the runs themselves go
// with the window's sync.
class CalDavSettingsPage : public QWidget
{
    Q_OBJECT
public:
    CalDavSettingsPage(SettingsStore& settings, std::shared_ptr<KeyringBackend> keyring,
                       QWidget* parent = nullptr);
    ~CalDavSettingsPage() override;

    void laden();

Q_SIGNALS:
    void jetztAbgleichen();
    void kontoGeaendert();

private:
    void suchen();
    void speichern();
    void entfernen();
    CalDavKonto kontoAusFeldern() const;

    SettingsStore& m_settings;
    std::shared_ptr<KeyringBackend> m_keyring;
    QLineEdit* m_adresse = nullptr;
    QLineEdit* m_benutzer = nullptr;
    QLineEdit* m_passwort = nullptr;
    QCheckBox* m_ssl = nullptr;
    QPushButton* m_suchen = nullptr;
    QComboBox* m_kalender = nullptr;
    QPushButton* m_speichern = nullptr;
    QPushButton* m_entfernen = nullptr;
    QPushButton* m_abgleichen = nullptr;
    QLabel* m_status = nullptr;
    QThread* m_suche = nullptr;
    bool m_passwortGespeichert = false;
};

} // namespace tirsanel
