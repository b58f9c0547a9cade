/*
 * A modal search dialog. The header collects a text and the kinds of entries to search,
 * SuchKnopfClick runs suchen over the calendar and stores the hits in m_treffer, and the list
 * shows one item per hit, whose row is also its index into m_treffer. The list's delegate calls
 * back into zeilenHoehe and zeileZeichnen, which draw each hit day with the calendar's own
 * TagZeichner. Choosing a row stores it in m_gewaehlt, emits trefferGewaehlt and accepts the
 * dialog. The option boxes are saved and restored under the window's settings section.
 */
#include "SearchWindow.h"

#include "calendar/Kalender.h"
#include "calendar/MarkierteTageText.h"
#include "platform/Clock.h"
#include "storage/SettingsStore.h"
#include "ui/common/TextGroesse.h"
#include "view/DesignVerwaltung.h"
#include "view/ZeilenHoehe.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace tirsanel {

namespace {

const QColor kFensterFarbe(206, 231, 255);
const QColor kAuswahl(250, 255, 155);
constexpr int kKopfHoehe = 145;

// Builds the drawing context from the calendar's design, palette, categories and visibility.
// getTag captures the calendar by reference, so the window must not outlive it. The selected day
// points at an empty day that is never in the list.
ZeichenKontext suchKontext(Kalender& kalender, DesignVerwaltung& designs, TagPtr* keinTag)
{
    ZeichenKontext k;
    k.design = &designs.hauptDesign();
    k.palette = &designs.hintergrundpalette();
    k.kategorien = &kalender.kategorien();
    k.sicht = &kalender.sichtbarkeit();
    k.getTag = [&kalender](qint64 d) { return kalender.tage().GetTag(static_cast<DateValue>(d)); };
    k.ausgewaehlterTag = keinTag;
    return k;
}

// Scales a 12-point caption with the user's text size.
QLabel* grosseBeschriftung(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSizeF(textgroesse::skaliert(12.0));
    l->setFont(f);
    return l;
}

// Option boxes start checked; einstellungenLaden later sets their saved state.
QCheckBox* schalter(const QString& name, const QString& text, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setChecked(true);
    return c;
}

bool istEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// --- delegate --------------------------------------------------------------------------

SearchResultDelegate::SearchResultDelegate(SearchWindow* fenster)
    : QStyledItemDelegate(fenster), m_fenster(fenster)
{
}

void SearchResultDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    p->save();
    // The window draws the whole row itself. save and restore keep its pen, font and clip out of
    // the view's painter.
    m_fenster->zeileZeichnen(*p, option.rect, index.row(), option.state & QStyle::State_Selected);
    p->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // No width of its own: the row takes the list's width, whatever the scroll bar leaves.
    Q_UNUSED(option)
    return QSize(1, m_fenster->zeilenHoehe(index.row()));
}

// --- window ------------------------------------------------------------------------------

