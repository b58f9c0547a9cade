/*
 * Builds the wallpaper's pieces from calendar data and settings. It picks the strip's day numbers,
 * paints their rows into one picture, and pastes and blends that picture into the template. It
 * also lays out and draws the task boxes and the note box. aufgabenBoxen only computes texts and
 * places, which aufgabenZeichnen then paints. The painting steps share the settings and
 * boxSchrift's pixel-sized font.
 */
#include "wallpaper/WallpaperComposer.h"

#include "calendar/Aufgaben.h"
#include "calendar/NavigationLogik.h"
#include "model/DateValue.h"
#include "view/TagZeichner.h"
#include "view/ZeilenHoehe.h"

#include <QPainter>

namespace tirsanel {

namespace {

// The colour constants hold red in the lowest byte (0x00BBGGRR), so the bytes are read back in
// reverse for QColor.
QColor bgr(quint32 c)
{
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

QFont boxSchrift(bool fett)
{
    QFont f;
    f.setPixelSize(WallpaperComposer::kSchriftPixel);
    f.setBold(fett);
    return f;
}

// Rounded corners of 10 × 10 pixels.
void box(QPainter& p, const QRect& r, const QColor& fuellung)
{
    p.setPen(Qt::black);
    p.setBrush(fuellung);
    p.drawRoundedRect(r, 5, 5);
}

// Only unchecked tasks with del other than 1 qualify. The no-list entry takes tasks whose Liste is
// empty, the checkbox entry takes none, and any other entry must equal the list name exactly.
bool passt(const TTermin& t, const QString& eintrag)
{
    if (t.Typ != TerminTyp::Aufgabe || t.checked || t.del == 1)
        return false;
    if (eintrag == AufgabenAuswahl::OhneListe)
        return t.Liste.isEmpty();
    if (eintrag == AufgabenAuswahl::TermineMitCheckbox)
        return false;
    return t.Liste == eintrag;
}

} // namespace

QList<qint64> WallpaperComposer::streifenTage(qint64 heute, int heuteYOffsetDHG, int dhgDays)
{
    const int tagImMonat = dateOfDay(heute).day();
    // Today lands at row heuteYOffsetDHG, counting from 1. For example, offset 3 on day 1000
    // starts at 998, before FixerMonatHack's correction is added.
    const qint64 erster = heute - heuteYOffsetDHG + 1 + FixerMonatHack(heuteYOffsetDHG, tagImMonat);
    QList<qint64> tage;
    // The bound is inclusive, giving dhgDays + 1 candidates. Days failing istDarstellbarerTag are
    // dropped, so the list can be shorter.
    for (qint64 d = erster; d <= erster + dhgDays; ++d) {
        if (istDarstellbarerTag(d))
            tage.append(d);
    }
    return tage;
}

QImage WallpaperComposer::kalenderbild(TagZeichner& zeichner, const QList<qint64>& tage, int breite,
                                       int standardZeilenhoehe, QImage::Format format)
{
    const ZeichenKontext& k = zeichner.kontext();
    QList<int> hoehen;
    int gesamt = 0;
    // All heights are measured first, because the picture's height must be known before anything
    // is painted.
    for (qint64 d : tage) {
        const int h = CMeasureItem(d, k.getTag, *k.design, *k.sicht, standardZeilenhoehe);
        hoehen.append(h);
        gesamt += h;
    }
    // At least 1 pixel high, so an empty day list still yields a valid picture.
    QImage bild(breite, std::max(gesamt, 1), format);
    bild.fill(Qt::white);
    QPainter p(&bild);
    int y = 0;
    // One zustand object is handed to every CDrawItem call, in row order.
    ZeilenZustand zustand;
    for (int i = 0; i < tage.size(); ++i) {
        zeichner.CDrawItem(p, QRect(0, y, breite, hoehen[i]), tage[i], zustand);
        y += hoehen[i];
    }
    return bild;
}

QList<AufgabenBox> WallpaperComposer::aufgabenBoxen(const TerminListe& termine,
                                                    const QStringList& auswahlEintraege,
                                                    const Einstellungen& e, int bildBreite)
{
    QList<AufgabenBox> boxen;
    // Index 0, the "-Alle-" item, is skipped by the loop. With two items or fewer there is at most
    // one real list, and no boxes are made.
    if (auswahlEintraege.size() <= 2)
        return boxen;
    int c = 0;
    int o = 0;
    for (int i = 1; i < auswahlEintraege.size(); ++i) {
        const QString& eintrag = auswahlEintraege[i];
        // An empty selection in the settings means every list gets a box.
        if (!e.DHGAufgabenListeSelection.isEmpty() && !e.DHGAufgabenListeSelection.contains(eintrag))
            continue;
        // c counts the boxes already in the current row. Breaking the row moves the next boxes
        // DHGAufgabenListenYAbstand lower and back to column 0.
        if (e.DHGAufgabenListenProZeile > 0 && c > e.DHGAufgabenListenProZeile) {
            c = 0;
            o += e.DHGAufgabenListenYAbstand;
        }
        // Box c's left edge is PosiX + (PosiB + 30) × c. For example, PosiX 10, PosiB 200 and c 2
        // give 470, and with boxBreite 209 it reaches 679. The check is off when no picture width
        // is given.
        const auto ueberDenRand = [&] {
            return bildBreite > 0 &&
                   e.DHGAufgabenPosiX + (e.DHGAufgabenPosiB + 30) * c + boxBreite(e) > bildBreite;
        };
        // Only a later box in a row wraps. The first one stays in the row and is moved in from the
        // edge below instead.
        if (c > 0 && ueberDenRand()) {
            c = 0;
            o += e.DHGAufgabenListenYAbstand;
        }
        AufgabenBox b;
        b.kopf = eintrag == AufgabenAuswahl::OhneListe ? QStringLiteral("Ohne Liste") : eintrag;
        b.ecke = QPoint(e.DHGAufgabenPosiX + (e.DHGAufgabenPosiB + 30) * c, e.DHGAufgabenPosiY + o);
        // A single box wider than the room left of it moves in from the edge.
        if (ueberDenRand())
            b.ecke.setX(std::max(8, bildBreite - boxBreite(e)));
        // Tasks keep the order of termine. Each line ends in CR LF, which aufgabenZeichnen turns
        // into newlines before drawing.
        for (const TerminPtr& t : termine) {
            if (passt(*t, eintrag))
                b.text += QStringLiteral("● ") + t->Text + QStringLiteral("\r\n");
        }
        boxen.append(b);
        ++c;
    }
    return boxen;
}

BlendParameter WallpaperComposer::blendParameter(const Einstellungen& e, int kalenderHoehe)
{
    // The rectangle is DHGBreite wide but exactly as high as the painted calendar, so a vertical
    // fade spans precisely its rows.
    BlendParameter b;
    b.position = QPoint(e.DHGPosiX, e.DHGPosiY);
    b.breite = e.DHGBreite;
    b.hoehe = kalenderHoehe;
    b.alpha = e.DHGAlpha;
    b.verlaufX = e.DHGVerlaufX;
    b.verlaufY = e.DHGVerlaufY;
    return b;
}

QImage WallpaperComposer::zusammensetzen(const QImage& vorlage, const QImage& kalender,
                                         const Einstellungen& e)
{
    // Both pictures given to mischen share this format, with an alpha channel only when the
    // template has one.
    const QImage::Format format = vorlage.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage hinten = vorlage.convertToFormat(format);
    QImage mit = hinten.copy();
    {
        // The painter lives in its own block, so painting has ended before mischen reads mit.
        QPainter p(&mit);
        // Source mode copies the calendar's pixels instead of drawing them over the template; all
        // mixing happens in mischen.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(e.DHGPosiX, e.DHGPosiY), kalender.convertToFormat(format));
    }
    return WallpaperBlend::mischen(mit, hinten, blendParameter(e, kalender.height()));
}

void WallpaperComposer::notizenZeichnen(QImage& bild, const QString& notiz, const Einstellungen& e)
{
    QPainter p(&bild);
    p.setFont(boxSchrift(false));
    const QString text = QString(notiz).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The text may use all the height from its top to the picture's bottom, with at least 1 pixel
    // so the rectangle is never empty.
    const QRect raum(e.DHGNotizenPosiX, e.DHGNotizenPosiY, e.DHGNotizenPosiB,
                     std::max(1, bild.height() - e.DHGNotizenPosiY));
    // boundingRect supplies the wrapped text's height. The width is then forced to the configured
    // width, whatever the text's own width.
    QRect r = p.boundingRect(raum, Qt::TextWordWrap, text);
    r.setLeft(raum.left());
    r.setWidth(e.DHGNotizenPosiB);
    box(p, QRect(QPoint(r.left() - 4, r.top() - 4), QPoint(r.right() + 4, r.bottom() + 4)), Qt::white);
    p.setPen(Qt::black);
    p.drawText(r, Qt::TextWordWrap, text);
}

void WallpaperComposer::aufgabenZeichnen(QImage& bild, const QList<AufgabenBox>& boxen,
                                         const Einstellungen& e)
{
    QPainter p(&bild);
    const int b = e.DHGAufgabenPosiB;
    for (const AufgabenBox& a : boxen) {
        const int x0 = a.ecke.x();
        const int kopfOben = a.ecke.y() + 3;
        p.setFont(boxSchrift(true));
        // The header is measured in bold, 3 pixels below the corner.
        QRect kopf = p.boundingRect(QRect(x0, kopfOben, b, std::max(1, bild.height() - kopfOben)),
                                    Qt::TextWordWrap, a.kopf);
        // The body starts h below the corner. A header 18 pixels high puts the text at the corner
        // + 26.
        const int h = kopf.height() + 8;
        p.setFont(boxSchrift(false));
        const QString text = QString(a.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const int textOben = a.ecke.y() + h;
        QRect koerper = p.boundingRect(QRect(x0 + 5, textOben, b - 5, std::max(1, bild.height() - textOben)),
                                       Qt::TextWordWrap, text);
        koerper.setLeft(x0 + 5);
        koerper.setWidth(b);
        // A list without open tasks shrinks to its header.
        if (text.isEmpty())
            koerper.setHeight(0);
        // The frame runs from x0 − 8 to koerper.right() + 4 = x0 + b + 8, which is the reach
        // boxBreite gives as PosiB + 9.
        box(p,
            QRect(QPoint(x0 - 8, kopfOben - 4),
                  QPoint(koerper.right() + 4, kopf.bottom() + 4 + koerper.height())),
            bgr(kBoxFarbe));
        p.setPen(Qt::black);
        // The fill brush set by box is cleared before the texts are drawn over the filled frame.
        p.setBrush(Qt::NoBrush);
        p.drawText(koerper, Qt::TextWordWrap, text);
        p.setFont(boxSchrift(true));
        p.setPen(bgr(kKopfFarbe));
        p.drawText(kopf, Qt::TextWordWrap, a.kopf);
    }
}

} // namespace tirsanel
