// The Atom feed of a list's changes: one entry a refresh that changed it (new books,
// risers, drop-outs, with their ranks), so that a feed reader follows the ranking.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/book_event.h"
#include "scan/entry.h"
#include "scan/entry_fields.h"

namespace shuhai {

// The most refreshes a feed holds, newest first.
inline constexpr size_t kFeedRefreshes = 50;

// The list a feed is of. Texts are UTF-8.
struct FeedList {
    std::string siteKey;
    std::string siteCaption;
    std::string listName;
    std::string address; // the list's page
};

// One refresh that changed the list.
struct ListChange {
    int64_t time = 0; // the new snapshot's
    std::vector<BookEvent> changes; // entered, top10 and rose in rank order, then dropped
};

// What changed for every book from `previous` to `current`; empty when either is no
// ranking or nothing moved up, in or out.
std::vector<BookEvent> ListChanges(const BookList& previous, const BookList& current,
    const EntryFields& previousFields = {}, const EntryFields& currentFields = {});

// The feed document: `refreshes` newest first, at most kFeedRefreshes of them;
// `updated` is the time of the list's newest snapshot. Ids are made of the site key,
// the list name and each refresh's time, so that they stay the same in every feed
// written afterwards.
std::string AtomFeed(const FeedList& list, const std::vector<ListChange>& refreshes, int64_t updated);

// "2026-05-01T08:30:00Z".
std::string Rfc3339Time(int64_t seconds);

// <DataRoot>/feeds/<folder>/<list>.xml; folder and list are GBK, as the site table holds them.
std::string FeedFilePath(const std::string& dataRoot, const std::string& siteFolderGbk, const std::string& listNameGbk);

} // namespace shuhai
