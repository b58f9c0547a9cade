/*
 * Runs the subscription commands. `run` picks among `subscribe`, `subscriptions` and
 * `unsubscribe`, and sends every other name to `refresh`. Each command builds its own
 * `AboVerwaltung` on the calendar, gives it the keyring and loads the list before acting.
 * `subscribe` adds an entry and then fetches it at once, so its exit status is that of `refresh`.
 * `refresh` runs a local `QEventLoop` until all fetches are done and collects the names of failed
 * ones, which turn the status into 3. `einblenden` only loads the list, for the commands that show
 * days.
 */
#include "CliSubscriptions.h"

#include "calendar/Kalender.h"
#include "storage/PasswordStore.h"
#include "subscriptions/AboVerwaltung.h"

#include <QEventLoop>

namespace tirsanel {

namespace {

// These names serve both as keys of the help table and as the names `run` compares against.
const QString kSubscribe = QStringLiteral("subscribe");
const QString kListe = QStringLiteral("subscriptions");
const QString kUnsubscribe = QStringLiteral("unsubscribe");
const QString kRefresh = QStringLiteral("refresh");

} // namespace

// The static table is built on the first call and shared by all later ones.
const QHash<QString, QString>& CliSubscriptions::befehle()
{
    static const QHash<QString, QString> texte{
        {kSubscribe,
         QStringLiteral(
             "Aufruf: tirsanel-cli subscribe ADRESSE --name NAME [--color RRGGBB]\n\n"
             "Abonniert einen Kalender: eine https://-, http://- oder webcal://-Adresse oder\n"
             "eine lokale .ics-Datei. Seine Termine erscheinen in der Farbe (Vorgabe: 0060A0)\n"
             "als abonniert und schreibgeschützt neben den eigenen, werden aber nie in\n"
             "termine.dat gespeichert. Der Kalender wird gleich abgerufen, danach alle 6 Stunden.\n")},
        {kListe, QStringLiteral("Aufruf: tirsanel-cli subscriptions\n\n"
                                "Listet die Abonnements mit Adresse, Farbe, Zustand und letztem Abruf.\n")},
        {kUnsubscribe, QStringLiteral("Aufruf: tirsanel-cli unsubscribe NAME\n\n"
                                      "Beendet das Abonnement und entfernt seine gespeicherte Fassung.\n")},
        {kRefresh,
         QStringLiteral("Aufruf: tirsanel-cli refresh [NAME]\n\n"
                        "Ruft das Abonnement NAME oder alle Abonnements jetzt ab. Rückgabewert 0,\n"
                        "wenn jeder Abruf gelang; sonst bleibt die letzte gute Fassung erhalten.\n")},
    };
    return texte;
}

CliSubscriptions::CliSubscriptions(QTextStream& out, QTextStream& err,
                                   std::shared_ptr<KeyringBackend> keyring)
    : m_out(out), m_err(err), m_keyring(std::move(keyring))
{
}

int CliSubscriptions::fehler(const QString& text)
{
    m_err << QStringLiteral("Fehler: ") << text << '\n';
    m_err.flush();
    return 1;
}

void CliSubscriptions::einblenden(Kalender& kalender)
{
    AboVerwaltung verwaltung(kalender);
    QString grund;
    // A load failure is only written through `qWarning`; nothing is returned, so the command
    // showing days goes on.
    if (!verwaltung.laden(&grund))
        qWarning().noquote() << grund;
}

int CliSubscriptions::run(const QString& befehl, Kalender& kalender, SettingsStore* settings,
                          const QStringList& args)
{
    if (befehl == kSubscribe)
        return subscribe(kalender, settings, args);
    if (befehl == kListe)
        return liste(kalender, args);
    if (befehl == kUnsubscribe)
        return unsubscribe(kalender, args);
    // Every name not matched above, unknown ones included, starts a fetch.
    return refresh(kalender, settings, args);
}

int CliSubscriptions::subscribe(Kalender& kalender, SettingsStore* settings, const QStringList& args)
{
    Abonnement abo;
    QStringList positionen;
    // `--name` and `--color` take the next argument, and any other "--" word is an error.
    // Everything else is collected as a position, and exactly one is required: the address.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QStringLiteral("--name") || a == QStringLiteral("--color")) {
            if (i + 1 >= args.size())
                return fehler(QStringLiteral("Option ") + a + QStringLiteral(" braucht einen Wert."));
            const QString wert = args.at(++i);
            if (a == QStringLiteral("--name")) {
                abo.name = wert;
            } else {
                abo.farbe = Abonnement::farbeLesen(wert);
                // `farbeLesen` marks text it cannot read with a negative value, which is rejected
                // here.
                if (abo.farbe < 0)
                    return fehler(QStringLiteral("Ungültige Farbe: ") + wert +
                                  QStringLiteral(" (erwartet RRGGBB)"));
            }
        } else if (a.startsWith(QStringLiteral("--"))) {
            return fehler(QStringLiteral("Unbekannte Option: ") + a);
        } else {
            positionen.append(a);
        }
    }
    // The name is checked after trimming, so a name of only spaces is refused.
    if (positionen.size() != 1 || abo.name.trimmed().isEmpty())
        return fehler(QStringLiteral("Aufruf: tirsanel-cli subscribe ADRESSE --name NAME [--color RRGGBB]"));
    abo.adresse = positionen.first();
    AboVerwaltung verwaltung(kalender);
    verwaltung.setSchluesselbund(m_keyring);
    QString grund;
    // The list must load before `hinzufuegen` runs; `grund` holds the reason of whichever step
    // failed.
    if (!verwaltung.laden(&grund) || !verwaltung.hinzufuegen(abo, &grund))
        return fehler(grund);
    m_out << QStringLiteral("Abonnement „%1“ angelegt.").arg(abo.name.trimmed()) << '\n';
    // Fetches only the new entry, by its trimmed name, and returns 0, 1 or 3 as `refresh` does.
    return refresh(kalender, settings, {abo.name.trimmed()});
}

