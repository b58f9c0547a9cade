/*
 * Builds the modal settings dialog. Its pages hold check boxes, spin boxes and line edits that are
 * registered in tables binding each control to a field of Einstellungen through a member pointer,
 * plus subpages that read and write the same Einstellungen themselves. The constructor loads the
 * settings into m_werte and pushes them into the controls with inSteuerelemente. einstellungen()
 * copies m_werte and overlays the controls' values, and done() stores that result, with the window
 * position, whenever a visible dialog closes. Holidays and categories take their own paths:
 * holiday choices are reloaded into the calendar after closing when they were flagged as changed,
 * while category edits go straight into the calendar's live list and are written to files only by
 * "Änderungen übernehmen".
 */
#include "SettingsWindow.h"

#include "calendar/Feiertage.h"
#include "calendar/HolTabelle.h"
#include "calendar/Kalender.h"
#include "calendar/Wartung.h"
#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/SettingsStore.h"
#include "ui/AlarmSettingsPage.h"
#include "ui/CalDavSettingsPage.h"
#include "ui/BackupSettingsSection.h"
#include "ui/SubscriptionSettingsPage.h"
#include "ui/SyncDebugPage.h"
#include "ui/SyncSettingsPage.h"
#include "ui/WallpaperSettingsPage.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

// The stored colour has red in the lowest byte, green in the next and blue in the third; any
// higher byte is ignored. For example, 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
QColor alsQColor(qint32 farbe)
{
    return QColor(farbe & 0xFF, (farbe >> 8) & 0xFF, (farbe >> 16) & 0xFF);
}

// This is the inverse of alsQColor. Alpha is dropped, so the top byte is always zero.
qint32 alsFarbe(const QColor& c)
{
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QLabel* ueberschrift(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QString anzeigeText(int monate)
{
    return QStringLiteral("Anzeigebereich: ") + QString::number(monate) + QStringLiteral(" Monate");
}

// Only exactly 1 takes the singular; 0 reads "0 Tage im Voraus anzeigen".
QString erinnernText(int tage)
{
    return QString::number(tage) + (tage == 1 ? QStringLiteral(" Tag im Voraus anzeigen")
                                              : QStringLiteral(" Tage im Voraus anzeigen"));
}

// This order is the order of the list items and therefore of the stored flags: item i is read from
// flag i + 1.
const QStringList& spezielleTage()
{
    static const QStringList namen = {QStringLiteral("Frühlingsanfang"), QStringLiteral("Sommeranfang"),
                                      QStringLiteral("Herbstanfang"),    QStringLiteral("Winteranfang"),
                                      QStringLiteral("Vollmond"),        QStringLiteral("Letztes Viertel"),
                                      QStringLiteral("Neumond"),         QStringLiteral("Erstes Viertel")};
    return namen;
}

// Gives one flag per list item, in list order; Feiertage::flagsText turns them into the stored
// string.
QString hakenText(const QListWidget* liste)
{
    QList<bool> flags;
    for (int i = 0; i < liste->count(); ++i)
        flags.append(liste->item(i)->checkState() == Qt::Checked);
    return Feiertage::flagsText(flags);
}

// Flag positions count from 1, so item 0 reads flag 1.
void hakenSetzen(QListWidget* liste, const QString& flags)
{
    for (int i = 0; i < liste->count(); ++i)
        liste->item(i)->setCheckState(Feiertage::flag(flags, i + 1) ? Qt::Checked : Qt::Unchecked);
}

void alleHaken(QListWidget* liste, bool an)
{
    for (int i = 0; i < liste->count(); ++i)
        liste->item(i)->setCheckState(an ? Qt::Checked : Qt::Unchecked);
}

// Rows of the category list: colour swatch, number, name; the default category bold.
class KategorieDelegate : public QStyledItemDelegate
{
public:
    // Item data roles: the colour as a stored qint32 under FarbRolle, and whether the row is the
    // default category under StandardRolle.
    static constexpr int FarbRolle = Qt::UserRole;
    static constexpr int StandardRolle = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Every row is 18 pixels high, with the width taken from the base class; the list's
        // uniform item sizes rely on this.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 18);
    }

    void paint(QPainter* maler, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        maler->save();
        // Paints its own background, light gray when selected and white otherwise; the base
        // painting is never called.
        maler->fillRect(r,
                        (option.state & QStyle::State_Selected) ? QColor(Qt::lightGray) : QColor(Qt::white));
        // The swatch covers x 4 to 20 and leaves 2 pixels above and below; the event filter's
        // colour click area (x < 20) matches it.
        maler->fillRect(QRect(r.left() + 4, r.top() + 2, 16, r.height() - 4),
                        alsQColor(index.data(FarbRolle).toInt()));
        QFont f = option.font;
        f.setBold(index.data(StandardRolle).toBool());
        maler->setFont(f);
        maler->setPen(Qt::gray);
        // The gray number column spans x 25 to 50 and shows the 1-based row; the name starts at x
        // 50.
        maler->drawText(QRect(r.left() + 25, r.top(), 25, r.height()), Qt::AlignVCenter,
                        QString::number(index.row() + 1) + u'.');
        maler->setPen(Qt::black);
        maler->drawText(QRect(r.left() + 50, r.top(), r.width() - 50, r.height()), Qt::AlignVCenter,
                        index.data(Qt::DisplayRole).toString());
        maler->restore();
    }
};

} // namespace