SearchWindow::SearchWindow(Kalender& kalender, DesignVerwaltung& designs, QWidget* parent)
    : QDialog(parent), m_kalender(kalender), m_designs(designs),
      m_zeichner(suchKontext(kalender, designs, &m_keinTag)), m_keinTag(std::make_shared<TTag>())
{
    setObjectName(Fenster);
    setWindowTitle(Titel);
    resize(textgroesse::skaliert(QSize(735, 500)));
    // Room for the search options and a few lines of results.
    setMinimumSize(textgroesse::skaliert(QSize(560, 360)));
    // Every size and font goes through textgroesse::skaliert, so the dialog grows with the chosen
    // text size.
    QFont schrift(QStringLiteral("Tahoma"));
    schrift.setPointSizeF(textgroesse::skaliert(8.0));
    setFont(schrift);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFensterFarbe);
    setPalette(pal);

    auto* haupt = new QVBoxLayout(this);
    auto* kopf = new QWidget(this);
    // The header gets a fixed height, so the result list below takes all the extra room.
    kopf->setFixedHeight(kKopfHoehe);
    auto* g = new QGridLayout(kopf);
    // Six rows share the fixed height; the large captions need their full line height.
    g->setVerticalSpacing(2);
    g->addWidget(grosseBeschriftung(QStringLiteral("Suchen nach..."), kopf), 0, 0, 1, 4);
    m_suchText = new QLineEdit(kopf);
    m_suchText->setObjectName(QStringLiteral("SuchText"));
    g->addWidget(m_suchText, 1, 0, 1, 4);
    m_sUppercase = new QCheckBox(QStringLiteral("&Groß/Kleinschreibung beachten"), kopf);
    m_sUppercase->setObjectName(QStringLiteral("SUppercase"));
    g->addWidget(m_sUppercase, 2, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Suchen in"), kopf), 3, 0);
    m_st = tirsanel::schalter(QStringLiteral("ST"), QStringLiteral("&Termine"), kopf);
    m_smt = tirsanel::schalter(QStringLiteral("SMT"), QStringLiteral("&Mehrtägige Termine"), kopf);
    m_sjt = tirsanel::schalter(QStringLiteral("SJT"), QStringLiteral("&Jährliche Termine"), kopf);
    m_sst = tirsanel::schalter(QStringLiteral("SST"), QStringLiteral("&Serientermine"), kopf);
    m_sft = tirsanel::schalter(QStringLiteral("SFT"), QStringLiteral("&Feiertage"), kopf);
    m_stn = tirsanel::schalter(QStringLiteral("STN"), QStringLiteral("Tages&notizen"), kopf);
    g->addWidget(m_st, 3, 1);
    g->addWidget(m_smt, 3, 2);
    g->addWidget(m_sjt, 3, 3);
    g->addWidget(m_sst, 4, 1);
    g->addWidget(m_sft, 4, 2);
    g->addWidget(m_stn, 4, 3);
    m_suchKnopf = new QPushButton(QStringLiteral("OK"), kopf);
    m_suchKnopf->setObjectName(QStringLiteral("SuchKnopf"));
    m_abbrechen = new QPushButton(QStringLiteral("Abbrechen"), kopf);
    m_abbrechen->setObjectName(QStringLiteral("dxButton2"));
    // Enter belongs to the search text and the result list, not to a default button.
    for (QPushButton* b : {m_suchKnopf, m_abbrechen}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    g->addWidget(m_suchKnopf, 1, 4);
    g->addWidget(m_abbrechen, 2, 4);
    auto* ergebnisZeile = new QHBoxLayout;
    ergebnisZeile->addWidget(grosseBeschriftung(QStringLiteral("Ergebnisse:"), kopf));
    m_anzTreffer = grosseBeschriftung(QStringLiteral("0"), kopf);
    m_anzTreffer->setObjectName(QStringLiteral("AnzTreffer"));
    ergebnisZeile->addWidget(m_anzTreffer);
    ergebnisZeile->addStretch(1);
    g->addLayout(ergebnisZeile, 5, 0, 1, 5);
    // A font with taller lines than the usual ones needs more than the fixed height.
    kopf->setFixedHeight(std::max(kKopfHoehe, g->minimumSize().height()));
    haupt->addWidget(kopf);

    m_sucheC = new QListWidget(this);
    m_sucheC->setObjectName(QStringLiteral("SucheC"));
    m_sucheC->setAccessibleName(QStringLiteral("Suchergebnisse"));
    // Extended selection lets several days be marked for copying. Only the current row is what
    // Enter or a double-click chooses.
    m_sucheC->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows differ in height, so each one asks the delegate's sizeHint.
    m_sucheC->setUniformItemSizes(false);
    m_sucheC->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_sucheC->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adjust lays the items out again on a resize, so rows follow the list's new width.
    m_sucheC->setResizeMode(QListView::Adjust);
    m_sucheC->setItemDelegate(new SearchResultDelegate(this));
    m_sucheC->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* kopieren = new QAction(KopierenText, m_sucheC);
    kopieren->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // Ctrl+C copies only while the list has focus, which leaves the search field's own copy alone.
    kopieren->setShortcutContext(Qt::WidgetShortcut);
    m_sucheC->addAction(kopieren);
    // The filter catches Enter in the list; see eventFilter.
    m_sucheC->installEventFilter(this);
    haupt->addWidget(m_sucheC, 1);

    connect(kopieren, &QAction::triggered, this, &SearchWindow::Label3Click);
    connect(m_suchKnopf, &QPushButton::clicked, this, &SearchWindow::SuchKnopfClick);
    connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_suchText, &QLineEdit::returnPressed, this, &SearchWindow::SuchKnopfClick);
    connect(m_sucheC, &QListWidget::itemDoubleClicked, this, [this] { SucheCDblClick(); });
    // F3 and Ctrl+F return to the search text from anywhere inside the dialog.
    for (const QKeySequence& k : {QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)}) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, &SearchWindow::suchtextMarkieren);
    }
}

