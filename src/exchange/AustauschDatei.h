#pragma once

#include "model/TerminListe.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tirsanel {

// The exchange file ".tir6" (the plain store form: UTF-8 with byte-order mark, one JSON
// array on one line, CR LF) and the line files ".tir" of Tirsanel 5, which are only read.
//
// Reading is all or nothing: a file that is damaged anywhere yields no entry, so that a
// half-read file never reaches the calendar; the message names the file and the place.
// Entries that are well-formed but unusable (as `tirsanel-cli check` would report them
// in the store) are left out one by one and named in `hinweise`.
class AustauschDatei
{
public:
    struct Gelesen
    {
        TerminListe termine;
        QString fehler; // German, names the file; empty when the file was read completely
        // German, one line per entry of a readable file that was left out because the
        // calendar could not use it (unknown kind, end before start, impossible date).
        QStringList hinweise;
        bool ok() const { return fehler.isEmpty(); }
    };

    // The exact bytes of the exchange file for these entries.
    static QByteArray tir6Inhalt(const TerminListe& termine);
    // Writes atomically; on failure `fehler` gets the German reason.
    static bool tir6Schreiben(const QString& pfad, const TerminListe& termine, QString* fehler = nullptr);

    // ".tir6" files are read up to the size of the largest store (TerminStore::MaxBytes),
    // so that any calendar exported whole can be imported again; ".tir" lines up to the
    // limit of text files (TextDatei::MaxBytes), far beyond what Tirsanel 5 wrote. A
    // larger file is refused with the sizes in the message, before it is read.
    static Gelesen tir6Lesen(const QString& pfad);
    static Gelesen tir6AusText(const QByteArray& bytes, const QString& dateiname);

    static Gelesen tirLesen(const QString& pfad);
    static Gelesen tirAusText(const QByteArray& bytes, const QString& dateiname);

private:
    static Gelesen dateiLesen(const QString& pfad, QByteArray& bytes, qint64 maxBytes);
};

} // namespace tirsanel