TForm3::TForm3(const SettingsWindowContext& kontext, QWidget* parent)
    : QDialog(parent), m_settings(kontext.settings), m_kalender(kontext.kalender),
      m_programmordner(kontext.programmordner), m_datenordner(kontext.datenordner),
      m_passwoerter(kontext.settings, kontext.keyring, Einstellungen::Fenster),
      m_autostart(kontext.autostartOrdner)
{
    setObjectName(Einstellungen::Fenster);
    setWindowTitle(QStringLiteral("Einstellungen"));
    // CustomizeWindowHint with only WindowTitleHint leaves the title bar without its usual
    // buttons, so the dialog is closed through Ok, Escape, Enter or a command.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog#Form3 { background: #cee7ff; }"));

    // Returns nullopt when the colour dialog is cancelled (invalid colour), and otherwise the
    // chosen colour in the stored byte order.
    m_farbWaehler = [this](qint32 farbe) -> std::optional<qint32> {
        const QColor c = QColorDialog::getColor(alsQColor(farbe), this);
        if (!c.isValid())
            return std::nullopt;
        return alsFarbe(c);
    };

    // The tab indices follow the order of these addTab calls; the page numbers compared with
    // currentIndex() below and passed to oeffnen refer to this order.
    m_seiten = new QTabWidget(this);
    m_seiten->setObjectName(QStringLiteral("JvPageControl1"));
    m_seiten->addTab(seiteDarstellung(), QStringLiteral("Darstellung"));
    m_seiten->addTab(seiteStartEnde(), QStringLiteral("Start && Ende"));
    m_hintergrundSeite = new WallpaperSettingsPage;
    m_seiten->addTab(m_hintergrundSeite, QStringLiteral("Als Desktophintergrund"));
    m_seiten->addTab(seiteFeiertage(), QStringLiteral("Feiertage && Co."));
    m_weckerSeite = new AlarmSettingsPage;
    m_seiten->addTab(m_weckerSeite, QStringLiteral("Wecker"));
    m_syncSeite = new SyncSettingsPage(m_passwoerter);
    m_seiten->addTab(m_syncSeite, QStringLiteral("Synchronisation"));
    m_seiten->addTab(seiteWartung(), QStringLiteral("Wartung"));
    m_seiten->addTab(seiteKategorien(), QStringLiteral("Kategorien"));
    m_debugSeite = new SyncDebugPage(m_passwoerter);
    // The debug page's reset request runs the same sync reset as the maintenance command
    // BitBtn6Click.
    connect(m_debugSeite, &SyncDebugPage::zuruecksetzenAngefordert, this, &TForm3::BitBtn6Click);
    m_seiten->addTab(m_debugSeite, QStringLiteral("Debug"));
    m_seiten->addTab(new SubscriptionSettingsPage, QStringLiteral("Abonnements"));
    m_seiten->addTab(new CalDavSettingsPage(kontext.settings, kontext.keyring), QStringLiteral("CalDAV"));
    // Every page's tab is seen at once: the window is as wide as the tabs in the font used.
    m_seiten->setUsesScrollButtons(false);
    // With no scroll buttons, the tab bar's full width plus 4 pixels is the smallest width at
    // which every tab stays visible.
    m_seiten->setMinimumWidth(m_seiten->tabBar()->sizeHint().width() + 4);

    auto* ok = new QPushButton(QStringLiteral("Ok"));
    ok->setObjectName(QStringLiteral("dxButton1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_seiten, 1);
    auto* unten = new QHBoxLayout;
    unten->addStretch();
    unten->addWidget(ok);
    layout->addLayout(unten);
    // As small as the fullest page allows, so that no caption is cut off.
    setMinimumSize(minimumSizeHint());

    // The window restores its options at once: they are the program's settings.
    m_werte = Einstellungen::laden(m_settings);
    // Fills the controls before the holiday, password, category and autostart parts read their own
    // state.
    inSteuerelemente(m_werte);
    feiertageWiederherstellen();
    passwoerterWiederherstellen();
    kategorienAusKalender();
    autostartAusSystemLesen();
    // Only the position of the stored geometry is used; the size comes from the layout.
    if (const auto g = m_settings.geometry(objectName()))
        move(g->rect.topLeft());

    // The window sees every key first.
    installEventFilter(this);
    // The filter goes onto every child that exists at this point, so key presses on any of them
    // reach eventFilter before the widget itself.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TForm3::~TForm3() = default;

// --- building the pages ------------------------------------------------------------------

QCheckBox* TForm3::check(const char* name, const QString& text, const QString& hinweis,
                         bool Einstellungen::*feld)
{
    // Binds the box to one bool field of Einstellungen; the row's two other pointers stay null,
    // and the load and store loops read only the one for their control type.
    auto* b = new QCheckBox(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hinweis);
    m_checks.append({b, feld, nullptr, nullptr});
    return b;
}

QSpinBox* TForm3::zahl(const char* name, int min, int max, const QString& hinweis, int Einstellungen::*feld)
{
    auto* s = new QSpinBox;
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(min, max);
    s->setToolTip(hinweis);
    // Binds the spin box to one int field; the range set here limits the values that can be stored
    // back.
    m_zahlen.append({s, nullptr, feld, nullptr});
    return s;
}

QLineEdit* TForm3::textfeld(const char* name, const QString& hinweis, QString Einstellungen::*feld)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(hinweis);
    // Only line edits given a field are registered. The folder fields pass nullptr and are filled
    // in showEvent instead.
    if (feld)
        m_texte.append({e, nullptr, nullptr, feld});
    return e;
}

QPushButton* TForm3::knopf(const char* name, const QString& text, const QString& hinweis)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hinweis);
    // Without auto-default, a focused button does not become the default button that Enter would
    // press.
    b->setAutoDefault(false);
    return b;
}

