/*
 * Plays WAV files from the program folder and the melody from the data folder through an
 * exchangeable output. It remembers the last melody fault, so that each fault is reported once.
 */
#include "Klang.h"

#include <QFileInfo>

namespace tirsanel {

Klang::Klang(const QString& programmordner, const QString& datenordner, std::unique_ptr<KlangAusgabe> ausgabe)
    : m_programmordner(programmordner), m_datenordner(datenordner), m_ausgabe(std::move(ausgabe))
{
}

Klang::~Klang() = default;

void Klang::playEinSound(const QString& datei)
{
    const QString pfad = m_programmordner + datei;
    if (m_ausgabe && QFileInfo(pfad).isFile())
        m_ausgabe->wavAbspielen(pfad);
}

QString Klang::dopieps(bool an)
{
    if (!an)
        return QString();
    const Melodie melodie = Melodie::laden(m_datenordner);
    if (m_ausgabe && !melodie.toene.isEmpty())
        m_ausgabe->toeneAbspielen(melodie.toene);
    // A good file clears the memory, so a fault that comes back later is reported again.
    if (melodie.fehler.isEmpty())
        m_gemeldet.clear();
    if (melodie.fehler.isEmpty() || melodie.fehler == m_gemeldet)
        return QString();
    m_gemeldet = melodie.fehler;
    return melodie.fehler;
}

void Klang::DoBeep(int frequenz, int dauerMs)
{
    if (m_ausgabe)
        m_ausgabe->toeneAbspielen({{frequenz, dauerMs, 0}});
}

} // namespace tirsanel
