/*
 * Computes where pictures and panels go. berechnen stacks rows of given height under each other
 * from (1,1), and in side-by-side mode starts a new column at every change of month. The
 * DruckBlatt functions work in sheet units, A4 being 210 by 297. vorschau and druckGroesse scale a
 * picture to fit at a zoom percentage, and aufSeite maps a sheet rectangle onto the printer page.
 * standard searches for the largest zoom at which the picture and the shown panels fit together.
 */
#include "BildAnordnung.h"

#include <algorithm>
#include <cmath>

namespace tirsanel {

namespace {

int monatsNummer(const QDate& d)
{
    // Consecutive months differ by one even across a year: December of year Y gives 12Y + 12, and
    // January of the next year gives 12(Y + 1) + 1.
    return d.year() * 12 + d.month();
}

} // namespace

BildAnordnung BildAnordnung::berechnen(const QList<Zeile>& zeilen, int breite, bool nebeneinander)
{
    BildAnordnung a;
    if (zeilen.isEmpty())
        return a;
    int x = 1;
    int y = 1;
    int hoehe = 1;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const Zeile& z = zeilen[i];
        // A new column opens whenever the month differs from the previous row, so rows are
        // expected grouped by month; columns are breite wide and 5 apart.
        if (nebeneinander && i > 0 && monatsNummer(z.tag) != monatsNummer(zeilen[i - 1].tag)) {
            x += breite + 5;
            y = 1;
        }
        a.plaetze.append(QRect(x, y, breite, z.hoehe));
        y += z.hoehe;
        // The height is the lowest row end over all columns, and at least 1.
        hoehe = std::max(hoehe, y);
    }
    // For example, marked days from January to March give a width of 3 × (breite + 5).
    if (nebeneinander) {
        const auto [erste, letzte] = std::minmax_element(
            zeilen.cbegin(), zeilen.cend(), [](const Zeile& l, const Zeile& r) { return l.tag < r.tag; });
        // Every month from the first to the last marked day has its column width.
        a.groesse = QSize((breite + 5) * (monatsNummer(letzte->tag) - monatsNummer(erste->tag) + 1), hoehe);
    } else {
        a.groesse = QSize(breite, hoehe);
    }
    return a;
}