QWidget* TForm3::seiteDarstellung()
{
    using E = Einstellungen;
    auto* seite = new QWidget;
    auto* l = new QVBoxLayout(seite);

    // This text is a placeholder until inSteuerelemente calls AnzeigeMonateChange with the loaded
    // value.
    m_anzeigeLabel = ueberschrift(QStringLiteral("Anzeigebereich: 4 Monate"));
    m_anzeigeLabel->setObjectName(QStringLiteral("AnzeigeLabel"));
    l->addWidget(m_anzeigeLabel);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("AnzeigeMonate"));
    // 1 to 240 months, with a tick every 12 months.
    slider->setRange(1, 240);
    slider->setSingleStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(12);
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->setToolTip(
        QStringLiteral("Schieberegler für die Anzahl der angezeigten Monate. Ein größerer Wert stellt "
                       "mehr Monate dar, macht Tirsanel aber auch etwas langsamer."));
    m_anzeigeMonate = slider;
    auto* sliderZeile = new QHBoxLayout;
    sliderZeile->addWidget(new QLabel(QStringLiteral("wenig und schnell ")));
    sliderZeile->addWidget(slider, 1);
    sliderZeile->addWidget(new QLabel(QStringLiteral("viel aber langsamer")));
    l->addLayout(sliderZeile);
    // While the handle is dragged, only the label follows. Steps made by keyboard or by clicking
    // the groove emit at once, and a drag emits once on release; for example, dragging from 4 to
    // 30 sends a single signal with 30.
    connect(slider, &QSlider::valueChanged, this, [this] {
        AnzeigeMonateChange();
        if (!m_anzeigeMonate->isSliderDown())
            Q_EMIT anzeigeMonateGeaendert(m_anzeigeMonate->value());
    });
    connect(slider, &QSlider::sliderReleased, this,
            [this] { Q_EMIT anzeigeMonateGeaendert(m_anzeigeMonate->value()); });

    const QString spezialHinweis = QStringLiteral("(beginnen mit §, $, % und &) ");
    auto* grid = new QGridLayout;
    QList<QCheckBox*> anzeige = {
        check("ErledigteTermineGrau", QStringLiteral("Erledigte Termine in grau"), {},
              &E::ErledigteTermineGrau),
        check("ErledigteTermineDurchstreichen", QStringLiteral("Erledigte Termine durchstreichen"), {},
              &E::ErledigteTermineDurchstreichen),
        check("ModifyFontColor", QStringLiteral("ggf. Schriftfarbe anpassen"),
              QStringLiteral("Zeigt die speziellen Termine ") + spezialHinweis +
                  QStringLiteral("in den Farben rot, grün, blau und gelb an."),
              &E::ModifyFontColor),
        check("ShowTagesnummern", QStringLiteral("Tagesnummer anzeigen"),
              QStringLiteral("Zeigt die Tagesnummer an (1-365 bzw 366)."), &E::ShowTagesnummern),
        check("ShowKWNummern", QStringLiteral("Kalenderwochen anzeigen"),
              QStringLiteral("Zeigt die Kalenderwoche an (1-52)."), &E::ShowKWNummern),
        check("ShowJahresZahlen", QStringLiteral("Jahreszahlen anzeigen"),
              QStringLiteral("Zeigt bei jeden Montag rechts das aktuelle Jahr zweistellig an"),
              &E::ShowJahresZahlen),
        check("ShowMonatsnamen", QStringLiteral("Monatsnamen anzeigen"),
              QStringLiteral("Zeigt zu jedem Tag den dazugehörigen Monat an (z.B. Feb)."),
              &E::ShowMonatsnamen),
    };
    // Kept as options, not offered on the page.
    const QList<QCheckBox*> verborgen = {
        check("BulletforNormalT", QStringLiteral("normale Termine mit Bullet anzeigen"),
              QStringLiteral("Zeigt die normalen Termine mit schwarzem Bullet an."), &E::BulletforNormalT),
        check("BulletforSpecialT", QStringLiteral("spezielle Termine mit Bullet anzeigen"),
              QStringLiteral("Zeigt die speziellen Termine ") + spezialHinweis +
                  QStringLiteral("mit Bullets in den Farben rot, grün, blau und gelb an."),
              &E::BulletforSpecialT),
        check("TermineSortieren", QStringLiteral("Termine sortiert anzeigen"),
              QStringLiteral("Zeit die Termine und Serientermine gemäß Uhrzeit / Alphabet sortiert an."),
              &E::TermineSortieren),
    };
    // Fills the grid column by column in four rows: items 0 to 3 go in column 0 and items 4 to 6
    // in column 1.
    for (int i = 0; i < anzeige.size(); ++i)
        grid->addWidget(anzeige[i], i % 4, i / 4);
    // The hidden boxes are still registered through check, so their values load and store like the
    // others; they need the page as parent because no layout holds them.
    for (QCheckBox* b : verborgen) {
        b->setParent(seite);
        b->hide();
    }
    // Each click signals darstellungGeaendert at once, before the dialog closes.
    for (QCheckBox* b : anzeige + verborgen)
        connect(b, &QCheckBox::clicked, this, [this] { Q_EMIT darstellungGeaendert(); });
    l->addLayout(grid);

    auto* heute = new QHBoxLayout;
    heute->addWidget(new QLabel(QStringLiteral("Heute als")));
    QSpinBox* offset =
        zahl("HeuteYOffset", -10000, 10000,
             QStringLiteral("An welcher Stelle soll der aktuelle Tag in der Liste angezeigt werden?"),
             &E::HeuteYOffset);
    heute->addWidget(offset);
    heute->addWidget(new QLabel(QStringLiteral(". Tag von oben anzeigen")));
    heute->addWidget(new QLabel(QStringLiteral("(99 = mit erstem Tag des Monats beginnen)")));
    heute->addStretch();
    // Each value change, including every arrow step, is signalled at once.
    connect(offset, &QSpinBox::valueChanged, this, [this](int v) { Q_EMIT heuteYOffsetGeaendert(v); });
    l->addLayout(heute);
    l->addStretch();
    return seite;
}

