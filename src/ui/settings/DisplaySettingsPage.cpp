/*
 * Builds the "Darstellung" page: a month slider with a label that shows its value, a grid of
 * display checkboxes and a spin box for where today stands in the list. The checkboxes and the
 * spin box are bound to Einstellungen fields through m_felder. The slider is handled by hand, so
 * inSteuerelemente() and ausSteuerelementen() copy it on their own. User edits emit geaendert()
 * first and then a signal naming what changed, so that listeners can rebuild or repaint the day
 * list at once.
 */
#include "DisplaySettingsPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tirsanel {

DisplaySettingsPage::DisplaySettingsPage(QWidget* parent) : QWidget(parent)
{
    using E = Einstellungen;
    auto* l = new QVBoxLayout(this);

    m_anzeigeLabel = SettingsFields::ueberschrift(QStringLiteral("Anzeigebereich: 4 Monate"));
    m_anzeigeLabel->setObjectName(QStringLiteral("AnzeigeLabel"));
    l->addWidget(m_anzeigeLabel);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("AnzeigeMonate"));
    // Allows 1 to 240 months. The tick every 12 marks each year, up to 20 years.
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
    // The label and geaendert() follow every step. The costly rebuild signal is held back while
    // the handle is dragged, so key or wheel steps rebuild every time but a drag rebuilds only
    // once.
    connect(slider, &QSlider::valueChanged, this, [this] {
        beschriften();
        Q_EMIT geaendert();
        if (!m_anzeigeMonate->isSliderDown())
            Q_EMIT anzeigeMonateGeaendert(m_anzeigeMonate->value());
    });
    // Sends the final value when a drag ends, because the valueChanged calls during the drag
    // skipped anzeigeMonateGeaendert.
    connect(slider, &QSlider::sliderReleased, this,
            [this] { Q_EMIT anzeigeMonateGeaendert(m_anzeigeMonate->value()); });

    const QString spezialHinweis = QStringLiteral("(beginnen mit §, $, % und &) ");
    auto* grid = new QGridLayout;
    QList<QCheckBox*> anzeige = {
        m_felder.check("ErledigteTermineGrau", QStringLiteral("Erledigte Termine in grau"), {},
                       &E::ErledigteTermineGrau),
        m_felder.check("ErledigteTermineDurchstreichen", QStringLiteral("Erledigte Termine durchstreichen"),
                       {}, &E::ErledigteTermineDurchstreichen),
        m_felder.check("ModifyFontColor", QStringLiteral("ggf. Schriftfarbe anpassen"),
                       QStringLiteral("Zeigt die speziellen Termine ") + spezialHinweis +
                           QStringLiteral("in den Farben rot, grün, blau und gelb an."),
                       &E::ModifyFontColor),
        m_felder.check("ShowTagesnummern", QStringLiteral("Tagesnummer anzeigen"),
                       QStringLiteral("Zeigt die Tagesnummer an (1-365 bzw 366)."), &E::ShowTagesnummern),
        m_felder.check("ShowKWNummern", QStringLiteral("Kalenderwochen anzeigen"),
                       QStringLiteral("Zeigt die Kalenderwoche an (1-52)."), &E::ShowKWNummern),
        m_felder.check("ShowJahresZahlen", QStringLiteral("Jahreszahlen anzeigen"),
                       QStringLiteral("Zeigt bei jeden Montag rechts das aktuelle Jahr zweistellig an"),
                       &E::ShowJahresZahlen),
        m_felder.check("ShowMonatsnamen", QStringLiteral("Monatsnamen anzeigen"),
                       QStringLiteral("Zeigt zu jedem Tag den dazugehörigen Monat an (z.B. Feb)."),
                       &E::ShowMonatsnamen),
    };
    // Kept as options, not offered on the page.
    const QList<QCheckBox*> verborgen = {
        m_felder.check("BulletforNormalT", QStringLiteral("normale Termine mit Bullet anzeigen"),
                       QStringLiteral("Zeigt die normalen Termine mit schwarzem Bullet an."),
                       &E::BulletforNormalT),
        m_felder.check("BulletforSpecialT", QStringLiteral("spezielle Termine mit Bullet anzeigen"),
                       QStringLiteral("Zeigt die speziellen Termine ") + spezialHinweis +
                           QStringLiteral("mit Bullets in den Farben rot, grün, blau und gelb an."),
                       &E::BulletforSpecialT),
        m_felder.check(
            "TermineSortieren", QStringLiteral("Termine sortiert anzeigen"),
            QStringLiteral("Zeit die Termine und Serientermine gemäß Uhrzeit / Alphabet sortiert an."),
            &E::TermineSortieren),
    };
    // Fills four rows per column: indices 0 to 3 go into column 0 and 4 to 6 into column 1. For
    // example, "Jahreszahlen anzeigen" (index 5) lands in row 1, column 1.
    for (int i = 0; i < anzeige.size(); ++i)
        grid->addWidget(anzeige[i], i % 4, i / 4);
    // These boxes sit in no layout, so setParent gives them an owner. Hidden, they still keep
    // their bound values in m_felder.
    for (QCheckBox* b : verborgen) {
        b->setParent(this);
        b->hide();
    }
    for (QCheckBox* b : anzeige + verborgen) {
        // clicked fires only on user action, so filling the boxes from settings sends no change
        // signals.
        connect(b, &QCheckBox::clicked, this, [this] {
            Q_EMIT geaendert();
            Q_EMIT darstellungGeaendert();
        });
    }
    l->addLayout(grid);

    auto* heute = new QHBoxLayout;
    heute->addWidget(new QLabel(QStringLiteral("Heute als")));
    // Allows -10000 to 10000. The label after it gives 99 its special meaning of starting with the
    // first day of the month.
    QSpinBox* offset = m_felder.zahl(
        "HeuteYOffset", -10000, 10000,
        QStringLiteral("An welcher Stelle soll der aktuelle Tag in der Liste angezeigt werden?"),
        &E::HeuteYOffset);
    heute->addWidget(offset);
    heute->addWidget(new QLabel(QStringLiteral(". Tag von oben anzeigen")));
    heute->addWidget(new QLabel(QStringLiteral("(99 = mit erstem Tag des Monats beginnen)")));
    heute->addStretch();
    // Every new value sends the offset on at once, so the list repaints and goes to today.
    connect(offset, &QSpinBox::valueChanged, this, [this](int v) {
        Q_EMIT geaendert();
        Q_EMIT heuteYOffsetGeaendert(v);
    });
    l->addLayout(heute);
    l->addStretch();
}

void DisplaySettingsPage::inSteuerelemente(const Einstellungen& e)
{
    m_felder.inSteuerelemente(e);
    {
        // Loading a value is not a user change, so blocking keeps geaendert() and the rebuild
        // signal quiet.
        const QSignalBlocker still(m_anzeigeMonate);
        m_anzeigeMonate->setValue(e.AnzeigeMonate);
    }
    // Called directly because the blocked valueChanged would otherwise have updated the label.
    beschriften();
}

void DisplaySettingsPage::ausSteuerelementen(Einstellungen& e) const
{
    m_felder.ausSteuerelementen(e);
    // The slider is not among m_felder's bindings, so its value is written here separately.
    e.AnzeigeMonate = m_anzeigeMonate->value();
}

void DisplaySettingsPage::beschriften()
{
    m_anzeigeLabel->setText(QStringLiteral("Anzeigebereich: ") + QString::number(m_anzeigeMonate->value()) +
                            QStringLiteral(" Monate"));
}

} // namespace tirsanel
