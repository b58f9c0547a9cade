#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace tirsanel {

class PasswordStore;
struct Einstellungen;

// The page "Debug" of the settings window: the sync's server log, the HTTP proxy and
// the reset of the sync information of all entries. The proxy password goes to the
// PasswordStore when the window's options are stored.
class SyncDebugPage : public QWidget
{
    Q_OBJECT
public:
    explicit SyncDebugPage(PasswordStore& passwoerter, QWidget* parent = nullptr);

    void inSteuerelemente(const Einstellungen& e);
    void ausSteuerelementen(Einstellungen& e) const;
    void passwortWiederherstellen();
    // Stores the proxy password when it was edited since.
    void passwortSpeichern();
    QString proxyPasswort() const;

    QPlainTextEdit* letzteServerAntwort() const { return m_lastServerResponse; }

Q_SIGNALS:
    void zuruecksetzenAngefordert(); // "Synchronisations-Informationen ... zurücksetzen."

private:
    PasswordStore& m_passwoerter;
    QCheckBox* m_logServer;
    QCheckBox* m_activateProxy;
    QLineEdit* m_proxyServer;
    QLineEdit* m_proxyPort;
    QLineEdit* m_proxyUsername;
    QLineEdit* m_proxyPasswort;
    QPlainTextEdit* m_lastServerResponse;
    bool m_passwortGeaendert = false;
};

} // namespace tirsanel
