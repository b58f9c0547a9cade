/*
 * A two-stage print dialog. The first stage chooses how the days are laid out and which colours
 * are dropped. The second shows a scaled sheet with the title, the subtitle, the picture and the
 * optional to-do, notes and task panels, which can be dragged and resized with the mouse. The flag
 * m_eigeneAnordnung decides whether blattAnpassen rebuilds the standard layout through
 * DruckBlatt::standard or keeps the user's places and only rescales the picture by the zoom. The
 * settings are read in the constructor and written in done(), with keys built from the widgets'
 * object names.
 */
#include "PrintDialog.h"

#include "exchange/BildAnordnung.h"
#include "storage/SettingsStore.h"
#include "ui/DruckSeite.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

// The int packs red in its lowest byte, green in the next and blue in the third: for example,
// 0x0000FF gives red 255, green 0, blue 0.
QColor ausTColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// A sheet upright or across, with a folded corner and a few lines of text.
QIcon seitenSymbol(bool quer)
{
    QPixmap bild(24, 24);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    // Both sheets sit centred in the 24×24 pixmap, the portrait one 14×20 and the landscape one
    // 20×14.
    const QRect blatt = quer ? QRect(2, 5, 20, 14) : QRect(5, 2, 14, 20);
    const int ecke = 4;
    const QPoint rechtsOben = blatt.topRight();
    // The outline cuts the top-right corner diagonally by 4 pixels, and the polyline below draws
    // the folded flap inside it.
    const QPolygon umriss{blatt.topLeft(), rechtsOben - QPoint(ecke, 0), rechtsOben + QPoint(0, ecke),
                          blatt.bottomRight(), blatt.bottomLeft()};
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawPolygon(umriss);
    p.drawPolyline(QPolygon{rechtsOben - QPoint(ecke, 0), rechtsOben - QPoint(ecke, -ecke),
                            rechtsOben + QPoint(0, ecke)});
    p.setPen(QColor(120, 150, 200));
    // Lines every 3 pixels, from 5 below the top to just above the bottom: the portrait sheet (top
    // 2, bottom 21) gets lines at y 7, 10, 13, 16 and 19.
    for (int y = blatt.top() + 5; y < blatt.bottom() - 1; y += 3)
        p.drawLine(blatt.left() + 2, y, blatt.right() - 3, y);
    return QIcon(bild);
}

// A settings key is the object name plus the property, for example "TB.Position" for the zoom
// slider, so renaming a widget loses its stored values.
QString eigenschaft(const QWidget* w, const char* name)
{
    return w->objectName() + QLatin1Char('.') + QLatin1String(name);
}

} // namespace

// Stage 0 must be the first page and stage 1 the second, because stufeZeigen switches by index.
// zuruecksetzen needs widgets from both stages and lays out the defaults that the loaded settings
// then override.
TForm9::TForm9(QWidget* parent, SettingsStore* settings) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(DruckenTitel);
    auto* layout = new QVBoxLayout(this);
    m_stufen = new QStackedWidget(this);
    m_stufen->addWidget(baueErsteStufe());
    m_stufen->addWidget(baueZweiteStufe());
    layout->addWidget(m_stufen);
    zuruecksetzen();
    if (m_settings)
        einstellungenLaden(*m_settings);
}

