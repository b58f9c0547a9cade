/*
 * Builds the dialog that edits one calendar entry. It has five stacked pages (yearly, series,
 * task, appointment, multi-day) above a category row, a file or link row and the OK and Cancel
 * buttons. werte and setWerte copy every field to and from a TerminFormWerte, and serienSeite and
 * setSerienSeite do the same for the series page alone. The dialog installs itself as event filter
 * on all its children, so FormKeyDown's shortcuts work whichever control has focus, and
 * t_timeKeyPress routes typing on the appointment's time picker. Callers set the page with
 * setSeite before ausfuehren; showEvent then centres the dialog and FormShow shows that page and
 * picks the focus, while done checks series counts and saves settings.
 */
#include "EntryEditor.h"

#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/SettingsStore.h"
#include "ui/common/CircumflexKey.h"
#include "ui/common/DatumFeld.h"
#include "ui/common/KlappListenTasten.h"
#include "ui/common/TextGroesse.h"
#include "ui/common/TimeEdit.h"
#include "ui/editor/CategoryCombo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

const QColor kCreme(255, 251, 240);
const QColor kHellgelb(255, 254, 204);
const QColor kSerienBlau(227, 238, 249);
const QColor kHotLight(0, 102, 204);

const QString kSchrift = QStringLiteral("Tahoma");

QStringList wochentage()
{
    return {QStringLiteral("Montag"),     QStringLiteral("Dienstag"), QStringLiteral("Mittwoch"),
            QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
            QStringLiteral("Sonntag")};
}

// Index 0 means any month, and January to December sit at 1 to 12, so a list index equals the
// month number.
QStringList monate()
{
    return {QStringLiteral("im Monat"),     QStringLiteral("im Januar"),  QStringLiteral("im Februar"),
            QStringLiteral("im März"),      QStringLiteral("im April"),   QStringLiteral("im Mai"),
            QStringLiteral("im Juni"),      QStringLiteral("im Juli"),    QStringLiteral("im August"),
            QStringLiteral("im September"), QStringLiteral("im Oktober"), QStringLiteral("im November"),
            QStringLiteral("im Dezember")};
}

// Auto-fill is switched on because a plain QWidget does not paint its Window colour without it.
void hintergrund(QWidget* w, const QColor& farbe)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, farbe);
    w->setPalette(p);
}

QFont grosseSchrift()
{
    QFont f(kSchrift);
    f.setPointSizeF(textgroesse::skaliert(12.0));
    return f;
}

bool istEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Drops seconds and milliseconds, because the time picker holds only hours and minutes; for
// example, 14:37:59 becomes 14:37. An invalid time becomes 00:00.
QTime minutenGenau(const QTime& t)
{
    return t.isValid() ? QTime(t.hour(), t.minute()) : QTime(0, 0);
}

} // namespace

EntryEditor::EntryEditor(QWidget* parent, SettingsStore* settings) : QDialog(parent), m_settings(settings)
{
    // The object name doubles as the settings section that einstellungenLaden and
    // einstellungenSpeichern use.
    setObjectName(Fenstername);
    setWindowTitle(QStringLiteral("Termin bearbeiten..."));
    QFont f(kSchrift);
    f.setPointSizeF(textgroesse::skaliert(8.0));
    setFont(f);
    hintergrund(this, kCreme);
    setFixedSize(textgroesse::skaliert(QSize(840, 441)));
    aufbauen();
    // Runs after aufbauen, so the child filter loop below also covers every control that aufbauen
    // created.
    einstellungenLaden();

    // The dialog sees every key before the focused control.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    KlappListenTasten::einrichten();
}

// Page heading in a 21-pixel (scaled) font; the size is in pixels, not points.
QLabel* EntryEditor::titel(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setPixelSize(textgroesse::skaliert(21));
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kHotLight);
    l->setPalette(p);
    return l;
}

QLineEdit* EntryEditor::textFeld(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setFont(grosseSchrift());
    QPalette p = e->palette();
    p.setColor(QPalette::Base, kHellgelb);
    e->setPalette(p);
    return e;
}

// The German locale gives German day and month names in the calendar popup; each field starts at
// the clock's current date.
QDateEdit* EntryEditor::datumsFeld(const QString& name, const QString& format)
{
    auto* d = new DatumFeld;
    d->setObjectName(name);
    d->setLocale(QLocale(QLocale::German, QLocale::Germany));
    d->setDisplayFormat(format);
    d->setCalendarPopup(true);
    d->setFont(grosseSchrift());
    d->setDate(Clock::instance().currentDate());
    QPalette p = d->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    d->setPalette(p);
    return d;
}

QComboBox* EntryEditor::liste(const QString& name, const QStringList& eintraege)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->addItems(eintraege);
    return c;
}

// The minimum also decides whether the field can look blank: only fields with minimum 0 show a
// space for that value.
QSpinBox* EntryEditor::zahlFeld(const QString& name, int minimum, int maximum, const QString& hinweis)
{
    auto* s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    s->setToolTip(hinweis);
    // 0 stands for an emptied field, which reads as 0 like an empty number field.
    if (minimum == 0)
        s->setSpecialValueText(QStringLiteral(" "));
    return s;
}

