// The events of followed books on one list: what a refresh changed for them, from the
// list's previous good snapshot to the new one. Pure: entries in, events out.
#pragma once

#include <string>
#include <vector>

#include "follow/follows.h"
#include "history/book_event.h"
#include "scan/entry.h"
#include "scan/entry_fields.h"

namespace shuhai {

// How far a book must climb to be told, when hosts.ini does not say (RiseAtLeast=).
inline constexpr int kDefaultRiseAtLeast = 1;

// One event a followed book on `current`, the first that applies of: entered (not on
// `previous`), top10 (reached the top 10 from below), rose (by `riseAtLeast` places or
// more); and separately dropped for each followed book of `previous` that left. A book
// listed twice is matched occurrence by occurrence in rank order. Nothing when either
// list is no ranking: a failed refresh says nothing about where books stand, and a list
// never seen with entries gives nothing to compare with. The books are read through the
// lists' fields, or those their texts show where they have none.
std::vector<BookEvent> DetectEvents(const FollowMatcher& follows, const BookList& previous, const BookList& current,
    int riseAtLeast, const EntryFields& previousFields = {}, const EntryFields& currentFields = {});

// The event as a reader is told it (UTF-8), e.g.
// "『斗破苍穹』上升 3 名：小说520 · 总榜 第 5 名（原第 8 名）".
std::string EventText(const BookEvent& event, std::string_view siteCaptionUtf8, std::string_view listNameUtf8);

} // namespace shuhai
