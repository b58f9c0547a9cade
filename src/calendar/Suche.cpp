/*
 * Searches entry texts and, optionally, day-note files for a substring, collecting at most one hit
 * per day. Entries come first and claim their day. A note is searched only for a day no entry
 * matched, and only then is it loaded from disk. Hits carry the entry's index into the list, or -1
 * for a note, and come back sorted by day; trefferImTag later finds the hit entry's place within
 * one day.
 */
#include "Suche.h"

#include "model/TerminPruefung.h"
#include "storage/SideFiles.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

namespace tirsanel {

namespace {

bool artGesucht(quint8 typ, const SuchOptionen& o)
{
    switch (typ) {
    case TerminTyp::Termin:
        return o.termine;
    case TerminTyp::Jaehrlich:
        return o.jaehrlich;
    case TerminTyp::Mehrtaegig:
        return o.mehrtaegig;
    case TerminTyp::Feiertag:
        return o.feiertage;
    case TerminTyp::Serie:
        return o.serien;
    default:
        // Kinds without an option are always searched.
        return true;
    }
}

} // namespace

QString suchNormalform(const QString& text, bool grossKlein)
{
    if (grossKlein)
        return text;
    // QString::toUpper would turn "ß" into "SS" and so let "Strasse" find "Straße".
    QString s = text;
    // Upper-cases one character at a time, so the length never changes. Surrogate halves stay as
    // they are, so letters outside the basic plane must match exactly.
    for (QChar& c : s) {
        if (!c.isSurrogate())
            c = c.toUpper();
    }
    return s;
}

bool suchTrifft(const QString& text, const QString& suchtext, bool grossKlein)
{
    // An empty search text matches nothing, although every text contains it.
    if (suchtext.isEmpty())
        return false;
    return suchNormalform(text, grossKlein).contains(suchNormalform(suchtext, grossKlein));
}

QDate notizTag(const QString& dateiname)
{
    // Expects "yyyy-MM-dd.txt", exactly 14 characters; any other name or an impossible date gives
    // an invalid date.
    if (dateiname.size() != 14 || !dateiname.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        return {};
    return QDate::fromString(dateiname.left(10), QStringLiteral("yyyy-MM-dd"));
}

QList<SuchTreffer> suchen(const TerminListe& termine, const SideFiles& dateien, const QString& suchtext,
                          const SuchOptionen& optionen)
{
    QList<SuchTreffer> treffer;
    if (suchtext.isEmpty())
        return treffer;
    // The search text is normalized once, outside the loop.
    const QString gesucht = suchNormalform(suchtext, optionen.grossKlein);
    QHash<qint64, bool> gefunden;
    for (int i = 0; i < termine.size(); ++i) {
        const TTermin& t = *termine.at(i);
        // An entry with an impossible date is on no day the result could show.
        if (t.del == 1 || !artGesucht(t.Typ, optionen) || !hatDarstellbareDaten(t))
            continue;
        if (!suchNormalform(t.Text, optionen.grossKlein).contains(gesucht))
            continue;
        const qint64 tag = dayNumber(t.DatumZeit);
        // Only the first matching entry of a day is kept, in list order.
        if (gefunden.contains(tag))
            continue;
        gefunden.insert(tag, true);
        treffer.append({tag, i});
    }
    if (optionen.tagesnotizen) {
        for (const QString& datei : dateien.Notizdateien()) {
            const QDate tag = notizTag(datei);
            if (!tag.isValid())
                continue;
            const qint64 nummer = dayNumber(toDateValue(tag));
            if (gefunden.contains(nummer))
                continue;
            QStringList zeilen;
            // A note that fails to load is skipped and reports no error.
            if (!dateien.loadNotiz(datei.left(10), zeilen))
                continue;
            if (!suchNormalform(zeilen.join(u'\n'), optionen.grossKlein).contains(gesucht))
                continue;
            gefunden.insert(nummer, true);
            treffer.append({nummer, -1});
        }
    }
    // Sorted by day; no two hits share a day, so the order is total.
    std::stable_sort(treffer.begin(), treffer.end(),
                     [](const SuchTreffer& a, const SuchTreffer& b) { return a.tag < b.tag; });
    return treffer;
}

int trefferImTag(const TTag& tag, const TerminListe& termine, int index)
{
    if (index < 0 || index >= termine.size())
        return -1;
    // Compares pointers, so a hit is found only if this day holds the very same entry object.
    const TTermin* gesucht = termine.at(index).get();
    for (int i = 0; i < tag.termine.size(); ++i) {
        if (tag.termine.at(i).get() == gesucht)
            return i;
    }
    return -1;
}

} // namespace tirsanel
