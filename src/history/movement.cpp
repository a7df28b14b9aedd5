// Matching the books of two snapshots by title and author, occurrence by occurrence.
#include "history/movement.h"

#include <deque>
#include <unordered_map>

#include "history/book.h"

namespace shuhai {

bool IsRanking(const BookList& entries)
{
    return !entries.empty() && !(entries.size() == 1 && entries[0] == kNoneEntry);
}

std::optional<Movement> CompareRankings(const BookList& previous, const BookList& current)
{
    if (!IsRanking(previous) || !IsRanking(current))
        return std::nullopt;
    // The earlier ranks of every book, best first, and whether each was matched.
    std::unordered_map<std::string, std::deque<int>> earlier;
    earlier.reserve(previous.size());
    for (int rank = 0; rank < static_cast<int>(previous.size()); ++rank)
        earlier[BookKey(previous[rank])].push_back(rank);
    std::vector<bool> matched(previous.size(), false);

    Movement movement;
    movement.moves.reserve(current.size());
    for (int rank = 0; rank < static_cast<int>(current.size()); ++rank) {
        const auto it = earlier.find(BookKey(current[rank]));
        if (it == earlier.end() || it->second.empty()) {
            movement.moves.push_back({ Move::New, 0 });
            continue;
        }
        const int before = it->second.front();
        it->second.pop_front();
        matched[before] = true;
        if (before > rank)
            movement.moves.push_back({ Move::Up, before - rank });
        else if (before < rank)
            movement.moves.push_back({ Move::Down, rank - before });
        else
            movement.moves.push_back({ Move::Same, 0 });
    }
    for (size_t i = 0; i < previous.size(); ++i) {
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
    int counts[3] = {}; // new, up, down
    for (const auto& m : movement.moves) {
        if (m.move != Move::Same)
            ++counts[static_cast<int>(m.move)];
    }
    return "新上榜 " + std::to_string(counts[0]) + " · 上升 " + std::to_string(counts[1]) + " · 下降 "
        + std::to_string(counts[2]) + " · 跌出 " + std::to_string(movement.dropped.size());
}

} // namespace shuhai
