#pragma once

#include <QList>
#include <functional>
#include <vector>

namespace tirsanel {

// The marked rows of the day list, kept as an extended multiple selection is: a plain
// click marks one row alone and sets the anchor, Ctrl toggles a row, Shift marks the run
// from the anchor.
class RowSelection
{
public:
    int anker() const { return m_anker; }
    void setAnker(int row) { m_anker = row; }

    bool markiert(int row) const;
    QList<int> zeilen() const;
    int anzahl() const;

    void alle();
    void keine();
    void setzen(int row);
    // Marks `row` alone; it becomes the anchor.
    void allein(int row);
    // Ctrl: toggles `row`; it becomes the anchor.
    void umschalten(int row);
    // Shift: marks the run from the anchor to `row`; without `dazu` only that run.
    void bisAnker(int row, bool dazu);

    // The rows were rebuilt: `zeilen` rows now, and `neueZeile` tells where an old row went
    // (-1: gone). Marks follow their days.
    void umbauen(int zeilen, const std::function<int(int alteZeile)>& neueZeile);

private:
    std::vector<char> m_markiert;
    int m_anker = -1;
};

} // namespace tirsanel