QWidget* TForm3::seiteStartEnde()
{
    using E = Einstellungen;
    auto* seite = new QWidget;
    auto* l = new QGridLayout(seite);

    auto* links = new QVBoxLayout;
    links->addWidget(ueberschrift(QStringLiteral("Autostart")));
    m_autostartBox = new QCheckBox(QStringLiteral("Autostart aktivieren"));
    m_autostartBox->setObjectName(QStringLiteral("CBAutostart"));
    m_autostartBox->setToolTip(QStringLiteral("Mit dem Autostart können Sie Tirsanel bei jedem Windowsstart "
                                              "automatisch anzeigen lassen."));
    // Uses toggled rather than clicked, so setChecked from code also reaches CBAutostartClick;
    // m_autostartBereit keeps such changes from writing to the system.
    connect(m_autostartBox, &QCheckBox::toggled, this, &TForm3::CBAutostartClick);
    links->addWidget(m_autostartBox);
    links->addWidget(check("startminimized", QStringLiteral("minimiert starten"),
                           QStringLiteral("Minimiert das Tirsanel beim Start direkt in die Taskliste."),
                           &E::startminimized));
    m_hideMode =
        check("HideMode", QStringLiteral("minimieren falls keine Termine vorliegen"),
              QStringLiteral("Falls keine Termine anliegen, wird Tirsanel minimiert."), &E::HideMode);
    m_silentMode =
        check("SilentMode", QStringLiteral("beenden falls keine Termine vorliegen"),
              QStringLiteral("Falls keine Termine anliegen, wird Tirsanel wieder beendet."), &E::SilentMode);
    m_silentAlways = check("SilentModeAlwaysClose", QStringLiteral("und sonst auch"),
                           QStringLiteral("Beendet Tirsanel in jedem Fall, aktualisiert aber ggf. das "
                                          "Desktop-Hintergrundbild zuvor."),
                           &E::SilentModeAlwaysClose);
    // clicked fires only on user action, so the setChecked calls inside these handlers do not
    // trigger each other.
    connect(m_hideMode, &QCheckBox::clicked, this, &TForm3::HideModeClick);
    connect(m_silentMode, &QCheckBox::clicked, this, &TForm3::SilentModeClick);
    links->addWidget(m_hideMode);
    links->addWidget(m_silentMode);
    auto* einzug = new QHBoxLayout;
    einzug->addSpacing(20);
    einzug->addWidget(m_silentAlways);
    links->addLayout(einzug);

    links->addWidget(ueberschrift(QStringLiteral(" Ende ")));
    auto* rand = new QHBoxLayout;
    rand->addWidget(
        check("DoMouseRestore", QStringLiteral("bei Maus am"),
              QStringLiteral("Öffnet das im Hintergrund laufende  Tirsanel wenn der Mauszeiger am "
                             "linken Bildschirmrand ist."),
              &E::DoMouseRestore));
    // The selected index is stored as welcherRand: 0 left, 1 right, 2 top, 3 bottom, following the
    // item order.
    m_welcherRand = new QComboBox;
    m_welcherRand->setObjectName(QStringLiteral("welcherRand"));
    m_welcherRand->addItems({QStringLiteral("linken"), QStringLiteral("rechten"), QStringLiteral("oberen"),
                             QStringLiteral("unteren")});
    rand->addWidget(m_welcherRand);
    rand->addWidget(new QLabel(QStringLiteral("Rand öffnen")));
    rand->addStretch();
    links->addLayout(rand);
    links->addWidget(
        check("MinimizeOnClose", QStringLiteral("beim Beenden nur minimieren"),
              QStringLiteral("Minimiert das Tirsanel beim Versuch es zu schließen (z.B. mit ESC)"),
              &E::MinimizeOnClose));
    links->addStretch();

    auto* rechts = new QVBoxLayout;
    rechts->addWidget(ueberschrift(QStringLiteral("Termine beim Start")));
    rechts->addWidget(
        check("sound", QStringLiteral("Sound falls Termin"),
              QStringLiteral("Spielt die Datei  \"kuckuck.wav\" im Programmverzeichnis ab falls beim "
                             "Start ein Termin vorliegt."),
              &E::sound));
    rechts->addWidget(check("Meldung", QStringLiteral("Meldung falls Termin"),
                            QStringLiteral("Zeigt beim Programmstart eine Meldung der aktuellen Termine an."),
                            &E::Meldung));
    rechts->addWidget(
        check("ShowBallon", QStringLiteral("Sprechblase falls Termin"),
              QStringLiteral("Zeigt in der Taskliste eine Sprechblase mit den aktuellen Terminen an."),
              &E::ShowBallon));
    rechts->addWidget(
        check("NurEinmalTermineZeigen", QStringLiteral("nur einmal pro Tag die Termine anzeigen."),
              QStringLiteral("Verhindert, dass bei mehrmaligem PC-Start am selben Tag jedes mal die "
                             "Termine angezeigt werden."),
              &E::NurEinmalTermineZeigen));
    auto* erinnern = new QHBoxLayout;
    erinnern->addWidget(new QLabel(QStringLiteral("Termine")));
    auto* tage = new QSlider(Qt::Horizontal);
    tage->setObjectName(QStringLiteral("AnzTageErinnern"));
    // 0 to 14 days ahead.
    tage->setRange(0, 14);
    tage->setTickPosition(QSlider::TicksBelow);
    tage->setToolTip(
        QStringLiteral("Stellt die Anzahl der Tage ein, vor denen an einen Termin erinnert wird."));
    m_anzTageErinnern = tage;
    erinnern->addWidget(tage, 1);
    rechts->addLayout(erinnern);
    m_anzTageLabel = new QLabel(QStringLiteral("1 Tag im Voraus melden"));
    m_anzTageLabel->setObjectName(QStringLiteral("AnzTageErinnernLabel"));
    rechts->addWidget(m_anzTageLabel);
    connect(tage, &QSlider::valueChanged, this, &TForm3::AnzTageErinnernChange);
    rechts->addStretch();

    l->addLayout(links, 0, 0);
    l->addLayout(rechts, 0, 1);
    return seite;
}

QWidget* TForm3::seiteFeiertage()
{
    auto* seite = new QWidget;
    auto* l = new QGridLayout(seite);

    auto* kopf = new QHBoxLayout;
    kopf->addWidget(new QLabel(QStringLiteral("Gesetzliche Feiertage für")));
    m_land = new QComboBox;
    m_land->setObjectName(QStringLiteral("FeiertagLand"));
    m_land->setToolTip(QStringLiteral("Land, für das die Feiertage angezeigt werden sollen"));
    kopf->addWidget(m_land, 1);
    auto* pfeil = new QLabel(QStringLiteral(">"));
    pfeil->setObjectName(QStringLiteral("Bundesland2"));
    kopf->addWidget(pfeil);
    m_bundesland = new QComboBox;
    m_bundesland->setObjectName(QStringLiteral("FeiertagBundesland"));
    m_bundesland->setToolTip(
        QStringLiteral("Bundesland / Provinz / Variante, für das die Feiertage angezeigt werden sollen"));
    kopf->addWidget(m_bundesland, 1);
    l->addLayout(kopf, 0, 0, 1, 2);
    // A country change only refills the state list; a state change is applied to the calendar at
    // once (see the handlers).
    connect(m_land, &QComboBox::currentIndexChanged, this, &TForm3::FeiertagLandChange);
    connect(m_bundesland, &QComboBox::currentIndexChanged, this, &TForm3::FeiertagBundeslandChange);

    auto liste = [this](QListWidget*& ziel, const char* name, const QString& titel, const QString& hinweis,
                        const char* alleName, const char* keineName) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(titel));
        ziel = new QListWidget;
        ziel->setObjectName(QString::fromLatin1(name));
        ziel->setToolTip(hinweis);
        // Check changes made while the lists are restored do not count as changes by the user.
        connect(ziel, &QListWidget::itemChanged, this, [this] {
            if (!m_wiederherstellen)
                m_feiertageGeaendert = true;
        });
        box->addWidget(ziel, 1);
        auto* knoepfe = new QHBoxLayout;
        // The lambdas below capture this copy of the new list's pointer instead of the reference
        // parameter.
        QListWidget* w = ziel;
        QPushButton* alle = knopf(alleName, QStringLiteral("alle"), {});
        QPushButton* keine = knopf(keineName, QStringLiteral("keine"), {});
        connect(alle, &QPushButton::clicked, this, [this, w] {
            alleHaken(w, true);
            // "alle" and "keine" set the flag even when every box was already in that state.
            m_feiertageGeaendert = true;
        });
        connect(keine, &QPushButton::clicked, this, [this, w] {
            alleHaken(w, false);
            m_feiertageGeaendert = true;
        });
        knoepfe->addWidget(alle);
        knoepfe->addWidget(keine);
        knoepfe->addStretch();
        box->addLayout(knoepfe);
        return box;
    };
    l->addLayout(liste(m_spezial, "SpecialFT", QStringLiteral("Andere spezielle Tage"), {}, "SpecialAlle",
                       "SpecialKeine"),
                 1, 0);
    l->addLayout(liste(m_additional, "AdditionalFT", QStringLiteral("Zusätzliche Termine"),
                       QStringLiteral("Optionale Termine, die zusätzlich eingeblendet werden können."),
                       "AdditionalAlle", "AdditionalKeine"),
                 1, 1);
    // The additional list runs top to bottom, wraps into columns and re-lays itself out on resize;
    // its grid column gets twice the stretch.
    m_additional->setFlow(QListView::TopToBottom);
    m_additional->setWrapping(true);
    m_additional->setResizeMode(QListView::Adjust);
    l->setColumnStretch(1, 2);
    return seite;
}

