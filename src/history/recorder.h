// The history's recorder of stored lists: every list a save hands it becomes a
// snapshot, and what the recording said goes to its owner (markers, messages).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "history/history.h"
#include "sites/refresh.h"

namespace shuhai {

// Where a list is recorded: on the thread that stored it (shuhai-cli, whose verbs print
// what the recording said), or on the recorder's own thread, in the order the lists were
// stored (the window, which must not wait for the database).
enum class RecordOn { StoringThread, OwnThread };

// Records each list a save hands it into the history of the list's data folder, and
// hands the outcome to `told` on the thread that recorded it, with the number the save
// was given (SnapshotOutcome::save): one more for every list handed, from 1. On its own thread, a
// snapshot is recorded under the list's lock again, and only while the stored file is
// still the one it was saved with. Going, it still records the lists it holds, waiting
// for a busy history no longer than its time-out in all.
class HistoryRecorder final : public ListRecorder {
public:
    using Told = std::function<void(const StoredList& list, uint64_t save, const RecordStatus& status)>;

    explicit HistoryRecorder(Told told, RecordOn where = RecordOn::StoringThread, Clock clock = SystemClock);
    ~HistoryRecorder();
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    // Recorded at once (waiting for a busy history until `cancel` is set), or queued.
    SnapshotOutcome Record(const StoredList& list, const CancelFlag* cancel) noexcept override;
    bool RecordsLater() const noexcept override { return worker_.joinable(); }

    // Runs `read` where the lists are recorded: at once, or on the recorder's thread
    // after every list stored before it, so that it sees them. A read still waiting
    // when the recorder goes is dropped. `read` must not throw.
    void Read(std::function<void()> read);
    // Runs `work` where the lists are recorded once nothing else waits there: no list and
    // no read, queued before or since. A later call replaces work not yet begun; work
    // still waiting when the recorder goes is dropped. `work` must not throw.
    void WhenIdle(std::function<void()> work);

private:
    // A stored list kept until its turn; the site lives as long as the site table.
    struct Pending {
        const Site* site;
        int index;
        uint64_t save;
        std::string dataRoot;
        BookList entries;
        std::string fetchError;
        EntryFields fields;
    };
    // A list to record, or a read (which has no list).
    struct Job {
        std::optional<Pending> list;
        std::function<void()> read;
    };

    RecordStatus RecordNow(const StoredList& list, uint64_t save, int busyTimeoutMs, const CancelFlag* cancel) noexcept;
    void RecordQueued(const Pending& list, int busyTimeoutMs, std::chrono::milliseconds lockTimeOut) noexcept;
    // Whether the file at `path` is the one `list` was saved with, or one a later save
    // of this recorder's owner wrote: a snapshot with entries is only of the file that stays.
    bool StoredHere(const Pending& list, const std::string& path);
    void RecordInOrder();
    // The wait a busy history may cost the next list: the whole time-out, or once the
    // recorder is going, what is left of it.
    int BusyTimeoutMs() const;

    Told told_;
    Clock clock_;
    std::atomic<uint64_t> saves_ = 0; // the number of the newest save handed over
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> pending_;
    std::function<void()> idle_; // waits for an empty queue
    std::optional<std::chrono::steady_clock::time_point> goingSince_;
    std::thread worker_;
};

} // namespace shuhai
