#pragma once

#include <QString>
#include <memory>

namespace tirsanel {

class KeyringBackend;

// Where the password of a subscribed calendar lives: in the system keyring when it
// answers, otherwise in the protected form the other passwords take without one.
// "Abonnements.dat" keeps only the reference ablegen() returns, never the password.
class AboZugang
{
public:
    enum class Status
    {
        Keins, // no password kept
        Ok,
        NichtLesbar, // the keyring lost it or does not answer, or the reference is damaged
    };

    explicit AboZugang(std::shared_ptr<KeyringBackend> keyring);

    // Keeps `passwort` and returns its reference; the keyring entry of `bisher` is
    // reused, or removed when the keyring no longer takes it.
    QString ablegen(const QString& passwort, const QString& bisher = QString());
    Status lesen(const QString& verweis, QString& passwort) const;
    void vergessen(const QString& verweis);

    static bool imSchluesselbund(const QString& verweis);

private:
    std::shared_ptr<KeyringBackend> m_keyring;
};

} // namespace tirsanel
