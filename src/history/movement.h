// How a ranking moved between two snapshots of a list: per entry new, up, down or
// unchanged, and the books that dropped off. Pure: entries in, movement out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scan/entry.h"
#include "scan/entry_fields.h"

namespace shuhai {

enum class Move { New, Up, Down, Same };

struct EntryMove {
    Move move = Move::New;
    int places = 0; // how far up or down
};

struct Movement {
    std::vector<EntryMove> moves; // one per entry of the new list, in its order
    BookList dropped; // entries of the previous list whose book is gone, in their order
};

// True for a list that holds books: not empty and not the single "没有".
bool IsRanking(const BookList& entries);

// The movement from `previous` to `current`; std::nullopt when either is no ranking,
// since a failed fetch says nothing about where books stand. Books are matched by
// BookKey, read from the fields; a book listed twice is matched occurrence by occurrence in rank order.
std::optional<Movement> CompareRankings(const BookList& previous, const EntryFields& previousFields,
    const BookList& current, const EntryFields& currentFields);
// The same for lists known by their texts only.
std::optional<Movement> CompareRankings(const BookList& previous, const BookList& current);

// "新", "↑3", "↓2", or "" for an unchanged entry (UTF-8).
std::string MarkerText(const EntryMove& move);

// "新上榜 3 · 上升 5 · 下降 4 · 跌出 2" (UTF-8).
std::string SummaryText(const Movement& movement);

} // namespace shuhai
