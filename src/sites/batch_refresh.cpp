// Many ranking lists fetched politely, each handled as soon as it is done.
#include "sites/batch_refresh.h"

#include <exception>

#include "scan/files.h"

namespace shuhai {
namespace {

// Fetches at a time over all hosts: enough for every site's two side by side.
constexpr int kBatchWorkers = 24;

} // namespace

// Expands sites into single lists, fetches them through the fetch scheduler and parses each page
// as its fetch ends. RunListBatch does the fetching and hands each parsed list to a callback;
// RefreshLists runs on top of it with a callback that saves the list, notes failures and skipped
// snapshots, and then calls the caller's own. A BatchList only points at its Site, so the sites
// must stay in place until the batch has returned. An exception from parsing, saving or onDone
// leaves RunListBatch, and so RefreshLists too, in place of a result.
std::vector<BatchList> ListsOf(const Site& site)
{
    std::vector<BatchList> lists;
    for (size_t i = 0; i < site.lists.size(); ++i)
        lists.push_back(BatchList { &site, static_cast<int>(i) });
    return lists;
}

std::vector<BatchList> ListsOf(const std::vector<Site>& sites)
{
    std::vector<BatchList> lists;
    for (const Site& site : sites) {
        const std::vector<BatchList> own = ListsOf(site);
        lists.insert(lists.end(), own.begin(), own.end());
    }
    return lists;
}

std::vector<BatchList> FirstListsOf(const std::vector<Site>& sites)
{
    std::vector<BatchList> lists;
    for (const Site& site : sites)
        if (!site.lists.empty())
            lists.push_back(BatchList { &site, 0 });
    return lists;
}

BatchOutcome RunListBatch(const std::vector<BatchList>& lists, FetchEnv& env, const BatchCallbacks& callbacks,
    CancelFlag& cancel, BatchClock& clock)
{
    const BatchClock::TimePoint start = clock.Now();
    std::vector<std::string> hosts;
    std::vector<BatchFetch> batch;
    // hosts and batch get one entry for each list, in the same order, so the index the scheduler
    // passes back picks the matching entry in lists and hosts.
    for (const BatchList& list : lists) {
        hosts.push_back(ListHost(*list.site, list.index, env.hosts));
        batch.push_back(BatchFetch { hosts.back(), PaceWithOverrides(list.site->pace, env.hosts.Pace()),
            [&env, list](const CancelFlag* stop) { return FetchListPage(*list.site, list.index, env, stop); } });
    }

    std::exception_ptr error;
    const auto finished = [&](size_t i, FetchResult& page, size_t done) {
        // Pages that still arrive after a throw are dropped, so the first exception is the one
        // kept.
        if (error)
            return;
        try {
            ListResult result = ListFromPage(
                *lists[i].site, lists[i].index, page, hosts[i], lists[i].site->address(lists[i].index, env.hosts));
            if (callbacks.onDone)
                callbacks.onDone(lists[i], result, done);
        } catch (...) {
            error = std::current_exception();
            // Nothing here clears the flag again: a caller that reuses it finds it set after a
            // throw.
            cancel.store(true);
        }
    };
    BatchOptions options;
    options.workers = kBatchWorkers;
    // Calling an empty std::function throws, so the option is set only when there is a callback to
    // forward to.
    if (callbacks.onStart)
        options.onStart = [&](size_t i) { callbacks.onStart(lists[i]); };
    const BatchSummary summary = RunFetchBatch(batch, finished, &cancel, clock, options);
    if (error)
        std::rethrow_exception(error);
    return BatchOutcome { summary.finished, summary.cancelled,
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - start) };
}

BatchReport RefreshLists(const std::vector<BatchList>& lists, FetchEnv& env, ListRecorder* recorder,
    const RefreshCallbacks& callbacks, CancelFlag& cancel, BatchClock& clock)
{
    BatchReport report;
    report.total = lists.size();
    BatchCallbacks saving;
    saving.onStart = callbacks.onStart;
    saving.onDone = [&](const BatchList& list, ListResult& result, size_t done) {
        // A throw here skips the counting and onDone below and is caught in RunListBatch's
        // finished.
        const SaveOutcome saved = RankingList(*list.site, list.index, env.dataRoot).Save(result, recorder, &cancel);
        ++report.stored;
        // An empty list whose check did not fail lands here too, with a failure whose failed() is
        // false.
        if (!result.hasEntries())
            report.failed.push_back(FailedList { list, result.failure, saved.kept });
        if (recorder && saved.snapshot.fate == SnapshotFate::Skipped)
            report.skipped.push_back(SkippedSnapshot { list, saved.snapshot.why });
        if (callbacks.onDone)
            callbacks.onDone(list, result, saved, done);
    };
    const BatchOutcome outcome = RunListBatch(lists, env, saving, cancel, clock);
    report.cancelled = outcome.cancelled;
    report.elapsed = outcome.elapsed;
    return report;
}

std::string FailureEnglish(const ListFailure& failure, const std::string& host)
{
    if (failure.failed())
        return EnglishText(failure);
    return host + ": no entries";
}

std::string FailureChinese(const ListFailure& failure, const std::string& host)
{
    if (failure.failed())
        return ChineseText(failure);
    return host + " 榜单里没有书";
}

} // namespace shuhai
