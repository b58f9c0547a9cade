#pragma once

#include <QString>

namespace tirsanel::syncd {

class SyncDatabase;

// The schema version this program writes. Every later change of the tables is a new
// step in Schema.cpp; databases of older versions are brought up to date at start.
inline constexpr int kSchemaVersion = 2;

// Creates the tables of an empty database or runs the missing migration steps, one
// transaction for all of them. Several processes starting at once on one PostgreSQL
// database are fine: they take turns. False with a German description otherwise,
// also for a database of a newer program version, which is left untouched.
bool migrateSchema(SyncDatabase& db, QString& problem);

// The version stored in the database (0 for an empty one), -1 on failure.
int storedSchemaVersion(SyncDatabase& db);

} // namespace tirsanel::syncd
