/*
 * The sync page of the settings window: server and access key of the account, the switches for
 * automatic sync and HTTPS, user name, user and data password, and the addresses of the account
 * web pages. inSteuerelemente fills the fields from the options and ausSteuerelementen writes them
 * back. Passwords are not part of the options: they go straight to the PasswordStore when a
 * "setzen"/"ändern" button is pressed, and the page keeps the last stored or loaded value of each
 * in m_passwort while the field shows only Sternchen. A change of the data password is asked for
 * in a small dialog and sent on as neuVerschluesselnAngefordert; datenpasswortUebernehmen stores
 * the new one when the re-encryption reports it.
 */
#include "SyncSettingsPage.h"

#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/Einstellungen.h"
#include "sync/SyncKonto.h"
#include "ui/settings/SettingsFields.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tirsanel {

using SettingsFields::check;
using SettingsFields::feld;
using SettingsFields::knopf;

namespace {

// Slot of a password kind in m_passwort: Datenpasswort is 1, every other kind 0, so the user
// password sits at 0 and the proxy password has to be kept away from this array, as passwort does.
int index(PasswortArt art)
{
    return art == PasswortArt::Datenpasswort ? 1 : 0;
}

// Labels for longer texts wrap so the page does not widen to the length of the text.
QLabel* umbrechend(const QString& text)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    return l;
}

} // namespace

