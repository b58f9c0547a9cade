#pragma once

#include "reminders/Melodie.h"

#include <QString>
#include <memory>

namespace tirsanel {

// Where sounds go: the sound card, or a recorder in tests. Both calls return at once
// and play in the background; a machine without audio output plays nothing.
class KlangAusgabe
{
public:
    virtual ~KlangAusgabe() = default;
    virtual void wavAbspielen(const QString& pfad) = 0;
    virtual void toeneAbspielen(const QList<Ton>& toene) = 0;
};

// The sounds of the alarm, the notice and the egg timer.
class Klang
{
public:
    static inline const QString wecker = QStringLiteral("wecker.wav");
    static inline const QString kuckuck = QStringLiteral("kuckuck.wav");
    static inline const QString ticktack = QStringLiteral("ticktack.wav");

    // Both folders end with a separator. Without an output nothing sounds.
    Klang(const QString& programmordner, const QString& datenordner, std::unique_ptr<KlangAusgabe> ausgabe);
    ~Klang();

    void setAusgabe(std::unique_ptr<KlangAusgabe> ausgabe) { m_ausgabe = std::move(ausgabe); }
    KlangAusgabe* ausgabe() const { return m_ausgabe.get(); }

    // Plays a file of the program folder; a missing file is skipped without a word.
    void playEinSound(const QString& datei);
    // The melody, when `an` (the option "akustische Erinnerung auch über PC-Speaker").
    // Returns what is wrong with "melodie.ini", once for each new fault; the tones before
    // the fault still play.
    QString dopieps(bool an);
    void DoBeep(int frequenz, int dauerMs);

private:
    QString m_programmordner;
    QString m_datenordner;
    std::unique_ptr<KlangAusgabe> m_ausgabe;
    QString m_gemeldet; // the last fault reported
};

} // namespace tirsanel
