// The actions on the book in the detail memo: its title, the shop search, the
// search page's two fixed pages and the reader program's location and start.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/hosts.h"
#include "scan/scan.h"

namespace shuhai {

// The field between `open` and `close`, cut like TakeBetween but with a field that
// starts at byte 1 moved to byte 2: with the search starting at byte 1, a text that
// opens with the marker at byte 0 still gives the bytes right after it.
std::string TakeTitleField(std::string_view text, std::string_view open, std::string_view close, Offset& cursor);

// The title the book actions take from the memo text, searched from byte 1; empty
// when the text holds none. std::nullopt for an empty memo, where the caller shows
// "请先选择一本书".
std::optional<std::string> TitleFromMemoText(std::string_view memoText);

// "http://" + HostJoyo + the shop's search path + the title's bytes, not encoded.
std::string ShopSearchAddress(const HostTable& hosts, std::string_view title);
// The search page's two fixed buttons: the promoted book and the forum's front page.
std::string PromotedBookAddress(const HostTable& hosts);
std::string ForumHomeAddress(const HostTable& hosts);

// DataRoot + "path.txt": the reader's full path (UTF-8), nothing else.
std::string ReaderLocationFile(const std::string& dataRoot);

// The location a "path.txt" holds: its text up to a NUL, without the line breaks
// (CR, LF) an editor leaves at its end.
std::string ReaderLocationFromFile(const std::string& bytes);

// The reader's arguments: the title's words, split at spaces (empty words dropped),
// each converted to UTF-8, as the reader's own command-line parsing would split a
// title written after its path.
std::vector<std::string> ReaderArguments(std::string_view title);

// Starts the program at `location` with the title's words as its arguments, detached
// and without a shell. Throws SpawnError, which names the location and the reason,
// when it does not start.
void StartReader(const std::string& location, std::string_view title);

} // namespace shuhai
