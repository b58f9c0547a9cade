#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace tirsanel {

class Kalender;
struct Einstellungen;

// One appointment of today or tomorrow that the alarm may ring for.
struct WeckerEintrag
{
    QString text;       // the list item: time as "HH:mm:ss", a blank, the entry's text
    QDateTime termin;   // local date and time of the appointment
    QString schluessel; // the appointment on its day, the same after every rebuild
    bool serie = false; // a series occurrence

    bool operator==(const WeckerEintrag&) const = default;
};

enum class WeckerArt
{
    Vorwarnung, // the lead minute
    Genau,      // the appointment's own minute
    Spaeter     // "Später erinnern" came due
};

// One ring the check decided on.
struct WeckerKlingeln
{
    WeckerEintrag eintrag;
    WeckerArt art = WeckerArt::Vorwarnung;
    bool verspaetet = false; // its minute passed while no check ran (sleep, clock jump)
    QDateTime faellig;       // local: the minute it was meant to ring

    bool operator==(const WeckerKlingeln&) const = default;
};

// The alarm: its list of appointments that may still ring, the hint and caption of
// its button, and the check that decides what rings. Everything is computed from the
// entries of the calendar, the settings and Clock::instance().
//
// Each appointment rings at most once for its lead minute and once for its own
// minute, however often the check runs in that minute, and also across a restart of the
// program when a memory file is set. A minute that passed without
// a check (the machine slept, the clock jumped forward) is made up for at the next
// check, once and late, but never for a minute before today.
class Wecker
{
public:
    static constexpr int breiteMitAnzahl = 34;
    static constexpr int breiteOhne = 28;

    explicit Wecker(Kalender& kalender);

    // The file that keeps what already rang today, so that a restart in the same minute
    // rings nothing twice. Read at once; written after every check that rang.
    void setGedaechtnis(const QString& datei);

    // WeckerActiveClick: rebuilds the list (empty while off). Switching on counts the
    // minutes from that moment; switching off forgets them and the pending "Später
    // erinnern", so the time while it was off is never made up for.
    void aufbauen(const Einstellungen& e, bool aktiv);
    bool aktiv() const { return m_aktiv; }
    const QList<WeckerEintrag>& liste() const { return m_liste; }

    // The button: hint text, caption (the item count, or empty) and width.
    QString hinweis() const;
    QString beschriftung() const;
    int knopfBreite() const;

    // WeckerTimerTimer: what rings now, lead rings first, each group in list order.
    // The list is rebuilt afterwards, so it drops appointments whose time has come.
    QList<WeckerKlingeln> pruefen(const Einstellungen& e);

    // The message of a ring; a late one says when it was due.
    static QString meldung(const WeckerKlingeln& k);

    // Rings the appointment again after `minuten` minutes from now.
    void spaeterErinnern(const WeckerEintrag& eintrag, int minuten);
    struct Spaeter
    {
        WeckerEintrag eintrag;
        QDateTime faellig; // local
    };
    const QList<Spaeter>& spaeter() const { return m_spaeter; }

    // The appointments of today and tomorrow that the settings let ring, in list order,
    // whatever the time of day.
    static QList<WeckerEintrag> kandidaten(Kalender& kalender, const Einstellungen& e, const QDate& heute);
    // Whether an appointment belongs into the list at `jetzt` (today: still to come;
    // tomorrow: shortly after midnight, within the lead time, and already later today).
    static bool gehoertInListe(const WeckerEintrag& eintrag, const QDateTime& jetzt, int vorlaufMinuten);
    static QString hinweisAus()
    {
        return QStringLiteral("Aktiviert / deaktiviert den Wecker. Derzeit deaktiviert.");
    }

private:
    void spaeterFaellige(const QDateTime& jetzt, QList<WeckerKlingeln>& klingeln);
    bool geklingeltAufraeumen(qint64 abMinute);
    void gedaechtnisLaden();
    void gedaechtnisSchreiben() const;

    Kalender& m_kalender;
    bool m_aktiv = false;
    int m_vorlauf = 15;
    QList<WeckerEintrag> m_liste;
    QList<Spaeter> m_spaeter;
    QDateTime m_letztePruefung;          // UTC; invalid before the first check since arming
    QHash<QString, qint64> m_geklingelt; // "key|kind|minute" -> that minute
    QString m_gedaechtnis;               // empty: kept in memory only
};

} // namespace tirsanel
