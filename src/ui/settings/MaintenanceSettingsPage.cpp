/*
 * Builds the "Wartung" settings page and links its controls to their actions. Both folder rows are
 * read-only fields with a "..." button that opens the folder; their text is filled only by
 * ordnerZeigen. The month count for old entries is bound to DelTermineAlter through m_felder, and
 * the backup section carries its own options, so inSteuerelemente and ausSteuerelementen pass
 * options to both. Deleting old entries calls a callback set from outside. Deleting everything
 * goes through Wartung and emits programmBeenden when it succeeds.
 */
#include "MaintenanceSettingsPage.h"

#include "calendar/Kalender.h"
#include "calendar/Wartung.h"
#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/SettingsStore.h"
#include "ui/backup/BackupSettingsSection.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace tirsanel {

using SettingsFields::knopf;

MaintenanceSettingsPage::MaintenanceSettingsPage(Kalender& kalender, SettingsStore& settings,
                                                 const QString& datenordner, const QString& programmordner,
                                                 QWidget* parent)
    : QWidget(parent), m_kalender(kalender), m_settings(settings), m_datenordner(datenordner),
      m_programmordner(programmordner)
{
    using E = Einstellungen;
    auto* l = new QVBoxLayout(this);

    // Adds a caption label, then a row with the read-only field stretched at factor 1 and a "..."
    // button wired to the given member slot. The field is assigned through the reference, which is
    // what sets m_datapath and m_apppath.
    auto ordnerZeile = [&](QLineEdit*& feld, const char* name, const QString& titel, const char* knopfName,
                           const QString& hinweis, void (MaintenanceSettingsPage::*aktion)()) {
        l->addWidget(new QLabel(titel));
        auto* zeile = new QHBoxLayout;
        feld = SettingsFields::feld(name);
        feld->setReadOnly(true);
        feld->setAccessibleName(titel);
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
        &MaintenanceSettingsPage::datenordnerOeffnen);
    auto* portable =
        new QLabel(QStringLiteral("Für Infos zum Betreiben des Tirsanels als \"Portable\" Version s. "
                                  "Hilfe und die Datei '_datapath.dat' im Programmverzeichnis!"));
    portable->setWordWrap(true);
    l->addWidget(portable);
    ordnerZeile(m_apppath, "apppathtextfeld", QStringLiteral("Programmverzeichnis (Strg.+F6)"), "Button6",
                QStringLiteral("Öffnet den Ordner, in dem die Programmdateien von Tirsanel sind. (Strg.+F6)"),
                &MaintenanceSettingsPage::programmordnerOeffnen);

    l->addWidget(
        SettingsFields::ueberschrift(QStringLiteral("Daten und Einstellungen sichern / wiederherstellen")));
    // One section object fills two places on the page: its commands go here, and its
    // automatic-backup block is added near the end of the page.
    m_sicherung = new BackupSettingsSection(m_datenordner, m_programmordner, this);
    l->addWidget(m_sicherung->befehle());

    auto* alt = new QHBoxLayout;
    alt->addWidget(new QLabel(QStringLiteral("Termine, die älter als")));
    // Bound to Einstellungen::DelTermineAlter, so loading and reading back the options carry this
    // value; the box accepts 1 to 3000 months.
    m_delTermineAlter =
        m_felder.zahl("DelTermineAlter", 1, 3000, QStringLiteral("Anzahl an Monaten"), &E::DelTermineAlter);
    alt->addWidget(m_delTermineAlter);
    alt->addWidget(new QLabel(QStringLiteral("Monate sind")));
    QPushButton* altLoeschen =
        knopf("dxButton2", QStringLiteral("Löschen"),
              QStringLiteral("Löscht die Termine, die älter als die angegebene Anzahl an Monaten sind. Die "
                             "jährlichen Termine bleiben davon unberührt."));
    connect(altLoeschen, &QPushButton::clicked, this, &MaintenanceSettingsPage::alteTermineLoeschen);
    alt->addWidget(altLoeschen);
    alt->addStretch();
    l->addLayout(alt);

    auto* alle = new QHBoxLayout;
    alle->addWidget(new QLabel(QStringLiteral("Alle Daten des Kalenders ")));
    QPushButton* alleLoeschen = knopf("BitBtn7", QStringLiteral("Löschen"),
                                      QStringLiteral("Löscht alle Termine und Aufgaben des Kalenders."));
    connect(alleLoeschen, &QPushButton::clicked, this, &MaintenanceSettingsPage::alleTermineLoeschen);
    alle->addWidget(alleLoeschen);
    auto* notiz =
        new QLabel(QStringLiteral("Nutzen Sie diese Funktion z.B., wenn Sie vom Server nochmal alle "
                                  "Termine herunterladen möchten."));
    notiz->setWordWrap(true);
    alle->addWidget(notiz, 1);
    l->addLayout(alle);

    l->addWidget(m_sicherung->automatik());
    l->addStretch();
}

void MaintenanceSettingsPage::inSteuerelemente(const Einstellungen& e)
{
    // The page's own bound fields come first, then the backup section's options.
    m_felder.inSteuerelemente(e);
    m_sicherung->inSteuerelemente(e);
}

void MaintenanceSettingsPage::ausSteuerelementen(Einstellungen& e) const
{
    m_felder.ausSteuerelementen(e);
    m_sicherung->ausSteuerelementen(e);
}

void MaintenanceSettingsPage::ordnerZeigen()
{
    // Separators are converted to native form for display only; ordnerOeffnen converts them back
    // before building the URL.
    m_datapath->setText(QDir::toNativeSeparators(m_datenordner));
    m_apppath->setText(QDir::toNativeSeparators(m_programmordner));
}

void MaintenanceSettingsPage::ordnerOeffnen(const QString& ordner)
{
    // An empty path, or one that is not an existing directory, gives a message instead. For
    // example, an empty data folder shows "Der Ordner [] wurde nicht gefunden.".
    if (!ordner.isEmpty() && QFileInfo(ordner).isDir()) {
        // The folder is handed to WebLinks::oeffnen as a local-file URL.
        WebLinks::oeffnen(QUrl::fromLocalFile(QDir::fromNativeSeparators(ordner)));
        return;
    }
    UserDialogs::instance().message(QStringLiteral("Der Ordner [") + QDir::toNativeSeparators(ordner) +
                                    QStringLiteral("] wurde nicht gefunden."));
}

void MaintenanceSettingsPage::programmordnerOeffnen()
{
    ordnerOeffnen(m_programmordner);
}

void MaintenanceSettingsPage::datenordnerOeffnen()
{
    ordnerOeffnen(m_datenordner);
}

void MaintenanceSettingsPage::alteTermineLoeschen()
{
    // The months come straight from the spin box, not from the model, so an edit not yet applied
    // is still used.
    const int monate = m_delTermineAlter->value();
    // The entry commands read the months from the settings as well.
    m_settings.setInt(Einstellungen::Fenster, QStringLiteral("DelTermineAlter.Value"), monate);
    // If no action was installed, only the stored month count changes. The callback's return value
    // is not used here.
    if (m_alteTermineLoeschen)
        m_alteTermineLoeschen(monate);
}

void MaintenanceSettingsPage::alleTermineLoeschen()
{
    // UserDialogs::jaGesagt is passed to Wartung as the callback. The outcome is reported with
    // tell in every case, and only a true result ends the program.
    const Result geloescht = Wartung::AlleTermineLoeschen(m_kalender, &UserDialogs::jaGesagt);
    UserDialogs::instance().tell(geloescht);
    if (geloescht)
        Q_EMIT programmBeenden();
}

} // namespace tirsanel
