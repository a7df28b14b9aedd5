// The polite batch of fetches: one dispatcher on the caller's thread, a small pool of
// workers that run the fetches.
#include "scan/fetch_scheduler.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <thread>

namespace shuhai {
namespace {

using TimePoint = BatchClock::TimePoint;

struct HostState {
    HostPace pace;
    std::deque<size_t> waiting; // batch indices, in the order they start
    int running = 0;
    std::optional<TimePoint> lastStart;
    TimePoint notBefore = TimePoint::min(); // set by a Retry-After
    std::chrono::seconds waitLeft; // what Retry-After pauses may still take in this batch
};

struct Ended {
    size_t index;
    FetchResult result;
    bool fetched = true; // false: failed without a fetch, the host having asked for too long a pause
};

bool AsksForPause(const FetchResult& result)
{
    return (result.httpStatus == 429 || result.httpStatus == 503) && result.retryAfterSeconds > 0;
}

// The answer of a host that asked for a pause the batch does not wait out.
void MarkAskedToWait(FetchResult& result)
{
    result.status = FetchStatus::Failed;
    result.failure.kind = FailureKind::AskedToWait;
    result.failure.value = result.retryAfterSeconds;
    result.error = EnglishText(result.failure);
}

// The dispatcher's state and the pool's queues, under one mutex.
class Run {
public:
    Run(const std::vector<BatchFetch>& batch, const CancelFlag* cancel, BatchClock& clock, const BatchOptions& options)
        : batch_(batch)
        , cancel_(cancel)
        , clock_(clock)
        , options_(options)
        , attempts_(batch.size(), 0)
    {
        for (size_t i = 0; i < batch.size(); ++i) {
            auto [it, added] = hosts_.try_emplace(batch[i].host);
            if (added) {
                it->second.pace = batch[i].pace;
                it->second.pace.maxPerHost = std::max(it->second.pace.maxPerHost, 1); // never none at all
                it->second.waitLeft = options.maxRetryWait;
                order_.push_back(&it->second);
            }
            it->second.waiting.push_back(i);
        }
        const size_t workers = std::min<size_t>(static_cast<size_t>(std::max(options.workers, 1)), batch.size());
        for (size_t i = 0; i < workers; ++i)
            pool_.emplace_back([this] { Work(); });
    }

    ~Run()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (auto& worker : pool_)
            worker.join();
    }

    BatchSummary Dispatch(const BatchFinished& onFinished)
    {
        BatchSummary summary;
        std::unique_lock lock(mutex_);
        for (;;) {
            while (!ended_.empty()) {
                Ended e = std::move(ended_.front());
                ended_.pop_front();
                if (!Settle(e) || e.result.status == FetchStatus::Cancelled)
                    continue;
                ++summary.finished;
                lock.unlock();
                onFinished(e.index, e.result, summary.finished);
                lock.lock();
            }
            const bool cancelled = Cancelled();
            if (running_ == 0 && (cancelled || AllStarted())) {
                summary.cancelled = cancelled;
                return summary;
            }
            const TimePoint next = cancelled ? TimePoint::max() : StartWhatMay();
            if (next == TimePoint::min())
                continue; // something started; look again
            if (ended_.empty())
                clock_.WaitUntil(lock, wake_, next, running_ > 0);
        }
    }

private:
    bool Cancelled() const { return cancel_ != nullptr && cancel_->load(); }

    bool AllStarted() const
    {
        return std::all_of(order_.begin(), order_.end(), [](const HostState* h) { return h->waiting.empty(); });
    }

    // Books an ended fetch; false when it waits for its retry instead. A host's pauses
    // take at most maxRetryWait over the whole batch: an answer that asks for more than
    // is left fails the host's lists not yet started at once, and once nothing is left,
    // every further pause answer fails its own list.
    bool Settle(Ended& e)
    {
        if (!e.fetched)
            return true;
        HostState& host = hosts_.at(batch_[e.index].host);
        --host.running;
        --running_;
        if (!AsksForPause(e.result) || Cancelled())
            return true;
        const std::chrono::seconds asked(e.result.retryAfterSeconds);
        const std::chrono::seconds pause = std::min(asked, host.waitLeft);
        if (asked > host.waitLeft)
            GiveUpWaiting(host, e.result);
        if (attempts_[e.index] > 1 || pause <= std::chrono::seconds(0)) {
            MarkAskedToWait(e.result);
            return true;
        }
        host.waitLeft -= pause;
        host.notBefore = std::max(host.notBefore, clock_.Now() + pause);
        host.waiting.push_front(e.index);
        return false;
    }

