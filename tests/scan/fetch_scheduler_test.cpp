// The polite batch: per-host limits and intervals on a fake clock, hosts side by side,
// Retry-After, cancelling, the hosts file's pace, and one real retry on loopback.
#include <atomic>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "scan/fetch_scheduler.h"
#include "support/loopback_server.h"

namespace shuhai {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::LoopbackHttpServer;

// Fake time in which fetches take no time: while one runs, a wait is a real wait for
// its end; else a wait for a deadline moves the clock there at once.
class FakeClock final : public BatchClock {
public:
    TimePoint Now() override { return TimePoint(milliseconds(ms_.load())); }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, TimePoint deadline,
        bool fetchesRunning) override
    {
        if (fetchesRunning || deadline == TimePoint::max()) {
            wake.wait(lock);
            return;
        }
        const long long to = std::chrono::duration_cast<milliseconds>(deadline.time_since_epoch()).count();
        long long now = ms_.load();
        while (now < to && !ms_.compare_exchange_weak(now, to)) { }
    }
    long long ms() const { return ms_.load(); }

private:
    std::atomic<long long> ms_ { 0 };
};

FetchResult Answer(long status, long retryAfter = 0)
{
    FetchResult r;
    r.status = status < 400 ? FetchStatus::Ok : FetchStatus::Failed;
    r.httpStatus = status;
    r.retryAfterSeconds = retryAfter;
    r.body = std::to_string(status);
    return r;
}

// A fake fetcher for a batch: each call holds for a real moment so that fetches
// overlap, counts how many run at once, and gives its list's next scripted answer (200
// when the script has run out). The starts are recorded through Recording().
class FakeSite {
public:
    explicit FakeSite(FakeClock& clock)
        : clock_(clock)
    {
    }

    struct Call {
        size_t index;
        long long startMs;
    };

    void Add(
        std::vector<BatchFetch>& batch, const std::string& host, HostPace pace, std::vector<FetchResult> script = {})
    {
        const size_t index = batch.size();
        scripts_[index] = std::move(script);
        hosts_.push_back(host);
        batch.push_back({ host, pace, [this, index, host](const CancelFlag*) { return Fetch(index, host); } });
    }

    // Options whose onStart records every start at the fake time the scheduler chose it.
    BatchOptions Recording(BatchOptions options = {})
    {
        options.onStart = [this](size_t index) {
            std::lock_guard lock(mutex_);
            calls_[hosts_[index]].push_back({ index, clock_.ms() });
        };
        return options;
    }

    std::vector<Call> CallsOf(const std::string& host)
    {
        std::lock_guard lock(mutex_);
        return calls_[host];
    }
    int MostAtOnce(const std::string& host)
    {
        std::lock_guard lock(mutex_);
        return mostAtOnce_[host];
    }
    int MostAtOnceOverall() const { return mostOverall_.load(); }

    milliseconds hold { 40 };
    std::function<void(size_t index)> onCall; // runs inside the fetch, before the hold

private:
    FetchResult Fetch(size_t index, const std::string& host)
    {
        FetchResult answer = Answer(200);
        {
            std::lock_guard lock(mutex_);
            mostAtOnce_[host] = std::max(mostAtOnce_[host], ++atOnce_[host]);
            if (auto& script = scripts_[index]; !script.empty()) {
                answer = script.front();
                script.erase(script.begin());
            }
        }
        const int overall = ++atOnceOverall_;
        for (int seen = mostOverall_.load(); overall > seen && !mostOverall_.compare_exchange_weak(seen, overall);) { }
        if (onCall)
            onCall(index);
        std::this_thread::sleep_for(hold);
        --atOnceOverall_;
        std::lock_guard lock(mutex_);
        --atOnce_[host];
        return answer;
    }

    FakeClock& clock_;
    std::mutex mutex_;
    std::map<size_t, std::vector<FetchResult>> scripts_;
    std::vector<std::string> hosts_; // of every list
    std::map<std::string, std::vector<Call>> calls_; // the starts of every host
    std::map<std::string, int> atOnce_;
    std::map<std::string, int> mostAtOnce_;
    std::atomic<int> atOnceOverall_ { 0 };
    std::atomic<int> mostOverall_ { 0 };
};

std::vector<long long> Starts(const std::vector<FakeSite::Call>& calls)
{
    std::vector<long long> starts;
    for (const auto& c : calls)
        starts.push_back(c.startMs);
    return starts;
}

std::vector<size_t> Indices(const std::vector<FakeSite::Call>& calls)
{
    std::vector<size_t> indices;
    for (const auto& c : calls)
        indices.push_back(c.index);
    return indices;
}

