/*
 * Converts the previous version's text files into TTermin entries and stores them together with
 * copied note files. ausfuehren resets the per-run members and asks before a repeated takeover. It
 * then runs the three file steps through schrittAusfuehren. Each step reads one file, converts its
 * lines with a static *Umwandeln function and, after a "Ja", appends the result to m_neu.
 * convertNotizenUndTodo gathers file contents in m_dateien, and speichern then locks the data
 * folder, reloads, backs up and writes everything in one DateiWechsel call. Messages collected in
 * m_meldungen are only sent once that write succeeded.
 */
#include "Migration.h"

#include "calendar/Kalender.h"
#include "calendar/SerienRegel.h"
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/FolderLock.h"
#include "platform/SystemPaths.h"
#include "storage/DateiWechsel.h"
#include "storage/Einstellungen.h"
#include "storage/SideFiles.h"
#include "storage/TextDatei.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <limits>
#include <vector>

namespace tirsanel {

namespace {

constexpr int kRecordT3 = 16;
// An S record: rule kind, up to three rule numbers, first day, last day and text, at offsets 0 to
// 6.
constexpr int kRecordS = 7;
// B.txt has 31 lines for each month; line j stands for month j / 31 + 1 and day j % 31 + 1, so
// lines such as 31 April never name a real date.
constexpr int kTageB = 31;
constexpr int kZeilenB = 12 * kTageB;
constexpr qint64 kOhneEnde = 70000; // 25.08.2091: an old series without end

const QString T3 = QStringLiteral("T3.txt");
const QString S = QStringLiteral("S.txt");
const QString B = QStringLiteral("B.txt");

// Callers test for a result above 0; 0 means the character is no category mark.
int kategorie(QChar c)
{
    switch (c.unicode()) {
    case u'§':
        return 1;
    case u'$':
        return 2;
    case u'%':
        return 3;
    case u'&':
        return 4;
    default:
        return 0;
    }
}

// Surrounding blanks are allowed; an empty line or any non-decimal text gives nothing.
std::optional<qint64> ganzzahl(const QString& text)
{
    bool ok = false;
    const qint64 wert = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(wert) : std::nullopt;
}

// Reads line `index` as a decimal number; a line that is none is the step's error.
template <class T>
bool zahlLesen(const QStringList& zeilen, qsizetype index, T& wert, std::optional<Migration::Fehler>& fehler,
               const QString& grund = QStringLiteral("Hier wird eine ganze Zahl erwartet."))
{
    // value() gives an empty string past the end, so a cut-off record fails the number check
    // instead of reading out of range.
    const QString text = zeilen.value(index);
    const std::optional<qint64> z = ganzzahl(text);
    // The range check keeps the cast exact: "3000000000" parses as qint64 but is refused for a
    // qint32 target.
    if (z && *z >= std::numeric_limits<T>::min() && *z <= std::numeric_limits<T>::max()) {
        wert = T(*z);
        return true;
    }
    // The file name stays empty here; abbrechen fills it in once the path is known.
    fehler = Migration::Fehler{QString(), int(index + 1), text, grund};
    return false;
}

bool tagLesen(const QStringList& zeilen, qsizetype index, qint64& tag,
              std::optional<Migration::Fehler>& fehler)
{
    if (!zahlLesen(zeilen, index, tag, fehler, QStringLiteral("Hier wird eine Tagesnummer erwartet.")))
        return false;
    // Besides being a number, the day must be one that istDarstellbarerTag accepts.
    if (istDarstellbarerTag(tag))
        return true;
    fehler = Migration::Fehler{QString(), int(index + 1), zeilen.value(index),
                               QStringLiteral("Die Tagesnummer steht für keinen Tag des Kalenders.")};
    return false;
}

TerminPtr neuerTermin(quint8 typ, qint64 tag)
{
    auto t = std::make_shared<TTermin>();
    t->Typ = typ;
    t->DatumZeit = DateValue(tag);
    return t;
}

QString ohneAnfuehrungszeichen(QString text)
{
    return text.replace(u'"', u'\'');
}

// One text of an old lane for each day that has one, in ascending order of day.
struct Paar
{
    qint64 tag;
    QString text;
    int zeile; // of the text, counted from 1
};

// Neighbouring days with exactly the same text form one run.
template <class Aktion> void laeufe(std::vector<Paar> paare, Aktion&& aktion)
{
    // stable_sort keeps file order among entries of the same day, so two texts on one day never
    // merge and the earlier line is handled first.
    std::stable_sort(paare.begin(), paare.end(), [](const Paar& a, const Paar& b) { return a.tag < b.tag; });
    for (size_t i = 0; i < paare.size();) {
        size_t ende = i;
        // A run grows while the next pair is exactly one day later and has the same text. Days 5,
        // 6 and 7 with "Urlaub" followed by 8 with "Kur" give the runs 5..7 and 8..8.
        while (ende + 1 < paare.size() && paare[ende + 1].tag == paare[i].tag + qint64(ende + 1 - i) &&
               paare[ende + 1].text == paare[i].text)
            ++ende;
        // The action returns false to stop at once, as the colour step does on a bad number.
        if (!aktion(paare[i], paare[ende].tag))
            return;
        i = ende + 1;
    }
}

bool hatInhalt(const QStringList& zeilen, qsizetype basis)
{
    for (int z = 1; z < kRecordT3; ++z) {
        if (z != 2 && !zeilen.at(basis + z).isEmpty())
            return true;
    }
    return false;
}

// An appointment or series text: its category character, then the time rule. Old
// appointments look for the time behind the category character, old series in the
// whole line; either way the character never stays in the text.
void textSetzen(TTermin& t, const QString& zeile, bool zeitHinterKategorie)
{
    QString text = zeile;
    if (!text.isEmpty() && kategorie(text.at(0)) > 0) {
        t.k = kategorie(text.at(0));
        text.remove(0, 1);
    }
    // With zeitHinterKategorie the time is searched in the text without its mark; otherwise the
    // whole line is passed and zeitAmAnfang skips the mark itself. Either way the rest never
    // contains the mark.
    const Migration::Uhrzeit u = Migration::zeitAmAnfang(zeitHinterKategorie ? text : zeile);
    t.Text = u.zeit.isValid() ? u.rest : text;
    if (u.zeit.isValid())
        t.DatumZeit += u.zeit.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

Migration::Migration(Kalender& kalender, Umgebung umgebung)
    : m_kalender(kalender), m_umgebung(std::move(umgebung))
{
}

Migration::Uhrzeit Migration::zeitAmAnfang(const QString& s)
{
    Uhrzeit u;
    // The shortest time form, "9:30", has four characters, so three or fewer cannot hold one.
    if (s.size() <= 3)
        return u;
    // c skips one leading category mark, as in "§10:00 Chor".
    const int c = kategorie(s.at(0)) > 0 ? 1 : 0;
    const bool einstellig = s.size() > c + 1 && s.at(c + 1) == u':';
    // A one-digit hour is padded: "9:30Arzt" becomes "09:30Arzt" in p, while s stays unchanged for
    // the rest.
    const QString p = einstellig ? s.left(c) + u'0' + s.mid(c) : s;
    if (p.size() < c + 5 || p.at(c + 2) != u':')
        return u;
    const QStringView hhmm = QStringView(p).mid(c, 5);
    for (int i : {0, 1, 3, 4}) {
        // isDigit also accepts non-ASCII decimal digits, which all lie above '9'; the second test
        // keeps only 0 to 9.
        if (!hhmm[i].isDigit() || hhmm[i].unicode() > u'9')
            return u;
    }
    const int stunde = hhmm.left(2).toInt();
    const int minute = hhmm.mid(3, 2).toInt();
    // "25:00 Uhr Party" only looks like a time: the text stays whole.
    if (stunde > 23 || minute > 59)
        return u;
    u.zeit = QTime(stunde, minute);
    // The rest is cut from the unpadded s, so 4 characters are skipped for a one-digit hour. For
    // example, "§9:30 Chor" gives mid(5) = " Chor", then "Chor".
    QString rest = s.mid(c + (einstellig ? 4 : 5));
    while (rest.startsWith(u' '))
        rest.remove(0, 1);
    u.rest = rest;
    return u;
}

Migration::Schritt Migration::T3Umwandeln(const QStringList& zeilen)
{
    Schritt s;
    // Lines after the last complete record are ignored, so at() on a record's lines stays in
    // range.
    const qsizetype records = zeilen.size() / kRecordT3;
    std::vector<qint64> tage(size_t(records), 0);
    for (qsizetype r = 0; r < records; ++r) {
        const qsizetype basis = r * kRecordT3;
        // The day line of an empty record is never read.
        if (hatInhalt(zeilen, basis) && !tagLesen(zeilen, basis, tage[size_t(r)], s.fehler))
            return s;
    }
    // Collects one line position across all records; the stored line number is the absolute line
    // plus 1.
    auto paareDerZeile = [&](int z) {
        std::vector<Paar> paare;
        for (qsizetype r = 0; r < records; ++r) {
            const QString& text = zeilen.at(r * kRecordT3 + z);
            if (!text.isEmpty())
                paare.push_back({tage[size_t(r)], text, int(r * kRecordT3 + z + 1)});
        }
        return paare;
    };

    // Each of the four lanes is joined on its own, so the same text in two lanes gives two
    // multi-day entries.
    for (int spur = 11; spur <= 14; ++spur) {
        laeufe(paareDerZeile(spur), [&](const Paar& erstes, qint64 letzterTag) {
            TerminPtr t = neuerTermin(TerminTyp::Mehrtaegig, erstes.tag);
            t->DatumZeitEnde = DateValue(letzterTag);
            t->Text = erstes.text;
            s.termine << t;
            return true;
        });
    }
    laeufe(paareDerZeile(1), [&](const Paar& erstes, qint64 letzterTag) {
        qint32 farbe = 0;
        // The colour text is parsed as a one-line list, so the error's line is then set to the
        // text's real line in the file.
        if (!zahlLesen(QStringList{erstes.text}, 0, farbe, s.fehler,
                       QStringLiteral("Hier wird eine Farbe als ganze Zahl erwartet."))) {
            s.fehler->zeile = erstes.zeile;
            return false;
        }
        TerminPtr t = neuerTermin(TerminTyp::Tagesfarbe, erstes.tag);
        t->DatumZeitEnde = DateValue(letzterTag);
        t->Text = QStringLiteral("...");
        t->TFcolor = farbe;
        s.termine << t;
        return true;
    });
    // A bad colour also drops the multi-day entries already made; the step returns the error
    // alone.
    if (s.fehler) {
        s.termine.clear();
        return s;
    }
    for (qsizetype r = 0; r < records; ++r) {
        // Every appointment line becomes its own entry on its record's day; appointments are never
        // joined into runs.
        for (int z = 3; z <= 10; ++z) {
            const QString& zeile = zeilen.at(r * kRecordT3 + z);
            if (zeile.isEmpty())
                continue;
            TerminPtr t = neuerTermin(TerminTyp::Termin, tage[size_t(r)]);
            textSetzen(*t, ohneAnfuehrungszeichen(zeile), true);
            s.termine << t;
        }
    }
    for (qsizetype r = 0; r < records; ++r) {
        // Holiday texts are taken without any category or time handling.
        const QString& zeile = zeilen.at(r * kRecordT3 + 15);
        if (zeile.isEmpty())
            continue;
        TerminPtr t = neuerTermin(TerminTyp::Feiertag, tage[size_t(r)]);
        t->Text = ohneAnfuehrungszeichen(zeile);
        s.termine << t;
    }
    return s;
}

Migration::Schritt Migration::SUmwandeln(const QStringList& zeilen)
{
    Schritt s;
    const qsizetype records = zeilen.size() / kRecordS;
    for (qsizetype r = 0; r < records; ++r) {
        const qsizetype b = r * kRecordS;
        const QString art = zeilen.at(b).trimmed();
        qint32 n = 0, w = 0, o = 0;
        qint64 erster = 0, letzter = 0;
        auto t = std::make_shared<TTermin>();
        t->Typ = TerminTyp::Serie;
        bool ok = true;
        bool unbekannt = false;
        qint64 regel = 0;
        // Rule kind 0 stores w alone. Kinds 1 and 2 encode w and o: kind 1 with w = 3 and o = 2
        // gives 1302. Kind 3 stores 3000 + n and resets the count to 0. Any other kind keeps rule
        // 0 and is marked unknown.
        if (art == QStringLiteral("0")) {
            ok = zahlLesen(zeilen, b + 1, n, s.fehler) && zahlLesen(zeilen, b + 2, w, s.fehler);
            regel = w;
        } else if (art == QStringLiteral("1") || art == QStringLiteral("2")) {
            ok = zahlLesen(zeilen, b + 1, n, s.fehler) && zahlLesen(zeilen, b + 2, w, s.fehler) &&
                 zahlLesen(zeilen, b + 3, o, s.fehler);
            regel = (art == QStringLiteral("1") ? 1000 : 2000) + 100 * qint64(w) + o;
        } else if (art == QStringLiteral("3")) {
            ok = zahlLesen(zeilen, b + 1, n, s.fehler);
            regel = 3000 + qint64(n);
            n = 0;
        } else {
            unbekannt = true;
        }
        // The rule is computed in qint64, so an oversized w is caught here rather than wrapping;
        // the error is reported at the record's first rule line.
        if (ok &&
            (regel < std::numeric_limits<qint32>::min() || regel > std::numeric_limits<qint32>::max())) {
            s.fehler = Fehler{QString(), int(b + 2), zeilen.at(b + 1),
                              QStringLiteral("Die Regel des Serientermins enthält zu große Zahlen.")};
            ok = false;
        }
        t->STconfi = qint32(regel);
        t->STconfiNumber = n;
        // The first day must be a real calendar day; the last day only needs to be a number at
        // this point.
        ok = ok && tagLesen(zeilen, b + 4, erster, s.fehler) && zahlLesen(zeilen, b + 5, letzter, s.fehler);
        // A last day at or above kOhneEnde means no end and is not checked; such a series is also
        // stored with checkable false.
        if (ok && letzter < kOhneEnde && !istDarstellbarerTag(letzter)) {
            s.fehler = Fehler{QString(), int(b + 6), zeilen.at(b + 5),
                              QStringLiteral("Die Tagesnummer steht für keinen Tag des Kalenders.")};
            ok = false;
        }
        // Any error discards all series of the file, including the ones already converted.
        if (!ok) {
            s.termine.clear();
            s.unbekannteRegeln.clear();
            return s;
        }
        t->DatumZeit = DateValue(erster);
        t->DatumZeitEnde = DateValue(letzter);
        t->checkable = letzter < kOhneEnde;
        textSetzen(*t, zeilen.at(b + 6), false);
        if (unbekannt) {
            // With no rule the series would never show; its first day keeps it in sight.
            t->STException = u'+' + SerienDatumText(dateOfDay(erster));
            s.unbekannteRegeln << dateOfDay(erster).toString(QStringLiteral("dd.MM.yyyy")) + u' ' + t->Text;
        }
        s.termine << t;
    }
    return s;
}

Migration::Schritt Migration::BUmwandeln(const QStringList& zeilen)
{
    Schritt s;
    for (qsizetype j = 0; j < zeilen.size(); ++j) {
        const QString& zeile = zeilen.at(j);
        if (zeile.isEmpty())
            continue;
        // The year 2000 is a leap year, so j = 59 (month 2, day 29) is valid, while j = 60 (30
        // February) is not.
        const QDate tag(2000, int(j / kTageB) + 1, int(j % kTageB) + 1);
        if (j >= kZeilenB || !tag.isValid()) {
            s.fehler = Fehler{
                QString(), int(j + 1), zeile,
                j >= kZeilenB
                    ? QStringLiteral("Die Datei hat nur 372 Zeilen für Tage des Jahres.")
                    : QStringLiteral("Die Zeile steht für den ") + QString::number(j % kTageB + 1) + u'.' +
                          QString::number(j / kTageB + 1) + QStringLiteral(", den es nicht gibt.")};
            s.termine.clear();
            return s;
        }
        // Yearly entries are dated in the year 2000.
        TerminPtr t = neuerTermin(TerminTyp::Jaehrlich, dayNumber(toDateValue(tag)));
        t->Text = ohneAnfuehrungszeichen(zeile);
        s.termine << t;
    }
    return s;
}

bool Migration::istTagesnotizName(const QString& name)
{
    // The pattern checks the form; QDate then rejects names such as "2023-02-30.txt". The
    // case-insensitive match also lets ".TXT" through.
    static const QRegularExpression muster(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})\\.txt$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = muster.match(name);
    return m.hasMatch() &&
           QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

QString Migration::fehlerText(const Fehler& f)
{
    return QStringLiteral("Die Datenübernahme wurde abgebrochen: Eine Zeile der alten Daten konnte nicht "
                          "umgewandelt werden.\r\nDatei: ") +
           QDir::toNativeSeparators(f.datei) + QStringLiteral("\r\nZeile ") + QString::number(f.zeile) +
           QStringLiteral(": \"") + f.wert + QStringLiteral("\"\r\n") + f.grund +
           QStringLiteral("\r\nDie Termine dieses Schrittes wurden nicht übernommen.");
}

Migration::Datei Migration::lesen(const QString& ordner, const QString& name, QStringList& zeilen,
                                  QString& pfad) const
{
    zeilen.clear();
    pfad = ordner + name;
    // Without an exact name, the last entry matching case-insensitively wins; with no match,
    // readFile reports the exact path as missing.
    if (!TextDatei::exists(pfad)) {
        // Old folders copied from Windows may spell the names differently.
        for (const QString& vorhanden : QDir(ordner).entryList(QDir::Files | QDir::Hidden)) {
            if (vorhanden.compare(name, Qt::CaseInsensitive) == 0)
                pfad = ordner + vorhanden;
        }
    }
    QString grund;
    switch (TextDatei::readFile(pfad, zeilen, &grund)) {
    case TextDatei::ReadStatus::Read:
        return Datei::Gelesen;
    case TextDatei::ReadStatus::Missing:
        return Datei::Fehlt;
    case TextDatei::ReadStatus::Unreadable:
        break;
    }
    // Only an unreadable file is reported here; a missing one is left to schrittAusfuehren.
    melden(Result::failure(TextDatei::readErrorText(pfad, grund) +
                           QStringLiteral("\r\nDie Datenübernahme wurde abgebrochen.") +
                           sicherungsHinweis()));
    return Datei::Fehler;
}

QString Migration::sicherungsHinweis() const
{
    if (m_sicherung.isEmpty())
        return {};
    return QStringLiteral("\r\n\r\nIhre Daten von vor der Übernahme sind gesichert in:\r\n") +
           QDir::toNativeSeparators(m_sicherung);
}

bool Migration::abbrechen(Fehler fehler, const QString& pfad)
{
    fehler.datei = pfad;
    melden(Result::failure(fehlerText(fehler) + sicherungsHinweis()));
    return false;
}

// Steps 1 to 3 go the same way: read the old file, convert it, ask, and keep the
// entries for the store only after a "Ja". A missing "S.txt" or "B.txt" skips its
// step; "T3.txt" is what the migration was started for, so step 1 always asks.
bool Migration::schrittAusfuehren(const QString& ordner, const QString& datei,
                                  Schritt (*umwandeln)(const QStringList&), const QString& frage,
                                  const std::function<QString(const Schritt&, const QString&)>& meldung)
{
    QStringList zeilen;
    QString pfad;
    switch (lesen(ordner, datei, zeilen, pfad)) {
    case Datei::Fehler:
        return false;
    case Datei::Fehlt:
        // A missing T3.txt is still converted from an empty list, so step 1 asks about 0
        // appointments.
        if (datei != T3)
            return true;
        break;
    case Datei::Gelesen:
        break;
    }
    Schritt s = umwandeln(zeilen);
    if (s.fehler)
        return abbrechen(*s.fehler, pfad);
    const QString n = QString::number(s.termine.size());
    // A "Nein" drops only this step's entries; the migration goes on with the next step.
    if (!fragen(frage.arg(n) + QStringLiteral("\r\nWollen Sie diese Termine wirklich übernehmen?")))
        return true;
    m_neu.append(s.termine);
    m_meldungen << meldung(s, n);
    return true;
}

bool Migration::convertT5to6Click(const QString& ordner)
{
    return schrittAusfuehren(
        ordner, T3, &T3Umwandeln,
        QStringLiteral("Schritt 1 von 3: \r\n%1 normale Termine gefunden zur Übernahme. "),
        [](const Schritt&, const QString& n) -> QString {
            return n + QStringLiteral(" Termine erfolgreich übernommen.");
        });
}

bool Migration::convertST5to6Click(const QString& ordner)
{
    return schrittAusfuehren(
        ordner, S, &SUmwandeln,
        QStringLiteral("Schritt 2 von 3: \r\n%1 Serientermine gefunden zur Übernahme."),
        [](const Schritt& s, const QString& n) -> QString {
            QString text = n + QStringLiteral(" Serientermine erfolgreich übernommen.");
            if (!s.unbekannteRegeln.isEmpty())
                text += QStringLiteral(
                            "\r\n\r\nDie Regel der folgenden Serientermine ist unbekannt. Sie werden nur "
                            "an ihrem ersten Tag angezeigt; bitte stellen Sie ihre Regel im Reiter "
                            "\"Serientermine\" ein:\r\n") +
                        s.unbekannteRegeln.join(QStringLiteral("\r\n"));
            return text;
        });
}

bool Migration::convertJT5to6Click(const QString& ordner)
{
    return schrittAusfuehren(
        ordner, B, &BUmwandeln,
        QStringLiteral("Schritt 3 von 3: \r\n%1 jährliche Termine gefunden zur Übernahme."),
        [](const Schritt&, const QString& n) -> QString {
            return n + QStringLiteral(" jährliche Termine erfolgreich übernommen. \r\n");
        });
}

bool Migration::kopieren(const QString& quelle, const QString& zielname, QStringList& fehler)
{
    // When the source is the target file in the data folder, nothing is copied and the copy counts
    // as done.
    if (QFileInfo(quelle).canonicalFilePath() ==
        QFileInfo(m_kalender.datenordner() + zielname).canonicalFilePath())
        return true; // the old data lie in the data folder itself
    QByteArray bytes;
    QString grund;
    if (TextDatei::readBytes(quelle, bytes, &grund) != TextDatei::ReadStatus::Read) {
        fehler << QDir::toNativeSeparators(quelle) + QStringLiteral(" (") + grund + u')';
        return false;
    }
    // The bytes stay in memory until speichern writes them together with the store.
    m_dateien.append({zielname, bytes});
    return true;
}

void Migration::convertNotizenUndTodo(const QString& ordner)
{
    const QDir quelle(ordner);
    QHash<QString, QString> namen; // lower-case name -> name as it is in the old folder
    for (const QString& name : quelle.entryList(QDir::Files | QDir::Hidden))
        namen.insert(name.toLower(), name);
    for (const QString& datei : {DateiNamen::MeineHilfe, DateiNamen::Todo}) {
        // The exact name is used first; otherwise the case-insensitive lookup gives the spelling
        // found in the folder, or an empty name when there is none.
        const QString name = quelle.exists(datei) ? datei : namen.value(datei.toLower());
        if (!name.isEmpty())
            kopieren(quelle.filePath(name), datei, m_kopierFehler);
    }
    m_notizen = 0;
    if (fragen(QStringLiteral("Sollen auch die Tagesnotizen übernommen werden?"))) {
        QStringList notizen = namen.values();
        // Copies are made in name order; the target name is normalized to lower-case ".txt", and
        // only successful copies are counted.
        std::sort(notizen.begin(), notizen.end());
        for (const QString& name : std::as_const(notizen)) {
            if (istTagesnotizName(name) &&
                kopieren(quelle.filePath(name), name.left(10) + QStringLiteral(".txt"), m_kopierFehler))
                ++m_notizen;
        }
    }
}

namespace {

QString merkerZeile(const QDateTime& wann, const QString& ordner)
{
    return wann.toString(Qt::ISODate) + u'\t' + ordner;
}

QString kanonisch(const QString& ordner)
{
    // canonicalFilePath is empty for a folder that no longer exists; cleanPath still lets such a
    // folder be compared by its written form.
    const QString k = QFileInfo(ordner).canonicalFilePath();
    return k.isEmpty() ? QDir::cleanPath(ordner) : k;
}

} // namespace

std::optional<QDateTime> Migration::fruehereUebernahme(const QString& datenordner, const QString& quellordner)
{
    QStringList zeilen;
    // Without a readable note there was no earlier takeover to report.
    if (!TextDatei::readLines(SystemPaths::withTrailingSeparator(datenordner) + Merker, zeilen))
        return std::nullopt;
    const QString gesucht = kanonisch(quellordner);
    std::optional<QDateTime> zuletzt;
    // Lines are appended in time order, so the last matching line with a valid date gives the
    // latest takeover.
    for (const QString& zeile : std::as_const(zeilen)) {
        const qsizetype tab = zeile.indexOf(u'\t');
        if (tab < 0 || kanonisch(zeile.mid(tab + 1)) != gesucht)
            continue;
        const QDateTime wann = QDateTime::fromString(zeile.left(tab), Qt::ISODate);
        if (wann.isValid())
            zuletzt = wann;
    }
    return zuletzt;
}

QString Migration::nochmalFrage(const QDateTime& wann)
{
    return QStringLiteral("Diese Daten wurden am ") + wann.toString(QStringLiteral("dd.MM.yyyy")) +
           QStringLiteral(" um ") + wann.toString(QStringLiteral("HH:mm")) +
           QStringLiteral(" Uhr bereits übernommen. Trotzdem noch einmal übernehmen?");
}

bool Migration::sichern()
{
    // Without settings, the default Einstellungen decide where the backup goes.
    const Einstellungen e =
        m_kalender.settings() ? Einstellungen::laden(*m_kalender.settings()) : Einstellungen();
    QString fehler;
    const std::optional<QString> ordner =
        Sicherung::vorUebernahmeOrdner(e, m_kalender.datenordner(), m_umgebung.programmordner, &fehler);
    QString ziel;
    if (ordner) {
        ziel = Sicherung::vorUebernahmePfad(*ordner, Clock::instance().currentDateTime());
        const Sicherung::Ergebnis r =
            m_umgebung.sichern(Sicherung::aufnehmen(m_kalender.datenordner()), ziel);
        if (r.ok) {
            m_sicherung = ziel;
            return true;
        }
        fehler = Sicherung::fehlerMeldung(ziel, r.fehler);
    }
    melden(Result::failure(fehler + QStringLiteral("\r\n\r\nOhne eine Sicherung der bisherigen Daten "
                                                   "wird nichts übernommen.")));
    return false;
}

// Under one hold of the folder's lock: what others saved meanwhile is merged, the
// folder backed up, and the store, the side files and the note of this migration
// replaced in one step, so a kill or a full disk leaves the folder as it was.
bool Migration::speichern(const QString& quellordner)
{
    const QString daten = m_kalender.datenordner();
    const FolderLock sperre(daten, TextDatei::lockTimeoutMs());
    if (!sperre.isLocked()) {
        melden(Result::failure(QStringLiteral("Die Datenübernahme ist fehlgeschlagen: ") +
                               sperre.errorText() + QStringLiteral("\r\nEs wurde nichts übernommen.")));
        return false;
    }
    // Reloading under the lock brings in what others saved meanwhile, so alle merges their entries
    // with the new ones.
    if (!m_kalender.TermineLaden()) {
        melden(Result::failure(
            QStringLiteral("Die Termindatei ist nicht vollständig lesbar; es wurde nichts übernommen.")));
        return false;
    }
    // The backup is made after the reload and inside the lock, so it holds the folder exactly as
    // the write replaces it.
    if (!sichern())
        return false;
    TerminListe alle = m_kalender.termine();
    alle.append(m_neu);
    const QByteArray store = TerminStore::serialize(alle);
    // The size is checked before any file is touched, so a store that is too large leaves the
    // folder unchanged.
    if (store.size() > TerminStore::MaxBytes) {
        melden(Result::failure(TerminStore::zuGrossText(store.size()) + sicherungsHinweis()));
        return false;
    }
    QStringList merker;
    // A missing note leaves the list empty, and this run becomes its first line.
    TextDatei::readLines(daten + Merker, merker);
    merker << merkerZeile(Clock::instance().currentDateTime(), kanonisch(quellordner));
    QList<DateiWechsel::Datei> dateien{{QStringLiteral("termine.dat"), store}};
    dateien.append(m_dateien);
    dateien.append({Merker, merker.join(QStringLiteral("\r\n")).toUtf8() + "\r\n"});
    QString fehler;
    if (!DateiWechsel::ausfuehren(daten, dateien, &fehler)) {
        melden(Result::failure(QStringLiteral("Die Datenübernahme ist fehlgeschlagen: ") + fehler +
                               QStringLiteral("\r\nEs wurde nichts übernommen.") + sicherungsHinweis()));
        return false;
    }
    // After the write, the calendar reloads the entries and notes and rebuilds its days from the
    // stored data.
    m_kalender.TermineLaden();
    m_kalender.NotizdateienLaden();
    m_kalender.tage().setTermine(m_kalender.termine());
    m_kalender.CneuFuellen();
    return true;
}

bool Migration::ausfuehren(const QString& quellordner)
{
    // File names are appended directly to the folder, so it needs a trailing separator.
    const QString ordner = SystemPaths::withTrailingSeparator(quellordner);
    // Every per-run member is reset, so a second run on the same object starts empty.
    m_sicherung.clear();
    m_neu.clear();
    m_meldungen.clear();
    m_dateien.clear();
    m_kopierFehler.clear();
    m_notizen = 0;
    // Declining the repeat question ends the run before any file is read.
    if (const auto frueher = fruehereUebernahme(m_kalender.datenordner(), ordner);
        frueher && !fragen(nochmalFrage(*frueher)))
        return false;
    // Everything is converted and asked first; nothing is stored before the end.
    if (!convertT5to6Click(ordner) || !convertST5to6Click(ordner) || !convertJT5to6Click(ordner))
        return false;
    convertNotizenUndTodo(ordner);
    if (!speichern(ordner))
        return false;
    // termineUebernommen is called only when some step was accepted; seitendateienUebernommen is
    // called after every successful store.
    if (!m_neu.isEmpty() && m_umgebung.termineUebernommen)
        m_umgebung.termineUebernommen();
    if (m_umgebung.seitendateienUebernommen)
        m_umgebung.seitendateienUebernommen();
    for (const QString& meldung : std::as_const(m_meldungen))
        melden(Result::notice(meldung));
    QString text = QString::number(m_notizen) + QStringLiteral(" Tagesnotizen erfolgreich übernommen. ") +
                   QStringLiteral("\r\n") + QStringLiteral("Damit ist die Datenübernahme abgeschlossen.");
    if (!m_kopierFehler.isEmpty())
        text += QStringLiteral("\r\n\r\nNicht übernommen werden konnten:\r\n") +
                m_kopierFehler.join(QStringLiteral("\r\n"));
    // Copy failures raise the final message to a warning.
    melden(Result::notice(text + sicherungsHinweis(),
                          m_kopierFehler.isEmpty() ? Result::Level::Information : Result::Level::Warning));
    return true;
}

bool Migration::convert5to6()
{
    const QString daten = m_kalender.datenordner();
    QString quelle;
    // datapathDatei selects which single folder is checked; when T3.txt is missing there, the user
    // picks a folder.
    if (m_umgebung.datapathDatei && TextDatei::exists(daten + T3))
        quelle = daten;
    else if (!m_umgebung.datapathDatei && TextDatei::exists(m_umgebung.vorversionsordner + T3))
        quelle = m_umgebung.vorversionsordner;
    if (quelle.isEmpty()) {
        melden(Result::notice(
            QStringLiteral("Bitte wählen Sie das Verzeichnis, in dem die alten Datendateien sind (T3.txt, "
                           "S.txt und B.txt)")));
        const std::optional<QString> gewaehlt =
            m_umgebung.ordnerWaehlen ? m_umgebung.ordnerWaehlen() : std::nullopt;
        // A cancelled dialog, or no dialog at all, ends the run without changes.
        if (!gewaehlt || gewaehlt->isEmpty())
            return false;
        quelle = *gewaehlt;
    }
    return ausfuehren(quelle);
}

} // namespace tirsanel
