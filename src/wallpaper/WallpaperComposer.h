#pragma once

#include "model/TerminListe.h"
#include "storage/Einstellungen.h"
#include "wallpaper/WallpaperBlend.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace tirsanel {

class TagZeichner;

// One box of open tasks on the wallpaper.
struct AufgabenBox
{
    QString kopf; // "Ohne Liste" or the list's name
    QString text; // "● " + text + CR LF per open task
    QPoint ecke;  // left edge x0 and top of the header (without the 3 pixel gap)

    bool operator==(const AufgabenBox&) const = default;
};

// Draws the pieces of the wallpaper: the calendar strip, the note box and the task
// boxes, and puts them together with the template.
class WallpaperComposer
{
public:
    static constexpr int kSchriftPixel = 15;       // 11 points at 96 dpi
    static constexpr quint32 kBoxFarbe = 14154746; // 0x00BBGGRR
    static constexpr quint32 kKopfFarbe = 6630700; // 0x00BBGGRR

    // Day numbers of the strip: DHGDays + 1 days, today at row HeuteYOffsetDHG (99: the
    // strip starts with the 1st of the month).
    static QList<qint64> streifenTage(qint64 heute, int heuteYOffsetDHG, int dhgDays);

    // The calendar picture P: the rows one below the other, each as high as the main
    // list measures it, `breite` wide.
    static QImage kalenderbild(TagZeichner& zeichner, const QList<qint64>& tage, int breite,
                               int standardZeilenhoehe, QImage::Format format);

    // The task boxes in the order and places they are drawn. `auswahlEintraege` are the
    // items of the task list selector ("-Alle-" first). With the picture's width, a box
    // that would reach beyond its right edge starts the next row instead.
    static QList<AufgabenBox> aufgabenBoxen(const TerminListe& termine, const QStringList& auswahlEintraege,
                                            const Einstellungen& e, int bildBreite = 0);
    // How far a drawn box reaches right of its corner, frame included.
    static int boxBreite(const Einstellungen& e) { return e.DHGAufgabenPosiB + 9; }

    // Template with the calendar pasted and blended in.
    static QImage zusammensetzen(const QImage& vorlage, const QImage& kalender, const Einstellungen& e);
    static void notizenZeichnen(QImage& bild, const QString& notiz, const Einstellungen& e);
    static void aufgabenZeichnen(QImage& bild, const QList<AufgabenBox>& boxen, const Einstellungen& e);

    static BlendParameter blendParameter(const Einstellungen& e, int kalenderHoehe);
};

} // namespace tirsanel