    // Every list of `host` not yet started ends, unfetched, with the host's answer.
    void GiveUpWaiting(HostState& host, const FetchResult& answer)
    {
        for (const size_t index : host.waiting) {
            Ended given { index, answer, false };
            given.result.body.clear();
            MarkAskedToWait(given.result);
            ended_.push_back(std::move(given));
        }
        host.waiting.clear();
    }

    // Starts every fetch whose host and the pool allow it now. Gives TimePoint::min()
    // when one started, else the earliest time one may start (max(): when a fetch ends).
    TimePoint StartWhatMay()
    {
        const TimePoint now = clock_.Now();
        TimePoint next = TimePoint::max();
        for (HostState* host : order_) {
            if (host->waiting.empty() || host->running >= host->pace.maxPerHost)
                continue;
            TimePoint at = host->notBefore;
            if (host->lastStart)
                at = std::max(at, *host->lastStart + host->pace.minInterval);
            if (at > now) {
                next = std::min(next, at);
                continue;
            }
            if (running_ >= pool_.size())
                return TimePoint::max(); // the pool is busy: wait for an end
            Start(*host, now);
            return TimePoint::min();
        }
        return next;
    }

    void Start(HostState& host, TimePoint now)
    {
        const size_t index = host.waiting.front();
        host.waiting.pop_front();
        ++host.running;
        ++running_;
        ++attempts_[index];
        host.lastStart = now;
        if (options_.onStart)
            options_.onStart(index);
        starts_.push_back(index);
        work_.notify_one();
    }

    // A fetch that throws has failed, with what it says.
    FetchResult FetchOne(size_t index) const
    {
        try {
            return batch_[index].fetch(cancel_);
        } catch (const std::exception& e) {
            FetchResult failed;
            failed.error = e.what();
            return failed;
        }
    }

    void Work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return stopping_ || !starts_.empty(); });
            if (stopping_)
                return;
            const size_t index = starts_.front();
            starts_.pop_front();
            lock.unlock();
            FetchResult result = FetchOne(index);
            lock.lock();
            ended_.push_back({ index, std::move(result) });
            wake_.notify_all();
        }
    }

    const std::vector<BatchFetch>& batch_;
    const CancelFlag* cancel_;
    BatchClock& clock_;
    const BatchOptions& options_;
    std::vector<int> attempts_;
    std::map<std::string, HostState> hosts_;
    std::vector<HostState*> order_; // hosts in the order of their first fetch
    size_t running_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_; // the dispatcher: a fetch ended
    std::condition_variable work_; // the pool: a fetch to start, or the end
    std::deque<size_t> starts_;
    std::deque<Ended> ended_;
    bool stopping_ = false;
    std::vector<std::thread> pool_;
};

} // namespace

HostPace PaceWithOverrides(HostPace own, const PaceOverrides& overrides)
{
    if (overrides.maxPerHost)
        own.maxPerHost = *overrides.maxPerHost;
    if (overrides.minIntervalMs)
        own.minInterval = std::chrono::milliseconds(*overrides.minIntervalMs);
    return own;
}

TimePoint SteadyBatchClock::Now()
{
    return std::chrono::steady_clock::now();
}

void SteadyBatchClock::WaitUntil(
    std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint deadline, bool /*fetchesRunning*/)
{
    wake.wait_until(lock, std::min(deadline, Now() + std::chrono::milliseconds(100)));
}

BatchSummary RunFetchBatch(const std::vector<BatchFetch>& batch, const BatchFinished& onFinished,
    const CancelFlag* cancel, BatchClock& clock, const BatchOptions& options)
{
    if (batch.empty())
        return {};
    Run run(batch, cancel, clock, options);
    return run.Dispatch(onFinished);
}

} // namespace shuhai
