// Recording snapshots into history.sqlite and reading them back.
#include "history/history.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "history/book.h"
#include "history/movement.h"
#include "history/schema.h"
#include "scan/encoding.h"
#include "scan/files.h"

namespace shuhai {
namespace {

constexpr const char* kNoListFailure = "the page held no list";

constexpr int64_t kCheckInterval = 24 * 3600;

// The full check reads the whole file, seconds for ten million entries, so no command
// waits for it: it runs before a file of an older schema is migrated (which rewrites it
// anyway), and otherwise only when asked for. Damage in between shows as an error of
// the statement that meets it.
bool CheckBeforeMigrating(sql::Database& db)
{
    const int version = history::SchemaVersion(db);
    return version > 0 && version < history::kSchemaVersion;
}

void RunQuickCheck(sql::Database& db)
{
    sql::Statement check(db, "PRAGMA quick_check");
    std::string verdict;
    while (check.Step()) {
        if (!verdict.empty())
            verdict += "; ";
        verdict += check.Text(0);
    }
    if (verdict != "ok")
        throw sql::Error(SQLITE_CORRUPT, "integrity check: " + verdict);
}

void NoteChecked(sql::Database& db, int64_t now)
{
    sql::Statement checked(
        db, "INSERT INTO checks(id, checked_at) VALUES(1, ?1) ON CONFLICT(id) DO UPDATE SET checked_at = ?1");
    checked.Bind(1, now).Run();
}

std::unique_ptr<sql::Database> OpenOnce(
    const std::string& path, int busyTimeoutMs, int64_t now, const std::atomic<bool>* stop)
{
    auto db = std::make_unique<sql::Database>(path, busyTimeoutMs, sql::OpenMode::Create, stop);
    // WAL lets the window read while the CLI writes; NORMAL sync still keeps every
    // committed snapshot when a process is killed, only a power cut may lose the last.
    db->Execute("PRAGMA journal_mode = WAL");
    db->Execute("PRAGMA synchronous = NORMAL");
    const bool check = CheckBeforeMigrating(*db);
    if (check)
        RunQuickCheck(*db);
    history::Migrate(*db);
    if (check)
        NoteChecked(*db, now);
    return db;
}

// Opens with retries: switching a new file to WAL can meet another process doing the
// same, and SQLite then answers busy at once instead of waiting.
std::unique_ptr<sql::Database> OpenChecked(
    const std::string& path, int busyTimeoutMs, int64_t now, const std::atomic<bool>* stop)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    for (;;) {
        try {
            return OpenOnce(path, busyTimeoutMs, now, stop);
        } catch (const sql::Error& e) {
            if (!e.IsBusy() || std::chrono::steady_clock::now() >= deadline || (stop && stop->load()))
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A history that is a folder, a FIFO or a device is none: SQLite would fail on it with a
// misleading error, or wait on a FIFO for ever.
void RequireRegularFile(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw sql::Error(SQLITE_CANTOPEN, "history.sqlite is not a regular file");
}

// Something is at `path`, whatever it is; a dangling link counts as nothing.
bool SomethingAt(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0;
}

// Room for the log index SQLite keeps beside the file (32 KB) and some to spare.
constexpr unsigned long long kRoomBesideTheFile = 256 * 1024;

// Whether files can be made beside `path` now: its folder takes them and has room.
bool FolderTakesFiles(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::string folder = parent.empty() ? "." : parent.string();
    struct statvfs fs { };
    return ::access(folder.c_str(), W_OK) == 0 && ::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) == 0
        && static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= kRoomBesideTheFile;
}

// Failures of opening the log or its index beside the file, where files cannot be made.
bool CannotMakeFilesBeside(const sql::Error& e)
{
    const int primary = e.code() & 0xFF;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_IOERR
        || primary == SQLITE_FULL;
}

// The write-ahead log holds committed snapshots the file itself does not: a reader
// without locks would miss them.
bool LogHoldsSnapshots(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path + "-wal", error);
    return !error && size > 0;
}

sql::Error DamageLeftInPlace(const std::string& path, const std::string& reason, const std::string& why)
{
    return sql::Error(
        SQLITE_CANTOPEN, "history file " + path + " is damaged (" + reason + "); it is not set aside: " + why);
}

// A connection for reading whose first read has run: that read opens the log and its
// index, so what fails there fails here.
std::unique_ptr<sql::Database> OpenRead(const std::string& path, int busyTimeoutMs, sql::OpenMode mode)
{
    auto db = std::make_unique<sql::Database>(path, busyTimeoutMs, mode);
    if (mode == sql::OpenMode::ReadWrite)
        db->Execute("PRAGMA query_only = 1");
    history::SchemaVersion(*db);
    return db;
}

// Moves a damaged file and its write-ahead log out of the way under a name not taken,
// and says so.
std::string SetAside(const std::string& path, const std::string& reason, int64_t now)
{
    namespace fs = std::filesystem;
    const std::string stem = path + ".damaged-" + std::to_string(now);
    std::string aside = stem;
    for (int n = 2; fs::exists(aside); ++n)
        aside = stem + "-" + std::to_string(n);
    fs::rename(path, aside);
    std::error_code ignored;
    if (fs::exists(path + "-wal"))
        fs::rename(path + "-wal", aside + "-wal", ignored);
    fs::remove(path + "-shm", ignored);
    return "history file " + path + " is damaged (" + reason + "); set aside as " + aside
        + ", a new history is started";
}

std::optional<std::string> AuthorUtf8(const BookFields& fields)
{
    if (!fields.author)
        return std::nullopt;
    return GbkToUtf8(*fields.author);
}

// The field names of a snapshot in one text: names are lower-case letters, digits and _.
std::string JoinedNames(const FieldNames& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

FieldNames SplitNames(std::string_view joined)
{
    FieldNames names;
    for (size_t begin = 0; begin <= joined.size();) {
        const size_t comma = std::min(joined.find(',', begin), joined.size());
        names.emplace_back(joined.substr(begin, comma - begin));
        begin = comma + 1;
    }
    return names;
}

// The values of one entry's fields as a blob: each its length plus one (0 for a field
// the entry does not have) in 7-bit groups, then its bytes.
std::string FieldsBlob(const EntryFields& fields, size_t entry, std::string_view text)
{
    std::string blob;
    for (int f = 0; f < static_cast<int>(fields.names().size()); ++f) {
        const auto value = fields.Find(entry, text, f);
        uint64_t n = value ? value->size() + 1 : 0;
        do {
            blob += static_cast<char>((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
            n >>= 7;
        } while (n != 0);
        if (value)
            blob.append(*value);
    }
    return blob;
}

// Adds the entry `text` with the fields of `blob` to `fields`; a damaged blob leaves the
// fields it does not hold empty.
void AddFieldsOfBlob(EntryFields& fields, std::string_view text, std::string_view blob)
{
    std::vector<std::optional<std::string_view>> values;
    size_t at = 0;
    while (at < blob.size() && values.size() < fields.names().size()) {
        uint64_t n = 0;
        for (int shift = 0; at < blob.size() && shift < 64; shift += 7) {
            const auto byte = static_cast<unsigned char>(blob[at++]);
            n |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                break;
        }
        if (n == 0) {
            values.emplace_back(std::nullopt);
            continue;
        }
        const size_t size = std::min<size_t>(n - 1, blob.size() - at);
        values.emplace_back(blob.substr(at, size));
        at += size;
    }
    fields.Add(text, values);
}

int64_t ListId(sql::Database& db, const std::string& siteKey, const std::string& listName)
{
    sql::Statement insert(db, "INSERT INTO lists(site, name) VALUES(?1, ?2) ON CONFLICT DO NOTHING");
    insert.Bind(1, siteKey).Bind(2, listName).Run();
    sql::Statement select(db, "SELECT id FROM lists WHERE site = ?1 AND name = ?2");
    select.Bind(1, siteKey).Bind(2, listName);
    select.Step();
    return select.Int(0);
}

// The snapshot that holds the entries of `snapshotId`: itself, or the one whose entries
// it repeats.
int64_t HolderOf(sql::Database& db, int64_t snapshotId)
{
    sql::Statement holder(db, "SELECT coalesce(same_as, id) FROM snapshots WHERE id = ?1");
    holder.Bind(1, snapshotId);
    return holder.Step() ? holder.Int(0) : snapshotId;
}

// What a snapshot with entries writes: their bytes, and the names and values of their
// fields when it keeps them.
struct HeldEntries {
    const BookList& entries;
    std::optional<std::string> fieldNames;
    std::vector<std::string> fieldBlobs; // one an entry, with the names
};

// The holder of the entries of the list's newest good snapshot when they are `held`
// again, byte for byte, field for field: a list that did not change is recorded as a
// reference.
std::optional<int64_t> SameEntriesAs(sql::Database& db, int64_t listId, const HeldEntries& held)
{
    sql::Statement last(db, R"sql(
SELECT h.id, h.field_names, s.entry_count FROM snapshots s JOIN snapshots h ON h.id = coalesce(s.same_as, s.id)
WHERE s.list_id = ?1 AND s.failure IS NULL ORDER BY s.taken_at DESC, s.id DESC LIMIT 1)sql");
    last.Bind(1, listId);
    const BookList& entries = held.entries;
    if (!last.Step() || last.Int(2) != static_cast<int64_t>(entries.size()))
        return std::nullopt;
    if (last.IsNull(1) ? held.fieldNames.has_value() : last.Text(1) != held.fieldNames)
        return std::nullopt;
    const int64_t holder = last.Int(0);
    sql::Statement rows(db, "SELECT bytes, fields FROM entries WHERE snapshot_id = ?1 ORDER BY rank");
    rows.Bind(1, holder);
    size_t i = 0;
    for (; rows.Step(); ++i) {
        if (i >= entries.size() || rows.Text(0) != entries[i])
            return std::nullopt;
        if (held.fieldNames && rows.Text(1) != held.fieldBlobs[i])
            return std::nullopt;
    }
    return i == entries.size() ? std::optional(holder) : std::nullopt;
}

std::optional<int64_t> ListIdOf(sql::Database& db, std::string_view siteKey, std::string_view listName)
{
    sql::Statement select(db, "SELECT id FROM lists WHERE site = ?1 AND name = ?2");
    select.Bind(1, siteKey).Bind(2, GbkToUtf8(listName));
    return select.Step() ? std::optional(select.Int(0)) : std::nullopt;
}

SnapshotInfo SnapshotRow(const sql::Statement& row)
{
    return { row.Int(0), row.Int(1), static_cast<int>(row.Int(2)), row.Text(3) };
}

constexpr std::string_view kSnapshotsOfList = R"sql(
SELECT s.id, s.taken_at, s.entry_count, s.failure FROM snapshots s JOIN lists l ON l.id = s.list_id
WHERE l.site = ?1 AND l.name = ?2)sql";

} // namespace

int64_t SystemClock()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string FormatTime(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local {};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string HistoryFilePath(const std::string& dataRoot)
{
    return dataRoot + "history.sqlite";
}

History::History(
    const std::string& path, Clock clock, int busyTimeoutMs, HistoryAccess access, const std::atomic<bool>* stop)
    : clock_(std::move(clock))
    , access_(access)
{
    RequireRegularFile(path);
    if (access == HistoryAccess::Read)
        OpenForReading(path, busyTimeoutMs);
    else
        OpenOrSetAside(path, busyTimeoutMs, stop);
}

void History::OpenForReading(const std::string& path, int busyTimeoutMs)
{
    // Best with every lock, as an ordinary connection that never writes: it leaves no
    // file behind. Where the folder takes no files, a log index another program made
    // still serves a read-only connection; where there is none, only a read without
    // locks is left, which is sound while the file holds every snapshot.
    const bool indexThere = SomethingAt(path + "-shm");
    if (indexThere || FolderTakesFiles(path)) {
        for (const sql::OpenMode mode : { sql::OpenMode::ReadWrite, sql::OpenMode::ReadOnly }) {
            try {
                db_ = OpenRead(path, busyTimeoutMs, mode);
                break;
            } catch (const sql::Error& e) {
                if (!CannotMakeFilesBeside(e))
                    throw;
            }
        }
    }
    if (!db_) {
        if (LogHoldsSnapshots(path))
            throw sql::Error(SQLITE_CANTOPEN,
                "cannot read " + path + ": its log " + path
                    + "-wal holds snapshots not yet in the file, and its folder cannot be written");
        try {
            db_ = OpenRead(path, busyTimeoutMs, sql::OpenMode::Immutable);
        } catch (const sql::Error& e) {
            if (e.IsDamage())
                throw DamageLeftInPlace(path, e.what(), "its folder cannot be written");
            throw;
        }
        lockless_ = true;
    }
    const int version = history::SchemaVersion(*db_);
    if (version == history::kSchemaVersion)
        return;
    if (version > history::kSchemaVersion)
        throw history::NewerSchema(version);
    // An older file is brought up to date first, as a recording would do.
    db_.reset();
    lockless_ = false;
    db_ = OpenChecked(path, busyTimeoutMs, clock_(), nullptr);
    db_->Execute("PRAGMA query_only = 1");
}

void History::OpenOrSetAside(const std::string& path, int busyTimeoutMs, const std::atomic<bool>* stop)
{
    try {
        db_ = OpenChecked(path, busyTimeoutMs, clock_(), stop);
        return;
    } catch (const sql::Error& e) {
        if (!e.IsDamage())
            throw;
        db_.reset();
        notice_ = SetAside(path, e.what(), clock_());
    }
    db_ = OpenChecked(path, busyTimeoutMs, clock_(), stop);
}

bool History::CheckIsDue() const
{
    const int64_t now = clock_();
    sql::Statement last(*db_, "SELECT checked_at FROM checks");
    return !last.Step() || now - last.Int(0) >= kCheckInterval || now < last.Int(0);
}

void History::CheckIntegrity()
{
    RunQuickCheck(*db_);
    try {
        if (access_ == HistoryAccess::Read)
            db_->Execute("PRAGMA query_only = 0");
        NoteChecked(*db_, clock_());
    } catch (const sql::Error& e) {
        // A file that cannot be written now (read-only, busy) is checked all the same.
        if (e.IsDamage())
            throw;
    }
}

void History::Record(const ListSnapshot& snapshot)
{
    const bool good = snapshot.fetchError.empty() && IsRanking(snapshot.entries);
    sql::Transaction transaction(*db_);
    const int64_t listId = ListId(*db_, snapshot.siteKey, GbkToUtf8(snapshot.listName));
    // Fields that do not cover the list are not kept: they are recovered when read.
    const bool withFields = good && snapshot.fields.Cover(snapshot.entries);
    HeldEntries held { snapshot.entries, std::nullopt, {} };
    if (withFields) {
        held.fieldNames = JoinedNames(snapshot.fields.names());
        for (size_t i = 0; i < snapshot.entries.size(); ++i)
            held.fieldBlobs.push_back(FieldsBlob(snapshot.fields, i, snapshot.entries[i]));
    }
    const std::optional<int64_t> sameAs = good ? SameEntriesAs(*db_, listId, held) : std::nullopt;
    sql::Statement insertSnapshot(*db_, R"sql(
INSERT INTO snapshots(list_id, taken_at, failure, entry_count, field_names, same_as) VALUES(?1, ?2, ?3, ?4, ?5, ?6))sql");
    insertSnapshot.Bind(1, listId).Bind(2, clock_());
    if (!good)
        insertSnapshot.Bind(3, snapshot.fetchError.empty() ? kNoListFailure : snapshot.fetchError);
    insertSnapshot.Bind(4, good ? static_cast<int64_t>(snapshot.entries.size()) : 0);
    if (sameAs)
        insertSnapshot.Bind(6, *sameAs);
    else if (held.fieldNames)
        insertSnapshot.Bind(5, *held.fieldNames);
    insertSnapshot.Run();
    if (good && !sameAs) {
        const int64_t snapshotId = db_->LastInsertId();
        const ListBooks books(snapshot.entries, snapshot.fields);
        sql::Statement insertEntry(*db_,
            "INSERT INTO entries(snapshot_id, rank, title, author, bytes, fields) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        for (size_t i = 0; i < snapshot.entries.size(); ++i) {
            const BookFields book = books.Fields(i);
            insertEntry.Bind(1, snapshotId).Bind(2, static_cast<int64_t>(i + 1)).Bind(3, GbkToUtf8(book.title));
            if (const auto author = AuthorUtf8(book))
                insertEntry.Bind(4, *author);
            insertEntry.BindBlob(5, snapshot.entries[i]);
            if (withFields)
                insertEntry.BindBlob(6, held.fieldBlobs[i]);
            insertEntry.Run();
            insertEntry.Reset();
        }
    }
    transaction.Commit();
}

std::vector<SnapshotInfo> History::Snapshots(std::string_view siteKey, std::string_view listName) const
{
    sql::Statement query(*db_, std::string(kSnapshotsOfList) + " ORDER BY s.taken_at DESC, s.id DESC");
    query.Bind(1, siteKey).Bind(2, GbkToUtf8(listName));
    std::vector<SnapshotInfo> snapshots;
    while (query.Step())
        snapshots.push_back(SnapshotRow(query));
    return snapshots;
}

std::optional<SnapshotInfo> History::SnapshotAt(
    std::string_view siteKey, std::string_view listName, size_t number) const
{
    const std::optional<int64_t> listId = ListIdOf(*db_, siteKey, listName);
    if (!listId)
        return std::nullopt;
    // The number is counted on the index alone; only the snapshot chosen is read.
    sql::Statement query(*db_, R"sql(
SELECT id, taken_at, entry_count, failure FROM snapshots
WHERE id = (SELECT id FROM snapshots WHERE list_id = ?1 ORDER BY taken_at DESC, id DESC LIMIT 1 OFFSET ?2))sql");
    query.Bind(1, *listId).Bind(2, static_cast<int64_t>(number));
    if (!query.Step())
        return std::nullopt;
    return SnapshotRow(query);
}

size_t History::SnapshotCount(std::string_view siteKey, std::string_view listName) const
{
    const std::optional<int64_t> listId = ListIdOf(*db_, siteKey, listName);
    if (!listId)
        return 0;
    sql::Statement count(*db_, "SELECT count(*) FROM snapshots WHERE list_id = ?1");
    count.Bind(1, *listId);
    count.Step();
    return static_cast<size_t>(count.Int(0));
}

BookList History::Entries(int64_t snapshotId, EntryFields* fields) const
{
    const int64_t holder = HolderOf(*db_, snapshotId);
    sql::Statement query(*db_, "SELECT bytes, fields FROM entries WHERE snapshot_id = ?1 ORDER BY rank");
    query.Bind(1, holder);
    BookList entries;
    std::vector<std::string> blobs;
    while (query.Step()) {
        entries.push_back(query.Text(0));
        if (fields)
            blobs.push_back(query.Text(1));
    }
    if (fields == nullptr)
        return entries;
    sql::Statement names(*db_, "SELECT field_names FROM snapshots WHERE id = ?1");
    names.Bind(1, holder);
    if (!names.Step() || names.IsNull(0)) {
        *fields = RecoveredFields(entries);
        return entries;
    }
    *fields = EntryFields(std::make_shared<const FieldNames>(SplitNames(names.Text(0))));
    fields->Reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        AddFieldsOfBlob(*fields, entries[i], blobs[i]);
    return entries;
}

std::optional<SnapshotInfo> History::LastGood(std::string_view siteKey, std::string_view listName) const
{
    sql::Statement query(
        *db_, std::string(kSnapshotsOfList) + " AND s.failure IS NULL ORDER BY s.taken_at DESC, s.id DESC LIMIT 1");
    query.Bind(1, siteKey).Bind(2, GbkToUtf8(listName));
    if (!query.Step())
        return std::nullopt;
    return SnapshotRow(query);
}

std::optional<EntryFields> History::FieldsOfTexts(
    std::string_view siteKey, std::string_view listName, const BookList& texts) const
{
    // A stored list is nearly always the newest snapshot; a few older ones cover a
    // snapshot skipped since, without reading a long history.
    constexpr int kSnapshotsCompared = 5;
    sql::Statement query(*db_,
        std::string(kSnapshotsOfList)
            + " AND s.failure IS NULL AND s.entry_count = ?3 ORDER BY s.taken_at DESC, s.id DESC LIMIT ?4");
    query.Bind(1, siteKey)
        .Bind(2, GbkToUtf8(listName))
        .Bind(3, static_cast<int64_t>(texts.size()))
        .Bind(4, int64_t { kSnapshotsCompared });
    std::vector<int64_t> ids;
    while (query.Step())
        ids.push_back(query.Int(0));
    for (const int64_t id : ids) {
        EntryFields fields;
        if (Entries(id, &fields) == texts)
            return fields;
    }
    return std::nullopt;
}

std::vector<FindHit> History::Find(std::string_view utf8Text) const
{
    // Only the newest good snapshot of each list is searched: the index on
    // (list_id, taken_at) finds it at once, so the cost follows the number of lists,
    // not the length of the history.
    sql::Statement query(*db_, R"sql(
SELECT l.site, l.name, e.rank, s.taken_at, e.bytes, e.title, e.author
FROM lists l
JOIN snapshots s ON s.id = (SELECT id FROM snapshots WHERE list_id = l.id AND failure IS NULL
                            ORDER BY taken_at DESC, id DESC LIMIT 1)
JOIN entries e ON e.snapshot_id = coalesce(s.same_as, s.id)
WHERE instr(e.title, ?1) > 0 OR instr(e.author, ?1) > 0
ORDER BY e.rank, l.site, l.name)sql");
    query.Bind(1, utf8Text);
    std::vector<FindHit> hits;
    while (query.Step()) {
        BookFields book { Utf8ToGbk(query.Text(5)), std::nullopt };
        if (!query.IsNull(6))
            book.author = Utf8ToGbk(query.Text(6));
        hits.push_back({ query.Text(0), Utf8ToGbk(query.Text(1)), static_cast<int>(query.Int(2)), query.Int(3),
            query.Text(4), std::move(book) });
    }
    return hits;
}

std::vector<TrendPoint> History::Trend(std::string_view utf8Title, std::optional<std::string_view> utf8Author) const
{
    // The book's own rows, found by the index on (title, author), and every snapshot that
    // holds them or repeats them.
    sql::Statement query(*db_, R"sql(
WITH hits(holder, rank) AS MATERIALIZED (
    SELECT snapshot_id, rank FROM entries WHERE title = ?1 AND (?2 IS NULL OR author = ?2))
SELECT s.taken_at, l.site, l.name, h.rank, s.id
FROM hits h JOIN snapshots s ON s.id = h.holder JOIN lists l ON l.id = s.list_id
UNION ALL
SELECT s.taken_at, l.site, l.name, h.rank, s.id
FROM hits h JOIN snapshots s ON s.same_as = h.holder JOIN lists l ON l.id = s.list_id
ORDER BY 1, 5, 4)sql");
    query.Bind(1, utf8Title);
    if (utf8Author)
        query.Bind(2, *utf8Author);
    std::vector<TrendPoint> points;
    while (query.Step())
        points.push_back({ query.Int(0), query.Text(1), Utf8ToGbk(query.Text(2)), static_cast<int>(query.Int(3)) });
    return points;
}

namespace {

// Damage a read met, set aside and a new history started as a recording would do; where
// the file cannot be moved (a read-only folder), an error that says so.
std::string SetAsideAfterRead(const std::string& path, const std::string& damage, const Clock& clock)
{
    std::string notice;
    try {
        notice = SetAside(path, damage, clock());
    } catch (const std::filesystem::filesystem_error& e) {
        throw DamageLeftInPlace(path, damage, e.code().message());
    }
    try {
        const History started(path, clock);
    } catch (const sql::Error&) {
        // The next recording starts it.
    }
    return notice;
}

} // namespace

IntegrityReport CheckHistory(const std::string& dataRoot, CheckWhen when, const Clock& clock, int busyTimeoutMs)
{
    const std::string path = HistoryFilePath(dataRoot);
    IntegrityReport report;
    if (!SomethingAt(path))
        return report;
    const auto start = std::chrono::steady_clock::now();
    try {
        std::string damage;
        try {
            History history(path, clock, busyTimeoutMs, HistoryAccess::Read);
            // The day's check waits for a file that can note it, or it would run again
            // and again.
            if (when == CheckWhen::WhenDue && (history.database().ReadOnly() || !history.CheckIsDue()))
                return report;
            report.checked = true;
            history.CheckIntegrity();
        } catch (const sql::Error& e) {
            if (!e.IsDamage())
                throw;
            damage = e.what();
        }
        if (!damage.empty()) {
            report.checked = true;
            report.notice = SetAsideAfterRead(path, damage, clock);
        }
    } catch (const std::exception& e) {
        report.checked = false;
        report.notice = std::string("the history is not checked: ") + e.what();
    }
    report.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return report;
}

HistoryRead ReadHistory(
    const std::string& dataRoot, const std::function<void(const History&)>& read, const Clock& clock, int busyTimeoutMs)
{
    const std::string path = HistoryFilePath(dataRoot);
    if (!SomethingAt(path))
        return {};
    std::string damage;
    try {
        const History history(path, clock, busyTimeoutMs, HistoryAccess::Read);
        try {
            read(history);
            return { true, {} };
        } catch (const sql::Error& e) {
            // A read without locks may meet a write under way: that is no proof of damage.
            if (e.IsDamage() && history.lockless())
                throw DamageLeftInPlace(path, e.what(), "its folder cannot be written");
            throw;
        }
    } catch (const sql::Error& e) {
        if (!e.IsDamage())
            throw;
        damage = e.what();
    }
    return { false, SetAsideAfterRead(path, damage, clock) };
}

RecordStatus RecordSnapshot(const std::string& dataRoot, const ListSnapshot& snapshot, const Clock& clock,
    int busyTimeoutMs, const std::atomic<bool>* stop)
{
    const std::string path = HistoryFilePath(dataRoot);
    RecordStatus status;
    std::string notice;
    const auto tell = [&notice](const std::string& what) { notice += (notice.empty() ? "" : "; ") + what; };
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            History history(path, clock, busyTimeoutMs, HistoryAccess::Record, stop);
            if (!history.notice().empty())
                tell(history.notice());
            status.movement.reset();
            status.lastGoodTime.reset();
            if (const auto previous = history.LastGood(snapshot.siteKey, snapshot.listName)) {
                status.lastGoodTime = previous->time;
                EntryFields previousFields;
                const BookList previousEntries = history.Entries(previous->id, &previousFields);
                status.movement = CompareRankings(previousEntries, previousFields, snapshot.entries, snapshot.fields);
            }
            history.Record(snapshot);
            status.recorded = true;
            break;
        } catch (const sql::Error& e) {
            // Damage met after the open's check: set the file aside and try once afresh.
            if (e.IsDamage() && attempt == 0) {
                try {
                    tell(SetAside(path, e.what(), clock()));
                    continue;
                } catch (const std::exception& moving) {
                    tell(std::string("this snapshot is not recorded in the history: ") + moving.what());
                    break;
                }
            }
            tell(e.IsBusy() ? "history is busy (another program is writing it); this snapshot is not recorded"
                            : std::string("this snapshot is not recorded in the history: ") + e.what());
            break;
        } catch (const std::exception& e) {
            tell(std::string("this snapshot is not recorded in the history: ") + e.what());
            break;
        }
    }
    status.message = notice;
    return status;
}

} // namespace shuhai
