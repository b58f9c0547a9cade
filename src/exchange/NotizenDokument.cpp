/*
 * Builds one combined document from the day notes of the given days and writes it into the data
 * folder. Each day whose note exists and reads successfully adds a block: an underscore rule, a
 * German date heading with the day of the year and the week number, a second rule, and the note's
 * lines.
 */
#include "NotizenDokument.h"

#include "calendar/CalendarMath.h"
#include "storage/SideFiles.h"
#include "storage/TextDatei.h"

#include <QLocale>

namespace tirsanel {

QStringList NotizenDokument::zeilen(const SideFiles& dateien, const QList<QDate>& tage, bool fuerDruck)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    QStringList out;
    // Spacing lines go into the file variant only, so the print variant gets the same blocks
    // packed tightly.
    auto leer = [&] {
        if (!fuerDruck)
            out.append(QString());
    };
    for (const QDate& tag : tage) {
        const QString name = SideFiles::notizName(tag);
        QStringList notiz;
        // A day with no note, or with a note that fails to read, adds nothing, not even its
        // heading.
        if (!dateien.notizVorhanden(name) || dateien.notizLesen(name, notiz) != TextDatei::ReadStatus::Read)
            continue;
        out.append(QString(49, u'_'));
        leer();
        out.append(german.toString(tag, QStringLiteral("dd.MM.yyyy dddd")) + QStringLiteral(" Tag:") +
                   QString::number(tag.dayOfYear()) + QStringLiteral(" KW:") +
                   QString::number(Kalenderwoche(tag)) + u' ');
        out.append(QString(48, u'_'));
        leer();
        out.append(notiz);
        leer();
    }
    return out;
}

Result NotizenDokument::speichern(const QString& datenordner, const QStringList& zeilen)
{
    return TextDatei::writeLines(datenordner + Dateiname, zeilen);
}

} // namespace tirsanel
