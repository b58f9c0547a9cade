/*
 * Reads, writes and removes the CalDAV account in the settings section named by Abschnitt, and
 * keeps its password apart in the password store. url() turns the entered address into the address
 * to talk to. It accepts a bare host by adding a scheme chosen from the ssl flag. It then rejects
 * anything that is not a valid http or https address with a host, and rejects http while ssl is
 * set.
 */
#include "CalDavKonto.h"

#include "storage/PasswordStore.h"
#include "storage/SettingsStore.h"

namespace tirsanel {

namespace {
const QString kAdresse = QStringLiteral("Adresse");
const QString kKalender = QStringLiteral("Kalender");
const QString kName = QStringLiteral("KalenderName");
const QString kBenutzer = QStringLiteral("Benutzer");
const QString kSsl = QStringLiteral("SSL");
} // namespace

QUrl CalDavKonto::url(QString* fehler) const
{
    QString text = adresse.trimmed();
    if (text.isEmpty()) {
        if (fehler)
            *fehler = QStringLiteral("Es ist keine Adresse des CalDAV-Servers eingetragen.");
        return {};
    }
    if (!text.contains(QStringLiteral("://")))
        text.prepend(ssl ? QStringLiteral("https://") : QStringLiteral("http://"));
    const QUrl u(text, QUrl::StrictMode);
    const QString schema = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty() || (schema != u"https" && schema != u"http")) {
        if (fehler)
            *fehler = QStringLiteral("„%1“ ist keine gültige Adresse eines CalDAV-Servers (erwartet "
                                     "https://rechner[:port]/pfad).")
                          .arg(adresse);
        return {};
    }
    if (schema == u"http" && ssl) {
        if (fehler)
            *fehler = QStringLiteral("Die Adresse „%1“ ist unverschlüsselt (http). Benutzername und "
                                     "Passwort wären lesbar; dafür muss die verschlüsselte Übertragung "
                                     "ausdrücklich abgeschaltet werden.")
                          .arg(adresse);
        return {};
    }
    return u;
}

CalDavKonto CalDavKonto::laden(const SettingsStore& settings, const PasswordStore& passwoerter, Result* told)
{
    CalDavKonto k;
    k.adresse = settings.value(Abschnitt, kAdresse);
    k.kalender = settings.value(Abschnitt, kKalender);
    k.kalenderName = settings.value(Abschnitt, kName);
    k.benutzer = settings.value(Abschnitt, kBenutzer);
    // A missing key means encryption is required.
    k.ssl = settings.boolValue(Abschnitt, kSsl, true);
    // With no stored password the field stays empty and `told` is not touched here.
    if (passwoerter.isSet(PasswortArt::CalDavPasswort))
        passwoerter.load(PasswortArt::CalDavPasswort, k.passwort, told);
    return k;
}

bool CalDavKonto::speichern(SettingsStore& settings, PasswordStore& passwoerter) const
{
    bool ok = true;
    {
        // All five values go into one batch. Each call's result is ANDed into ok, so a single
        // failing write, or a failing commit, makes the result false.
        SettingsStore::Batch batch(settings);
        ok &= settings.setValue(Abschnitt, kAdresse, adresse);
        ok &= settings.setValue(Abschnitt, kKalender, kalender);
        ok &= settings.setValue(Abschnitt, kName, kalenderName);
        ok &= settings.setValue(Abschnitt, kBenutzer, benutzer);
        ok &= settings.setBool(Abschnitt, kSsl, ssl);
        ok &= batch.commit();
    }
    // The password is stored even when the settings failed, because store() is evaluated before
    // `&& ok`; the result is true only when both succeeded.
    return passwoerter.store(PasswortArt::CalDavPasswort, passwort) && ok;
}

void CalDavKonto::entfernen(SettingsStore& settings, PasswordStore& passwoerter)
{
    // Neither call's outcome is checked, so removal reports nothing.
    passwoerter.clear(PasswortArt::CalDavPasswort);
    settings.removeSection(Abschnitt);
}

} // namespace tirsanel
