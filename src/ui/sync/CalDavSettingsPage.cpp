/*
 * Builds and runs the CalDAV settings page. The constructor lays out the fields and buttons, wires
 * them, and fills the fields from the stored account through laden(). suchen() asks the server for
 * the account's calendars on a worker thread and fills the combo box once that thread has
 * finished. speichern() and entfernen() write or clear the stored account, reload the fields and
 * emit kontoGeaendert(). kontoAusFeldern() is the one place where the fields become a CalDavKonto.
 * Each combo entry carries a two-string list: the calendar first, its name second.
 */
#include "CalDavSettingsPage.h"

#include "caldav/CalDavAbgleich.h"
#include "caldav/CalDavClient.h"
#include "caldav/CalDavKonto.h"
#include "platform/UserDialogs.h"
#include "storage/PasswordStore.h"
#include "storage/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace tirsanel {

CalDavSettingsPage::CalDavSettingsPage(SettingsStore& settings, std::shared_ptr<KeyringBackend> keyring,
                                       QWidget* parent)
    : QWidget(parent), m_settings(settings), m_keyring(std::move(keyring))
{
    setObjectName(QStringLiteral("CalDavSeite"));
    auto* layout = new QVBoxLayout(this);
    auto* hinweis = new QLabel(QStringLiteral(
        "Termine und Aufgaben mit einem CalDAV-Kalender abgleichen (z. B. Nextcloud, Radicale, "
        "Baïkal oder der Kalender Ihres Mail-Anbieters). Der Abgleich läuft mit der "
        "Synchronisation: nach Änderungen, stündlich, mit F9 und beim Beenden."));
    hinweis->setWordWrap(true);
    layout->addWidget(hinweis);

    auto* form = new QFormLayout;
    m_adresse = new QLineEdit;
    m_adresse->setObjectName(QStringLiteral("CalDavAdresse"));
    m_adresse->setPlaceholderText(QStringLiteral("https://server.example/ oder die Adresse des Kalenders"));
    form->addRow(QStringLiteral("Adresse des Servers:"), m_adresse);
    m_benutzer = new QLineEdit;
    m_benutzer->setObjectName(QStringLiteral("CalDavBenutzer"));
    form->addRow(QStringLiteral("Benutzername:"), m_benutzer);
    m_passwort = new QLineEdit;
    m_passwort->setObjectName(QStringLiteral("CalDavPasswort"));
    m_passwort->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Passwort:"), m_passwort);
    m_ssl = new QCheckBox(QStringLiteral("Verschlüsselte Übertragung HTTPS nutzen (empfohlen!)"));
    m_ssl->setChecked(true);
    form->addRow(QString(), m_ssl);
    auto* kalenderZeile = new QHBoxLayout;
    m_kalender = new QComboBox;
    m_kalender->setObjectName(QStringLiteral("CalDavKalender"));
    m_kalender->setMinimumContentsLength(24);
    m_suchen = new QPushButton(QStringLiteral("Kalender &suchen"));
    kalenderZeile->addWidget(m_kalender, 1);
    kalenderZeile->addWidget(m_suchen);
    form->addRow(QStringLiteral("Kalender:"), kalenderZeile);
    layout->addLayout(form);

    auto* knoepfe = new QHBoxLayout;
    m_speichern = new QPushButton(QStringLiteral("Konto s&peichern"));
    m_abgleichen = new QPushButton(QStringLiteral("&Jetzt abgleichen"));
    m_entfernen = new QPushButton(QStringLiteral("Konto &entfernen"));
    knoepfe->addWidget(m_speichern);
    knoepfe->addWidget(m_abgleichen);
    knoepfe->addStretch(1);
    knoepfe->addWidget(m_entfernen);
    layout->addLayout(knoepfe);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("CalDavStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);
    layout->addStretch(1);

    connect(m_suchen, &QPushButton::clicked, this, &CalDavSettingsPage::suchen);
    connect(m_speichern, &QPushButton::clicked, this, &CalDavSettingsPage::speichern);
    connect(m_entfernen, &QPushButton::clicked, this, &CalDavSettingsPage::entfernen);
    // Clicked is forwarded to the page's own signal. The page runs no sync itself; whoever listens
    // to jetztAbgleichen does.
    connect(m_abgleichen, &QPushButton::clicked, this, &CalDavSettingsPage::jetztAbgleichen);
    // Called last because it needs every widget built above.
    laden();
}

CalDavSettingsPage::~CalDavSettingsPage()
{
    // A running search is waited for before the page goes. Its finished handler uses this page as
    // context, so Qt drops that handler with the page.
    if (m_suche)
        m_suche->wait();
}

void CalDavSettingsPage::laden()
{
    const PasswordStore passwoerter(m_settings, m_keyring, CalDavKonto::Abschnitt);
    Result gelesen;
    const CalDavKonto k = CalDavKonto::laden(m_settings, passwoerter, &gelesen);
    // Any problem while reading the account or its password is reported to the user here, and the
    // fields are still filled with what was read.
    UserDialogs::instance().tell(gelesen);
    m_adresse->setText(k.adresse);
    m_benutzer->setText(k.benutzer);
    m_ssl->setChecked(k.ssl);
    // The field never shows the stored password. An empty field with m_passwortGespeichert means
    // the stored one is kept, and the placeholder tells the user so.
    m_passwort->clear();
    m_passwortGespeichert = passwoerter.isSet(PasswortArt::CalDavPasswort);
    m_passwort->setPlaceholderText(m_passwortGespeichert ? QStringLiteral("(gespeichert)") : QString());
    m_kalender->clear();
    // Only a set-up account puts its single calendar into the combo, with the same two-string data
    // a search gives, so kontoAusFeldern() reads it back unchanged.
    if (k.eingerichtet())
        m_kalender->addItem(k.kalenderName, QStringList{k.kalender, k.kalenderName});
    m_abgleichen->setEnabled(k.eingerichtet());
    m_entfernen->setEnabled(k.eingerichtet());
    m_status->setText(k.eingerichtet()
                          ? QStringLiteral("Eingerichtet: „%1“ (%2)").arg(k.kalenderName, k.kalender)
                          : QStringLiteral("Kein CalDAV-Konto eingerichtet."));
}

CalDavKonto CalDavSettingsPage::kontoAusFeldern() const
{
    CalDavKonto k;
    // Address and user are trimmed, but the password is taken as typed.
    k.adresse = m_adresse->text().trimmed();
    k.benutzer = m_benutzer->text().trimmed();
    k.ssl = m_ssl->isChecked();
    // An empty field uses the stored password only when one exists. An empty field with none
    // stored gives an empty password, and any typed text replaces the stored one.
    if (m_passwort->text().isEmpty() && m_passwortGespeichert) {
        const PasswordStore passwoerter(m_settings, m_keyring, CalDavKonto::Abschnitt);
        Result gelesen;
        passwoerter.load(PasswortArt::CalDavPasswort, k.passwort, &gelesen);
        UserDialogs::instance().tell(gelesen);
    } else {
        k.passwort = m_passwort->text();
    }
    const QStringList wahl = m_kalender->currentData().toStringList();
    // Any data other than exactly two strings, for example from an empty combo, leaves the
    // calendar and its name empty.
    if (wahl.size() == 2) {
        k.kalender = wahl.at(0);
        k.kalenderName = wahl.at(1);
    }
    return k;
}

// The search talks to the server; the window goes on meanwhile.
void CalDavSettingsPage::suchen()
{
    // Only one search runs at a time. A click while one runs does nothing, and the button is also
    // disabled below.
    if (m_suche)
        return;
    const CalDavKonto k = kontoAusFeldern();
    QString fehler;
    // The address is checked before any thread starts, and an invalid one only shows the reason.
    const QUrl url = k.url(&fehler);
    if (!url.isValid()) {
        m_status->setText(fehler);
        return;
    }
    m_suchen->setEnabled(false);
    m_status->setText(QStringLiteral("Suche die Kalender unter %1 ...").arg(url.toString()));
    // The result list and the failure reason are shared between the worker and the finished
    // handler. The worker gets its own copy of the account, so editing the fields meanwhile does
    // not affect the search.
    auto liste = std::make_shared<QList<CalDavAbgleich::Kalenderwahl>>();
    auto grund = std::make_shared<QString>();
    m_suche = QThread::create([k, url, liste, grund] {
        CalDavClient client(k.benutzer, k.passwort);
        *liste = CalDavAbgleich::kalenderFinden(client, url, grund.get());
    });
    // Runs on the page's thread after the worker has ended. The combo is replaced by the found
    // calendars, shown as "name (path)". With three found, the status reads "3 Kalender gefunden.
    // …". With none, it shows the reason the search gave.
    connect(m_suche, &QThread::finished, this, [this, liste, grund] {
        m_suche->deleteLater();
        m_suche = nullptr;
        m_suchen->setEnabled(true);
        m_kalender->clear();
        for (const CalDavAbgleich::Kalenderwahl& w : std::as_const(*liste))
            m_kalender->addItem(QStringLiteral("%1 (%2)").arg(w.name, QUrl(w.url).path()),
                                QStringList{w.url, w.name});
        m_status->setText(
            liste->isEmpty()
                ? *grund
                : QStringLiteral("%1 Kalender gefunden. Bitte einen wählen und das Konto speichern.")
                      .arg(liste->size()));
    });
    // Started only after the connection above, so the finished signal cannot be missed.
    m_suche->start();
}

void CalDavSettingsPage::speichern()
{
    const CalDavKonto k = kontoAusFeldern();
    QString fehler;
    // The address is checked first, then whether a calendar has been chosen.
    if (!k.url(&fehler).isValid()) {
        m_status->setText(fehler);
        return;
    }
    if (!k.eingerichtet()) {
        m_status->setText(QStringLiteral("Bitte zuerst die Kalender suchen und einen wählen."));
        return;
    }
    PasswordStore passwoerter(m_settings, m_keyring, CalDavKonto::Abschnitt);
    // If storing fails, the fields keep what the user typed, so they can try again.
    if (!k.speichern(m_settings, passwoerter)) {
        m_status->setText(QStringLiteral("Das CalDAV-Konto konnte nicht gespeichert werden."));
        return;
    }
    // Reloading clears the password field and shows "(gespeichert)" in it. It also enables the
    // sync and remove buttons.
    laden();
    Q_EMIT kontoGeaendert();
}

void CalDavSettingsPage::entfernen()
{
    PasswordStore passwoerter(m_settings, m_keyring, CalDavKonto::Abschnitt);
    // Removes the account without asking for confirmation. Reloading afterwards shows "Kein
    // CalDAV-Konto eingerichtet." and disables the sync and remove buttons.
    CalDavKonto::entfernen(m_settings, passwoerter);
    laden();
    Q_EMIT kontoGeaendert();
}

} // namespace tirsanel
