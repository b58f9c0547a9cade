/*
 * Creates entries with a fresh identity and timestamp, marks local changes, describes an entry in
 * one line, orders a day's entries and draws identities. changed() is the single place that stamps
 * an edit: it sets the current UTC time and resets Rev. SortSchluessel gives ranges whose order
 * the day list relies on. NeueUID prefers SecureRandom and falls back to Qt's generator, because
 * an identity must be unique, not secret.
 */
#include "TTermin.h"

#include "model/SecureRandom.h"
#include "platform/Clock.h"

#include <QLatin1StringView>
#include <QRandomGenerator>

namespace tirsanel {

TTermin::TTermin() : TUID(NeueUID()), Timestamp(JetztUTC()) {}

void TTermin::changed()
{
    Timestamp = JetztUTC();
    // Rev returns to 0 together with the new timestamp on every local change.
    Rev = 0;
}

namespace {

QString kindLabel(quint8 typ)
{
    // Each label is padded to 17 characters so the list lines align. Unknown kinds get an empty
    // label.
    switch (typ) {
    case TerminTyp::Termin:
        return QStringLiteral("normaler Termin: ");
    case TerminTyp::Jaehrlich:
        return QStringLiteral("jährl. Termin:   ");
    case TerminTyp::Mehrtaegig:
        return QStringLiteral("mehrtäg. Termin: ");
    case TerminTyp::Feiertag:
        return QStringLiteral("Feiertag:        ");
    case TerminTyp::Serie:
        return QStringLiteral("Serientermin:    ");
    case TerminTyp::Tagesfarbe:
        return QStringLiteral("Tagesfarbe:      ");
    case TerminTyp::Aufgabe:
        return QStringLiteral("Aufgabe:         ");
    default:
        return {};
    }
}

QString formatDate(DateValue value)
{
    return dateOf(value).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

QString TTermin::toString() const
{
    QString out = kindLabel(Typ);
    // Series and task entries fall to the default branch and show only their text, without a date.
    switch (Typ) {
    case TerminTyp::Termin:
        out += formatDate(DatumZeit);
        if (hasTimeOfDay(DatumZeit))
            out += u' ' + timeOf(DatumZeit).toString(QStringLiteral("HH:mm"));
        out += u' ';
        break;
    case TerminTyp::Jaehrlich:
    case TerminTyp::Feiertag:
        out += formatDate(DatumZeit) + u' ';
        break;
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Tagesfarbe:
        out += formatDate(DatumZeit) + u'-' + formatDate(DatumZeitEnde) + u' ';
        break;
    default:
        break;
    }
    out += Text + u' ';
    // Text is already followed by a space, so the category stands after two spaces. For example,
    // "Arzt" with k = 3 ends "Arzt  (Kategorie 3)".
    if (k > 0)
        out += QStringLiteral(" (Kategorie ") + QString::number(k) + u')';
    return out;
}

int SortSchluessel(const TTermin& termin)
{
    switch (termin.Typ) {
    case TerminTyp::Termin:
    case TerminTyp::Serie: {
        // Timed keys run from 10000 (00:00) to 11439 (23:59); 09:30 gives 10570. The value 25000
        // places untimed entries after all timed ones, and unknown kinds (9999) come before both.
        if (!hasTimeOfDay(termin.DatumZeit))
            return 25000;
        const QTime t = timeOf(termin.DatumZeit);
        return 10000 + t.hour() * 60 + t.minute();
    }
    case TerminTyp::Aufgabe:
        return 70000;
    case TerminTyp::Mehrtaegig:
        return 300000;
    case TerminTyp::Jaehrlich:
        return 400000;
    case TerminTyp::Tagesfarbe:
        return 500000;
    case TerminTyp::Feiertag:
        return 600000;
    default:
        return 9999;
    }
}

DateValue JetztUTC()
{
    return toDateValue(Clock::instance().currentDateTimeUtc());
}

QString NeueUID()
{
    static constexpr QLatin1StringView alphabet(
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Bytes of 248 and above are dropped so that each of the 62 characters keeps
    // exactly 4 of the accepted values (uniform draw).
    constexpr int kAccepted = 62 * 4;
    QString uid(8, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < uid.size()) {
        // An identity has to be unique, not secret: when the system's generator gives
        // nothing, Qt's own (seeded once from the system) serves.
        QByteArray pool = SecureRandom::bytes(16).value_or(QByteArray());
        if (pool.isEmpty()) {
            // The fallback fills the 16 bytes as four quint32 values.
            pool.resize(16);
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(pool.data()), 4);
        }
        for (const char raw : pool) {
            const auto value = static_cast<unsigned char>(raw);
            if (value >= kAccepted)
                continue;
            uid[filled++] = QLatin1Char(alphabet[value % alphabet.size()]);
            // Pool bytes left over after the 8th character are discarded. A pool with fewer than 8
            // accepted bytes makes the outer loop draw another one.
            if (filled == uid.size())
                break;
        }
    }
    return uid;
}

} // namespace tirsanel
