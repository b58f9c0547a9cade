#pragma once

#include "model/AboMarke.h"
#include "model/TerminListe.h"
#include "subscriptions/AboAbruf.h"
#include "subscriptions/AboListe.h"
#include "subscriptions/Abonnement.h"

#include <QHash>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QTimer;

namespace tirsanel {

class Kalender;
class KeyringBackend;
class PasswordStore;
class SettingsStore;

// The subscribed calendars of a data folder as the window and the command line use
// them: the list, the entries of the kept copies shown in the calendar's days, and
// the fetches, each on its own schedule and never waiting in the event loop.
//
// A fetch that fails, or brings a file that cannot be read, keeps the copy fetched
// last and says so in the subscription's status; only a readable file replaces it.
class AboVerwaltung : public QObject
{
    Q_OBJECT
public:
    using ProxyQuelle = std::function<QNetworkProxy()>;
    static constexpr int KopieFehltNachSekunden = 600;

    AboVerwaltung(Kalender& kalender, QObject* parent = nullptr);
    ~AboVerwaltung() override;

    AboListe& liste() { return m_liste; }
    const QList<Abonnement>& abos() const { return m_abos; }
    // A copy of the subscription with this name or id; a default one (empty id) without.
    Abonnement abo(const QString& nameOderId) const;

    // The proxy of the settings for every fetch; without a source no proxy is used
    // (not even one of the environment).
    void setProxyQuelle(ProxyQuelle quelle) { m_proxyQuelle = std::move(quelle); }
    static QNetworkProxy proxyAusEinstellungen(const SettingsStore& settings,
                                               const PasswordStore* passwoerter);

    // Where the passwords of subscriptions are kept (null: the protected form). Only
    // with it set does laden() move a password still written in an address out of the
    // list; a reader without it (the days of the command line) leaves the file alone.
    void setSchluesselbund(std::shared_ptr<KeyringBackend> keyring);

    // Reads the list and the kept copies and hands their entries to the calendar.
    // False (with the reason) when the list cannot be read; the calendar then keeps
    // what it showed.
    bool laden(QString* fehler = nullptr);
    // laden() when the list file changed since the last look (another process).
    bool neuLadenWennGeaendert();

    // Adds a subscription (name unique, address valid); the first fetch is up to the caller.
    bool hinzufuegen(Abonnement abo, QString* fehler);
    bool entfernen(const QString& nameOderId, QString* fehler);
    // Takes name, address, colour, interval and the switches of the subscription with
    // this id; the fetch state stays. A changed address fetches anew from scratch.
    bool aendern(const Abonnement& abo, QString* fehler);

    // Starts the fetch of one subscription (by name or id), or of all of them.
    // False when there is no such subscription.
    bool aktualisieren(const QString& nameOderId = QString());
    // Whether a subscription is due: never fetched, or its interval passed since the
    // last attempt (by the program's clock).
    bool faellig(const Abonnement& abo) const;
    // Starts the fetches that are due; returns how many were started.
    int faelligeAktualisieren();
    // Checks every `pruefMs` for changes of the list and for fetches that are due.
    void zeitplanStarten(int pruefMs = 60000);

    bool laeuft() const { return !m_abrufe.isEmpty(); }
    int laufendeAbrufe() const { return static_cast<int>(m_abrufe.size()); }

    // The entries a kept copy holds, each marked with its subscription.
    static TerminListe termineAus(const Abonnement& abo, const QByteArray& daten, QString* fehler = nullptr);
    // One line for lists: "Name: Zustand (letzter Abruf …)".
    static QString zustandText(const Abonnement& abo);

Q_SIGNALS:
    // The list, a status or the shown entries changed.
    void geaendert();
    void abrufGestartet(const QString& id);
    void abrufFertig(const QString& id, bool ok);
    void alleAbrufeFertig();

private:
    void abrufStarten(const Abonnement& abo);
    // Takes user name and password out of the address of `abo`; the password goes to
    // the keyring (or its protected form). `bisher` is the stored state of the same
    // subscription: its password stays when the user name did.
    void zugangAbtrennen(Abonnement& abo, const Abonnement* bisher);
    void zugangUmziehen(const QList<Abonnement>& liste);
    void abrufFertigVerarbeiten(const QString& id, const QUrl& adresse, const AboAbruf::Ergebnis& e);
    void termineEinblenden();
    static TerminListe neuMarkiert(const Abonnement& abo, const TerminListe& termine);
    static std::shared_ptr<const AboMarke> markeVon(const Abonnement& abo);
    QNetworkAccessManager& netz();

    Kalender& m_kalender;
    AboListe m_liste;
    QList<Abonnement> m_abos;
    QHash<QString, TerminListe> m_termine;  // by id, from the kept copies
    QHash<QString, QDateTime> m_kopieStand; // when each kept copy was read
    QHash<QString, AboAbruf*> m_abrufe;     // running fetches by id
    QNetworkAccessManager* m_netz = nullptr;
    ProxyQuelle m_proxyQuelle;
    QTimer* m_zeitplan = nullptr;
    std::shared_ptr<KeyringBackend> m_keyring;
    QDateTime m_dateiStand;
};

} // namespace tirsanel
