/*
 * Shows the subscription list of an AboVerwaltung in a four-column tree and turns the page's
 * buttons and check boxes into calls on that list. setVerwaltung wires the list's change signal to
 * fuellen, which rebuilds every row and restores the selection by id. It wires the fetch start and
 * end signals to knoepfeSetzen, which enables the buttons and sets the hint line. Adding and
 * changing go through SubscriptionDialog, removing asks first, and toggling a row's check box
 * writes the new visibility through aendern at once. The m_fuellt flag marks rebuilds so that item
 * changes made by fuellen are not taken as user edits.
 */
#include "SubscriptionSettingsPage.h"

#include "platform/UserDialogs.h"
#include "subscriptions/AboVerwaltung.h"
#include "ui/SubscriptionDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

// Draws a 14×14 swatch of a row's colour: the lowest byte becomes red, the next green and the
// third blue, so 0x0000FF gives pure red; a dark grey frame is drawn on the outermost pixels.
QIcon farbIcon(qint32 bgr)
{
    QPixmap bild(14, 14);
    bild.fill(QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
    QPainter p(&bild);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 13, 13);
    return QIcon(bild);
}

// autoDefault is off so that, inside a dialog, none of these buttons becomes the one that Enter
// presses.
QPushButton* knopf(const QString& text, const char* name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

SubscriptionSettingsPage::SubscriptionSettingsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabAbonnements"));
    auto* layout = new QVBoxLayout(this);
    auto* kopf =
        new QLabel(QStringLiteral("Abonnierte Kalender (Ferien, Vereinstermine, Abfuhrtermine …) werden "
                                  "in ihrer Farbe neben den eigenen Terminen gezeigt, nur zum Lesen, und "
                                  "nie in die eigene Termindatei geschrieben. Das Häkchen blendet einen "
                                  "Kalender ein oder aus."));
    kopf->setWordWrap(true);
    layout->addWidget(kopf);

    m_liste = new QTreeWidget;
    m_liste->setObjectName(QStringLiteral("AboListe"));
    m_liste->setRootIsDecorated(false);
    m_liste->setUniformRowHeights(true);
    m_liste->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Adresse"), QStringLiteral("Abruf"),
                              QStringLiteral("Zustand")});
    // The widths are set for the first three columns; the fourth, "Zustand", stretches over the
    // rest.
    m_liste->header()->setStretchLastSection(true);
    m_liste->setColumnWidth(NameSpalte, 150);
    m_liste->setColumnWidth(AdresseSpalte, 220);
    m_liste->setColumnWidth(IntervallSpalte, 70);
    m_liste->setWordWrap(false);
    layout->addWidget(m_liste, 1);
    connect(m_liste, &QTreeWidget::itemSelectionChanged, this, &SubscriptionSettingsPage::knoepfeSetzen);
    connect(m_liste, &QTreeWidget::itemDoubleClicked, this, &SubscriptionSettingsPage::bearbeiten);
    // Reacts only to user toggles of the name column's check box. Rebuilds are skipped through
    // m_fuellt and other columns are ignored. Since setting the name text also fires this signal
    // for that column, a state equal to the stored sichtbar is skipped. An unknown id, seen as an
    // empty id, ends here too.
    connect(m_liste, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int spalte) {
        if (m_fuellt || !m_verwaltung || spalte != NameSpalte)
            return;
        Abonnement a = m_verwaltung->abo(item->data(NameSpalte, Qt::UserRole).toString());
        const bool an = item->checkState(NameSpalte) == Qt::Checked;
        if (a.id.isEmpty() || a.sichtbar == an)
            return;
        a.sichtbar = an;
        QString fehler;
        if (!m_verwaltung->aendern(a, &fehler))
            UserDialogs::instance().message(fehler, UserDialogs::Icon::Warning);
    });

    auto* knoepfe = new QHBoxLayout;
    m_neu = knopf(QStringLiteral("Kalender abonnieren..."), "AboNeu");
    m_aendern = knopf(QStringLiteral("Ändern..."), "AboAendern");
    m_entfernen = knopf(QStringLiteral("Entfernen"), "AboEntfernen");
    m_abrufen = knopf(QStringLiteral("Jetzt abrufen"), "AboAbrufen");
    m_alleAbrufen = knopf(QStringLiteral("Alle abrufen"), "AboAlleAbrufen");
    connect(m_neu, &QPushButton::clicked, this, &SubscriptionSettingsPage::abonnieren);
    connect(m_aendern, &QPushButton::clicked, this, &SubscriptionSettingsPage::bearbeiten);
    connect(m_entfernen, &QPushButton::clicked, this, &SubscriptionSettingsPage::entfernen);
    connect(m_abrufen, &QPushButton::clicked, this, &SubscriptionSettingsPage::abrufen);
    // Unlike "Jetzt abrufen", this calls aktualisieren without an id.
    connect(m_alleAbrufen, &QPushButton::clicked, this, [this] {
        if (m_verwaltung)
            m_verwaltung->aktualisieren();
    });
    for (QPushButton* b : {m_neu, m_aendern, m_entfernen, m_abrufen, m_alleAbrufen})
        knoepfe->addWidget(b);
    knoepfe->addStretch();
    layout->addLayout(knoepfe);
    m_hinweis = new QLabel;
    m_hinweis->setObjectName(QStringLiteral("AboHinweis"));
    m_hinweis->setWordWrap(true);
    layout->addWidget(m_hinweis);
    fuellen();
}

