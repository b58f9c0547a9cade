#include "TagesNotiz.h"

#include "calendar/Kalender.h"
#include "platform/GermanFormats.h"
#include "storage/SideFiles.h"

namespace tirsanel {

TagesNotizInhalt tagesNotizInhalt(const SideFiles& dateien, const QDate& tag)
{
    TagesNotizInhalt inhalt;
    inhalt.name = SideFiles::notizName(tag);
    inhalt.titel = QStringLiteral("Notizen zum ") + german::formatLongDate(tag);
    dateien.loadNotiz(inhalt.name, inhalt.zeilen);
    return inhalt;
}

bool OpenTagesNotiz(Kalender& kalender, const QDate& datum, const TagPtr& tag,
                    const std::function<void(const TagesNotizInhalt&)>& bearbeiten)
{
    const TagesNotizInhalt inhalt = tagesNotizInhalt(kalender.seitendateien(), datum);
    if (bearbeiten)
        bearbeiten(inhalt);
    kalender.NotizdateienLaden();
    const bool vorhanden = kalender.seitendateien().notizVorhanden(inhalt.name);
    if (tag)
        tag->notizfileavailable = vorhanden;
    return vorhanden;
}

} // namespace tirsanel
