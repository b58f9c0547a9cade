/*
 * Builds the "Start && Ende" page and moves its values between the controls and an Einstellungen
 * record. Most check boxes are made through m_felder, which binds each one to a member of
 * Einstellungen, so inSteuerelemente and ausSteuerelementen pass those on in one call and handle
 * only the slider and the edge combo box themselves. The autostart box is different: when toggled
 * it writes the system's autostart entry directly, but only once autostartAusSystemLesen has set
 * m_autostartBereit. HideMode and SilentMode exclude each other, and "und sonst auch" is enabled
 * only while SilentMode is checked.
 */
#include "StartSettingsPage.h"

#include "platform/UserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace tirsanel {

using SettingsFields::ueberschrift;

StartSettingsPage::StartSettingsPage(const QString& autostartOrdner, QWidget* parent)
    : QWidget(parent), m_autostart(autostartOrdner)
{
    using E = Einstellungen;
    auto* l = new QGridLayout(this);

    auto* links = new QVBoxLayout;
    links->addWidget(ueberschrift(QStringLiteral("Autostart")));
    m_autostartBox = new QCheckBox(QStringLiteral("Autostart aktivieren"));
    m_autostartBox->setObjectName(QStringLiteral("CBAutostart"));
    m_autostartBox->setToolTip(QStringLiteral("Mit dem Autostart können Sie Tirsanel bei jedem Windowsstart "
                                              "automatisch anzeigen lassen."));
    // toggled rather than clicked, so this also fires on programmatic setChecked; that is why
    // autostartAusSystemLesen and the failure path clear m_autostartBereit around their own
    // setChecked calls.
    connect(m_autostartBox, &QCheckBox::toggled, this, &StartSettingsPage::CBAutostartClick);
    links->addWidget(m_autostartBox);
    links->addWidget(m_felder.check(
        "startminimized", QStringLiteral("minimiert starten"),
        QStringLiteral("Minimiert das Tirsanel beim Start direkt in die Taskliste."), &E::startminimized));
    m_hideMode = m_felder.check("HideMode", QStringLiteral("minimieren falls keine Termine vorliegen"),
                                QStringLiteral("Falls keine Termine anliegen, wird Tirsanel minimiert."),
                                &E::HideMode);
    m_silentMode = m_felder.check(
        "SilentMode", QStringLiteral("beenden falls keine Termine vorliegen"),
        QStringLiteral("Falls keine Termine anliegen, wird Tirsanel wieder beendet."), &E::SilentMode);
    m_silentAlways =
        m_felder.check("SilentModeAlwaysClose", QStringLiteral("und sonst auch"),
                       QStringLiteral("Beendet Tirsanel in jedem Fall, aktualisiert aber ggf. das "
                                      "Desktop-Hintergrundbild zuvor."),
                       &E::SilentModeAlwaysClose);
    // clicked is emitted only for user actions, not for setChecked, so loading the values and the
    // handlers' own setChecked calls never run these handlers again.
    connect(m_hideMode, &QCheckBox::clicked, this, &StartSettingsPage::HideModeClick);
    connect(m_silentMode, &QCheckBox::clicked, this, &StartSettingsPage::SilentModeClick);
    links->addWidget(m_hideMode);
    links->addWidget(m_silentMode);
    auto* einzug = new QHBoxLayout;
    // The 20-pixel indent shows that "und sonst auch" belongs to SilentMode.
    einzug->addSpacing(20);
    einzug->addWidget(m_silentAlways);
    links->addLayout(einzug);

    links->addWidget(ueberschrift(QStringLiteral(" Ende ")));
    auto* rand = new QHBoxLayout;
    rand->addWidget(
        m_felder.check("DoMouseRestore", QStringLiteral("bei Maus am"),
                       QStringLiteral("Öffnet das im Hintergrund laufende  Tirsanel wenn der Mauszeiger am "
                                      "linken Bildschirmrand ist."),
                       &E::DoMouseRestore));
    m_welcherRand = new QComboBox;
    m_welcherRand->setObjectName(QStringLiteral("welcherRand"));
    // The item order gives welcherRand its meaning: 0 left, 1 right, 2 top, 3 bottom.
    m_welcherRand->addItems({QStringLiteral("linken"), QStringLiteral("rechten"), QStringLiteral("oberen"),
                             QStringLiteral("unteren")});
    rand->addWidget(m_welcherRand);
    rand->addWidget(new QLabel(QStringLiteral("Rand öffnen")));
    rand->addStretch();
    links->addLayout(rand);
    links->addWidget(
        m_felder.check("MinimizeOnClose", QStringLiteral("beim Beenden nur minimieren"),
                       QStringLiteral("Minimiert das Tirsanel beim Versuch es zu schließen (z.B. mit ESC)"),
                       &E::MinimizeOnClose));
    links->addStretch();

    auto* rechts = new QVBoxLayout;
    rechts->addWidget(ueberschrift(QStringLiteral("Termine beim Start")));
    rechts->addWidget(m_felder.check(
        "sound", QStringLiteral("Sound falls Termin"),
        QStringLiteral("Spielt die Datei  \"kuckuck.wav\" im Programmverzeichnis ab falls beim "
                       "Start ein Termin vorliegt."),
        &E::sound));
    rechts->addWidget(m_felder.check(
        "Meldung", QStringLiteral("Meldung falls Termin"),
        QStringLiteral("Zeigt beim Programmstart eine Meldung der aktuellen Termine an."), &E::Meldung));
    rechts->addWidget(m_felder.check(
        "ShowBallon", QStringLiteral("Sprechblase falls Termin"),
        QStringLiteral("Zeigt in der Taskliste eine Sprechblase mit den aktuellen Terminen an."),
        &E::ShowBallon));
    rechts->addWidget(
        m_felder.check("NurEinmalTermineZeigen", QStringLiteral("nur einmal pro Tag die Termine anzeigen."),
                       QStringLiteral("Verhindert, dass bei mehrmaligem PC-Start am selben Tag jedes mal die "
                                      "Termine angezeigt werden."),
                       &E::NurEinmalTermineZeigen));
    auto* erinnern = new QHBoxLayout;
    erinnern->addWidget(new QLabel(QStringLiteral("Termine")));
    auto* tage = new QSlider(Qt::Horizontal);
    tage->setObjectName(QStringLiteral("AnzTageErinnern"));
    // Zero to fourteen days; ausSteuerelementen stores the slider value unchanged as
    // AnzTageErinnern.
    tage->setRange(0, 14);
    tage->setTickPosition(QSlider::TicksBelow);
    tage->setToolTip(
        QStringLiteral("Stellt die Anzahl der Tage ein, vor denen an einen Termin erinnert wird."));
    m_anzTageErinnern = tage;
    erinnern->addWidget(tage, 1);
    rechts->addLayout(erinnern);
    // This text stays only until inSteuerelemente relabels it from the slider value through
    // erinnernBeschriften.
    m_anzTageLabel = new QLabel(QStringLiteral("1 Tag im Voraus melden"));
    m_anzTageLabel->setObjectName(QStringLiteral("AnzTageErinnernLabel"));
    rechts->addWidget(m_anzTageLabel);
    connect(tage, &QSlider::valueChanged, this, &StartSettingsPage::erinnernBeschriften);
    rechts->addStretch();

    l->addLayout(links, 0, 0);
    l->addLayout(rechts, 0, 1);
}

