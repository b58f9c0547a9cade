/*
 * Builds a tool bar strip of checkable switches, each tied to one bool in Sichtbarkeit through a
 * pointer kept on the button, plus a menu with one checkable entry per further category. A click
 * writes the flag and emits filterGeaendert. einstellungenLesen and einstellungenSchreiben move
 * the flags to and from the "Main" settings section, under keys built from each button's object
 * name. kategorienAnwenden recolours the four colour buttons and rebuilds the further list and
 * menu. zustandUebernehmen makes the buttons and menu follow flags that were changed elsewhere,
 * without emitting anything.
 */
#include "CategoryFilterBar.h"

#include "calendar/Kategorien.h"
#include "calendar/Sichtbarkeit.h"
#include "storage/SettingsStore.h"
#include "storage/WindowSections.h"
#include "view/Farben.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace tirsanel {

namespace {

// Captions of a colour button when checked and when unchecked. The constructor gives every colour
// button kAn; the real caption follows from farbknopfBeschriften once the settings are read.
const QString kAn = QStringLiteral("●");
const QString kAus = QStringLiteral("◐");

// Colours of the four category buttons until the category list is applied.
const QColor kEntwurfsfarben[4] = {QColor(174, 0, 0), QColor(0, 128, 64), QColor(0, 0, 160),
                                   QColor(219, 214, 121)};

} // namespace

CategoryFilterBar::CategoryFilterBar(Sichtbarkeit& sichtbarkeit, Kategorien& kategorien, QWidget* parent)
    : QWidget(parent), m_sichtbarkeit(sichtbarkeit), m_kategorien(kategorien)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);

    QToolButton* normale =
        schalter(QStringLiteral("ShowN"), QStringLiteral("○"),
                 QStringLiteral("Blendet die normalen Termine ein/aus (Strg+^)"), &m_sichtbarkeit.ShowN);
    normale->setAccessibleName(QStringLiteral("Normale Termine"));
    layout->addWidget(normale);
    const QStringList namen{QStringLiteral("ShowR"), QStringLiteral("ShowG"), QStringLiteral("ShowB"),
                            QStringLiteral("ShowY")};
    const QStringList hinweise{
        QStringLiteral("Blendet die Termine der ersten Kategorie ein/aus (Strg.+1)"),
        QStringLiteral("Blendet die Termine der zweiten Kategorie ein/aus (Strg.+2)"),
        QStringLiteral("Blendet die Termine der dritten Kategorie ein/aus  (Strg.+3)"),
        QStringLiteral("Blendet die Termine der vierten Kategorie ein/aus  (Strg.+4)")};
    // Index i is category i + 1, in the same order as namen and hinweise; m_farbKnoepfe keeps this
    // order, and kategorienAnwenden relies on it.
    bool* ziele[4] = {&m_sichtbarkeit.ShowR, &m_sichtbarkeit.ShowG, &m_sichtbarkeit.ShowB,
                      &m_sichtbarkeit.ShowY};
    for (int i = 0; i < 4; ++i) {
        QToolButton* knopf = schalter(namen[i], kAn, hinweise[i], ziele[i]);
        QFont f = knopf->font();
        f.setPixelSize(24);
        knopf->setFont(f);
        QPalette pal = knopf->palette();
        pal.setColor(QPalette::ButtonText, kEntwurfsfarben[i]);
        knopf->setPalette(pal);
        knopf->setAccessibleName(QStringLiteral("Kategorie %1").arg(i + 1));
        m_farbKnoepfe.append(knopf);
        layout->addWidget(knopf);
    }

    m_mehrKat = new QToolButton(this);
    m_mehrKat->setObjectName(QStringLiteral("MehrKat"));
    m_mehrKat->setText(QStringLiteral("⇩"));
    m_mehrKat->setToolTip(QStringLiteral("Zeigt die weiteren Kategorien an"));
    m_mehrKat->setAccessibleName(QStringLiteral("Weitere Kategorien"));
    QFont f = m_mehrKat->font();
    f.setPixelSize(24);
    m_mehrKat->setFont(f);
    // The menu is parented to the button and starts empty; only weitereMenueAufbauen fills it.
    m_weitere = new QMenu(m_mehrKat);
    m_weitere->setObjectName(QStringLiteral("PopKat"));
    connect(m_mehrKat, &QToolButton::clicked, this,
            [this] { m_weitere->popup(m_mehrKat->mapToGlobal(QPoint(20, m_mehrKat->height() + 30))); });
    layout->addWidget(m_mehrKat);

    m_verwaltung = new QMenu(this);
    m_verwaltung->setObjectName(QStringLiteral("PopKatAdmin"));
    m_verwaltung->addAction(QStringLiteral("Kategorienliste und -farben anpassen"), this,
                            &CategoryFilterBar::kategorienBearbeiten);
    m_verwaltung->addAction(QStringLiteral("Alle weiteren Kategorien einblenden"), this, [this] {
        m_sichtbarkeit.alleWeiterenSetzen(true);
        weitereMenueAufbauen();
        Q_EMIT filterGeaendert();
    });
    m_verwaltung->addAction(QStringLiteral("Alle weiteren Kategorien ausblenden"), this, [this] {
        m_sichtbarkeit.alleWeiterenSetzen(false);
        weitereMenueAufbauen();
        Q_EMIT filterGeaendert();
    });
    // Only the colour buttons and MehrKat open the management menu on right click; the other
    // switches have no context menu.
    for (QToolButton* knopf : std::as_const(m_farbKnoepfe) + QList<QToolButton*>{m_mehrKat}) {
        knopf->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(knopf, &QWidget::customContextMenuRequested, this,
                [this, knopf](const QPoint& p) { m_verwaltung->popup(knopf->mapToGlobal(p)); });
    }

    layout->addSpacing(8);
    layout->addWidget(schalter(QStringLiteral("ShowST"), QStringLiteral("Serie"),
                               QStringLiteral("Blendet die Serientermine ein/aus"), &m_sichtbarkeit.ShowST));
    layout->addWidget(schalter(QStringLiteral("ShowJ"), QStringLiteral("Jährl."),
                               QStringLiteral("Blendet die jährlichen Termine ein/aus"),
                               &m_sichtbarkeit.ShowJ));
    layout->addWidget(schalter(QStringLiteral("ShowM"), QStringLiteral("Mehrt."),
                               QStringLiteral("Blendet die mehrtägigen Termine ein/aus"),
                               &m_sichtbarkeit.ShowM));
}

