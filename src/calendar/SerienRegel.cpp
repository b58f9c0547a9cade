/*
 * Decides on which days a series entry occurs, and edits its exception text. The rule number
 * STconfi (kind * 1000 + detail), the count STconfiNumber and the exception text are parsed once
 * into a SerienRegel, and each tested day is decoded once into Tagesangaben. trifft then checks
 * the outer date window, the added and removed exception days, start and end, and finally the rule
 * itself. The rule is also rendered as a German sentence and moved between an entry and the editor
 * page's plain values.
 */
#include "SerienRegel.h"

#include "calendar/CalendarMath.h"
#include "model/TerminPruefung.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace tirsanel {

Tagesangaben::Tagesangaben(qint64 t) : tag(t), jahr(0), monat(0), tagImMonat(0), wochentag(0), monatsLaenge(0)
{
    // A day outside the calendar's range keeps the zeros: no rule, yearly entry or
    // exception list matches it.
    if (!istDarstellbarerTag(t))
        return;
    const QDate d = dateOfDay(t);
    d.getDate(&jahr, &monat, &tagImMonat);
    wochentag = Wochentag(t);
    // The month length lets the last-day rules count back from the month's end.
    monatsLaenge = TageImMonat(monat, jahr);
}

namespace {

int ziffer(QChar c)
{
    // Only ASCII digits count; -1 marks any other character.
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : -1;
}

// Reads "yyyy.mm.dd" at pos; only a text that a real day writes counts.
std::optional<qint64> datumBei(const QString& s, qsizetype pos)
{
    static constexpr std::array<int, 10> kForm{1, 1, 1, 1, 0, 1, 1, 0, 1, 1}; // 1 digit, 0 dot
    if (pos + 10 > s.size())
        return std::nullopt;
    std::array<int, 10> z{};
    // "2024.03.05" passes; "2024-03-05" or "2024.3.05" fails at the first character that breaks
    // the digit/dot pattern.
    for (int i = 0; i < 10; ++i) {
        const QChar c = s[pos + i];
        if (kForm[i] == 0) {
            if (c != u'.')
                return std::nullopt;
        } else if ((z[i] = ziffer(c)) < 0) {
            return std::nullopt;
        }
    }
    const int jahr = z[0] * 1000 + z[1] * 100 + z[2] * 10 + z[3];
    const int monat = z[5] * 10 + z[6];
    const int tag = z[8] * 10 + z[9];
    const QDate d(jahr, monat, tag);
    // Month 13 or 30 February fails QDate's check, and years below 1 are refused too.
    if (jahr < 1 || !d.isValid())
        return std::nullopt;
    return dayNumber(toDateValue(d));
}

// Collects every "+" and "-" token wherever it stands, as a plain substring search for
// "+yyyy.mm.dd" would find it; malformed tokens are never found.
void ausnahmenLesen(const QString& s, std::vector<qint64>& plus, std::vector<qint64>& minus)
{
    // Each '+' or '-' is tried as the start of a token, so "-2024.03.05+2024.03.07" yields one
    // removed day and one added day. A sign not followed by a full date is skipped, and scanning
    // goes on at the next character.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != u'+' && c != u'-')
            continue;
        if (const std::optional<qint64> tag = datumBei(s, i + 1))
            (c == u'+' ? plus : minus).push_back(*tag);
    }
    // Sorted so that enthaelt can use binary search; duplicates do no harm.
    std::sort(plus.begin(), plus.end());
    std::sort(minus.begin(), minus.end());
}

bool enthaelt(const std::vector<qint64>& sortiert, qint64 tag)
{
    return std::binary_search(sortiert.begin(), sortiert.end(), tag);
}

bool regelDetailGueltig(int detail)
{
    // Detail 305 splits into weekday 3 and month 5; month 13 or a negative detail is refused.
    const int w = detail / 100;
    const int o = detail % 100;
    return detail >= 0 && w <= 7 && o <= 12;
}

} // namespace

