// The history of every refresh: one snapshot a fetched list in <DataRoot>/history.sqlite,
// beside the stored list files, and the queries over it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/book.h"
#include "history/movement.h"
#include "history/sqlite.h"
#include "scan/entry.h"
#include "scan/entry_fields.h"

namespace shuhai {

// Seconds since the Unix epoch; injected so that tests choose the time.
using Clock = std::function<int64_t()>;
int64_t SystemClock();

// "2026-05-01 08:30:00" in local time.
std::string FormatTime(int64_t seconds);

std::string HistoryFilePath(const std::string& dataRoot);

// One fetched list. A list is a failure when the fetch failed or gave no ranking ("没有").
struct ListSnapshot {
    std::string siteKey;
    std::string listName; // GBK, as the site table holds it
    BookList entries;
    std::string fetchError;
    EntryFields fields {}; // the entries' fields; recovered from their texts when they have none
};

struct RecordStatus {
    bool recorded = false;
    std::string message; // what to tell the user (UTF-8), empty when there is nothing to say
    // How the list moved since its last good snapshot, when there was one to compare.
    std::optional<Movement> movement;
    // When that last good snapshot was taken; none when there was none.
    std::optional<int64_t> lastGoodTime;
};

struct SnapshotInfo {
    int64_t id = 0;
    int64_t time = 0;
    int entryCount = 0;
    std::string failure; // why it failed (UTF-8), empty for a snapshot with entries
};

struct FindHit {
    std::string siteKey;
    std::string listName; // GBK
    int rank = 0; // 1 = top
    int64_t time = 0;
    std::string entry; // GBK bytes
    BookFields book {}; // the title and author fields the snapshot recorded
};

struct TrendPoint {
    int64_t time = 0;
    std::string siteKey;
    std::string listName; // GBK
    int rank = 0;
};

// What a history file is opened for.
enum class HistoryAccess {
    // Recording: a missing file is created, a damaged one set aside to start afresh.
    Record,
    // Reading only: nothing is created or set aside, and the file is read also where its
    // folder cannot be written (read-only, full), without files beside it where none can
    // be made.
    Read,
};

// An open history file. Opening brings an older schema up to date; for recording it
// creates a missing file and sets a damaged file (not a database, or an older one failing
// its check before the migration) aside under a new name to start afresh; notice() then
// says so. Throws sql::Error when the file cannot be used (not a regular file, busy beyond
// the time-out, newer schema, no room).
class History {
public:
    static constexpr int kBusyTimeoutMs = 1500;

    // Once `stop` (when given) is set, a busy file is waited for no longer.
    explicit History(const std::string& path, Clock clock = SystemClock, int busyTimeoutMs = kBusyTimeoutMs,
        HistoryAccess access = HistoryAccess::Record, const std::atomic<bool>* stop = nullptr);

    const std::string& notice() const { return notice_; }
    // The file is read without locks, as one no program writes: its folder takes no files.
    bool lockless() const { return lockless_; }

    // True when the file's last full check is a day old or more, or never ran.
    bool CheckIsDue() const;
    // The full check of every page of the file (seconds on a long history), then notes
    // when it ran. Throws sql::Error; damage is one.
    void CheckIntegrity();

    // Writes one snapshot in one transaction. Throws sql::Error.
    void Record(const ListSnapshot& snapshot);

    // List names are GBK, as the site table holds them; search text is UTF-8.

    // The snapshots of a list, newest first.
    std::vector<SnapshotInfo> Snapshots(std::string_view siteKey, std::string_view listName) const;
    // Snapshot `number` of a list, newest (0) first, and how many the list has; neither
    // reads the other snapshots.
    std::optional<SnapshotInfo> SnapshotAt(std::string_view siteKey, std::string_view listName, size_t number) const;
    size_t SnapshotCount(std::string_view siteKey, std::string_view listName) const;
    // The entry bytes of a snapshot, in rank order, and their fields when `fields` is
    // given (recovered from the bytes for a snapshot recorded without them); a snapshot
    // that repeated the entries of the one before it gives those.
    BookList Entries(int64_t snapshotId, EntryFields* fields = nullptr) const;
    // The newest snapshot that had entries.
    std::optional<SnapshotInfo> LastGood(std::string_view siteKey, std::string_view listName) const;
    // The fields of a list stored with the texts `texts`: those of the list's newest
    // snapshot with the same texts, among its last few with as many entries; nullopt
    // when none has them.
    std::optional<EntryFields> FieldsOfTexts(
        std::string_view siteKey, std::string_view listName, const BookList& texts) const;
    // Every list whose newest snapshot with entries holds a title or author containing
    // `utf8Text`; best ranks first.
    std::vector<FindHit> Find(std::string_view utf8Text) const;
    // The ranks of a title (and author, when given) over time, oldest first.
    std::vector<TrendPoint> Trend(std::string_view utf8Title, std::optional<std::string_view> utf8Author) const;

    sql::Database& database() const { return *db_; }

private:
    void OpenOrSetAside(const std::string& path, int busyTimeoutMs, const std::atomic<bool>* stop);
    void OpenForReading(const std::string& path, int busyTimeoutMs);

    std::unique_ptr<sql::Database> db_;
    Clock clock_;
    HistoryAccess access_;
    bool lockless_ = false;
    std::string notice_;
};

// What reading the history found beside what the read itself gives.
struct HistoryRead {
    bool read = false; // false: there is no history, or a damaged one was set aside
    std::string notice; // UTF-8: the file was damaged and set aside
};

// Runs `read` on the history under `dataRoot` opened for reading only. Damage that opening
// or reading meets is set aside as a recording would do, and the read then gives nothing.
// Throws sql::Error when the file cannot be read (not a regular file, busy, newer schema,
// damaged where it cannot be set aside).
HistoryRead ReadHistory(const std::string& dataRoot, const std::function<void(const History&)>& read,
    const Clock& clock = SystemClock, int busyTimeoutMs = History::kBusyTimeoutMs);

// What a full check of the history found.
struct IntegrityReport {
    bool checked = false; // false: there is no history file, or the check was not due
    std::string notice; // UTF-8; the file was damaged and set aside, or was not used
    std::chrono::milliseconds took {};
};

enum class CheckWhen { Now, WhenDue };

// The full check of the history under `dataRoot`, now or only when it is due. A damaged
// file is set aside, and the report says so. Never throws: a history that cannot be
// opened gives its reason as the notice.
IntegrityReport CheckHistory(const std::string& dataRoot, CheckWhen when, const Clock& clock = SystemClock,
    int busyTimeoutMs = History::kBusyTimeoutMs);

// The one call of a refresh: opens the history under `dataRoot`, compares the list with
// its last good snapshot and records it, waiting up to `busyTimeoutMs` for another
// program's write (no longer once `stop` is set). Never throws; a failure only costs
// this snapshot, and the status says why.
RecordStatus RecordSnapshot(const std::string& dataRoot, const ListSnapshot& snapshot, const Clock& clock = SystemClock,
    int busyTimeoutMs = History::kBusyTimeoutMs, const std::atomic<bool>* stop = nullptr);

} // namespace shuhai
