/*
 * Builds the backup controls of a settings page and moves their values to and from Einstellungen.
 * The constructor builds two separate widgets, the command row and the group of automatic backups,
 * which the page places itself. The folder field holds either a chosen path or a placeholder path,
 * and sicherungsordner resolves it through Sicherung::ordnerAufloesen, both for opening the folder
 * and as the start of the folder dialog. inSteuerelemente fills the controls and
 * ausSteuerelementen writes them back, with the last-backup day passing through unchanged.
 */
#include "BackupSettingsSection.h"

#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/Einstellungen.h"
#include "storage/Sicherung.h"
#include "ui/settings/SettingsFields.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

namespace tirsanel {

using SettingsFields::knopf;

BackupSettingsSection::BackupSettingsSection(const QString& datenordner, const QString& programmordner,
                                             QObject* parent)
    : QObject(parent), m_datenordner(datenordner), m_programmordner(programmordner)
{
    // The lambda reads m_automatik when the dialog opens, not now, so the group built below is the
    // dialog's parent by then.
    m_ordnerWahl = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(m_automatik, QStringLiteral("Ordner auswählen"), start);
    };
    m_befehle = befehleBauen();
    m_automatik = automatikBauen();
}

QWidget* BackupSettingsSection::befehleBauen()
{
    // The row is made without a parent and belongs to whatever layout takes it through befehle().
    auto* zeile = new QWidget;
    auto* l = new QHBoxLayout(zeile);
    l->setContentsMargins(0, 0, 0, 0);
    QPushButton* sichern = knopf(
        "Button3", QStringLiteral("Als ZIP-Archiv sichern..."),
        QStringLiteral(
            "Sichert alle derzeit in Tirsanel enthaltenen Termine samt Einstellungen in einer ZIP-Datei."));
    QPushButton* wiederherstellen = knopf(
        "Button2", QStringLiteral("Wiederherstellen..."),
        QStringLiteral("Ermöglicht, die Termine einer früheren Datensicherung oder der früheren Tirsanel "
                       "Version 4 zu übernehmen."));
    QPushButton* migration = knopf("BitBtn3", QStringLiteral("Daten aus Tirsanel 5 übernehmen"), {});
    connect(sichern, &QPushButton::clicked, this, &BackupSettingsSection::sichernAngefordert);
    connect(wiederherstellen, &QPushButton::clicked, this,
            &BackupSettingsSection::wiederherstellenAngefordert);
    connect(migration, &QPushButton::clicked, this, &BackupSettingsSection::migrationAngefordert);
    l->addWidget(sichern);
    l->addWidget(wiederherstellen);
    l->addWidget(migration);
    l->addStretch();
    return zeile;
}

QGroupBox* BackupSettingsSection::automatikBauen()
{
    auto* gruppe = new QGroupBox(QStringLiteral("Automatische Sicherungen"));
    auto* g = new QGridLayout(gruppe);
    m_aktiv = new QCheckBox(QStringLiteral("aktivieren:"));
    m_aktiv->setObjectName(QStringLiteral("AutoBackupActive"));
    m_tage = new QSpinBox;
    m_tage->setObjectName(QStringLiteral("AutoBackupEveryXDays"));
    // QSpinBox clamps setValue to this range, so a stored interval of 0 is shown as 1 and is
    // written back as 1 by ausSteuerelementen.
    m_tage->setRange(1, 9999);
    m_letzte = new QLabel;
    m_letzte->setObjectName(QStringLiteral("AutoBackupLastBackup"));
    m_pfad = new QLineEdit;
    m_pfad->setObjectName(QStringLiteral("autobackupPath"));
    m_aendern = knopf("Button4", QStringLiteral("Ändern"), {});
    QPushButton* oeffnen =
        knopf("Button5", QStringLiteral("..."), QStringLiteral("Öffnet den Sicherungsordner."));
    connect(m_aendern, &QPushButton::clicked, this, &BackupSettingsSection::Button4Click);
    connect(oeffnen, &QPushButton::clicked, this, &BackupSettingsSection::Button5Click);

    g->addWidget(m_aktiv, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Alle")), 0, 1);
    g->addWidget(m_tage, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Tage")), 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Letzte Sicherung:")), 0, 4);
    g->addWidget(m_letzte, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Sicherungsordner:")), 1, 0);
    // The path field spans columns 1 to 4 of the second row, which leaves columns 5 and 6 for the
    // two buttons.
    g->addWidget(m_pfad, 1, 1, 1, 4);
    g->addWidget(m_aendern, 1, 5);
    g->addWidget(oeffnen, 1, 6);
    return gruppe;
}

