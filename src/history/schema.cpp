// The schema steps: each takes a file from version n to n + 1.
#include "history/schema.h"

#include <string>

#include <sqlite3.h>

#include "scan/encoding.h"
#include "scan/entry_fields.h"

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

// Version 5: the fields of each entry (title, author, chapter, ...), as its parser gave
// them: the names once a snapshot, the values a blob an entry. Snapshots recorded before
// have neither; their fields are recovered from the entries' texts, and so are the titles
// already written where a title holds "』": they are recovered again by the rule the new
// entries follow, so that a book keeps its identity across the upgrade.
constexpr const char* kVersion4To5 = R"sql(
ALTER TABLE snapshots ADD COLUMN field_names TEXT;
ALTER TABLE entries ADD COLUMN fields BLOB;
)sql";

// The title column of an entry recorded before version 5 was cut at the first "』"; where that one is not
// followed by a blank, the recovered title runs further.
constexpr const char* kRecoverTitles = R"sql(
UPDATE entries SET title = recovered_title(bytes), author = recovered_author(bytes)
WHERE instr(bytes, X'A1BB20') <> instr(bytes, X'A1BB'))sql";

void RecoveredField(sqlite3_context* context, sqlite3_value* bytes, std::string_view name)
{
    const auto* data = static_cast<const char*>(sqlite3_value_blob(bytes));
    const BookList text { std::string(data ? data : "", static_cast<size_t>(sqlite3_value_bytes(bytes))) };
    const EntryFields fields = RecoveredFields(text);
    const auto value = fields.Find(0, text[0], fields.IndexOf(name));
    if (!value) {
        sqlite3_result_null(context);
        return;
    }
    const std::string utf8 = GbkToUtf8(*value);
    sqlite3_result_text(context, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void RecoverTitles(sql::Database& db)
{
    const auto title = [](sqlite3_context* c, int, sqlite3_value** v) { RecoveredField(c, v[0], field::kTitle); };
    const auto author = [](sqlite3_context* c, int, sqlite3_value** v) { RecoveredField(c, v[0], field::kAuthor); };
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db.handle(), "recovered_title", 1, kFlags, nullptr, title, nullptr, nullptr);
    sqlite3_create_function(db.handle(), "recovered_author", 1, kFlags, nullptr, author, nullptr, nullptr);
    db.Execute(kRecoverTitles);
    sqlite3_create_function(db.handle(), "recovered_title", 1, kFlags, nullptr, nullptr, nullptr, nullptr);
    sqlite3_create_function(db.handle(), "recovered_author", 1, kFlags, nullptr, nullptr, nullptr, nullptr);
}

// Version 6: a snapshot whose entries are those of the list's newest good snapshot is
// one row referring to the snapshot that holds them, so that the history grows with the
// changes of the lists, not with their refreshes; and an index on the book, so that its
// rank over time costs what its own rows cost. Nothing recorded before is converted.
constexpr const char* kVersion5To6 = R"sql(
ALTER TABLE snapshots ADD COLUMN same_as INTEGER;
CREATE INDEX snapshots_by_holder ON snapshots(same_as) WHERE same_as IS NOT NULL;
CREATE INDEX entries_by_book ON entries(title, author);
)sql";

// One step: its SQL, then what SQL alone cannot say.
struct Step {
    const char* sql;
    void (*after)(sql::Database&) = nullptr;
};

constexpr Step kSteps[] = {
    { kCreateVersion1 },
    { kVersion1To2 },
    { kVersion2To3 },
    { kVersion3To4 },
    { kVersion4To5, RecoverTitles },
    { kVersion5To6 },
};
static_assert(std::size(kSteps) == kSchemaVersion);

} // namespace

int SchemaVersion(sql::Database& db)
{
    sql::Statement version(db, "PRAGMA user_version");
    version.Step();
    return static_cast<int>(version.Int(0));
}

sql::Error NewerSchema(int version)
{
    return sql::Error(0,
        "history.sqlite has schema version " + std::to_string(version) + ", newer than this program's "
            + std::to_string(kSchemaVersion));
}

void Migrate(sql::Database& db, int target)
{
    // A file already up to date needs no write lock: readers stay out of writers' way.
    if (SchemaVersion(db) == target)
        return;
    sql::Transaction transaction(db);
    const int from = SchemaVersion(db); // another process may have migrated meanwhile
    if (from > kSchemaVersion)
        throw NewerSchema(from);
    if (from >= target)
        return;
    for (int step = from; step < target; ++step) {
        db.Execute(kSteps[step].sql);
        if (kSteps[step].after)
            kSteps[step].after(db);
    }
    db.Execute(("PRAGMA user_version = " + std::to_string(target)).c_str());
    transaction.Commit();
}

} // namespace shuhai::history
