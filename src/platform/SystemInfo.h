#pragma once

#include <QString>

namespace tirsanel {

// A name read from the system, or the system's reason why it could not be read.
struct SystemName
{
    QString name;
    QString error; // empty on success

    bool ok() const { return error.isEmpty(); }
};

namespace SystemInfo {

constexpr int MaxUserNameLength = 100;
constexpr int MaxComputerNameLength = 15;

// Logon name of the current user, at most 100 characters.
SystemName userName();
// Name of this computer, at most 15 characters (the host name without its domain).
SystemName computerName();

} // namespace SystemInfo

} // namespace tirsanel
