// What a refresh of the CLI hands to the history: the snapshot, and its movement printed.
#pragma once

#include <optional>

#include "cli/command.h"
#include "history/history.h"
#include "sites/refresh.h"

namespace shuhai::cli {

// Records the refreshed list; a message of the history goes to stderr. The refresh
// and its stored file stand whatever the history says.
RecordStatus RecordRefresh(const Context& ctx, const Site& site, int index, const ListResult& result);

// Each entry after its marker and a TAB, then each dropped book after "跌出"; the
// markers stay empty when there was nothing to compare with.
void PrintChanges(const Context& ctx, const BookList& entries, const std::optional<Movement>& movement);

} // namespace shuhai::cli
