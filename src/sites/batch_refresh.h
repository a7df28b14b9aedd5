// Many ranking lists at once: every list of a site, or of every site, fetched politely
// through the fetch scheduler and each one handled as soon as it is done. Shared by the
// window's batch refresh and shuhai-cli's refresh all and check.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "scan/fetch_scheduler.h"
#include "sites/refresh.h"

namespace shuhai {

// One list of a batch.
struct BatchList {
    const Site* site;
    int index;
};

// Every list of `site`, in its order.
std::vector<BatchList> ListsOf(const Site& site);
// Every list of every site, site after site.
std::vector<BatchList> ListsOf(const std::vector<Site>& sites);
// The first list of each site.
std::vector<BatchList> FirstListsOf(const std::vector<Site>& sites);

struct BatchCallbacks {
    // As the fetch of list `list` of the batch starts.
    std::function<void(const BatchList& list)> onStart;
    // As a list is done (not cancelled): `done` lists are done so far, this one included.
    // Runs on the batch's thread, one call at a time; what it throws stops the batch and
    // is thrown again by RunListBatch once the fetches under way have ended.
    std::function<void(const BatchList& list, ListResult& result, size_t done)> onDone;
};

// The same for RefreshLists, whose `onDone` sees each list after it was saved (or kept)
// and handed to the recorder, with what came of both.
struct RefreshCallbacks {
    std::function<void(const BatchList& list)> onStart;
    std::function<void(const BatchList& list, ListResult& result, const SaveOutcome& saved, size_t done)> onDone;
};

struct BatchOutcome {
    size_t done = 0;
    bool cancelled = false;
    std::chrono::milliseconds elapsed { 0 };
};

// Fetches and parses the lists of `lists`: per host at its site's pace with the hosts
// file's settings applied, the hosts side by side. Setting `cancel` (from any thread)
// stops the lists not yet done; an `onDone` that throws sets it too. Nothing is stored.
BatchOutcome RunListBatch(const std::vector<BatchList>& lists, FetchEnv& env, const BatchCallbacks& callbacks,
    CancelFlag& cancel, BatchClock& clock);

// One list that came out as "没有" or empty, and why.
struct FailedList {
    BatchList list;
    ListFailure failure; // none for an empty list without a failed check
    bool kept = false; // its stored list with entries stays as it was
};

// A list whose snapshot was not recorded, and why.
struct SkippedSnapshot {
    BatchList list;
    std::string why;
};

struct BatchReport {
    size_t total = 0;
    size_t stored = 0; // lists done and saved (or kept), with entries or not
    std::vector<FailedList> failed; // in the order they were done
    std::vector<SkippedSnapshot> skipped; // in the order they were done
    bool cancelled = false;
    std::chrono::milliseconds elapsed { 0 };
};

// RunListBatch, and every list saved through its RankingList (and recorded by
// `recorder`, when given) as soon as it is done, before `callbacks.onDone` sees it; once
// cancelled, no save waits for a busy history. A save that fails (FileError) stops the
// batch and is thrown once the fetches under way have ended; the lists saved before stay.
BatchReport RefreshLists(const std::vector<BatchList>& lists, FetchEnv& env, ListRecorder* recorder,
    const RefreshCallbacks& callbacks, CancelFlag& cancel, BatchClock& clock);

// Why a list of a batch failed, for the command line: the failure's text, or for an
// empty list without one, that it has no entries.
std::string FailureEnglish(const ListFailure& failure, const std::string& host);
// The same for the window, UTF-8.
std::string FailureChinese(const ListFailure& failure, const std::string& host);

} // namespace shuhai
