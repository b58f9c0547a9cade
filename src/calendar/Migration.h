#pragma once

#include "model/TerminListe.h"
#include "storage/DateiWechsel.h"
#include "storage/Sicherung.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

namespace tirsanel {

class Kalender;

// Takes over the data of the previous major version ("Tirsanel 5"): appointments, day
// colours, multi-day appointments and holidays from "T3.txt", series from "S.txt",
// yearly appointments from "B.txt", then the to-do note, the help notes and, on
// request, the day notes. The old files are only read.
//
// Every file is converted and every question asked first; nothing is stored before the
// end. Then, under one hold of the folder's lock, the data folder is backed up and the
// store, the copied side files and the note of this migration (Merker: when and from
// where) replace the old files in one step: a run cut short leaves the folder as it
// was. A conversion error is shown with file, line and value and ends the migration
// with nothing changed. A folder taken over before is named with its date, and the user
// is asked before it is taken over a second time.
class Migration
{
public:
    struct Umgebung
    {
        QString programmordner;     // with trailing separator
        QString vorversionsordner;  // where the previous version keeps its data
        bool datapathDatei = false; // the program folder holds "datapath.dat"
        // The folder dialog "Ordner auswählen"; nothing when cancelled.
        std::function<std::optional<QString>()> ordnerWaehlen;
        Sicherung::Sichern sichern = Sicherung::sofortSichern;
        // After an accepted step the entries are stored and the days rebuilt; the
        // owner refreshes what else shows them (task panel).
        std::function<void()> termineUebernommen;
        // After the notes and the to-do note were copied.
        std::function<void()> seitendateienUebernommen;
        // The questions of the steps, true for "Ja"; without one every step is taken
        // (the command line's --yes).
        std::function<bool(const QString& frage)> fragen;
        // What the user is told between the steps, in order; without one nothing is told.
        std::function<void(const Result& meldung)> melden;
    };

    // A line that could not be converted: file, line (counted from 1), its value, why.
    struct Fehler
    {
        QString datei;
        int zeile = 0;
        QString wert;
        QString grund;
    };

    // What a step made of its file, before anything is asked.
    struct Schritt
    {
        TerminListe termine;
        // Series of an unknown old rule kind: they are kept and show on their first day;
        // one line each (first day and text) for the step's final message.
        QStringList unbekannteRegeln;
        std::optional<Fehler> fehler;
    };

    // A time of day at the start of an old text ("09:30 Arzt", "9:30Arzt", "§10:00 Chor").
    struct Uhrzeit
    {
        QTime zeit;   // invalid: the text has no time and stays as it is
        QString rest; // the text after the time (and the blank that follows it)
    };

    // The note in the data folder of every folder taken over: one line each,
    // "<ISO date and time><TAB><folder>".
    static inline const QString Merker = QStringLiteral("Tirsanel5_Uebernahmen.dat");

    Migration(Kalender& kalender, Umgebung umgebung);

    // When `quellordner` was last taken over into the data folder; nothing when never.
    static std::optional<QDateTime> fruehereUebernahme(const QString& datenordner,
                                                       const QString& quellordner);
    // "Diese Daten wurden am … bereits übernommen. Trotzdem noch einmal übernehmen?"
    static QString nochmalFrage(const QDateTime& wann);

    // Finds the source folder (the data folder with "datapath.dat", the previous
    // version's folder, or the user's choice) and runs ausfuehren(). False when it
    // ended early.
    bool convert5to6();
    // Runs the four steps with the folder, then backs up and stores everything at once.
    bool ausfuehren(const QString& quellordner);

    // The steps: each converts and asks, and keeps what the user accepted for the store
    // at the end; false when a conversion error ended the migration.
    bool convertT5to6Click(const QString& ordner);
    bool convertST5to6Click(const QString& ordner);
    bool convertJT5to6Click(const QString& ordner);
    void convertNotizenUndTodo(const QString& ordner);

    // The conversions of the old files' lines, without files and questions.
    static Schritt T3Umwandeln(const QStringList& zeilen);
    static Schritt SUmwandeln(const QStringList& zeilen);
    static Schritt BUmwandeln(const QStringList& zeilen);
    static Uhrzeit zeitAmAnfang(const QString& text);
    // "yyyy-mm-dd.txt" with a real date.
    static bool istTagesnotizName(const QString& name);
    static QString fehlerText(const Fehler& fehler);

    // The archive made before the first change; empty until then.
    const QString& sicherung() const { return m_sicherung; }

private:
    enum class Datei
    {
        Gelesen,
        Fehlt,
        Fehler
    };
    Datei lesen(const QString& ordner, const QString& name, QStringList& zeilen, QString& pfad) const;
    bool sichern();
    bool speichern(const QString& quellordner);
    bool schrittAusfuehren(const QString& ordner, const QString& datei,
                           Schritt (*umwandeln)(const QStringList&), const QString& frage,
                           const std::function<QString(const Schritt&, const QString&)>& meldung);
    bool abbrechen(Fehler fehler, const QString& pfad);
    bool fragen(const QString& frage) const { return !m_umgebung.fragen || m_umgebung.fragen(frage); }
    void melden(const Result& meldung) const
    {
        if (m_umgebung.melden)
            m_umgebung.melden(meldung);
    }
    QString sicherungsHinweis() const;
    bool kopieren(const QString& quelle, const QString& zielname, QStringList& fehler);

    Kalender& m_kalender;
    Umgebung m_umgebung;
    QString m_sicherung;
    // What the steps collected for the store at the end.
    TerminListe m_neu;
    QStringList m_meldungen;
    QList<DateiWechsel::Datei> m_dateien;
    QStringList m_kopierFehler;
    int m_notizen = 0;
};

} // namespace tirsanel