QToolButton* CategoryFilterBar::schalter(const QString& name, const QString& text, const QString& hinweis,
                                         bool* ziel)
{
    auto* knopf = new QToolButton(this);
    knopf->setObjectName(name);
    knopf->setText(text);
    knopf->setToolTip(hinweis);
    knopf->setCheckable(true);
    knopf->setChecked(*ziel);
    knopf->setAutoRaise(true);
    // The flag's address is stored on the button, so code that only walks m_alle can read and
    // write the flag. The bool must live as long as the button.
    knopf->setProperty("schalter", QVariant::fromValue(static_cast<void*>(ziel)));
    // clicked fires only on user interaction and not on setChecked, so zustandUebernehmen and
    // einstellungenLesen never loop back into this handler.
    connect(knopf, &QToolButton::clicked, this, [this, knopf, ziel](bool an) {
        *ziel = an;
        // This is checked at click time, because colour buttons join m_farbKnoepfe only after
        // schalter returns.
        if (m_farbKnoepfe.contains(knopf))
            farbknopfBeschriften(knopf);
        Q_EMIT filterGeaendert();
    });
    // m_alle ends up with the eight switches: ShowN, four colours, ShowST, ShowJ and ShowM.
    // MehrKat is not among them.
    m_alle.append(knopf);
    return knopf;
}

void CategoryFilterBar::farbknopfBeschriften(QToolButton* knopf)
{
    knopf->setText(knopf->isChecked() ? kAn : kAus);
}