// Made on first use, after the settings window has put its key filter on its controls:
// Enter in the menu chooses an item instead of closing the window.
QMenu* BackupSettingsSection::pathPopup()
{
    // The menu is built once and later calls return the same one; it has the group as parent and
    // goes with it.
    if (m_popup)
        return m_popup;
    m_popup = new QMenu(m_automatik);
    m_popup->setObjectName(QStringLiteral("PathPopup"));
    m_popup->addAction(QStringLiteral("Ordner öffnen..."), this, &BackupSettingsSection::Ordnerffnen1Click)
        ->setObjectName(QStringLiteral("Ordnerffnen1"));
    m_popup
        ->addAction(QStringLiteral("Ordner, in dem die Daten und Einstellungsdateien liegen +\\Sicherungen"),
                    this, &BackupSettingsSection::OrdnerindemdieTirsanelDatenliegen1Click)
        ->setObjectName(QStringLiteral("OrdnerindemdieTirsanelDatenliegen1"));
    m_popup
        ->addAction(
            QStringLiteral("Ordner, in dem Tirsanel installiert ist (Programmverzeichnis) +\\Sicherungen"),
            this, &BackupSettingsSection::Ordnerindemd1Click)
        ->setObjectName(QStringLiteral("Ordnerindemd1"));
    return m_popup;
}

void BackupSettingsSection::inSteuerelemente(const Einstellungen& e)
{
    m_aktiv->setChecked(e.AutoBackupActive);
    // The checkbox caption and the label text are stored settings too and are restored as they
    // are, not derived from the values.
    m_aktiv->setText(e.AutoBackupActiveCaption);
    m_tage->setValue(e.AutoBackupEveryXDays);
    m_letzte->setText(e.AutoBackupLastBackupCaption);
    // The day number has no control of its own; it is held here so that ausSteuerelementen hands
    // it back unchanged.
    m_letzteTag = e.AutoBackupLastBackupTag;
    m_pfad->setText(e.autobackupPath);
}

void BackupSettingsSection::ausSteuerelementen(Einstellungen& e) const
{
    e.AutoBackupActive = m_aktiv->isChecked();
    e.AutoBackupActiveCaption = m_aktiv->text();
    e.AutoBackupEveryXDays = m_tage->value();
    e.AutoBackupLastBackupCaption = m_letzte->text();
    e.AutoBackupLastBackupTag = m_letzteTag;
    e.autobackupPath = m_pfad->text();
}

QString BackupSettingsSection::sicherungsordner() const
{
    // The field is read at call time, so a path that was typed or chosen but not yet saved is the
    // one resolved.
    return Sicherung::ordnerAufloesen(m_pfad->text(), m_datenordner, m_programmordner);
}

void BackupSettingsSection::Button4Click()
{
    pathPopup()->popup(m_aendern->mapToGlobal(QPoint(0, -50)));
}

void BackupSettingsSection::Ordnerffnen1Click()
{
    const QString jetzt = sicherungsordner();
    // The dialog starts in the current backup folder only if that resolves to an existing folder;
    // otherwise it gets an empty start.
    const QString gewaehlt = m_ordnerWahl(QFileInfo(jetzt).isDir() ? jetzt : QString());
    // A cancelled dialog gives an empty string and the field stays as it was; a kept path is
    // written with the platform's separators.
    if (!gewaehlt.isEmpty() && QFileInfo(gewaehlt).isDir())
        m_pfad->setText(QDir::toNativeSeparators(gewaehlt));
}

void BackupSettingsSection::OrdnerindemdieTirsanelDatenliegen1Click()
{
    // This stores the placeholder rather than a resolved path, and sicherungsordner replaces the
    // placeholder each time it is called.
    m_pfad->setText(QStringLiteral("$data$\\Sicherungen"));
}

void BackupSettingsSection::Ordnerindemd1Click()
{
    // Same as the data-folder choice, with the program folder's placeholder.
    m_pfad->setText(QStringLiteral("$app$\\Sicherungen"));
}

void BackupSettingsSection::Button5Click()
{
    const QString ordner = sicherungsordner();
    // An empty resolution, or a path that is no existing folder, goes to the message below instead
    // of opening anything.
    if (!ordner.isEmpty() && QFileInfo(ordner).isDir()) {
        // The folder goes to WebLinks::oeffnen as a local-file URL, built from the path with
        // forward slashes.
        WebLinks::oeffnen(QUrl::fromLocalFile(QDir::fromNativeSeparators(ordner)));
        return;
    }
    // The path is shown in native form, so an empty resolution appears as "[]".
    UserDialogs::instance().message(QStringLiteral("Der Ordner [") + QDir::toNativeSeparators(ordner) +
                                    QStringLiteral("] wurde nicht gefunden."));
}

} // namespace tirsanel
