// The history's observer of stored lists: every list the program stores becomes a
// snapshot, and what the recording said goes to the program (markers, messages).
#pragma once

#include <functional>

#include "history/history.h"
#include "sites/refresh.h"

namespace shuhai {

// Records each list RankingList::Save stores into the history of its data folder, and
// hands the outcome to `told` on the thread that stored the list. Installed for as long
// as it lives.
class HistoryRecorder final : public StoredListObserver {
public:
    using Told = std::function<void(const StoredList& list, const RecordStatus& status)>;

    explicit HistoryRecorder(Told told, Clock clock = SystemClock);

    void ListStored(const StoredList& list) noexcept override;

private:
    Told told_;
    Clock clock_;
    ObservingStoredLists observing_ { *this };
};

} // namespace shuhai
