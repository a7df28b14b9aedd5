// Where followed books stand now: every list whose newest good snapshot holds them, with
// the rank and how they moved there.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "follow/follows.h"
#include "history/history.h"

namespace shuhai {

struct Standing {
    std::string siteKey;
    std::string listName; // GBK
    int rank = 0;
    std::string marker; // "新", "↑3", "↓2" or "" (UTF-8), against the good snapshot before
};

// Looks standings up in `history`, each list's movement once however many follows ask.
class StandingFinder {
public:
    explicit StandingFinder(const History& history);

    // Best ranks first, as find gives them.
    std::vector<Standing> Of(const Follow& follow);

private:
    std::string Marker(const std::string& siteKey, const std::string& listName, int rank);

    const History& history_;
    std::map<std::pair<std::string, std::string>, std::optional<Movement>> movements_;
};

// The lists a refresh of the followed books takes: (site key, list name GBK) of every
// list whose newest good snapshot holds a followed book; none when nothing is followed.
// `everyList` is set instead when a keyword is followed, since a keyword may meet a
// book on any list.
std::vector<std::pair<std::string, std::string>> FollowedLists(
    const History& history, const std::vector<Follow>& follows, bool& everyList);

} // namespace shuhai
