#pragma once

#include <QString>

// What the kill writer stores, shared by the writer and the suite that kills it.
//
// Every save writes a complete content of a new "Stand" (1, 2, 3, ...): each item
// carries the Stand and its own text, and odd Stände hold one item more than even
// ones. A file that mixes two saves, lost its tail or holds an unfinished write shows
// as a wrong item count or as an item of another Stand. Stand 0 is the folder before
// the first save: no file, no items.
namespace tirsanel::killwriter {

enum class Art
{
    Termine,       // "termine.dat" through TerminStore
    Einstellungen, // "settings41.ini" through SettingsStore
    Todo,          // the side file "Todo.txt" through SideFiles
};

inline QString name(Art art)
{
    switch (art) {
    case Art::Termine:
        return QStringLiteral("termine");
    case Art::Einstellungen:
        return QStringLiteral("einstellungen");
    case Art::Todo:
        return QStringLiteral("todo");
    }
    return {};
}

// Items of a content: entries, keys of the window section, lines.
inline int anzahl(Art art, int stand)
{
    if (stand == 0)
        return 0;
    const int grund = art == Art::Termine ? 30000 : art == Art::Einstellungen ? 301 : 2000;
    return grund + stand % 2;
}

} // namespace tirsanel::killwriter
