/*
 * Builds the settings page for the server log, the last server response, the proxy and resetting
 * the sync information. inSteuerelemente() and ausSteuerelementen() move values between the
 * widgets and an Einstellungen record. The proxy password stays out of that record.
 * passwortWiederherstellen() loads it from the PasswordStore into its field, user edits set a
 * flag, and passwortSpeichern() writes it back only when that flag is set.
 */
#include "SyncDebugPage.h"

#include "platform/UserDialogs.h"
#include "storage/Einstellungen.h"
#include "storage/PasswordStore.h"
#include "ui/settings/SettingsFields.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tirsanel {

using SettingsFields::check;

namespace {

QLineEdit* proxyFeld(const char* name, const QString& text)
{
    // The proxy fields have no labels, so one text serves as both placeholder and accessible name.
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(text);
    e->setAccessibleName(text);
    return e;
}

} // namespace

SyncDebugPage::SyncDebugPage(PasswordStore& passwoerter, QWidget* parent)
    : QWidget(parent), m_passwoerter(passwoerter)
{
    setObjectName(QStringLiteral("TabSheet6"));
    auto* l = new QVBoxLayout(this);
    m_logServer =
        check("LogServer",
              QStringLiteral("LogServer (Kommunikation mit dem Server aufzeichnen (für die Fehlersuche)"));
    l->addWidget(m_logServer);
    // The given text is the editor's initial content. Server lines appended later follow it.
    m_lastServerResponse = new QPlainTextEdit(QStringLiteral("Letzte Server Antwort"));
    m_lastServerResponse->setObjectName(QStringLiteral("LastServerResponse"));
    m_lastServerResponse->setReadOnly(true);
    m_lastServerResponse->setAccessibleName(QStringLiteral("Letzte Server-Antwort"));
    // The text is read-only, so Tab moves focus on instead of being typed.
    m_lastServerResponse->setTabChangesFocus(true);
    l->addWidget(m_lastServerResponse, 1);

    auto* proxy = new QHBoxLayout;
    m_activateProxy = check("ActivateProxy", QStringLiteral("Proxy aktivieren"));
    m_proxyServer = proxyFeld("ProxyServer", QStringLiteral("Proxy-Server"));
    m_proxyPort = proxyFeld("ProxyPort", QStringLiteral("Proxy-Port"));
    m_proxyUsername = proxyFeld("ProxyUsername", QStringLiteral("Proxy-Benutzername"));
    m_proxyPasswort = proxyFeld("ProxyPasswort", QStringLiteral("Proxy-Passwort"));
    m_proxyPasswort->setEchoMode(QLineEdit::Password);
    // textEdited fires only on user input, not on setText(), so restoring the stored password does
    // not count as a change.
    connect(m_proxyPasswort, &QLineEdit::textEdited, this, [this] { m_passwortGeaendert = true; });
    proxy->addWidget(m_activateProxy);
    for (QLineEdit* e : {m_proxyServer, m_proxyPort, m_proxyUsername, m_proxyPasswort})
        proxy->addWidget(e);
    l->addLayout(proxy);

    auto* reset = new QPushButton(
        QStringLiteral("Synchronisations-Informationen für alle Termine und Aufgaben zurücksetzen."));
    reset->setObjectName(QStringLiteral("BitBtn6"));
    // Keeps Enter in a field of the settings dialog from triggering the reset.
    reset->setAutoDefault(false);
    reset->setToolTip(QStringLiteral(
        "Löscht für alle Termine und Aufgaben die Information, ob sie schon mit dem Server synchronisiert "
        "wurden oder nicht.\nFür Tirsanel sehen danach alle Termine so aus, als ob sie gerade eben neu "
        "eingegeben und noch nicht synchronisiert worden wären.\nNutzen Sie diese Funktion nur wenn Sie "
        "ganz genau wissen wie und warum."));
    // The page resets nothing itself; it only asks whoever listens.
    connect(reset, &QPushButton::clicked, this, &SyncDebugPage::zuruecksetzenAngefordert);
    l->addWidget(reset);
}

// The proxy password is not part of this record; passwortWiederherstellen() fills it.
void SyncDebugPage::inSteuerelemente(const Einstellungen& e)
{
    m_logServer->setChecked(e.LogServer);
    m_activateProxy->setChecked(e.ActivateProxy);
    m_proxyServer->setText(e.ProxyServer);
    m_proxyPort->setText(e.ProxyPort);
    m_proxyUsername->setText(e.ProxyUsername);
}

void SyncDebugPage::ausSteuerelementen(Einstellungen& e) const
{
    e.LogServer = m_logServer->isChecked();
    e.ActivateProxy = m_activateProxy->isChecked();
    e.ProxyServer = m_proxyServer->text();
    e.ProxyPort = m_proxyPort->text();
    e.ProxyUsername = m_proxyUsername->text();
}

void SyncDebugPage::passwortWiederherstellen()
{
    QString proxy;
    // Loads only when a password is stored. A failed load is reported and leaves the field as it
    // was.
    if (m_passwoerter.isSet(PasswortArt::Proxypasswort)) {
        Result gelesen;
        const PasswordStore::Status status = m_passwoerter.load(PasswortArt::Proxypasswort, proxy, &gelesen);
        UserDialogs::instance().tell(gelesen);
        if (status == PasswordStore::Status::Ok)
            m_proxyPasswort->setText(proxy);
    }
    // The field now matches the store, so nothing needs saving yet.
    m_passwortGeaendert = false;
}

void SyncDebugPage::passwortSpeichern()
{
    // Unedited passwords are not written. An edit that cleared the field stores empty text.
    if (!m_passwortGeaendert)
        return;
    m_passwoerter.store(PasswortArt::Proxypasswort, m_proxyPasswort->text());
    m_passwortGeaendert = false;
}

// Returns the field as it stands, even if that text has not been stored yet.
QString SyncDebugPage::proxyPasswort() const
{
    return m_proxyPasswort->text();
}

} // namespace tirsanel