QWidget* TForm9::baueErsteStufe()
{
    auto* seite = new QWidget(this);
    auto* layout = new QVBoxLayout(seite);
    auto* wie = new QGroupBox(QStringLiteral(" Anordnung der Tage beim Drucken: "), seite);
    wie->setObjectName(QStringLiteral("wieDrucken"));
    wie->setToolTip(
        QStringLiteral("Legt die Anordnung der Tage beim Drucken fest - entweder als lange Liste oder "
                       "im Wandkalenderstil"));
    auto* wieLayout = new QHBoxLayout(wie);
    m_nebeneinander = new QRadioButton(QStringLiteral("Monate nebeneinander"), wie);
    m_untereinander = new QRadioButton(QStringLiteral("Alle Tage untereinander"), wie);
    m_nebeneinander->setChecked(true);
    wieLayout->addWidget(m_nebeneinander);
    wieLayout->addWidget(m_untereinander);
    layout->addWidget(wie);
    m_moFr = new QCheckBox(QStringLiteral("Montag - Freitag ohne Hintergrundfarben"), seite);
    m_moFr->setObjectName(QStringLiteral("MoFrohneColor"));
    m_saSo = new QCheckBox(QStringLiteral("Samstag und Sonntag ohne Hintergrundfarben"), seite);
    m_saSo->setObjectName(QStringLiteral("SaSoohneColor"));
    m_grau = new QCheckBox(QStringLiteral("Graustufen"), seite);
    m_grau->setObjectName(QStringLiteral("graustufen"));
    layout->addWidget(m_moFr);
    layout->addWidget(m_saSo);
    layout->addWidget(m_grau);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    auto* weiter = new QPushButton(QStringLiteral("Weiter"), seite);
    weiter->setObjectName(QStringLiteral("dxButton3"));
    weiter->setDefault(true);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"), seite);
    abbrechen->setObjectName(QStringLiteral("dxButton4"));
    knoepfe->addWidget(weiter);
    knoepfe->addWidget(abbrechen);
    layout->addLayout(knoepfe);
    // Weiter ends this exec() with Accepted, so the dialog closes and is opened again by
    // zweiteStufe.
    connect(weiter, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    return seite;
}

// The panels are children of m_blatt and have this dialog as their event filter, which is how
// eventFilter recognises them for dragging.
QLabel* TForm9::bauePanel(const QString& name, const QString& text, const QColor& farbe)
{
    auto* panel = new QLabel(text, m_blatt);
    panel->setObjectName(name);
    panel->setAlignment(Qt::AlignCenter);
    // A narrow panel beside the picture breaks its name instead of cutting it.
    panel->setWordWrap(true);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, farbe);
    panel->setPalette(pal);
    panel->setFrameShape(QFrame::Box);
    QFont f = panel->font();
    f.setPixelSize(9);
    panel->setFont(f);
    panel->installEventFilter(this);
    return panel;
}