// The order of addWidget fixes the page indices: 0 yearly, 1 series, 2 task, 3 appointment, 4
// multi-day. m_seite, setSeite's range of 0 to 4 and the EditorSeite cases in FormShow all rely on
// this order.
void EntryEditor::aufbauen()
{
    auto* haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(5, 5, 5, 5);

    Auswahl = new QStackedWidget;
    Auswahl->setObjectName(QStringLiteral("Auswahl"));
    Auswahl->setFixedSize(textgroesse::skaliert(QSize(829, 322)));
    Auswahl->addWidget(seiteJaehrlich());
    Auswahl->addWidget(seiteSerie());
    Auswahl->addWidget(seiteAufgabe());
    Auswahl->addWidget(seiteTermin());
    Auswahl->addWidget(seiteMehrtaegig());
    Auswahl->setCurrentIndex(m_seite);
    haupt->addWidget(Auswahl);

    auto* katZeile = new QHBoxLayout;
    CBKat = new CategoryCombo;
    CBKat->setObjectName(QStringLiteral("CBKat"));
    CBKat->setMinimumWidth(textgroesse::skaliert(260));
    katZeile->addWidget(CBKat);
    // Lists the category shortcuts that FormKeyDown (Ctrl+digit, PageUp/PageDown) and t_textChange
    // (§, $, %, &) handle.
    Panel1 = new QLabel(QStringLiteral("(Strg.+1,2,3... Bild hoch/runter,  §,$,%,&)"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setTextFormat(Qt::PlainText);
    Panel1->setToolTip(
        QStringLiteral("Diese Möglichkeiten gibt es, per Tastatur schnell die Kategorie zu setzen"));
    katZeile->addWidget(Panel1);
    katZeile->addStretch();
    haupt->addLayout(katZeile);

    auto* linkZeile = new QHBoxLayout;
    linkZeile->addWidget(new QLabel(QStringLiteral("Datei / Internetlink")));
    DocumentLinkEdit = new QLineEdit;
    DocumentLinkEdit->setObjectName(QStringLiteral("DocumentLinkEdit"));
    linkZeile->addWidget(DocumentLinkEdit, 1);
    BrowseBitBtn1 = new QPushButton(QStringLiteral("Laden..."));
    BrowseBitBtn1->setObjectName(QStringLiteral("BrowseBitBtn1"));
    // Only OK is the default button, so Enter never opens the file chooser.
    BrowseBitBtn1->setAutoDefault(false);
    connect(BrowseBitBtn1, &QPushButton::clicked, this, &EntryEditor::BrowseBitBtn1Click);
    linkZeile->addWidget(BrowseBitBtn1);
    haupt->addLayout(linkZeile);

    auto* knoepfe = new QHBoxLayout;
    NurLesenHinweis = new QLabel;
    NurLesenHinweis->setObjectName(QStringLiteral("NurLesenHinweis"));
    NurLesenHinweis->setTextFormat(Qt::PlainText);
    NurLesenHinweis->hide();
    knoepfe->addWidget(NurLesenHinweis);
    knoepfe->addStretch();
    OKButton1 = new QPushButton(QStringLiteral("OK"));
    OKButton1->setObjectName(QStringLiteral("OKButton1"));
    // Enter is also caught earlier by FormKeyDown; the default flag gives OK the default look.
    OKButton1->setDefault(true);
    connect(OKButton1, &QPushButton::clicked, this, &QDialog::accept);
    CancelButton2 = new QPushButton(QStringLiteral("Abbrechen"));
    CancelButton2->setObjectName(QStringLiteral("CancelButton2"));
    CancelButton2->setAutoDefault(false);
    connect(CancelButton2, &QPushButton::clicked, this, &QDialog::reject);
    knoepfe->addWidget(OKButton1);
    knoepfe->addWidget(CancelButton2);
    haupt->addLayout(knoepfe);
}

QWidget* EntryEditor::seiteJaehrlich()
{
    auto* seite = new QWidget;
    seite->setObjectName(QStringLiteral("TabSheet1"));
    seite->setWindowTitle(QStringLiteral("jährlicher Termin"));
    auto* g = new QGridLayout(seite);
    g->addWidget(titel(QStringLiteral("Jährlicher Termin")), 0, 0, 1, 2);
    // The format has no year, because a yearly entry repeats on the same day and month.
    dateinput = datumsFeld(QStringLiteral("dateinput"), QStringLiteral("dd.MM"));
    textinput = textFeld(QStringLiteral("textinput"));
    g->addWidget(new QLabel(QStringLiteral("Datum:")), 1, 0);
    g->addWidget(dateinput, 1, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("Termin")), 2, 0);
    g->addWidget(textinput, 2, 1);
    g->setRowStretch(3, 1);
    return seite;
}

QWidget* EntryEditor::seiteSerie()
{
    auto* seite = new QWidget;
    seite->setObjectName(QStringLiteral("TabSheet2"));
    seite->setWindowTitle(QStringLiteral("Serientermin"));
    auto* aussen = new QVBoxLayout(seite);
    aussen->addWidget(titel(QStringLiteral("Serientermin")));
    auto* panel = new QWidget;
    hintergrund(panel, kSerienBlau);
    aussen->addWidget(panel, 1);
    auto* g = new QGridLayout(panel);

    // Button ids 0 to 3 are the series kinds, in the order of the labels: "alle", "an jedem", "am
    // … letzten" and "jeden". serienSeite stores the checked id as art, and serieOhneTag compares
    // it with SerienArt.
    st_RadioGroup1 = new QButtonGroup(this);
    st_RadioGroup1->setObjectName(QStringLiteral("st_RadioGroup1"));
    const QStringList zeilen{QStringLiteral("alle"), QStringLiteral("an jedem            ."),
                             QStringLiteral("am             . letzten"), QStringLiteral("jeden")};
    for (int i = 0; i < zeilen.size(); ++i) {
        auto* r = new QRadioButton(zeilen.at(i));
        r->setObjectName(QStringLiteral("st_RadioGroup1_%1").arg(i));
        st_RadioGroup1->addButton(r, i);
        g->addWidget(r, i, 0);
    }
    st_RadioGroup1->button(0)->setChecked(true);

    // 0 is allowed and shows blank; done refuses to accept it while "alle" is the chosen kind.
    st_alleTageZahl =
        zahlFeld(QStringLiteral("st_alleTageZahl"), 0, 99999, QStringLiteral("Anzahl der Tage bzw. Wochen"));
    // Together with the "Wochen" entry at index 1, the page starts as "every 2 weeks".
    st_alleTageZahl->setValue(2);
    st_TageWochen = liste(QStringLiteral("st_TageWochen"),
                          {QStringLiteral("Tage"), QStringLiteral("Wochen"), QStringLiteral("Monate")});
    st_TageWochen->setCurrentIndex(1);
    g->addWidget(st_alleTageZahl, 0, 1);
    g->addWidget(st_TageWochen, 0, 2);

    // Index 0 "Tag" is prepended, so Monday to Sunday sit at 1 to 7 in both weekday lists.
    const QStringList tage = QStringList{QStringLiteral("Tag")} + wochentage();
    st_JederAnz = zahlFeld(QStringLiteral("st_JederAnz"), 0, 99999, QStringLiteral("Anzahl"));
    st_JederAnz->setValue(5);
    st_jederWochentag = liste(QStringLiteral("st_jederWochentag"), tage);
    st_imMonate = liste(QStringLiteral("st_imMonate"), monate());
    g->addWidget(st_JederAnz, 1, 1);
    g->addWidget(st_jederWochentag, 1, 2);
    g->addWidget(st_imMonate, 1, 3);

    // The range starts at 1, so this count can never be blank or 0.
    st_AmLetztenZahl = zahlFeld(QStringLiteral("st_AmLetztenZahl"), 1, 30, QStringLiteral("Anzahl"));
    st_AmLetztenZahl->setValue(1);
    st_AmLetztenTag = liste(QStringLiteral("st_AmLetztenTag"), tage);
    st_AmLetztenIm = liste(QStringLiteral("st_AmLetztenIm"), monate());
    g->addWidget(st_AmLetztenZahl, 2, 1);
    g->addWidget(st_AmLetztenTag, 2, 2);
    g->addWidget(st_AmLetztenIm, 2, 3);

    // Indices 0 to 6 are Monday to Sunday, 7 is Monday to Friday and 8 is Saturday plus Sunday.
    st_EveryWochentag =
        liste(QStringLiteral("st_EveryWochentag"),
              wochentage() << QStringLiteral("Werktag: Mo-Fr") << QStringLiteral("Wochenende: Sa+So"));
    g->addWidget(st_EveryWochentag, 3, 1, 1, 2);

    st_startdate = datumsFeld(QStringLiteral("st_startdate"), QStringLiteral("dd.MM.yyyy"));
    st_startdate->setToolTip(QStringLiteral("Datum des ersten Termins."));
    st_mitEnde = new QCheckBox;
    st_mitEnde->setObjectName(QStringLiteral("st_mitEnde"));
    st_mitEnde->setToolTip(QStringLiteral("Ist der Serientermin zeitlich begrenzt?"));
    st_enddate = datumsFeld(QStringLiteral("st_enddate"), QStringLiteral("dd.MM.yyyy"));
    st_enddate->setToolTip(QStringLiteral("Datum, bis zu welchem die Termine angezeigt werden sollen."));
    st_Zeit = new TimeEdit;
    st_Zeit->setObjectName(QStringLiteral("st_Zeit"));
    // This picker moves on to the minutes by itself after two hour digits, because no dialog-side
    // routing counts its keys. t_time leaves this off and lets t_timeKeyPress decide instead.
    st_Zeit->setMinutenNachZweiZiffern(true);
    st_Zeit->setFont(grosseSchrift());
    auto* datumZeile = new QHBoxLayout;
    datumZeile->addWidget(new QLabel(QStringLiteral("Start")));
    datumZeile->addWidget(st_startdate);
    datumZeile->addSpacing(12);
    datumZeile->addWidget(st_mitEnde);
    datumZeile->addWidget(new QLabel(QStringLiteral("Ende")));
    datumZeile->addWidget(st_enddate);
    datumZeile->addSpacing(12);
    datumZeile->addWidget(new QLabel(QStringLiteral("Uhrzeit:")));
    datumZeile->addWidget(st_Zeit);
    datumZeile->addStretch();
    g->addLayout(datumZeile, 4, 0, 1, 4);

    st_STermin = textFeld(QStringLiteral("st_STermin"));
    st_STermin->setToolTip(QStringLiteral("Termin"));
    st_STException = textFeld(QStringLiteral("st_STException"));
    st_STException->setToolTip(QStringLiteral("Termin"));
    g->addWidget(new QLabel(QStringLiteral("Termin:")), 5, 0);
    g->addWidget(st_STermin, 5, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Ausnahmen:")), 6, 0);
    g->addWidget(st_STException, 6, 1, 1, 3);
    return seite;
}

QWidget* EntryEditor::seiteAufgabe()
{
    auto* seite = new QWidget;
    seite->setObjectName(QStringLiteral("TabSheet3"));
    seite->setWindowTitle(QStringLiteral("Aufgabe"));
    auto* g = new QGridLayout(seite);
    g->addWidget(titel(QStringLiteral("Aufgabe")), 0, 0, 1, 3);
    a_due = new QCheckBox(QStringLiteral("Fälligkeitsdatum:"));
    a_due->setObjectName(QStringLiteral("a_due"));
    a_date = datumsFeld(QStringLiteral("a_date"), QStringLiteral("dd.MM.yyyy"));
    g->addWidget(a_due, 1, 0);
    g->addWidget(a_date, 1, 1, Qt::AlignLeft);
    a_text = textFeld(QStringLiteral("a_text"));
    g->addWidget(new QLabel(QStringLiteral("Aufgabe:")), 2, 0);
    g->addWidget(a_text, 2, 1, 1, 2);
    a_checked = new QCheckBox(QStringLiteral("erledigt"));
    a_checked->setObjectName(QStringLiteral("a_checked"));
    g->addWidget(a_checked, 3, 1);
    CBListe = new QComboBox;
    CBListe->setObjectName(QStringLiteral("CBListe"));
    // The list is editable but NoInsert keeps typed names out of the items; a new list name
    // survives only as the edit text that werte reads with currentText.
    CBListe->setEditable(true);
    CBListe->setInsertPolicy(QComboBox::NoInsert);
    CBListe->addItems({QStringLiteral("(keine)"), QStringLiteral("Einkaufsliste"), QStringLiteral("Musik"),
                       QStringLiteral("Filme"), QStringLiteral("Restaurants")});
    g->addWidget(new QLabel(QStringLiteral("Liste:")), 4, 0);
    g->addWidget(CBListe, 4, 1);
    auto* erklaerung = new QLabel(QStringLiteral("Die Aufgaben können in Listen organisiert werden. \nNutzen "
                                                 "Sie eine Liste z.B. als Einkaufsliste, oder als "
                                                 "Liste der noch zu schauenden Filme usw. Um eine neue Liste "
                                                 "zu erstellen kann einfach eine entsprechende "
                                                 "Aufgabe mit Angabe der Liste angelegt werden.\nIm "
                                                 "Tirsanel-Fenster können die Aufgaben dann entsprechend "
                                                 "der Listen gefiltert werden."));
    erklaerung->setObjectName(QStringLiteral("AufgabenErklaerung"));
    erklaerung->setWordWrap(true);
    QPalette p = erklaerung->palette();
    p.setColor(QPalette::WindowText, Qt::gray);
    erklaerung->setPalette(p);
    g->addWidget(erklaerung, 5, 0, 1, 3);
    g->setColumnStretch(2, 1);
    g->setRowStretch(6, 1);
    return seite;
}

QWidget* EntryEditor::seiteTermin()
{
    auto* seite = new QWidget;
    seite->setObjectName(QStringLiteral("TabSheet4"));
    seite->setWindowTitle(QStringLiteral("Termin"));
    auto* g = new QGridLayout(seite);
    g->addWidget(titel(QStringLiteral("Termin")), 0, 0, 1, 2);
    T_date = datumsFeld(QStringLiteral("T_date"), QStringLiteral("dd.MM.yyyy"));
    g->addWidget(new QLabel(QStringLiteral("Datum:")), 1, 0);
    g->addWidget(T_date, 1, 1, Qt::AlignLeft);
    t_time = new TimeEdit;
    t_time->setObjectName(QStringLiteral("t_time"));
    t_time->setFont(grosseSchrift());
    t_time->setFixedWidth(90);
    g->addWidget(new QLabel(QStringLiteral("Uhrzeit:")), 2, 0);
    g->addWidget(t_time, 2, 1, Qt::AlignLeft);
    t_text = textFeld(QStringLiteral("t_text"));
    // Every edit goes through t_textChange, which turns a text of just §, $, % or & into a
    // category choice.
    connect(t_text, &QLineEdit::textChanged, this, [this] { t_textChange(t_text); });
    g->addWidget(new QLabel(QStringLiteral("Termin:")), 3, 0);
    g->addWidget(t_text, 3, 1);
    t_checkable = new QCheckBox(QStringLiteral("mit Checkbox 'erledigt' [Strg.+Leertaste]"));
    t_checkable->setObjectName(QStringLiteral("t_checkable"));
    t_checked = new QCheckBox(QStringLiteral("erledigt"));
    t_checked->setObjectName(QStringLiteral("t_checked"));
    g->addWidget(t_checkable, 4, 1);
    g->addWidget(t_checked, 5, 1);
    g->setRowStretch(6, 1);
    return seite;
}

QWidget* EntryEditor::seiteMehrtaegig()
{
    auto* seite = new QWidget;
    seite->setObjectName(QStringLiteral("TabSheet5"));
    seite->setWindowTitle(QStringLiteral("Mehrtägiger Termin"));
    auto* g = new QGridLayout(seite);
    // Kept as a member because werte and setWerte carry its text.
    Label19 = titel(QStringLiteral("Mehrtägiger Termin"));
    Label19->setObjectName(QStringLiteral("Label19"));
    g->addWidget(Label19, 0, 0, 1, 2);
    mt_startdate = datumsFeld(QStringLiteral("mt_startdate"), QStringLiteral("dd.MM.yyyy"));
    mt_enddate = datumsFeld(QStringLiteral("mt_enddate"), QStringLiteral("dd.MM.yyyy"));
    g->addWidget(new QLabel(QStringLiteral("von:")), 1, 0);
    g->addWidget(mt_startdate, 1, 1, Qt::AlignLeft);
    g->addWidget(new QLabel(QStringLiteral("bis:")), 2, 0);
    g->addWidget(mt_enddate, 2, 1, Qt::AlignLeft);
    mt_text = textFeld(QStringLiteral("mt_text"));
    connect(mt_text, &QLineEdit::textChanged, this, [this] { t_textChange(mt_text); });
    g->addWidget(new QLabel(QStringLiteral("Termin:")), 3, 0);
    g->addWidget(mt_text, 3, 1);
    g->setRowStretch(4, 1);
    return seite;
}

// --- values -------------------------------------------------------------------------------

void EntryEditor::setKategorien(const Kategorien& kategorien)
{
    CBKat->setKategorien(kategorien);
}

int EntryEditor::kategorieAnzahl() const
{
    return CBKat->count();
}

void EntryEditor::setSeite(int seite)
{
    // Clamped to the five pages, so any out-of-range value picks the first or last page.
    m_seite = std::clamp(seite, 0, 4);
}

SerienSeite EntryEditor::serienSeite() const
{
    SerienSeite s;
    // checkedId is -1 when no button is checked; that is stored as kind 0.
    s.art = std::max(0, st_RadioGroup1->checkedId());
    s.alleTageZahl = st_alleTageZahl->value();
    s.tageWochen = st_TageWochen->currentIndex();
    s.jederAnz = st_JederAnz->value();
    s.jederWochentag = st_jederWochentag->currentIndex();
    s.imMonate = st_imMonate->currentIndex();
    s.amLetztenZahl = st_AmLetztenZahl->value();
    s.amLetztenTag = st_AmLetztenTag->currentIndex();
    s.amLetztenIm = st_AmLetztenIm->currentIndex();
    s.everyWochentag = st_EveryWochentag->currentIndex();
    s.startdatum = st_startdate->date();
    s.zeit = st_Zeit->time();
    s.enddatum = st_enddate->date();
    s.mitEnde = st_mitEnde->isChecked();
    s.text = st_STermin->text();
    s.ausnahmen = st_STException->text();
    return s;
}

void EntryEditor::setSerienSeite(const SerienSeite& s)
{
    // An art with no matching button leaves the kind that is already checked.
    if (QAbstractButton* b = st_RadioGroup1->button(s.art))
        b->setChecked(true);
    st_alleTageZahl->setValue(s.alleTageZahl);
    st_TageWochen->setCurrentIndex(s.tageWochen);
    st_JederAnz->setValue(s.jederAnz);
    st_jederWochentag->setCurrentIndex(s.jederWochentag);
    st_imMonate->setCurrentIndex(s.imMonate);
    st_AmLetztenZahl->setValue(s.amLetztenZahl);
    st_AmLetztenTag->setCurrentIndex(s.amLetztenTag);
    st_AmLetztenIm->setCurrentIndex(s.amLetztenIm);
    st_EveryWochentag->setCurrentIndex(s.everyWochentag);
    st_startdate->setDate(s.startdatum);
    st_Zeit->setTime(minutenGenau(s.zeit));
    st_enddate->setDate(s.enddatum);
    st_mitEnde->setChecked(s.mitEnde);
    st_STermin->setText(s.text);
    st_STException->setText(s.ausnahmen);
}

// Resets the series page through SerienSeite::leeren, given the chosen date and today. It sets
// both m_seite and the visible page, because FormShow shows m_seite again when the dialog opens.
void EntryEditor::clearSTClick(const QDate& datum)
{
    SerienSeite s = serienSeite();
    s.leeren(datum, Clock::instance().currentDate());
    setSerienSeite(s);
    setSeite(EditorSeite::Serie);
    Auswahl->setCurrentIndex(EditorSeite::Serie);
}

// Starts from the page's current values, so any field that ausTermin does not set keeps what it
// showed.
void EntryEditor::loadSTTermin(const TTermin& termin)
{
    SerienSeite s = serienSeite();
    s.ausTermin(termin);
    setSerienSeite(s);
}

void EntryEditor::setSTTermin(TTermin& termin) const
{
    serienSeite().inTermin(termin);
    termin.Links = DocumentLinkEdit->text();
    // The combo index is the category number, with 0 meaning no category.
    termin.k = CBKat->currentIndex();
}

// Gathers every page's fields, not just the visible one's, so setWerte can restore the whole
// dialog.
TerminFormWerte EntryEditor::werte() const
{
    TerminFormWerte w;
    w.titel = windowTitle();
    w.seite = m_seite;
    w.kategorie = CBKat->currentIndex();
    w.link = DocumentLinkEdit->text();
    w.nurLesen = m_nurLesen;
    w.herkunft = m_herkunft;
    w.dateinput = dateinput->date();
    w.textinput = textinput->text();
    w.serie = serienSeite();
    w.a_due = a_due->isChecked();
    w.a_date = a_date->date();
    w.a_text = a_text->text();
    w.a_checked = a_checked->isChecked();
    w.listen.clear();
    // All list items are copied along with the chosen text, so setWerte can rebuild the same
    // drop-down.
    for (int i = 0; i < CBListe->count(); ++i)
        w.listen.append(CBListe->itemText(i));
    w.liste = CBListe->currentText();
    w.T_date = T_date->date();
    w.t_time = t_time->time();
    w.t_text = t_text->text();
    w.t_checkable = t_checkable->isChecked();
    w.t_checked = t_checked->isChecked();
    w.label19 = Label19->text();
    w.mt_startdate = mt_startdate->date();
    w.mt_enddate = mt_enddate->date();
    w.mt_text = mt_text->text();
    return w;
}

void EntryEditor::setWerte(const TerminFormWerte& w)
{
    setWindowTitle(w.titel);
    setSeite(w.seite);
    // The category goes first: a text of just "§" then still picks its category.
    if (w.kategorie >= 0 && w.kategorie < CBKat->count())
        CBKat->setCurrentIndex(w.kategorie);
    DocumentLinkEdit->setText(w.link);
    dateinput->setDate(w.dateinput);
    textinput->setText(w.textinput);
    setSerienSeite(w.serie);
    a_due->setChecked(w.a_due);
    a_date->setDate(w.a_date);
    a_text->setText(w.a_text);
    a_checked->setChecked(w.a_checked);
    // The items are rebuilt only when their count or any text differs. The edit text is set either
    // way, so a list name that is not among the items still shows.
    if (CBListe->count() != w.listen.size() || werte().listen != w.listen) {
        CBListe->clear();
        CBListe->addItems(w.listen);
    }
    CBListe->setEditText(w.liste);
    T_date->setDate(w.T_date);
    t_time->setTime(minutenGenau(w.t_time));
    t_text->setText(w.t_text);
    t_checkable->setChecked(w.t_checkable);
    t_checked->setChecked(w.t_checked);
    Label19->setText(w.label19);
    mt_startdate->setDate(w.mt_startdate);
    mt_enddate->setDate(w.mt_enddate);
    mt_text->setText(w.mt_text);
    // Comes last, so the enabling and disabling it does are not undone by the setters above.
    nurLesenSetzen(w.nurLesen, w.herkunft);
}

// Disables the whole page stack, the category box and the browse button, and makes the link
// read-only. The origin is kept only while read-only is on. OK then reads "Kopie bearbeiten" but
// still accepts, and Cancel reads "Schließen".
void EntryEditor::nurLesenSetzen(bool an, const QString& herkunft)
{
    m_nurLesen = an;
    m_herkunft = an ? herkunft : QString();
    Auswahl->setEnabled(!an);
    CBKat->setEnabled(!an);
    DocumentLinkEdit->setReadOnly(an);
    BrowseBitBtn1->setEnabled(!an);
    NurLesenHinweis->setVisible(an);
    NurLesenHinweis->setText(an ? QStringLiteral("Abonniert aus „%1“ – nur zum Lesen.").arg(herkunft)
                                : QString());
    OKButton1->setText(an ? QStringLiteral("Kopie bearbeiten") : QStringLiteral("OK"));
    CancelButton2->setText(an ? QStringLiteral("Schließen") : QStringLiteral("Abbrechen"));
}

bool EntryEditor::ausfuehren()
{
    return exec() == QDialog::Accepted;
}

bool EntryEditor::textAbfragen(const QString& caption, const QString& prompt, QString& text)
{
    return UserDialogs::instance().queryText(caption, prompt, text);
}

bool EntryEditor::fragen(const QString& frage)
{
    return UserDialogs::jaGesagt(frage);
}

// Turns the editor's answer values into UserDialogs answers in the order given; an answer missing
// from the table adds no button. The chosen answer is mapped back, and one with no pair counts as
// Abbrechen.
TerminEditor::Antwort EntryEditor::bestaetigen(const QString& titel, const QString& frage,
                                               const QList<Antwort>& knoepfe)
{
    static constexpr std::pair<Antwort, UserDialogs::Answer> paare[] = {
        {Antwort::Ja, UserDialogs::Answer::Yes},
        {Antwort::Nein, UserDialogs::Answer::No},
        {Antwort::Abbrechen, UserDialogs::Answer::Cancel},
        {Antwort::Alle, UserDialogs::Answer::All}};
    QList<UserDialogs::Answer> buttons;
    for (const Antwort k : knoepfe) {
        for (const auto& [a, b] : paare)
            if (a == k)
                buttons.append(b);
    }
    const UserDialogs::Answer gewaehlt = UserDialogs::instance().confirm(titel, frage, buttons);
    for (const auto& [a, b] : paare)
        if (b == gewaehlt)
            return a;
    return Antwort::Abbrechen;
}

void EntryEditor::melden(const Result& meldung)
{
    UserDialogs::instance().tell(meldung);
}

// Uses the same packing as the category colours: red in the low byte, then green, then blue. For
// example, red 0x12, green 0x34 and blue 0x56 give 0x563412. On cancel, farbe keeps its old value.
bool EntryEditor::farbeWaehlen(qint32& farbe)
{
    QColorDialog dialog(QColor(farbe & 0xFF, (farbe >> 8) & 0xFF, (farbe >> 16) & 0xFF), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor c = dialog.selectedColor();
    farbe = c.red() | (c.green() << 8) | (c.blue() << 16);
    return true;
}

// --- behaviour ------------------------------------------------------------------------------

void EntryEditor::FormShow()
{
    // A read-only entry only gets focus on the close button, so no field can be typed into.
    Auswahl->setCurrentIndex(m_seite);
    if (m_nurLesen) {
        CancelButton2->setFocus(Qt::OtherFocusReason);
        return;
    }
    QLineEdit* ziel = nullptr;
    switch (m_seite) {
    case EditorSeite::Jaehrlich:
        ziel = textinput;
        break;
    case EditorSeite::Serie:
        ziel = st_STermin;
        break;
    case EditorSeite::Aufgabe:
        ziel = a_text;
        break;
    case EditorSeite::Termin:
        // A new appointment with no text starts in the time picker at 00:00, so the user can type
        // the time first.
        if (t_text->text().isEmpty()) {
            t_time->setTime(QTime(0, 0));
            t_time->setFocus(Qt::OtherFocusReason);
            return;
        }
        ziel = t_text;
        break;
    // The remaining page, 4, is the multi-day entry.
    default:
        ziel = mt_text;
        break;
    }
    ziel->setFocus(Qt::OtherFocusReason);
    // Everything is selected, so the first key typed replaces the old text.
    ziel->selectAll();
}

void EntryEditor::showEvent(QShowEvent* event)
{
    // Centres the dialog on the frame of the parent's top-level window; without a parent the
    // window system places it.
    if (QWidget* p = parentWidget()) {
        const QRect aussen = p->window()->frameGeometry();
        move(aussen.center() - rect().center());
    }
    QDialog::showEvent(event);
    // Runs after the base showEvent, so the page is visible before it takes the focus.
    FormShow();
}

// Out-of-range numbers are ignored. For example, Ctrl+9 with only three categories, or PageDown on
// the last item, changes nothing.
void EntryEditor::kategorieWaehlen(int index)
{
    if (index >= 0 && index < CBKat->count())
        CBKat->setCurrentIndex(index);
}

void EntryEditor::t_textChange(QLineEdit* feld)
{
    const QString text = feld->text();
    // Acts only when the whole text is one character, so §, $, % or & inside longer text stay as
    // typed.
    if (text.size() != 1)
        return;
    const int k = QStringLiteral("§$%&").indexOf(text.at(0));
    if (k < 0)
        return;
    // § picks category 1, $ category 2, % category 3 and & category 4. Clearing the field fires
    // textChanged again with empty text, which the size check above ignores.
    kategorieWaehlen(k + 1);
    feld->clear();
}

bool EntryEditor::FormKeyDown(QKeyEvent* e)
{
    const int key = e->key();
    const bool strg = e->modifiers() & Qt::ControlModifier;
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (istEnter(key)) {
        // With or without Ctrl: OK. Ctrl+Enter must never reach a control as text. On a
        // subscribed entry Enter only closes; a copy is made by the button alone.
        if (m_nurLesen)
            reject();
        else
            accept();
        return true;
    }
    // Qt's digit key codes are consecutive, so Ctrl+1 to Ctrl+9 pick categories 1 to 9, and Ctrl+0
    // picks 10.
    if (strg && key >= Qt::Key_1 && key <= Qt::Key_9) {
        kategorieWaehlen(key - Qt::Key_0);
        return true;
    }
    if (strg && key == Qt::Key_0) {
        kategorieWaehlen(10);
        return true;
    }
    // Ctrl with the circumflex key goes back to item 0, "Keine Kategorie".
    if (strg && CircumflexKey::matches(*e)) {
        kategorieWaehlen(0);
        e->accept();
        return true;
    }
    if (key == Qt::Key_PageDown) {
        kategorieWaehlen(CBKat->currentIndex() + 1);
        return true;
    }
    if (key == Qt::Key_PageUp) {
        // Stops at item 0; there is no wrap to the last category.
        if (CBKat->currentIndex() > 0)
            kategorieWaehlen(CBKat->currentIndex() - 1);
        return true;
    }
    // Works from any page, although the checkbox sits on the appointment page.
    if (strg && key == Qt::Key_Space) {
        t_checkable->toggle();
        return true;
    }
    // Returning false lets the key go on to the focused control or to the base dialog.
    return false;
}

void EntryEditor::anZeitfeld(QKeyEvent& event)
{
    // Straight to the picker: the dialog's own key handling must not see it again.
    t_time->removeEventFilter(this);
    // sendEvent delivers the key synchronously, so the filter is back in place before the next
    // real key arrives.
    QCoreApplication::sendEvent(t_time, &event);
    t_time->installEventFilter(this);
}

// A synthetic Right key, which moves the picker from the hours to the minutes.
void EntryEditor::rechtsAnZeit()
{
    QKeyEvent rechts(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    anZeitfeld(rechts);
}

// Handles typed characters on t_time. m_zeitZaehler counts keys since focus-in and goes negative
// after the second key. When that second key is not a separator, Right follows it. For "1800", '1'
// and '8' make the count 2, so Right comes after '8' and the zeros land in the minutes. For
// "9:30", the ':' is the second key, so no extra Right is sent, because the picker moves on by
// itself. Backspace counts as a key here too.
bool EntryEditor::t_timeKeyPress(QKeyEvent* e)
{
    const bool rueck = e->key() == Qt::Key_Backspace;
    const QString text = e->text();
    if (!rueck && (text.size() != 1 || !text.at(0).isPrint()))
        return false; // not a character key
    // Ctrl and Alt combinations are left to the picker or to the normal key handling.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QChar c = rueck ? QChar(8) : text.at(0);
    const bool trenner = c == u'.' || c == u',' || c == u':';

    bool rechts = false;
    if (m_zeitZaehler >= 0) {
        ++m_zeitZaehler;
        if (m_zeitZaehler == 2) {
            m_zeitZaehler = -2;
            rechts = !trenner;
        }
    } else {
        --m_zeitZaehler;
    }
    // A separator typed as the third key, for example after "18", also sends Right, which keeps
    // the picker in the minutes.
    if (m_zeitZaehler == -3 && trenner)
        rechts = true;

    // Backspace resets the whole time to 00:00 instead of deleting one digit.
    if (rueck) {
        t_time->setTime(QTime(0, 0));
    } else if (const int k = QStringLiteral("§$%&").indexOf(c); k >= 0) {
        kategorieWaehlen(k + 1);
    } else if (c.isDigit() || trenner) {
        // A fresh copy is sent, because anZeitfeld needs an event it can deliver again.
        QKeyEvent kopie(QEvent::KeyPress, e->key(), e->modifiers(), e->text());
        anZeitfeld(kopie);
    } else {
        // Any other printable character starts the entry text. It is put in front of the existing
        // text, and focus and cursor move to the end of the text field. A space only moves the
        // focus.
        if (c != u' ')
            t_text->setText(c + t_text->text());
        t_text->setFocus(Qt::OtherFocusReason);
        t_text->deselect();
        t_text->setCursorPosition(t_text->text().size());
    }
    // The step to the minutes follows the key that caused it, as a key typed after it
    // would: the second hour digit still lands in the hours.
    if (rechts)
        rechtsAnZeit();
    return true;
}

bool EntryEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Each new visit to the time picker restarts its key count.
    if (event->type() == QEvent::FocusIn && watched == t_time)
        m_zeitZaehler = 0;
    // An open drop-down list (the categories, say) takes its keys first: Esc closes
    // only the list, Enter only chooses.
    const bool inKlappListe = QApplication::activePopupWidget() != nullptr;
    if (event->type() == QEvent::KeyPress && !inKlappListe) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(e))
            return true;
        // Called only after FormKeyDown has declined the key, so Enter, Esc and the category
        // shortcuts win over time typing.
        if (watched == t_time && t_timeKeyPress(e))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Keys that reach the dialog itself, with no child filtering them, get the same shortcuts.
void EntryEditor::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

void EntryEditor::BrowseBitBtn1Click()
{
    QString datei;
    // When a chooser callable is set, it replaces the file dialog. Either way an empty result
    // leaves the link unchanged.
    if (m_dateiWaehler) {
        datei = m_dateiWaehler();
    } else {
        QFileDialog dialog(this, QStringLiteral("Datei wählen..."));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            datei = dialog.selectedFiles().constFirst();
    }
    if (!datei.isEmpty())
        DocumentLinkEdit->setText(QDir::toNativeSeparators(datei));
}

// Returns a warning text and points *feld at the offending count field when the chosen series kind
// has a count of 0; otherwise it returns an empty string and leaves *feld unset. feld must not be
// null.
QString EntryEditor::serieOhneTag(QWidget** feld) const
{
    const int art = std::max(0, st_RadioGroup1->checkedId());
    // Shared ending of both warnings.
    const QString folge = QStringLiteral(" ein, sonst erscheint der Serientermin an keinem Tag.");
    if (art == SerienArt::AlleN && st_alleTageZahl->value() == 0) {
        *feld = st_alleTageZahl;
        return QStringLiteral("Bitte geben Sie bei \"alle\" eine Anzahl ab 1") + folge;
    }
    if (art == SerienArt::AmNten && st_JederAnz->value() == 0) {
        *feld = st_JederAnz;
        return QStringLiteral("Bitte geben Sie bei \"an jedem\" eine Zahl ab 1") + folge;
    }
    return {};
}

void EntryEditor::done(int result)
{
    // A series with an empty count would be saved and then never be seen again.
    if (result == QDialog::Accepted && m_seite == EditorSeite::Serie) {
        QWidget* feld = nullptr;
        const QString fehler = serieOhneTag(&feld);
        if (!fehler.isEmpty()) {
            UserDialogs::instance().message(fehler, UserDialogs::Icon::Warning);
            feld->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Cancelled or not, the next new appointment starts with this choice.
    m_checkableTag = t_checkable->isChecked();
    // Saved on every close that passes the check, including cancel.
    einstellungenSpeichern();
    QDialog::done(result);
}

// --- settings -----------------------------------------------------------------------------

void EntryEditor::einstellungenLaden()
{
    if (!m_settings)
        return;
    // A missing value reads as 0, which gives false.
    m_checkableTag = m_settings->intValue(Fenstername, QStringLiteral("t_checkable.Tag"), 0) != 0;
}

void EntryEditor::einstellungenSpeichern()
{
    if (!m_settings)
        return;
    // The Batch object lives until the function returns, so both writes below happen while it
    // exists.
    SettingsStore::Batch gruppe(*m_settings);
    m_settings->setInt(Fenstername, QStringLiteral("t_checkable.Tag"), m_checkableTag ? 1 : 0);
    m_settings->setGeometry(Fenstername, {frameGeometry(), 0});
}

} // namespace tirsanel