void CategoryFilterBar::kategorienAnwenden()
{
    for (int i = 0; i < 4; ++i) {
        // A category that is not in the list keeps its previous colour, tooltip and name.
        if (!m_kategorien.hatKategorie(i + 1))
            continue;
        QPalette pal = m_farbKnoepfe[i]->palette();
        pal.setColor(QPalette::ButtonText, qfarbe(static_cast<TColor>(m_kategorien.farbe(i + 1))));
        m_farbKnoepfe[i]->setPalette(pal);
        // Only the tooltip's first line is kept, so repeated calls replace the name rather than
        // stack it. For example, "…(Strg.+1)\nArbeit" becomes "…(Strg.+1)\nPrivat".
        m_farbKnoepfe[i]->setToolTip(m_farbKnoepfe[i]->toolTip().section(u'\n', 0, 0) + u'\n' +
                                     m_kategorien.name(i + 1));
        const QString name = m_kategorien.name(i + 1);
        m_farbKnoepfe[i]->setAccessibleName(name.isEmpty()
                                                ? QStringLiteral("Kategorie %1").arg(i + 1)
                                                : QStringLiteral("Kategorie %1: %2").arg(i + 1).arg(name));
    }
    // The further flags are resized to the new category count first, because the menu is built
    // from those flags.
    m_sichtbarkeit.weitereNeuAufbauen(m_kategorien.anzahl());
    weitereMenueAufbauen();
}

void CategoryFilterBar::weitereMenueAufbauen()
{
    m_weitere->clear();
    const QList<bool>& marken = m_sichtbarkeit.weitere();
    for (int i = 0; i < marken.size(); ++i) {
        // Entry i stands for category i + 5, since categories 1 to 4 have their own buttons.
        QAction* a = m_weitere->addAction(m_kategorien.name(i + 5));
        a->setCheckable(true);
        // The check mark is set before the connect, so building the menu emits nothing.
        a->setChecked(marken[i]);
        connect(a, &QAction::toggled, this, [this, i](bool an) {
            m_sichtbarkeit.setWeitere(i + 5, an);
            Q_EMIT filterGeaendert();
        });
    }
    // With no further categories the button is disabled, so the empty menu can't be opened.
    m_mehrKat->setEnabled(!marken.isEmpty());
}

void CategoryFilterBar::einstellungenLesen(const SettingsStore& settings)
{
    for (QToolButton* knopf : std::as_const(m_alle)) {
        // A missing key counts as shown. The flag is written directly, and the button only follows
        // in zustandUebernehmen below.
        bool* ziel = static_cast<bool*>(knopf->property("schalter").value<void*>());
        *ziel = settings.boolValue(WindowSections::Main, knopf->objectName() + QStringLiteral(".Down"), true);
    }
    m_sichtbarkeit.weitereAusHint(settings.value(WindowSections::Main, QStringLiteral("MehrKat.Hint")));
    weitereMenueAufbauen();
    // zustandUebernehmen does not touch captions, so the colour buttons are relabelled separately
    // afterwards.
    zustandUebernehmen();
    for (QToolButton* knopf : std::as_const(m_farbKnoepfe))
        farbknopfBeschriften(knopf);
}

void CategoryFilterBar::einstellungenSchreiben(SettingsStore& settings) const
{
    // The writes below are grouped in a single batch.
    SettingsStore::Batch batch(settings);
    for (QToolButton* knopf : std::as_const(m_alle))
        settings.setBool(WindowSections::Main, knopf->objectName() + QStringLiteral(".Down"), knopf->isChecked());
    settings.setValue(WindowSections::Main, QStringLiteral("MehrKat.Hint"), m_sichtbarkeit.weitereHint());
}

void CategoryFilterBar::zustandUebernehmen()
{
    for (QToolButton* knopf : std::as_const(m_alle)) {
        // setChecked does not emit clicked, so syncing here emits no filterGeaendert.
        const bool* ziel = static_cast<const bool*>(knopf->property("schalter").value<void*>());
        knopf->setChecked(*ziel);
    }
    const QList<bool>& marken = m_sichtbarkeit.weitere();
    const QList<QAction*> aktionen = m_weitere->actions();
    // Bounded by both lengths, in case the menu and the flags differ in size.
    for (int i = 0; i < aktionen.size() && i < marken.size(); ++i) {
        // Without the blocker, toggled would call setWeitere and emit filterGeaendert for every
        // entry.
        const QSignalBlocker block(aktionen[i]);
        aktionen[i]->setChecked(marken[i]);
    }
}

QToolButton* CategoryFilterBar::knopf(const QString& name) const
{
    for (QToolButton* k : m_alle) {
        if (k->objectName() == name)
            return k;
    }
    // MehrKat is not in m_alle, so it is found only through this fallback.
    return name == m_mehrKat->objectName() ? m_mehrKat : nullptr;
}

} // namespace tirsanel
