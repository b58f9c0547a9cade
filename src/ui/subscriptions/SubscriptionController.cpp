/*
 * Ties one AboVerwaltung, owned as a Qt child, to the calendar, the settings window and the menus.
 * The constructor hands the manager the keyring and a proxy source, and forwards its change signal
 * as termineGeaendert. start loads the kept subscriptions and starts the schedule, bindPage gives
 * the manager to the settings page, and menueErgaenzen adds the subscribe action and one
 * visibility toggle per subscription.
 */
#include "SubscriptionController.h"

#include "calendar/Kalender.h"
#include "platform/UserDialogs.h"
#include "storage/PasswordStore.h"
#include "subscriptions/AboVerwaltung.h"
#include "ui/subscriptions/SubscriptionDialog.h"
#include "ui/subscriptions/SubscriptionSettingsPage.h"

#include <QMenu>
#include <QWidget>

namespace tirsanel {

SubscriptionController::SubscriptionController(Kalender& kalender, SettingsStore& settings,
                                               std::shared_ptr<KeyringBackend> keyring, QObject* parent)
    : QObject(parent), m_verwaltung(new AboVerwaltung(kalender, this))
{
    m_verwaltung->setSchluesselbund(keyring);
    // The proxy as the settings hold it at each fetch, its password from where it is kept.
    m_verwaltung->setProxyQuelle([&settings, keyring] {
        PasswordStore passwoerter(settings, keyring);
        return AboVerwaltung::proxyAusEinstellungen(settings, &passwoerter);
    });
    connect(m_verwaltung, &AboVerwaltung::geaendert, this, &SubscriptionController::termineGeaendert);
}

SubscriptionController::~SubscriptionController() = default;

void SubscriptionController::attach(QWidget& settingsWindow)
{
    start();
    bindPage(settingsWindow);
}

void SubscriptionController::start()
{
    QString fehler;
    // A load failure is only reported; the schedule is started anyway.
    if (!m_verwaltung->laden(&fehler))
        UserDialogs::instance().message(fehler, UserDialogs::Icon::Warning);
    m_verwaltung->zeitplanStarten(PruefIntervallMs);
}

void SubscriptionController::bindPage(QWidget& settingsWindow)
{
    // If no such page is among the children, nothing is bound and no error is raised.
    if (auto* seite = settingsWindow.findChild<SubscriptionSettingsPage*>())
        seite->setVerwaltung(m_verwaltung);
}

void SubscriptionController::abonnieren(QWidget* parent)
{
    SubscriptionDialog::abonnieren(parent, *m_verwaltung);
}

void SubscriptionController::menueErgaenzen(QMenu& menu, QWidget* parent)
{
    menu.addSeparator();
    menu.addAction(QStringLiteral("Kalender abonnieren..."), this, [this, parent] { abonnieren(parent); })
        ->setObjectName(QStringLiteral("KalenderAbonnieren"));
    // With no subscriptions, only the subscribe action is added.
    if (m_verwaltung->abos().isEmpty())
        return;
    QMenu* anzeigen = menu.addMenu(QStringLiteral("Abonnierte Kalender anzeigen"));
    anzeigen->setObjectName(QStringLiteral("AbonnierteKalender"));
    for (const Abonnement& a : m_verwaltung->abos()) {
        QAction* schalter = anzeigen->addAction(a.name);
        schalter->setCheckable(true);
        schalter->setChecked(a.sichtbar);
        // The id is copied so that a toggle looks the subscription up again when clicked and
        // changes its current state, not the state it had when the menu was built.
        const QString id = a.id;
        connect(schalter, &QAction::toggled, this, [this, id](bool an) {
            Abonnement abo = m_verwaltung->abo(id);
            abo.sichtbar = an;
            QString fehler;
            // An empty id means the lookup found nothing, for example when the subscription was
            // removed after the menu was built; the toggle then does nothing.
            if (!abo.id.isEmpty() && !m_verwaltung->aendern(abo, &fehler))
                UserDialogs::instance().message(fehler, UserDialogs::Icon::Warning);
        });
    }
}

} // namespace tirsanel
