// Turns a readable holiday source (tab-separated text) into the ".hol" table the
// calendar loads. Usage: tirsanel_holidaygen <source.tsv> <target.hol>
//
// Source format, UTF-8, one line per row, cells separated by tabs:
//   - lines starting with "#" and empty lines are comments;
//   - the first other line is the heading: "Name", "Regel", "Hinweis", then one column
//     per state, province or canton, headed with its name;
//   - every further line is one day: its name, its rule, a note (kept in the table but
//     not read by the calendar), then one mark per state:
//       "#" public holiday, "*" special day drawn like a weekend, "1" shown without
//       mark, "-" or empty: not shown there.
//   A table without state columns (the additional days) gets one column "Alle".
// Rules:
//   "06.01."           a fixed day of the year
//   "Ostern", "Ostern+39", "Ostern-2"   Easter Sunday, shifted by days
//   "Mi bis 22.11."    the last Wednesday on or before 22 November
//   "So ab 08.05."     the first Sunday on or after 8 May
//   "So ab 01.09. +4"  as before, then shifted by days
//   "Do ab 01.04. ohne Karwoche"   the first Thursday on or after 1 April, one week
//                      later when it falls in Holy Week (the week before Easter Sunday)
//   Weekdays: Mo Di Mi Do Fr Sa So.
#include "calendar/HolTabelle.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <optional>

using tirsanel::HolTabelle;