SyncSettingsPage::SyncSettingsPage(PasswordStore& passwoerter, QWidget* parent)
    : QWidget(parent), m_passwoerter(passwoerter)
{
    setObjectName(QStringLiteral("TabSheet8"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(kontoZeile());

    auto* form = new QFormLayout;
    m_server = feld("SyncServer", QStringLiteral("Adresse des Servers, über den synchronisiert wird, z.B. "
                                                 "sync.example.org oder sync.example.org:8443"));
    m_server->setPlaceholderText(QStringLiteral("z.B. sync.example.org"));
    form->addRow(QStringLiteral("Server:"), m_server);
    m_serverUrl = feld("ServerURL", QStringLiteral("Dieser Zugriffsschlüssel wird beim Anlegen eines neuen "
                                                   "Kontos zur Synchronisation erstellt."));
    form->addRow(QStringLiteral("Zugriffsschlüssel des Kontos:"), m_serverUrl);
    l->addLayout(form);

    m_syncAktiv = check("SynchronisationAktiv",
                        QStringLiteral("Automatische Internet-Synchronisation für gleichzeitige Benutzung "
                                       "aktivieren"),
                        QStringLiteral("Synchronisiert mehrere Tirsanels und ggf. die Tirsanel App über das "
                                       "Internet.  (s. Hilfe - Tipps)"));
    // clicked, not toggled: only a user's click runs the check, not setChecked from
    // inSteuerelemente or from the check itself.
    connect(m_syncAktiv, &QCheckBox::clicked, this, &SyncSettingsPage::SynchronisationAktivClick);
    l->addWidget(m_syncAktiv);
    m_useSSL = check("useSSL", QStringLiteral("Verschlüsselte Übertragung HTTPS nutzen (empfohlen!)"),
                     QStringLiteral("Aktiviert den Aufbau einer verschlüsselten Verbindung zur "
                                    "Synchronisation. Die Daten selbst sind aber immer auch verschlüsselt."));
    // Keeps the warning in step with each click by the user; inSteuerelemente blocks this signal
    // and updates the warning itself.
    connect(m_useSSL, &QCheckBox::toggled, this, &SyncSettingsPage::httpsWarnungZeigen);
    l->addWidget(m_useSSL);
    m_httpsWarnung = umbrechend(HttpsWarnung);
    m_httpsWarnung->setObjectName(QStringLiteral("useSSLWarnung"));
    m_httpsWarnung->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    // Hidden until the options are loaded; inSteuerelemente decides the first state.
    m_httpsWarnung->hide();
    l->addWidget(m_httpsWarnung);

    l->addWidget(passwortFelder());
    l->addWidget(umbrechend(QStringLiteral(
        "Mit diesem Passwort werden die Termintexte verschlüsselt BEVOR die Termine über das Internet "
        "übertragen werden. Bitte ein gegenüber dem Benutzerpasswort unterschiedliches Passwort "
        "verwenden!")));
    l->addWidget(umbrechend(QStringLiteral(
        "Hinweis: die Passwörter werden hier nicht dauerhaft im Klartext angezeigt sondern nur mit zehn "
        "Sternchen angedeutet falls sie gesetzt sind.")));

    auto* hilfe = new QHBoxLayout;
    hilfe->addWidget(
        new QLabel(QStringLiteral("Eine Anleitung zum Einrichten der Synchronisation finden Sie in der")));
    QPushButton* online =
        knopf("BitBtn4", QStringLiteral("OnlineHilfe"),
              QStringLiteral("Öffnet die OnlineHilfe, das ist eine Internetseite mit vielen "
                             "Artikeln rum um Tirsanel"));
    QPushButton* verwalten = knopf("BitBtn5", QStringLiteral("Konto verwalten"),
                                   QStringLiteral("Öffnet die Internetseite, auf der das eingetragene "
                                                  "Synchronisationskonto verwaltet werden kann."));
    connect(online, &QPushButton::clicked, this, &SyncSettingsPage::BitBtn4Click);
    connect(verwalten, &QPushButton::clicked, this, &SyncSettingsPage::BitBtn5Click);
    hilfe->addWidget(online);
    hilfe->addStretch();
    hilfe->addWidget(verwalten);
    l->addLayout(hilfe);
    l->addWidget(adressFelder());
    l->addStretch();
}

QWidget* SyncSettingsPage::kontoZeile()
{
    auto* zeile = new QWidget;
    auto* l = new QHBoxLayout(zeile);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Falls Sie noch keinen Zugriffsschlüssel haben:")));
    QPushButton* neu = knopf("Button10", QStringLiteral("Neues Konto anlegen"),
                             QStringLiteral("Öffnet die Internetseite, auf der ein neues Konto zur "
                                            "Synchronisierung mehrerer Tirsanels angelegt werden kann."));
    connect(neu, &QPushButton::clicked, this, &SyncSettingsPage::Button10Click);
    l->addWidget(neu);
    l->addStretch();
    return zeile;
}

QWidget* SyncSettingsPage::passwortFelder()
{
    auto* felder = new QWidget;
    auto* grid = new QGridLayout(felder);
    grid->setContentsMargins(0, 0, 0, 0);
    m_benutzername = feld("Benutzername");
    m_benutzerpasswort = feld("Benutzerpasswort");
    m_datenpasswort = feld("Datenpasswort", QStringLiteral("Bitte auf exakte Schreibweise achten! "));
    for (QLineEdit* f : {m_benutzerpasswort, m_datenpasswort}) {
        // Typed passwords are never shown in the clear.
        f->setEchoMode(QLineEdit::Password);
    }
    const QString knopfHinweis =
        QStringLiteral("Bitte zuerst das Passwort ändern und anschließend diesen Knopf drücken");
    // m_button11 belongs to the user password, m_button12 to the data password; both start as
    // "setzen" and read "ändern" once a password is stored.
    m_button11 = knopf("Button11", QStringLiteral("setzen"), knopfHinweis);
    m_button12 = knopf("Button12", QStringLiteral("setzen"), knopfHinweis);
    connect(m_button11, &QPushButton::clicked, this, &SyncSettingsPage::Button11Click);
    connect(m_button12, &QPushButton::clicked, this, &SyncSettingsPage::Button12Click);
    grid->addWidget(new QLabel(QStringLiteral("Benutzername:")), 0, 0);
    grid->addWidget(m_benutzername, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Benutzerpasswort:")), 1, 0);
    grid->addWidget(m_benutzerpasswort, 1, 1);
    grid->addWidget(m_button11, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Datenverschlüsselungspasswort:")), 2, 0);
    grid->addWidget(m_datenpasswort, 2, 1);
    grid->addWidget(m_button12, 2, 2);
    QPushButton* neuVerschluesseln = knopf(
        "DatenNeuVerschluesseln", NeuVerschluesselnText,
        QStringLiteral("Ändert das Datenverschlüsselungspasswort des Kontos: alle Termine werden mit dem "
                       "neuen Passwort verschlüsselt erneut übertragen. Eine abgebrochene Änderung wird "
                       "mit denselben Passwörtern wiederholt und so abgeschlossen."));
    connect(neuVerschluesseln, &QPushButton::clicked, this, &SyncSettingsPage::neuVerschluesselnClick);
    // Spans columns 1 and 2 of row 3, under the data password field and its button.
    grid->addWidget(neuVerschluesseln, 3, 1, 1, 2, Qt::AlignLeft);
    return felder;
}

QWidget* SyncSettingsPage::adressFelder()
{
    auto* felder = new QWidget;
    auto* form = new QFormLayout(felder);
    form->setContentsMargins(0, 0, 0, 0);
    const QString leer = QStringLiteral("leer: Seite des Servers bzw. von Tirsanel");
    m_neuesKontoUrl = feld("SyncNeuesKontoURL", QStringLiteral("Internetseite, die \"Neues Konto anlegen\" "
                                                               "öffnet (http:// oder https://)"));
    m_neuesKontoUrl->setPlaceholderText(leer);
    m_kontoVerwaltenUrl =
        feld("SyncKontoVerwaltenURL", QStringLiteral("Internetseite, die \"Konto verwalten\" öffnet; der "
                                                     "Zugriffsschlüssel wird angehängt (http:// oder "
                                                     "https://)"));
    m_kontoVerwaltenUrl->setPlaceholderText(leer);
    form->addRow(QStringLiteral("Seite \"Neues Konto anlegen\":"), m_neuesKontoUrl);
    form->addRow(QStringLiteral("Seite \"Konto verwalten\":"), m_kontoVerwaltenUrl);
    return felder;
}

// --- options ------------------------------------------------------------------------------

void SyncSettingsPage::inSteuerelemente(const Einstellungen& e)
{
    // Signals of both boxes are blocked while the options are loaded; the warning is then set once
    // by hand at the end.
    const QSignalBlocker a(m_syncAktiv), b(m_useSSL);
    m_server->setText(e.SyncServer);
    m_serverUrl->setText(e.ServerURL);
    m_syncAktiv->setChecked(e.SynchronisationAktiv);
    m_useSSL->setChecked(e.useSSL);
    m_benutzername->setText(e.Benutzername);
    m_neuesKontoUrl->setText(e.SyncNeuesKontoURL);
    m_kontoVerwaltenUrl->setText(e.SyncKontoVerwaltenURL);
    // WebHost has no field on this page; it is kept so that werte and BitBtn4Click can use it.
    m_webHost = e.WebHost;
    httpsWarnungZeigen();
}

void SyncSettingsPage::ausSteuerelementen(Einstellungen& e) const
{
    e.SyncServer = m_server->text().trimmed();
    // ServerURL is the one text stored untrimmed here; trimming happens where it is used, as in
    // konto or in the ServerURL test of SyncRunWiring.
    e.ServerURL = m_serverUrl->text();
    e.SynchronisationAktiv = m_syncAktiv->isChecked();
    e.useSSL = m_useSSL->isChecked();
    e.Benutzername = m_benutzername->text();
    e.SyncNeuesKontoURL = m_neuesKontoUrl->text().trimmed();
    e.SyncKontoVerwaltenURL = m_kontoVerwaltenUrl->text().trimmed();
}

// Full options for building an account from this page alone, including the WebHost that
// ausSteuerelementen leaves out.
Einstellungen SyncSettingsPage::werte() const
{
    Einstellungen e;
    ausSteuerelementen(e);
    e.WebHost = m_webHost;
    return e;
}

void SyncSettingsPage::httpsWarnungZeigen()
{
    m_httpsWarnung->setVisible(!m_useSSL->isChecked());
}

void SyncSettingsPage::SynchronisationAktivClick()
{
    // Switching sync off needs no check.
    if (!m_syncAktiv->isChecked())
        return;
    // Password fields count as filled when they show Sternchen, so a stored password passes; user
    // name and key must be non-blank after trimming, a password only non-empty.
    const bool fehlt = m_serverUrl->text().trimmed().isEmpty() ||
                       m_benutzername->text().trimmed().isEmpty() || m_benutzerpasswort->text().isEmpty() ||
                       m_datenpasswort->text().isEmpty();
    if (!fehlt)
        return;
    UserDialogs::instance().message(QStringLiteral("Bitte zuerst einen Kalender zur Synchronisation anlegen "
                                                   "und unten entsprechend eintragen."));
    // The user's click had checked the box; it is reset so automatic sync is not switched on
    // without an account.
    m_syncAktiv->setChecked(false);
}

// --- passwords ----------------------------------------------------------------------------

void SyncSettingsPage::passwoerterWiederherstellen()
{
    // Table of the two kinds this page holds, with their field and button, so both go through the
    // same steps.
    const struct
    {
        PasswortArt art;
        QLineEdit* feld;
        QPushButton* knopf;
    } felder[] = {{PasswortArt::Benutzerpasswort, m_benutzerpasswort, m_button11},
                  {PasswortArt::Datenpasswort, m_datenpasswort, m_button12}};
    for (const auto& f : felder) {
        // Everything is reset first, so a kind that is not set, or fails to load, ends with an
        // empty field, an empty cached value and "setzen".
        f.knopf->setText(QStringLiteral("setzen"));
        f.feld->clear();
        m_passwort[index(f.art)].clear();
        if (!m_passwoerter.isSet(f.art))
            continue;
        QString passwort;
        Result gelesen;
        const PasswordStore::Status status = m_passwoerter.load(f.art, passwort, &gelesen);
        // The load result is handed to the user whatever the status.
        UserDialogs::instance().tell(gelesen);
        if (status != PasswordStore::Status::Ok)
            continue;
        m_passwort[index(f.art)] = passwort;
        // The field shows the placeholder, never the loaded text.
        f.feld->setText(Sternchen);
        f.knopf->setText(QStringLiteral("ändern"));
    }
}

QString SyncSettingsPage::passwort(PasswortArt art) const
{
    // The proxy password belongs to the debug page; this page has no slot for it and answers
    // empty.
    if (art == PasswortArt::Proxypasswort)
        return {};
    return m_passwort[index(art)];
}

void SyncSettingsPage::passwortSetzen(PasswortArt art, QLineEdit* feld, QPushButton* knopf)
{
    const QString neu = feld->text();
    // Pressing "ändern" without typing would make the placeholder the password.
    if (neu == Sternchen && m_passwoerter.isSet(art)) {
        UserDialogs::instance().message(QStringLiteral(
            "Bitte zuerst das neue Passwort in das Feld eintragen und anschließend den Knopf drücken."));
        return;
    }
    // When the store refuses, field, button and cached value stay as they were.
    if (!m_passwoerter.store(art, neu))
        return;
    // The cache changes only after the store took the password, so passwort() returns what was
    // stored.
    m_passwort[index(art)] = neu;
    feld->setText(Sternchen);
    knopf->setText(QStringLiteral("ändern"));
}

void SyncSettingsPage::Button11Click()
{
    passwortSetzen(PasswortArt::Benutzerpasswort, m_benutzerpasswort, m_button11);
}

void SyncSettingsPage::Button12Click()
{
    passwortSetzen(PasswortArt::Datenpasswort, m_datenpasswort, m_button12);
}

void SyncSettingsPage::neuVerschluesselnClick()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("NeuVerschluesselnDialog"));
    dialog.setWindowTitle(QStringLiteral("Datenverschlüsselungspasswort ändern"));
    auto* form = new QFormLayout(&dialog);
    form->addRow(umbrechend(QStringLiteral(
        "Alle Termine werden mit dem neuen Passwort verschlüsselt erneut zum Dienst übertragen, auch "
        "gelöschte. Danach muss das neue Passwort auf allen anderen Geräten eingetragen werden.")));
    // Index 0 holds the old password, 1 the new one, 2 its repetition.
    QLineEdit* felder[3];
    const char* namen[3] = {"AltesDatenpasswort", "NeuesDatenpasswort", "NeuesDatenpasswort2"};
    const QString beschriftung[3] = {QStringLiteral("Bisheriges Passwort:"),
                                     QStringLiteral("Neues Passwort:"),
                                     QStringLiteral("Neues Passwort wiederholen:")};
    for (int i = 0; i < 3; ++i) {
        felder[i] = new QLineEdit(&dialog);
        felder[i]->setObjectName(QString::fromLatin1(namen[i]));
        felder[i]->setEchoMode(QLineEdit::Password);
        form->addRow(beschriftung[i], felder[i]);
    }
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    knoepfe->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ändern"));
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    form->addRow(knoepfe);
    connect(knoepfe, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The lambda captures the locals by reference; they outlive it because exec blocks until the
    // dialog is closed.
    connect(knoepfe, &QDialogButtonBox::accepted, &dialog, [&] {
        // A mismatch leaves the dialog open for correction; the only check here is that both new
        // entries match, and the old password goes out as typed.
        if (felder[1]->text() != felder[2]->text()) {
            UserDialogs::instance().message(
                QStringLiteral("Die beiden Eingaben des neuen Passworts stimmen nicht überein."),
                UserDialogs::Icon::Warning);
            return;
        }
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Only the texts go out; the store and the page change in datenpasswortUebernehmen once the
    // re-encryption reports the new password.
    Q_EMIT neuVerschluesselnAngefordert(felder[0]->text(), felder[1]->text());
}

bool SyncSettingsPage::datenpasswortUebernehmen(const QString& passwort)
{
    // On a refused store it returns false and the page keeps showing the previous state.
    if (!m_passwoerter.store(PasswortArt::Datenpasswort, passwort))
        return false;
    m_passwort[index(PasswortArt::Datenpasswort)] = passwort;
    m_datenpasswort->setText(Sternchen);
    m_button12->setText(QStringLiteral("ändern"));
    return true;
}

// --- web pages ----------------------------------------------------------------------------

SyncKonto SyncSettingsPage::konto() const
{
    SyncKonto k = SyncKonto::aus(werte());
    // The access key is trimmed so that a key pasted with blanks still counts and builds a usable
    // address.
    k.zugriffsschluessel = k.zugriffsschluessel.trimmed();
    return k;
}

bool SyncSettingsPage::oeffnen(const QUrl& adresse, const QString& eingestellt)
{
    // The warning quotes the address as entered, eingestellt, not the parsed form.
    if (!adresse.isValid()) {
        UserDialogs::instance().message(QStringLiteral("Die eingetragene Adresse \"") + eingestellt +
                                            QStringLiteral("\" ist keine gültige Internetadresse. Bitte eine "
                                                           "Adresse eintragen, die mit http:// oder https:// "
                                                           "beginnt, oder das Feld leer lassen."),
                                        UserDialogs::Icon::Warning);
        return false;
    }
    // The result of WebLinks::oeffnen is passed through.
    return WebLinks::oeffnen(adresse);
}

void SyncSettingsPage::Button10Click()
{
    const SyncKonto k = konto();
    // The return value is not needed: oeffnen has already told the user of an invalid address.
    oeffnen(k.neuesKontoUrl(), k.neuesKontoAdresse);
}

void SyncSettingsPage::BitBtn4Click()
{
    // Built from the WebHost of the options, kept by inSteuerelemente.
    WebLinks::oeffnen(WebLinks(m_webHost).onlineHilfe());
}

void SyncSettingsPage::BitBtn5Click()
{
    const SyncKonto k = konto();
    UserDialogs& dialoge = UserDialogs::instance();
    // Without a key there is no account to manage, so no page is opened.
    if (k.zugriffsschluessel.isEmpty()) {
        dialoge.message(
            QStringLiteral("Es wurde noch kein Konto eingerichtet, daher kann die Verwaltungsseite "
                           "nicht aufgerufen werden."));
        return;
    }
    const QUrl adresse = k.kontoVerwaltenUrl();
    // An invalid address goes through oeffnen only for its warning.
    if (!adresse.isValid()) {
        oeffnen(adresse, k.kontoVerwaltenAdresse);
        return;
    }
    // The note comes before the page opens, so the user knows which user name to log in with.
    dialoge.message(QStringLiteral("Es wird nun die Verwaltungsseite des Kalender-Synchronisationskontos "
                                   "geöffnet.\r\nLoggen Sie sich bitte mit dem Benutzerkonto zur Verwaltung "
                                   "ein (Benutzername beginnt mit \"A_\")"));
    WebLinks::oeffnen(adresse);
}

} // namespace tirsanel