// Finds a box by its object name, such as "ST"; an unknown name gives null.
QCheckBox* SearchWindow::schalter(const QString& name) const
{
    return findChild<QCheckBox*>(name);
}

void SearchWindow::setZeichenOptionen(const ZeichenOptionen& optionen)
{
    // The viewport repaints with the new options.
    m_zeichner.kontext().optionen = optionen;
    m_sucheC->viewport()->update();
}

SuchOptionen SearchWindow::optionen() const
{
    SuchOptionen o;
    o.grossKlein = m_sUppercase->isChecked();
    o.termine = m_st->isChecked();
    o.mehrtaegig = m_smt->isChecked();
    o.jaehrlich = m_sjt->isChecked();
    o.serien = m_sst->isChecked();
    o.feiertage = m_sft->isChecked();
    o.tagesnotizen = m_stn->isChecked();
    return o;
}

void SearchWindow::setOptionen(const SuchOptionen& o)
{
    m_sUppercase->setChecked(o.grossKlein);
    m_st->setChecked(o.termine);
    m_smt->setChecked(o.mehrtaegig);
    m_sjt->setChecked(o.jaehrlich);
    m_sst->setChecked(o.serien);
    m_sft->setChecked(o.feiertage);
    m_stn->setChecked(o.tagesnotizen);
}

void SearchWindow::ergebnisseLeeren()
{
    m_treffer.clear();
    m_sucheC->clear();
}

void SearchWindow::suchtextMarkieren()
{
    m_suchText->setFocus();
    m_suchText->selectAll();
}

void SearchWindow::vorbereiten(bool fortsetzen)
{
    // Both paths drop the earlier choice, so after a cancel gewaehlterTag returns the default
    // SuchTreffer's values.
    m_gewaehlt = SuchTreffer{};
    if (fortsetzen) {
        m_sucheC->setFocus();
        return;
    }
    // A new search starts with an empty list, a zero count, and the text ready to be typed over.
    ergebnisseLeeren();
    m_anzTreffer->setText(QStringLiteral("0"));
    suchtextMarkieren();
}

int SearchWindow::oeffnen(bool fortsetzen)
{
    vorbereiten(fortsetzen);
    // Returns QDialog's result, which is Accepted only through SucheCDblClick.
    return exec();
}

void SearchWindow::SuchKnopfClick()
{
    ergebnisseLeeren();
    // Searches the own and subscribed entries plus the side files, using the current options.
    m_treffer =
        suchen(m_kalender.mitAbonnierten(), m_kalender.seitendateien(), m_suchText->text(), optionen());
    // With no hit, the count reads "keine" and the text is selected for another try.
    if (m_treffer.isEmpty()) {
        m_anzTreffer->setText(QStringLiteral("keine"));
        suchtextMarkieren();
        return;
    }
    // Item i stands for m_treffer[i]. Its text is only the day number; the delegate draws the
    // rest.
    for (const SuchTreffer& t : m_treffer)
        m_sucheC->addItem(QString::number(t.tag));
    m_sucheC->setFocus();
    // The last hit becomes current and visible, so pressing Enter right away picks it.
    m_sucheC->setCurrentRow(m_sucheC->count() - 1);
    m_sucheC->scrollToBottom();
    m_anzTreffer->setText(QString::number(m_treffer.size()));
}

void SearchWindow::SucheCDblClick()
{
    // Uses the current row, not the marked set, so with several rows marked only the focused one
    // is chosen.
    const int zeile = m_sucheC->currentRow();
    // No current row (-1), or a row past the hits, does nothing and leaves the dialog open.
    if (zeile < 0 || zeile >= m_treffer.size())
        return;
    m_gewaehlt = m_treffer.at(zeile);
    // The signal goes out before accept closes the dialog.
    Q_EMIT trefferGewaehlt(m_gewaehlt.tag, m_gewaehlt.index);
    accept();
}

