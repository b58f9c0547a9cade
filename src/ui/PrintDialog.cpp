#include "PrintDialog.h"

#include "exchange/BildAnordnung.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

QColor ausTColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

} // namespace

TForm9::TForm9(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(DruckenTitel);
    auto* layout = new QVBoxLayout(this);
    m_stufen = new QStackedWidget(this);
    m_stufen->addWidget(baueErsteStufe());
    m_stufen->addWidget(baueZweiteStufe());
    layout->addWidget(m_stufen);
    zuruecksetzen();
    setZoom(100);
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
    connect(weiter, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    return seite;
}

QLabel* TForm9::bauePanel(const QString& name, const QString& text, const QColor& farbe)
{
    auto* panel = new QLabel(text, m_blatt);
    panel->setObjectName(name);
    panel->setAlignment(Qt::AlignCenter);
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
    m_titelVorschau = new QLabel(m_blatt);
    m_untertitelVorschau = new QLabel(m_blatt);
    for (QLabel* l : {m_titelVorschau, m_untertitelVorschau}) {
        QFont f = l->font();
        f.setPixelSize(l == m_titelVorschau ? 6 : 4);
        l->setFont(f);
    }
    m_titelVorschau->move(10, 10);
    m_untertitelVorschau->move(10, 17);
    connect(m_titel, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_titelVorschau->setText(t);
        m_titelVorschau->adjustSize();
    });
    connect(m_untertitel, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_untertitelVorschau->setText(t);
        m_untertitelVorschau->adjustSize();
    });
    m_panelImg = bauePanel(QStringLiteral("PanelImg"), QString(), Qt::white);
    m_panelImg->setScaledContents(true);
    m_panelToDo =
        bauePanel(QStringLiteral("PanelToDo"), QStringLiteral("to-do-Liste"), QColor(0xA6, 0xCA, 0xF0));
    m_panelNotizen =
        bauePanel(QStringLiteral("PanelNotizen"), QStringLiteral("Tagesnotizen"), QColor(0xC0, 0xDC, 0xC0));
    m_panelAufgaben =
        bauePanel(QStringLiteral("PanelAufgaben"), QStringLiteral("Aufgaben"), ausTColor(11786747));
    m_panelAufgaben->setGeometry(25, 180, 75, 60);
    links->addWidget(m_blatt, 0, Qt::AlignHCenter);
    layout->addLayout(links);

    auto* rechts = new QVBoxLayout;
    m_zoomText = new QLabel(QStringLiteral("Kalenderdarstellung: Zoom:"), seite);
    m_zoom = new QSlider(Qt::Horizontal, seite);
    m_zoom->setObjectName(QStringLiteral("TB"));
    m_zoom->setRange(10, 100);
    m_zoom->setSingleStep(5);
    m_zoom->setPageStep(5);
    connect(m_zoom, &QSlider::valueChanged, this, [this](int wert) {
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
    m_notizenDrucken = new QCheckBox(QStringLiteral("Tagesnotizen mitdrucken"), seite);
    m_aufgabenDrucken = new QCheckBox(QStringLiteral("Aufgaben mitdrucken"), seite);
    for (QCheckBox* c : {m_todoDrucken, m_notizenDrucken, m_aufgabenDrucken}) {
        rechts->addWidget(c);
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
    auto* ausrichtungLayout = new QHBoxLayout(ausrichtung);
    m_hoch = new QRadioButton(QStringLiteral("Hochformat"), ausrichtung);
    m_quer = new QRadioButton(QStringLiteral("Querformat"), ausrichtung);
    m_hoch->setChecked(true);
    ausrichtungLayout->addWidget(m_hoch);
    ausrichtungLayout->addWidget(m_quer);
    connect(m_quer, &QRadioButton::toggled, this, &TForm9::blattAnpassen);
    rechts->addWidget(ausrichtung);
    auto* hinweis = new QPlainTextEdit(seite);
    hinweis->setReadOnly(true);
    hinweis->setPlainText(
        QStringLiteral("Position der Elemente auf dem Blatt verändern:\nMit gedrückter linker "
                       "Maustaste ziehen,\n\nGröße der Elemente auf dem Blatt verändern:\nMit "
                       "gedrückter rechter Maustaste ziehen."));
    hinweis->setMaximumHeight(90);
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
    blattAnpassen();
    return seite;
}

bool TForm9::ersteStufe(const QString& titel)
{
    setWindowTitle(titel);
    m_stufen->setCurrentIndex(0);
    adjustSize();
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

bool TForm9::zweiteStufe(const QImage& bild, const QString& titel, const QString& untertitel)
{
    m_bild = bild;
    m_panelImg->setPixmap(QPixmap::fromImage(bild));
    m_titel->setText(titel);
    m_untertitel->setText(untertitel);
    m_stufen->setCurrentIndex(1);
    blattAnpassen();
    adjustSize();
    return exec() == QDialog::Accepted;
}

void TForm9::blattAnpassen()
{
    m_blatt->setFixedSize(blatt());
    m_panelToDo->setVisible(m_todoDrucken->isChecked());
    m_panelNotizen->setVisible(m_notizenDrucken->isChecked());
    m_panelAufgaben->setVisible(m_aufgabenDrucken->isChecked());
    zoomAnwenden();
}

void TForm9::zoomAnwenden()
{
    if (!m_bild.isNull()) {
        m_zoomText->setText(QStringLiteral("Zoom: ") + QString::number(m_zoom->value()) +
                            QStringLiteral(" %"));
        m_panelImg->resize(DruckBlatt::vorschau(m_bild.size(), blatt(), m_zoom->value()));
    }
}

void TForm9::zuruecksetzen()
{
    m_zoom->setValue(50);
    const QSize b = blatt();
    m_panelImg->move(DruckBlatt::bildNachZuruecksetzen(b, QSize()).topLeft());
    m_panelNotizen->setGeometry(DruckBlatt::notizenNachZuruecksetzen());
    m_panelToDo->setGeometry(DruckBlatt::todoNachZuruecksetzen());
    zoomAnwenden();
}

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

// Left button: the panel follows the mouse; right button: its size does.
bool TForm9::eventFilter(QObject* watched, QEvent* event)
{
    auto* panel = qobject_cast<QWidget*>(watched);
    if (!panel || panel->parentWidget() != m_blatt)
        return QDialog::eventFilter(watched, event);
    auto* maus = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_gezogen = panel;
        m_knopf = maus->button();
        m_griff = maus->position().toPoint();
        return true;
    case QEvent::MouseMove:
        if (m_gezogen != panel)
            break;
        if (m_knopf == Qt::LeftButton)
            panel->move(panel->mapToParent(maus->position().toPoint()) - m_griff);
        else if (m_knopf == Qt::RightButton)
            panel->resize(std::max(5, maus->position().toPoint().x()),
                          std::max(5, maus->position().toPoint().y()));
        return true;
    case QEvent::MouseButtonRelease:
        m_gezogen = nullptr;
        m_knopf = Qt::NoButton;
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tirsanel
