// The follow-up of a refresh: events, their record, and feeds.
#include "follow/follow_up.h"

#include "follow/events.h"
#include "follow/feed.h"
#include "follow/follows.h"
#include "history/event_log.h"
#include "scan/encoding.h"
#include "scan/files.h"

namespace shuhai {
namespace {

// The list's newest snapshot and its events; `fresh` when they were not looked for before.
struct NewSnapshot {
    // Also false when the list has no snapshot to look at; FollowUp then tells nothing and writes
    // no feed for it.
    bool fresh = false;
    int64_t time = 0;
    std::vector<BookEvent> events;
};

// EventBasisOf gives the newest snapshot and the good one before it; DetectEvents compares the
// two, and RecordEvents decides whether the result is news.
NewSnapshot NewEvents(History& history, const FollowMatcher& follows, const Site& site, int index, int riseAtLeast)
{
    const std::string& name = site.lists[static_cast<size_t>(index)];
    const std::optional<EventBasis> basis = EventBasisOf(history, site.key, name);
    if (!basis)
        return {};
    NewSnapshot found { false, basis->newest.time, {} };
    // After a failed refresh, with no earlier good snapshot or with nothing followed, the events
    // stay empty, but they still go to RecordEvents, whose answer sets fresh in these cases too.
    if (basis->newest.failure.empty() && basis->previousGood && !follows.empty()) {
        EntryFields previousFields, newestFields;
        const BookList previous = history.Entries(basis->previousGood->id, &previousFields);
        const BookList newest = history.Entries(basis->newest.id, &newestFields);
        found.events = DetectEvents(follows, previous, newest, riseAtLeast, previousFields, newestFields);
    }
    found.fresh = RecordEvents(history, basis->newest.id, found.events);
    // An earlier run has dealt with this snapshot, so its events are not told a second time.
    if (!found.fresh)
        found.events.clear();
    return found;
}

void WriteFeed(const History& history, const std::string& dataRoot, const Site& site, int index, const HostTable* hosts)
{
    const std::string path = FeedFilePath(dataRoot, site.folder, site.lists[static_cast<size_t>(index)]);
    // Everything up to and including the last slash, so the feed's folder is there before the file
    // is written.
    CreateFolders(path.substr(0, path.rfind('/') + 1));
    WriteFileAtomic(path, ListFeed(history, site, index, hosts));
}

} // namespace

std::string SiteCaptionText(const Site& site)
{
    return GbkToUtf8(site.caption);
}

std::string ListNameText(const Site& site, int index)
{
    return GbkToUtf8(site.lists[static_cast<size_t>(index)]);
}

std::string ListFeed(const History& history, const Site& site, int index, const HostTable* hosts)
{
    // One more than the feed holds, since changes lie between neighbours: 51 snapshots make 50
    // pairs.
    const std::vector<SnapshotInfo> good
        = GoodSnapshots(history, site.key, site.lists[static_cast<size_t>(index)], kFeedRefreshes + 1);
    std::vector<ListChange> refreshes;
    EntryFields newerFields;
    BookList newer = good.empty() ? BookList {} : history.Entries(good.front().id, &newerFields);
    // Written as i + 1 < size so that no snapshot, or a single one, gives no pair; size() - 1
    // would wrap around on an empty list.
    for (size_t i = 0; i + 1 < good.size(); ++i) {
        EntryFields olderFields;
        BookList older = history.Entries(good[i + 1].id, &olderFields);
        std::vector<BookEvent> changes = ListChanges(older, newer, olderFields, newerFields);
        // A refresh that changed nothing gets no entry, so the feed may hold fewer than the pairs
        // compared.
        if (!changes.empty())
            refreshes.push_back({ good[i].time, std::move(changes) });
        // The older list is the newer one of the next pair, so each snapshot is read once. The
        // move must follow ListChanges, which still reads both.
        newer = std::move(older);
        newerFields = std::move(olderFields);
    }
    const FeedList list { site.key, SiteCaptionText(site), ListNameText(site, index),
        hosts != nullptr ? site.address(index, *hosts) : std::string() };
    // The newest good snapshot's time, even if it changed nothing; with none, 0 dates the feed to
    // the start of 1970.
    return AtomFeed(list, refreshes, good.empty() ? 0 : good.front().time);
}

FollowUpReport FollowUp(const std::string& dataRoot, const std::vector<RefreshedList>& lists,
    const FollowUpOptions& options, const Clock& clock)
{
    FollowUpReport report;
    std::vector<Follow> follows;
    try {
        follows = LoadFollows(FollowsFilePath(dataRoot));
    } catch (const FollowError& e) {
        // A follows file that cannot be read does not end the run: the matcher is then empty, and
        // feeds can still be written.
        report.problems.push_back(e.what());
    }
    const FollowMatcher matcher(follows);
    if (!FileExists(HistoryFilePath(dataRoot)))
        return report;
    try {
        History history(HistoryFilePath(dataRoot), clock);
        for (const RefreshedList& list : lists) {
            NewSnapshot found = NewEvents(history, matcher, *list.site, list.index, options.riseAtLeast);
            for (BookEvent& event : found.events) {
                // The text is made before the event is moved into the report, as EventText reads
                // its entry and fields.
                std::string text = EventText(event, SiteCaptionText(*list.site), ListNameText(*list.site, list.index));
                report.events.push_back({ ListEvent { found.time, list.site->key,
                                              list.site->lists[static_cast<size_t>(list.index)], std::move(event) },
                    std::move(text) });
            }
            if (!found.fresh || !options.writeFeeds)
                continue;
            // Caught inside the loop, so that one feed that cannot be written does not stop the
            // lists after it. A history error ends the loop, but keeps the events already
            // reported.
            try {
                WriteFeed(history, dataRoot, *list.site, list.index, options.hosts);
            } catch (const FileError& e) {
                report.problems.push_back(std::string("feed: ") + e.what());
            }
        }
    } catch (const sql::Error& e) {
        report.problems.push_back(std::string("history: ") + e.what());
    }
    return report;
}

} // namespace shuhai
