// What happened to a followed book on a list between two good snapshots: it entered,
// reached the top 10, rose, or dropped off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "history/book.h"

namespace shuhai {

enum class EventKind { Entered, Top10, Rose, Dropped };

// "entered", "top10", "rose", "dropped".
std::string_view EventKindName(EventKind kind);
std::optional<EventKind> EventKindNamed(std::string_view name);

struct BookEvent {
    EventKind kind = EventKind::Entered;
    std::optional<int> rank; // 1 = top; none for a book that dropped off
    std::optional<int> previousRank; // none for a book new on the list
    std::string entry; // GBK bytes: of the new list, of the previous one for a drop
    BookFields book {}; // the title and author fields of that entry
    bool operator==(const BookEvent&) const = default;
};

// An event as the history keeps it: when, and on which list.
struct ListEvent {
    int64_t time = 0; // the snapshot's
    std::string siteKey;
    std::string listName; // GBK
    BookEvent event;
};

} // namespace shuhai