namespace DruckBlatt {

QSize blatt(bool querformat)
{
    return querformat ? QSize(297, 210) : QSize(210, 297);
}

QSize vorschau(const QSize& bild, const QSize& blatt, int zoom)
{
    if (bild.isEmpty())
        return {};
    // A tenth of each side, rounded down, is left as margin before the zoom is applied: portrait
    // at zoom 100 gives 210 - 21 = 189 by 297 - 29 = 268.
    const int breite = static_cast<int>(std::trunc((blatt.width() - blatt.width() / 10) * zoom / 100.0));
    const int hoehe = static_cast<int>(std::trunc((blatt.height() - blatt.height() / 10) * zoom / 100.0));
    auto nachBreite = [&] {
        return QSize(breite, static_cast<int>(std::trunc(double(bild.height()) / bild.width() * breite)));
    };
    auto nachHoehe = [&] {
        return QSize(static_cast<int>(std::trunc(double(bild.width()) / bild.height() * hoehe)), hoehe);
    };
    // A nearly square picture would reach past the sheet's other side.
    if (bild.width() >= bild.height()) {
        // A 1000x1000 picture on landscape (268 by 189 at zoom 100) first becomes 268 by 268,
        // which is too high, so it is taken from the height as 189 by 189.
        const QSize s = nachBreite();
        return s.height() > hoehe ? nachHoehe() : s;
    }
    const QSize s = nachHoehe();
    return s.width() > breite ? nachBreite() : s;
}

// The same fitting as in vorschau, but against the full available size with no margin.
QSize druckGroesse(const QSize& bild, const QSize& verfuegbar, int zoom)
{
    if (bild.isEmpty())
        return {};
    const double w = bild.width();
    const double h = bild.height();
    const int aw = verfuegbar.width();
    const int ah = verfuegbar.height();
    auto nachBreite = [&] {
        const int breite = static_cast<int>(std::trunc(zoom * double(aw) / 100));
        return QSize(breite, static_cast<int>(std::trunc(h / w * breite)));
    };
    auto nachHoehe = [&] {
        const int hoehe = static_cast<int>(std::trunc(zoom * double(ah) / 100));
        return QSize(static_cast<int>(std::trunc(w / h * hoehe)), hoehe);
    };
    if (w >= h) {
        const QSize s = nachBreite();
        return s.height() > ah ? nachHoehe() : s;
    }
    const QSize s = nachHoehe();
    return s.width() > aw ? nachBreite() : s;
}

QRect aufSeite(const QRect& r, const QSize& blatt, const QSize& seite)
{
    // Each coordinate is scaled and truncated. The right and bottom edges are mapped as exclusive
    // ends and the rectangle is then shrunk by one, so the inclusive QRect keeps its extent: x 10,
    // width 20 on a 210-wide sheet mapped to 2100 pixels spans 100 to 299.
    auto x = [&](int v) { return static_cast<int>(std::trunc(double(seite.width()) * v / blatt.width())); };
    auto y = [&](int v) { return static_cast<int>(std::trunc(double(seite.height()) * v / blatt.height())); };
    return QRect(QPoint(x(r.left()), y(r.top())), QPoint(x(r.left() + r.width()), y(r.top() + r.height())))
        .adjusted(0, 0, -1, -1);
}

QRect bildNachZuruecksetzen(const QSize& blatt, const QSize& bildVorschau)
{
    // The corner depends on the sheet width only: portrait gives (10, 21), landscape (14, 29).
    return QRect(QPoint(blatt.width() / 20, blatt.width() / 10), bildVorschau);
}

QRect notizenNachZuruecksetzen()
{
    return QRect(100, 25, 75, 60);
}

QRect todoNachZuruecksetzen()
{
    return QRect(25, 100, 75, 60);
}

QRect aufgabenNachZuruecksetzen()
{
    return QRect(25, 180, 75, 60);
}

int seitenRand(const QSize& blatt)
{
    // A twentieth of the longer side, which is 14 for A4 in either orientation.
    return std::max(blatt.width(), blatt.height()) / 20;
}

namespace {

// Room left between the picture, the panels and the header, so that the rounding of the
// mapping to the printer page cannot make them touch.
constexpr int kAbstand = 3;
// Below this a panel holds hardly a line of text.
constexpr QSize kKleinstesPanel(40, 30);

bool frei(const QRect& r, const QRect& innen, const QList<QRect>& belegt)
{
    // A panel must lie inside the margins and keep kAbstand from every occupied rectangle.
    if (!innen.contains(r))
        return false;
    for (const QRect& b : belegt) {
        if (r.intersects(b.adjusted(-kAbstand, -kAbstand, kAbstand, kAbstand)))
            return false;
    }
    return true;
}

// `n` panels of the old size or smaller in one column right of the picture or one row
// below it, whichever leaves them more room; empty when neither gives them the least size.
QList<QRect> nebenDasBild(int n, const QRect& bild, const QRect& innen)
{
    // standard calls this only with n of at least 1. Panels share the column height or the row
    // width with kAbstand between them, each capped at the default panel size. The arrangement
    // with the larger single panel wins, and a tie goes to the row; when both are empty, the empty
    // row is returned.
    const QSize gross = todoNachZuruecksetzen().size();
    QList<QRect> spalte;
    const int links = bild.right() + 1 + kAbstand;
    const int spaltenBreite = std::min(gross.width(), innen.right() + 1 - links);
    const int spaltenHoehe = std::min(gross.height(), (innen.height() - (n - 1) * kAbstand) / n);
    if (spaltenBreite >= kKleinstesPanel.width() && spaltenHoehe >= kKleinstesPanel.height()) {
        for (int i = 0; i < n; ++i)
            spalte.append(
                QRect(links, innen.top() + i * (spaltenHoehe + kAbstand), spaltenBreite, spaltenHoehe));
    }
    QList<QRect> reihe;
    const int oben = bild.bottom() + 1 + kAbstand;
    const int reihenHoehe = std::min(gross.height(), innen.bottom() + 1 - oben);
    const int reihenBreite = std::min(gross.width(), (innen.width() - (n - 1) * kAbstand) / n);
    if (reihenBreite >= kKleinstesPanel.width() && reihenHoehe >= kKleinstesPanel.height()) {
        for (int i = 0; i < n; ++i)
            reihe.append(
                QRect(innen.left() + i * (reihenBreite + kAbstand), oben, reihenBreite, reihenHoehe));
    }
    auto flaeche = [](const QList<QRect>& l) {
        return l.isEmpty() ? 0 : l.first().width() * l.first().height();
    };
    return flaeche(spalte) > flaeche(reihe) ? spalte : reihe;
}

} // namespace

Anordnung standard(const QSize& blatt, const QSize& bild, int kopfUnten, Sichtbar sichtbar)
{
    Anordnung a;
    a.todo = todoNachZuruecksetzen();
    a.notizen = notizenNachZuruecksetzen();
    a.aufgaben = aufgabenNachZuruecksetzen();
    const int r = seitenRand(blatt);
    // The picture starts at its default top or just below the header, whichever is lower.
    const int oben = std::max(bildNachZuruecksetzen(blatt, {}).top(), kopfUnten + kAbstand);
    const QPoint ecke(bildNachZuruecksetzen(blatt, {}).left(), oben);
    const QRect innen(QPoint(r, oben), QPoint(blatt.width() - 1 - r, blatt.height() - 1 - r));
    // Without a picture the panels keep their defaults and the picture is an empty rectangle at
    // the corner.
    if (bild.isEmpty()) {
        a.bild = QRect(ecke, QSize());
        return a;
    }
    // The shown panels in the order the old layout fills the sheet: notes at the top,
    // then the to-do note and the tasks below.
    QList<QRect*> gezeigt;
    if (sichtbar.notizen)
        gezeigt.append(&a.notizen);
    if (sichtbar.todo)
        gezeigt.append(&a.todo);
    if (sichtbar.aufgaben)
        gezeigt.append(&a.aufgaben);
    // Zoom drops from 100 in steps of 5. A preview reaching beyond the sheet is skipped, except at
    // 10, which is taken in any case.
    for (int zoom = 100; zoom >= 10; zoom -= 5) {
        const QRect platz(ecke, vorschau(bild, blatt, zoom));
        if (!QRect(QPoint(0, 0), blatt).contains(platz) && zoom > 10)
            continue;
        a.zoom = zoom;
        a.bild = platz;
        // The occupied list starts with the picture and the header band. Each shown panel is added
        // in turn even when it did not fit, so later panels keep clear of it.
        QList<QRect> belegt{platz, QRect(0, 0, blatt.width(), oben - kAbstand)};
        bool alteOrte = true;
        for (const QRect* p : std::as_const(gezeigt)) {
            alteOrte = alteOrte && frei(*p, innen, belegt);
            belegt.append(*p);
        }
        if (alteOrte)
            return a;
        // Panels are moved only when at least one default place fails and the room beside or below
        // the picture holds them all.
        const QList<QRect> neu = nebenDasBild(static_cast<int>(gezeigt.size()), platz, innen);
        if (!neu.isEmpty()) {
            for (qsizetype i = 0; i < gezeigt.size(); ++i)
                *gezeigt[i] = neu[i];
            return a;
        }
    }
    // Reached only when zoom 10 fits neither way: the panels then keep their default places.
    return a;
}

} // namespace DruckBlatt

} // namespace tirsanel