QWidget* TForm9::baueZweiteStufe()
{
    auto* seite = new QWidget(this);
    auto* layout = new QHBoxLayout(seite);
    auto* links = new QVBoxLayout;
    m_titel = new QLineEdit(seite);
    m_titel->setObjectName(QStringLiteral("Titel"));
    m_untertitel = new QLineEdit(seite);
    m_untertitel->setObjectName(QStringLiteral("Untertitel"));
    // Wide enough for the preset title and subtitle with their dates.
    for (QLineEdit* e : {m_titel, m_untertitel})
        e->setMinimumWidth(300);
    links->addWidget(new QLabel(QStringLiteral("Titel"), seite));
    links->addWidget(m_titel);
    links->addWidget(new QLabel(QStringLiteral("Untertitel"), seite));
    links->addWidget(m_untertitel);
    m_blatt = new QWidget(seite);
    m_blatt->setObjectName(QStringLiteral("Blatt"));
    m_blatt->setAutoFillBackground(true);
    QPalette weiss = m_blatt->palette();
    weiss.setColor(QPalette::Window, Qt::white);
    m_blatt->setPalette(weiss);
    // The tiny fonts, 6 and 4 pixels, imitate the title sizes at the preview's scale.
    m_titelVorschau = new QLabel(m_blatt);
    m_untertitelVorschau = new QLabel(m_blatt);
    for (QLabel* l : {m_titelVorschau, m_untertitelVorschau}) {
        QFont f = l->font();
        f.setPixelSize(l == m_titelVorschau ? 6 : 4);
        l->setFont(f);
    }
    // The preview follows every keystroke, and adjustSize lets the label grow with the text.
    connect(m_titel, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_titelVorschau->setText(t);
        m_titelVorschau->adjustSize();
    });
    connect(m_untertitel, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_untertitelVorschau->setText(t);
        m_untertitelVorschau->adjustSize();
    });
    m_panelImg = bauePanel(QStringLiteral("PanelImg"), QString(), Qt::white);
    // Scaled contents let the pixmap fill whatever size zoomAnwenden gives the panel.
    m_panelImg->setScaledContents(true);
    m_panelToDo =
        bauePanel(QStringLiteral("PanelToDo"), QStringLiteral("to-do-Liste"), QColor(0xA6, 0xCA, 0xF0));
    // The soft hyphen puts a hyphen where the wrapped name breaks.
    m_panelNotizen = bauePanel(QStringLiteral("PanelNotizen"), QStringLiteral("Tages\u00ADnotizen"),
                               QColor(0xC0, 0xDC, 0xC0));
    m_panelAufgaben =
        bauePanel(QStringLiteral("PanelAufgaben"), QStringLiteral("Aufgaben"), ausTColor(11786747));
    // Only this panel gets a geometry here; the others get theirs in standardAnordnen.
    m_panelAufgaben->setGeometry(DruckBlatt::aufgabenNachZuruecksetzen());
    links->addWidget(m_blatt, 0, Qt::AlignHCenter);
    // The lower landscape sheet leaves room below; the fields stay with their labels.
    links->addStretch(1);
    layout->addLayout(links);

    auto* rechts = new QVBoxLayout;
    m_zoomText = new QLabel(QStringLiteral("Kalenderdarstellung: Zoom:"), seite);
    m_zoom = new QSlider(Qt::Horizontal, seite);
    m_zoom->setObjectName(QStringLiteral("TB"));
    m_zoom->setRange(10, 100);
    m_zoom->setSingleStep(5);
    m_zoom->setPageStep(5);
    // A zoom the user chooses is part of his own arrangement.
    connect(m_zoom, &QSlider::actionTriggered, this, [this] { m_eigeneAnordnung = true; });
    connect(m_zoom, &QSlider::valueChanged, this, [this](int wert) {
        // Rounds to the nearest multiple of 5: 47 becomes 45 and 48 becomes 50. Setting the
        // rounded value emits valueChanged again, which applies the zoom, so the return avoids
        // applying it twice.
        const int gerundet = (wert + 2) / 5 * 5;
        if (gerundet != wert) {
            m_zoom->setValue(gerundet);
            return;
        }
        zoomAnwenden();
    });
    rechts->addWidget(m_zoomText);
    rechts->addWidget(m_zoom);
    m_todoDrucken = new QCheckBox(QStringLiteral("To-Do-Liste mitdrucken"), seite);
    m_todoDrucken->setObjectName(QStringLiteral("ToDoMitdrucken"));
    m_notizenDrucken = new QCheckBox(QStringLiteral("Tagesnotizen mitdrucken"), seite);
    m_notizenDrucken->setObjectName(QStringLiteral("NotizenMitdrucken"));
    m_aufgabenDrucken = new QCheckBox(QStringLiteral("Aufgaben mitdrucken"), seite);
    m_aufgabenDrucken->setObjectName(QStringLiteral("AufgabenMitdrucken"));
    for (QCheckBox* c : {m_todoDrucken, m_notizenDrucken, m_aufgabenDrucken}) {
        rechts->addWidget(c);
        // Showing or hiding a panel needs a new layout of the sheet.
        connect(c, &QCheckBox::toggled, this, &TForm9::blattAnpassen);
    }
    auto* schriftZeile = new QHBoxLayout;
    schriftZeile->addWidget(new QLabel(QStringLiteral("Schriftgröße"), seite));
    m_schrift = new QSpinBox(seite);
    m_schrift->setObjectName(QStringLiteral("TextOutFontSize"));
    m_schrift->setRange(4, 72);
    m_schrift->setValue(10);
    m_schrift->setToolTip(
        QStringLiteral("Stellt die Schriftgröße ein, mit der die Todo-Liste und die Tagesnotizen "
                       "ggf. gedruckt werden."));
    schriftZeile->addWidget(m_schrift);
    rechts->addLayout(schriftZeile);
    auto* ausrichtung = new QGroupBox(QStringLiteral(" Ausrichtung "), seite);
    ausrichtung->setObjectName(QStringLiteral("Ausrichtung"));
    auto* ausrichtungLayout = new QHBoxLayout(ausrichtung);
    m_hoch = new QRadioButton(QStringLiteral("Hochformat"), ausrichtung);
    m_quer = new QRadioButton(QStringLiteral("Querformat"), ausrichtung);
    m_hoch->setChecked(true);
    m_hochBild = new QToolButton(ausrichtung);
    m_hochBild->setObjectName(QStringLiteral("ImgHochformat"));
    m_querBild = new QToolButton(ausrichtung);
    m_querBild->setObjectName(QStringLiteral("ImgQuerformat"));
    // Exclusive: clicking the chosen picture again keeps it chosen.
    auto* bilder = new QButtonGroup(ausrichtung);
    for (QToolButton* b : {m_hochBild, m_querBild}) {
        bilder->addButton(b);
        const bool quer = b == m_querBild;
        b->setIcon(seitenSymbol(quer));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setCheckable(true);
        b->setChecked(!quer);
        b->setToolTip(quer ? QStringLiteral("Querformat") : QStringLiteral("Hochformat"));
        connect(b, &QToolButton::clicked, this, [this, quer] { setQuerformat(quer); });
    }
    ausrichtungLayout->addWidget(m_hochBild);
    ausrichtungLayout->addWidget(m_hoch);
    ausrichtungLayout->addWidget(m_querBild);
    ausrichtungLayout->addWidget(m_quer);
    // Only m_quer is watched: the two radios are exclusive, so any change of orientation toggles
    // it.
    connect(m_quer, &QRadioButton::toggled, this, [this](bool quer) {
        m_querBild->setChecked(quer);
        m_hochBild->setChecked(!quer);
        blattAnpassen();
    });
    rechts->addWidget(ausrichtung);
    auto* hinweis = new QPlainTextEdit(seite);
    hinweis->setReadOnly(true);
    hinweis->setPlainText(
        QStringLiteral("Position der Elemente auf dem Blatt verändern:\nMit gedrückter linker "
                       "Maustaste ziehen,\n\nGröße der Elemente auf dem Blatt verändern:\nMit "
                       "gedrückter rechter Maustaste ziehen."));
    // Room for the whole note, each line unbroken, so it needs no scroll bars.
    hinweis->setLineWrapMode(QPlainTextEdit::NoWrap);
    hinweis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hinweis->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics fm = hinweis->fontMetrics();
    // Both margins and both frame sides, plus 6 pixels of slack: with a margin of 4 and a frame of
    // 1 this is 2×(4+1)+6 = 16.
    const int innen =
        2 * (static_cast<int>(hinweis->document()->documentMargin()) + hinweis->frameWidth()) + 6;
    hinweis->setMinimumWidth(
        fm.horizontalAdvance(QStringLiteral("Position der Elemente auf dem Blatt verändern:")) + innen);
    // Five line heights fit the note's five lines, the blank one included.
    hinweis->setFixedHeight(fm.lineSpacing() * 5 + innen);
    rechts->addWidget(hinweis);
    auto* zuruecksetzenKnopf = new QPushButton(QStringLiteral("Zurücksetzen"), seite);
    connect(zuruecksetzenKnopf, &QPushButton::clicked, this, &TForm9::zuruecksetzen);
    rechts->addWidget(zuruecksetzenKnopf);
    rechts->addStretch(1);
    auto* knoepfe = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), seite);
    ok->setDefault(true);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"), seite);
    knoepfe->addWidget(ok);
    knoepfe->addWidget(abbrechen);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    rechts->addLayout(knoepfe);
    layout->addLayout(rechts);
    // At build time there is no picture yet, so zoomAnwenden does nothing; this only places the
    // titles and sets the panels' visibility.
    blattAnpassen();
    return seite;
}

