// Recording every stored list.
#include "history/recorder.h"

namespace shuhai {

HistoryRecorder::HistoryRecorder(Told told, Clock clock)
    : told_(std::move(told))
    , clock_(std::move(clock))
{
}

void HistoryRecorder::ListStored(const StoredList& list) noexcept
{
    try {
        const RecordStatus status = RecordSnapshot(list.dataRoot,
            { list.site.key, list.site.lists[static_cast<size_t>(list.index)], list.entries, list.fetchError }, clock_);
        if (told_)
            told_(list, status);
    } catch (...) {
        // Only copying the snapshot or telling can throw (no memory); the list is stored.
    }
}

} // namespace shuhai
