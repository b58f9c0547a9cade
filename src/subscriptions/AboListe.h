#pragma once

#include "subscriptions/Abonnement.h"

#include <QList>
#include <QString>
#include <functional>

namespace tirsanel {

// The subscriptions of a data folder in "Abonnements.dat" (JSON), and the kept copy of
// each calendar in the folder "Abonnements". The window and the command line may both
// change the list at once: every change reads the file afresh under the folder's lock,
// changes what it means to change and writes it back atomically.
class AboListe
{
public:
    static inline const QString DateiName = QStringLiteral("Abonnements.dat");
    static inline const QString OrdnerName = QStringLiteral("Abonnements");

    explicit AboListe(const QString& datenordner);

    const QString& datenordner() const { return m_datenordner; }
    QString dateiPfad() const;
    QString kopiePfad(const QString& id) const;

    // The stored list; empty without a file. False (with the German reason) when the
    // file exists but cannot be read.
    bool lesen(QList<Abonnement>& liste, QString* fehler = nullptr) const;
    // Reads, lets `aenderung` change the list and writes it back, all under the lock.
    // `aenderung` returns false to leave the file as it was.
    bool aendern(const std::function<bool(QList<Abonnement>&)>& aenderung, QString* fehler = nullptr);

    // Replaces the kept copy atomically.
    bool kopieSchreiben(const QString& id, const QByteArray& daten, QString* fehler = nullptr);
    QByteArray kopieLesen(const QString& id) const;
    void kopieEntfernen(const QString& id);

    static qsizetype finden(const QList<Abonnement>& liste, const QString& nameOderId);

private:
    QString m_datenordner;
};

} // namespace tirsanel
