#pragma once

#include "storage/PasswordStore.h"

#include <QUrl>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tirsanel {

struct Einstellungen;
struct SyncKonto;

// The page "Synchronisation" of the settings window: the address of the sync service,
// the account (access key, user name, the two passwords), automatic sync, HTTPS and
// the web pages for creating and managing an account. The passwords go to the
// PasswordStore at once when their button is pressed; the other fields are options of
// the window and are stored with it.
class SyncSettingsPage : public QWidget
{
    Q_OBJECT
public:
    static inline const QString Sternchen = QStringLiteral("**********");
    static inline const QString HttpsWarnung = QStringLiteral(
        "Achtung: Ohne HTTPS werden Benutzername und Benutzerpasswort unverschlüsselt übertragen und "
        "können unterwegs mitgelesen werden. Die Termintexte selbst bleiben verschlüsselt.");

    SyncSettingsPage(PasswordStore& passwoerter, QWidget* parent = nullptr);

    void inSteuerelemente(const Einstellungen& e);
    void ausSteuerelementen(Einstellungen& e) const;
    // Reads the two passwords into memory; a set one shows as ten asterisks.
    void passwoerterWiederherstellen();
    // The user or data password held in memory (empty when none is set).
    QString passwort(PasswortArt art) const;

    // The handlers of the page's buttons.
    void Button10Click(); // "Neues Konto anlegen"
    void BitBtn4Click();  // "OnlineHilfe"
    void BitBtn5Click();  // "Konto verwalten"
    void Button11Click(); // set the password of the sync account
    void Button12Click(); // set the data encryption password
    // "Passwort ändern und neu verschlüsseln ...": asks for the old and the new data
    // password and hands them on; the account is changed by whoever owns the calendar.
    void neuVerschluesselnClick();
    // The new data password the account now holds: stored and kept in memory.
    bool datenpasswortUebernehmen(const QString& passwort);

    static inline const QString NeuVerschluesselnText =
        QStringLiteral("Passwort ändern und neu verschlüsseln ...");

Q_SIGNALS:
    void neuVerschluesselnAngefordert(const QString& altesPasswort, const QString& neuesPasswort);

public:
    QLabel* httpsWarnung() const { return m_httpsWarnung; }

private:
    QWidget* kontoZeile();
    QWidget* passwortFelder();
    QWidget* adressFelder();
    void passwortSetzen(PasswortArt art, QLineEdit* feld, QPushButton* knopf);
    void SynchronisationAktivClick();
    void httpsWarnungZeigen();
    Einstellungen werte() const;
    // The account as the fields show it, for the web pages of the buttons.
    SyncKonto konto() const;
    static bool oeffnen(const QUrl& adresse, const QString& eingestellt);

    PasswordStore& m_passwoerter;
    QString m_webHost; // configuration, not shown on the page
    QString m_passwort[2];

    QLineEdit* m_server = nullptr;
    QLineEdit* m_serverUrl = nullptr;
    QCheckBox* m_syncAktiv = nullptr;
    QCheckBox* m_useSSL = nullptr;
    QLabel* m_httpsWarnung = nullptr;
    QLineEdit* m_benutzername = nullptr;
    QLineEdit* m_benutzerpasswort = nullptr;
    QLineEdit* m_datenpasswort = nullptr;
    QPushButton* m_button11 = nullptr;
    QPushButton* m_button12 = nullptr;
    QLineEdit* m_neuesKontoUrl = nullptr;
    QLineEdit* m_kontoVerwaltenUrl = nullptr;
};

} // namespace tirsanel