QWidget* TForm3::seiteWartung()
{
    using E = Einstellungen;
    auto* seite = new QWidget;
    auto* l = new QVBoxLayout(seite);

    // The folder fields are read-only and unregistered (nullptr field), so they are never written
    // to the settings.
    auto ordnerZeile = [&](QLineEdit*& feld, const char* name, const QString& titel, const char* knopfName,
                           const QString& hinweis, void (TForm3::*aktion)()) {
        l->addWidget(new QLabel(titel));
        auto* zeile = new QHBoxLayout;
        feld = textfeld(name, {}, nullptr);
        feld->setReadOnly(true);
        feld->setStyleSheet(QStringLiteral("background: #f3f3f3;"));
        zeile->addWidget(feld, 1);
        QPushButton* b = knopf(knopfName, QStringLiteral("..."), hinweis);
        connect(b, &QPushButton::clicked, this, aktion);
        zeile->addWidget(b);
        l->addLayout(zeile);
    };
    ordnerZeile(
        m_datapath, "datapathtextfeld", QStringLiteral("Ordner der Daten- und Einstellungsdateien (F6)"),
        "Button7",
        QStringLiteral("Öffnet den Ordner, in dem die Daten und Einstellungen von Tirsanel sind. (F6)"),
        &TForm3::Button7Click);
    auto* portable =
        new QLabel(QStringLiteral("Für Infos zum Betreiben des Tirsanels als \"Portable\" Version s. "
                                  "Hilfe und die Datei '_datapath.dat' im Programmverzeichnis!"));
    portable->setWordWrap(true);
    l->addWidget(portable);
    ordnerZeile(m_apppath, "apppathtextfeld", QStringLiteral("Programmverzeichnis (Strg.+F6)"), "Button6",
                QStringLiteral("Öffnet den Ordner, in dem die Programmdateien von Tirsanel sind. (Strg.+F6)"),
                &TForm3::Button6Click);

    l->addWidget(ueberschrift(QStringLiteral("Daten und Einstellungen sichern / wiederherstellen")));
    // The backup section supplies two widgets: its commands placed here and its automatic part at
    // the end of the page.
    m_sicherung = new BackupSettingsSection(m_datenordner, m_programmordner, this);
    l->addWidget(m_sicherung->befehle());

    auto* alt = new QHBoxLayout;
    alt->addWidget(new QLabel(QStringLiteral("Termine, die älter als")));
    // 1 to 3000 months.
    m_delTermineAlter =
        zahl("DelTermineAlter", 1, 3000, QStringLiteral("Anzahl an Monaten"), &E::DelTermineAlter);
    alt->addWidget(m_delTermineAlter);
    alt->addWidget(new QLabel(QStringLiteral("Monate sind")));
    QPushButton* altLoeschen =
        knopf("dxButton2", QStringLiteral("Löschen"),
              QStringLiteral("Löscht die Termine, die älter als die angegebene Anzahl an Monaten sind. Die "
                             "jährlichen Termine bleiben davon unberührt."));
    connect(altLoeschen, &QPushButton::clicked, this, &TForm3::dxButton2Click);
    alt->addWidget(altLoeschen);
    alt->addStretch();
    l->addLayout(alt);

    auto* alle = new QHBoxLayout;
    alle->addWidget(new QLabel(QStringLiteral("Alle Daten des Kalenders ")));
    QPushButton* alleLoeschen = knopf("BitBtn7", QStringLiteral("Löschen"),
                                      QStringLiteral("Löscht alle Termine und Aufgaben des Kalenders."));
    connect(alleLoeschen, &QPushButton::clicked, this, &TForm3::BitBtn7Click);
    alle->addWidget(alleLoeschen);
    auto* notiz =
        new QLabel(QStringLiteral("Nutzen Sie diese Funktion z.B., wenn Sie vom Server nochmal alle "
                                  "Termine herunterladen möchten."));
    notiz->setWordWrap(true);
    alle->addWidget(notiz, 1);
    l->addLayout(alle);

    l->addWidget(m_sicherung->automatik());
    l->addStretch();
    return seite;
}

