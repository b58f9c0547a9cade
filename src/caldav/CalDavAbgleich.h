#pragma once

#include "caldav/CalDavClient.h"
#include "caldav/CalDavKonto.h"
#include "caldav/CalDavZustand.h"
#include "model/TTermin.h"
#include "model/TerminListe.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

namespace tirsanel {

class Kalender;

// One two-way sync with a CalDAV calendar. laufen() works on a copy of the entries and
// talks to the server (in any thread); what it found for the calendar is applied by
// anwenden() where the calendar lives. Local new, changed and deleted entries go up
// (If-None-Match: * / If-Match with the known ETag), the server's changes come down
// (sync-collection where offered, else by ETags). When both sides changed an entry the
// server's version is taken and ours stays beside it as a new entry; a deletion on one
// side and a change on the other keeps the change.
class CalDavAbgleich
{
public:
    struct Kalenderwahl
    {
        QString url;
        QString name;
        QStringList komponenten; // VEVENT, VTODO, ...
    };
    // The calendars at an address: the address itself when it is one, otherwise those
    // found through /.well-known/caldav, current-user-principal and calendar-home-set.
    // Empty with a German `fehler` when there are none or the server refuses.
    static QList<Kalenderwahl> kalenderFinden(CalDavClient& client, const QUrl& adresse, QString* fehler);
    // The one named by display name or path among them; `fehler` lists the choices.
    static std::optional<Kalenderwahl> kalenderWaehlen(const QList<Kalenderwahl>& liste,
                                                       const QString& wunsch, QString* fehler);

    struct Ergebnis
    {
        bool ok = false;                    // every step done; otherwise `fehler` says what was left
        QString fehler;                     // German
        QList<TTermin> setzen;              // put in place by TUID, or added
        QHash<QString, DateValue> erwartet; // TUID -> Timestamp of the copy the run saw
        QStringList loeschen;               // TUIDs the server deleted
        QStringList meldungen;              // conflicts, German
        QStringList log;
        int hoch = 0;      // PUT
        int geloescht = 0; // DELETE
        int runter = 0;    // objects taken from the server
        int konflikte = 0;
        CalDavZustand zustand;
    };

    CalDavAbgleich(const CalDavKonto& konto, const QTimeZone& zone = QTimeZone::systemTimeZone());

    Ergebnis laufen(const TerminListe& termine, CalDavZustand zustand);

    struct Anwendung
    {
        int geaendert = 0;
        int uebergangen = 0; // changed here while the run went; they go up next time
    };
    // Applies the result to the calendar, saves the store and the state. Entries changed
    // since the copy was taken are left alone.
    static Anwendung anwenden(Kalender& kalender, Ergebnis& ergebnis, QString* fehler);

    // Deep copy of the entries, for a run in another thread.
    static TerminListe kopie(const TerminListe& termine);

private:
    struct Lokal
    {
        QByteArray text;
        QByteArray fingerabdruck;
        QStringList tuids;
    };
    struct Fern
    {
        QString href;
        QByteArray etag;
        QByteArray daten;
    };

    // One sync-collection from `token`, followed through the pages of a server that
    // answers in parts; ok only when the last page came.
    struct SyncSeiten
    {
        bool ok = false;
        CalDavClient::Antwort antwort; // the last one
        QHash<QString, QByteArray> etags;
        QSet<QString> weg;
        QString token;
        int seiten = 0; // pages after the first
    };
    SyncSeiten syncCollection(const QString& token);
    bool auflisten(CalDavZustand& zustand, QHash<QString, QByteArray>& server, QSet<QString>& weg,
                   bool& vollstaendig, QString& token);
    QHash<QString, Fern> holen(const QStringList& hrefs);
    void serverFassungNehmen(const QString& schluessel, const Fern& fern, const TerminListe& eintraege);
    void konflikt(const QString& schluessel, const Fern& fern, const TerminListe& eintraege);
    TerminListe einlesen(const Fern& fern, QString* schluessel);
    QString neuerHref(const QString& tuid) const;
    QUrl adresse(const QString& href) const;
    void hochladen(QList<std::pair<QString, CalDavClient::Anfrage>> auftraege);
    QString tokenNachSchreiben(const QString& token);

    CalDavKonto m_konto;
    QTimeZone m_zone;
    CalDavClient m_client;
    QUrl m_basis;
    Ergebnis m_ergebnis;
    QHash<QString, TerminPtr> m_lokaleEintraege; // by TUID, deleted ones left out
    QHash<QString, TerminPtr> m_alleEintraege;   // by TUID, deleted ones too
    QHash<QString, Lokal> m_lokal;               // by the TUID of the object
    QHash<QString, TTermin> m_kopien;            // conflict copies waiting for their upload
};

} // namespace tirsanel