// Disconnecting everything the old list had wired to this page keeps its signals from refilling
// the page after the switch. With null, knoepfeSetzen turns off every button, "Kalender
// abonnieren..." included, and clears the hint. The page is filled in every case, so it matches
// the new list at once.
void SubscriptionSettingsPage::setVerwaltung(AboVerwaltung* verwaltung)
{
    if (m_verwaltung)
        m_verwaltung->disconnect(this);
    m_verwaltung = verwaltung;
    if (m_verwaltung) {
        connect(m_verwaltung, &AboVerwaltung::geaendert, this, &SubscriptionSettingsPage::fuellen);
        connect(m_verwaltung, &AboVerwaltung::abrufGestartet, this, &SubscriptionSettingsPage::knoepfeSetzen);
        connect(m_verwaltung, &AboVerwaltung::abrufFertig, this, &SubscriptionSettingsPage::knoepfeSetzen);
    }
    fuellen();
}

// The selected id is read before clear(), because clearing discards the selection. Each row keeps
// its id in the name column's UserRole, and the row with a matching id is selected again. For
// example, if "Ferien" was selected and the list sends geaendert after a fetch, the rebuilt
// "Ferien" row is selected again, as long as that subscription still exists.
void SubscriptionSettingsPage::fuellen()
{
    const QString gewaehlt = gewaehlteId();
    m_fuellt = true;
    m_liste->clear();
    if (m_verwaltung) {
        for (const Abonnement& a : m_verwaltung->abos()) {
            auto* item = new QTreeWidgetItem(m_liste);
            item->setData(NameSpalte, Qt::UserRole, a.id);
            item->setText(NameSpalte, a.name);
            item->setIcon(NameSpalte, farbIcon(a.farbe));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(NameSpalte, a.sichtbar ? Qt::Checked : Qt::Unchecked);
            item->setText(AdresseSpalte, Abonnement::anzeigeAdresse(a.adresse));
            item->setToolTip(AdresseSpalte, Abonnement::anzeigeAdresse(a.adresse));
            item->setText(IntervallSpalte, QStringLiteral("alle %1 h").arg(a.intervallStunden) +
                                               (a.wecker ? QStringLiteral(", Wecker") : QString()));
            item->setText(ZustandSpalte, AboVerwaltung::zustandText(a));
            item->setToolTip(ZustandSpalte, AboVerwaltung::zustandText(a));
            // Rows whose subscription reports an error show their state text in dark red.
            if (a.fehler)
                item->setForeground(ZustandSpalte, QColor(170, 0, 0));
            if (a.id == gewaehlt)
                item->setSelected(true);
        }
    }
    m_fuellt = false;
    // Making the restored row current as well as selected keeps keyboard navigation on it.
    if (!m_liste->selectedItems().isEmpty())
        m_liste->setCurrentItem(m_liste->selectedItems().first());
    knoepfeSetzen();
}

// Without a list, every button is off. The three row buttons need a selection, and "Alle abrufen"
// needs at least one subscription. The hint prefers the running-fetch notice over the empty-list
// notice, so "Abruf läuft …" shows during a fetch even with no subscriptions.
void SubscriptionSettingsPage::knoepfeSetzen()
{
    const bool da = m_verwaltung != nullptr;
    const bool gewaehlt = da && !gewaehlteId().isEmpty();
    m_neu->setEnabled(da);
    m_aendern->setEnabled(gewaehlt);
    m_entfernen->setEnabled(gewaehlt);
    m_abrufen->setEnabled(gewaehlt);
    m_alleAbrufen->setEnabled(da && !m_verwaltung->abos().isEmpty());
    if (!da)
        m_hinweis->clear();
    else if (m_verwaltung->laeuft())
        m_hinweis->setText(QStringLiteral("Abruf läuft …"));
    else if (m_verwaltung->abos().isEmpty())
        m_hinweis->setText(QStringLiteral("Noch kein Kalender abonniert."));
    else
        m_hinweis->clear();
}

// Only the first selected item counts; the id is empty when nothing is selected.
QString SubscriptionSettingsPage::gewaehlteId() const
{
    const QList<QTreeWidgetItem*> auswahl = m_liste->selectedItems();
    return auswahl.isEmpty() ? QString() : auswahl.first()->data(NameSpalte, Qt::UserRole).toString();
}

void SubscriptionSettingsPage::abonnieren()
{
    if (m_verwaltung)
        SubscriptionDialog::abonnieren(this, *m_verwaltung);
    knoepfeSetzen();
}

// Also reached by double-click. The dialog gets the id, not the row, so it looks the subscription
// up in the list itself.
void SubscriptionSettingsPage::bearbeiten()
{
    if (m_verwaltung && !gewaehlteId().isEmpty())
        SubscriptionDialog::bearbeiten(this, *m_verwaltung, gewaehlteId());
    knoepfeSetzen();
}

// Asks with the subscription's name, and only Yes removes it; a failed removal shows the list's
// message. This method does not refill the page itself; that comes from the list's geaendert
// signal, if it is sent.
void SubscriptionSettingsPage::entfernen()
{
    const QString id = gewaehlteId();
    if (!m_verwaltung || id.isEmpty())
        return;
    const Abonnement a = m_verwaltung->abo(id);
    if (UserDialogs::instance().question(
            QStringLiteral(
                "Soll das Abonnement „%1“ beendet werden? Seine Termine verschwinden aus dem Kalender.")
                .arg(a.name)) != UserDialogs::Answer::Yes)
        return;
    QString fehler;
    if (!m_verwaltung->entfernen(id, &fehler))
        UserDialogs::instance().message(fehler, UserDialogs::Icon::Warning);
}

// Fetches only the selected subscription. The buttons update here and again on the list's fetch
// start and end signals.
void SubscriptionSettingsPage::abrufen()
{
    if (m_verwaltung && !gewaehlteId().isEmpty())
        m_verwaltung->aktualisieren(gewaehlteId());
    knoepfeSetzen();
}

} // namespace tirsanel
