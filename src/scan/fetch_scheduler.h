// A polite batch of fetches: per host a bounded number at a time and a least interval
// between their starts, different hosts side by side on a small pool of threads, one
// retry where the server asks for a pause (429 or 503 with Retry-After). The clock and
// the waiting are injected, so the rules are tested without waiting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "scan/fetch.h"
#include "scan/hosts.h"

namespace shuhai {

// How politely one host is fetched: a site's own, or these defaults.
struct HostPace {
    int maxPerHost = 2; // fetches at a time
    std::chrono::milliseconds minInterval { 500 }; // between the starts of two fetches
};

// `own` with the hosts file's settings applied; they count for every host.
HostPace PaceWithOverrides(HostPace own, const PaceOverrides& overrides);

// One list of a batch. Every fetch of one host should carry the same pace; the first
// one's counts.
struct BatchFetch {
    std::string host; // the politeness key: the site's host setting
    HostPace pace;
    // The fetch itself (a page fetch, or the page-file download); runs on a pool thread.
    std::function<FetchResult(const CancelFlag* cancel)> fetch;
};

class BatchClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~BatchClock() = default;
    virtual TimePoint Now() = 0;
    // Waits, with `lock` held on entry and on return, until `deadline` or until `wake`
    // is notified (TimePoint::max(): until notified); it may return early.
    // `fetchesRunning`: a fetch is under way, whose end will notify `wake` (a fake clock
    // lets fetches take no time and moves on only when none runs).
    virtual void WaitUntil(
        std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint deadline, bool fetchesRunning)
        = 0;
};

// The steady clock. A wait lasts at most 100 ms at a time, so that a cancel set from
// another thread is seen soon.
class SteadyBatchClock final : public BatchClock {
public:
    TimePoint Now() override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint deadline,
        bool fetchesRunning) override;
};

struct BatchOptions {
    int workers = 8; // fetches at a time over all hosts
    std::chrono::seconds maxRetryWait { 60 }; // the Retry-After pauses of one host, in all
    // Called on the thread of RunFetchBatch as a fetch of list `index` starts (a retry
    // too), for a progress line that names the list being fetched.
    std::function<void(size_t index)> onStart;
};

// Called on the thread of RunFetchBatch, one call at a time, for every list whose fetch
// ended (well or not, not cancelled) or that failed unfetched: `index` is its place in
// the batch, `finished` the number of lists ended so far, this one included.
using BatchFinished = std::function<void(size_t index, FetchResult& result, size_t finished)>;

struct BatchSummary {
    size_t finished = 0;
    bool cancelled = false;
};

// Runs the batch. Per host the fetches start in batch order, no more than the pace's
// number at a time and no two starts closer than its interval; an answer 429 or 503
// with Retry-After holds back that host as long as it asks and that list is fetched
// once more; no other answer is retried. The pauses of one host take at most
// maxRetryWait in all: an answer asking for longer than is left is waited for what is
// left, and the host's lists not yet started end at once as failed with
// FailureKind::AskedToWait; a pause answer with nothing left, or to a retry, ends its
// list so too. A set `cancel` stops the fetches under way and starts no more; what
// ended before keeps its call.
BatchSummary RunFetchBatch(const std::vector<BatchFetch>& batch, const BatchFinished& onFinished,
    const CancelFlag* cancel, BatchClock& clock, const BatchOptions& options = {});

} // namespace shuhai
