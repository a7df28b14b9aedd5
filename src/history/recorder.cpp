// Recording every stored list, at once or in order on a thread of its own.
#include "history/recorder.h"

#include <algorithm>
#include <utility>

#include "scan/cache_file.h"
#include "scan/files.h"
#include "scan/list_lock.h"

namespace shuhai {
namespace {

// Hands stored lists to the history, either directly on the calling thread or through a queue that
// one worker empties in order. Queued lists and reads share that queue, while idle work has a
// single slot that is looked at only when the queue is empty. The mutex guards the queue, the idle
// slot and the time at which shutdown began. A queued list takes its list lock again and is
// compared with the stored file before it is recorded. Shutdown lets the worker finish the queued
// lists, with shrinking time-outs, and then joins it.
SnapshotOutcome OutcomeOf(const RecordStatus& status, uint64_t save)
{
    SnapshotOutcome outcome;
    outcome.save = save;
    outcome.fate = status.recorded ? SnapshotFate::Recorded : SnapshotFate::Skipped;
    if (!status.recorded)
        outcome.why = status.message;
    outcome.lastGoodTime = status.lastGoodTime;
    return outcome;
}

} // namespace

HistoryRecorder::HistoryRecorder(Told told, RecordOn where, Clock clock)
    : told_(std::move(told))
    , clock_(std::move(clock))
{
    // Started in the body, when every member the worker uses has been constructed. From here on,
    // whether worker_ is joinable tells the other methods which mode applies.
    if (where == RecordOn::OwnThread)
        worker_ = std::thread([this] { RecordInOrder(); });
}

HistoryRecorder::~HistoryRecorder()
{
    {
        // Set under the lock so that the worker cannot check its wait condition, miss the change
        // and then sleep through the notification. The time also starts the budget that
        // BusyTimeoutMs() hands out.
        const std::lock_guard lock(lock_);
        goingSince_ = std::chrono::steady_clock::now();
    }
    wake_.notify_one();
    if (worker_.joinable())
        worker_.join();
}

SnapshotOutcome HistoryRecorder::Record(const StoredList& list, const CancelFlag* cancel) noexcept
{
    // Taken before the mode is chosen, so a list that fails to be queued still uses up a number.
    const uint64_t save = ++saves_;
    if (!worker_.joinable())
        return OutcomeOf(RecordNow(list, save, History::kBusyTimeoutMs, cancel), save);
    try {
        {
            const std::lock_guard lock(lock_);
            // The texts and fields are copied because the caller goes on before the worker gets to
            // them; only the site is kept by pointer.
            pending_.push_back(
                { Pending { &list.site, list.index, save, list.dataRoot, list.entries, list.fetchError, list.fields },
                    {} });
        }
        wake_.notify_one();
        return SnapshotOutcome { SnapshotFate::Queued, {}, std::nullopt, save };
    } catch (...) {
        // No memory for the copy: only this snapshot is lost; the list is stored.
        return SnapshotOutcome { SnapshotFate::Skipped, "no memory to queue the snapshot", std::nullopt, save };
    }
}

void HistoryRecorder::Read(std::function<void()> read)
{
    if (!worker_.joinable()) {
        read();
        return;
    }
    {
        const std::lock_guard lock(lock_);
        pending_.push_back({ std::nullopt, std::move(read) });
    }
    wake_.notify_one();
}

void HistoryRecorder::WhenIdle(std::function<void()> work)
{
    if (!worker_.joinable()) {
        work();
        return;
    }
    {
        const std::lock_guard lock(lock_);
        idle_ = std::move(work);
    }
    wake_.notify_one();
}

RecordStatus HistoryRecorder::RecordNow(
    const StoredList& list, uint64_t save, int busyTimeoutMs, const CancelFlag* cancel) noexcept
{
    RecordStatus status;
    try {
        status = RecordSnapshot(list.dataRoot,
            { list.site.key, list.site.lists[static_cast<size_t>(list.index)], list.entries, list.fetchError,
                list.fields },
            clock_, busyTimeoutMs, cancel);
        // The status is already assigned here, so if the callback throws, the caller still learns
        // whether the snapshot was recorded.
        if (told_)
            told_(list, save, status);
    } catch (...) {
        // Only copying the snapshot or telling can throw (no memory); the list is stored.
    }
    return status;
}

void HistoryRecorder::RecordQueued(
    const Pending& list, int busyTimeoutMs, std::chrono::milliseconds lockTimeOut) noexcept
{
    const StoredList stored { *list.site, list.index, list.dataRoot, list.entries, list.fetchError, list.fields };
    try {
        const std::string path
            = CacheFilePath(list.dataRoot, list.site->folder, list.site->lists[static_cast<size_t>(list.index)]);
        // Held until the end of the block, across both the file comparison and the recording, so
        // that another holder of this lock cannot replace the list between the two.
        const ListLock lock(list.dataRoot, path, nullptr, lockTimeOut);
        RecordStatus skipped;
        if (!lock.held())
            skipped.message = "another program held the list past the time-out; this snapshot is not recorded";
        else if (IsRanking(list.entries) && list.fetchError.empty() && !StoredHere(list, path))
            skipped.message = "the stored list was replaced before its snapshot was recorded; this snapshot is not "
                              "recorded";
        else {
            RecordNow(stored, list.save, busyTimeoutMs, nullptr);
            return;
        }
        // A skipped list is reported under its save number too, as its caller was only told that
        // it was queued.
        if (told_)
            told_(stored, list.save, skipped);
    } catch (...) {
        // No memory for the path or the message: only this snapshot is lost.
    }
}

void HistoryRecorder::RecordInOrder()
{
    for (;;) {
        Job next;
        int busyTimeoutMs = 0;
        std::chrono::milliseconds lockTimeOut = ListLock::kTimeOut;
        {
            // The lock covers only the choice of the job. The job runs after this block, so that
            // saves can be queued meanwhile and StoredHere() can take the same mutex.
            std::unique_lock lock(lock_);
            wake_.wait(lock, [this] { return !pending_.empty() || idle_ || goingSince_; });
            if (!pending_.empty()) {
                next = std::move(pending_.front());
                pending_.pop_front();
                if (!next.list && goingSince_)
                    continue; // nobody waits for what it reads any more
                busyTimeoutMs = BusyTimeoutMs();
                // During shutdown the list lock gets the same remaining time as the database,
                // instead of its usual time-out.
                if (goingSince_)
                    lockTimeOut = std::chrono::milliseconds(busyTimeoutMs);
            } else if (goingSince_) {
                return; // work for an idle moment is dropped
            } else {
                // Emptying the slot is what makes the work run once; left filled, it would satisfy
                // the wait again at once.
                next.read = std::exchange(idle_, nullptr);
            }
        }
        if (next.list)
            RecordQueued(*next.list, busyTimeoutMs, lockTimeOut);
        else
            next.read();
    }
}

bool HistoryRecorder::StoredHere(const Pending& list, const std::string& path)
{
    BookList stored;
    try {
        stored = LoadCacheFile(path);
    } catch (const FileError&) {
        return false;
    }
    if (stored == list.entries)
        return true;
    // A later save of this program, still waiting here, wrote the file since: this
    // snapshot comes before that one's, which is of the file.
    const std::lock_guard lock(lock_);
    // The job being recorded has already left the queue, so only later ones are seen. If saves 7
    // and 8 are of one list and the file holds the entries of 8, save 7 is accepted while 8 is
    // still queued, and 8 then matches the file itself.
    return std::any_of(pending_.begin(), pending_.end(), [&](const Job& job) {
        return job.list && job.list->site == list.site && job.list->index == list.index
            && job.list->dataRoot == list.dataRoot && job.list->entries == stored;
    });
}

// Reads goingSince_ without locking, so the caller must hold lock_. With the time-out of 1500 ms,
// a call 400 ms into shutdown gives 1100, and from 1500 ms on it gives 0, never a negative wait.
int HistoryRecorder::BusyTimeoutMs() const
{
    if (!goingSince_)
        return History::kBusyTimeoutMs;
    const auto spent
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *goingSince_);
    return static_cast<int>(std::max<int64_t>(0, History::kBusyTimeoutMs - spent.count()));
}

} // namespace shuhai