TEST(FetchScheduler, EachHostKeepsItsLimitAndIntervalWhileHostsRunSideBySide)
{
    FakeClock clock;
    FakeSite site(clock);
    std::vector<BatchFetch> batch;
    for (int i = 0; i < 5; ++i)
        site.Add(batch, "a.example", {});
    const HostPace slowB { .maxPerHost = 1, .minInterval = milliseconds(1200) };
    for (int i = 0; i < 3; ++i)
        site.Add(batch, "b.example", slowB);
    const HostPace burstC { .maxPerHost = 2, .minInterval = milliseconds(0) };
    for (int i = 0; i < 4; ++i)
        site.Add(batch, "c.example", burstC);
    const HostPace singleD { .maxPerHost = 1, .minInterval = milliseconds(0) };
    for (int i = 0; i < 3; ++i)
        site.Add(batch, "d.example", singleD);

    std::vector<size_t> progress;
    std::vector<size_t> finishedLists;
    const auto caller = std::this_thread::get_id();
    const BatchSummary summary = RunFetchBatch(
        batch,
        [&](size_t index, FetchResult& result, size_t finished) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_TRUE(result.ok());
            finishedLists.push_back(index);
            progress.push_back(finished);
        },
        nullptr, clock, site.Recording());

    EXPECT_EQ(summary.finished, batch.size());
    EXPECT_FALSE(summary.cancelled);
    EXPECT_EQ(progress, (std::vector<size_t> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }));
    std::sort(finishedLists.begin(), finishedLists.end());
    EXPECT_EQ(finishedLists.size(), batch.size());
    EXPECT_EQ(std::unique(finishedLists.begin(), finishedLists.end()), finishedLists.end());

    // Every host starts at once and then at its own interval, its lists in batch order:
    // the floor of a host is (lists - 1) x interval, and no host waits for another.
    EXPECT_EQ(Starts(site.CallsOf("a.example")), (std::vector<long long> { 0, 500, 1000, 1500, 2000 }));
    EXPECT_EQ(Indices(site.CallsOf("a.example")), (std::vector<size_t> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ(Starts(site.CallsOf("b.example")), (std::vector<long long> { 0, 1200, 2400 }));
    EXPECT_EQ(Starts(site.CallsOf("c.example")), (std::vector<long long> { 0, 0, 0, 0 }));
    EXPECT_EQ(Starts(site.CallsOf("d.example")), (std::vector<long long> { 0, 0, 0 }));
    EXPECT_EQ(clock.ms(), 2400);
    // The fetches hold for a real moment: without an interval a host gets as many at
    // once as its limit and no more, while the other hosts run beside it.
    EXPECT_EQ(site.MostAtOnce("c.example"), 2);
    EXPECT_EQ(site.MostAtOnce("d.example"), 1);
    EXPECT_GE(site.MostAtOnceOverall(), 3);
}

TEST(FetchScheduler, PoolBoundsTheFetchesOfAllHosts)
{
    FakeClock clock;
    FakeSite site(clock);
    std::vector<BatchFetch> batch;
    for (const char* host : { "a.example", "b.example", "c.example", "d.example" })
        site.Add(batch, host, {});
    BatchOptions options;
    options.workers = 2;
    EXPECT_EQ(RunFetchBatch(
                  batch, [](size_t, FetchResult&, size_t) {}, nullptr, clock, site.Recording(options))
                  .finished,
        4u);
    EXPECT_EQ(site.MostAtOnceOverall(), 2);
}

TEST(FetchScheduler, RetryAfterPausesTheHostAndRetriesOnce)
{
    struct Case {
        const char* name;
        std::vector<FetchResult> script; // the first list's answers
        std::vector<long long> starts; // of the host: the first list's, then the second list's
        long finalStatus; // what the first list ends with
        long secondStatus = 200; // and the second
    };
    const Case cases[] = {
        { "503 with Retry-After", { Answer(503, 3) }, { 0, 3000, 3500 }, 200 },
        { "429 with Retry-After", { Answer(429, 2) }, { 0, 2000, 2500 }, 200 },
        // The host asks for longer than the batch waits: its other list is not fetched.
        { "the pause is bounded", { Answer(429, 3600) }, { 0, 60000 }, 200, 429 },
        { "only once", { Answer(503, 1), Answer(503, 1) }, { 0, 1000, 1500 }, 503 },
        { "429 without Retry-After", { Answer(429) }, { 0, 500 }, 429 },
        { "500 with Retry-After", { Answer(500, 3) }, { 0, 500 }, 500 },
        { "404", { Answer(404) }, { 0, 500 }, 404 },
    };
    for (const Case& c : cases) {
        FakeClock clock;
        FakeSite site(clock);
        site.hold = milliseconds(0);
        std::vector<BatchFetch> batch;
        site.Add(batch, "a.example", { .maxPerHost = 1 }, c.script);
        site.Add(batch, "a.example", { .maxPerHost = 1 });
        std::map<size_t, long> ended;
        RunFetchBatch(
            batch, [&](size_t index, FetchResult& r, size_t) { ended[index] = r.httpStatus; }, nullptr, clock,
            site.Recording());
        EXPECT_EQ(Starts(site.CallsOf("a.example")), c.starts) << c.name;
        EXPECT_EQ(ended, (std::map<size_t, long> { { 0, c.finalStatus }, { 1, c.secondStatus } })) << c.name;
    }
}

TEST(FetchScheduler, PausesOfOneHostShareOneBoundPerBatch)
{
    // Three lists each asked to wait 25 s: the first two wait, the third gets the 10 s
    // that are left; each is fetched once more.
    FakeClock clock;
    FakeSite site(clock);
    site.hold = milliseconds(0);
    std::vector<BatchFetch> batch;
    for (int i = 0; i < 3; ++i)
        site.Add(batch, "a.example", { .maxPerHost = 1, .minInterval = milliseconds(0) }, { Answer(503, 25) });
    std::vector<FailureKind> kinds;
    RunFetchBatch(
        batch, [&](size_t, FetchResult& r, size_t) { kinds.push_back(r.failure.kind); }, nullptr, clock,
        site.Recording());
    EXPECT_EQ(Starts(site.CallsOf("a.example")), (std::vector<long long> { 0, 25000, 25000, 50000, 50000, 60000 }));
    EXPECT_EQ(kinds, std::vector<FailureKind>(3, FailureKind::None));

    // With the bound spent, a pause answer fails its list at once.
    FakeClock spent;
    FakeSite again(spent);
    again.hold = milliseconds(0);
    std::vector<BatchFetch> two;
    again.Add(two, "a.example", { .maxPerHost = 1, .minInterval = milliseconds(0) }, { Answer(429, 60) });
    again.Add(two, "a.example", { .maxPerHost = 1, .minInterval = milliseconds(0) }, { Answer(429, 5) });
    std::map<size_t, ListFailure> failures;
    RunFetchBatch(
        two, [&](size_t index, FetchResult& r, size_t) { failures[index] = r.Why(); }, nullptr, spent,
        again.Recording());
    EXPECT_EQ(Starts(again.CallsOf("a.example")), (std::vector<long long> { 0, 60000, 60000 }));
    EXPECT_FALSE(failures[0].failed());
    EXPECT_EQ(failures[1].kind, FailureKind::AskedToWait);
    EXPECT_EQ(failures[1].value, 5);
}

// A host on loopback that answers every list with 429 and a Retry-After far ahead
// is waited for once; its other lists fail at once, and a second host goes on.
TEST(FetchScheduler, AHostAskingForAnEndlessPauseIsWaitedForOnce)
{
    for (const char* retryAfter : { "999999", "Fri, 31 Dec 2100 23:59:59 GMT" }) {
        SCOPED_TRACE(retryAfter);
        LoopbackHttpServer server;
        std::atomic<int> busyRequests { 0 };
        server.http.Get("/busy", [&](const httplib::Request&, httplib::Response& res) {
            ++busyRequests;
            res.status = 429;
            res.set_header("Retry-After", retryAfter);
        });
        server.http.Get(
            "/calm", [](const httplib::Request&, httplib::Response& res) { res.set_content("the list", "text/html"); });
        server.Start();
        HttpClient client;
        std::vector<BatchFetch> batch;
        const auto add = [&](const std::string& host, const std::string& path) {
            batch.push_back({ host, {}, [&client, &server, path](const CancelFlag* cancel) {
                                 return client.Fetch(server.Url(path), cancel);
                             } });
        };
        for (int i = 0; i < 12; ++i)
            add("busy.example", "/busy");
        for (int i = 0; i < 2; ++i)
            add("calm.example", "/calm");
        FakeClock clock;
        std::map<size_t, ListFailure> failures;
        const BatchSummary summary = RunFetchBatch(
            batch, [&](size_t index, FetchResult& r, size_t) { failures[index] = r.Why(); }, nullptr, clock);

        EXPECT_EQ(summary.finished, batch.size());
        EXPECT_EQ(busyRequests.load(), 2); // the first list, and once more after the pause
        EXPECT_EQ(clock.ms(), 60000);
        for (size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(failures[i].kind, FailureKind::AskedToWait) << i;
            EXPECT_GT(failures[i].value, 900000) << i;
            EXPECT_EQ(EnglishText(failures[i]).rfind(server.host() + ": the server asked to wait ", 0), 0u)
                << EnglishText(failures[i]);
        }
        EXPECT_FALSE(failures[12].failed());
        EXPECT_FALSE(failures[13].failed());
    }
}

TEST(FetchScheduler, CancelStopsTheRestAndKeepsWhatIsDone)
{
    FakeClock clock;
    FakeSite site(clock);
    site.hold = milliseconds(0);
    CancelFlag cancel { false };
    std::vector<BatchFetch> batch;
    for (int i = 0; i < 6; ++i)
        site.Add(batch, "a.example", { .maxPerHost = 1 });
    // The third fetch is under way when the reader cancels; it ends as cancelled.
    batch[2].fetch = [&](const CancelFlag*) {
        cancel = true;
        FetchResult r;
        r.status = FetchStatus::Cancelled;
        return r;
    };
    std::vector<size_t> finished;
    const BatchSummary summary = RunFetchBatch(
        batch, [&](size_t index, FetchResult&, size_t) { finished.push_back(index); }, &cancel, clock,
        site.Recording());
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(summary.finished, 2u);
    EXPECT_EQ(finished, (std::vector<size_t> { 0, 1 }));
    EXPECT_EQ(Indices(site.CallsOf("a.example")), (std::vector<size_t> { 0, 1, 2 }));

    // On the real clock a cancel ends a long Retry-After pause at once.
    CancelFlag later { false };
    std::vector<BatchFetch> paused { { "a.example", {}, [](const CancelFlag*) { return Answer(503, 60); } } };
    std::thread canceller([&] {
        std::this_thread::sleep_for(milliseconds(100));
        later = true;
    });
    SteadyBatchClock steady;
    const auto start = std::chrono::steady_clock::now();
    const BatchSummary stopped = RunFetchBatch(
        paused, [](size_t, FetchResult&, size_t) {}, &later, steady);
    canceller.join();
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.finished, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(2));
}

