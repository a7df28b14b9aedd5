// Standings of followed books from the newest good snapshots.
#include "follow/standings.h"

#include "follow/text.h"
#include "history/book.h"
#include "history/event_log.h"

namespace shuhai {

// Finds where followed books stand and which lists hold them, by asking the history for hits on a
// text and letting a FollowMatcher keep the true ones. Of adds a movement marker to each hit
// through Marker, which compares the list's two newest good snapshots. Those comparisons stay in
// movements_ as long as the finder lives, so snapshots taken later do not change the marker of a
// list already asked for.
StandingFinder::StandingFinder(const History& history)
    : history_(history)
{
}

std::vector<Standing> StandingFinder::Of(const Follow& follow)
{
    // The history finds the lists holding a text; the follow itself says which hits are
    // its books (a whole title, its author, a pattern).
    const std::string text
        = follow.isKeyword() ? (IsPatternKeyword(follow.keyword) ? "" : follow.keyword) : follow.title;
    const FollowMatcher matcher({ follow });
    std::vector<Standing> standings;
    for (FindHit& hit : history_.Find(text)) {
        if (!matcher.MatchesBook(hit.book))
            continue;
        // Marker needs the site key and list name, so it runs before they are moved into the
        // standing.
        std::string marker = Marker(hit.siteKey, hit.listName, hit.rank);
        standings.push_back({ std::move(hit.siteKey), std::move(hit.listName), hit.rank, std::move(marker) });
    }
    return standings;
}

std::string StandingFinder::Marker(const std::string& siteKey, const std::string& listName, int rank)
{
    // A list with fewer than two good snapshots keeps an empty entry, so it is not queried again
    // either.
    auto [it, added] = movements_.try_emplace({ siteKey, listName });
    if (added) {
        const auto good = GoodSnapshots(history_, siteKey, listName, 2);
        if (good.size() == 2) {
            EntryFields olderFields, newerFields;
            // GoodSnapshots gives the newest first: index 1 is the older side.
            const BookList older = history_.Entries(good[1].id, &olderFields);
            const BookList newer = history_.Entries(good[0].id, &newerFields);
            it->second = CompareRankings(older, olderFields, newer, newerFields);
        }
    }
    const std::optional<Movement>& movement = it->second;
    // Ranks count from 1 and moves from 0; a rank beyond the compared list gets no marker.
    if (!movement || rank < 1 || rank > static_cast<int>(movement->moves.size()))
        return {};
    return MarkerText(movement->moves[static_cast<size_t>(rank - 1)]);
}

std::vector<std::pair<std::string, std::string>> FollowedLists(
    const History& history, const std::vector<Follow>& follows, bool& everyList)
{
    everyList = std::any_of(follows.begin(), follows.end(), [](const Follow& f) { return f.isKeyword(); });
    std::vector<std::pair<std::string, std::string>> lists;
    // With a keyword followed the result is empty, so callers must look at everyList before taking
    // that as no lists.
    if (everyList)
        return lists;
    for (const Follow& follow : follows) {
        const FollowMatcher matcher({ follow });
        for (FindHit& hit : history.Find(follow.title)) {
            const bool followed = matcher.MatchesBook(hit.book);
            std::pair<std::string, std::string> list { std::move(hit.siteKey), std::move(hit.listName) };
            // Two followed books on one list yield it once, in the order of first discovery.
            if (followed && std::find(lists.begin(), lists.end(), list) == lists.end())
                lists.push_back(std::move(list));
        }
    }
    return lists;
}

} // namespace shuhai
