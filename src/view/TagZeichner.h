#pragma once

#include "model/TTag.h"
#include "view/DesignVerwaltung.h"
#include "view/GesamtDesign.h"
#include "view/ZeilenHoehe.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPair>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QVarLengthArray>
#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

class QPainter;

namespace tirsanel {

class Kategorien;
class Sichtbarkeit;
struct Einstellungen;

// The stored display options that change how rows are drawn.
struct ZeichenOptionen
{
    bool ShowKWNummern = true;     // "Kalenderwochen anzeigen"
    bool ShowJahresZahlen = true;  // "Jahreszahlen anzeigen"
    bool ShowMonatsnamen = false;  // "Monatsnamen anzeigen"
    bool ShowTagesnummern = false; // "Tagesnummer anzeigen"
    bool ModifyFontColor = true;   // "ggf. Schriftfarbe anpassen"
    bool ErledigteTermineGrau = false;
    bool ErledigteTermineDurchstreichen = false;
    bool BulletforNormalT = false;
    bool BulletforSpecialT = false;
    int TermineSortierenTag = 0; // not 0: flat row background instead of the gradient
    // A sync account is set: entries not yet synchronised (Rev 0) get the mark "²".
    bool syncKontoGesetzt = false;
    // Moon phases to show: full moon, last quarter, new moon, first quarter.
    std::array<bool, 4> mondphasen{};
    // Gray output (printing): every colour is drawn as its gray.
    bool Graustufenmodus = false;

    // The options as the settings window stores them; moon phases and gray output are
    // the caller's.
    static ZeichenOptionen aus(const Einstellungen& e);
};

// What the caller knows about the row being painted.
struct ZeilenZustand
{
    bool ausgewaehlt = false;       // the row is selected in its list
    bool verschiebemodus = false;   // entries are being moved
    bool zielzeile = false;         // ... and this row is the drop target
    bool monatsUeberschrift = true; // draw the month header bar (main list only)
    bool suchfensterOffen = false;  // no selection box while the search window is open
    // Search result list: further entries drawn as selected (the search hits).
    std::function<bool(const TTermin&)> istSuchtreffer;
};

// Everything row drawing reads besides the row itself. The pointers must stay valid
// while the painter is used.
struct ZeichenKontext
{
    const GesamtDesign* design = nullptr;        // main or year-overview design
    const Hintergrundpalette* palette = nullptr; // always the main design's palette
    const Kategorien* kategorien = nullptr;
    const Sichtbarkeit* sicht = nullptr;
    TagQuelle getTag; // the day cache
    qint64 heute = 0; // today's day number
    // The selected day of the list; set to the first painted day when empty.
    // Entries are drawn as selected only on this very record.
    TagPtr* ausgewaehlterTag = nullptr;
    ZeichenOptionen optionen;
};

// Text of an entry in a list: "hh:nn " before timed entries, "²" behind entries not
// yet synchronised while a sync account is set; only "●" when the list just hints.
QString eintragsText(const TTermin& t, const QString& text, bool syncKontoGesetzt, bool nurAndeuten);

// The holiday text of the hint mode: its first 8 characters and "…"; empty (not
// drawn) for texts of 8 characters or fewer.
QString feiertagKurztext(const QString& text);
// The same within `platz` pixels of `fm`: shortened further where the 8 characters do not
// fit, and empty where fewer than three of them would be left.
QString feiertagKurztext(const QString& text, const QFontMetrics& fm, int platz);

// The mark at the bottom right of a row whose entries do not all fit: "+3" for three
// entries outside it; empty when all fit.
QString mehrMarkeText(int verborgen);

// Draws day rows onto any QPainter (list, picture, printer). Drawing assigns the
// stacking levels of bars (TFtiefe, MTTiefe), MTdisplaytop and DisplayRect of
// entries, which hit-testing relies on; DisplayRect holds left, top, right, bottom
// as QRect(QPoint(left, top), QPoint(right, bottom)).
class TagZeichner
{
public:
    explicit TagZeichner(ZeichenKontext kontext);