// STconfi 2305 yields kind 2 and detail 305. The window starts inverted (earliest at the largest
// day, latest at the smallest), so an entry that returns early at the check below matches no day
// at all.
SerienRegel::SerienRegel(const TTermin& termin)
    : m_erster(0), m_letzter(0), m_begrenzt(termin.checkable), m_art(termin.STconfi / 1000),
      m_detail(termin.STconfi % 1000), m_n(termin.STconfiNumber), m_ersterJahr(0), m_ersterMonat(0),
      m_ersterTagImMonat(0), m_frueheste(std::numeric_limits<qint64>::max()),
      m_spaeteste(std::numeric_limits<qint64>::min())
{
    // A series with an impossible first or last day has no occurrence at all, not even
    // its added days: it falls on no day like every other entry with such a date.
    if (!hatDarstellbareDaten(termin))
        return;
    m_erster = dayNumber(termin.DatumZeit);
    // Without the checkable flag the series never ends, and DatumZeitEnde is not read.
    if (m_begrenzt)
        m_letzter = dayNumber(termin.DatumZeitEnde);
    const QDate erster = dateOfDay(m_erster);
    erster.getDate(&m_ersterJahr, &m_ersterMonat, &m_ersterTagImMonat);
    if (!termin.STException.isEmpty())
        ausnahmenLesen(termin.STException, m_plus, m_minus);
    // Each exception day sets bit (day & 63), e.g. day 45000 sets bit 8. Different days sharing a
    // bit only cost a binary search in trifft.
    for (const auto* liste : {&m_plus, &m_minus}) {
        for (const qint64 tag : *liste)
            m_ausnahmeBits |= quint64(1) << (tag & 63);
    }
    // Added days may lie before the first occurrence or after the last, so the window widens to
    // include them.
    m_frueheste = m_plus.empty() ? m_erster : std::min(m_erster, m_plus.front());
    m_spaeteste = !m_begrenzt ? std::numeric_limits<qint64>::max()
                              : (m_plus.empty() ? m_letzter : std::max(m_letzter, m_plus.back()));
    // No occurrence outside the calendar's days, so day differences below cannot overflow.
    m_frueheste = std::max(m_frueheste, kErsterDarstellbarerTag);
    m_spaeteste = std::min(m_spaeteste, kLetzterDarstellbarerTag);
}

bool SerienRegel::trifft(const Tagesangaben& tag) const
{
    // The cheap bound test comes first; it also rejects every day of an entry with impossible
    // dates.
    if (tag.tag < m_frueheste || tag.tag > m_spaeteste)
        return false;
    // With no bit set the day is in neither list, so both searches are skipped.
    if (m_ausnahmeBits & (quint64(1) << (tag.tag & 63))) {
        // Added days are checked before removed ones, so a day listed both ways occurs, and an
        // added day counts even outside start and end.
        if (enthaelt(m_plus, tag.tag))
            return true;
        if (enthaelt(m_minus, tag.tag))
            return false;
    }
    if (tag.tag < m_erster)
        return false;
    if (m_begrenzt && tag.tag > m_letzter)
        return false;
    return regelTrifft(tag);
}

bool SerienRegel::regelTrifft(const Tagesangaben& tag) const
{
    switch (m_art) {
    case SerienArt::AlleN: {
        // Count 0 matches nothing, which also keeps the modulo below from dividing by zero.
        if (m_n == 0)
            return false;
        if (m_detail == 0)
            return (tag.tag - m_erster) % m_n == 0;
        if (m_detail == 1)
            return (tag.tag - m_erster) % (7 * m_n) == 0;
        if (m_detail == 2) {
            // The month distance between the first day and this one; its sign does not matter for
            // the modulo.
            const qint64 monate =
                (qint64(m_ersterJahr) * 12 + m_ersterMonat) - (qint64(tag.jahr) * 12 + tag.monat);
            // The day of the month must equal the first one, so a series starting on the 31st
            // skips shorter months.
            return monate % m_n == 0 && tag.tagImMonat == m_ersterTagImMonat;
        }
        return false;
    }
    case SerienArt::AmNten:
    case SerienArt::AmNtenLetzten: {
        if (!regelDetailGueltig(m_detail))
            return false;
        const int w = m_detail / 100;
        const int o = m_detail % 100;
        // Month part 0 means every month; otherwise only that month matches.
        if (o > 0 && o != tag.monat)
            return false;
        if (m_art == SerienArt::AmNten) {
            if (w == 0)
                return tag.tagImMonat == m_n;
            // Day 15 lies in week (15 - 1) / 7 + 1 = 3, so it is the third such weekday of its
            // month.
            return tag.wochentag == w && (tag.tagImMonat - 1) / 7 + 1 == m_n;
        }
        if (w == 0)
            return tag.tagImMonat == tag.monatsLaenge - m_n + 1;
        // Same weekdays from this day to the month's end: this one and every 7th after it.
        return tag.wochentag == w && (tag.monatsLaenge - tag.tagImMonat) / 7 + 1 == m_n;
    }
    case SerienArt::JedenWochentag:
        // Detail 0 to 6 is Monday to Sunday, shifted by one to match the weekday numbering.
        if (m_detail >= 0 && m_detail <= 6)
            return tag.wochentag == m_detail + 1;
        if (m_detail == 7)
            return tag.wochentag <= 5;
        if (m_detail == 8)
            return tag.wochentag >= 6;
        return false;
    default:
        return false;
    }
}

