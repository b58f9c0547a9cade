#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tirsanel {

// A holiday table as stored in a ".hol" file: a grid of text cells whose row 0 is the
// heading. On disk every cell is UTF-8 text ended by byte 0, or by byte 1 when it is
// the last cell of its row; the file ends with byte 1 after its last row.
class HolTabelle
{
public:
    static constexpr char kZellenEnde = '\0';
    static constexpr char kZeilenEnde = '\1';

    HolTabelle() = default;
    explicit HolTabelle(QList<QStringList> zeilen) : m_zeilen(std::move(zeilen)) {}

    // Reads as far as the bytes go: cells of a row that is not closed by byte 1 (a cut
    // file, bytes after the last row) are dropped, everything before them is kept.
    static HolTabelle ausBytes(const QByteArray& bytes);
    // Writes every row with the cell count of the widest row, so the grid stays
    // rectangular. Characters U+0000 and U+0001 cannot be stored and are left out.
    QByteArray alsBytes() const;

    // A missing or unreadable file gives an empty table.
    static HolTabelle ladeDatei(const QString& pfad);
    bool speichereDatei(const QString& pfad) const;

    qsizetype zeilen() const { return m_zeilen.size(); }
    // Cells of the heading row; that is the width the file was written with.
    qsizetype spalten() const { return m_zeilen.isEmpty() ? 0 : m_zeilen.first().size(); }
    // Empty text for a cell outside the grid.
    QString zelle(qsizetype spalte, qsizetype zeile) const;
    const QStringList& zeile(qsizetype zeile) const { return m_zeilen.at(zeile); }
    bool isEmpty() const { return m_zeilen.isEmpty(); }

    // Names of the states or variants a country table offers: the heading cells from
    // column 5 on, when the table has more than five columns and more than one row.
    QStringList bundeslaender() const;

    bool operator==(const HolTabelle&) const = default;

private:
    QList<QStringList> m_zeilen;
};

} // namespace tirsanel
