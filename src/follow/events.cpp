// Event detection over two snapshots of a list, and the event's text.
#include "follow/events.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "history/book.h"
#include "history/movement.h"
#include "scan/encoding.h"

namespace shuhai {
namespace {

// Compares two snapshots of one ranking, turns the differences into events, and words a single
// event for the reader. DetectEvents first notes the old ranks of the followed books, then walks
// the new list and lets MoveEvent judge each book found on both, and last reports the old ranks
// left unclaimed. IsFollowed gates both walks, so a book the matcher rejects leaves no trace in
// the result. No state outlives a call.
constexpr int kTopRanks = 10;

bool IsFollowed(const FollowMatcher& follows, const BookKey& key)
{
    // An entry whose key is not titled is never followed, even by a matcher that takes everything.
    return key.titled && follows.Matches(key.title, key.author);
}

// The news of a book still on the list; none when it held its place, fell, or rose less
// than the reader asked to be told of.
std::optional<EventKind> MoveEvent(int rank, int previousRank, int riseAtLeast)
{
    // Tested before the rise, so a climb from 12 to 9 is Top10 and not Rose. riseAtLeast has no
    // say here: 11 to 10 is told even when 5 places are asked for.
    if (rank <= kTopRanks && previousRank > kTopRanks)
        return EventKind::Top10;
    // At least 1: with 0, a book that kept its place would count as risen.
    if (previousRank - rank >= std::max(riseAtLeast, 1))
        return EventKind::Rose;
    return std::nullopt;
}

} // namespace

std::vector<BookEvent> DetectEvents(const FollowMatcher& follows, const BookList& previous, const BookList& current,
    int riseAtLeast, const EntryFields& previousFields, const EntryFields& currentFields)
{
    std::vector<BookEvent> events;
    if (follows.empty() || !IsRanking(previous) || !IsRanking(current))
        return events;
    // The ranks each followed book held before, in rank order: taken one by one as its
    // occurrences on the new list are met; those left over dropped off.
    const ListBooks previousBooks(previous, previousFields);
    const ListBooks currentBooks(current, currentFields);
    struct Ranks {
        std::vector<int> ranks;
        size_t taken = 0;
    };
    std::unordered_map<BookKey, Ranks, BookKeyHash> before;
    before.reserve(previous.size());
    // The map has no order of its own; this keeps the drop-outs in the order of each book's first
    // old rank.
    std::vector<BookKey> beforeOrder;
    for (size_t i = 0; i < previous.size(); ++i) {
        const BookKey key = previousBooks.Key(i);
        if (!IsFollowed(follows, key))
            continue;
        auto& held = before[key];
        if (held.ranks.empty())
            beforeOrder.push_back(key);
        held.ranks.push_back(static_cast<int>(i + 1));
    }
    for (size_t i = 0; i < current.size(); ++i) {
        const BookKey key = currentBooks.Key(i);
        if (!IsFollowed(follows, key))
            continue;
        const int rank = static_cast<int>(i + 1);
        const auto it = before.find(key);
        // With old ranks 3 and 8 and new ranks 2, 5 and 20, 2 is paired with 3 and 5 with 8; 20
        // finds none left and counts as entered.
        if (it == before.end() || it->second.taken == it->second.ranks.size()) {
            events.push_back({ EventKind::Entered, rank, std::nullopt, current[i], currentBooks.Fields(i) });
            continue;
        }
        const int previousRank = it->second.ranks[it->second.taken++];
        if (const auto kind = MoveEvent(rank, previousRank, riseAtLeast))
            events.push_back({ *kind, rank, previousRank, current[i], currentBooks.Fields(i) });
    }
    for (const BookKey& key : beforeOrder) {
        const Ranks& held = before[key];
        for (size_t k = held.taken; k < held.ranks.size(); ++k) {
            // Ranks count from 1, entries from 0.
            const auto at = static_cast<size_t>(held.ranks[k] - 1);
            events.push_back(
                { EventKind::Dropped, std::nullopt, held.ranks[k], previous[at], previousBooks.Fields(at) });
        }
    }
    return events;
}

std::string EventText(const BookEvent& event, std::string_view siteCaptionUtf8, std::string_view listNameUtf8)
{
    const BookFields& fields = event.book;
    const std::string book = "『" + GbkToUtf8(fields.title.empty() ? event.entry : fields.title) + "』";
    const std::string where = std::string(siteCaptionUtf8) + " · " + std::string(listNameUtf8);
    const std::string rank = event.rank ? " 第 " + std::to_string(*event.rank) + " 名" : std::string();
    const std::string before = event.previousRank ? "（原第 " + std::to_string(*event.previousRank) + " 名）" : "";
    switch (event.kind) {
    case EventKind::Entered:
        return book + "新上榜：" + where + rank;
    case EventKind::Top10:
        return book + "进入前十：" + where + rank + before;
    case EventKind::Rose:
        return book + "上升 " + std::to_string(event.previousRank.value_or(0) - event.rank.value_or(0)) + " 名："
            + where + rank + before;
    case EventKind::Dropped:
        break;
    }
    return book + "跌出：" + where + before;
}

} // namespace shuhai