bool IstSerienTag(const TTermin& termin, DateValue datum)
{
    // The rule is parsed anew on each call; to test many days, one SerienRegel can serve them all.
    return istDarstellbar(datum) && SerienRegel(termin).trifft(Tagesangaben(dayNumber(datum)));
}

namespace {

// Index 0 stands for weekday part 0, the plain day of the month; 1 to 7 are Monday to Sunday.
const std::array<const char16_t*, 8> kTagWorte{u"Tag",        u"Montag",  u"Dienstag", u"Mittwoch",
                                               u"Donnerstag", u"Freitag", u"Samstag",  u"Sonntag"};
// Index 0 is month part 0, every month.
const std::array<const char16_t*, 13> kMonatsWorte{
    u"im Monat", u"im Januar", u"im Februar",   u"im März",    u"im April",    u"im Mai",     u"im Juni",
    u"im Juli",  u"im August", u"im September", u"im Oktober", u"im November", u"im Dezember"};
const std::array<const char16_t*, 3> kEinheiten{u"Tage", u"Wochen", u"Monate"};
const std::array<const char16_t*, 9> kJeden{u"Montag",     u"Dienstag",       u"Mittwoch",
                                            u"Donnerstag", u"Freitag",        u"Samstag",
                                            u"Sonntag",    u"Werktag: Mo-Fr", u"Wochenende: Sa+So"};

QString wort(const char16_t* w)
{
    return QString::fromUtf16(w);
}

} // namespace

QString STregeltext(const TTermin& termin)
{
    const int art = termin.STconfi / 1000;
    const int detail = termin.STconfi % 1000;
    const QString n = QString::number(termin.STconfiNumber);
    switch (art) {
    case SerienArt::AlleN:
        if (detail < 0 || detail > 2)
            return {};
        // STconfi 1 with count 2 reads "alle 2 Wochen".
        return QStringLiteral("alle ") + n + u' ' + wort(kEinheiten[detail]);
    case SerienArt::AmNten:
    case SerienArt::AmNtenLetzten: {
        if (!regelDetailGueltig(detail))
            return {};
        const QString mitte = art == SerienArt::AmNten ? QStringLiteral(". ") : QStringLiteral(". letzten ");
        // STconfi 1305 with count 2 reads "an jedem 2. Mittwoch im Mai".
        return QStringLiteral("an jedem ") + n + mitte + wort(kTagWorte[detail / 100]) + u' ' +
               wort(kMonatsWorte[detail % 100]);
    }
    case SerienArt::JedenWochentag:
        if (detail < 0 || detail > 8)
            return {};
        return QStringLiteral("jeden ") + wort(kJeden[detail]);
    default:
        return {};
    }
}

QString SerienDatumText(const QDate& tag)
{
    return tag.toString(QStringLiteral("yyyy.MM.dd"));
}

void SerienTagEntfernen(TTermin& termin, const QDate& tag)
{
    // Appends a removal token such as "-2024.03.05" and keeps the rest of the text.
    termin.STException += u'-' + SerienDatumText(tag);
    termin.changed();
}

