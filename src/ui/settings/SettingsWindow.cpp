/*
 * Puts the settings pages into tabs of a modal dialog and keeps a SettingsModel in step with them.
 * Any edit in a control calls anwenden, which reads every page into a full Einstellungen and sets
 * it on the model. Model changes from elsewhere refill the controls, unless they arise from this
 * window's own anwenden. m_laedt keeps anwenden quiet while controls are being filled. Closing
 * through done saves the model, the geometry and the debug password, reloads holidays if they
 * changed, and emits geschlossen. An event filter on the window and all children handles keys
 * first.
 */
#include "SettingsWindow.h"

#include "calendar/Kalender.h"
#include "calendar/Wartung.h"
#include "platform/UserDialogs.h"
#include "storage/SettingsModel.h"
#include "storage/SettingsStore.h"
#include "ui/backup/BackupSettingsSection.h"
#include "ui/reminders/AlarmSettingsPage.h"
#include "ui/settings/CategorySettingsPage.h"
#include "ui/settings/DisplaySettingsPage.h"
#include "ui/settings/HolidaySettingsPage.h"
#include "ui/settings/MaintenanceSettingsPage.h"
#include "ui/settings/StartSettingsPage.h"
#include "ui/subscriptions/SubscriptionSettingsPage.h"
#include "ui/sync/CalDavSettingsPage.h"
#include "ui/sync/SyncDebugPage.h"
#include "ui/sync/SyncSettingsPage.h"
#include "ui/wallpaper/WallpaperSettingsPage.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tirsanel {