QWidget* TForm3::seiteKategorien()
{
    auto* seite = new QWidget;
    auto* l = new QHBoxLayout(seite);
    auto* links = new QVBoxLayout;
    links->addWidget(new QLabel(QStringLiteral("Liste der Kategorien:")));
    m_lbKat = new QListWidget;
    m_lbKat->setObjectName(QStringLiteral("LBKat"));
    m_lbKat->setItemDelegate(new KategorieDelegate(m_lbKat));
    m_lbKat->setUniformItemSizes(true);
    // m_kat.auswahl follows the current row and becomes -1 when the list has no current row.
    connect(m_lbKat, &QListWidget::currentRowChanged, this, [this](int zeile) { m_kat.auswahl = zeile; });
    connect(m_lbKat, &QListWidget::itemDoubleClicked, this, [this] { kategorieTitelAendern(); });
    // Watching the viewport catches mouse releases on the rows, used for clicks on the colour
    // swatch.
    m_lbKat->viewport()->installEventFilter(this);
    links->addWidget(m_lbKat, 1);
    l->addLayout(links, 1);

    auto* rechts = new QVBoxLayout;
    auto add = [&](const char* name, const QString& text, const QString& hinweis, auto aktion) {
        QPushButton* b = knopf(name, text, hinweis);
        connect(b, &QPushButton::clicked, this, aktion);
        rechts->addWidget(b);
    };
    add("BKatHinzufuegen", QStringLiteral("hinzufügen"),
        QStringLiteral("Fügt am Ende der Liste eine neue Kategorie hinzu"), [this] {
            QString name;
            // queryText returns true on confirmation; kategorieHinzufuegen gives the new edit
            // state, which kategorieAendern applies.
            if (UserDialogs::instance().queryText(QStringLiteral("Neue Kategorie"), QStringLiteral("Titel:"),
                                                  name))
                kategorieAendern(kategorieHinzufuegen(m_kat, name));
        });
    add("BKatLoeschen", QStringLiteral("löschen"),
        QStringLiteral("Löscht die markierte Kategorie aus der Liste"),
        [this] { kategorieAendern(kategorieLoeschen(m_kat)); });
    add("bKatFarbeAendern", QStringLiteral("Farbe ändern"),
        QStringLiteral("Ändert die Farbe der markierten Kategorie. "), [this] { kategorieFarbeWaehlen(); });
    add("bKatTitelAendern", QStringLiteral("Titel ändern"),
        QStringLiteral("Ändert den Titel der markierten Kategorie"), [this] { kategorieTitelAendern(); });
    add("bKatNachOben", QStringLiteral("nach oben"),
        QStringLiteral("Verschiebt die markierte Kategorie nach oben"),
        [this] { kategorieAendern(kategorieNachOben(m_kat)); });
    add("bKatNachUnten", QStringLiteral("nach unten"),
        QStringLiteral("Verschiebt die markierte Kategorie nach unten"),
        [this] { kategorieAendern(kategorieNachUnten(m_kat)); });
    add("bKatAlsStdSetzen", QStringLiteral("Als Standard für neue Termine setzen"),
        QStringLiteral("Setzt die markierte Kategorie als Vorauswahl für neue Termine"),
        [this] { kategorieAendern(kategorieAlsStandard(m_kat)); });
    add("bKatStandardZuruecksetzen", QStringLiteral("Standard zurücksetzen"),
        QStringLiteral("Neue Termine werden somit wieder ohne vorausgewählte Kategorie erstellt."),
        [this] { kategorieAendern(kategorieStandardZuruecksetzen(m_kat)); });
    rechts->addStretch();
    // Placed after the stretch, so it sits at the bottom of the button column.
    add("BtnKatUebernehmen", QStringLiteral("Änderungen übernehmen"),
        QStringLiteral("Speichert die vorgenommenen Änderungen an den Kategorien"),
        [this] { BtnKatUebernehmenClick(); });
    l->addLayout(rechts);
    return seite;
}

// --- options and controls ----------------------------------------------------------------

void TForm3::inSteuerelemente(const Einstellungen& e)
{
    // Setting m_wiederherstellen keeps list changes from counting as user edits, and blocking the
    // dialog's own signals keeps loading from announcing display or offset changes.
    m_wiederherstellen = true;
    const QSignalBlocker blocker(this);
    for (const auto& b : m_checks) {
        const QSignalBlocker still(b.widget);
        // Each control's signals are blocked while it is set, so, for example, the offset spin box
        // emits nothing here.
        b.widget->setChecked(e.*(b.wahr));
    }
    for (const auto& b : m_zahlen) {
        const QSignalBlocker still(b.widget);
        b.widget->setValue(e.*(b.zahl));
    }
    for (const auto& b : m_texte) {
        const QSignalBlocker still(b.widget);
        b.widget->setText(e.*(b.text));
    }
    {
        // These signals are blocked too, so the two labels are updated explicitly right after.
        const QSignalBlocker a(m_anzeigeMonate), t(m_anzTageErinnern), r(m_welcherRand);
        m_anzeigeMonate->setValue(e.AnzeigeMonate);
        m_anzTageErinnern->setValue(e.AnzTageErinnern);
        m_welcherRand->setCurrentIndex(e.welcherRand);
    }
    AnzeigeMonateChange();
    AnzTageErinnernChange();
    m_sicherung->inSteuerelemente(e);
    m_weckerSeite->inSteuerelemente(e);
    m_hintergrundSeite->inSteuerelemente(e);
    m_syncSeite->inSteuerelemente(e);
    m_debugSeite->inSteuerelemente(e);
    // Needed here because the silent-mode handler does not run while values are loaded.
    m_silentAlways->setEnabled(m_silentMode->isChecked());
    // A stored tab index that is out of range or disabled falls back to the Darstellung page.
    int seite = e.TabIndex;
    if (seite < 0 || seite >= m_seiten->count() || !m_seiten->isTabEnabled(seite))
        seite = Darstellung;
    m_seiten->setCurrentIndex(seite);
    m_wiederherstellen = false;
}

// The inverse of inSteuerelemente for the registered controls, plus the holiday, category and
// subpage fields. An empty combo's -1 is clamped to 0 for welcherRand and FeiertagLand, while
// FeiertagBundesland keeps the raw index.
void TForm3::ausSteuerelementen(Einstellungen& e) const
{
    for (const auto& b : m_checks)
        e.*(b.wahr) = b.widget->isChecked();
    for (const auto& b : m_zahlen)
        e.*(b.zahl) = b.widget->value();
    for (const auto& b : m_texte)
        e.*(b.text) = b.widget->text();
    e.AnzeigeMonate = m_anzeigeMonate->value();
    e.AnzTageErinnern = m_anzTageErinnern->value();
    e.welcherRand = std::max(0, m_welcherRand->currentIndex());
    e.TabIndex = m_seiten->currentIndex();
    e.FeiertagLand = std::max(0, m_land->currentIndex());
    e.FeiertagBundesland = m_bundesland->currentIndex();
    e.AdditionalFT = hakenText(m_additional);
    e.AndereSpezielleTage = hakenText(m_spezial);
    e.StandardKategorie = m_kat.standard;
    m_weckerSeite->ausSteuerelementen(e);
    m_hintergrundSeite->ausSteuerelementen(e);
    m_syncSeite->ausSteuerelementen(e);
    m_debugSeite->ausSteuerelementen(e);
    m_sicherung->ausSteuerelementen(e);
}

Einstellungen TForm3::einstellungen() const
{
    // Starts from m_werte, so fields that no control shows keep their loaded values.
    Einstellungen e = m_werte;
    ausSteuerelementen(e);
    return e;
}

void TForm3::uebernehmen(const Einstellungen& werte)
{
    // Replaces the held values, shows them in the controls and writes them to the store.
    m_werte = werte;
    inSteuerelemente(werte);
    m_werte.speichern(m_settings);
}

QPlainTextEdit* TForm3::letzteServerAntwort() const
{
    return m_debugSeite->letzteServerAntwort();
}

QString TForm3::passwort(PasswortArt art) const
{
    // The proxy password lives on the debug page; every other kind comes from the sync page.
    if (art == PasswortArt::Proxypasswort)
        return m_debugSeite->proxyPasswort();
    return m_syncSeite->passwort(art);
}