    ZeichenKontext& kontext() { return m_k; }
    const ZeichenKontext& kontext() const { return m_k; }

    // Paints the row of day number `tag` into `zeile`.
    void CDrawItem(QPainter& p, const QRect& zeile, qint64 tag, const ZeilenZustand& zustand);
    // Entries of the row painted last that lie outside it (its "+N" mark).
    int verborgeneEintraege() const { return m_verborgen; }

    TColor Farbe(TColor c) const;

    // Vertical gradient over the lines of rect, from col towards col darkened by k
    // (each channel stops at 0), reaching it on the line just below the rectangle.
    void FarbVerlaufPinseln(QPainter& p, TColor col, const QRect& rect, int k) const;

    // One single text element; orientation -900 turns the text 90° clockwise.
    // Its colour is made to stand out from `gruende`, the backgrounds it is drawn on.
    // Returns where the text went; empty when the element is hidden.
    QRect EinzelelementTexten(QPainter& p, const NDEinzelTagInfos& e, int orientation, const QString& text,
                              int xoff, const QRect& rect, std::initializer_list<TColor> gruende = {}) const;

    // Category font colour of an entry's text (entry form) or of a bar label.
    TColor KategorieFarbeEintrag(const TTermin& t, TColor schriftfarbe) const;
    TColor KategorieFarbeBalken(const TTermin& t) const;

private:
    struct Schrift
    {
        QFont font;
        QFontMetrics fm{QFont()};
        TColor farbe = 0;
        int orientierung = 0; // tenths of a degree, counter-clockwise
        int id = -1;          // key of the text layout cache; -1: not cached
    };
    struct TextEintrag
    {
        QStaticText text;
        int breite = 0;
    };
    struct Zeile;
    struct GecachteSchrift
    {
        TFont2 f;
        int dpi;
        QFont font;
        QFontMetrics fm;
    };

    Schrift schrift(const QPainter& p, const TFont2& f) const;
    static Schrift leinwandSchrift(const QPainter& p);
    const TextEintrag& textEintrag(const Schrift& s, const QString& t) const;
    int breite(const Schrift& s, const QString& t) const;
    void text(QPainter& p, const Schrift& s, int x, int y, const QString& t) const;
    void TextRechtsbuendig(QPainter& p, const Schrift& s, int x, int y, const QString& t) const;

    void monatsKopf(QPainter& p, Zeile& z) const;
    void notizSymbolZeichnen(QPainter& p, const Zeile& z) const;
    void hintergrund(QPainter& p, Zeile& z) const;
    void tagesfarben(QPainter& p, Zeile& z);
    void mond(QPainter& p, Zeile& z) const;
    void tagesElemente(QPainter& p, Zeile& z) const;
    void jaehrlicheTermine(QPainter& p, Zeile& z);
    int mehrtaegigeBalken(QPainter& p, Zeile& z);
    void normaleTermine(QPainter& p, Zeile& z, int einzug);
    void feiertagAndeuten(QPainter& p, const Zeile& z) const;
    void feiertage(QPainter& p, Zeile& z) const;
    void mehrMarke(QPainter& p, const Zeile& z) const;

    int freieEbene(const TTermin& t) const;

    // While a row with a holiday hint is painted: where its texts went (see Zeile::belegt).
    QVarLengthArray<QRect, 8>* m_belegt = nullptr;
    bool istAusgewaehlt(const Zeile& z, int index, const TTermin& t) const;
    void ListeEinzelelementTexten(QPainter& p, const NDTermineInfos& l, bool ausgewaehlt, TTermin& t,
                                  int spalte, int reihe, const QString& text, const QRect& r, Zeile& z);

    ZeichenKontext m_k;
    int m_verborgen = 0;
    // Resolving a font and its metrics costs more than drawing a line of text;
    // a design has a few dozen fonts, so they are kept.
    mutable std::vector<GecachteSchrift> m_schriften;
    // Laid-out texts by font and text: rows are repainted far more often than they change.
    mutable QHash<QPair<int, QString>, TextEintrag> m_texte;
};

} // namespace tirsanel