void StartSettingsPage::inSteuerelemente(const Einstellungen& e)
{
    // The bound check boxes come first; the slider and the combo box are not part of m_felder.
    m_felder.inSteuerelemente(e);
    {
        // The blockers stop both controls from emitting change signals while the stored values are
        // set. The slider's valueChanged would otherwise call erinnernBeschriften, which is called
        // explicitly right after this block.
        const QSignalBlocker t(m_anzTageErinnern), r(m_welcherRand);
        m_anzTageErinnern->setValue(e.AnzTageErinnern);
        m_welcherRand->setCurrentIndex(e.welcherRand);
    }
    erinnernBeschriften();
    // Must be set here, because loading uses setChecked and so does not trigger SilentModeClick.
    m_silentAlways->setEnabled(m_silentMode->isChecked());
}

void StartSettingsPage::ausSteuerelementen(Einstellungen& e) const
{
    m_felder.ausSteuerelementen(e);
    e.AnzTageErinnern = m_anzTageErinnern->value();
    // currentIndex is -1 when no item is selected; that case is stored as 0, the left edge.
    e.welcherRand = std::max(0, m_welcherRand->currentIndex());
}

void StartSettingsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Derives the enabled state again each time the page is shown, however SilentMode was last
    // set.
    m_silentAlways->setEnabled(m_silentMode->isChecked());
}

void StartSettingsPage::erinnernBeschriften()
{
    const int tage = m_anzTageErinnern->value();
    // Singular only for exactly one day: 1 gives "1 Tag im Voraus anzeigen", while 0 or 3 give "0
    // Tage …" and "3 Tage …".
    m_anzTageLabel->setText(QString::number(tage) + (tage == 1 ? QStringLiteral(" Tag im Voraus anzeigen")
                                                               : QStringLiteral(" Tage im Voraus anzeigen")));
}

void StartSettingsPage::SilentModeClick()
{
    // Checking SilentMode unchecks HideMode; unchecking SilentMode leaves HideMode alone. This
    // setChecked does not emit clicked, so HideModeClick does not run.
    if (m_silentMode->isChecked())
        m_hideMode->setChecked(false);
    m_silentAlways->setEnabled(m_silentMode->isChecked());
}

void StartSettingsPage::HideModeClick()
{
    // The mirror of SilentModeClick: checking HideMode unchecks SilentMode, which in turn disables
    // "und sonst auch".
    if (m_hideMode->isChecked())
        m_silentMode->setChecked(false);
    m_silentAlways->setEnabled(m_silentMode->isChecked());
}

void StartSettingsPage::autostartAusSystemLesen()
{
    // Cleared so that the toggled signal from the setChecked below does not write back the entry
    // that is only being read.
    m_autostartBereit = false;
    m_autostartBox->setChecked(m_autostart.IsAppInRun(Autostart::Name));
    m_autostartBereit = true;
}

void StartSettingsPage::CBAutostartClick()
{
    // Ignores toggles that happen before the first read from the system and those caused by the
    // programmatic resets.
    if (!m_autostartBereit)
        return;
    const bool an = m_autostartBox->isChecked();
    // The result goes to UserDialogs::tell in both cases; on failure the box is then reset.
    const Result ok =
        an ? m_autostart.DoAppToRun(Autostart::Name) : m_autostart.DelAppFromRun(Autostart::Name);
    UserDialogs::instance().tell(ok);
    if (!ok) {
        // The user was told why; the box shows what really holds.
        m_autostartBereit = false;
        // The box is re-read with the flag cleared, so the reset does not attempt the write again;
        // without this, a lasting failure would repeat on every reset.
        m_autostartBox->setChecked(m_autostart.IsAppInRun(Autostart::Name));
        m_autostartBereit = true;
    }
}

} // namespace tirsanel
