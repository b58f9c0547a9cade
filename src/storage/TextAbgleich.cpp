#include "TextAbgleich.h"

#include <QList>
#include <vector>

namespace tirsanel {

namespace {

// Lines [von, bis) of the base replaced by `neu`.
struct Stueck
{
    qsizetype von = 0;
    qsizetype bis = 0;
    QStringList neu;
    bool operator==(const Stueck&) const = default;
};

// The changes from `a` to `b` along a longest common subsequence of lines.
std::optional<QList<Stueck>> unterschiede(const QStringList& a, const QStringList& b)
{
    const qsizetype n = a.size(), m = b.size();
    // A to-do note has some hundred lines; beyond this the user decides.
    if (n * m > 4'000'000)
        return std::nullopt;
    std::vector<int> l(size_t((n + 1) * (m + 1)), 0);
    auto at = [&](qsizetype i, qsizetype j) -> int& { return l[size_t(i * (m + 1) + j)]; };
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    QList<Stueck> stuecke;
    qsizetype i = 0, j = 0;
    Stueck offen{-1, -1, {}};
    auto schliessen = [&] {
        if (offen.von >= 0)
            stuecke.append(offen);
        offen = {-1, -1, {}};
    };
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            schliessen();
            ++i;
            ++j;
        } else {
            if (offen.von < 0)
                offen = {i, i, {}};
            if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j))) {
                offen.neu << b[j++];
            } else {
                offen.bis = ++i;
            }
        }
    }
    schliessen();
    return stuecke;
}

// Two changes meet when they replace some of the same lines, or when one inserts lines
// inside or at an edge of the other: then their order is not clear.
bool treffen(const Stueck& x, const Stueck& y)
{
    if (x.von < y.bis && y.von < x.bis)
        return true;
    const auto einfuegungAn = [](const Stueck& e, const Stueck& andere) {
        return e.von == e.bis && andere.von <= e.von && e.von <= andere.bis;
    };
    return einfuegungAn(x, y) || einfuegungAn(y, x);
}

} // namespace

std::optional<QStringList> TextAbgleichen(const QStringList& basis, const QStringList& lokal,
                                          const QStringList& platte)
{
    if (lokal == basis || lokal == platte)
        return platte;
    if (platte == basis)
        return lokal;
    const auto hier = unterschiede(basis, lokal);
    const auto dort = unterschiede(basis, platte);
    if (!hier || !dort)
        return std::nullopt;
    // Every change of both sides in the order of the base; changes that meet are only
    // taken when they are the same.
    QList<Stueck> alle;
    qsizetype h = 0, d = 0;
    while (h < hier->size() || d < dort->size()) {
        if (h < hier->size() && d < dort->size()) {
            const Stueck& x = hier->at(h);
            const Stueck& y = dort->at(d);
            if (treffen(x, y)) {
                if (x != y)
                    return std::nullopt;
                alle.append(x);
                ++h;
                ++d;
            } else if (x.von < y.von) {
                alle.append(hier->at(h++));
            } else {
                alle.append(dort->at(d++));
            }
        } else if (h < hier->size()) {
            alle.append(hier->at(h++));
        } else {
            alle.append(dort->at(d++));
        }
    }
    QStringList ergebnis;
    qsizetype pos = 0;
    for (const Stueck& s : std::as_const(alle)) {
        ergebnis.append(basis.mid(pos, s.von - pos));
        ergebnis.append(s.neu);
        pos = s.bis;
    }
    ergebnis.append(basis.mid(pos));
    return ergebnis;
}

} // namespace tirsanel
