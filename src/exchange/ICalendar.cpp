#include "ICalendar.h"

#include "calendar/SerienRegel.h"
#include "model/DateValue.h"
#include "model/HexString.h"
#include "storage/TextDatei.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <array>
#include <cstring>
#include <libical/ical.h>
#include <memory>
#include <optional>

namespace tirsanel {

namespace {

// Tirsanel's own properties: what other calendars have no word for but a copy of
// Tirsanel needs to get the entry back as it was.
const char* const kArt = "X-TIRSANEL-ART";
const char* const kKategorie = "X-TIRSANEL-K";
const char* const kFarbe = "X-TIRSANEL-FARBE";
const char* const kLinks = "X-TIRSANEL-LINKS";
const char* const kAbhaken = "X-TIRSANEL-CHECK";

const std::array<const char*, 7> kTagKuerzel{"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

void libicalVorbereiten()
{
    static const bool einmal = [] {
        // A damaged file must give a message, never end the program.
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    Q_UNUSED(einmal);
}

struct ComponentLoeschen
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentLoeschen>;

QString kurz(const TTermin& t)
{
    return QStringLiteral("„%1“ (%2)")
        .arg(t.Text, dateOf(t.DatumZeit).toString(QStringLiteral("dd.MM.yyyy")));
}

QByteArray datumText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// ---------------------------------------------------------------- export

class Schreiber
{
public:
    Schreiber(const QTimeZone& zone, ICalendar::Export& ergebnis) : m_zone(zone), m_ergebnis(ergebnis)
    {
        m_cal.reset(icalcomponent_new_vcalendar());
        icalcomponent_add_property(m_cal.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(m_cal.get(), icalproperty_new_prodid("-//Tirsanel//Tirsanel 6//DE"));
        icalcomponent_add_property(m_cal.get(), icalproperty_new_calscale("GREGORIAN"));
        zoneVorbereiten();
    }

    // Finds the single entries that stand for a moved occurrence of a series in the list.
    void vorbereiten(const TerminListe& termine);
    void schreiben(const TTermin& t);
    // The entry with its moved occurrences as a VCALENDAR of its own; empty when the
    // entry is not written (deleted, a moved occurrence, a kind iCalendar lacks).
    QByteArray einzeln(const TTermin& t, QStringList& tuids);

    QByteArray text()
    {
        char* s = icalcomponent_as_ical_string_r(m_cal.get());
        QByteArray out(s);
        free(s);
        return out;
    }

private:
    void zoneVorbereiten();
    void eigenschaft(icalcomponent* c, const QByteArray& zeile)
    {
        if (icalproperty* p = icalproperty_new_from_string(zeile.constData()))
            icalcomponent_add_property(c, p);
    }
    void xEigenschaft(icalcomponent* c, const char* name, const QString& wert)
    {
        icalproperty* p = icalproperty_new_x(wert.toUtf8().constData());
        icalproperty_set_x_name(p, name);
        icalcomponent_add_property(c, p);
    }
    QByteArray zeitWert(DateValue v) const;
    QByteArray zeitParameter() const;
    void datumOderZeit(icalcomponent* c, const char* name, DateValue v, bool mitZeit);
    void gemeinsames(icalcomponent* c, const TTermin& t);
    void ganztaegig(icalcomponent* c, const QDate& von, const QDate& bis);
    icalcomponent* ereignis(const TTermin& t);
    void serie(icalcomponent* c, const TTermin& t);
    std::optional<QByteArray> regel(const TTermin& t) const;
    void aenderungen(const TTermin& serie);

    struct Aenderung
    {
        QDate tag; // the occurrence's day in the series
        const TTermin* termin;
    };

    QTimeZone m_zone;
    ICalendar::Export& m_ergebnis;
    ComponentPtr m_cal;
    QByteArray m_tzid; // empty: times as UTC (zone UTC) or floating (zone unknown to libical)
    bool m_utc = false;
    QHash<QString, QList<Aenderung>> m_aenderungen; // by the series' TUID
    QSet<QString> m_alsAenderung;                   // TUIDs written with their series
};

void Schreiber::zoneVorbereiten()
{
    const QByteArray id = m_zone.id();
    if (id == "Etc/UTC" || id.startsWith("UTC")) {
        m_utc = true;
        return;
    }
    icaltimezone* tz = icaltimezone_get_builtin_timezone(id.constData());
    if (!tz) {
        m_ergebnis.hinweise.append(
            QStringLiteral("Die Zeitzone „%1“ ist unbekannt; die Uhrzeiten wurden ohne "
                           "Zeitzone (als Ortszeit) geschrieben.")
                .arg(QString::fromLatin1(id)));
        return;
    }
    // libical names its zones with a prefix of its own; other readers know the plain name.
    icalcomponent* vtz = icalcomponent_new_clone(icaltimezone_get_component(tz));
    if (icalproperty* p = icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(p, id.constData());
    icalcomponent_add_component(m_cal.get(), vtz);
    m_tzid = id;
}

QByteArray Schreiber::zeitWert(DateValue v) const
{
    const QDateTime lokal(dateOf(v), timeOf(v), m_zone);
    if (m_utc)
        return lokal.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    return QDateTime(dateOf(v), timeOf(v)).toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

QByteArray Schreiber::zeitParameter() const
{
    return m_tzid.isEmpty() ? QByteArray() : ";TZID=" + m_tzid;
}

void Schreiber::datumOderZeit(icalcomponent* c, const char* name, DateValue v, bool mitZeit)
{
    if (mitZeit)
        eigenschaft(c, name + zeitParameter() + ':' + zeitWert(v));
    else
        eigenschaft(c, QByteArray(name) + ";VALUE=DATE:" + datumText(dateOf(v)));
}

void Schreiber::gemeinsames(icalcomponent* c, const TTermin& t)
{
    icalcomponent_add_property(c,
                               icalproperty_new_uid((t.TUID + ICalendar::kUidSuffix).toUtf8().constData()));
    const QDateTime stamp = t.Timestamp > 0
                                ? QDateTime(dateOf(t.Timestamp), timeOf(t.Timestamp), QTimeZone::utc())
                                : QDateTime::currentDateTimeUtc();
    eigenschaft(c, "DTSTAMP:" + stamp.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1());
    icalcomponent_add_property(c, icalproperty_new_summary(t.Text.toUtf8().constData()));
    if (t.k > 0)
        xEigenschaft(c, kKategorie, QString::number(t.k));
    if (!t.Links.isEmpty())
        xEigenschaft(c, kLinks, StrToHexString(t.Links));
}

void Schreiber::ganztaegig(icalcomponent* c, const QDate& von, const QDate& bis)
{
    eigenschaft(c, "DTSTART;VALUE=DATE:" + datumText(von));
    eigenschaft(c, "DTEND;VALUE=DATE:" + datumText(std::max(von, bis).addDays(1)));
}

std::optional<QByteArray> Schreiber::regel(const TTermin& t) const
{
    const int art = t.STconfi / 1000;
    const int detail = t.STconfi % 1000;
    const int n = t.STconfiNumber;
    QByteArray r;
    switch (art) {
    case SerienArt::AlleN: {
        static const std::array<const char*, 3> kFreq{"DAILY", "WEEKLY", "MONTHLY"};
        if (n <= 0 || detail < 0 || detail > 2)
            return std::nullopt;
        r = QByteArray("FREQ=") + kFreq[detail];
        if (n > 1)
            r += ";INTERVAL=" + QByteArray::number(n);
        break;
    }
    case SerienArt::AmNten:
    case SerienArt::AmNtenLetzten: {
        const int w = detail / 100;
        const int monat = detail % 100;
        if (w < 0 || w > 7 || monat > 12 || n < 1 || (w > 0 && n > 5) || (w == 0 && n > 31))
            return std::nullopt;
        const QByteArray pos = QByteArray::number(art == SerienArt::AmNtenLetzten ? -n : n);
        r = monat > 0 ? "FREQ=YEARLY;BYMONTH=" + QByteArray::number(monat) : QByteArray("FREQ=MONTHLY");
        r += w == 0 ? QByteArray(";BYMONTHDAY=" + pos) : QByteArray(";BYDAY=" + pos + kTagKuerzel[w - 1]);
        break;
    }
    case SerienArt::JedenWochentag:
        if (detail >= 0 && detail <= 6)
            r = QByteArray("FREQ=WEEKLY;BYDAY=") + kTagKuerzel[detail];
        else if (detail == 7)
            r = "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR";
        else if (detail == 8)
            r = "FREQ=WEEKLY;BYDAY=SA,SU";
        else
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    if (t.checkable) {
        const QDate ende = dateOf(t.DatumZeitEnde);
        if (hasTimeOfDay(t.DatumZeit))
            r += ";UNTIL=" + QDateTime(ende, QTime(23, 59, 59), m_zone)
                                 .toUTC()
                                 .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
                                 .toLatin1();
        else
            r += ";UNTIL=" + datumText(ende);
    }
    return r;
}

// The first day the rule itself gives: iCalendar counts DTSTART as an occurrence even
// where the rule does not fall, Tirsanel does not.
std::optional<qint64> ersterRegelTag(const TTermin& t)
{
    TTermin ohneAusnahmen = t;
    ohneAusnahmen.STException.clear();
    const SerienRegel regel(ohneAusnahmen);
    const qint64 erster = dayNumber(t.DatumZeit);
    // Eight years cover every rule, 29 February included.
    for (qint64 tag = erster; tag < erster + 366 * 8; ++tag) {
        if (!istDarstellbarerTag(tag))
            break;
        if (regel.trifft(Tagesangaben(tag)))
            return tag;
    }
    return std::nullopt;
}

// The valid days of an exception list, in order, with whether each is added.
QList<std::pair<QDate, bool>> ausnahmeTage(const QString& liste)
{
    static const QRegularExpression kAusnahme(QStringLiteral("([+-])(\\d{4})\\.(\\d{2})\\.(\\d{2})"));
    QList<std::pair<QDate, bool>> tage;
    for (const QRegularExpressionMatch& m : kAusnahme.globalMatch(liste)) {
        const QDate tag(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        if (tag.isValid())
            tage.append({tag, m.captured(1) == u'+'});
    }
    return tage;
}

void Schreiber::vorbereiten(const TerminListe& termine)
{
    QHash<QString, const TTermin*> nachTuid;
    for (const TerminPtr& t : termine) {
        if (t->del != 1)
            nachTuid.insert(t->TUID, t.get());
    }
    for (const TerminPtr& s : termine) {
        if (s->del == 1 || s->Typ != TerminTyp::Serie || !regel(*s))
            continue;
        for (const auto& [tag, plus] : ausnahmeTage(s->STException)) {
            const TTermin* e = plus ? nullptr : nachTuid.value(ICalendar::tuidDerAenderung(s->TUID, tag));
            if (!e || (e->Typ != TerminTyp::Termin && e->Typ != TerminTyp::Mehrtaegig) ||
                m_alsAenderung.contains(e->TUID))
                continue;
            // A RECURRENCE-ID names an occurrence of the rule; anything else stays a single entry.
            TTermin ohne = *s;
            ohne.STException.remove(u'-' + SerienDatumText(tag), Qt::CaseInsensitive);
            if (!IstSerienTag(ohne, toDateValue(tag)))
                continue;
            m_aenderungen[s->TUID].append({tag, e});
            m_alsAenderung.insert(e->TUID);
        }
    }
}

// The moved occurrences of a series: the series' UID, the old day as RECURRENCE-ID.
void Schreiber::aenderungen(const TTermin& serie)
{
    const bool mitZeit = hasTimeOfDay(serie.DatumZeit);
    const QTime zeit = timeOf(serie.DatumZeit);
    const QByteArray uid = (serie.TUID + ICalendar::kUidSuffix).toUtf8();
    for (const Aenderung& a : m_aenderungen.value(serie.TUID)) {
        icalcomponent* c = ereignis(*a.termin);
        icalproperty_set_uid(icalcomponent_get_first_property(c, ICAL_UID_PROPERTY), uid.constData());
        if (mitZeit)
            eigenschaft(c, "RECURRENCE-ID" + zeitParameter() + ':' + zeitWert(toDateValue(a.tag, zeit)));
        else
            eigenschaft(c, "RECURRENCE-ID;VALUE=DATE:" + datumText(a.tag));
        icalcomponent_add_component(m_cal.get(), c);
        ++m_ergebnis.geschrieben;
    }
}

void Schreiber::serie(icalcomponent* c, const TTermin& t)
{
    const bool mitZeit = hasTimeOfDay(t.DatumZeit);
    const QTime zeit = timeOf(t.DatumZeit);
    const std::optional<QByteArray> r = regel(t);
    const std::optional<qint64> erster = r ? ersterRegelTag(t) : std::nullopt;
    const DateValue start = erster ? toDateValue(dateOf(*erster), zeit) : t.DatumZeit;
    datumOderZeit(c, "DTSTART", start, mitZeit);
    if (!mitZeit)
        eigenschaft(c, "DTEND;VALUE=DATE:" + datumText(dateOf(start).addDays(1)));
    if (!r) {
        m_ergebnis.hinweise.append(kurz(t) +
                                   QStringLiteral(": Die Serienregel „%1“ lässt sich in iCalendar nicht "
                                                  "ausdrücken; nur der erste Tag wurde exportiert.")
                                       .arg(STregeltext(t)));
        return;
    }
    if (!erster && !t.STException.contains(u'+'))
        m_ergebnis.hinweise.append(kurz(t) + QStringLiteral(": Die Serie fällt auf keinen Tag."));
    eigenschaft(c, "RRULE:" + *r);
    QSet<QDate> hinzu;
    for (const auto& [tag, plus] : ausnahmeTage(t.STException)) {
        if (plus)
            hinzu.insert(tag);
    }
    for (const Aenderung& a : m_aenderungen.value(t.TUID))
        hinzu.insert(a.tag); // the RECURRENCE-ID stands for it
    for (const auto& [tag, plus] : ausnahmeTage(t.STException)) {
        // A day both added and removed is an occurrence; an EXDATE would take it away.
        if (!plus && hinzu.contains(tag))
            continue;
        const char* name = plus ? "RDATE" : "EXDATE";
        if (mitZeit)
            eigenschaft(c, name + zeitParameter() + ':' + zeitWert(toDateValue(tag, zeit)));
        else
            eigenschaft(c, QByteArray(name) + ";VALUE=DATE:" + datumText(tag));
    }
}

icalcomponent* Schreiber::ereignis(const TTermin& t)
{
    icalcomponent* c = icalcomponent_new_vevent();
    gemeinsames(c, t);
    const QDate tag = dateOf(t.DatumZeit);
    switch (t.Typ) {
    case TerminTyp::Termin:
        if (hasTimeOfDay(t.DatumZeit))
            datumOderZeit(c, "DTSTART", t.DatumZeit, true);
        else
            ganztaegig(c, tag, tag);
        if (t.checkable)
            xEigenschaft(c, kAbhaken, t.checked ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case TerminTyp::Jaehrlich:
        ganztaegig(c, tag, tag);
        eigenschaft(c, "RRULE:FREQ=YEARLY");
        break;
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Tagesfarbe:
        ganztaegig(c, tag, dateOf(t.DatumZeitEnde));
        if (t.TFcolor != 0)
            xEigenschaft(c, kFarbe, QString::number(t.TFcolor));
        if (t.Typ == TerminTyp::Tagesfarbe) {
            xEigenschaft(c, kArt, QStringLiteral("TAGESFARBE"));
            eigenschaft(c, "TRANSP:TRANSPARENT");
        }
        break;
    case TerminTyp::Feiertag:
        ganztaegig(c, tag, tag);
        xEigenschaft(c, kArt, QStringLiteral("FEIERTAG"));
        eigenschaft(c, "TRANSP:TRANSPARENT");
        break;
    case TerminTyp::Serie:
        serie(c, t);
        break;
    }
    return c;
}

void Schreiber::schreiben(const TTermin& t)
{
    if (t.del == 1 || m_alsAenderung.contains(t.TUID))
        return;
    icalcomponent* c = nullptr;
    switch (t.Typ) {
    case TerminTyp::Aufgabe:
        c = icalcomponent_new_vtodo();
        gemeinsames(c, t);
        if (t.checkable)
            eigenschaft(c, "DUE;VALUE=DATE:" + datumText(dateOf(t.DatumZeit)));
        if (!t.Liste.isEmpty())
            icalcomponent_add_property(c, icalproperty_new_categories(t.Liste.toUtf8().constData()));
        icalcomponent_add_property(
            c, icalproperty_new_status(t.checked ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
        break;
    case TerminTyp::Termin:
    case TerminTyp::Jaehrlich:
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Feiertag:
    case TerminTyp::Serie:
    case TerminTyp::Tagesfarbe:
        c = ereignis(t);
        break;
    default:
        m_ergebnis.hinweise.append(kurz(t) +
                                   QStringLiteral(": Einträge der Art %1 kennt iCalendar nicht; er wurde "
                                                  "nicht exportiert.")
                                       .arg(t.Typ));
        return;
    }
    icalcomponent_add_component(m_cal.get(), c);
    ++m_ergebnis.geschrieben;
    if (t.Typ == TerminTyp::Serie)
        aenderungen(t);
}

QByteArray Schreiber::einzeln(const TTermin& t, QStringList& tuids)
{
    const int vorher = m_ergebnis.geschrieben;
    schreiben(t);
    if (m_ergebnis.geschrieben == vorher)
        return {};
    QByteArray out = text();
    QList<icalcomponent*> weg;
    for (icalcomponent* c = icalcomponent_get_first_component(m_cal.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(m_cal.get(), ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(c) != ICAL_VTIMEZONE_COMPONENT)
            weg.append(c);
    }
    for (icalcomponent* c : std::as_const(weg)) {
        icalcomponent_remove_component(m_cal.get(), c);
        icalcomponent_free(c);
    }
    tuids = {t.TUID};
    for (const Aenderung& a : m_aenderungen.value(t.TUID))
        tuids.append(a.termin->TUID);
    return out;
}

// ---------------------------------------------------------------- import

QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// An occurrence of a series that another calendar moved or cancelled (RECURRENCE-ID).
struct Aenderung
{
    QString uid;
    QDate tag;        // the day the occurrence had before
    TerminPtr termin; // what it became; empty when it was cancelled
};

class Leser
{
public:
    Leser(const QTimeZone& zone, ICalendar::Import& ergebnis);

    // A new VCALENDAR: its VTIMEZONEs are known to every component read after them.
    void kalenderBeginnen();
    void zoneAufnehmen(icalcomponent* vtz);
    void komponente(icalcomponent* c);
    void abschliessen();

private:
    void ereignis(icalcomponent* c);
    void aufgabe(icalcomponent* c);
    void gemeinsames(icalcomponent* c, TTermin& t);
    void fehlerSammeln(icalcomponent* c, const QString& wer);
    // Wall-clock time in the user's zone; floating times are taken as they are. A TZID
    // that neither the file nor libical knows is looked up as an IANA or Windows zone
    // name, and named in a message when that fails too.
    DateValue lokal(const icaltimetype& t, const char* tzid = nullptr);
    DateValue lokal(icalproperty* p, icalcomponent* c);
    QString xWert(icalcomponent* c, const char* name) const;
    bool serie(icalcomponent* c, TTermin& t, const icalrecurrencetype& r);
    void ausnahmen(icalcomponent* c, TTermin& t);
    void aenderungenAnwenden();
    void jaehrlicheFestlegen();

    QTimeZone m_zone;
    ICalendar::Import& m_ergebnis;
    ComponentPtr m_huelle; // the current VCALENDAR with its zones, the component being read inside
    int m_ohneEndzeit = 0;
    int m_ohneErinnerung = 0;
    int m_ohneBeschreibung = 0;
    int m_abgesagt = 0;
    QHash<QString, int> m_fremdeArten;
    QHash<QByteArray, QTimeZone> m_fremdeZonen;
    QStringList m_unbekannteZonen;
    QHash<QString, TerminPtr> m_nachUid; // events without RECURRENCE-ID, the first of each UID
    QList<Aenderung> m_aenderungen;
    // All-day yearly series: Tirsanel's yearly entries unless an override gives them exceptions.
    QList<std::pair<TerminPtr, bool>> m_jaehrliche; // with the start year as birth year
};

Leser::Leser(const QTimeZone& zone, ICalendar::Import& ergebnis) : m_zone(zone), m_ergebnis(ergebnis)
{
    kalenderBeginnen();
}

void Leser::kalenderBeginnen()
{
    m_huelle.reset(icalcomponent_new_vcalendar());
}

void Leser::zoneAufnehmen(icalcomponent* vtz)
{
    icalcomponent_add_component(m_huelle.get(), vtz);
}

// Whether a time read by libical names a day of the calendar: its parser takes digits
// such as "20261345" or year 0 into fields as they are.
bool echterTag(const icaltimetype& t)
{
    return !icaltime_is_null_time(t) && QDate(t.year, t.month, t.day).isValid();
}

// A day the calendar can compute with (01.01.0100 to 31.12.9999).
bool darstellbarerTag(const icaltimetype& t)
{
    return echterTag(t) && istDarstellbar(toDateValue(QDate(t.year, t.month, t.day)));
}

DateValue Leser::lokal(const icaltimetype& t, const char* tzid)
{
    if (icaltime_is_date(t))
        return toDateValue(QDate(t.year, t.month, t.day));
    if (t.zone) {
        const time_t utc = icaltime_as_timet_with_zone(t, t.zone);
        return toDateValue(QDateTime::fromSecsSinceEpoch(utc, m_zone));
    }
    const QDate tag(t.year, t.month, t.day);
    const QTime zeit(t.hour, t.minute, t.second);
    if (tzid && *tzid) {
        const QByteArray name(tzid);
        auto it = m_fremdeZonen.constFind(name);
        if (it == m_fremdeZonen.cend()) {
            QTimeZone z(name);
            // An empty id would give a valid zone of its own.
            if (const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name);
                !z.isValid() && !iana.isEmpty())
                z = QTimeZone(iana);
            if (!z.isValid() && !m_unbekannteZonen.contains(QString::fromUtf8(name)))
                m_unbekannteZonen.append(QString::fromUtf8(name));
            it = m_fremdeZonen.insert(name, z);
        }
        if (it->isValid())
            return toDateValue(QDateTime(tag, zeit, *it).toTimeZone(m_zone));
    }
    return toDateValue(tag, zeit);
}

DateValue Leser::lokal(icalproperty* p, icalcomponent* c)
{
    const icaltimetype t = icalproperty_get_datetime_with_component(p, c);
    icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    return lokal(t, tzid ? icalparameter_get_tzid(tzid) : nullptr);
}

QString Leser::xWert(icalcomponent* c, const char* name) const
{
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
        if (qstricmp(icalproperty_get_x_name(p), name) == 0)
            return text(icalproperty_get_x(p));
    }
    return {};
}

void Leser::fehlerSammeln(icalcomponent* c, const QString& wer)
{
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY))
        m_ergebnis.hinweise.append(wer +
                                   QStringLiteral(": Eine Angabe ist fehlerhaft und wurde übergangen (%1).")
                                       .arg(text(icalproperty_get_xlicerror(p))));
}

void Leser::gemeinsames(icalcomponent* c, TTermin& t)
{
    const QString uid = text(icalcomponent_get_uid(c));
    t.TUID = uid.isEmpty() ? NeueUID() : ICalendar::tuidAusUid(uid);
    t.Text = text(icalcomponent_get_summary(c));
    bool ok = false;
    const int k = xWert(c, kKategorie).toInt(&ok);
    if (ok && k > 0)
        t.k = k;
    const QString links = xWert(c, kLinks);
    if (!links.isEmpty())
        t.Links = HexStringToStr(links);
    if (icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT))
        ++m_ohneErinnerung;
    if (icalcomponent_get_first_property(c, ICAL_DESCRIPTION_PROPERTY) ||
        icalcomponent_get_first_property(c, ICAL_LOCATION_PROPERTY))
        ++m_ohneBeschreibung;
}

// The component is read inside the current VCALENDAR, so that its TZIDs find their zones.
void Leser::komponente(icalcomponent* c)
{
    icalcomponent_add_component(m_huelle.get(), c);
    switch (icalcomponent_isa(c)) {
    case ICAL_VEVENT_COMPONENT:
        ereignis(c);
        break;
    case ICAL_VTODO_COMPONENT:
        aufgabe(c);
        break;
    case ICAL_VTIMEZONE_COMPONENT:
        break;
    default:
        ++m_fremdeArten[text(icalcomponent_kind_to_string(icalcomponent_isa(c)))];
        break;
    }
    icalcomponent_remove_component(m_huelle.get(), c);
}

void Leser::aufgabe(icalcomponent* c)
{
    auto t = std::make_shared<TTermin>();
    t->Typ = TerminTyp::Aufgabe;
    gemeinsames(c, *t);
    fehlerSammeln(c, QStringLiteral("„%1“").arg(t->Text));
    // Only DUE is a due date: a start alone (DTSTART) is when the work may begin, and a
    // task without a due date stays one.
    if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY)) {
        const icaltimetype zeit = icalproperty_get_datetime_with_component(p, c);
        if (darstellbarerTag(zeit)) {
            t->checkable = true;
            t->DatumZeit = std::trunc(lokal(p, c));
        } else {
            m_ergebnis.hinweise.append(QStringLiteral("„%1“: Das Fälligkeitsdatum ist kein gültiger Tag; "
                                                      "die Aufgabe wurde ohne Datum übernommen.")
                                           .arg(t->Text));
        }
    }
    const icalproperty_status status = icalcomponent_get_status(c);
    t->checked =
        status == ICAL_STATUS_COMPLETED || icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY);
    int listen = 0;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_CATEGORIES_PROPERTY)) {
        if (listen++ == 0)
            t->Liste = text(icalproperty_get_categories(p));
    }
    if (listen > 1)
        m_ergebnis.hinweise.append(
            QStringLiteral("„%1“: Die Aufgabe steht in mehreren Kategorien; sie kommt in "
                           "die Aufgabenliste „%2“.")
                .arg(t->Text, t->Liste));
    m_ergebnis.termine.append(t);
}

void Leser::ausnahmen(icalcomponent* c, TTermin& t)
{
    QStringList tokens;
    // A date that is no day of the calendar cannot fall on the series; it is left out.
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype zeit = icalproperty_get_datetime_with_component(p, c);
        if (darstellbarerTag(zeit))
            tokens.append(u'-' + SerienDatumText(dateOf(lokal(p, c))));
    }
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rd = icalproperty_get_rdate(p);
        if (icaltime_is_null_time(rd.time)) {
            m_ergebnis.hinweise.append(
                QStringLiteral("„%1“: Ein zusätzlicher Termin als Zeitraum (RDATE mit PERIOD) "
                               "wurde nicht übernommen.")
                    .arg(t.Text));
            continue;
        }
        const icaltimetype zeit = icalproperty_get_datetime_with_component(p, c);
        if (darstellbarerTag(zeit))
            tokens.append(u'+' + SerienDatumText(dateOf(lokal(p, c))));
    }
    t.STException += tokens.join(QString());
}

namespace {

int anzahl(const short* liste, int groesse)
{
    int n = 0;
    while (n < groesse && liste[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

// Monday = 0 ... Sunday = 6
int tagIndex(icalrecurrencetype_weekday w)
{
    return w == ICAL_SUNDAY_WEEKDAY ? 6 : static_cast<int>(w) - 2;
}

} // namespace

// Maps an RRULE onto a Tirsanel series; false when Tirsanel cannot say it.
bool Leser::serie(icalcomponent* c, TTermin& t, const icalrecurrencetype& r)
{
    if (anzahl(r.by_second, ICAL_BY_SECOND_SIZE) || anzahl(r.by_minute, ICAL_BY_MINUTE_SIZE) ||
        anzahl(r.by_hour, ICAL_BY_HOUR_SIZE) || anzahl(r.by_year_day, ICAL_BY_YEARDAY_SIZE) ||
        anzahl(r.by_week_no, ICAL_BY_WEEKNO_SIZE) || anzahl(r.by_set_pos, ICAL_BY_SETPOS_SIZE) ||
        r.interval < 1)
        return false;
    const int nTage = anzahl(r.by_day, ICAL_BY_DAY_SIZE);
    const int nMonatstage = anzahl(r.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const int nMonate = anzahl(r.by_month, ICAL_BY_MONTH_SIZE);
    const QDate start = dateOf(t.DatumZeit);
    const int startWochentag = start.dayOfWeek() - 1;
    auto tagVon = [&](int i) { return tagIndex(icalrecurrencetype_day_day_of_week(r.by_day[i])); };
    auto posVon = [&](int i) { return icalrecurrencetype_day_position(r.by_day[i]); };

    int art = -1;
    int detail = 0;
    int n = r.interval;
    switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
        if (nTage || nMonatstage || nMonate)
            return false;
        art = SerienArt::AlleN;
        detail = 0;
        break;
    case ICAL_WEEKLY_RECURRENCE: {
        if (nMonatstage || nMonate)
            return false;
        if (nTage == 0 || (nTage == 1 && posVon(0) == 0 && tagVon(0) == startWochentag)) {
            art = SerienArt::AlleN;
            detail = 1;
            break;
        }
        if (r.interval != 1)
            return false;
        int maske = 0;
        for (int i = 0; i < nTage; ++i) {
            if (posVon(i) != 0)
                return false;
            maske |= 1 << tagVon(i);
        }
        art = SerienArt::JedenWochentag;
        n = 0;
        if (maske == 0x1F)
            detail = 7;
        else if (maske == 0x60)
            detail = 8;
        else if (nTage == 1)
            detail = tagVon(0);
        else
            return false;
        break;
    }
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE: {
        const bool jaehrlich = r.freq == ICAL_YEARLY_RECURRENCE;
        int monat = 0;
        if (jaehrlich) {
            if (nMonate > 1 || (nMonate == 1 && icalrecurrencetype_month_is_leap(r.by_month[0])))
                return false;
            monat = nMonate == 1 ? icalrecurrencetype_month_month(r.by_month[0]) : start.month();
        } else if (nMonate) {
            return false;
        }
        if (nTage == 0 && (nMonatstage == 0 || (nMonatstage == 1 && r.by_month_day[0] == start.day())) &&
            monat == (jaehrlich ? start.month() : 0)) {
            // The start's day every n months (or n years).
            art = SerienArt::AlleN;
            detail = 2;
            n = jaehrlich ? r.interval * 12 : r.interval;
            break;
        }
        if (r.interval != 1)
            return false;
        if (nTage == 1 && nMonatstage == 0 && posVon(0) != 0 && std::abs(posVon(0)) <= 5) {
            art = posVon(0) > 0 ? SerienArt::AmNten : SerienArt::AmNtenLetzten;
            detail = (tagVon(0) + 1) * 100 + (jaehrlich ? monat : 0);
            n = std::abs(posVon(0));
            break;
        }
        if (nTage == 0 && nMonatstage == 1) {
            const int tag = r.by_month_day[0];
            art = tag > 0 ? SerienArt::AmNten : SerienArt::AmNtenLetzten;
            detail = jaehrlich ? monat : 0;
            n = std::abs(tag);
            break;
        }
        return false;
    }
    default:
        return false;
    }
    t.Typ = TerminTyp::Serie;
    t.STconfi = art * 1000 + detail;
    t.STconfiNumber = n;
    if (echterTag(r.until)) {
        t.checkable = true;
        const DateValue bis = lokal(r.until);
        t.DatumZeitEnde = std::trunc(bis);
        // An UNTIL before the time of day of the occurrences ends the series the day before.
        if (!icaltime_is_date(r.until) && hasTimeOfDay(t.DatumZeit) && timeOf(bis) < timeOf(t.DatumZeit))
            t.DatumZeitEnde = toDateValue(dateOf(bis).addDays(-1));
    } else if (r.count > 0) {
        // Tirsanel ends a series on a day: the day of the last counted occurrence.
        icaltimetype dtstart = icalcomponent_get_dtstart(c);
        icalrecur_iterator* it = icalrecur_iterator_new(r, dtstart);
        icaltimetype letzte = dtstart;
        for (int i = 0; it && i < r.count; ++i) {
            const icaltimetype next = icalrecur_iterator_next(it);
            if (icaltime_is_null_time(next))
                break;
            letzte = next;
        }
        if (it)
            icalrecur_iterator_free(it);
        letzte.zone = dtstart.zone;
        t.checkable = true;
        t.DatumZeitEnde = std::trunc(lokal(letzte));
    }
    ausnahmen(c, t);
    // iCalendar counts DTSTART as an occurrence even where the rule does not fall on it.
    TTermin nurRegel = t;
    nurRegel.STException.clear();
    if (!IstSerienTag(nurRegel, t.DatumZeit))
        t.STException += u'+' + SerienDatumText(start);
    return true;
}

const char* tzidVon(icalcomponent* c, icalproperty_kind art)
{
    icalproperty* p = icalcomponent_get_first_property(c, art);
    icalparameter* tzid = p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
    return tzid ? icalparameter_get_tzid(tzid) : nullptr;
}

void Leser::ereignis(icalcomponent* c)
{
    auto t = std::make_shared<TTermin>();
    gemeinsames(c, *t);
    const QString wer = QStringLiteral("„%1“").arg(t->Text);
    fehlerSammeln(c, wer);
    const bool abgesagt = icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
    std::optional<Aenderung> aenderung;
    if (icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
        if (!darstellbarerTag(icalproperty_get_datetime_with_component(rid, c))) {
            m_ergebnis.hinweise.append(wer + QStringLiteral(": Die geänderte Wiederholung nennt keinen "
                                                            "gültigen Tag (RECURRENCE-ID); sie wurde "
                                                            "nicht übernommen."));
            return;
        }
        aenderung = Aenderung{text(icalcomponent_get_uid(c)), dateOf(lokal(rid, c)), {}};
        if (icalproperty_get_first_parameter(rid, ICAL_RANGE_PARAMETER))
            m_ergebnis.hinweise.append(
                wer + QStringLiteral(": Eine Änderung „auch für alle folgenden“ (RANGE) wurde nur für "
                                     "den %1 übernommen.")
                          .arg(aenderung->tag.toString(QStringLiteral("dd.MM.yyyy"))));
        if (abgesagt) {
            m_aenderungen.append(*aenderung);
            return;
        }
    } else if (abgesagt) {
        ++m_abgesagt;
        return;
    }
    const icaltimetype dtstart = icalcomponent_get_dtstart(c);
    if (icaltime_is_null_time(dtstart)) {
        m_ergebnis.hinweise.append(wer +
                                   QStringLiteral(": Der Termin hat kein Datum (DTSTART) und wurde nicht "
                                                  "übernommen."));
        return;
    }
    if (!echterTag(dtstart)) {
        m_ergebnis.hinweise.append(wer + QStringLiteral(": Das Datum (DTSTART) ist kein gültiger Tag; der "
                                                        "Termin wurde nicht übernommen."));
        return;
    }
    const bool ganztaegig = icaltime_is_date(dtstart);
    t->DatumZeit = lokal(dtstart, tzidVon(c, ICAL_DTSTART_PROPERTY));
    if (!istDarstellbar(t->DatumZeit)) {
        m_ergebnis.hinweise.append(wer + QStringLiteral(": Das Datum %1 liegt außerhalb der Jahre 100 bis "
                                                        "9999; der Termin wurde nicht übernommen.")
                                             .arg(QString::fromLatin1(icaltime_as_ical_string(dtstart))));
        return;
    }
    const icaltimetype dtend = icalcomponent_get_dtend(c);
    const char* endZone = tzidVon(c, ICAL_DTEND_PROPERTY);
    if (!endZone && !icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY))
        endZone = tzidVon(c, ICAL_DTSTART_PROPERTY); // an end from DURATION has the start's zone
    QDate letzterTag = dateOf(t->DatumZeit);
    bool mitEndzeit = false;
    // An end that is no real day is no end.
    if (darstellbarerTag(dtend)) {
        if (ganztaegig) {
            letzterTag = std::max(letzterTag, dateOf(lokal(dtend, endZone)).addDays(-1));
        } else {
            const DateValue ende = lokal(dtend, endZone);
            letzterTag = std::max(letzterTag, dateOf(ende));
            // An end at midnight belongs to the day before.
            if (letzterTag > dateOf(t->DatumZeit) && !hasTimeOfDay(ende))
                letzterTag = letzterTag.addDays(-1);
            mitEndzeit = ende > t->DatumZeit;
        }
    }
    const bool eintaegig = letzterTag == dateOf(t->DatumZeit);

    const QString art = xWert(c, kArt);
    bool farbeOk = false;
    const int farbe = xWert(c, kFarbe).toInt(&farbeOk);
    // A moved occurrence is one day of its series, whatever rule it repeats.
    icalproperty* rrule = aenderung ? nullptr : icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
    if (rrule && icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY))
        m_ergebnis.hinweise.append(wer +
                                   QStringLiteral(": Von mehreren Wiederholungsregeln wurde nur die erste "
                                                  "übernommen."));
    if (rrule) {
        icalrecurrencetype r = icalproperty_get_rrule(rrule);
        if (!serie(c, *t, r)) {
            char* s = icalrecurrencetype_as_string_r(&r);
            m_ergebnis.hinweise.append(
                wer + QStringLiteral(": Die Wiederholung „%1“ kann Tirsanel nicht darstellen; "
                                     "nur der erste Termin wurde übernommen.")
                          .arg(text(s)));
            free(s);
            t->Typ = TerminTyp::Termin;
        } else if (t->checkable && dayNumber(t->DatumZeitEnde) < dayNumber(t->DatumZeit)) {
            m_ergebnis.hinweise.append(
                wer + QStringLiteral(": Die Serie endet (UNTIL, %1) vor ihrem Anfang (%2); sie wurde "
                                     "nicht übernommen.")
                          .arg(dateOf(t->DatumZeitEnde).toString(QStringLiteral("dd.MM.yyyy")),
                               dateOf(t->DatumZeit).toString(QStringLiteral("dd.MM.yyyy"))));
            return;
        } else if (ganztaegig && eintaegig && t->STconfi == SerienArt::AlleN * 1000 + 2 &&
                   t->STconfiNumber == 12 && !t->checkable && t->STException.isEmpty()) {
            // Birthdays and anniversaries, once the overrides of the file are known. Apple's
            // year 1604 and its omit-year mark say that the year is unknown.
            const QString uid = text(icalcomponent_get_uid(c));
            const bool geburtsjahr = !uid.endsWith(ICalendar::kUidSuffix) &&
                                     dateOf(t->DatumZeit).year() != 1604 &&
                                     xWert(c, "X-APPLE-OMIT-YEAR").isEmpty();
            m_jaehrliche.append({t, geburtsjahr});
        }
        if (t->Typ == TerminTyp::Serie && !eintaegig)
            m_ergebnis.hinweise.append(wer +
                                       QStringLiteral(": Eine Serie über mehrere Tage kennt Tirsanel nicht; "
                                                      "sie steht nur an ihrem ersten Tag."));
        if (t->Typ == TerminTyp::Serie && mitEndzeit)
            ++m_ohneEndzeit;
    } else if (art == QLatin1String("FEIERTAG")) {
        t->Typ = TerminTyp::Feiertag;
        t->DatumZeit = std::trunc(t->DatumZeit);
    } else if (art == QLatin1String("TAGESFARBE") || !eintaegig) {
        t->Typ = art == QLatin1String("TAGESFARBE") ? TerminTyp::Tagesfarbe : TerminTyp::Mehrtaegig;
        if (!ganztaegig && art.isEmpty())
            m_ergebnis.hinweise.append(
                wer + QStringLiteral(": Der Termin geht über mehrere Tage; Tirsanel zeigt ihn "
                                     "ohne Uhrzeiten."));
        t->DatumZeit = std::trunc(t->DatumZeit);
        t->DatumZeitEnde = toDateValue(letzterTag);
        if (farbeOk)
            t->TFcolor = farbe;
    } else {
        t->Typ = TerminTyp::Termin;
        if (mitEndzeit)
            ++m_ohneEndzeit;
        const QString abhaken = xWert(c, kAbhaken);
        if (!abhaken.isEmpty()) {
            t->checkable = true;
            t->checked = abhaken == u'1';
        }
    }
    if (aenderung) {
        aenderung->termin = t;
        m_aenderungen.append(*aenderung);
        return;
    }
    const QString uid = text(icalcomponent_get_uid(c));
    if (!uid.isEmpty() && !m_nachUid.contains(uid))
        m_nachUid.insert(uid, t);
    m_ergebnis.termine.append(t);
}

// A moved occurrence leaves its series by an exception and comes back as a single entry
// on its new day; a cancelled one only leaves. The single entry's TUID follows from the
// series and the day, so the same file imported again updates it, and our export can
// write it back as the series' RECURRENCE-ID.
void Leser::aenderungenAnwenden()
{
    QSet<TTermin*> weg;
    for (const Aenderung& a : std::as_const(m_aenderungen)) {
        const TerminPtr serie = m_nachUid.value(a.uid);
        if (serie && serie->Typ == TerminTyp::Serie) {
            const QString tag = SerienDatumText(a.tag);
            serie->STException.remove(u'+' + tag, Qt::CaseInsensitive);
            if (!serie->STException.contains(u'-' + tag))
                serie->STException += u'-' + tag;
            if (!a.termin)
                continue;
        } else if (serie && dateOf(serie->DatumZeit) == a.tag) {
            // The only occurrence the calendar shows of the event is the one changed.
            if (a.termin) {
                const QString tuid = serie->TUID;
                *serie = *a.termin;
                serie->TUID = tuid;
            } else {
                weg.insert(serie.get());
            }
            continue;
        } else if (!a.termin) {
            ++m_abgesagt;
            continue;
        }
        a.termin->TUID =
            ICalendar::tuidDerAenderung(serie ? serie->TUID : ICalendar::tuidAusUid(a.uid), a.tag);
        m_ergebnis.termine.append(a.termin);
    }
    if (!weg.isEmpty()) {
        m_abgesagt += weg.size();
        m_ergebnis.termine.removeIf([&](const TerminPtr& t) { return weg.contains(t.get()); });
    }
}

void Leser::jaehrlicheFestlegen()
{
    static const QRegularExpression kJahresmarke(QStringLiteral("\\[\\d{4}"));
    for (const auto& [t, geburtsjahr] : std::as_const(m_jaehrliche)) {
        if (t->Typ != TerminTyp::Serie || !t->STException.isEmpty())
            continue;
        t->Typ = TerminTyp::Jaehrlich;
        t->STconfi = 0;
        t->STconfiNumber = 0;
        // The mark lets the calendar show the age.
        if (geburtsjahr && !t->Text.contains(kJahresmarke))
            t->Text += QStringLiteral(" [%1]").arg(dateOf(t->DatumZeit).year(), 4, 10, QLatin1Char('0'));
    }
}

void Leser::abschliessen()
{
    aenderungenAnwenden();
    jaehrlicheFestlegen();
    for (const QString& zone : std::as_const(m_unbekannteZonen))
        m_ergebnis.hinweise.append(QStringLiteral("Die Zeitzone „%1“ ist unbekannt; Uhrzeiten in ihr wurden "
                                                  "als Ortszeit übernommen.")
                                       .arg(zone));
    if (m_abgesagt > 0)
        m_ergebnis.hinweise.append(QStringLiteral("%1 abgesagte Termine (STATUS:CANCELLED) wurden nicht "
                                                  "übernommen.")
                                       .arg(m_abgesagt));
    if (m_ohneEndzeit > 0)
        m_ergebnis.hinweise.append(
            QStringLiteral("Bei %1 Terminen wurde die Endzeit nicht übernommen; Tirsanel "
                           "kennt nur die Anfangszeit.")
                .arg(m_ohneEndzeit));
    if (m_ohneErinnerung > 0)
        m_ergebnis.hinweise.append(QStringLiteral("Die Erinnerungen (VALARM) von %1 Einträgen wurden nicht "
                                                  "übernommen.")
                                       .arg(m_ohneErinnerung));
    if (m_ohneBeschreibung > 0)
        m_ergebnis.hinweise.append(
            QStringLiteral("Beschreibung und Ort von %1 Einträgen wurden nicht übernommen; "
                           "Tirsanel übernimmt nur den Titel.")
                .arg(m_ohneBeschreibung));
    for (auto it = m_fremdeArten.cbegin(); it != m_fremdeArten.cend(); ++it)
        m_ergebnis.hinweise.append(
            QStringLiteral("%1 Einträge der Art %2 kennt Tirsanel nicht; sie wurden nicht "
                           "übernommen.")
                .arg(it.value())
                .arg(it.key()));
}

} // namespace

ICalendar::Export ICalendar::exportieren(const TerminListe& termine, const QTimeZone& zone)
{
    libicalVorbereiten();
    Export e;
    Schreiber s(zone, e);
    s.vorbereiten(termine);
    for (const TerminPtr& t : termine)
        s.schreiben(*t);
    e.text = s.text();
    return e;
}

QList<ICalendar::Objekt> ICalendar::objekte(const TerminListe& termine, const QTimeZone& zone)
{
    libicalVorbereiten();
    Export e;
    Schreiber s(zone, e);
    s.vorbereiten(termine);
    QList<Objekt> objekte;
    for (const TerminPtr& t : termine) {
        Objekt o;
        o.text = s.einzeln(*t, o.tuids);
        if (o.text.isEmpty())
            continue;
        o.tuid = t->TUID;
        objekte.append(std::move(o));
    }
    return objekte;
}

bool ICalendar::schreiben(const QString& pfad, const TerminListe& termine, QString* fehler,
                          QStringList* hinweise, const QTimeZone& zone)
{
    Export e = exportieren(termine, zone);
    if (hinweise)
        *hinweise = e.hinweise;
    return TextDatei::writeBytes(pfad, e.text, fehler);
}

namespace {

// The logical lines of an iCalendar text: folded lines joined and line ends turned into
// "\n", in place and in one pass. libical's own unfolding copies the line read so far
// for every piece of a line, which makes one long SUMMARY quadratic.
void entfalten(QByteArray& text)
{
    char* const anfang = text.data(); // detaches once when the text is shared
    const char* p = anfang;
    const char* const ende = anfang + text.size();
    char* ziel = anfang;
    while (p < ende) {
        const char* bruch = p;
        while (bruch < ende && *bruch != '\r' && *bruch != '\n' && *bruch != '\0')
            ++bruch;
        std::memmove(ziel, p, bruch - p);
        ziel += bruch - p;
        if (bruch == ende)
            break;
        if (*bruch == '\0') { // would end libical's string early
            p = bruch + 1;
            continue;
        }
        const char* weiter = bruch + 1;
        if (*bruch == '\r' && weiter < ende && *weiter == '\n')
            ++weiter;
        if (weiter < ende && (*weiter == ' ' || *weiter == '\t'))
            ++weiter; // a folded line goes on
        else
            *ziel++ = '\n';
        p = weiter;
    }
    text.truncate(ziel - anfang);
    if (!text.endsWith('\n'))
        text.append('\n');
}

// "BEGIN:NAME" or "END:NAME" (names without regard to case): the name in upper case.
QByteArray marke(const char* zeile, qsizetype laenge, const char* wort)
{
    const qsizetype n = qstrlen(wort);
    if (laenge <= n || qstrnicmp(zeile, wort, n) != 0)
        return {};
    return QByteArray(zeile + n, laenge - n).trimmed().toUpper();
}

struct Block
{
    QByteArray name;
    qsizetype von = 0;
    qsizetype bis = 0;
};

// One component of the text, parsed on its own: libical builds the whole tree of a file
// at once, some fifteen times the file's size; component by component the import holds
// the text and the entries.
icalcomponent* komponenteLesen(const QByteArray& zeilen, const Block& b)
{
    icalparser* parser = icalparser_new();
    icalcomponent* c = nullptr;
    QByteArray zeile;
    for (qsizetype p = b.von; p < b.bis;) {
        const qsizetype ende = zeilen.indexOf('\n', p);
        zeile = QByteArray(zeilen.constData() + p, ende - p);
        p = ende + 1;
        if (zeile.trimmed().isEmpty())
            continue;
        if (icalcomponent* fertig = icalparser_add_line(parser, zeile.data()))
            c = fertig;
    }
    if (!c)
        c = icalparser_clean(parser);
    icalparser_free(parser);
    return c;
}

} // namespace

ICalendar::Import ICalendar::importieren(const QByteArray& bytes, const QString& dateiname,
                                         const QTimeZone& zone)
{
    return importierenAus(QByteArray(bytes), dateiname, zone);
}

ICalendar::Import ICalendar::importierenAus(QByteArray bytes, const QString& dateiname, const QTimeZone& zone)
{
    libicalVorbereiten();
    Import ergebnis;
    qsizetype anfang = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (anfang < bytes.size() && std::isspace(static_cast<unsigned char>(bytes.at(anfang))))
        ++anfang;
    if (qstrnicmp(bytes.constData() + anfang, "BEGIN:VCALENDAR", 15) != 0 || bytes.size() - anfang < 15) {
        ergebnis.fehler = QStringLiteral("Die Datei „%1“ ist keine iCalendar-Datei (sie beginnt nicht mit "
                                         "BEGIN:VCALENDAR).\r\nEs wurde nichts geladen.")
                              .arg(dateiname);
        return ergebnis;
    }
    bytes.remove(0, anfang);
    entfalten(bytes);
    const QByteArray& zeilen = bytes;
    Leser leser(zone, ergebnis);
    QList<Block> bloecke;
    int tiefe = 0;
    int unvollstaendig = 0;
    auto kalenderLesen = [&] {
        leser.kalenderBeginnen();
        // Zones first: a component may name a zone defined further down.
        for (const Block& b : std::as_const(bloecke)) {
            if (b.name == "VTIMEZONE") {
                if (icalcomponent* vtz = komponenteLesen(zeilen, b))
                    leser.zoneAufnehmen(vtz);
            }
        }
        for (const Block& b : std::as_const(bloecke)) {
            if (b.name == "VTIMEZONE")
                continue;
            ComponentPtr c(komponenteLesen(zeilen, b));
            if (c)
                leser.komponente(c.get());
            else
                ++unvollstaendig;
        }
        bloecke.clear();
    };
    for (qsizetype p = 0; p < zeilen.size();) {
        const qsizetype ende = zeilen.indexOf('\n', p);
        const char* zeile = zeilen.constData() + p;
        const qsizetype laenge = ende - p;
        const qsizetype anfangDerZeile = p;
        p = ende + 1;
        if (const QByteArray name = marke(zeile, laenge, "BEGIN:"); !name.isEmpty()) {
            if (tiefe == 1)
                bloecke.append({name, anfangDerZeile, 0});
            ++tiefe;
        } else if (const QByteArray name = marke(zeile, laenge, "END:"); !name.isEmpty()) {
            if (tiefe == 2 && !bloecke.isEmpty())
                bloecke.last().bis = p;
            if (tiefe == 1 && name == "VCALENDAR")
                kalenderLesen();
            tiefe = std::max(0, tiefe - 1);
        }
    }
    // A file cut short: what ended before the cut is read, the component cut is named.
    if (!bloecke.isEmpty()) {
        if (bloecke.last().bis == 0) {
            bloecke.removeLast();
            ++unvollstaendig;
        }
        kalenderLesen();
    }
    if (unvollstaendig > 0)
        ergebnis.hinweise.append(QStringLiteral("Die Datei „%1“ endet mitten in einem Eintrag; %2 "
                                                "unvollständige Einträge wurden nicht übernommen.")
                                     .arg(dateiname)
                                     .arg(unvollstaendig));
    leser.abschliessen();
    return ergebnis;
}

ICalendar::Import ICalendar::lesen(const QString& pfad, const QTimeZone& zone)
{
    QByteArray bytes;
    QString grund;
    switch (TextDatei::readBytes(pfad, bytes, &grund, MaxBytes)) {
    case TextDatei::ReadStatus::Read:
        return importierenAus(std::move(bytes), QFileInfo(pfad).fileName(), zone);
    case TextDatei::ReadStatus::Missing: {
        Import i;
        i.fehler = QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(pfad);
        return i;
    }
    case TextDatei::ReadStatus::Unreadable:
        break;
    }
    Import i;
    i.fehler = QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(pfad, grund);
    return i;
}

namespace {

ComponentPtr objektLesen(const QByteArray& text)
{
    libicalVorbereiten();
    icalcomponent* c = icalparser_parse_string(text.constData());
    if (c && icalcomponent_isa(c) != ICAL_VCALENDAR_COMPONENT) {
        // A bare component: put it into a calendar so that both forms read alike.
        icalcomponent* huelle = icalcomponent_new_vcalendar();
        icalcomponent_add_component(huelle, c);
        c = huelle;
    }
    return ComponentPtr(c);
}

bool istEintrag(icalcomponent* c)
{
    const icalcomponent_kind art = icalcomponent_isa(c);
    return art == ICAL_VEVENT_COMPONENT || art == ICAL_VTODO_COMPONENT;
}

QByteArray wiederholung(icalcomponent* c)
{
    icalproperty* p = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    if (!p)
        return {};
    const icaltimetype t = icalproperty_get_recurrenceid(p);
    // Only the day: our own writer and the server may disagree on time zone or form.
    return QByteArray::number(t.year) + '-' + QByteArray::number(t.month) + '-' + QByteArray::number(t.day);
}

icalcomponent* gegenstueck(icalcomponent* original, icalcomponent* c)
{
    const QByteArray rid = wiederholung(c);
    for (icalcomponent* o = icalcomponent_get_first_component(original, icalcomponent_isa(c)); o;
         o = icalcomponent_get_next_component(original, icalcomponent_isa(c))) {
        if (wiederholung(o) == rid)
            return o;
    }
    return nullptr;
}

// The properties the calendar writes itself, or drops on purpose when it has no value
// for them; everything else of a server's object is kept.
bool abgebildet(icalproperty* p, icalcomponent_kind art)
{
    switch (icalproperty_isa(p)) {
    case ICAL_UID_PROPERTY:
    case ICAL_DTSTAMP_PROPERTY:
    case ICAL_SUMMARY_PROPERTY:
    case ICAL_DTSTART_PROPERTY:
    case ICAL_DTEND_PROPERTY:
    case ICAL_DURATION_PROPERTY:
    case ICAL_RRULE_PROPERTY:
    case ICAL_RDATE_PROPERTY:
    case ICAL_EXDATE_PROPERTY:
    case ICAL_RECURRENCEID_PROPERTY:
    case ICAL_DUE_PROPERTY:
    case ICAL_LASTMODIFIED_PROPERTY:
    case ICAL_SEQUENCE_PROPERTY:
        return true;
    case ICAL_STATUS_PROPERTY:
    case ICAL_COMPLETED_PROPERTY:
    case ICAL_PERCENTCOMPLETE_PROPERTY:
    case ICAL_CATEGORIES_PROPERTY:
        return art == ICAL_VTODO_COMPONENT;
    case ICAL_X_PROPERTY:
        return qstrnicmp(icalproperty_get_x_name(p), "X-TIRSANEL-", 11) == 0;
    default:
        return false;
    }
}

void ergaenzen(icalcomponent* c, icalcomponent* o, const char* uid)
{
    const icalcomponent_kind art = icalcomponent_isa(c);
    if (uid)
        icalcomponent_set_uid(c, uid);
    QSet<int> vorhanden;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY))
        vorhanden.insert(icalproperty_isa(p));
    QList<icalproperty*> dazu;
    for (icalproperty* p = icalcomponent_get_first_property(o, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(o, ICAL_ANY_PROPERTY)) {
        const icalproperty_kind k = icalproperty_isa(p);
        if (!abgebildet(p, art) && (k == ICAL_X_PROPERTY || !vorhanden.contains(k)))
            dazu.append(p);
    }
    for (icalproperty* p : std::as_const(dazu))
        icalcomponent_add_property(c, icalproperty_new_clone(p));
    if (icalproperty* seq = icalcomponent_get_first_property(o, ICAL_SEQUENCE_PROPERTY))
        icalcomponent_set_sequence(c, icalproperty_get_sequence(seq) + 1);
    // The calendar keeps only the start of a timed event; the length stays the server's.
    const icaltimetype start = icalcomponent_get_dtstart(c);
    const bool ohneEnde = !icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY) &&
                          !icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY);
    if (art == ICAL_VEVENT_COMPONENT && ohneEnde && !icaltime_is_null_time(start) &&
        !icaltime_is_date(start) && !icaltime_is_date(icalcomponent_get_dtstart(o)) &&
        (icalcomponent_get_first_property(o, ICAL_DTEND_PROPERTY) ||
         icalcomponent_get_first_property(o, ICAL_DURATION_PROPERTY))) {
        const icaldurationtype dauer = icalcomponent_get_duration(o);
        if (!icaldurationtype_is_null_duration(dauer) && !icaldurationtype_is_bad_duration(dauer))
            icalcomponent_add_property(c, icalproperty_new_duration(dauer));
    }
    QList<icalcomponent*> teile;
    for (icalcomponent* t = icalcomponent_get_first_component(o, ICAL_ANY_COMPONENT); t;
         t = icalcomponent_get_next_component(o, ICAL_ANY_COMPONENT))
        teile.append(t);
    for (icalcomponent* t : std::as_const(teile))
        icalcomponent_add_component(c, icalcomponent_new_clone(t));
}

} // namespace

