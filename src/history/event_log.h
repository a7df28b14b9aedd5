// The events of followed books kept in the history: what a refresh compares, recording
// each snapshot's events once, and reading them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "history/book_event.h"
#include "history/history.h"

namespace shuhai {

// What the events of a list's newest snapshot are found from.
struct EventBasis {
    SnapshotInfo newest;
    std::optional<SnapshotInfo> previousGood; // the newest good snapshot before it
};

// None when the list has no snapshot.
std::optional<EventBasis> EventBasisOf(const History& history, std::string_view siteKey, std::string_view listName);

// The newest `limit` snapshots of the list that had entries, newest first.
std::vector<SnapshotInfo> GoodSnapshots(
    const History& history, std::string_view siteKey, std::string_view listName, size_t limit);

// Records the events of snapshot `snapshotId` (none is a finding too); false, recording
// nothing, when that snapshot's events were recorded before. Throws sql::Error.
bool RecordEvents(History& history, int64_t snapshotId, const std::vector<BookEvent>& events);

// Every event of a snapshot taken at `since` or later, oldest first.
std::vector<ListEvent> EventsSince(const History& history, int64_t since);

} // namespace shuhai
