// What follows a refresh: the events of followed books on each refreshed list, found
// once a snapshot and recorded in the history, and the list's feed written anew. The
// one follow-up of the window, shuhai-cli and the scheduled refresh.
#pragma once

#include <string>
#include <vector>

#include "history/book_event.h"
#include "history/history.h"
#include "scan/hosts.h"
#include "sites/site.h"

namespace shuhai {

struct RefreshedList {
    const Site* site;
    int index;
};

// An event with the text a reader is told (UTF-8).
struct ToldEvent {
    ListEvent event;
    std::string text;
};

struct FollowUpReport {
    std::vector<ToldEvent> events; // in the order of the lists, each list's in rank order
    std::vector<std::string> problems; // what could not be done, one line each (UTF-8)
};

struct FollowUpOptions {
    int riseAtLeast = 1;
    bool writeFeeds = true;
    const HostTable* hosts = nullptr; // for the lists' addresses in the feeds, when given
};

// The follow-up of `lists`, refreshed and recorded into the history under `dataRoot`.
// Never throws: a follows file or history that cannot be used, or a feed that cannot be
// written, is a problem in the report.
FollowUpReport FollowUp(const std::string& dataRoot, const std::vector<RefreshedList>& lists,
    const FollowUpOptions& options, const Clock& clock = SystemClock);

// The feed of list `index` of `site` from the history: its last refreshes that changed it.
std::string ListFeed(const History& history, const Site& site, int index, const HostTable* hosts);

// "小说520", "总榜": the names a reader is told, UTF-8.
std::string SiteCaptionText(const Site& site);
std::string ListNameText(const Site& site, int index);

} // namespace shuhai