int CliSubscriptions::liste(Kalender& kalender, const QStringList& args)
{
    if (!args.isEmpty())
        return fehler(QStringLiteral("Unerwartetes Argument: ") + args.first());
    AboVerwaltung verwaltung(kalender);
    verwaltung.setSchluesselbund(m_keyring);
    QString grund;
    if (!verwaltung.laden(&grund))
        return fehler(grund);
    if (verwaltung.abos().isEmpty())
        m_out << QStringLiteral("Keine Abonnements.") << '\n';
    // Each subscription prints a tab-separated summary line, then an indented status line prefixed
    // with "Fehler: " when its `fehler` flag is set.
    for (const Abonnement& a : verwaltung.abos()) {
        m_out << a.name << '\t' << Abonnement::anzeigeAdresse(a.adresse) << QStringLiteral("\t#")
              << Abonnement::farbeText(a.farbe) << QStringLiteral("\talle ") << a.intervallStunden
              << QStringLiteral(" h") << (a.wecker ? QStringLiteral(", mit Wecker") : QString())
              << (a.sichtbar ? QString() : QStringLiteral(", ausgeblendet")) << '\n';
        m_out << QStringLiteral("  ") << (a.fehler ? QStringLiteral("Fehler: ") : QString())
              << AboVerwaltung::zustandText(a) << '\n';
    }
    m_out.flush();
    return 0;
}

int CliSubscriptions::unsubscribe(Kalender& kalender, const QStringList& args)
{
    // Exactly one argument is allowed, and it must not look like an option.
    if (args.size() != 1 || args.first().startsWith(QStringLiteral("--")))
        return fehler(QStringLiteral("Aufruf: tirsanel-cli unsubscribe NAME"));
    AboVerwaltung verwaltung(kalender);
    verwaltung.setSchluesselbund(m_keyring);
    QString grund;
    // The displayed name is read while the entry is still in the list. A failed load is caught by
    // `grund` being non-empty, not by a second call.
    const QString name = verwaltung.laden(&grund) ? verwaltung.abo(args.first()).name : QString();
    if (!grund.isEmpty() || !verwaltung.entfernen(args.first(), &grund))
        return fehler(grund);
    m_out << QStringLiteral("Abonnement „%1“ beendet.").arg(name) << '\n';
    return 0;
}

int CliSubscriptions::refresh(Kalender& kalender, SettingsStore* settings, const QStringList& args)
{
    // At most one name is allowed; none means all subscriptions.
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))))
        return fehler(QStringLiteral("Aufruf: tirsanel-cli refresh [NAME]"));
    AboVerwaltung verwaltung(kalender);
    verwaltung.setSchluesselbund(m_keyring);
    QString grund;
    if (!verwaltung.laden(&grund))
        return fehler(grund);
    // Without settings, no proxy source is set.
    if (settings) {
        PasswordStore passwoerter(*settings, m_keyring);
        // The lambda holds a copy of `passwoerter`, because the local one ends with this block
        // while fetches ask for the proxy later.
        verwaltung.setProxyQuelle([settings, passwoerter] {
            return AboVerwaltung::proxyAusEinstellungen(*settings, &passwoerter);
        });
    }
    const QString name = args.value(0);
    // An unknown name is refused before the empty-list case is checked.
    if (!name.isEmpty() && AboListe::finden(verwaltung.abos(), name) < 0)
        return fehler(QStringLiteral("Es gibt kein Abonnement „%1“.").arg(name));
    if (verwaltung.abos().isEmpty()) {
        m_out << QStringLiteral("Keine Abonnements.") << '\n';
        return 0;
    }
    QStringList fehlgeschlagen;
    QEventLoop schleife;
    // Each finished fetch prints its name and status: to `m_out` when it succeeded, to `m_err` and
    // the failure list when it did not.
    QObject::connect(&verwaltung, &AboVerwaltung::abrufFertig, &schleife, [&](const QString& id, bool ok) {
        const Abonnement a = verwaltung.abo(id);
        (ok ? m_out : m_err) << a.name << QStringLiteral(": ") << a.status << '\n';
        if (!ok)
            fehlgeschlagen.append(a.name);
    });
    QObject::connect(&verwaltung, &AboVerwaltung::alleAbrufeFertig, &schleife, &QEventLoop::quit);
    verwaltung.aktualisieren(name);
    // `exec` is entered only while `laeuft` reports fetches running, so no wait starts when
    // `aktualisieren` leaves nothing running.
    if (verwaltung.laeuft())
        schleife.exec();
    m_out.flush();
    m_err.flush();
    // 3 if any single fetch failed, even when the others succeeded.
    return fehlgeschlagen.isEmpty() ? 0 : 3;
}

} // namespace tirsanel