QString SearchWindow::kopierText() const
{
    QList<TagPtr> tage;
    // Rows are walked top to bottom, so the text keeps the list's order; the loop stops at the
    // shorter of list and hit count.
    for (int r = 0; r < m_sucheC->count() && r < m_treffer.size(); ++r) {
        if (m_sucheC->item(r)->isSelected())
            tage.append(m_kalender.tage().GetTag(static_cast<DateValue>(m_treffer.at(r).tag)));
    }
    QString text;
    // Each line from MarkierteTageText ends with a newline, the last one too.
    for (const QString& zeile : MarkierteTageText::zeilen(tage))
        text += zeile + u'\n';
    return text;
}

void SearchWindow::Label3Click()
{
    QGuiApplication::clipboard()->setText(kopierText());
}

// --- drawing -----------------------------------------------------------------------------

int SearchWindow::zeilenHoehe(int zeile) const
{
    // A row outside the hits gets 20 pixels; a hit is as tall as its day would be in the calendar.
    if (zeile < 0 || zeile >= m_treffer.size())
        return 20;
    return GetTagHoehe(m_treffer.at(zeile).tag, m_zeichner.kontext().getTag, m_designs.hauptDesign(),
                       m_kalender.sichtbarkeit());
}

void SearchWindow::zeileZeichnen(QPainter& p, const QRect& rect, int zeile, bool ausgewaehlt)
{
    // The background is filled before the bounds check, so even a row without a hit is painted
    // over.
    p.fillRect(rect, ausgewaehlt ? kAuswahl : QColor(Qt::white));
    if (zeile < 0 || zeile >= m_treffer.size())
        return;
    const SuchTreffer treffer = m_treffer.at(zeile);
    ZeichenKontext& k = m_zeichner.kontext();
    k.design = &m_designs.hauptDesign();
    // Today is read again on every paint rather than kept from the constructor.
    k.heute = static_cast<qint64>(toDateValue(Clock::instance().currentDate()));

    // Only the entry remembered for this very day counts as a hit here.
    const TerminPtr hitEintrag = m_kalender.mitAbonniertenAn(treffer.index);
    const TTermin* hit = hitEintrag.get();
    ZeilenZustand z;
    z.ausgewaehlt = ausgewaehlt;
    z.monatsUeberschrift = false;
    z.suchfensterOffen = true;
    // Compares addresses: only that very entry object counts, not another one with the same text.
    z.istSuchtreffer = [hit](const TTermin& t) { return &t == hit; };
    p.save();
    // The clip keeps a tall day from spilling into the next row.
    p.setClipRect(rect);
    // The day is drawn to the right of the date column, kDatumsBreite (100) pixels in.
    m_zeichner.CDrawItem(p, rect.adjusted(kDatumsBreite, 0, 0, 0), treffer.tag, z);
    p.restore();

    p.setPen(Qt::black);
    p.setFont(font());
    // The date sits 5 pixels in from the left, in the 95 pixels before the day, written as
    // year-month-day.
    p.drawText(QRect(rect.left() + 5, rect.top(), kDatumsBreite - 5, rect.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               dateOfDay(treffer.tag).toString(QStringLiteral("yyyy-MM-dd")));
}

// --- keys ------------------------------------------------------------------------------

bool SearchWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sucheC && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Enter in the list chooses the current row and is consumed, so the dialog never treats it
        // as its own Enter.
        if (istEnter(k->key())) {
            SucheCDblClick();
            return true;
        }
    }
    // Every other event goes on unchanged.
    return QDialog::eventFilter(watched, event);
}

// --- settings --------------------------------------------------------------------------

void SearchWindow::einstellungenLaden(const SettingsStore& s)
{
    // A missing key defaults to checked for every kind box and unchecked for case sensitivity, the
    // same start state the constructor gives them.
    for (QCheckBox* c : {m_sUppercase, m_stn, m_st, m_sst, m_smt, m_sjt, m_sft})
        c->setChecked(s.boolValue(Fenster, c->objectName() + QStringLiteral(".Checked"), c != m_sUppercase));
}

void SearchWindow::einstellungenSpeichern(SettingsStore& s) const
{
    // The batch spans all seven writes.
    SettingsStore::Batch batch(s);
    for (QCheckBox* c : {m_sUppercase, m_stn, m_st, m_sst, m_smt, m_sjt, m_sft})
        s.setBool(Fenster, c->objectName() + QStringLiteral(".Checked"), c->isChecked());
}

} // namespace tirsanel
