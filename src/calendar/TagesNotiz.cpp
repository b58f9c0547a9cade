/*
 * Builds what a day's note editor is given and drives opening it. tagesNotizInhalt derives the
 * file name and the German long-date title from the day, then reads the stored lines through
 * SideFiles; a read that reports Unreadable marks the content as not editable and adds a failure
 * message to told. OpenTagesNotiz passes only readable content to the caller's editor callback,
 * then reloads the calendar's note file list so that the presence check and the day record's flag
 * match what the editor saved or removed.
 */
#include "TagesNotiz.h"

#include "calendar/Kalender.h"
#include "platform/GermanFormats.h"
#include "storage/SideFiles.h"

namespace tirsanel {

TagesNotizInhalt tagesNotizInhalt(const SideFiles& dateien, const QDate& tag, Result& told)
{
    TagesNotizInhalt inhalt;
    inhalt.name = SideFiles::notizName(tag);
    inhalt.titel = QStringLiteral("Notizen zum ") + german::formatLongDate(tag);
    QString grund;
    // Only the Unreadable status blocks the editor; every other read status keeps lesbar true.
    if (dateien.notizLesen(inhalt.name, inhalt.zeilen, &grund) == TextDatei::ReadStatus::Unreadable) {
        inhalt.lesbar = false;
        told.add(Result::failure(TextDatei::readErrorText(dateien.notizPfad(inhalt.name), grund) +
                                 QStringLiteral("\r\nDie Notiz bleibt unverändert und kann erst wieder "
                                                "bearbeitet werden, wenn die Datei lesbar ist.")));
    }
    return inhalt;
}

bool OpenTagesNotiz(Kalender& kalender, const QDate& datum, const TagPtr& tag,
                    const std::function<void(const TagesNotizInhalt&)>& bearbeiten, Result& told)
{
    const TagesNotizInhalt inhalt = tagesNotizInhalt(kalender.seitendateien(), datum, told);
    if (bearbeiten && inhalt.lesbar)
        bearbeiten(inhalt);
    // The callback may have written or deleted the file, so the list is reloaded before
    // notizVorhanden is asked.
    kalender.NotizdateienLaden();
    const bool vorhanden = kalender.seitendateien().notizVorhanden(inhalt.name);
    if (tag)
        tag->notizfileavailable = vorhanden;
    return vorhanden;
}

} // namespace tirsanel
