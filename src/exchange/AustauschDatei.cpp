/*
 * Turns entry lists into exchange bytes and reads exchange files back. Writing hands the output of
 * TerminStore::serialize to TextDatei::writeBytes. Reading first goes through dateiLesen, which
 * maps the read status of TextDatei to a German message with the path. The bytes then go either to
 * tir6AusText, which parses the JSON with TerminParser and lets brauchbare drop and name unusable
 * entries, or to tirAusText, which turns each T or J line into one entry. A parse failure or a bad
 * date returns an empty list with the message.
 */
#include "AustauschDatei.h"

#include "calendar/TerminBefunde.h"
#include "model/DateValue.h"
#include "model/TerminJson.h"
#include "model/TerminStore.h"
#include "storage/TextDatei.h"

#include <QFileInfo>

namespace tirsanel {

namespace {

// Messages about the content name only the file name; those from reading name the whole path.
QString anzeigeName(const QString& pfad)
{
    return QFileInfo(pfad).fileName();
}

// "dd.mm.yyyy" or, for yearly lines, "dd.mm." strictly: the old program wrote exactly
// these forms, so anything else means the file is not what it claims to be.
QDate datumAus(const QString& text, bool mitJahr)
{
    // Yearly lines carry no year; 2000, a leap year, keeps 29.02. valid.
    const QString voll = mitJahr ? text : text + QStringLiteral("2000");
    return QDate::fromString(voll, QStringLiteral("dd.MM.yyyy"));
}

// The entry's text as far as it names it: its first line, shortened.
QString nennung(const TTermin& t)
{
    QString text = t.Text.section(u'\n', 0, 0).trimmed();
    if (text.endsWith(u'\r'))
        text.chop(1);
    constexpr int kHoechstens = 40;
    // Longer texts keep 39 characters plus an ellipsis, 40 in all.
    if (text.size() > kHoechstens)
        text = text.left(kHoechstens - 1) + u'…';
    return text;
}

// Keeps the usable entries and names each one left out, with its place in the file.
TerminListe brauchbare(TerminListe termine, QStringList& hinweise)
{
    TerminListe out;
    out.reserve(termine.size());
    // Usable entries are moved out of the parsed list in their order. The number in a note is the
    // 1-based position in the file, so the third entry reads "Eintrag 3".
    for (qsizetype i = 0; i < termine.size(); ++i) {
        const QStringList befunde = terminBefunde(*termine.at(i));
        if (befunde.isEmpty()) {
            out.append(std::move(termine[i]));
            continue;
        }
        hinweise.append(
            QStringLiteral("Eintrag %1 „%2“ (TUID %3): %4; er wurde nicht übernommen.")
                .arg(i + 1)
                .arg(nennung(*termine.at(i)), termine.at(i)->TUID, befunde.join(QStringLiteral("; "))));
    }
    return out;
}

} // namespace

QByteArray AustauschDatei::tir6Inhalt(const TerminListe& termine)
{
    return TerminStore::serialize(termine);
}

bool AustauschDatei::tir6Schreiben(const QString& pfad, const TerminListe& termine, QString* fehler)
{
    return TextDatei::writeBytes(pfad, tir6Inhalt(termine), fehler);
}

AustauschDatei::Gelesen AustauschDatei::dateiLesen(const QString& pfad, QByteArray& bytes, qint64 maxBytes)
{
    Gelesen g;
    QString grund;
    // The size limit is passed on to readBytes; only the Read status leaves `fehler` empty.
    switch (TextDatei::readBytes(pfad, bytes, &grund, maxBytes)) {
    case TextDatei::ReadStatus::Read:
        break;
    case TextDatei::ReadStatus::Missing:
        g.fehler = QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(pfad);
        break;
    case TextDatei::ReadStatus::Unreadable:
        g.fehler = QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(pfad, grund);
        break;
    }
    return g;
}

AustauschDatei::Gelesen AustauschDatei::tir6Lesen(const QString& pfad)
{
    QByteArray bytes;
    Gelesen g = dateiLesen(pfad, bytes, TerminStore::MaxBytes);
    if (!g.ok())
        return g;
    return tir6AusText(bytes, anzeigeName(pfad));
}

AustauschDatei::Gelesen AustauschDatei::tir6AusText(const QByteArray& bytes, const QString& dateiname)
{
    Gelesen g;
    QByteArrayView text(bytes);
    // A UTF-8 byte-order mark is skipped first, so the length check below counts only content:
    // "[]" is two characters and yields an empty result without an error.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    // Like the store: a text too short to hold an array is an empty one.
    if (text.trimmed().size() < 3)
        return g;
    TerminParser::ParseResult r = TerminParser().parse(text);
    // An incomplete parse loads nothing, not even the entries parsed before the problem.
    if (!r.complete()) {
        g.fehler = QStringLiteral("Die Datei „%1“ ist keine gültige Austauschdatei: %2\r\nEs wurde nichts "
                                  "geladen.")
                       .arg(dateiname, r.problem);
        return g;
    }
    g.termine = brauchbare(std::move(r.termine), g.hinweise);
    return g;
}

AustauschDatei::Gelesen AustauschDatei::tirLesen(const QString& pfad)
{
    QByteArray bytes;
    Gelesen g = dateiLesen(pfad, bytes, TextDatei::MaxBytes);
    if (!g.ok())
        return g;
    return tirAusText(bytes, anzeigeName(pfad));
}

AustauschDatei::Gelesen AustauschDatei::tirAusText(const QByteArray& bytes, const QString& dateiname)
{
    Gelesen g;
    const QStringList zeilen = TextDatei::splitLines(TextDatei::decode(bytes));
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const QString& z = zeilen[i];
        // Lines shorter than 15 characters, and lines not starting with T or J, are skipped
        // without a note.
        if (z.size() < 15)
            continue;
        const QChar art = z[0];
        if (art != u'T' && art != u'J')
            continue;
        const bool termin = art == u'T';
        // The date starts at column 3: ten characters dd.mm.yyyy for T lines, six characters
        // dd.mm. for J lines. The text starts at column 14 for both kinds.
        const QString datumText = termin ? z.mid(3, 10) : z.mid(3, 6);
        const QDate datum = datumAus(datumText, termin);
        if (!datum.isValid()) {
            // Entries already collected are dropped, so one bad date loses the whole file; the
            // reported line number is 1-based.
            g.termine.clear();
            g.fehler = QStringLiteral("Die Datei „%1“ enthält in Zeile %2 das ungültige Datum „%3“.\r\nEs "
                                      "wurde nichts geladen.")
                           .arg(dateiname)
                           .arg(i + 1)
                           .arg(datumText);
            return g;
        }
        auto t = std::make_shared<TTermin>();
        t->Typ = termin ? TerminTyp::Termin : TerminTyp::Jaehrlich;
        t->DatumZeit = toDateValue(datum);
        t->Text = z.mid(14);
        g.termine.append(t);
    }
    return g;
}

} // namespace tirsanel
