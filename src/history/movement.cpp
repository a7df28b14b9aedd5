// Matching the books of two snapshots by title and author, occurrence by occurrence.
#include "history/movement.h"

#include <unordered_map>

#include "history/book.h"

namespace shuhai {

// Turns two rankings of one list into a movement: a mark for each current entry and the earlier
// entries left without a match. Both lists must hold books, or there is no result. Earlier ranks
// are first indexed by book, then the current list is walked from the top, each entry using up one
// earlier occurrence of its book. What stays unused has dropped out. The text functions below only
// format that result, for one entry or as totals.
bool IsRanking(const BookList& entries)
{
    return !entries.empty() && !(entries.size() == 1 && entries[0] == kNoneEntry);
}

std::optional<Movement> CompareRankings(const BookList& previous, const BookList& current)
{
    return CompareRankings(previous, {}, current, {});
}

std::optional<Movement> CompareRankings(const BookList& previous, const EntryFields& previousFields,
    const BookList& current, const EntryFields& currentFields)
{
    if (!IsRanking(previous) || !IsRanking(current))
        return std::nullopt;
    const ListBooks before(previous, previousFields);
    const ListBooks now(current, currentFields);
    // The earliest unmatched earlier rank of every book, and for each earlier rank the
    // next one of the same book (-1 after its last): duplicates are taken in rank order.
    const int count = static_cast<int>(previous.size());
    std::unordered_map<BookKey, int, BookKeyHash> earliest;
    earliest.reserve(previous.size());
    std::vector<int> nextOfSameBook(previous.size(), -1);
    // Walking from the bottom up leaves each book's best rank in the map and makes the links point
    // downwards. For a book at indexes 1 and 4, index 4 goes in first; index 1 then finds it,
    // links 1 to 4 and takes its place in the map.
    for (int rank = count - 1; rank >= 0; --rank) {
        const auto [at, added] = earliest.try_emplace(before.Key(static_cast<size_t>(rank)), rank);
        if (!added) {
            nextOfSameBook[rank] = at->second;
            at->second = rank;
        }
    }
    std::vector<bool> matched(previous.size(), false);

    Movement movement;
    movement.moves.reserve(current.size());
    for (int rank = 0; rank < static_cast<int>(current.size()); ++rank) {
        const auto it = earliest.find(now.Key(static_cast<size_t>(rank)));
        // A negative rank means that every earlier occurrence is used up, so a book listed once
        // before and twice now is New the second time.
        if (it == earliest.end() || it->second < 0) {
            movement.moves.push_back({ Move::New, 0 });
            continue;
        }
        const int before = it->second;
        it->second = nextOfSameBook[before];
        matched[before] = true;
        // Indexes count from 0 at the top, so a smaller one is better: from 5 to 2 is Up by 3.
        if (before > rank)
            movement.moves.push_back({ Move::Up, before - rank });
        else if (before < rank)
            movement.moves.push_back({ Move::Down, rank - before });
        else
            movement.moves.push_back({ Move::Same, 0 });
    }
    for (int i = 0; i < count; ++i) {
        // Checked by occurrence, not by book: a book listed twice before and once now leaves its
        // second entry here.
        if (!matched[i])
            movement.dropped.push_back(previous[i]);
    }
    return movement;
}

std::string MarkerText(const EntryMove& move)
{
    switch (move.move) {
    case Move::New:
        return "新";
    case Move::Up:
        return "↑" + std::to_string(move.places);
    case Move::Down:
        return "↓" + std::to_string(move.places);
    case Move::Same:
        break;
    }
    return {};
}

std::string SummaryText(const Movement& movement)
{
    // Indexed by the value of Move, which relies on New, Up and Down being 0, 1 and 2. Same is 3,
    // past the end of the array, so it must be skipped; reordering the enum would mix up the
    // totals.
    int counts[3] = {}; // new, up, down
    for (const auto& m : movement.moves) {
        if (m.move != Move::Same)
            ++counts[static_cast<int>(m.move)];
    }
    return "新上榜 " + std::to_string(counts[0]) + " · 上升 " + std::to_string(counts[1]) + " · 下降 "
        + std::to_string(counts[2]) + " · 跌出 " + std::to_string(movement.dropped.size());
}

} // namespace shuhai
