/*
 * Draws plain-text printouts onto a paged device, using Arial sized for that device. A 20 pt title
 * is placed a tenth of the page width from the left, with text lines below it. A new page starts
 * when the next row would pass 90 % of the page height. Each function opens its own QPainter on
 * the device and returns the number of pages used, and only the first page carries the title.
 */
#include "TextPrintout.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>

namespace tirsanel {

namespace {

QFont schrift(QPaintDevice& geraet, int punkte)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(punkte);
    // Building the font for the device makes the point size follow that device's resolution.
    return QFont(f, &geraet);
}

int textHoehe(QPaintDevice& geraet, const QFont& f)
{
    return QFontMetrics(f, &geraet).height();
}

// Text is placed by its top-left corner, as the page's coordinates are given.
void textBei(QPainter& p, int x, int y, const QString& text)
{
    // The rectangle runs from (x, y) to the right edge and is a full page high; no wrap flag is
    // given, so each line stays a single line.
    p.drawText(QRect(x, y, p.device()->width() - x, p.device()->height()), Qt::AlignLeft | Qt::AlignTop,
               text);
}

} // namespace

int TextPrintout::markierteTage(QPagedPaintDevice& geraet, const QStringList& zeilen)
{
    QPainter p(&geraet);
    const int pw = geraet.width();
    const int ph = geraet.height();
    const int a = ph / 15;
    const QFont titel = schrift(geraet, 20);
    p.setFont(titel);
    textBei(p, pw / 10, a, TermineTitel);
    int b = textHoehe(geraet, titel);
    const QFont normal = schrift(geraet, 10);
    // The row pitch is the line height times 1.1, cut to an integer: 40 px gives 44.
    const int d = static_cast<int>(std::trunc(textHoehe(geraet, normal) * 1.1));
    int seiten = 1;
    int n = 0;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const QString& zeile = zeilen[i];
        const int y = a + b + d + d * n;
        // A non-empty line made only of '-' becomes a rule in the middle of its row, from a tenth
        // to half of the page width.
        if (!zeile.isEmpty() && zeile.count(u'-') == zeile.size()) {
            p.drawLine(pw / 10, y + d / 2, pw / 2, y + d / 2);
        } else {
            // Each line starts again from the plain font, so bold or italic never carries over to
            // the next line.
            QFont f = normal;
            f.setBold(zeile.contains(QStringLiteral("Tag:")) && zeile.contains(QStringLiteral("KW:")));
            f.setItalic(zeile.contains(QStringLiteral("Serientermin:")));
            p.setFont(f);
            textBei(p, pw / 10, y, zeile);
        }
        // The next row is taken only if its bottom, a + b + d * (n + 2), stays within 90 % of the
        // page. On later pages b becomes a, so rows start below a doubled top margin instead of
        // below the title.
        if (ph * 0.9 >= a + b + d * (n + 2)) {
            ++n;
        } else if (i + 1 < zeilen.size()) { // no empty page after the last line
            geraet.newPage();
            ++seiten;
            n = 0;
            b = a;
        }
    }
    return seiten;
}

int TextPrintout::liste(QPagedPaintDevice& geraet, const QString& titelText, const QStringList& zeilen)
{
    QPainter p(&geraet);
    const int pw = geraet.width();
    const int ph = geraet.height();
    const QFont titel = schrift(geraet, 20);
    p.setFont(titel);
    textBei(p, pw / 10, ph / 10, titelText);
    const int kopf = textHoehe(geraet, titel);
    const QFont normal = schrift(geraet, 12);
    p.setFont(normal);
    // The row pitch is 1.2 line heights. Empty lines draw nothing, but they still advance n.
    const int a = static_cast<int>(std::trunc(textHoehe(geraet, normal) * 1.2));
    int seiten = 1;
    int n = 0;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const QString& zeile = zeilen[i];
        if (!zeile.isEmpty())
            textBei(p, pw / 10, ph / 10 + kopf + a + a * n, zeile);
        ++n;
        // No page is added after the last line. Later pages keep the same top offset, with the
        // title's space left blank.
        if (ph * 0.9 < ph / 10 + kopf + a + a * n && i + 1 < zeilen.size()) {
            geraet.newPage();
            ++seiten;
            n = 0;
        }
    }
    return seiten;
}

} // namespace tirsanel
