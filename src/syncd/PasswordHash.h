#pragma once

#include <QByteArray>
#include <QString>

namespace tirsanel::syncd {

// A user password as the database keeps it: scrypt with its parameters beside the
// salt and the result, so that stronger parameters can come later without locking out
// anyone hashed with the old ones.
struct PasswordHash
{
    QString scheme = QStringLiteral("scrypt");
    int logN = 15; // N = 2^logN
    int r = 8;
    int p = 1;
    QByteArray salt; // raw bytes
    QByteArray hash; // raw bytes

    bool isUsable() const;
    // The stored fields in one text: equal texts mean the same stored password.
    QByteArray fingerprint() const;

    // A fresh salt and the hash of `password` with the current parameters.
    static PasswordHash create(const QByteArray& password);
    // The same work as a real check, for names without a user, so that a wrong name
    // costs as much time as a wrong password.
    static const PasswordHash& dummy();

    bool verify(const QByteArray& password) const;
};

} // namespace tirsanel::syncd
