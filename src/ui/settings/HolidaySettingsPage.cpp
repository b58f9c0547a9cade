/*
 * Shows the holiday choices: country and state combo boxes, a checklist of eight special days and
 * a checklist of additional entries read from additional.hol. wiederherstellen() fills everything
 * from Einstellungen with signals blocked or m_wiederherstellen set, so that filling does not
 * count as an edit. User edits set m_geaendert, and choosing a state also reloads the calendar's
 * holidays live. nachSchliessen() then puts the calendar back on the saved holiday settings and
 * reloads the page. ausSteuerelementen() writes the choices back as indices and flag texts.
 */
#include "HolidaySettingsPage.h"

#include "calendar/Feiertage.h"
#include "calendar/HolTabelle.h"
#include "calendar/Kalender.h"
#include "storage/Einstellungen.h"
#include "ui/settings/SettingsFields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

const QStringList& spezielleTage()
{
    // The order here sets each day's position in the AndereSpezielleTage flags: Frühlingsanfang is
    // position 1 and Erstes Viertel is position 8.
    static const QStringList namen = {QStringLiteral("Frühlingsanfang"), QStringLiteral("Sommeranfang"),
                                      QStringLiteral("Herbstanfang"),    QStringLiteral("Winteranfang"),
                                      QStringLiteral("Vollmond"),        QStringLiteral("Letztes Viertel"),
                                      QStringLiteral("Neumond"),         QStringLiteral("Erstes Viertel")};
    return namen;
}

QString hakenText(const QListWidget* liste)
{
    // Collects one flag per row in list order and lets Feiertage turn them into the stored text.
    QList<bool> flags;
    for (int i = 0; i < liste->count(); ++i)
        flags.append(liste->item(i)->checkState() == Qt::Checked);
    return Feiertage::flagsText(flags);
}

void hakenSetzen(QListWidget* liste, const QString& flags)
{
    // Flag positions are 1-based, so row 0 reads position 1.
    for (int i = 0; i < liste->count(); ++i)
        liste->item(i)->setCheckState(Feiertage::flag(flags, i + 1) ? Qt::Checked : Qt::Unchecked);
}

void alleHaken(QListWidget* liste, bool an)
{
    for (int i = 0; i < liste->count(); ++i)
        liste->item(i)->setCheckState(an ? Qt::Checked : Qt::Unchecked);
}

} // namespace

