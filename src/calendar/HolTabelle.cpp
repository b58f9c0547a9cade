/*
 * Converts holiday tables between a grid of strings and the byte layout of a ".hol" file. ausBytes
 * splits the bytes at the two end markers, and alsBytes writes them back with each row padded to
 * the widest row. ladeDatei and speichereDatei wrap these two around a plain file read and
 * AtomicFile::write.
 */
#include "calendar/HolTabelle.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <algorithm>

namespace tirsanel {

namespace {

constexpr qsizetype kErsteLandSpalte = 5;

// Removing the two bytes after encoding is enough, because UTF-8 uses bytes 0 and 1 only for
// U+0000 and U+0001 and never inside another character.
QByteArray zellenBytes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.removeIf([](char c) { return c == HolTabelle::kZellenEnde || c == HolTabelle::kZeilenEnde; });
    return bytes;
}

} // namespace

HolTabelle HolTabelle::ausBytes(const QByteArray& bytes)
{
    QList<QStringList> zeilen;
    QStringList offeneZeile;
    qsizetype zellenAnfang = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != kZellenEnde && c != kZeilenEnde)
            continue;
        offeneZeile.append(QString::fromUtf8(bytes.constData() + zellenAnfang, i - zellenAnfang));
        // Example: "a\0b\1c" gives the single row [a, b]; "c" is still in offeneZeile when the
        // loop ends and is discarded.
        zellenAnfang = i + 1;
        if (c == kZeilenEnde) {
            zeilen.append(offeneZeile);
            offeneZeile.clear();
        }
    }
    return HolTabelle(std::move(zeilen));
}

QByteArray HolTabelle::alsBytes() const
{
    qsizetype breite = 0;
    for (const QStringList& z : m_zeilen)
        breite = std::max(breite, z.size());
    QByteArray out;
    for (const QStringList& z : m_zeilen) {
        for (qsizetype s = 0; s < breite; ++s) {
            if (s < z.size())
                out += zellenBytes(z.at(s));
            // A shorter row is padded with empty cells: in a table two cells wide, row [x] is
            // written as x, byte 0, byte 1.
            out += (s + 1 == breite) ? kZeilenEnde : kZellenEnde;
        }
    }
    return out;
}

HolTabelle HolTabelle::ladeDatei(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ausBytes(f.readAll());
}

bool HolTabelle::speichereDatei(const QString& pfad) const
{
    return AtomicFile::write(pfad, alsBytes());
}

QString HolTabelle::zelle(qsizetype spalte, qsizetype zeile) const
{
    if (zeile < 0 || zeile >= m_zeilen.size())
        return {};
    const QStringList& z = m_zeilen.at(zeile);
    if (spalte < 0 || spalte >= z.size())
        return {};
    return z.at(spalte);
}

QStringList HolTabelle::bundeslaender() const
{
    // A table with only row 0 has a heading and nothing else, so it needs a second row before it
    // offers any states.
    if (spalten() <= kErsteLandSpalte || zeilen() < 2)
        return {};
    return m_zeilen.first().mid(kErsteLandSpalte);
}

} // namespace tirsanel
