#include "ICalendarReader.h"

#include <QList>
#include <cctype>
#include <cstring>

namespace tirsanel {

namespace {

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

// One component of the text, parsed on its own.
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

// libical's own unfolding copies the line read so far for every piece of a line, which
// makes one long SUMMARY quadratic.
void ICalendarReader::entfalten(QByteArray& text)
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

QString ICalendarReader::lesen(QByteArray bytes, const QString& dateiname, Empfaenger& empfaenger,
                               QStringList& hinweise)
{
    ICalendarComponent::libicalVorbereiten();
    qsizetype anfang = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (anfang < bytes.size() && std::isspace(static_cast<unsigned char>(bytes.at(anfang))))
        ++anfang;
    if (qstrnicmp(bytes.constData() + anfang, "BEGIN:VCALENDAR", 15) != 0 || bytes.size() - anfang < 15)
        return QStringLiteral("Die Datei „%1“ ist keine iCalendar-Datei (sie beginnt nicht mit "
                              "BEGIN:VCALENDAR).\r\nEs wurde nichts geladen.")
            .arg(dateiname);
    bytes.remove(0, anfang);
    entfalten(bytes);
    const QByteArray& zeilen = bytes;
    QList<Block> bloecke;
    int tiefe = 0;
    int unvollstaendig = 0;
    auto kalenderLesen = [&] {
        empfaenger.kalenderBeginnen();
        // Zones first: a component may name a zone defined further down.
        for (const Block& b : std::as_const(bloecke)) {
            if (b.name == "VTIMEZONE") {
                if (icalcomponent* vtz = komponenteLesen(zeilen, b))
                    empfaenger.zoneAufnehmen(vtz);
            }
        }
        for (const Block& b : std::as_const(bloecke)) {
            if (b.name == "VTIMEZONE")
                continue;
            ComponentPtr c(komponenteLesen(zeilen, b));
            if (c)
                empfaenger.komponente(c.get());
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
        hinweise.append(QStringLiteral("Die Datei „%1“ endet mitten in einem Eintrag; %2 "
                                       "unvollständige Einträge wurden nicht übernommen.")
                            .arg(dateiname)
                            .arg(unvollstaendig));
    return {};
}

ComponentPtr ICalendarReader::objekt(const QByteArray& text)
{
    ICalendarComponent::libicalVorbereiten();
    icalcomponent* c = icalparser_parse_string(text.constData());
    if (c && icalcomponent_isa(c) != ICAL_VCALENDAR_COMPONENT) {
        // A bare component: put it into a calendar so that both forms read alike.
        icalcomponent* huelle = icalcomponent_new_vcalendar();
        icalcomponent_add_component(huelle, c);
        c = huelle;
    }
    return ComponentPtr(c);
}

} // namespace tirsanel
