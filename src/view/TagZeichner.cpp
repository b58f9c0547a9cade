/*
 * Paints one day row of a calendar with QPainter: the background, the today and selection marks,
 * the month header, the day texts, the moon phase, the colour stripes, the multi-day bars, the
 * yearly, normal and holiday entries, and the note symbol. CDrawItem is the entry point. It fills
 * a Zeile for the row and passes it through the helpers in a fixed order, and some of them lower
 * z.t or push z.randversatz leftwards so that later texts keep clear of earlier marks. The helpers
 * write DisplayRect, TFtiefe, MTTiefe and MTdisplaytop back into the shared day and entry objects,
 * so hit-testing and later rows can see what was placed where. Fonts and prepared static texts are
 * cached per device DPI in m_schriften and m_texte.
 */
#include "TagZeichner.h"

#include "calendar/CalendarMath.h"
#include "calendar/Kategorien.h"
#include "calendar/Sichtbarkeit.h"
#include "storage/Einstellungen.h"
#include "view/Farben.h"
#include "view/Schrift.h"
#include "view/Symbole.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <algorithm>
#include <utility>

namespace tirsanel {

namespace {

// Fixed colours of the row frame and the entry lists.
constexpr TColor kZielzeile = 9819124;
constexpr TColor kTrennlinie = 12500670;
constexpr TColor kTrennlinieSonntag = 8882055;
constexpr TColor kTrennlinieAusgewaehlt = 9029630;
constexpr TColor kRahmenTerminMarkiert = 4483323;
constexpr TColor kRot = 255;
constexpr TColor kMondUmriss = 8421504;
constexpr TColor kMondHell = 65535;
constexpr TColor kSchwarz = 0;
constexpr TColor kFeiertagKurz = 8388608;
constexpr TColor kSilber = 12632256;
constexpr TColor kAuswahlBox = 6602749;
constexpr TColor kAuswahlBoxRand = 4483323;
constexpr TColor kKastenRand = 8421504;
constexpr TColor kHaken = 32768;
constexpr TColor kGrau = 8421504;

constexpr int kHeuteVerlaufBreite = 60; // the today mark is 61 lines wide, whatever the design says
// Width reserved in front of an entry label for its checkbox: the 10-pixel box plus a gap before
// the text.
constexpr int kKastenBreite = 15;

// Callers pass QDate::dayOfWeek, so the index into the array runs from 0 to 6.
const QString& wochentagName(int wochentag) // 1 = Monday ... 7 = Sunday
{
    static const QString namen[7] = {QStringLiteral("Montag"),   QStringLiteral("Dienstag"),
                                     QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
                                     QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
                                     QStringLiteral("Sonntag")};
    return namen[wochentag - 1];
}

// The month comes from QDate::month (1 to 12), so it maps onto array slots 0 to 11.
const QString& monatsName(int monat)
{
    static const QString namen[12] = {
        QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    return namen[monat - 1];
}

// Used instead of monatsName when the month-name element is set to only hint (I_NurAndeuten == 1).
const QString& monatsNameKurz(int monat)
{
    static const QString namen[12] = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mär"),
                                      QStringLiteral("Apr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                                      QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                      QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    return namen[monat - 1];
}

// Rectangles here are (left, top, right, bottom) with right and bottom outside.
QRect rechteck(int l, int t, int r, int b)
{
    // Example: rechteck(10, 20, 30, 25) gives a QRect at (10, 20) that is 20 wide and 5 high, and
    // rechts() of it returns 30 again, whereas QRect::right() would give 29.
    return QRect(l, t, r - l, b - t);
}

// Inverse of rechteck's right edge, one more than QRect::right(); unten() does the same for the
// bottom edge.
int rechts(const QRect& r)
{
    return r.x() + r.width();
}

int unten(const QRect& r)
{
    return r.y() + r.height();
}

// A line from (x1, y) to (x2, y), end point excluded.
void waagerecht(QPainter& p, int x1, int x2, int y, const QColor& c)
{
    // An empty or reversed span draws nothing, so callers may pass widths that have shrunk to zero
    // or below.
    if (x2 > x1)
        p.fillRect(x1, y, x2 - x1, 1, c);
}

// A line from (x, y1) to (x, y2), end point excluded.
void senkrecht(QPainter& p, int x, int y1, int y2, const QColor& c)
{
    if (y2 > y1)
        p.fillRect(x, y1, 1, y2 - y1, c);
}

// Linear interpolation of one colour channel, truncated toward zero. Example: start 200, ende 100,
// i 30, schritte 60 gives 200 + (-100) * 30 / 60 = 150.
int kanal(int start, int ende, int i, int schritte)
{
    return static_cast<int>(start + static_cast<double>(ende - start) * i / schritte);
}

// The pixels a text really covers, drawn with its top at y.
QRect tinte(const QFontMetrics& fm, const QString& text, int x, int y)
{
    // tightBoundingRect is measured from the baseline, so shifting it by the ascent puts it in the
    // same top-at-y convention that text() uses for drawing.
    return fm.tightBoundingRect(text).translated(x, y + fm.ascent());
}

} // namespace

// Builds the label of a list entry. In hint mode the label is a single mark character and the text
// is dropped. Otherwise a "hh:mm" time is put in front when the entry has a time of day.
// Subscribed entries get a prefix mark. Other entries get a suffix mark when Rev is 0 and a sync
// account is set. Example: "Arzt" at 09:30 with Rev 0 and a sync server becomes "09:30 Arzt"
// followed by the mark.
QString eintragsText(const TTermin& t, const QString& text, bool syncKontoGesetzt, bool nurAndeuten)
{
    if (nurAndeuten)
        return QString(QChar(0x25CF));
    QString s = text;
    // A DatumZeit of 0 or below gets no time prefix, even when hasTimeOfDay reports a time.
    if (hasTimeOfDay(t.DatumZeit) && t.DatumZeit > 0)
        s = timeOf(t.DatumZeit).toString(QStringLiteral("hh:mm")) + QLatin1Char(' ') + s;
    // A subscribed entry is never synced; its mark says where it comes from instead.
    if (t.abo)
        s = QChar(0x21BB) + QLatin1Char(' ') + s;
    else if (t.Rev == 0 && syncKontoGesetzt)
        s += QChar(0x00B2);
    return s;
}

// An empty result means no hint is drawn: texts of up to 8 characters get none. Longer ones keep
// their first 8 characters plus a trailing mark, so "Pfingstmontag" becomes "Pfingstm" plus the
// mark.
QString feiertagKurztext(const QString& text)
{
    if (text.size() <= 8)
        return QString();
    return text.left(8) + QChar(0x2026);
}

// Fits the shortened holiday text into platz pixels. It tries ever shorter trimmed prefixes, each
// with the trailing mark, and stops at the first that fits. It returns empty when even a
// 3-character prefix is too wide or when the text needs no hint at all.
QString feiertagKurztext(const QString& text, const QFontMetrics& fm, int platz)
{
    QString kurz = feiertagKurztext(text);
    if (kurz.isEmpty() || fm.horizontalAdvance(kurz) <= platz)
        return kurz;
    constexpr int kMindestens = 3;
    // The 8-character form (9 characters with the mark) is already known to be too wide, so the
    // loop starts at 7 characters.
    for (qsizetype n = kurz.size() - 2; n >= kMindestens; --n) {
        kurz = text.left(n).trimmed() + QChar(0x2026);
        // trimmed() can drop a trailing space, so the length is checked again: "Ab " gives "Ab"
        // plus the mark, only 3 characters, which is rejected.
        if (kurz.size() > kMindestens && fm.horizontalAdvance(kurz) <= platz)
            return kurz;
    }
    return QString();
}

// Working state of one row, shared by the helpers during a single CDrawItem call and discarded
// afterwards.
struct TagZeichner::Zeile
{
    // Edges of the row, with r and b outside it. monatsKopf moves t below the month bar, so every
    // later helper starts under the bar.
    int l = 0, t = 0, r = 0, b = 0;
    qint64 d = 0;
    QDate datum;
    TagPtr tag;
    // hintergrund replaces this with Samstag, Sonntag or Feiertag. It chooses the palette slot
    // and, through feiertag, the day-number and weekday elements.
    int o = Tagesart::Wochentag;
    bool feiertag = false;
    // The holiday text with its leading '*' and '#' flags removed. Empty means the row has no
    // holiday text and no hint.
    QString H;
    // Where texts went in a row with a holiday hint, which keeps clear of them.
    QVarLengthArray<QRect, 8> belegt;
    // How far from r the right-aligned texts must stay. It is zero or negative and is lowered by
    // the colour stripes, the moon (15 px) and the day-of-year number (17 px).
    int randversatz = 0;
    TColor B = 0;
    // What entry texts stand on: the ends of the row's gradient or the flat selection colour.
    TColor textGrund[2] = {0, 0};
    // Set by ListeEinzelelementTexten, read by mehrMarke for the "+n" mark, and handed to the
    // caller through m_verborgen.
    int verborgen = 0; // entries that lie outside the row
    // Points at the caller's ZeilenZustand, so it is valid only during the CDrawItem call.
    const ZeilenZustand* zustand = nullptr;

    QRect rect() const { return rechteck(l, t, r, b); }
};

TagZeichner::TagZeichner(ZeichenKontext kontext) : m_k(std::move(kontext)) {}

// Every colour the painter outputs goes through this, so the grayscale option reaches all marks,
// texts and fills.
TColor TagZeichner::Farbe(TColor c) const
{
    return tirsanel::Farbe(c, m_k.optionen.Graustufenmodus);
}

// Linear search for a cached font that matches the DPI and every font attribute. The colour is not
// part of the key and is taken from f each time. The id is twice the cache index, which keeps the
// low bit free for the struck-out variant set in ListeEinzelelementTexten.
TagZeichner::Schrift TagZeichner::schrift(const QPainter& p, const TFont2& f) const
{
    const int dpi = schriftDpi(p.device());
    for (size_t i = 0; i < m_schriften.size(); ++i) {
        const GecachteSchrift& g = m_schriften[i];
        if (g.dpi == dpi && g.f.size == f.size && g.f.bold == f.bold && g.f.italic == f.italic &&
            g.f.underlined == f.underlined && g.f.name == f.name)
            return Schrift{g.font, g.fm, f.color, 0, static_cast<int>(i) * 2};
    }
    const QFont font = schriftFuer(f, dpi);
    m_schriften.push_back(GecachteSchrift{f, dpi, font, QFontMetrics(font)});
    return Schrift{font, m_schriften.back().fm, f.color, 0, static_cast<int>(m_schriften.size() - 1) * 2};
}

// Builds a fresh font on each call. Id -1 keeps breite() and text() away from the static-text
// cache.
TagZeichner::Schrift TagZeichner::leinwandSchrift(const QPainter& p)
{
    // The canvas font of the row frame (set after the separator line, black, 8 pt).
    const QFont font =
        pixelSchrift({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")}, 8, schriftDpi(p.device()));
    return Schrift{font, QFontMetrics(font), kSchwarz, 0, -1};
}

// Caches one prepared QStaticText and its width per (font id, text). When the cache grows past
// 20000 entries it is emptied completely, which bounds memory at the cost of preparing the texts
// again.
const TagZeichner::TextEintrag& TagZeichner::textEintrag(const Schrift& s, const QString& t) const
{
    const QPair<int, QString> key(s.id, t);
    if (const auto it = m_texte.constFind(key); it != m_texte.constEnd())
        return *it;
    if (m_texte.size() > 20000)
        m_texte.clear();
    TextEintrag e;
    e.text.setTextFormat(Qt::PlainText);
    e.text.setText(t);
    e.text.prepare(QTransform(), s.font);
    e.breite = s.fm.horizontalAdvance(t);
    return *m_texte.insert(key, e);
}

// Fonts with a negative id are measured directly and never enter m_texte.
int TagZeichner::breite(const Schrift& s, const QString& t) const
{
    return s.id < 0 ? s.fm.horizontalAdvance(t) : textEintrag(s, t).breite;
}

// y is the top of the text, not its baseline. drawText gets the ascent added, while drawStaticText
// already takes the top-left corner.
void TagZeichner::text(QPainter& p, const Schrift& s, int x, int y, const QString& t) const
{
    p.setFont(s.font);
    p.setPen(qfarbe(Farbe(s.farbe)));
    if (s.orientierung == 0) {
        if (s.id >= 0)
            p.drawStaticText(x, y, textEintrag(s, t).text);
        else
            p.drawText(x, y + s.fm.ascent(), t);
        return;
    }
    p.save();
    p.translate(x, y);
    // Only the sign of the orientation is read: -900 turns the text by 90 degrees, 900 by -90,
    // with (x, y) as the turning point.
    p.rotate(s.orientierung < 0 ? 90 : -90);
    p.drawText(0, s.fm.ascent(), t);
    p.restore();
}

// x is where the text ends, so the text occupies x - width up to x.
void TagZeichner::TextRechtsbuendig(QPainter& p, const Schrift& s, int x, int y, const QString& t) const
{
    text(p, s, x - breite(s, t), y, t);
}

void TagZeichner::FarbVerlaufPinseln(QPainter& p, TColor col, const QRect& rect, int k) const
{
    col = Farbe(col);
    const int h = rect.height();
    const int r0 = rotVon(col), g0 = gruenVon(col), b0 = blauVon(col);
    const TColor endFarbe = abgedunkelt(col, k);
    const int r1 = rotVon(endFarbe), g1 = gruenVon(endFarbe), b1 = blauVon(endFarbe);
    const int l = rect.x(), r = rechts(rect);
    // Line h would lie on the first line of the next row; rows are not always painted
    // top to bottom, so it is left out.
    for (int y = 0; y < h; ++y) {
        const QColor c(kanal(r0, r1, y, h), kanal(g0, g1, y, h), kanal(b0, b1, y, h));
        waagerecht(p, l, r, rect.y() + y, c);
    }
}

// Places one design element in rect. The anchor comes from the edge alignment (start, middle or
// end, plus the margin). The text alignment then shifts it by the width or height. Example: end
// alignment with I_randX 4 in a rect from 0 to 200, and end text alignment with width 30, gives x
// = 196 - 30 = 166. xoff is added after alignment. An invisible element draws nothing and returns
// an empty rect.
QRect TagZeichner::EinzelelementTexten(QPainter& p, const NDEinzelTagInfos& e, int orientation,
                                       const QString& t, int xoff, const QRect& rect,
                                       std::initializer_list<TColor> gruende) const
{
    if (!e.B_Sichtbar)
        return {};
    Schrift s = schrift(p, e.F_Font);
    s.orientierung = orientation;
    // A design's day texts are chosen for its own rows; the year overview puts them on the
    // main design's, which may be dark where the year design expects light ones.
    s.farbe = lesbareFarbe(Farbe(s.farbe), gruende);
    // Both width and height come from the font as unrotated, so for a turned text they swap below.
    const int w = breite(s, t);
    const int h = s.fm.height();
    const int l = rect.x(), r = rechts(rect), top = rect.y(), b = unten(rect);

    int x = e.I_Xrandausrichtung == Ausrichtung::Mitte  ? (l + r) / 2 + e.I_randX
            : e.I_Xrandausrichtung == Ausrichtung::Ende ? r - e.I_randX
                                                        : l + e.I_randX;
    if (e.I_TextAusrichtungX == Ausrichtung::Mitte)
        x -= w / 2;
    else if (e.I_TextAusrichtungX == Ausrichtung::Ende)
        x -= w;
    int y = e.I_Yrandausrichtung == Ausrichtung::Mitte  ? (top + b) / 2 + e.I_randY
            : e.I_Yrandausrichtung == Ausrichtung::Ende ? b - e.I_randY
                                                        : top + e.I_randY;
    if (e.I_TextAusrichtungY == Ausrichtung::Mitte)
        y -= h / 2;
    else if (e.I_TextAusrichtungY == Ausrichtung::Ende)
        y -= h;

    // The shadow is drawn first so that the text lies over it. It keeps the design's shadow colour
    // unchanged by lesbareFarbe.
    if (e.I_SchattenBreite > 0) {
        Schrift schatten = s;
        schatten.farbe = e.C_SchattenFarbe;
        text(p, schatten, x + e.I_SchattenBreite + xoff, y + e.I_SchattenBreite, t);
    }
    text(p, s, x + xoff, y, t);
    const QRect zeile = orientation != 0 ? QRect(x + xoff, y, h, w) : QRect(x + xoff, y, w, h);
    if (m_belegt)
        m_belegt->append(orientation != 0 ? zeile : tinte(s.fm, t, x + xoff, y));
    return zeile;
}

// Order of colours: the subscription colour wins; with the option off, the font colour; otherwise
// the fallback colours for categories 1 to 4, overridden by a non-zero configured category colour.
// Example: category 2 with no configured colour gives kKategorieErsatzfarben[1].
TColor TagZeichner::KategorieFarbeEintrag(const TTermin& t, TColor schriftfarbe) const
{
    if (t.abo)
        return Farbe(t.abo->farbe);
    if (!m_k.optionen.ModifyFontColor)
        return schriftfarbe;
    TColor farbe = schriftfarbe;
    if (t.k >= 1 && t.k <= 4)
        farbe = kKategorieErsatzfarben[t.k - 1];
    // A category without a colour of its own (0) keeps the colour it has so far.
    if (m_k.kategorien && m_k.kategorien->hatKategorie(t.k) && m_k.kategorien->farbe(t.k) != 0)
        farbe = m_k.kategorien->farbe(t.k);
    return Farbe(farbe);
}

// Same order as KategorieFarbeEintrag, but kSchwarz takes the place of the font colour, both as
// the starting colour and when the option is off.
TColor TagZeichner::KategorieFarbeBalken(const TTermin& t) const
{
    if (t.abo)
        return Farbe(t.abo->farbe);
    if (!m_k.optionen.ModifyFontColor)
        return Farbe(kSchwarz);
    TColor farbe = kSchwarz;
    if (t.k >= 1 && t.k <= 4)
        farbe = kKategorieErsatzfarben[t.k - 1];
    if (m_k.kategorien && m_k.kategorien->hatKategorie(t.k) && m_k.kategorien->farbe(t.k) != 0)
        farbe = m_k.kategorien->farbe(t.k);
    return Farbe(farbe);
}

// Paints one row. The order matters: hintergrund sets z.H and the text backgrounds that later
// steps read. tagesfarben and mond lower randversatz before the right-aligned texts use it.
// mehrtaegigeBalken returns the indent for normaleTermine. mehrMarke runs after every list has
// counted its hidden entries. The note symbol comes last because it reads the DisplayRects the
// earlier steps wrote.
void TagZeichner::CDrawItem(QPainter& p, const QRect& zeile, qint64 d, const ZeilenZustand& zustand)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);

    Zeile z;
    z.l = zeile.x();
    z.t = zeile.y();
    z.r = rechts(zeile);
    z.b = unten(zeile);
    z.d = d;
    z.datum = dateOfDay(d);
    z.tag = m_k.getTag(d);
    z.zustand = &zustand;
    // When the caller's selected-day pointer is empty, the day of the first painted row becomes
    // the selection.
    if (m_k.ausgewaehlterTag && !*m_k.ausgewaehlterTag)
        *m_k.ausgewaehlterTag = z.tag;

    if (zustand.monatsUeberschrift)
        monatsKopf(p, z);
    hintergrund(p, z);
    // Only a row with a holiday hint needs to know where its texts went.
    m_belegt = !z.H.isEmpty() && m_k.design->EinzelTagInfos.ETI_BerechneteFeiertage.I_NurAndeuten == 1
                   ? &z.belegt
                   : nullptr;
    // Resets m_belegt on every exit, so it never points at this row's local belegt list after the
    // call.
    const auto belegtEnde = qScopeGuard([this] { m_belegt = nullptr; });
    tagesfarben(p, z);

    const NDEinzelTagInfoListe& e = m_k.design->EinzelTagInfos;
    const bool montag = z.datum.dayOfWeek() == Qt::Monday;
    // Two-digit year, e.g. 2024 gives "24", drawn turned on Mondays only.
    if (m_k.optionen.ShowJahresZahlen && e.ETI_WochenNummerJahr.B_Sichtbar && montag)
        EinzelelementTexten(p, e.ETI_WochenNummerJahr, -900,
                            QStringLiteral("%1").arg(z.datum.year() % 100, 2, 10, QLatin1Char('0')),
                            z.randversatz, z.rect(), {z.textGrund[0], z.textGrund[1]});
    if (m_k.optionen.ShowKWNummern && e.ETI_WochenNummer.B_Sichtbar && montag)
        EinzelelementTexten(p, e.ETI_WochenNummer, 0, QString::number(z.datum.weekNumber()), z.randversatz,
                            z.rect(), {z.textGrund[0], z.textGrund[1]});
    mond(p, z);
    tagesElemente(p, z);

    jaehrlicheTermine(p, z);
    const int einzug = mehrtaegigeBalken(p, z);
    normaleTermine(p, z, einzug);
    feiertage(p, z);
    mehrMarke(p, z);
    // Exposes the count of unreadable entries of the row just painted to the code that calls
    // CDrawItem.
    m_verborgen = z.verborgen;

    if (z.tag->notizfileavailable)
        notizSymbolZeichnen(p, z);
    p.restore();
}

// The note symbol keeps a gap to the entries beside it: the selection box is drawn two
// pixels left of an entry, and the symbol must not touch it.
void TagZeichner::notizSymbolZeichnen(QPainter& p, const Zeile& z) const
{
    constexpr int kAbstand = 5;
    const QImage& bild = notizSymbol(m_k.optionen.Graustufenmodus);
    QRect ort(z.l + m_k.design->TagGenerell.I_NotizsymbolX, z.t + m_k.design->TagGenerell.I_NotizsymbolY,
              bild.width(), bild.height());
    for (const TerminPtr& t : z.tag->termine) {
        const QRect r = t->DisplayRect;
        if (r.left() < 0 || r.bottom() < ort.top() || r.top() > ort.bottom())
            continue;
        if (r.left() > ort.left() && r.left() - kAbstand <= ort.right())
            ort.moveRight(std::max(z.l + ort.width() - 1, r.left() - kAbstand - 1));
    }
    p.drawImage(ort.topLeft(), bild);
}

// Only on the first day of a month. The bar takes the top I_MonatsUeberschriftsBalkenHoehe pixels,
// and z.t is lowered so the rest of the row is drawn beneath it.
void TagZeichner::monatsKopf(QPainter& p, Zeile& z) const
{
    const NDEinzelTagInfoListe& e = m_k.design->EinzelTagInfos;
    if (z.datum.day() != 1 || !e.ETI_MonatsUeberschrift.B_Sichtbar)
        return;
    const int hoehe = m_k.design->TagGenerell.I_MonatsUeberschriftsBalkenHoehe;
    const QRect kopf = rechteck(z.l, z.t, z.r, z.t + hoehe);
    const TColor balken = Farbe(m_k.design->TagGenerell.C_MonatsUeberschriftsBalken);
    FarbVerlaufPinseln(p, balken, kopf, 16);
    EinzelelementTexten(p, e.ETI_MonatsUeberschrift, 0, monatsName(z.datum.month()), 0, kopf,
                        {balken, abgedunkelt(balken, 16)});
    EinzelelementTexten(p, e.ETI_MonatsUeberschriftJahreszahl, 0, QString::number(z.datum.year()), 0, kopf,
                        {balken, abgedunkelt(balken, 16)});
    z.t += hoehe;
}

void TagZeichner::hintergrund(QPainter& p, Zeile& z) const
{
    const int wochentag = z.datum.dayOfWeek();
    z.o = wochentag == Qt::Saturday ? Tagesart::Samstag
          : wochentag == Qt::Sunday ? Tagesart::Sonntag
                                    : Tagesart::Wochentag;
    z.H = z.tag->feiertagstext;
    // A '*' prefix gives the row Saturday colours. tagesElemente still uses the real weekday, so
    // only the background changes.
    if (z.H.startsWith(QLatin1Char('*'))) {
        z.H.remove(0, 1);
        z.o = Tagesart::Samstag;
    }
    // Checked after '*', so "*#Name" gets both flags and ends as Feiertag with the text "Name".
    if (z.H.startsWith(QLatin1Char('#'))) {
        z.H.remove(0, 1);
        z.feiertag = true;
        z.o = Tagesart::Feiertag;
    }

    const ZeilenZustand& s = *z.zustand;
    const NDTagGenerell& g = m_k.design->TagGenerell;
    // The palette slot depends on the kind of day and the month.
    z.B = Farbe((*m_k.palette)[static_cast<size_t>(hintergrundSlot(z.o, z.datum.month()))]);
    z.textGrund[0] = z.B;
    z.textGrund[1] = z.B;
    // With day sorting on, the background is a flat fill. Otherwise it is a gradient, except on a
    // selected row outside move mode, whose selection strip and fill below cover the row instead.
    if (m_k.optionen.TermineSortierenTag != 0) {
        p.fillRect(z.rect(), qfarbe(z.B));
    } else if (!s.ausgewaehlt || s.verschiebemodus) {
        FarbVerlaufPinseln(p, z.B, z.rect(), 16);
        z.textGrund[1] = abgedunkelt(z.B, 16);
    }

    const bool heute = z.d == m_k.heute;
    const bool markiert = s.ausgewaehlt && !s.verschiebemodus;
    // A 61-column vertical gradient at the left. For today alone it fades into a slightly darkened
    // background. For a selected row it fades from the background, or from the today colour, into
    // the selection colour.
    if (markiert || heute) {
        const TColor start = heute ? Farbe(g.C_HeutemarkierungHG) : z.B;
        TColor ende = Farbe(g.C_MarkierterTagHG);
        if (heute && !markiert)
            ende = abgedunkelt(z.B, 8);
        for (int i = 0; i <= kHeuteVerlaufBreite; ++i) {
            const QColor c(kanal(rotVon(start), rotVon(ende), i, kHeuteVerlaufBreite),
                           kanal(gruenVon(start), gruenVon(ende), i, kHeuteVerlaufBreite),
                           kanal(blauVon(start), blauVon(ende), i, kHeuteVerlaufBreite));
            senkrecht(p, z.l + i, z.t, z.b, c);
        }
        // Inside this block a selected row, also in move mode when it is today, gets the flat
        // selection colour right of the strip, and its texts are checked against it.
        if (s.ausgewaehlt) {
            p.fillRect(rechteck(z.l + kHeuteVerlaufBreite, z.t, z.r, z.b),
                       qfarbe(Farbe(g.C_MarkierterTagHG)));
            z.textGrund[0] = z.textGrund[1] = Farbe(g.C_MarkierterTagHG);
        }
    }
    // In move mode the target row's fill replaces any selection fill drawn above.
    if (s.verschiebemodus && s.zielzeile) {
        p.fillRect(rechteck(z.l + kHeuteVerlaufBreite, z.t, z.r, z.b), qfarbe(Farbe(kZielzeile)));
        z.textGrund[0] = z.textGrund[1] = Farbe(kZielzeile);
    }

    TColor trenn = z.datum.dayOfWeek() == Qt::Sunday ? kTrennlinieSonntag : kTrennlinie;
    if (markiert)
        trenn = kTrennlinieAusgewaehlt;
    // The separator takes the last pixel line of the row, so the content above it ends at z.b - 1.
    waagerecht(p, z.l, z.r, z.b - 1, qfarbe(Farbe(trenn)));

    // The frame appears only when an entry of the selected day is itself selected.
    if (s.ausgewaehlt && z.tag->selectedTermin >= 0) {
        // A 2-pixel frame just inside (Left + 1, Top, Right, Bottom).
        const QColor rahmen = qfarbe(Farbe(kRahmenTerminMarkiert));
        const int l = z.l + 1;
        p.fillRect(rechteck(l, z.t, z.r, z.t + 2), rahmen);
        p.fillRect(rechteck(l, z.b - 2, z.r, z.b), rahmen);
        p.fillRect(rechteck(l, z.t, l + 2, z.b), rahmen);
        p.fillRect(rechteck(z.r - 2, z.t, z.r, z.b), rahmen);
    }
}

// Colour stripes are stacked from the right edge. Each stripe keeps the lane it first got in
// TFtiefe, so on later days it stays in the same lane. Example: w 4 and g 2 put lane 0 at r - 4
// and lane 1 at r - 10. The day's TFtiefe first takes the deepest lane of its entries, so a new
// stripe goes one beyond it.
void TagZeichner::tagesfarben(QPainter& p, Zeile& z)
{
    const NDMehrtaegigeTermineInfos& m = m_k.design->TermineInfos.MTI_Tagesfarben;
    TTag& tag = *z.tag;
    for (const TerminPtr& t : tag.termine)
        tag.TFtiefe = std::max(tag.TFtiefe, t->TFtiefe);
    const int w = m.I_BalkenBreite;
    const int g = m.I_AbstandZumNaechsten;
    for (int i = 0; i < tag.termine.size(); ++i) {
        TTermin& t = *tag.termine[i];
        if (t.Typ != TerminTyp::Tagesfarbe || !m_k.sicht->showThisT(t))
            continue;
        if (t.TFtiefe == -1) {
            tag.TFtiefe += 1;
            t.TFtiefe = tag.TFtiefe;
        }
        const int x = z.r - w - t.TFtiefe * (g + w);
        const QRect balken = rechteck(x, z.t, x + w, z.b);
        const bool markiert =
            m_k.ausgewaehlterTag && m_k.ausgewaehlterTag->get() == &tag && tag.selectedTermin == i;
        p.fillRect(balken, qfarbe(Farbe(markiert ? kRot : t.TFcolor)));
        t.DisplayRect = QRect(QPoint(x, z.t), QPoint(x + w, z.b));
        // The turned label is drawn only in hint mode and only on the entry's first day.
        if (m.I_NurAndeuten == 1 && dayNumber(t.DatumZeit) == z.d) {
            Schrift s = schrift(p, m.F_Font);
            s.orientierung = 900;
            text(p, s, x, z.b - 1, t.Text);
        }
        // Example: lane 1 with w 4 reserves 8 px, so randversatz becomes at most -8. The gap g is
        // not counted.
        z.randversatz = std::min(z.randversatz, -w * (t.TFtiefe + 1));
    }
}

void TagZeichner::mond(QPainter& p, Zeile& z) const
{
    if (!m_k.design->EinzelTagInfos.ETI_Mond.B_Sichtbar)
        return;
    const int phase = z.tag->mondphase;
    // Phases 0 to 3 are drawn only when their option is on; any other value draws nothing and
    // reserves no space.
    if (phase < 0 || phase > 3 || !m_k.optionen.mondphasen[static_cast<size_t>(phase)])
        return;
    z.randversatz -= 15;
    const int x0 = z.r + z.randversatz;
    const int y0 = z.t + 1;
    // The 0.5 offsets put the antialiased 1-pixel outline on pixel centres. Phase 2 is a filled
    // dark disc, phase 0 a light one.
    const QRectF kreis(x0 + 0.5, y0 + 0.5, 12, 12);
    const QColor hell = qfarbe(Farbe(kMondHell));
    const QColor dunkel = qfarbe(Farbe(kSchwarz));

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(phase == 2 ? dunkel : hell);
    p.drawEllipse(kreis);
    if (phase == 1 || phase == 3) {
        // Last quarter: the right half is dark; first quarter: the left half.
        p.save();
        p.setClipRect(phase == 1 ? QRectF(x0 + 6, y0, 8, 14) : QRectF(x0, y0, 6.5, 14), Qt::IntersectClip);
        p.setBrush(dunkel);
        p.drawEllipse(kreis);
        p.restore();
        p.setRenderHint(QPainter::Antialiasing, false);
        // The dividing line is drawn without antialiasing so that it stays one sharp column at x0
        // + 6.
        senkrecht(p, x0 + 6, y0, y0 + 13, dunkel);
        p.setRenderHint(QPainter::Antialiasing, true);
    }
    p.setPen(QPen(qfarbe(Farbe(kMondUmriss)), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(kreis);
    p.restore();
}

// The element set is chosen as holiday, then Sunday, then Saturday, then weekday. A holiday here
// needs the '#' flag; a '*' row keeps its real weekday texts. The short weekday name is the first
// two letters of the long one.
void TagZeichner::tagesElemente(QPainter& p, Zeile& z) const
{
    const NDEinzelTagInfoListe& e = m_k.design->EinzelTagInfos;
    const int wochentag = z.datum.dayOfWeek();
    QString name = wochentagName(wochentag);
    if (!e.B_WochentagLangOderKurz)
        name = name.left(2);
    const NDEinzelTagInfos* zahl = &e.ETI_TageszahlMoFr;
    const NDEinzelTagInfos* tagName = &e.ETI_WochentagMoFr;
    if (z.feiertag) {
        zahl = &e.ETI_TageszahlFt;
        tagName = &e.ETI_WochentagFt;
    } else if (wochentag == Qt::Sunday) {
        zahl = &e.ETI_TageszahlSo;
        tagName = &e.ETI_WochentagSo;
    } else if (wochentag == Qt::Saturday) {
        zahl = &e.ETI_TageszahlSa;
        tagName = &e.ETI_WochentagSa;
    }
    const auto grund = {z.textGrund[0], z.textGrund[1]};
    EinzelelementTexten(p, *zahl, 0, QString::number(z.datum.day()), 0, z.rect(), grund);
    EinzelelementTexten(p, *tagName, 0, name, 0, z.rect(), grund);

    if (m_k.optionen.ShowMonatsnamen && e.ETI_Monatsname.B_Sichtbar)
        EinzelelementTexten(p, e.ETI_Monatsname, 0,
                            e.ETI_Monatsname.I_NurAndeuten == 1 ? monatsNameKurz(z.datum.month())
                                                                : monatsName(z.datum.month()),
                            0, z.rect(), grund);

    // The day-of-year number is drawn only while nothing but at most a 1-pixel offset has claimed
    // the right edge, so it never shares that edge with a stripe or the moon. It then reserves 17
    // px.
    if (m_k.optionen.ShowTagesnummern && e.ETI_TagImJahrNummer.B_Sichtbar && z.randversatz >= -1 &&
        e.ETI_TagImJahrNummer.I_NurAndeuten == 1) {
        EinzelelementTexten(p, e.ETI_TagImJahrNummer, 0, QString::number(z.datum.dayOfYear()), 0, z.rect(),
                            grund);
        z.randversatz -= 17;
    }
}

// True for the selected entry of the selected day, and for any entry the optional search callback
// reports as a hit.
bool TagZeichner::istAusgewaehlt(const Zeile& z, int index, const TTermin& t) const
{
    if (m_k.ausgewaehlterTag && m_k.ausgewaehlterTag->get() == z.tag.get() && z.tag->selectedTermin == index)
        return true;
    return z.zustand->istSuchtreffer && z.zustand->istSuchtreffer(t);
}

void TagZeichner::jaehrlicheTermine(QPainter& p, Zeile& z)
{
    if (!m_k.sicht->ShowJ)
        return;
    const NDTermineInfos& l = m_k.design->TermineInfos.TI_JaehrlicheTermine;
    const QList<TerminPtr>& termine = z.tag->termine;
    // Visible yearly entries are counted first because full mode stacks them in reverse. Example:
    // with c = 3 the entries get rows 2, 1, 0; in hint mode they get 0, 1, 2.
    int c = 0;
    for (const TerminPtr& t : termine) {
        if (t->Typ == TerminTyp::Jaehrlich && m_k.sicht->showThisT(*t))
            ++c;
    }
    int n = 0;
    for (int i = 0; i < termine.size(); ++i) {
        TTermin& t = *termine[i];
        if (t.Typ != TerminTyp::Jaehrlich || !m_k.sicht->showThisT(t))
            continue;
        const int reihe = l.I_NurAndeuten == 1 ? n : c - 1 - n;
        ++n;
        ListeEinzelelementTexten(p, l, istAusgewaehlt(z, i, t), t, 0, reihe, CalcAge(t.Text, z.datum.year()),
                                 z.rect(), z);
    }
}

// Lowest lane from 0 to 10 that no other visible multi-day entry uses on any day of this entry's
// span. Example: lanes 0 and 2 taken gives 1. Returns 11 when all are taken. It fetches each day
// of the span, so long entries cost one getTag per day.
int TagZeichner::freieEbene(const TTermin& termin) const
{
    constexpr int kEbenen = 11;
    bool belegt[kEbenen] = {};
    const qint64 von = dayNumber(termin.DatumZeit);
    const qint64 bis = dayNumber(termin.DatumZeitEnde);
    for (qint64 d = von; d <= bis; ++d) {
        const TagPtr tag = m_k.getTag(d);
        for (const TerminPtr& t : tag->termine) {
            if (t.get() != &termin && t->Typ == TerminTyp::Mehrtaegig && t->MTTiefe >= 0 &&
                t->MTTiefe < kEbenen && m_k.sicht->showThisT(*t))
                belegt[t->MTTiefe] = true;
        }
    }
    for (int ebene = 0; ebene < kEbenen; ++ebene) {
        if (!belegt[ebene])
            return ebene;
    }
    return kEbenen;
}

// Draws the multi-day bars in their lanes and returns the left indent for the normal entries: 8
// when bullets are on, plus (deepest lane + 1) * (w + a + 1). Example: w 6, a 2, deepest lane 1
// and bullets give 8 + 2 * 9 = 26. With ShowM off, only the bullet indent is returned.
int TagZeichner::mehrtaegigeBalken(QPainter& p, Zeile& z)
{
    const NDMehrtaegigeTermineInfos& m = m_k.design->TermineInfos.MTI_MehrtaegigeTermine;
    const int w = m.I_BalkenBreite;
    const int a = m.I_AbstandZumNaechsten;
    int einzug = 0;
    if (m_k.optionen.BulletforNormalT || m_k.optionen.BulletforSpecialT)
        einzug = 8;
    if (!m_k.sicht->ShowM)
        return einzug;

    TTag& tag = *z.tag;
    for (const TerminPtr& t : tag.termine)
        tag.MTTiefe = std::max(tag.MTTiefe, t->MTTiefe);

    const QColor silber = qfarbe(Farbe(kSilber));
    for (int i = 0; i < tag.termine.size(); ++i) {
        TTermin& t = *tag.termine[i];
        if (t.Typ != TerminTyp::Mehrtaegig || !m_k.sicht->showThisT(t))
            continue;
        // A lane is given once and kept in MTTiefe, so the bar stays in one column over all its
        // days.
        if (t.MTTiefe == -1) {
            t.MTTiefe = freieEbene(t);
            tag.MTTiefe = std::max(tag.MTTiefe, t.MTTiefe);
        }
        const int x = t.MTTiefe * (w + a) + z.l + m.I_randX;
        const QColor farbe = qfarbe(Farbe(get_D_MT_Color(t)));
        const bool markiert =
            m_k.ausgewaehlterTag && m_k.ausgewaehlterTag->get() == &tag && tag.selectedTermin == i;
        const QColor rand = markiert ? qfarbe(Farbe(kRot)) : silber;
        const QRect balken = rechteck(x, z.t, x + w, z.b);
        if (markiert)
            p.fillRect(balken, QBrush(farbe, Qt::DiagCrossPattern));
        else
            p.fillRect(balken, farbe);
        // The side lines start one pixel above the row so that they join the bar of the row above.
        // The top line is drawn only on the first day.
        senkrecht(p, x, z.t - 1, z.b, rand);
        senkrecht(p, x + w, z.t - 1, z.b, rand);
        const bool ersterTag = dayNumber(t.DatumZeit) == z.d;
        if (ersterTag)
            waagerecht(p, x, x + w, z.t - 1, rand);

        QColor unterkante = silber;
        // On the last day, the bottom line uses kSchwarz when the next day has a multi-day entry
        // in the same lane, which separates the two bars.
        if (dayNumber(t.DatumZeitEnde) == z.d) {
            const TagPtr morgen = m_k.getTag(z.d + 1);
            for (const TerminPtr& n : morgen->termine) {
                if (n->Typ == TerminTyp::Mehrtaegig && n->MTTiefe == t.MTTiefe) {
                    unterkante = qfarbe(Farbe(kSchwarz));
                    break;
                }
            }
        }
        waagerecht(p, x, x + w, z.b - 2, unterkante);
        t.DisplayRect = QRect(QPoint(x, z.t - 1), QPoint(x + w, z.b));

        Schrift s = schrift(p, m.F_Font);
        const int textbreite = breite(s, t.Text);
        s.orientierung = 900;
        if (ersterTag)
            t.MTdisplaytop = z.t + 3 + textbreite;
        if (m.I_NurAndeuten == 0) {
            // The turned label is taller than its bar is wide; the part beside the bar gets
            // the bar's colour, so the label reads against the bar alone, on every row.
            const int ueberstand = x - 1 + s.fm.height() - (x + w + 1);
            if (ueberstand > 0)
                p.fillRect(QRect(x + w + 1, t.MTdisplaytop - textbreite, ueberstand, textbreite), farbe);
            s.farbe =
                lesbareFarbe(KategorieFarbeBalken(t), {Farbe(get_D_MT_Color(t))}, kKleinschriftKontrast);
            text(p, s, x - 1, t.MTdisplaytop, t.Text);
        }
    }
    return einzug + (tag.MTTiefe + 1) * (w + a + 1);
}

void TagZeichner::normaleTermine(QPainter& p, Zeile& z, int einzug)
{
    const NDTermineInfos& normal = m_k.design->TermineInfos.TI_NormaleTermine;
    const NDTermineInfos& serie = m_k.design->TermineInfos.TI_Serientermine;
    const QList<TerminPtr>& termine = z.tag->termine;
    auto istKandidat = [this](const TTermin& t) {
        return (t.Typ == TerminTyp::Termin || t.Typ == TerminTyp::Serie || t.Typ == TerminTyp::Aufgabe) &&
               m_k.sicht->showThisT(t);
    };
    int n = 0;
    for (const TerminPtr& t : termine)
        n += istKandidat(*t) ? 1 : 0;

    // a is entries per column in Untereinander mode and the number of columns in Spalten mode.
    // Example with n = 10 and a = 3: Untereinander gives columns of 3, 3, 3, 1; Spalten gives 4,
    // 4, 2. The layout always comes from the normal-entry settings.
    const int a = normal.I_AnzahlZeilenBzwSpalten;
    int proSpalte = n;
    if (a > 1 && normal.I_HintereinanderOderUntereinander == Listenmodus::Untereinander)
        proSpalte = std::min(n, a);
    else if (a > 1 && normal.I_HintereinanderOderUntereinander == Listenmodus::Spalten)
        proSpalte = (n + a - 1) / a;

    int spalte = 0;
    int reihe = 0;
    QRect r = rechteck(z.l + einzug, z.t, z.r, z.b);
    for (int i = 0; i < termine.size(); ++i) {
        TTermin& t = *termine[i];
        if (!istKandidat(t))
            continue;
        ListeEinzelelementTexten(p, t.Typ == TerminTyp::Serie ? serie : normal, istAusgewaehlt(z, i, t), t,
                                 spalte, reihe, t.Text, r, z);
        ++reihe;
        if (a > 1 && reihe >= proSpalte) {
            ++spalte;
            reihe = 0;
            // Columns after the first use the whole row, without the indent for bars and bullets.
            r = z.rect();
        }
    }
}

// Example: 3 gives "+3"; zero or a negative count gives an empty string.
QString mehrMarkeText(int verborgen)
{
    return verborgen > 0 ? QStringLiteral("+%1").arg(verborgen) : QString();
}

void TagZeichner::mehrMarke(QPainter& p, const Zeile& z) const
{
    if (z.verborgen <= 0)
        return;
    // The weekday's font is the design's small one.
    Schrift s = schrift(p, m_k.design->EinzelTagInfos.ETI_WochentagMoFr.F_Font);
    s.farbe = lesbareFarbe(Farbe(s.farbe), {z.textGrund[0], z.textGrund[1]});
    const QString text = mehrMarkeText(z.verborgen);
    // Right-aligned 3 px inside the reserved right margin, with its bottom 2 px above the row's
    // bottom edge.
    TextRechtsbuendig(p, s, z.r + z.randversatz - 3, z.b - 2 - s.fm.height(), text);
}

// In a narrow cell (the year overview, large text in a small window) the hint is shortened,
// or left out, rather than drawn over the texts already in the row.
void TagZeichner::feiertagAndeuten(QPainter& p, const Zeile& z) const
{
    const QString voll = feiertagKurztext(z.H);
    if (voll.isEmpty())
        return;
    Schrift kurz = leinwandSchrift(p);
    kurz.farbe = kFeiertagKurz;
    const int rechtsX = z.r + z.randversatz - 4;
    const int oben = z.t - 1;
    const QRect band = tinte(kurz.fm, voll, rechtsX - kurz.fm.horizontalAdvance(voll), oben);
    int links = z.l;
    for (const QRect& r : z.belegt) {
        if (r.top() <= band.bottom() && r.bottom() >= band.top() && r.left() < rechtsX)
            links = std::max(links, r.right() + 3);
    }
    const QString text = feiertagKurztext(z.H, kurz.fm, rechtsX - links);
    if (!text.isEmpty())
        TextRechtsbuendig(p, kurz, rechtsX, oben, text);
}

// In full mode the holiday text is drawn against a zero-height rect at the top, so every Y
// alignment falls on z.t. In hint mode it goes through feiertagAndeuten. Any other I_NurAndeuten
// value draws neither it nor the holiday entries.
void TagZeichner::feiertage(QPainter& p, Zeile& z) const
{
    const NDEinzelTagInfos& e = m_k.design->EinzelTagInfos.ETI_BerechneteFeiertage;
    if (!z.H.isEmpty()) {
        if (e.I_NurAndeuten == 0) {
            EinzelelementTexten(p, e, 0, z.H, z.randversatz, rechteck(z.l, z.t, z.r, z.t),
                                {z.textGrund[0], z.textGrund[1]});
        } else if (e.I_NurAndeuten == 1) {
            feiertagAndeuten(p, z);
        }
    }
    if (e.I_NurAndeuten != 0)
        return;

    TTag& tag = *z.tag;
    int breite = 0;
    for (int i = 0; i < tag.termine.size(); ++i) {
        TTermin& t = *tag.termine[i];
        if (t.Typ != TerminTyp::Feiertag || !m_k.sicht->showThisT(t))
            continue;
        // Bold and italic are cleared and an underline marks the selection. Since the font no
        // longer matches its cache entry, the id is set to -1 to bypass m_texte.
        Schrift s = schrift(p, e.F_Font);
        s.font.setBold(false);
        s.font.setItalic(false);
        s.font.setUnderline(istAusgewaehlt(z, i, t));
        s.fm = QFontMetrics(s.font);
        s.id = -1;
        const QFontMetrics& fm = s.fm;
        // Holiday entries run right to left, each 10 px left of the one before. They sit one pixel
        // above the top, or 14 px lower when the holiday text takes the top line.
        const int x = z.r + z.randversatz + 1 - breite;
        const int y = z.H.isEmpty() ? z.t - 1 : z.t + 14;
        TextRechtsbuendig(p, s, x, y, t.Text);
        const int w = fm.horizontalAdvance(t.Text);
        t.DisplayRect = QRect(QPoint(x - w, y), QPoint(x, y + fm.height()));
        breite += w + 10;
    }
}

// Places one list entry. Its anchor is computed as in EinzelelementTexten and then offset by row
// and column. In Nebeneinander mode, rows step horizontally and columns vertically; otherwise the
// other way round. With middle alignment, rows do not step at all. Example: Untereinander, Y start
// alignment, spacing 16, row 2, column 1 and column spacing 120 give an offset of 32 down and 120
// right.
void TagZeichner::ListeEinzelelementTexten(QPainter& p, const NDTermineInfos& l, bool ausgewaehlt, TTermin& t,
                                           int spalte, int reihe, const QString& text, const QRect& r,
                                           Zeile& z)
{
    if (!l.B_Sichtbar)
        return;
    const ZeilenZustand& zustand = *z.zustand;
    const QString s = eintragsText(t, text, m_k.optionen.syncKontoGesetzt, l.I_NurAndeuten == 1);

    const TFont2& f = ausgewaehlt ? l.F_FontMarkiert : l.F_Font;
    Schrift schriftart = schrift(p, f);
    const QFontMetrics fm = schriftart.fm;
    // The checkbox width is reserved only for checkable entries that are not in hint mode and are
    // not series entries; w then includes it.
    const int c = (t.checkable && l.I_NurAndeuten == 0 && t.Typ != TerminTyp::Serie) ? kKastenBreite : 0;
    const int w = breite(schriftart, s) + c;
    const int h = fm.height();

    const int links = r.x(), rechtsR = rechts(r), oben = r.y(), untenR = unten(r);
    int a = l.I_Xrandausrichtung == Ausrichtung::Mitte  ? (links + rechtsR) / 2 + l.I_randX
            : l.I_Xrandausrichtung == Ausrichtung::Ende ? rechtsR - l.I_randX
                                                        : links + l.I_randX;
    if (l.I_TextAusrichtungX == Ausrichtung::Mitte)
        a -= w / 2;
    else if (l.I_TextAusrichtungX == Ausrichtung::Ende)
        a -= w;
    int b = l.I_Yrandausrichtung == Ausrichtung::Mitte  ? (oben + untenR) / 2 + l.I_randY
            : l.I_Yrandausrichtung == Ausrichtung::Ende ? untenR - l.I_randY
                                                        : oben + l.I_randY;
    if (l.I_TextAusrichtungY == Ausrichtung::Mitte)
        b -= h / 2;
    else if (l.I_TextAusrichtungY == Ausrichtung::Ende)
        b -= h;

    int q = 0;
    int rv = 0;
    if (l.I_HintereinanderOderUntereinander == Listenmodus::Nebeneinander) {
        if (l.I_TextAusrichtungX == Ausrichtung::Anfang)
            q = reihe * l.I_AbstandZumNaechsten;
        else if (l.I_TextAusrichtungX == Ausrichtung::Ende)
            q = -reihe * l.I_AbstandZumNaechsten;
        rv = spalte * l.I_AbstandZumNaechstenSpalteZeile;
    } else {
        if (l.I_TextAusrichtungY == Ausrichtung::Anfang)
            rv = reihe * l.I_AbstandZumNaechsten;
        else if (l.I_TextAusrichtungY == Ausrichtung::Ende)
            rv = -reihe * l.I_AbstandZumNaechsten;
        q = spalte * l.I_AbstandZumNaechstenSpalteZeile;
    }
    const int x = a + q;
    const int y = b + rv;
    // Less than half of its height inside the row, or right of it: nobody can read it there.
    const int mitte = y + h / 2;
    // Such entries are still drawn but counted for the "+n" mark. Example: a row from 100 to 140
    // with h 14: y 130 gives a middle of 137, inside; y 134 gives 141, hidden.
    if (mitte < z.t || mitte >= z.b || x >= z.r)
        ++z.verborgen;

    // The selection box is left out while the search window is open.
    const bool mitBox = ausgewaehlt && !zustand.suchfensterOffen;
    if (mitBox) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(qfarbe(Farbe(kAuswahlBox)));
        p.setPen(qfarbe(Farbe(kAuswahlBoxRand)));
        const int boxHoehe = fm.height(); // height of "Tg"
        // The box reaches 2 px past the text on each side, and the 0.5 offsets put its antialiased
        // border on pixel centres.
        p.drawRoundedRect(QRectF(x - 2 + 0.5, y + 0.5, w + 4 - 1, boxHoehe - 1), 4, 4);
        p.restore();
    }

    if (c > 0) {
        p.setPen(QPen(qfarbe(Farbe(kKastenRand)), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rechteck(x, y + 3, x + 10, y + 13));
        if (t.checked) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(qfarbe(Farbe(kHaken)), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPoint haken[3] = {QPoint(x + 2, y + 10), QPoint(x + 5, y + 13), QPoint(x + 9, y + 4)};
            p.drawPolyline(haken, 3);
            p.restore();
        }
    }

    // Done entries stay gray and struck through whatever colour the category or the
    // shadow step chose before, so the option holds for every design.
    const bool erledigt = t.checked;
    auto erledigtAnwenden = [&](Schrift& sa) {
        if (!erledigt)
            return;
        if (m_k.optionen.ErledigteTermineGrau)
            sa.farbe = kGrau;
        if (m_k.optionen.ErledigteTermineDurchstreichen && !sa.font.strikeOut()) {
            sa.font.setStrikeOut(true);
            // Ids from schrift are even, so setting the low bit gives the struck-out variant its
            // own m_texte entry.
            if (sa.id >= 0)
                sa.id |= 1;
        }
    };

    if (l.I_SchattenBreite > 0) {
        Schrift schatten = schriftart;
        schatten.farbe = l.C_SchattenFarbe;
        erledigtAnwenden(schatten);
        this->text(p, schatten, x + l.I_SchattenBreite + c, y + l.I_SchattenBreite, s);
    }
    schriftart.farbe = KategorieFarbeEintrag(t, f.color);
    erledigtAnwenden(schriftart);
    // Category colours are chosen for one kind of row; on this design's rows (or on the
    // selection box) they are made light or dark enough to be read.
    schriftart.farbe = mitBox ? lesbareFarbe(Farbe(schriftart.farbe), {Farbe(kAuswahlBox)})
                              : lesbareFarbe(Farbe(schriftart.farbe), {z.textGrund[0], z.textGrund[1]});
    this->text(p, schriftart, x + c, y, s);
    if (m_belegt) {
        // The ink and the checkbox are recorded so that the holiday hint keeps clear of them.
        m_belegt->append(tinte(fm, s, x + c, y));
        if (c > 0)
            m_belegt->append(rechteck(x, y + 3, x + 10, y + 13));
    }

    if (!t.Links.isEmpty())
        p.drawImage(x + c + w + 3, y + 2, linkSymbol(m_k.optionen.Graustufenmodus));

    // The hit area grows by 20 px for a checkable entry and by 17 px for a link, although w
    // already includes the checkbox. Example: w 80, checkable and linked, gives a right edge at x
    // + 117.
    int rechtsRand = x + w;
    if (t.checkable)
        rechtsRand += 20;
    if (!t.Links.isEmpty())
        rechtsRand += 17;
    t.DisplayRect = QRect(QPoint(x, y), QPoint(rechtsRand, y + h));
}

ZeichenOptionen ZeichenOptionen::aus(const Einstellungen& e)
{
    ZeichenOptionen o;
    o.ShowKWNummern = e.ShowKWNummern;
    o.ShowJahresZahlen = e.ShowJahresZahlen;
    o.ShowMonatsnamen = e.ShowMonatsnamen;
    o.ShowTagesnummern = e.ShowTagesnummern;
    o.ModifyFontColor = e.ModifyFontColor;
    o.ErledigteTermineGrau = e.ErledigteTermineGrau;
    o.ErledigteTermineDurchstreichen = e.ErledigteTermineDurchstreichen;
    o.BulletforNormalT = e.BulletforNormalT;
    o.BulletforSpecialT = e.BulletforSpecialT;
    o.TermineSortierenTag = e.TermineSortierenTag;
    // A non-empty server URL counts as a sync account, which makes eintragsText mark entries with
    // Rev 0.
    o.syncKontoGesetzt = !e.ServerURL.isEmpty();
    return o;
}

} // namespace tirsanel
