/*
 * Builds the wallpaper page in two columns: on the left the thumbnail, its two buttons and the
 * enable box; on the right the drawing options as rows of labelled number fields and boxes, with
 * the choice at exit below them. The fields are made by SettingsFields from the setting names.
 * inSteuerelemente and ausSteuerelementen copy Einstellungen into and out of them field by field.
 * The page does no work itself: its buttons, a double click on the thumbnail and a change of the
 * enable box only emit signals for whoever connects them.
 */
#include "WallpaperSettingsPage.h"

#include "storage/Einstellungen.h"
#include "ui/settings/SettingsFields.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tirsanel {

using SettingsFields::check;
using SettingsFields::zahl;

namespace {

// Bound of the free position and offset fields, which accept -10000 to 10000.
constexpr int kFrei = 10000;

// A row of labelled fields: "x:" field "y:" field ...
QHBoxLayout* reihe(std::initializer_list<std::pair<QString, QWidget*>> teile)
{
    auto* r = new QHBoxLayout;
    for (const auto& [text, w] : teile) {
        if (!text.isEmpty())
            r->addWidget(new QLabel(text));
        if (w)
            r->addWidget(w);
    }
    r->addStretch();
    return r;
}

} // namespace

WallpaperSettingsPage::WallpaperSettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet1"));

    m_bild = new QLabel;
    m_bild->setObjectName(QStringLiteral("Image1"));
    // With scaled contents any thumbnail is squeezed to 102 by 79, whatever its aspect.
    m_bild->setFixedSize(102, 79);
    m_bild->setScaledContents(true);
    m_bild->setFrameShape(QFrame::Box);
    m_bild->setToolTip(
        QStringLiteral("Ich bin das Bild, das als Vorlage für die Desktop-Kalender-Darstellung "
                       "dient. Doppelklick mich um mich zu ändern."));
    // The page filters the thumbnail's events to catch a double click in eventFilter.
    m_bild->installEventFilter(this);
    auto* aendern = new QPushButton(QStringLiteral("Vorlage ändern..."));
    aendern->setObjectName(QStringLiteral("Button1"));
    // clicked is forwarded straight to the signal, which the controller connects to Button1Click.
    connect(aendern, &QPushButton::clicked, this, &WallpaperSettingsPage::vorlageAendernAngefordert);
    auto* vorschau = new QPushButton(QStringLiteral("Vorschau"));
    vorschau->setObjectName(QStringLiteral("DHGPreview"));
    vorschau->setToolTip(
        QStringLiteral("Bringt das Tirsanelbild wie unten eingestellt auf den Desktop-Hintergrund."));
    connect(vorschau, &QPushButton::clicked, this, &WallpaperSettingsPage::vorschauAngefordert);

    m_aktivieren = check("DHGonMinimizing", QStringLiteral("Aktivieren"));
    // toggled fires on programmatic changes too, which is why inSteuerelemente blocks this box's
    // signals while filling it.
    connect(m_aktivieren, &QCheckBox::toggled, this, &WallpaperSettingsPage::aktivierenGeaendert);
    m_belassen = new QRadioButton(QStringLiteral("aktuellen Kalender auf dem HG-Bild belassen"));
    // Both radio buttons end up children of the page, so Qt's auto-exclusivity keeps at most one
    // checked.
    m_belassen->setObjectName(QStringLiteral("DHGonClose"));
    m_wiederherstellen = new QRadioButton(QStringLiteral("normalen Hintergrund wiederherstellen"));
    m_wiederherstellen->setObjectName(QStringLiteral("DHGClearOnClose"));

    auto* links = new QVBoxLayout;
    links->addWidget(m_bild);
    links->addWidget(aendern);
    links->addWidget(vorschau);
    links->addWidget(m_aktivieren);
    links->addStretch();

    m_x = zahl("DHGPosiX", -kFrei, kFrei);
    m_y = zahl("DHGPosiY", -kFrei, kFrei);
    m_breite = zahl("DHGBreite", 4, 9999);
    m_alpha = zahl("DHGAlpha", 1, 100);
    // A stored value outside a field's range is clamped when shown, e.g. DHGDays 2 shows as 4 and
    // is saved back as 4.
    m_tage = zahl("DHGDays", 4, 100);
    m_verlaufX = check("DHGVerlaufX", QStringLiteral("mit Verlauf in x-Richtung"));
    m_verlaufY = check("DHGVerlaufY", QStringLiteral("mit V. in y-Richtung"));
    m_heute = zahl("HeuteYOffsetDHG", -kFrei, kFrei);
    m_notizen = check("TodoOnDHG", QStringLiteral("Notizen"));
    m_notizX = zahl("DHGNotizenPosiX", -kFrei, kFrei);
    m_notizY = zahl("DHGNotizenPosiY", -kFrei, kFrei);
    m_notizB = zahl("DHGNotizenPosiB", -kFrei, kFrei);
    m_aufgaben = check("AufgabenOnDHG", QStringLiteral("Aufgaben"));
    m_aufgabenX = zahl("DHGAufgabenPosiX", -kFrei, kFrei);
    m_aufgabenY = zahl("DHGAufgabenPosiY", -kFrei, kFrei);
    m_aufgabenB = zahl("DHGAufgabenPosiB", -kFrei, kFrei);
    m_listen = new QLineEdit;
    m_listen->setObjectName(QStringLiteral("DHGAufgabenListeSelection"));
    m_listen->setToolTip(QStringLiteral(
        "Hier können die Listen ausgewählt werden, deren Aufgaben auf dem Desktophintergrund erscheinen "
        "sollen.\nEinfach mehrere Listennamen hintereinander schreiben, Z.B. \"\"Einkaufsliste Filmliste "
        "Ausflugsziele\"\".\nFalls nichts angegeben wird, werden alle Listen mit allen Aufgaben angezeigt."));
    m_proZeile = zahl("DHGAufgabenListenProZeile", -kFrei, kFrei);
    m_yAbstand = zahl("DHGAufgabenListenYAbstand", -kFrei, kFrei);
    // These two fields share one label, so each gets its own name for screen readers.
    m_proZeile->setAccessibleName(QStringLiteral("Aufgabenlisten pro Zeile"));
    m_yAbstand->setAccessibleName(QStringLiteral("y-Abstand der Aufgabenlisten"));

    auto* rechts = new QVBoxLayout;
    rechts->addWidget(SettingsFields::ueberschrift(QStringLiteral("Optionen der Kalenderdarstellung")));
    rechts->addLayout(reihe({{QStringLiteral("Position:"), nullptr},
                             {QStringLiteral("x:"), m_x},
                             {QStringLiteral("y:"), m_y},
                             {QStringLiteral("B:"), m_breite}}));
    rechts->addLayout(reihe(
        {{QStringLiteral("Deckungskraft (%):"), m_alpha}, {QString(), m_verlaufX}, {QString(), m_verlaufY}}));
    rechts->addLayout(reihe({{QStringLiteral("Anzahl der anzuzeigenden Tage:"), m_tage}}));
    auto* heute = reihe({{QStringLiteral("Heute als"), m_heute}});
    // reihe gives label, m_heute, stretch; inserting at index 2 puts the trailing text after the
    // field and before the stretch, so it reads "Heute als [n]. Tag von oben anzeigen".
    heute->insertWidget(2, new QLabel(QStringLiteral(". Tag von oben anzeigen")));
    rechts->addLayout(heute);
    rechts->addLayout(reihe({{QString(), m_notizen},
                             {QStringLiteral("x:"), m_notizX},
                             {QStringLiteral("y:"), m_notizY},
                             {QStringLiteral("B:"), m_notizB}}));
    rechts->addLayout(reihe({{QString(), m_aufgaben},
                             {QStringLiteral("x:"), m_aufgabenX},
                             {QStringLiteral("y:"), m_aufgabenY},
                             {QStringLiteral("B:"), m_aufgabenB}}));
    rechts->addLayout(reihe({{QStringLiteral("Listen:"), m_listen},
                             {QStringLiteral("pro Zeile, y-Abstand:"), m_proZeile},
                             {QString(), m_yAbstand}}));
    rechts->addWidget(new QLabel(QStringLiteral("Beim Beenden von Tirsanel:")));
    rechts->addWidget(m_belassen);
    rechts->addWidget(m_wiederherstellen);
    rechts->addStretch();

    // The right column takes all spare width; the left keeps its natural size.
    auto* l = new QHBoxLayout(this);
    l->addLayout(links);
    l->addLayout(rechts, 1);
}