namespace {

struct Fehler
{
    int zeile;
    QString text;
};

struct Zellen
{
    QString basis;
    QString wochentag = QStringLiteral("0");
    QString versatz = QStringLiteral("0");
};

QString tagMonat(const QString& tag, const QString& monat)
{
    const int t = tag.toInt();
    const int m = monat.toInt();
    if (!QDate(2000, m, t).isValid())
        return {};
    return QStringLiteral("%1.%2").arg(t, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

// Sign and digits of an optional shift, "0" when there is none.
QString versatz(const QRegularExpressionMatch& m, int gruppe)
{
    if (!m.hasCaptured(gruppe))
        return QStringLiteral("0");
    const int tage = m.captured(gruppe + 1).toInt();
    return QString::number(m.captured(gruppe) == u"-" ? -tage : tage);
}

std::optional<Zellen> regelLesen(const QString& regel)
{
    static const QRegularExpression kFest(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.?$"));
    static const QRegularExpression kOstern(QStringLiteral("^Ostern(?:\\s*([+-])\\s*(\\d+))?$"));
    static const QRegularExpression kWochentag(
        QStringLiteral("^(Mo|Di|Mi|Do|Fr|Sa|So) (ab|bis) (\\d{1,2})\\.(\\d{1,2})\\.?( ohne Karwoche)?"
                       "(?:\\s*([+-])\\s*(\\d+))?$"));
    const QString r = regel.trimmed();
    Zellen z;
    if (const auto m = kFest.match(r); m.hasMatch()) {
        z.basis = tagMonat(m.captured(1), m.captured(2));
    } else if (const auto m = kOstern.match(r); m.hasMatch()) {
        z.basis = QStringLiteral("Easter");
        z.versatz = versatz(m, 1);
    } else if (const auto m = kWochentag.match(r); m.hasMatch()) {
        static const QStringList kDeutsch{"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
        static const QStringList kTabelle{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
        z.basis = tagMonat(m.captured(3), m.captured(4));
        z.wochentag = kTabelle.at(kDeutsch.indexOf(m.captured(1)));
        if (m.captured(2) == u"bis")
            z.wochentag += u'-';
        if (m.hasCaptured(5))
            z.wochentag += QStringLiteral(" Karwoche");
        z.versatz = versatz(m, 6);
    }
    if (z.basis.isEmpty())
        return std::nullopt;
    return z;
}

std::optional<QString> markeLesen(const QString& zelle)
{
    const QString m = zelle.trimmed();
    if (m == u"#" || m == u"*" || m == u"1")
        return m;
    if (m.isEmpty() || m == u"-")
        return QStringLiteral("0");
    return std::nullopt;
}

// Only the first mark of a day's text decides how the day is drawn, so rows that are a
// public holiday somewhere go first, then the weekend-like days, then the rest; the
// source keeps its readable order.
int rang(const QStringList& zeile)
{
    const QStringList marken = zeile.mid(5);
    if (marken.contains(QStringLiteral("#")))
        return 0;
    if (marken.contains(QStringLiteral("*")))
        return 1;
    return 2;
}

HolTabelle uebersetzen(const QString& quelle, QList<Fehler>& fehler)
{
    const QStringList zeilen = quelle.split(u'\n');
    QList<QStringList> tabelle;
    qsizetype laender = -1;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        QString zeile = zeilen.at(i);
        if (zeile.endsWith(u'\r'))
            zeile.chop(1);
        if (zeile.trimmed().isEmpty() || zeile.startsWith(u'#'))
            continue;
        const int nr = static_cast<int>(i + 1);
        QStringList zellen = zeile.split(u'\t');
        for (QString& z : zellen)
            z = z.trimmed();
        if (std::any_of(zellen.cbegin(), zellen.cend(), [](const QString& z) {
                return std::any_of(z.cbegin(), z.cend(), [](QChar c) { return c.unicode() < 0x20; });
            })) {
            fehler.append({nr, QStringLiteral("Steuerzeichen in einer Zelle")});
            continue;
        }
        if (laender < 0) {
            if (zellen.size() < 3 || zellen.mid(0, 3) != QStringList{"Name", "Regel", "Hinweis"}) {
                fehler.append({nr, QStringLiteral("Kopfzeile muss mit Name, Regel, Hinweis beginnen")});
                return {};
            }
            laender = zellen.size() - 3;
            QStringList kopf{QStringLiteral("Name"), QStringLiteral("Datum"), QStringLiteral("Wochentag"),
                             QStringLiteral("Tage"), QStringLiteral("Hinweis")};
            kopf += laender > 0 ? zellen.mid(3) : QStringList{QStringLiteral("Alle")};
            tabelle.append(kopf);
            continue;
        }
        while (zellen.size() < 3 + laender)
            zellen.append(QString());
        if (zellen.size() > 3 + laender) {
            fehler.append({nr, QStringLiteral("%1 Zellen, erwartet %2").arg(zellen.size()).arg(3 + laender)});
            continue;
        }
        if (zellen.at(0).isEmpty()) {
            fehler.append({nr, QStringLiteral("Name fehlt")});
            continue;
        }
        const auto regel = regelLesen(zellen.at(1));
        if (!regel) {
            fehler.append({nr, QStringLiteral("Regel nicht lesbar: ") + zellen.at(1)});
            continue;
        }
        QStringList aus{zellen.at(0), regel->basis, regel->wochentag, regel->versatz, zellen.at(2)};
        if (laender == 0)
            aus.append(QStringLiteral("1"));
        for (qsizetype s = 0; s < laender; ++s) {
            const auto marke = markeLesen(zellen.at(3 + s));
            if (!marke) {
                fehler.append({nr, QStringLiteral("Marke nicht lesbar: ") + zellen.at(3 + s)});
                break;
            }
            aus.append(*marke);
        }
        tabelle.append(aus);
    }
    if (tabelle.size() < 2)
        fehler.append({0, QStringLiteral("keine Zeilen")});
    else
        std::stable_sort(tabelle.begin() + 1, tabelle.end(),
                         [](const QStringList& a, const QStringList& b) { return rang(a) < rang(b); });
    return HolTabelle(std::move(tabelle));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tirsanel_holidaygen <source.tsv> <target.hol>\n");
        return 2;
    }
    QFile quelle(args.at(1));
    if (!quelle.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", qPrintable(args.at(1)));
        return 1;
    }
    QList<Fehler> fehler;
    const HolTabelle tabelle = uebersetzen(QString::fromUtf8(quelle.readAll()), fehler);
    for (const Fehler& f : fehler)
        std::fprintf(stderr, "%s:%d: %s\n", qPrintable(args.at(1)), f.zeile, qPrintable(f.text));
    if (!fehler.isEmpty())
        return 1;
    if (!tabelle.speichereDatei(args.at(2))) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
