/*
 * Builds one day list over a real Kalender, design set, category and visibility objects, all kept
 * as public members so tests can change them directly. add appends entries to the calendar's entry
 * list and rebuilds the calendar, while tests refresh the list themselves. malen paints the
 * visible rows so that flaeche and mitte can read hit rectangles and turn them into click points.
 * signalProtokoll turns the list's command signals into text lines for comparison.
 */
#pragma once

// A small calendar for driving the day list: a fixed design with 40-pixel rows, the clock
// standing on Wednesday 14.05.2025 10:00, and entries added straight to the entry list.

#include "calendar/Kalender.h"
#include "calendar/Kategorien.h"
#include "calendar/Sichtbarkeit.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "ui/main/DayList.h"
#include "ui/main/MoveHint.h"
#include "view/DesignVerwaltung.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace tirsanel::test {

inline const QDate kHeute(2025, 5, 14);

// Members are public on purpose; tests read and change the calendar, visibility and clock
// directly.
class DayListFixture
{
public:
    // With I_HoehenBerechnung set to 0 in the constructor, this is the height given to every row
    // through I_Standardhoehe.
    static constexpr int kZeile = 40;

    // The year design is copied from the main design after editing, so both views use the same
    // settings. The shown range starts at the given day with halbbreite and no Verschiebung. The
    // list is created only after the design and range are set, and is shown at 600x400 before
    // BitBtn2Click is called.
    explicit DayListFixture(int halbbreite = 30, const QDate& heute = kHeute)
        : uhr(QDateTime(heute, QTime(10, 0)))
    {
        GesamtDesign& d = designs.hauptDesign();
        d.TagGenerell.I_HoehenBerechnung = 0;
        d.TagGenerell.I_Standardhoehe = kZeile;
        d.TagGenerell.I_NotizsymbolX = 300;
        d.TagGenerell.I_NotizsymbolY = 2;
        d.EinzelTagInfos.ETI_MonatsUeberschrift.B_Sichtbar = false;
        designs.jahresDesign() = d;
        designs.hintergrundpaletteAktualisieren();
        ShownRange& b = kalender.tage().bereich();
        b.Startdatum = toDateValue(heute);
        b.Halbbreite = halbbreite;
        b.Verschiebung = 0;
        liste = std::make_unique<DayList>(kalender, designs, kategorien, sicht);
        liste->resize(600, 400);
        liste->show();
        liste->BitBtn2Click();
    }

    // The end is set to the start, so each entry covers one day. CneuFuellen rebuilds the
    // calendar's days, but the list itself is not refreshed; tests call CneuFuellenClick after
    // adding.
    TerminPtr add(const QDate& tag, const QString& text, bool checkable = false, int k = 0)
    {
        auto t = std::make_shared<TTermin>();
        t->Typ = TerminTyp::Termin;
        t->DatumZeit = toDateValue(tag);
        t->DatumZeitEnde = t->DatumZeit;
        t->Text = text;
        t->checkable = checkable;
        t->k = k;
        kalender.termine().append(t);
        kalender.CneuFuellen();
        return t;
    }

    // The integer day value that rowOfDay and flaechen take.
    qint64 nr(const QDate& d) const { return static_cast<qint64>(toDateValue(d)); }
    int zeile(const QDate& d) const { return liste->rowOfDay(nr(d)); }

    // Paints the visible rows, as the screen would, so the hit areas are known.
    void malen()
    {
        QImage bild(liste->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&bild);
        liste->zeilenMalen(p, bild.rect());
    }

    // Hit areas exist only after a paint, so this paints first. It returns an empty rectangle when
    // the day has no area with that index, for example for a hidden entry.
    QRect flaeche(const QDate& tag, int index)
    {
        malen();
        for (const EintragsFlaeche& f : liste->flaechen(nr(tag))) {
            if (f.index == index)
                return f.rect;
        }
        return {};
    }
    // A point inside the entry away from its check and link zones.
    QPoint mitte(const QDate& tag, int index)
    {
        const QRect r = flaeche(tag, index);
        // For a rectangle 100 wide at left 10, x = 10 + max(13, 50) = 60. Rectangles 26 wide or
        // narrower use their centre.
        const int x = r.width() > 26 ? r.left() + std::max(13, r.width() / 2) : r.center().x();
        return QPoint(x, r.top() + r.height() / 2);
    }

    // Returns -2 when there is no current day, which keeps it apart from -1, meaning a day with no
    // selected entry.
    int sel() const { return liste->aktuellerTag() ? liste->aktuellerTag()->selectedTermin : -2; }
    QWidget* vp() const { return liste->viewport(); }

    // Members are built in declaration order, so dir exists before kalender takes its path and the
    // clock and dialogs exist before the list. Destruction runs in reverse, so the list goes
    // first.
    QTemporaryDir dir;
    ScopedManualClock uhr;
    ScopedHeadlessDialogs dialoge;
    Kalender kalender{dir.path() + QLatin1Char('/'), nullptr};
    DesignVerwaltung designs;
    Kategorien kategorien;
    Sichtbarkeit sicht;
    std::unique_ptr<DayList> liste;
};

// Every command signal of the list as one line of text, in the order they came.
inline QStringList* signalProtokoll(DayList& l, QObject* kontext)
{
    // The list lives on the heap and is deleted when kontext is destroyed. Every connection uses
    // kontext as its context, so no lambda outlives the log, and the caller must not delete it.
    auto* log = new QStringList;
    QObject::connect(kontext, &QObject::destroyed, [log] { delete log; });
    const auto d = [](const QDate& t) { return t.toString(QStringLiteral("dd.MM.yyyy")); };
    QObject::connect(&l, &DayList::neuerTermin, kontext,
                     [=](const QDate& t) { log->append("neuerTermin " + d(t)); });
    QObject::connect(&l, &DayList::terminAendern, kontext, [=](const TerminPtr& x, const QDate& t) {
        log->append("terminAendern " + x->Text + " " + d(t));
    });
    QObject::connect(&l, &DayList::terminLoeschen, kontext, [=](const TerminPtr& x, const QDate& t) {
        log->append("terminLoeschen " + x->Text + " " + d(t));
    });
    QObject::connect(&l, &DayList::terminVerschieben, kontext,
                     [=](const TerminPtr& x, const QDate& a, const QDate& b) {
                         log->append("terminVerschieben " + x->Text + " " + d(a) + " " + d(b));
                     });
    QObject::connect(&l, &DayList::terminAbgehakt, kontext,
                     [=](const TerminPtr& x) { log->append("terminAbgehakt " + x->Text); });
    QObject::connect(&l, &DayList::duplikatAnlegen, kontext,
                     [=](const QDate& t) { log->append("duplikatAnlegen " + d(t)); });
    QObject::connect(&l, &DayList::notizOeffnen, kontext,
                     [=](const QDate& t) { log->append("notizOeffnen " + d(t)); });
    QObject::connect(&l, &DayList::terminKontextMenue, kontext, [=](const TerminPtr& x, const QPoint&) {
        log->append("terminKontextMenue " + x->Text);
    });
    QObject::connect(&l, &DayList::tagesKontextMenue, kontext,
                     [=](const QPoint&) { log->append(QStringLiteral("tagesKontextMenue")); });
    QObject::connect(&l, &DayList::jahresuebersichtOeffnen, kontext,
                     [=] { log->append(QStringLiteral("jahresuebersichtOeffnen")); });
    return log;
}

} // namespace tirsanel::test
