/*
 * Turns a list of days into plain-text lines. Each day gets a heading with its German date, day of
 * the year and calendar week, then one line per entry the filter lets through, then a separator.
 * ueberschrift and eintragZeile build the single lines, and zeilen strings them together in the
 * order of the days and of each day's entries.
 */
#include "MarkierteTageText.h"

#include <QLocale>

namespace tirsanel {

namespace {
// A Sunday closes its week with this line of equals signs; every other day ends with the dashed
// line below.
const QString kTrennerWoche = QString(42, u'=');
const QString kTrennerTag = QString(42, u'-');

// "HH:mm " written directly: formatting through QTime::toString parses the pattern
// again for every line.
QString uhrzeitUndLeerzeichen(const QTime& zeit)
{
    const int h = zeit.hour();
    const int m = zeit.minute();
    // Each digit is '0' plus its value, so 09:05 gives '0','9',':','0','5',' '. QTime keeps hour
    // and minute below 100, so two digits always suffice.
    const QChar text[] = {QChar(u'0' + h / 10), QChar(u'0' + h % 10), QChar(u':'),
                          QChar(u'0' + m / 10), QChar(u'0' + m % 10), QChar(u' ')};
    return QString(text, 6);
}
} // namespace

QString MarkierteTageText::ueberschrift(const TTag& tag)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(dateOf(tag.date), QStringLiteral("dd.MM.yyyy dddd")) + QStringLiteral(" Tag:") +
           QString::number(tag.jahrestag) + QStringLiteral(" KW:") + QString::number(tag.kalenderwoche) +
           u' ';
}

QString MarkierteTageText::eintragZeile(const TTermin& termin)
{
    QString s = termin.Text;
    // Only entries with a time of day get "HH:mm " in front. Mehrtaegig and Jaehrlich entries use
    // termin.Text directly, so they never show a time.
    if (hasTimeOfDay(termin.DatumZeit))
        s = uhrzeitUndLeerzeichen(timeOf(termin.DatumZeit)) + s;
    switch (termin.Typ) {
    case TerminTyp::Termin:
        return QStringLiteral("  ") + s;
    case TerminTyp::Serie:
        return QStringLiteral("   Serientermin: ") + s;
    case TerminTyp::Mehrtaegig:
        return QStringLiteral("   Mehrtägig: ") + termin.Text;
    case TerminTyp::Jaehrlich:
        return QStringLiteral("   Jährlich: ") + termin.Text;
    // Any other kind, such as Tagesfarbe or Feiertag, gives an empty string, which zeilen leaves
    // out.
    default:
        return {};
    }
}

QStringList MarkierteTageText::zeilen(const QList<TagPtr>& tage, const Filter& showThisT)
{
    QStringList out;
    for (const TagPtr& tag : tage) {
        out.append(ueberschrift(*tag));
        for (const TerminPtr& termin : tag->termine) {
            // An empty std::function means no filter, so every entry passes.
            if (showThisT && !showThisT(*termin))
                continue;
            const QString zeile = eintragZeile(*termin);
            if (!zeile.isEmpty())
                out.append(zeile);
        }
        out.append(dateOf(tag->date).dayOfWeek() == Qt::Sunday ? kTrennerWoche : kTrennerTag);
    }
    return out;
}

} // namespace tirsanel