// Modal; the result is true only when Weiter accepted the dialog.
bool TForm9::ersteStufe(const QString& titel)
{
    setWindowTitle(titel);
    stufeZeigen(0);
    return exec() == QDialog::Accepted;
}

MarkedDaysPicture::Optionen TForm9::optionen() const
{
    MarkedDaysPicture::Optionen o;
    o.nebeneinander = m_nebeneinander->isChecked();
    o.moFrOhneFarbe = m_moFr->isChecked();
    o.saSoOhneFarbe = m_saSo->isChecked();
    o.graustufen = m_grau->isChecked();
    return o;
}

// The picture's size drives the standard layout and the zoom preview. The cursor goes to position
// 0 so that long preset titles show their beginning.
bool TForm9::zweiteStufe(const QImage& bild, const QString& titel, const QString& untertitel)
{
    m_bild = bild;
    m_panelImg->setPixmap(QPixmap::fromImage(bild));
    m_titel->setText(titel);
    m_untertitel->setText(untertitel);
    m_titel->setCursorPosition(0);
    m_untertitel->setCursorPosition(0);
    stufeZeigen(1);
    blattAnpassen();
    return exec() == QDialog::Accepted;
}

// The window takes the size of the stage it shows: the first is a small strip, the second
// the whole sheet.
void TForm9::stufeZeigen(int stufe)
{
    // QStackedLayout leaves pages with an Ignored policy out of its size hint, so the hint follows
    // only the shown page and the window can shrink again.
    for (int i = 0; i < m_stufen->count(); ++i) {
        const QSizePolicy::Policy p = i == stufe ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_stufen->widget(i)->setSizePolicy(p, p);
    }
    m_stufen->setCurrentIndex(stufe);
    m_stufen->adjustSize();
    adjustSize();
    resize(sizeHint());
}