bool WallpaperSettingsPage::eventFilter(QObject* objekt, QEvent* ereignis)
{
    // The double click is consumed, so the label itself never sees it; every other event goes on
    // to the base handling.
    if (objekt == m_bild && ereignis->type() == QEvent::MouseButtonDblClick) {
        Q_EMIT vorlageAendernAngefordert();
        return true;
    }
    return QWidget::eventFilter(objekt, ereignis);
}

void WallpaperSettingsPage::setVorschauBild(const QString& pfad)
{
    m_bild->setPixmap(QPixmap(pfad));
}

void WallpaperSettingsPage::inSteuerelemente(const Einstellungen& e)
{
    {
        // Blocked so filling the box does not emit aktivierenGeaendert; loading an unchecked
        // setting would otherwise reach the controller as the user switching the calendar off.
        const QSignalBlocker still(m_aktivieren);
        m_aktivieren->setChecked(e.DHGonMinimizing);
    }
    // Both buttons are set explicitly, since unchecking a checked auto-exclusive button alone has
    // no effect.
    m_belassen->setChecked(e.DHGonClose);
    m_wiederherstellen->setChecked(!e.DHGonClose);
    m_x->setValue(e.DHGPosiX);
    m_y->setValue(e.DHGPosiY);
    m_breite->setValue(e.DHGBreite);
    m_alpha->setValue(e.DHGAlpha);
    m_tage->setValue(e.DHGDays);
    m_verlaufX->setChecked(e.DHGVerlaufX);
    m_verlaufY->setChecked(e.DHGVerlaufY);
    m_heute->setValue(e.HeuteYOffsetDHG);
    m_notizen->setChecked(e.TodoOnDHG);
    m_notizX->setValue(e.DHGNotizenPosiX);
    m_notizY->setValue(e.DHGNotizenPosiY);
    m_notizB->setValue(e.DHGNotizenPosiB);
    m_aufgaben->setChecked(e.AufgabenOnDHG);
    m_aufgabenX->setValue(e.DHGAufgabenPosiX);
    m_aufgabenY->setValue(e.DHGAufgabenPosiY);
    m_aufgabenB->setValue(e.DHGAufgabenPosiB);
    m_listen->setText(e.DHGAufgabenListeSelection);
    m_proZeile->setValue(e.DHGAufgabenListenProZeile);
    m_yAbstand->setValue(e.DHGAufgabenListenYAbstand);
}

