#include "calendar/Feiertage.h"

#include "calendar/Jahreszeiten.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace tirsanel {

namespace {

const QString kEaster = QStringLiteral("Easter");
const QString kAdditionalDatei = QStringLiteral("additional.hol");
// Added to a weekday rule, e.g. "Th Karwoche": a day in the week before Easter Sunday
// moves one week later (Näfelser Fahrt). A German word on purpose: it holds none of the
// weekday abbreviations and no "-", so a reader that does not know it still finds the
// weekday and the direction, and just keeps the day in Holy Week.
const QString kKarwoche = QStringLiteral("Karwoche");

int zielWochentag(const QString& regel)
{
    // Tested in this order; a rule naming no weekday means Sunday.
    static const std::pair<const char16_t*, Qt::DayOfWeek> kNamen[] = {
        {u"Sa", Qt::Saturday},  {u"Fr", Qt::Friday},  {u"Th", Qt::Thursday},
        {u"We", Qt::Wednesday}, {u"Tu", Qt::Tuesday}, {u"Mo", Qt::Monday},
    };
    for (const auto& [kuerzel, tag] : kNamen) {
        if (regel.contains(QStringView(kuerzel)))
            return tag;
    }
    return Qt::Sunday;
}

} // namespace

std::optional<FeiertagsRegel> FeiertagsRegel::aus(const QString& basis, const QString& wochentagsRegel,
                                                  const QString& versatz)
{
    FeiertagsRegel r;
    const QString b = basis.trimmed();
    if (b.isEmpty())
        return std::nullopt;
    if (b == kEaster) {
        r.ostern = true;
    } else {
        static const QRegularExpression kTagMonat(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})$"));
        const QRegularExpressionMatch m = kTagMonat.match(b);
        if (!m.hasMatch())
            return std::nullopt;
        r.tag = m.captured(1).toInt();
        r.monat = m.captured(2).toInt();
        // 29.02 is a day of leap years only; a day no year has makes the row unusable.
        if (!QDate(2000, r.monat, r.tag).isValid())
            return std::nullopt;
    }

    // An empty cell is read as "0": a table written without these columns filled in
    // should not move every day to a Sunday.
    const QString w = wochentagsRegel.trimmed();
    if (!w.isEmpty() && w != u"0") {
        r.wochentag = zielWochentag(wochentagsRegel);
        r.rueckwaerts = wochentagsRegel.contains(u'-');
        r.ohneKarwoche = wochentagsRegel.contains(kKarwoche);
    }

    const QString v = versatz.trimmed();
    if (!v.isEmpty()) {
        bool ok = false;
        r.versatz = v.toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return r;
}

QDate FeiertagsRegel::datum(int jahr) const
{
    QDate d = ostern ? Feiertage::Ostern(jahr) : QDate(jahr, monat, tag);
    if (!d.isValid())
        return {};
    if (wochentag != 0) {
        const int schritt = rueckwaerts ? -1 : 1;
        while (d.dayOfWeek() != wochentag)
            d = d.addDays(schritt);
    }
    if (ohneKarwoche) {
        const QDate ostersonntag = Feiertage::Ostern(d.year());
        if (ostersonntag.isValid() && d >= ostersonntag.addDays(-7) && d < ostersonntag)
            d = d.addDays(7);
    }
    d = d.addDays(versatz);
    return d.year() == jahr ? d : QDate();
}

QDate Feiertage::Ostern(int jahr)
{
    if (jahr < 1)
        return {};
    // Gauss' rule with the century corrections of the Gregorian calendar, so the date
    // holds for every year and not just for 1900 to 2099.
    const int k = jahr / 100;
    const int m = 15 + (3 * k + 3) / 4 - (8 * k + 13) / 25;
    const int s = 2 - (3 * k + 3) / 4;
    const int a = jahr % 19;
    const int d = (19 * a + m) % 30;
    const int r = (d + a / 11) / 29;
    const int og = 21 + d - r;
    const int sz = 7 - (jahr + jahr / 4 + s) % 7;
    const int oe = 7 - (og - sz) % 7;
    const int tagImMaerz = og + oe;
    return tagImMaerz > 31 ? QDate(jahr, 4, tagImMaerz - 31) : QDate(jahr, 3, tagImMaerz);
}