// Example: for a 200×280 sheet the margin is 280/20 = 14, so the title sits at (14, 14).
void TForm9::blattAnpassen()
{
    m_blatt->setFixedSize(blatt());
    // Title and subtitle where the printed page has them: a twentieth of the longer side
    // from the corner, the subtitle 1.1 title heights lower.
    const int rand = std::max(blatt().width(), blatt().height()) / 20;
    m_titelVorschau->move(rand, rand);
    m_untertitelVorschau->move(rand, rand + static_cast<int>(m_titelVorschau->fontMetrics().height() * 1.1));
    m_panelToDo->setVisible(m_todoDrucken->isChecked());
    m_panelNotizen->setVisible(m_notizenDrucken->isChecked());
    m_panelAufgaben->setVisible(m_aufgabenDrucken->isChecked());
    // With the user's own layout the panels keep their places, and only the picture's size follows
    // the zoom.
    if (m_eigeneAnordnung)
        zoomAnwenden();
    else
        standardAnordnen();
}

// Until the user moves, sizes or zooms something, the sheet follows the picture, the
// orientation and the shown panels.
void TForm9::standardAnordnen()
{
    // The standard layout starts below whichever is lower: the page's header or the subtitle in
    // the preview.
    const int kopfUnten = std::max(DruckSeite::kopfUntenAufBlatt(blatt()),
                                   m_untertitelVorschau->y() + m_untertitelVorschau->fontMetrics().height());
    const DruckBlatt::Anordnung a = DruckBlatt::standard(
        blatt(), m_bild.size(), kopfUnten,
        {m_todoDrucken->isChecked(), m_notizenDrucken->isChecked(), m_aufgabenDrucken->isChecked()});
    m_panelImg->move(a.bild.topLeft());
    m_panelToDo->setGeometry(a.todo);
    m_panelNotizen->setGeometry(a.notizen);
    m_panelAufgaben->setGeometry(a.aufgaben);
    // The blocker keeps the rounding handler from running, so the layout's zoom is kept as given,
    // and the zoom is then applied directly.
    const QSignalBlocker still(m_zoom);
    m_zoom->setValue(a.zoom);
    zoomAnwenden();
}

void TForm9::zoomAnwenden()
{
    // Without a picture there is nothing to scale, and the zoom text keeps its label.
    if (!m_bild.isNull()) {
        m_zoomText->setText(QStringLiteral("Zoom: ") + QString::number(m_zoom->value()) +
                            QStringLiteral(" %"));
        m_panelImg->resize(DruckBlatt::vorschau(m_bild.size(), blatt(), m_zoom->value()));
    }
}

void TForm9::zuruecksetzen()
{
    m_eigeneAnordnung = false;
    standardAnordnen();
}

// Checking a radio that is already checked toggles nothing, so then no new layout happens.
// Otherwise m_quer's toggled handler syncs the pictures and calls blattAnpassen.
void TForm9::setQuerformat(bool quer)
{
    (quer ? m_quer : m_hoch)->setChecked(true);
}