static QByteArray zonenName(icalcomponent* vtz)
{
    icalproperty* p = icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY);
    return p && icalproperty_get_tzid(p) ? QByteArray(icalproperty_get_tzid(p)) : QByteArray();
}

QByteArray ICalendar::zusammenfuehren(const QByteArray& neu, const QByteArray& original)
{
    ComponentPtr n = objektLesen(neu);
    ComponentPtr o = objektLesen(original);
    if (!n || !o)
        return neu;
    icalcomponent* erstes = nullptr;
    for (icalcomponent* c = icalcomponent_get_first_component(o.get(), ICAL_ANY_COMPONENT); c && !erstes;
         c = icalcomponent_get_next_component(o.get(), ICAL_ANY_COMPONENT)) {
        if (istEintrag(c))
            erstes = c;
    }
    const QByteArray uid =
        erstes && icalcomponent_get_uid(erstes) ? QByteArray(icalcomponent_get_uid(erstes)) : QByteArray();
    QList<icalcomponent*> eintraege;
    QSet<QByteArray> zonen;
    for (icalcomponent* c = icalcomponent_get_first_component(n.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(n.get(), ICAL_ANY_COMPONENT)) {
        if (istEintrag(c))
            eintraege.append(c);
        else if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT)
            zonen.insert(zonenName(c));
    }
    for (icalcomponent* c : std::as_const(eintraege)) {
        icalcomponent* gegen = gegenstueck(o.get(), c);
        if (gegen)
            ergaenzen(c, gegen, uid.isEmpty() ? nullptr : uid.constData());
        else if (!uid.isEmpty())
            icalcomponent_set_uid(c, uid.constData());
    }
    // Zones that kept properties may name, and components of kinds the calendar leaves alone.
    QList<icalcomponent*> dazu;
    for (icalcomponent* c = icalcomponent_get_first_component(o.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(o.get(), ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT) {
            const QByteArray tzid = zonenName(c);
            if (!zonen.contains(tzid))
                dazu.append(c);
        } else if (!istEintrag(c)) {
            dazu.append(c);
        }
    }
    for (icalcomponent* c : std::as_const(dazu))
        icalcomponent_add_component(n.get(), icalcomponent_new_clone(c));
    // The calendar's own properties (its name, colour, ...) beside ours.
    QSet<int> kalenderEigen;
    for (icalproperty* p = icalcomponent_get_first_property(n.get(), ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(n.get(), ICAL_ANY_PROPERTY))
        kalenderEigen.insert(icalproperty_isa(p));
    QList<icalproperty*> eigenschaften;
    for (icalproperty* p = icalcomponent_get_first_property(o.get(), ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(o.get(), ICAL_ANY_PROPERTY)) {
        if (icalproperty_isa(p) == ICAL_X_PROPERTY || !kalenderEigen.contains(icalproperty_isa(p)))
            eigenschaften.append(p);
    }
    for (icalproperty* p : std::as_const(eigenschaften))
        icalcomponent_add_property(n.get(), icalproperty_new_clone(p));
    char* s = icalcomponent_as_ical_string_r(n.get());
    QByteArray out(s);
    free(s);
    return out;
}

QByteArray ICalendar::fingerabdruck(const QByteArray& objekt)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (qsizetype p = 0; p < objekt.size();) {
        qsizetype ende = objekt.indexOf('\n', p);
        if (ende < 0)
            ende = objekt.size();
        const QByteArrayView zeile(objekt.constData() + p, ende - p);
        if (!zeile.startsWith("DTSTAMP"))
            hash.addData(zeile);
        p = ende + 1;
    }
    return hash.result().toHex();
}

QString ICalendar::uidVon(const QByteArray& objekt)
{
    ComponentPtr o = objektLesen(objekt);
    if (!o)
        return {};
    for (icalcomponent* c = icalcomponent_get_first_component(o.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(o.get(), ICAL_ANY_COMPONENT)) {
        if (istEintrag(c))
            return text(icalcomponent_get_uid(c));
    }
    return {};
}

QDateTime ICalendar::geaendertAm(const QByteArray& objekt)
{
    ComponentPtr o = objektLesen(objekt);
    if (!o)
        return {};
    for (icalcomponent* c = icalcomponent_get_first_component(o.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(o.get(), ICAL_ANY_COMPONENT)) {
        if (!istEintrag(c))
            continue;
        icalproperty* p = icalcomponent_get_first_property(c, ICAL_LASTMODIFIED_PROPERTY);
        if (!p)
            p = icalcomponent_get_first_property(c, ICAL_DTSTAMP_PROPERTY);
        if (!p)
            return {};
        const icaltimetype t = icalproperty_get_datetime_with_component(p, c);
        if (!echterTag(t))
            return {};
        return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), QTimeZone::utc());
    }
    return {};
}

QString ICalendar::tuidDerAenderung(const QString& serienTuid, const QDate& tag)
{
    return tuidAusUid(serienTuid + kUidSuffix + QStringLiteral(";RECURRENCE-ID=") +
                      tag.toString(QStringLiteral("yyyyMMdd")));
}

QString ICalendar::tuidAusUid(const QString& uid)
{
    static const QString kZeichen =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    if (uid.endsWith(kUidSuffix)) {
        const QString tuid = uid.chopped(kUidSuffix.size());
        const bool eigene =
            !tuid.isEmpty() && tuid.size() <= 8 &&
            std::all_of(tuid.cbegin(), tuid.cend(), [](QChar c) { return kZeichen.contains(c); });
        if (eigene)
            return tuid;
    }
    const QByteArray hash = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256);
    QString tuid;
    for (int i = 0; i < 8; ++i)
        tuid += kZeichen[static_cast<unsigned char>(hash[i]) % 62];
    return tuid;
}

} // namespace tirsanel
