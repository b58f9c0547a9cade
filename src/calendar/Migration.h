#pragma once

#include "model/TerminListe.h"
#include "storage/Sicherung.h"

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
// Each step converts its whole file first and keeps the entries apart until the user
// has answered its question; only then are they added to the entry list and stored. A
// conversion error discards the step's entries, is shown with file, line and value, and
// ends the migration. Before the migration changes anything, the data folder is backed
// up, and the final message names that archive.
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

    Migration(Kalender& kalender, Umgebung umgebung);

    // Finds the source folder (the data folder with "datapath.dat", the previous
    // version's folder, or the user's choice) and runs ausfuehren(). False when it
    // ended early.
    bool convert5to6();
    // Backs the data folder up, then runs the four steps with the folder.
    bool ausfuehren(const QString& quellordner);

    // The steps; false when a conversion error ended the migration.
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
    bool uebernehmen(const Schritt& schritt);
    bool schrittAusfuehren(const QString& ordner, const QString& datei,
                           Schritt (*umwandeln)(const QStringList&), const QString& frage,
                           const std::function<QString(const Schritt&, const QString&)>& meldung);
    bool abbrechen(Fehler fehler, const QString& pfad);
    QString sicherungsHinweis() const;
    bool kopieren(const QString& quelle, const QString& zielname, QStringList& fehler) const;

    Kalender& m_kalender;
    Umgebung m_umgebung;
    QString m_sicherung;
};

} // namespace tirsanel