void TForm3::speichern()
{
    m_werte = einstellungen();
    // The batch lasts until the end of the method, covering the settings, the geometry and the
    // password writes.
    SettingsStore::Batch gruppe(m_settings);
    m_werte.speichern(m_settings);
    m_settings.setGeometry(objectName(), SettingsStore::Geometry{geometry(), 0});
    m_debugSeite->passwortSpeichern();
}

// --- showing and closing -----------------------------------------------------------------

int TForm3::oeffnen(Seite seite)
{
    // A disabled page is not selected; whichever page was current stays.
    if (m_seiten->isTabEnabled(seite))
        m_seiten->setCurrentIndex(seite);
    return exec();
}

int TForm3::oeffnen()
{
    return exec();
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The holiday flag is reset on every showing, so only changes made during this opening count.
    m_feiertageGeaendert = false;
    m_datapath->setText(QDir::toNativeSeparators(m_datenordner));
    m_apppath->setText(QDir::toNativeSeparators(m_programmordner));
    // The folder fields and the enabled state are refreshed on each showing, since the folders and
    // settings can change between openings.
    m_silentAlways->setEnabled(m_silentMode->isChecked());
    // The list may have been loaded or changed since the last time.
    kategorienAusKalender();
}

void TForm3::done(int r)
{
    // The visibility check means a dialog that is already hidden does not save or signal a second
    // time. Settings are stored on accept and on reject alike.
    if (isVisible()) {
        speichern();
        if (m_feiertageGeaendert)
            feiertageNachSchliessen();
        // Receivers get the values that were just stored.
        Q_EMIT geschlossen(m_werte);
    }
    QDialog::done(r);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    // A left-button release within the first 20 pixels, on an item, opens the colour picker for
    // the selected category. It returns false, so the list still handles the release.
    if (watched == m_lbKat->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* maus = static_cast<QMouseEvent*>(event);
        if (maus->button() == Qt::LeftButton && maus->position().x() < 20 &&
            m_lbKat->itemAt(maus->position().toPoint()))
            kategorieFarbeWaehlen();
        return false;
    }
    // Keys are handled only while the dialog is visible; other events pass on.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(watched, event);
    const auto* taste = static_cast<QKeyEvent*>(event);
    switch (taste->key()) {
    case Qt::Key_F1:
        Q_EMIT hilfeAngefordert();
        return true;
    case Qt::Key_Escape:
        // Escape closes with accept; because done() stores either way, it keeps the edits just
        // like Ok.
        accept();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter closes the dialog on every page except the category page.
        if (m_seiten->currentIndex() != KategorienSeite) {
            accept();
            return true;
        }
        // On the category page Enter works the focused button and never closes.
        if (auto* b = qobject_cast<QPushButton*>(watched))
            b->click();
        return true;
    case Qt::Key_F9:
        // F9 opens the program folder and F10 the data folder.
        Button6Click();
        return true;
    case Qt::Key_F10:
        Button7Click();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// --- display and start options -------------------------------------------------------------

void TForm3::AnzeigeMonateChange()
{
    m_anzeigeLabel->setText(anzeigeText(m_anzeigeMonate->value()));
}

void TForm3::AnzTageErinnernChange()
{
    m_anzTageLabel->setText(erinnernText(m_anzTageErinnern->value()));
}

void TForm3::SilentModeClick()
{
    // Hiding and silent quitting exclude each other: ticking one unticks the other. "und sonst
    // auch" stays enabled only while silent mode is ticked.
    if (m_silentMode->isChecked())
        m_hideMode->setChecked(false);
    m_silentAlways->setEnabled(m_silentMode->isChecked());
}

void TForm3::HideModeClick()
{
    if (m_hideMode->isChecked())
        m_silentMode->setChecked(false);
    m_silentAlways->setEnabled(m_silentMode->isChecked());
}

void TForm3::autostartAusSystemLesen()
{
    // The guard is cleared while the system state is read, so the toggled signal from setChecked
    // does not write it back.
    m_autostartBereit = false;
    m_autostartBox->setChecked(m_autostart.IsAppInRun(Autostart::Name));
    m_autostartBereit = true;
}

void TForm3::CBAutostartClick()
{
    if (!m_autostartBereit)
        return;
    const bool an = m_autostartBox->isChecked();
    // The Autostart calls report success. On failure, the box is reset to the state read back from
    // the system.
    const bool ok = an ? m_autostart.DoAppToRun(Autostart::Name) : m_autostart.DelAppFromRun(Autostart::Name);
    if (!ok) {
        // The user was told why; the box shows what really holds.
        m_autostartBereit = false;
        m_autostartBox->setChecked(m_autostart.IsAppInRun(Autostart::Name));
        m_autostartBereit = true;
    }
}

// --- holidays ----------------------------------------------------------------------------

void TForm3::feiertageWiederherstellen()
{
    // Signals are blocked so that restoring the selection neither flags a change nor applies a
    // state to the calendar through FeiertagBundeslandChange.
    m_wiederherstellen = true;
    {
        const QSignalBlocker a(m_land), b(m_bundesland);
        m_land->clear();
        m_land->addItems(Kalender::laenderListe(m_datenordner));
        const int land = m_werte.FeiertagLand;
        // A stored country index out of range falls back to the first entry.
        m_land->setCurrentIndex(land >= 0 && land < m_land->count() ? land : 0);
        bundeslaenderFuellen();
        const int bundesland = m_werte.FeiertagBundesland;
        // A stored state index out of range leaves the first state chosen by bundeslaenderFuellen.
        if (bundesland >= 0 && bundesland < m_bundesland->count())
            m_bundesland->setCurrentIndex(bundesland);
    }

    m_spezial->clear();
    for (const QString& name : spezielleTage()) {
        auto* item = new QListWidgetItem(name, m_spezial);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    hakenSetzen(m_spezial, m_werte.AndereSpezielleTage);

    m_additional->clear();
    // additional.hol must have more than five columns and at least two rows. Row 0 is skipped, and
    // each further row adds one checkable item named by its column 0 cell.
    const HolTabelle tabelle = HolTabelle::ladeDatei(m_datenordner + QStringLiteral("additional.hol"));
    if (tabelle.spalten() > 5 && tabelle.zeilen() >= 2) {
        for (qsizetype r = 1; r < tabelle.zeilen(); ++r) {
            auto* item = new QListWidgetItem(tabelle.zelle(0, r), m_additional);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    }
    hakenSetzen(m_additional, m_werte.AdditionalFT);
    m_wiederherstellen = false;
}

void TForm3::bundeslaenderFuellen()
{
    const QSignalBlocker still(m_bundesland);
    m_bundesland->clear();
    const QString land = m_land->currentText();
    // An empty country or Kalender::KeinLand gets no state list.
    if (land.isEmpty() || land == Kalender::KeinLand)
        return;
    // The states are read from the file named after the country with ".hol" in the data folder.
    m_bundesland->addItems(Feiertage::bundeslaender(m_datenordner + land + QStringLiteral(".hol")));
    if (m_bundesland->count() > 0)
        m_bundesland->setCurrentIndex(0);
}

void TForm3::FeiertagLandChange()
{
    bundeslaenderFuellen();
    m_feiertageGeaendert = true;
}

void TForm3::FeiertagBundeslandChange()
{
    // The state goes into the calendar at once, and the calendar is refilled; a country change
    // takes effect only through the reload after closing.
    m_kalender.feiertage().setBundesland(m_bundesland->currentIndex());
    m_kalender.CneuFuellen();
    m_feiertageGeaendert = true;
}

void TForm3::feiertageNachSchliessen()
{
    // Runs after speichern in done(), so the holidays are reloaded from the settings just written,
    // and the lists are then rebuilt from them.
    m_kalender.FeiertageLaden(m_kalender.gespeicherteFeiertagsEinstellungen());
    feiertageWiederherstellen();
    m_feiertageGeaendert = false;
    Q_EMIT feiertageNeuGeladen();
}

// --- passwords ---------------------------------------------------------------------------

void TForm3::passwoerterWiederherstellen()
{
    m_syncSeite->passwoerterWiederherstellen();
    m_debugSeite->passwortWiederherstellen();
}

// --- maintenance -------------------------------------------------------------------------

void TForm3::ordnerOeffnen(const QString& ordner)
{
    // Only an existing folder is opened; an empty or missing path shows a message with the path
    // instead.
    if (!ordner.isEmpty() && QFileInfo(ordner).isDir()) {
        WebLinks::oeffnen(QUrl::fromLocalFile(QDir::fromNativeSeparators(ordner)));
        return;
    }
    UserDialogs::instance().message(QStringLiteral("Der Ordner [") + QDir::toNativeSeparators(ordner) +
                                    QStringLiteral("] wurde nicht gefunden."));
}

void TForm3::Button6Click()
{
    ordnerOeffnen(m_programmordner);
}

void TForm3::Button7Click()
{
    ordnerOeffnen(m_datenordner);
}

void TForm3::dxButton2Click()
{
    const int monate = m_delTermineAlter->value();
    m_werte.DelTermineAlter = monate;
    // The entry commands read the months from the settings as well.
    m_settings.setInt(Einstellungen::Fenster, QStringLiteral("DelTermineAlter.Value"), monate);
    // The deletion itself is done by the callback, when one is set.
    if (m_alteTermineLoeschen)
        m_alteTermineLoeschen(monate);
}

void TForm3::BitBtn6Click()
{
    // The signal goes out only when Wartung reports that the reset was carried out.
    if (Wartung::SyncInformationZuruecksetzen(m_kalender))
        Q_EMIT syncInformationZurueckgesetzt();
}

void TForm3::BitBtn7Click()
{
    // Once all data was deleted, the program is asked to quit.
    if (Wartung::AlleTermineLoeschen(m_kalender))
        Q_EMIT programmBeenden();
}

// --- categories --------------------------------------------------------------------------

void TForm3::kategorienAusKalender()
{
    const int auswahl = m_kat.auswahl;
    m_kat.liste = m_kalender.kategorien().liste();
    m_kat.standard = m_kalender.kategorien().standard();
    // The selection is kept if it is still inside the reloaded list; otherwise nothing is
    // selected.
    m_kat.auswahl = auswahl < m_kat.liste.size() ? auswahl : -1;
    kategorienAnzeigen();
}

void TForm3::kategorienAnzeigen()
{
    const QSignalBlocker still(m_lbKat);
    m_lbKat->clear();
    for (qsizetype i = 0; i < m_kat.liste.size(); ++i) {
        auto* item = new QListWidgetItem(m_kat.liste.at(i).name, m_lbKat);
        item->setData(KategorieDelegate::FarbRolle, m_kat.liste.at(i).farbe);
        // The default category is 1-based: item i is bold when standard equals i + 1, so a default
        // of 0 marks no row.
        item->setData(KategorieDelegate::StandardRolle, m_kat.standard == i + 1);
    }
    // With signals blocked, setting the current row does not overwrite m_kat.auswahl; -1 leaves no
    // current row.
    m_lbKat->setCurrentRow(m_kat.auswahl);
}

void TForm3::kategorieAendern(const KategorienBearbeitung& neu)
{
    // Edits that change nothing skip the calendar update and the signal.
    if (neu == m_kat)
        return;
    m_kat = neu;
    // The page edits the live list; only "Änderungen übernehmen" writes the files.
    m_kalender.kategorien().setListe(m_kat.liste);
    m_kalender.kategorien().setStandard(m_kat.standard);
    // The default is read back, so m_kat holds whatever the calendar accepted.
    m_kat.standard = m_kalender.kategorien().standard();
    kategorienAnzeigen();
    Q_EMIT kategorienBearbeitet();
}

void TForm3::kategorieFarbeWaehlen()
{
    // Nothing happens without a valid selection or a colour picker.
    if (m_kat.auswahl < 0 || m_kat.auswahl >= m_kat.liste.size() || !m_farbWaehler)
        return;
    if (const auto farbe = m_farbWaehler(m_kat.liste.at(m_kat.auswahl).farbe))
        kategorieAendern(kategorieFarbeAendern(m_kat, *farbe));
}

void TForm3::kategorieTitelAendern()
{
    if (m_kat.auswahl < 0 || m_kat.auswahl >= m_kat.liste.size())
        return;
    QString name = m_kat.liste.at(m_kat.auswahl).name;
    if (UserDialogs::instance().queryText(QStringLiteral("Kategorie"), QStringLiteral("Neuer Titel:"), name))
        kategorieAendern(kategorieUmbenennen(m_kat, name));
}

void TForm3::BtnKatUebernehmenClick()
{
    m_kalender.kategorien().setListe(m_kat.liste);
    m_kalender.kategorien().setStandard(m_kat.standard);
    // If saving fails, the edited list stays in the calendar and the dialog stays open.
    if (!m_kalender.KategorienSpeichern())
        return; // the user was told; the window stays open with the edited list
    // The visibility data is rebuilt for the new category count before the dialog closes with
    // accept, which also stores the settings through done().
    m_kalender.sichtbarkeit().weitereNeuAufbauen(m_kalender.kategorien().anzahl());
    Q_EMIT kategorienUebernommen();
    accept();
}

} // namespace tirsanel