void WallpaperSettingsPage::ausSteuerelementen(Einstellungen& e) const
{
    e.DHGonMinimizing = m_aktivieren->isChecked();
    e.DHGonClose = m_belassen->isChecked();
    // Derived, never read from its own button: it always mirrors DHGonClose, so the two never hold
    // the same value after a save from this page.
    e.DHGClearOnClose = !e.DHGonClose;
    e.DHGPosiX = m_x->value();
    e.DHGPosiY = m_y->value();
    e.DHGBreite = m_breite->value();
    e.DHGAlpha = m_alpha->value();
    e.DHGDays = m_tage->value();
    e.DHGVerlaufX = m_verlaufX->isChecked();
    e.DHGVerlaufY = m_verlaufY->isChecked();
    e.HeuteYOffsetDHG = m_heute->value();
    e.TodoOnDHG = m_notizen->isChecked();
    e.DHGNotizenPosiX = m_notizX->value();
    e.DHGNotizenPosiY = m_notizY->value();
    e.DHGNotizenPosiB = m_notizB->value();
    e.AufgabenOnDHG = m_aufgaben->isChecked();
    e.DHGAufgabenPosiX = m_aufgabenX->value();
    e.DHGAufgabenPosiY = m_aufgabenY->value();
    e.DHGAufgabenPosiB = m_aufgabenB->value();
    e.DHGAufgabenListeSelection = m_listen->text();
    e.DHGAufgabenListenProZeile = m_proZeile->value();
    e.DHGAufgabenListenYAbstand = m_yAbstand->value();
}

} // namespace tirsanel
