#include "BildAnordnung.h"

#include <algorithm>
#include <cmath>

namespace tirsanel {

namespace {

int monatsNummer(const QDate& d)
{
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
        if (nebeneinander && i > 0 && monatsNummer(z.tag) != monatsNummer(zeilen[i - 1].tag)) {
            x += breite + 5;
            y = 1;
        }
        a.plaetze.append(QRect(x, y, breite, z.hoehe));
        y += z.hoehe;
        hoehe = std::max(hoehe, y);
    }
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
    if (bild.width() >= bild.height()) {
        const int w = static_cast<int>(std::trunc((blatt.width() - blatt.width() / 10) * zoom / 100.0));
        return QSize(w, static_cast<int>(std::trunc(double(bild.height()) / bild.width() * w)));
    }
    const int h = static_cast<int>(std::trunc((blatt.height() - blatt.height() / 10) * zoom / 100.0));
    return QSize(static_cast<int>(std::trunc(double(bild.width()) / bild.height() * h)), h);
}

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
    auto x = [&](int v) { return static_cast<int>(std::trunc(double(seite.width()) * v / blatt.width())); };
    auto y = [&](int v) { return static_cast<int>(std::trunc(double(seite.height()) * v / blatt.height())); };
    return QRect(QPoint(x(r.left()), y(r.top())), QPoint(x(r.left() + r.width()), y(r.top() + r.height())))
        .adjusted(0, 0, -1, -1);
}

QRect bildNachZuruecksetzen(const QSize& blatt, const QSize& bildVorschau)
{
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

} // namespace DruckBlatt

} // namespace tirsanel