SettingsWindow::SettingsWindow(const SettingsWindowContext& kontext, QWidget* parent)
    : QDialog(parent), m_settings(kontext.settings), m_kalender(kontext.kalender),
      m_passwoerter(kontext.settings, kontext.keyring, Einstellungen::Fenster), m_model(kontext.model)
{
    // Without a model in the context, the window creates and owns one, so m_model is never null
    // afterwards.
    if (!m_model) {
        m_eigenesModel = std::make_unique<SettingsModel>(m_settings);
        m_model = m_eigenesModel.get();
    }
    setObjectName(Einstellungen::Fenster);
    setWindowTitle(QStringLiteral("Einstellungen"));
    // Only a title-bar hint is requested, not the window-system buttons. The window closes through
    // Ok or the keys handled in eventFilter.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog#Form3 { background: #cee7ff; }"));

    // Tab positions come from the order of addTab. The Kategorien tab must stay at the index named
    // KategorienSeite, and the Darstellung tab at Darstellung, for eventFilter and the start-page
    // fallback to work.
    m_seiten = new QTabWidget(this);
    m_seiten->setObjectName(QStringLiteral("JvPageControl1"));
    m_darstellung = new DisplaySettingsPage;
    m_seiten->addTab(m_darstellung, QStringLiteral("Darstellung"));
    m_start = new StartSettingsPage(kontext.autostartOrdner);
    m_seiten->addTab(m_start, QStringLiteral("Start && Ende"));
    m_hintergrundSeite = new WallpaperSettingsPage;
    m_seiten->addTab(m_hintergrundSeite, QStringLiteral("Als Desktophintergrund"));
    m_feiertage = new HolidaySettingsPage(m_kalender, kontext.datenordner);
    m_seiten->addTab(m_feiertage, QStringLiteral("Feiertage && Co."));
    m_weckerSeite = new AlarmSettingsPage;
    m_seiten->addTab(m_weckerSeite, QStringLiteral("Wecker"));
    m_syncSeite = new SyncSettingsPage(m_passwoerter);
    m_seiten->addTab(m_syncSeite, QStringLiteral("Synchronisation"));
    m_wartung =
        new MaintenanceSettingsPage(m_kalender, m_settings, kontext.datenordner, kontext.programmordner);
    m_seiten->addTab(m_wartung, QStringLiteral("Wartung"));
    m_kategorien = new CategorySettingsPage(m_kalender);
    m_seiten->addTab(m_kategorien, QStringLiteral("Kategorien"));
    m_debugSeite = new SyncDebugPage(m_passwoerter);
    m_seiten->addTab(m_debugSeite, QStringLiteral("Debug"));
    m_seiten->addTab(new SubscriptionSettingsPage, QStringLiteral("Abonnements"));
    m_seiten->addTab(new CalDavSettingsPage(kontext.settings, kontext.keyring), QStringLiteral("CalDAV"));
    // Every page's tab is seen at once, the window as wide as the tabs in the font used,
    // as long as that fits a small screen; with large text the tab row scrolls instead.
    constexpr int breitesteTabzeile = 1240;
    // For example, a tab bar hint of 1000 gives 1004: no scroll buttons and a minimum width of
    // 1004. A hint of 1500 gives scroll buttons and a minimum width of 1240.
    const int tabzeile = m_seiten->tabBar()->sizeHint().width() + 4;
    m_seiten->setUsesScrollButtons(tabzeile > breitesteTabzeile);
    m_seiten->setMinimumWidth(qMin(tabzeile, breitesteTabzeile));

    // The live changes reach the model before anyone hears of them.
    connect(m_darstellung, &DisplaySettingsPage::geaendert, this, &SettingsWindow::anwenden);
    connect(m_darstellung, &DisplaySettingsPage::anzeigeMonateGeaendert, this,
            &SettingsWindow::anzeigeMonateGeaendert);
    connect(m_darstellung, &DisplaySettingsPage::heuteYOffsetGeaendert, this,
            &SettingsWindow::heuteYOffsetGeaendert);
    connect(m_darstellung, &DisplaySettingsPage::darstellungGeaendert, this,
            &SettingsWindow::darstellungGeaendert);
    connect(m_feiertage, &HolidaySettingsPage::neuGeladen, this, &SettingsWindow::feiertageNeuGeladen);
    connect(m_wartung, &MaintenanceSettingsPage::programmBeenden, this, &SettingsWindow::programmBeenden);
    connect(m_kategorien, &CategorySettingsPage::bearbeitet, this, [this] {
        anwenden();
        Q_EMIT kategorienBearbeitet();
    });
    connect(m_kategorien, &CategorySettingsPage::uebernommen, this, [this] {
        Q_EMIT kategorienUebernommen();
        accept();
    });
    connect(m_debugSeite, &SyncDebugPage::zuruecksetzenAngefordert, this,
            &SettingsWindow::syncInformationZuruecksetzen);
    // Taken over from another program's write (the user chose it while editing here).
    connect(&m_kalender, &Kalender::kategorienVonAussenGeaendert, m_kategorien, &CategorySettingsPage::ausKalender);

    auto* ok = new QPushButton(QStringLiteral("Ok"));
    ok->setObjectName(QStringLiteral("dxButton1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_seiten, 1);
    auto* unten = new QHBoxLayout;
    unten->addStretch();
    unten->addWidget(ok);
    layout->addLayout(unten);
    // As small as the fullest page allows, so that no caption is cut off.
    setMinimumSize(minimumSizeHint());

    // Controls are filled before anwendenBeiAenderung connects their signals, so building the
    // window does not write to the model.
    inSteuerelemente(m_model->werte());
    m_feiertage->wiederherstellen(m_model->werte());
    // With 11 tabs, a stored index of 11, a negative index or a disabled tab falls back to
    // Darstellung.
    int seite = m_model->werte().TabIndex;
    if (seite < 0 || seite >= m_seiten->count() || !m_seiten->isTabEnabled(seite))
        seite = Darstellung;
    m_seiten->setCurrentIndex(seite);
    m_syncSeite->passwoerterWiederherstellen();
    m_debugSeite->passwortWiederherstellen();
    m_kategorien->ausKalender();
    autostartAusSystemLesen();
    // Only the stored position is used; the size stays the computed minimum.
    if (const auto g = m_settings.geometry(objectName()))
        move(g->rect.topLeft());

    // The window sees every key first.
    installEventFilter(this);
    // Only children that exist at this point get the filter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // Connected last, after all initial filling.
    anwendenBeiAenderung();
    connect(m_model, &SettingsModel::geaendert, this, [this](const Einstellungen& neu) {
        // m_wendetAn is set while anwenden runs, so a geaendert raised during setzen does not
        // refill the controls the user is editing.
        if (!m_wendetAn)
            inSteuerelemente(neu);
    });
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::setAlteTermineLoeschen(std::function<int(int monate)> aktion)
{
    m_wartung->setAlteTermineLoeschen(std::move(aktion));
}

void SettingsWindow::setFarbWaehler(FarbWaehler waehler)
{
    m_kategorien->setFarbWaehler(std::move(waehler));
}

BackupSettingsSection* SettingsWindow::sicherung() const
{
    return m_wartung->sicherung();
}

bool SettingsWindow::feiertageGeaendert() const
{
    return m_feiertage->geaendert();
}

// --- options and controls ----------------------------------------------------------------

void SettingsWindow::inSteuerelemente(const Einstellungen& e)
{
    // m_laedt stops anwenden for pages whose controls still signal. The blocker on the window
    // silences its own forwarded signals, such as anzeigeMonateGeaendert, during the fill. The
    // holiday and category pages are not refilled here.
    m_laedt = true;
    const QSignalBlocker blocker(this);
    m_darstellung->inSteuerelemente(e);
    m_start->inSteuerelemente(e);
    m_hintergrundSeite->inSteuerelemente(e);
    m_weckerSeite->inSteuerelemente(e);
    m_syncSeite->inSteuerelemente(e);
    m_wartung->inSteuerelemente(e);
    m_debugSeite->inSteuerelemente(e);
    m_laedt = false;
}

void SettingsWindow::ausSteuerelementen(Einstellungen& e) const
{
    m_darstellung->ausSteuerelementen(e);
    m_start->ausSteuerelementen(e);
    // The current tab is stored, so the next opening starts on it.
    e.TabIndex = m_seiten->currentIndex();
    m_feiertage->ausSteuerelementen(e);
    e.StandardKategorie = m_kategorien->standard();
    m_weckerSeite->ausSteuerelementen(e);
    m_hintergrundSeite->ausSteuerelementen(e);
    m_syncSeite->ausSteuerelementen(e);
    m_debugSeite->ausSteuerelementen(e);
    m_wartung->ausSteuerelementen(e);
}

Einstellungen SettingsWindow::einstellungen() const
{
    // The copy starts from the model's values, so options without a control keep their values.
    Einstellungen e = m_model->werte();
    ausSteuerelementen(e);
    return e;
}

// Every edit reaches the model at once: the day list, the alarm and the wallpaper
// preview work with what the controls show while the window is still open.
void SettingsWindow::anwendenBeiAenderung()
{
    const auto anwendenSlot = [this] { anwenden(); };
    // Only checkable buttons are hooked; plain push buttons do not apply anything.
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        if (b->isCheckable())
            connect(b, &QAbstractButton::toggled, this, anwendenSlot);
    }
    for (QSpinBox* s : findChildren<QSpinBox*>())
        connect(s, &QSpinBox::valueChanged, this, anwendenSlot);
    for (QAbstractSlider* s : findChildren<QAbstractSlider*>())
        connect(s, &QAbstractSlider::valueChanged, this, anwendenSlot);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textChanged, this, anwendenSlot);
    for (QComboBox* c : findChildren<QComboBox*>())
        connect(c, &QComboBox::currentIndexChanged, this, anwendenSlot);
    for (QListWidget* l : findChildren<QListWidget*>())
        connect(l, &QListWidget::itemChanged, this, anwendenSlot);
}

void SettingsWindow::anwenden()
{
    // This blocks re-entry while filling, or while an apply is already running, since control
    // signals could otherwise recurse into setzen.
    if (m_laedt || m_wendetAn)
        return;
    m_wendetAn = true;
    m_model->setzen(einstellungen());
    m_wendetAn = false;
}

QPlainTextEdit* SettingsWindow::letzteServerAntwort() const
{
    return m_debugSeite->letzteServerAntwort();
}

QString SettingsWindow::passwort(PasswortArt art) const
{
    if (art == PasswortArt::Proxypasswort)
        return m_debugSeite->proxyPasswort();
    return m_syncSeite->passwort(art);
}

void SettingsWindow::speichern()
{
    anwenden();
    // The Batch object spans the model save, the geometry write and the password write until the
    // function returns.
    SettingsStore::Batch gruppe(m_settings);
    m_model->speichern();
    m_settings.setGeometry(objectName(), SettingsStore::Geometry{geometry(), 0});
    m_debugSeite->passwortSpeichern();
}

// --- showing and closing -----------------------------------------------------------------

int SettingsWindow::oeffnen(Seite seite)
{
    // If the requested tab is disabled, the window opens on whatever tab is current.
    if (m_seiten->isTabEnabled(seite))
        m_seiten->setCurrentIndex(seite);
    return exec();
}

int SettingsWindow::oeffnen()
{
    return exec();
}

void SettingsWindow::autostartAusSystemLesen()
{
    m_start->autostartAusSystemLesen();
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The holiday flag is cleared on each showing, so done only reloads for changes made during
    // this showing. The controls are refilled because the model may have changed while the window
    // was hidden.
    m_feiertage->setGeaendert(false);
    inSteuerelemente(m_model->werte());
    m_wartung->ordnerZeigen();
    // The list may have been loaded or changed since the last time.
    m_kategorien->ausKalender();
}

void SettingsWindow::done(int r)
{
    // When the window is hidden, done neither saves nor emits geschlossen.
    if (isVisible()) {
        speichern();
        if (m_feiertage->geaendert()) {
            // m_laedt keeps control signals raised while reloading the holidays from calling
            // anwenden.
            m_laedt = true;
            m_feiertage->nachSchliessen(m_model->werte());
            m_laedt = false;
        }
        Q_EMIT geschlossen(m_model->werte());
    }
    QDialog::done(r);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Events other than key presses, and any key while the window is hidden, go to the normal
    // handling.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(watched, event);
    const auto* taste = static_cast<QKeyEvent*>(event);
    switch (taste->key()) {
    case Qt::Key_F1:
        Q_EMIT hilfeAngefordert();
        return true;
    case Qt::Key_Escape:
        // Escape accepts rather than rejects, so it saves just like Ok.
        accept();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_seiten->currentIndex() != KategorienSeite) {
            accept();
            return true;
        }
        // On the category page Enter works the focused button and never closes.
        if (auto* b = qobject_cast<QPushButton*>(watched))
            b->click();
        return true;
    case Qt::Key_F9:
        m_wartung->programmordnerOeffnen();
        return true;
    case Qt::Key_F10:
        m_wartung->datenordnerOeffnen();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void SettingsWindow::syncInformationZuruecksetzen()
{
    // As in deleting everything, UserDialogs::jaGesagt is passed to Wartung. The result is always
    // reported, and the signal is emitted only on success.
    const Result zurueckgesetzt = Wartung::SyncInformationZuruecksetzen(m_kalender, &UserDialogs::jaGesagt);
    UserDialogs::instance().tell(zurueckgesetzt);
    if (zurueckgesetzt)
        Q_EMIT syncInformationZurueckgesetzt();
}

} // namespace tirsanel