void SerienTagVerschieben(TTermin& termin, const QDate& von, const QDate& nach)
{
    const QString alt = u'+' + SerienDatumText(von);
    const QString neu = u'+' + SerienDatumText(nach);
    // Moving the 5th to the 7th appends "-2024.03.05+2024.03.07". Moving the 7th on to the 8th
    // later finds "+2024.03.07" and rewrites it to "+2024.03.08", while the removal of the 5th
    // stays.
    if (termin.STException.contains(alt, Qt::CaseInsensitive))
        termin.STException.replace(alt, neu, Qt::CaseInsensitive);
    else
        termin.STException += u'-' + SerienDatumText(von) + neu;
    termin.changed();
}

void SerienSeite::leeren(const QDate& start, const QDate& heute)
{
    // Only the kind, the every-n row and the n-th-weekday row are reset; the end date starts at
    // heute with the end switch off.
    art = SerienArt::AlleN;
    alleTageZahl = 0;
    jederAnz = 0;
    tageWochen = 0;
    jederWochentag = 0;
    imMonate = 0;
    startdatum = start.isValid() ? start : heute;
    zeit = QTime(0, 0);
    enddatum = heute;
    mitEnde = false;
    text.clear();
    ausnahmen.clear();
}

void SerienSeite::ausTermin(const TTermin& termin)
{
    art = termin.STconfi / 1000;
    const int detail = termin.STconfi % 1000;
    // The fields of the other kinds keep their earlier values.
    switch (art) {
    case SerienArt::AlleN:
        alleTageZahl = termin.STconfiNumber;
        tageWochen = detail;
        break;
    case SerienArt::AmNten:
        jederAnz = termin.STconfiNumber;
        jederWochentag = detail / 100;
        imMonate = detail % 100;
        break;
    case SerienArt::AmNtenLetzten:
        amLetztenZahl = termin.STconfiNumber;
        amLetztenTag = detail / 100;
        amLetztenIm = detail % 100;
        break;
    case SerienArt::JedenWochentag:
        everyWochentag = detail;
        break;
    default:
        break;
    }
    // An impossible date gives an invalid field rather than a made-up day.
    const bool start = istDarstellbar(termin.DatumZeit);
    startdatum = start ? dateOf(termin.DatumZeit) : QDate();
    const QTime t = start ? timeOf(termin.DatumZeit) : QTime(0, 0);
    // Seconds are dropped, so the page holds minutes only.
    zeit = QTime(t.hour(), t.minute());
    enddatum = istDarstellbar(termin.DatumZeitEnde) ? dateOf(termin.DatumZeitEnde) : QDate();
    mitEnde = termin.checkable;
    text = termin.Text;
    ausnahmen = termin.STException;
}

void SerienSeite::inTermin(TTermin& termin) const
{
    // Each kind packs its controls back as kind * 1000 + weekday * 100 + month, so kind 1,
    // Wednesday, May gives 1305.
    switch (art) {
    case SerienArt::AlleN:
        termin.STconfi = tageWochen;
        termin.STconfiNumber = alleTageZahl;
        break;
    case SerienArt::AmNten:
        termin.STconfi = 1000 + jederWochentag * 100 + imMonate;
        termin.STconfiNumber = jederAnz;
        break;
    case SerienArt::AmNtenLetzten:
        termin.STconfi = 2000 + amLetztenTag * 100 + amLetztenIm;
        termin.STconfiNumber = amLetztenZahl;
        break;
    case SerienArt::JedenWochentag:
        // The weekday kind writes no count, so STconfiNumber keeps its old value.
        termin.STconfi = 3000 + everyWochentag;
        break;
    default:
        break;
    }
    // Dates, text and exceptions are written for every kind, even one that leaves the rule fields
    // untouched.
    termin.DatumZeit = toDateValue(startdatum, QTime(zeit.hour(), zeit.minute()));
    termin.DatumZeitEnde = toDateValue(enddatum);
    termin.checkable = mitEnde;
    termin.Text = text;
    termin.STException = ausnahmen;
}

} // namespace tirsanel