void TForm9::setZoom(int zoom)
{
    m_zoom->setValue(zoom);
}

QString TForm9::titel() const
{
    return m_titel->text();
}

QString TForm9::untertitel() const
{
    return m_untertitel->text();
}

bool TForm9::querformat() const
{
    return m_quer->isChecked();
}

int TForm9::zoom() const
{
    return m_zoom->value();
}

// The sheet size depends only on the orientation.
QSize TForm9::blatt() const
{
    return DruckBlatt::blatt(querformat());
}

QRect TForm9::bildPanel() const
{
    return m_panelImg->geometry();
}

QRect TForm9::todoPanel() const
{
    return m_panelToDo->geometry();
}

QRect TForm9::notizenPanel() const
{
    return m_panelNotizen->geometry();
}

QRect TForm9::aufgabenPanel() const
{
    return m_panelAufgaben->geometry();
}

bool TForm9::todoDrucken() const
{
    return m_todoDrucken->isChecked();
}

bool TForm9::notizenDrucken() const
{
    return m_notizenDrucken->isChecked();
}

bool TForm9::aufgabenDrucken() const
{
    return m_aufgabenDrucken->isChecked();
}

int TForm9::schriftgroesse() const
{
    return m_schrift->value();
}

// The picture panel comes first; the load and save loops go through all four.
QList<QWidget*> TForm9::blattPanels() const
{
    return {m_panelImg, m_panelToDo, m_panelNotizen, m_panelAufgaben};
}

// Each default is the widget's current state, so a missing key changes nothing. The radio choices
// are stored as ItemIndex on their group boxes.
void TForm9::einstellungenLaden(const SettingsStore& s)
{
    auto wahr = [&](const QWidget* w, const char* name, bool vorgabe) {
        return s.boolValue(Fenster, eigenschaft(w, name), vorgabe);
    };
    auto zahl = [&](const QWidget* w, const char* name, int vorgabe) {
        return s.intValue(Fenster, eigenschaft(w, name), vorgabe);
    };
    const QWidget* wie = m_nebeneinander->parentWidget();
    (zahl(wie, "ItemIndex", 0) == 1 ? m_untereinander : m_nebeneinander)->setChecked(true);
    for (QCheckBox* c : {m_moFr, m_saSo, m_grau, m_todoDrucken, m_notizenDrucken, m_aufgabenDrucken})
        c->setChecked(wahr(c, "Checked", c->isChecked()));
    m_schrift->setValue(zahl(m_schrift, "Value", m_schrift->value()));
    setQuerformat(zahl(m_hoch->parentWidget(), "ItemIndex", querformat() ? 1 : 0) == 1);
    // Places and zoom of a file without the mark were made before the sheet followed the
    // picture: they are the user's own unless they are the old layout.
    const int marke = zahl(m_blatt, "Tag", -1);
    m_eigeneAnordnung = marke == kEigeneAnordnung;
    // An older file counts as the user's own layout if any of the three text panels differs from
    // its reset rectangle, or if its zoom is neither 100 nor 50.
    if (marke == -1) {
        const QList<QRect> alt{DruckBlatt::todoNachZuruecksetzen(), DruckBlatt::notizenNachZuruecksetzen(),
                               DruckBlatt::aufgabenNachZuruecksetzen()};
        const QList<QWidget*> panels{m_panelToDo, m_panelNotizen, m_panelAufgaben};
        for (qsizetype i = 0; i < panels.size(); ++i) {
            const QWidget* p = panels[i];
            const QRect r(zahl(p, "Left", alt[i].left()), zahl(p, "Top", alt[i].top()),
                          zahl(p, "Width", alt[i].width()), zahl(p, "Height", alt[i].height()));
            m_eigeneAnordnung = m_eigeneAnordnung || r != alt[i];
        }
        const int z = zahl(m_zoom, "Position", 100);
        m_eigeneAnordnung = m_eigeneAnordnung || (z != 100 && z != 50);
    }
    // For the standard layout the stored places are ignored and the sheet is laid out anew.
    if (!m_eigeneAnordnung) {
        blattAnpassen();
        return;
    }
    // A panel never shrinks to nothing, whatever the file says: it could not be taken
    // with the mouse any more.
    for (QWidget* p : blattPanels()) {
        const QRect r = p->geometry();
        p->setGeometry(zahl(p, "Left", r.left()), zahl(p, "Top", r.top()),
                       std::max(5, zahl(p, "Width", r.width())), std::max(5, zahl(p, "Height", r.height())));
    }
    // The value goes through the slider, so it is rounded to a multiple of 5. When it differs from
    // the current value, the picture panel is resized by it.
    setZoom(zahl(m_zoom, "Position", zoom()));
}

