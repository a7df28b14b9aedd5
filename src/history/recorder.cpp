// Recording every stored list, at once or in order on a thread of its own.
#include "history/recorder.h"

#include <algorithm>
#include <utility>

namespace shuhai {

HistoryRecorder::HistoryRecorder(Told told, RecordOn where, Clock clock)
    : told_(std::move(told))
    , clock_(std::move(clock))
{
    if (where == RecordOn::OwnThread)
        worker_ = std::thread([this] { RecordInOrder(); });
    observing_.emplace(*this);
}

HistoryRecorder::~HistoryRecorder()
{
    observing_.reset(); // no list comes in any more
    {
        const std::lock_guard lock(lock_);
        goingSince_ = std::chrono::steady_clock::now();
    }
    wake_.notify_one();
    if (worker_.joinable())
        worker_.join();
}

void HistoryRecorder::ListStored(const StoredList& list) noexcept
{
    if (!worker_.joinable()) {
        Record(list, History::kBusyTimeoutMs);
        return;
    }
    try {
        {
            const std::lock_guard lock(lock_);
            pending_.push_back(
                { Pending { &list.site, list.index, list.dataRoot, list.entries, list.fetchError, list.fields }, {} });
        }
        wake_.notify_one();
    } catch (...) {
        // No memory for the copy: only this snapshot is lost; the list is stored.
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

void HistoryRecorder::Record(const StoredList& list, int busyTimeoutMs) noexcept
{
    try {
        const RecordStatus status = RecordSnapshot(list.dataRoot,
            { list.site.key, list.site.lists[static_cast<size_t>(list.index)], list.entries, list.fetchError,
                list.fields },
            clock_, busyTimeoutMs);
        if (told_)
            told_(list, status);
    } catch (...) {
        // Only copying the snapshot or telling can throw (no memory); the list is stored.
    }
}

void HistoryRecorder::RecordInOrder()
{
    for (;;) {
        Job next;
        int busyTimeoutMs = 0;
        {
            std::unique_lock lock(lock_);
            wake_.wait(lock, [this] { return !pending_.empty() || idle_ || goingSince_; });
            if (!pending_.empty()) {
                next = std::move(pending_.front());
                pending_.pop_front();
                if (!next.list && goingSince_)
                    continue; // nobody waits for what it reads any more
                busyTimeoutMs = BusyTimeoutMs();
            } else if (goingSince_) {
                return; // work for an idle moment is dropped
            } else {
                next.read = std::exchange(idle_, nullptr);
            }
        }
        if (!next.list) {
            next.read();
            continue;
        }
        const Pending& list = *next.list;
        Record(StoredList { *list.site, list.index, list.dataRoot, list.entries, list.fetchError, list.fields },
            busyTimeoutMs);
    }
}

int HistoryRecorder::BusyTimeoutMs() const
{
    if (!goingSince_)
        return History::kBusyTimeoutMs;
    const auto spent
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - *goingSince_);
    return static_cast<int>(std::max<int64_t>(0, History::kBusyTimeoutMs - spent.count()));
}

} // namespace shuhai
