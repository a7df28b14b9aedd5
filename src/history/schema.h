// The layout of history.sqlite, versioned with PRAGMA user_version and brought up to
// date one step at a time.
#pragma once

#include "history/sqlite.h"

namespace shuhai::history {

// The version this program writes.
inline constexpr int kSchemaVersion = 6;

// Brings the file from its version up to `target` in one transaction. A file newer
// than this program knows is an Error, left untouched.
void Migrate(sql::Database& db, int target = kSchemaVersion);

int SchemaVersion(sql::Database& db);

// What a file of a schema newer than this program's is.
sql::Error NewerSchema(int version);

} // namespace shuhai::history