HolidaySettingsPage::HolidaySettingsPage(Kalender& kalender, const QString& datenordner, QWidget* parent)
    : QWidget(parent), m_kalender(kalender), m_datenordner(datenordner)
{
    auto* l = new QGridLayout(this);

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
    connect(m_land, &QComboBox::currentIndexChanged, this, &HolidaySettingsPage::FeiertagLandChange);
    connect(m_bundesland, &QComboBox::currentIndexChanged, this,
            &HolidaySettingsPage::FeiertagBundeslandChange);

    // Builds one column: a title, a checklist and "alle"/"keine" buttons. It returns the layout
    // and stores the list in `ziel`.
    auto liste = [this](QListWidget*& ziel, const char* name, const QString& titel, const QString& hinweis,
                        const char* alleName, const char* keineName) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(titel));
        ziel = new QListWidget;
        ziel->setObjectName(QString::fromLatin1(name));
        ziel->setToolTip(hinweis);
        // Setting check states while restoring also emits itemChanged, and the flag keeps those
        // calls from counting as edits.
        connect(ziel, &QListWidget::itemChanged, this, [this] {
            if (!m_wiederherstellen)
                m_geaendert = true;
        });
        box->addWidget(ziel, 1);
        auto* knoepfe = new QHBoxLayout;
        // Copied so that the button lambdas hold the list pointer itself rather than the reference
        // parameter, which no longer exists once `liste` returns.
        QListWidget* w = ziel;
        QPushButton* alle = SettingsFields::knopf(alleName, QStringLiteral("alle"));
        QPushButton* keine = SettingsFields::knopf(keineName, QStringLiteral("keine"));
        connect(alle, &QPushButton::clicked, this, [this, w] {
            alleHaken(w, true);
            m_geaendert = true;
        });
        connect(keine, &QPushButton::clicked, this, [this, w] {
            alleHaken(w, false);
            m_geaendert = true;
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
    // Entries run down and wrap into further columns. The column's stretch of 2 gives this list
    // the most width.
    m_additional->setFlow(QListView::TopToBottom);
    m_additional->setWrapping(true);
    m_additional->setResizeMode(QListView::Adjust);
    l->setColumnStretch(1, 2);
}

void HolidaySettingsPage::wiederherstellen(const Einstellungen& e)
{
    m_wiederherstellen = true;
    {
        // Blocked so that filling the boxes does not run FeiertagLandChange or
        // FeiertagBundeslandChange, which would mark the page as changed and reload the calendar's
        // holidays.
        const QSignalBlocker a(m_land), b(m_bundesland);
        m_land->clear();
        m_land->addItems(Kalender::laenderListe(m_datenordner));
        const int land = e.FeiertagLand;
        // A saved index outside the list falls back to the first country.
        m_land->setCurrentIndex(land >= 0 && land < m_land->count() ? land : 0);
        bundeslaenderFuellen();
        const int bundesland = e.FeiertagBundesland;
        // A saved state outside the list leaves the state that bundeslaenderFuellen() chose, the
        // first one if any.
        if (bundesland >= 0 && bundesland < m_bundesland->count())
            m_bundesland->setCurrentIndex(bundesland);
    }

    m_spezial->clear();
    for (const QString& name : spezielleTage()) {
        auto* item = new QListWidgetItem(name, m_spezial);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    hakenSetzen(m_spezial, e.AndereSpezielleTage);

    m_additional->clear();
    // datenordner is joined directly to the file name, so it must end with a separator.
    const HolTabelle tabelle = HolTabelle::ladeDatei(m_datenordner + QStringLiteral("additional.hol"));
    // Needs more than five columns and at least one row past row 0. Row 0 is skipped, and zelle(0,
    // r) names each entry. Otherwise the list stays empty and the flags below set nothing.
    if (tabelle.spalten() > 5 && tabelle.zeilen() >= 2) {
        for (qsizetype r = 1; r < tabelle.zeilen(); ++r) {
            auto* item = new QListWidgetItem(tabelle.zelle(0, r), m_additional);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    }
    hakenSetzen(m_additional, e.AdditionalFT);
    m_wiederherstellen = false;
}

void HolidaySettingsPage::ausSteuerelementen(Einstellungen& e) const
{
    // An empty country box has index -1, which is stored as 0. The state index is stored as it is,
    // -1 included.
    e.FeiertagLand = std::max(0, m_land->currentIndex());
    e.FeiertagBundesland = m_bundesland->currentIndex();
    e.AdditionalFT = hakenText(m_additional);
    e.AndereSpezielleTage = hakenText(m_spezial);
}

void HolidaySettingsPage::bundeslaenderFuellen()
{
    const QSignalBlocker still(m_bundesland);
    m_bundesland->clear();
    const QString land = m_land->currentText();
    // An empty name or KeinLand loads no file, so the state box stays empty.
    if (land.isEmpty() || land == Kalender::KeinLand)
        return;
    m_bundesland->addItems(Feiertage::bundeslaender(m_datenordner + land + QStringLiteral(".hol")));
    // Selecting the first state happens under the blocker, so it does not call
    // FeiertagBundeslandChange.
    if (m_bundesland->count() > 0)
        m_bundesland->setCurrentIndex(0);
}

void HolidaySettingsPage::FeiertagLandChange()
{
    bundeslaenderFuellen();
    m_geaendert = true;
}

void HolidaySettingsPage::FeiertagBundeslandChange()
{
    // Applies the state to the calendar and refills it at once, as a live preview before anything
    // is saved.
    m_kalender.feiertage().setBundesland(m_bundesland->currentIndex());
    m_kalender.CneuFuellen();
    m_geaendert = true;
}

void HolidaySettingsPage::nachSchliessen(const Einstellungen& e)
{
    // Reloads the holidays from the saved settings, which drops any live state preview, then
    // refills the page from `e` and clears the change flag.
    m_kalender.FeiertageLaden(m_kalender.gespeicherteFeiertagsEinstellungen());
    wiederherstellen(e);
    m_geaendert = false;
    Q_EMIT neuGeladen();
}

} // namespace tirsanel
