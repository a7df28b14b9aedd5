// The schema steps: each takes a file from version n to n + 1.
#include "history/schema.h"

#include <string>

namespace shuhai::history {
namespace {

// Version 1: one row a snapshot naming its site and list, one row an entry. Title and
// author are UTF-8 for searching; the entry's exact GBK bytes are a blob.
constexpr const char* kCreateVersion1 = R"sql(
CREATE TABLE snapshots(
    id INTEGER PRIMARY KEY,
    site TEXT NOT NULL,
    list TEXT NOT NULL,
    taken_at INTEGER NOT NULL,
    failure TEXT,
    entry_count INTEGER NOT NULL);
CREATE TABLE entries(
    snapshot_id INTEGER NOT NULL,
    rank INTEGER NOT NULL,
    title TEXT NOT NULL,
    author TEXT,
    bytes BLOB NOT NULL,
    PRIMARY KEY(snapshot_id, rank)) WITHOUT ROWID;
)sql";

// Version 2: the lists in a table of their own, so that a snapshot row holds a number
// instead of two names, and an index that finds a list's newest snapshots at once.
constexpr const char* kVersion1To2 = R"sql(
CREATE TABLE lists(
    id INTEGER PRIMARY KEY,
    site TEXT NOT NULL,
    name TEXT NOT NULL,
    UNIQUE(site, name));
INSERT INTO lists(site, name) SELECT DISTINCT site, list FROM snapshots ORDER BY site, list;
CREATE TABLE snapshots_v2(
    id INTEGER PRIMARY KEY,
    list_id INTEGER NOT NULL,
    taken_at INTEGER NOT NULL,
    failure TEXT,
    entry_count INTEGER NOT NULL);
INSERT INTO snapshots_v2(id, list_id, taken_at, failure, entry_count)
    SELECT s.id, l.id, s.taken_at, s.failure, s.entry_count
    FROM snapshots s JOIN lists l ON l.site = s.site AND l.name = s.list;
DROP TABLE snapshots;
ALTER TABLE snapshots_v2 RENAME TO snapshots;
CREATE INDEX snapshots_by_list ON snapshots(list_id, taken_at);
)sql";

// Version 3: when the file's integrity was last checked, so that the full check runs
// once a day rather than at every refresh.
constexpr const char* kVersion2To3 = R"sql(
CREATE TABLE checks(
    id INTEGER PRIMARY KEY CHECK(id = 1),
    checked_at INTEGER NOT NULL);
)sql";

// Version 4: the events of followed books, each once for the snapshot that brought it,
// and the snapshots whose events were looked for, so that none is told twice.
constexpr const char* kVersion3To4 = R"sql(
CREATE TABLE event_runs(
    snapshot_id INTEGER PRIMARY KEY);
CREATE TABLE events(
    id INTEGER PRIMARY KEY,
    snapshot_id INTEGER NOT NULL,
    kind TEXT NOT NULL,
    rank INTEGER,
    previous_rank INTEGER,
    title TEXT NOT NULL,
    author TEXT,
    bytes BLOB NOT NULL);
CREATE INDEX events_by_snapshot ON events(snapshot_id);
)sql";

// Version 5: a snapshot whose entries are those of the list's newest good snapshot is
// one row referring to the snapshot that holds them, so that the history grows with the
// changes of the lists, not with their refreshes; and an index on the book, so that its
// rank over time costs what its own rows cost. Nothing recorded before is converted.
constexpr const char* kVersion4To5 = R"sql(
ALTER TABLE snapshots ADD COLUMN same_as INTEGER;
CREATE INDEX snapshots_by_holder ON snapshots(same_as) WHERE same_as IS NOT NULL;
CREATE INDEX entries_by_book ON entries(title, author);
)sql";

constexpr const char* kSteps[] = { kCreateVersion1, kVersion1To2, kVersion2To3, kVersion3To4, kVersion4To5 };
static_assert(std::size(kSteps) == kSchemaVersion);

} // namespace

int SchemaVersion(sql::Database& db)
{
    sql::Statement version(db, "PRAGMA user_version");
    version.Step();
    return static_cast<int>(version.Int(0));
}

void Migrate(sql::Database& db, int target)
{
    // A file already up to date needs no write lock: readers stay out of writers' way.
    if (SchemaVersion(db) == target)
        return;
    sql::Transaction transaction(db);
    const int from = SchemaVersion(db); // another process may have migrated meanwhile
    if (from > kSchemaVersion)
        throw sql::Error(0,
            "history.sqlite has schema version " + std::to_string(from) + ", newer than this program's "
                + std::to_string(kSchemaVersion));
    if (from >= target)
        return;
    for (int step = from; step < target; ++step)
        db.Execute(kSteps[step]);
    db.Execute(("PRAGMA user_version = " + std::to_string(target)).c_str());
    transaction.Commit();
}

} // namespace shuhai::history
