#pragma once

#include "storage/EntpackOrdner.h"
#include "storage/Sicherung.h"
#include "storage/ZipArchiv.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace tirsanel {

// Taking over the data of another folder or of a backup archive: the preview of what
// it holds and the copy that replaces the entries, the to-do note and, on request, the
// settings of the data folder. The window "Dateninhalt" and tirsanel-cli both work
// through it. Nothing here shows a message or asks a question: each step hands back
// what the user is to be told, in order.
class Datenuebernahme
{
public:
    // The preview pages, in the order of the content list.
    enum Seite
    {
        NormaleTermine,
        JaehrlicheTermine,
        Serientermine,
        MehrtaegigeTermine,
        Tagesnotizen, // stays empty: day notes are not taken over
        Tagesfarben,
        TodoListe,
        Feiertag,
        SeitenAnzahl
    };
    static const QStringList& seitenTitel();

    // dataFolder ends with a separator.
    explicit Datenuebernahme(const QString& datenordner);
    ~Datenuebernahme();
    Datenuebernahme(const Datenuebernahme&) = delete;
    Datenuebernahme& operator=(const Datenuebernahme&) = delete;

    const QString& datenordner() const { return m_datenordner; }
    void setGrenzen(const ZipArchiv::Grenzen& grenzen) { m_grenzen = grenzen; }
    // Called when a source was read, before the step returns with the number found: the
    // window fills its preview there, so the message never stands before an empty preview.
    void setVorDerMeldung(std::function<void()> f) { m_vorDerMeldung = std::move(f); }

    // Opens a backup archive: only one with "termine.dat" or "Todo.txt" at its top level
    // counts, and one with an item that would leave the unpacking folder (or a link, or
    // too much data) is refused whole. The archive is unpacked into a private folder
    // below the data folder (EntpackOrdner) and read from there. A failure when nothing
    // could be read; the messages end with the number found when the source was read.
    Result archivOeffnen(const QString& archiv);
    // Reads a source folder into the preview; `archivName` is empty when the folder was
    // chosen directly. A failure when the folder is unusable or holds nothing to take over.
    Result DatenImVerzeichnisEinlesen(const QString& ordner, const QString& archivName = {});
    // Removes the temporary folder of an unpacked archive and forgets the source.
    void ggfTmpDatenLoeschen();

    bool uebernahmeMoeglich() const { return m_bereit; }
    const QStringList& seite(int index) const { return m_seiten.at(index); }
    // One line per page: caption, " (", number of lines, ")". Empty until a source was read.
    const QStringList& inhalt() const { return m_inhalt; }
    int gesamt() const { return m_gesamt; }
    QString fensterTitel() const;
    const QString& beschreibung() const { return m_beschreibung; } // text of the source label
    const QString& quellordner() const { return m_quellordner; }
    QString tempOrdner() const;
    // Names of the files that are copied, in their order.
    QStringList kopierliste() const;

    struct Ergebnis
    {
        bool kopiert = false; // something of the data folder was replaced: the program must end
        bool vollstaendig = false;
        QStringList dateien; // names of the files replaced
        QString sicherung;   // the archive of the data as they were before
        Result fehler;       // what went wrong, for the user
    };
    // Under one hold of the data folder's lock: backs the data folder up into
    // `sicherungsordner` and, only when that succeeded, replaces the files all in one
    // step (DateiWechsel): the folder then holds all the new files or all the old ones.
    // The settings only when `mitEinstellungen`. Errors come back in `fehler`; the final
    // message is the caller's.
    Ergebnis uebernehmen(bool mitEinstellungen, const QString& sicherungsordner,
                         const Sicherung::Sichern& sichern = Sicherung::sofortSichern);

private:
    struct Kopie
    {
        QString ziel; // name in the data folder
        QByteArray bytes;
    };

    enum class Gelesen
    {
        Ja,
        Fehlt,
        Fehler // there but unreadable; reported
    };

    void leeren();
    void melden(const QString& text, Result::Level level = Result::Level::Error);
    bool archivLesen(const QString& archiv);
    bool verzeichnisLesen(const QString& ordner, const QString& archivName);
    Ergebnis kopieren(bool mitEinstellungen, const QString& sicherungsordner,
                      const Sicherung::Sichern& sichern);
    Gelesen lesen(const QString& ordner, const QString& name, const QString& ziel, QByteArray& bytes);
    bool termineLesen(const QByteArray& bytes);
    void zusammenfassen();

    QString m_datenordner;
    ZipArchiv::Grenzen m_grenzen;
    std::unique_ptr<EntpackOrdner> m_temp;
    std::array<QStringList, SeitenAnzahl> m_seiten;
    QStringList m_inhalt;
    QList<Kopie> m_kopien;
    QString m_beschreibung;
    QString m_quellordner;
    int m_gesamt = 0;
    bool m_bereit = false;
    std::function<void()> m_vorDerMeldung;
    Result m_meldungen; // of the step running
};

} // namespace tirsanel