TEST(FetchScheduler, HostsFileSetsThePaceOfEveryHost)
{
    HostTable hosts(ProgramHosts());
    const HostPace own { .maxPerHost = 3, .minInterval = milliseconds(800) };
    EXPECT_EQ(PaceWithOverrides(own, hosts.Pace()).maxPerHost, 3);
    hosts.Override("MinIntervalMs = 250\n", "hosts.ini");
    EXPECT_EQ(PaceWithOverrides(own, hosts.Pace()).maxPerHost, 3);
    EXPECT_EQ(PaceWithOverrides(own, hosts.Pace()).minInterval, milliseconds(250));
    hosts.Override("MaxPerHost=1  # one at a time\nMinIntervalMs=0\n", "hosts.ini");
    EXPECT_EQ(PaceWithOverrides(own, hosts.Pace()).maxPerHost, 1);
    EXPECT_EQ(PaceWithOverrides(own, hosts.Pace()).minInterval, milliseconds(0));

    for (const char* bad : { "MaxPerHost=0", "MaxPerHost=17", "MaxPerHost=", "MaxPerHost=2x", "MinIntervalMs=-1",
             "MinIntervalMs=600001", "MinIntervalMs=1e3", "MinIntervalMs=99999999999" }) {
        HostTable fresh(ProgramHosts());
        try {
            fresh.Override(std::string("# pace\n") + bad + "\n", "hosts.ini");
            ADD_FAILURE() << bad << " was taken";
        } catch (const HostsError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("hosts.ini:2: ", 0), 0u) << e.what();
        }
    }
}

TEST(FetchScheduler, RetriesARealAnswer503AfterItsRetryAfter)
{
    LoopbackHttpServer server;
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    server.http.Get("/list", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex);
        arrivals.push_back(std::chrono::steady_clock::now());
        if (arrivals.size() == 1) {
            res.status = 503;
            res.set_header("Retry-After", "1");
        } else {
            res.set_content("the list", "text/html");
        }
    });
    server.Start();
    HttpClient client;
    const std::vector<BatchFetch> batch {
        { server.host(), {}, [&](const CancelFlag* cancel) { return client.Fetch(server.Url("/list"), cancel); } },
    };
    SteadyBatchClock clock;
    std::string body;
    const BatchSummary summary = RunFetchBatch(
        batch, [&](size_t, FetchResult& r, size_t) { body = r.ok() ? r.body : r.error; }, nullptr, clock);
    EXPECT_EQ(summary.finished, 1u);
    EXPECT_EQ(body, "the list");
    std::lock_guard lock(mutex);
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_GE(arrivals[1] - arrivals[0], milliseconds(1000));
    EXPECT_LT(arrivals[1] - arrivals[0], milliseconds(2500));
}

} // namespace
} // namespace shuhai