void TForm9::einstellungenSpeichern(SettingsStore& s) const
{
    // All the writes happen inside one SettingsStore::Batch, which lives until the end of the
    // method.
    SettingsStore::Batch gruppe(s);
    s.setInt(Fenster, eigenschaft(m_nebeneinander->parentWidget(), "ItemIndex"),
             m_untereinander->isChecked() ? 1 : 0);
    for (const QCheckBox* c : {m_moFr, m_saSo, m_grau, m_todoDrucken, m_notizenDrucken, m_aufgabenDrucken})
        s.setBool(Fenster, eigenschaft(c, "Checked"), c->isChecked());
    s.setInt(Fenster, eigenschaft(m_schrift, "Value"), m_schrift->value());
    s.setInt(Fenster, eigenschaft(m_hoch->parentWidget(), "ItemIndex"), querformat() ? 1 : 0);
    s.setInt(Fenster, eigenschaft(m_zoom, "Position"), zoom());
    s.setInt(Fenster, eigenschaft(m_blatt, "Tag"), m_eigeneAnordnung ? kEigeneAnordnung : 0);
    for (const QWidget* p : blattPanels()) {
        s.setInt(Fenster, eigenschaft(p, "Left"), p->x());
        s.setInt(Fenster, eigenschaft(p, "Top"), p->y());
        s.setInt(Fenster, eigenschaft(p, "Width"), p->width());
        s.setInt(Fenster, eigenschaft(p, "Height"), p->height());
    }
}

// accept and reject both end here, so the settings are saved after each stage and on cancel too.
void TForm9::done(int ergebnis)
{
    if (m_settings)
        einstellungenSpeichern(*m_settings);
    QDialog::done(ergebnis);
}

// Left button: the panel follows the mouse; right button: its size does.
bool TForm9::eventFilter(QObject* watched, QEvent* event)
{
    auto* panel = qobject_cast<QWidget*>(watched);
    if (!panel || panel->parentWidget() != m_blatt)
        return QDialog::eventFilter(watched, event);
    const QEvent::Type typ = event->type();
    if (typ != QEvent::MouseButtonPress && typ != QEvent::MouseMove && typ != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    auto* maus = static_cast<QMouseEvent*>(event);
    switch (typ) {
    case QEvent::MouseButtonPress:
        // Any press, of any button, turns the layout into the user's own, so later changes of
        // orientation or panels no longer reset it.
        m_eigeneAnordnung = true;
        m_gezogen = panel;
        m_knopf = maus->button();
        // The grab point in the panel's own coordinates.
        m_griff = maus->position().toPoint();
        return true;
    case QEvent::MouseMove:
        // Moves over a panel other than the one being dragged are passed on to the base filter.
        if (m_gezogen != panel)
            break;
        // The grab point stays under the cursor: with a grab at (10,5) and the mouse at local
        // (30,20) on a panel at (100,50), the new place is (130,70) − (10,5) = (120,65). With the
        // right button, the size becomes the local mouse position, so the bottom-right corner
        // follows the mouse, never below 5 pixels.
        if (m_knopf == Qt::LeftButton)
            panel->move(panel->mapToParent(maus->position().toPoint()) - m_griff);
        else if (m_knopf == Qt::RightButton)
            panel->resize(std::max(5, maus->position().toPoint().x()),
                          std::max(5, maus->position().toPoint().y()));
        return true;
    case QEvent::MouseButtonRelease:
        // Clearing the dragged panel makes later moves without a press fall through to the base
        // filter.
        m_gezogen = nullptr;
        m_knopf = Qt::NoButton;
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tirsanel