QDate Feiertage::Zeilendatum(const HolTabelle& tabelle, qsizetype zeile, int jahr)
{
    const auto regel =
        FeiertagsRegel::aus(tabelle.zelle(1, zeile), tabelle.zelle(2, zeile), tabelle.zelle(3, zeile));
    return regel ? regel->datum(jahr) : QDate();
}

QList<Feiertage::Zeile> Feiertage::lesbareZeilen(const HolTabelle& tabelle)
{
    QList<Zeile> zeilen;
    for (qsizetype r = 1; r < tabelle.zeilen(); ++r) {
        const auto regel = FeiertagsRegel::aus(tabelle.zelle(1, r), tabelle.zelle(2, r), tabelle.zelle(3, r));
        if (regel)
            zeilen.append({tabelle.zelle(0, r), *regel, r});
    }
    return zeilen;
}

void Feiertage::setTabellen(HolTabelle land, HolTabelle additional)
{
    m_land = std::move(land);
    m_additional = std::move(additional);
    m_landZeilen = lesbareZeilen(m_land);
    m_additionalZeilen = lesbareZeilen(m_additional);
}

void Feiertage::FeiertageLaden(const QString& datenordner, const QString& landDatei, int bundesland,
                               const QString& additionalFlags, const QString& spezialFlags)
{
    const QDir ordner(datenordner);
    HolTabelle additional = HolTabelle::ladeDatei(ordner.filePath(kAdditionalDatei));
    HolTabelle land;
    // Only a file of the data folder itself: the name comes from the settings file.
    const QString name = QFileInfo(landDatei).fileName();
    if (!name.isEmpty())
        land = HolTabelle::ladeDatei(ordner.filePath(name));
    setTabellen(std::move(land), std::move(additional));
    m_bundesland = bundesland;
    m_additionalFlags = additionalFlags;
    m_spezialFlags = spezialFlags;
}

QString Feiertage::FeiertagsText(const QDate& datum) const
{
    if (!datum.isValid())
        return {};
    const int jahr = datum.year();
    QString text;

    if (m_bundesland >= 0) {
        const qsizetype spalte = kErsteLandSpalte + m_bundesland;
        for (const Zeile& z : m_landZeilen) {
            if (z.regel.datum(jahr) != datum)
                continue;
            const QString marke = m_land.zelle(spalte, z.nummer);
            if (marke == u"#" || marke == u"*")
                text += marke % z.name % u' ';
            else if (marke == u"1")
                text += z.name % u' ';
        }
    }

    for (const Zeile& z : m_additionalZeilen) {
        if (flag(m_additionalFlags, z.nummer) && z.regel.datum(jahr) == datum)
            text += z.name % u' ';
    }

    // Each season begins in the last month of its quarter.
    const int jahreszeit = datum.month() / 3 - 1;
    if (datum.month() % 3 == 0 && flag(m_spezialFlags, jahreszeit + 1)) {
        const auto j = static_cast<Jahreszeit>(jahreszeit);
        if (Jahreszeiten::beginnTag(jahr, j) == datum)
            text += Jahreszeiten::name(j);
    }
    return text;
}

QStringList Feiertage::additionalNamen() const
{
    QStringList namen;
    for (qsizetype r = 1; r < m_additional.zeilen(); ++r)
        namen.append(m_additional.zelle(0, r));
    return namen;
}

QStringList Feiertage::laender(const QString& ordner)
{
    QStringList namen;
    const QStringList dateien =
        QDir(ordner).entryList({QStringLiteral("*.hol")}, QDir::Files | QDir::Readable);
    for (const QString& datei : dateien) {
        if (datei.size() <= 4 || datei.compare(kAdditionalDatei, Qt::CaseInsensitive) == 0)
            continue;
        namen.append(datei.left(datei.size() - 4));
    }
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(namen.begin(), namen.end(), collator);
    return namen;
}

QStringList Feiertage::bundeslaender(const QString& landDateiPfad)
{
    return HolTabelle::ladeDatei(landDateiPfad).bundeslaender();
}

bool Feiertage::flag(const QString& flags, qsizetype nummer)
{
    return nummer >= 1 && nummer <= flags.size() && flags.at(nummer - 1) == u'1';
}

QString Feiertage::flagsText(const QList<bool>& flags)
{
    QString text;
    text.reserve(flags.size());
    for (bool f : flags)
        text += f ? u'1' : u'0';
    return text;
}

} // namespace tirsanel
