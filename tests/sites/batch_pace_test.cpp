// A site file's own pace reaches the batch, and the hosts file's settings win over it.
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "sites/batch_refresh.h"
#include "sites/site_file.h"
#include "support/loopback_server.h"

namespace shuhai {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Three lists on one host, fetched one at a time, 300 ms apart.
constexpr std::string_view kPacedSite = R"([site]
key = "paced"
caption = "慢站"
host = "HostPaced"
default_host = "paced.invalid"
max_per_host = 1
min_interval_ms = 300

[lists]
names = ["一", "二", "三"]
path = "/{number}.html"

[page]
row = '<li>'
steps = [{ take = "title", from = '<li>', to = '</li>' }]
entry = "『{title}』"
)";

// The gaps between the starts of the batch's fetches, as the batch reports them.
std::vector<milliseconds> GapsOfABatch(const std::string& hostsFileLines)
{
    const SiteFileResult file = LoadSiteFile(kPacedSite, "paced.toml");
    EXPECT_TRUE(file.site) << file.errors.front();
    const Site& site = *file.site;

    testing::LoopbackHttpServer server;
    server.http.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content("<ul><li>A</li></ul>", "text/html");
    });
    server.Start();

    HostTable hosts(site.hosts);
    hosts.Override("HostPaced=" + server.host() + "\n" + hostsFileLines, "hosts.ini");
    HttpClient client;
    FetchEnv env { hosts, "", client, client };
    CancelFlag cancel { false };
    SteadyBatchClock clock;
    // Told on the batch's one scheduling thread, as each fetch starts.
    std::vector<steady_clock::time_point> starts;
    BatchCallbacks callbacks;
    callbacks.onStart = [&](const BatchList&) { starts.push_back(steady_clock::now()); };
    const BatchOutcome outcome = RunListBatch(ListsOf(site), env, callbacks, cancel, clock);
    EXPECT_EQ(outcome.done, 3u);

    std::vector<milliseconds> gaps;
    for (size_t i = 1; i < starts.size(); ++i)
        gaps.push_back(std::chrono::duration_cast<milliseconds>(starts[i] - starts[i - 1]));
    return gaps;
}

TEST(BatchPace, ASiteFileSetsItsOwnPaceAndTheHostsFileWins)
{
    // The site's 300 ms hold between any two starts, however fast the answers come. The starts
    // are timed where the batch makes them, not where the server sees the requests arrive, which a
    // first connection or a loaded machine can shift by more than the hold; the report reads the
    // clock a moment after the batch did, so a gap may come out a little short, never near the
    // zero of no hold.
    const std::vector<milliseconds> own = GapsOfABatch("");
    ASSERT_EQ(own.size(), 2u);
    for (const milliseconds gap : own)
        EXPECT_GE(gap, milliseconds(250)) << gap.count();

    // MinIntervalMs=0 and MaxPerHost=3 for every host: the three start together.
    const std::vector<milliseconds> overridden = GapsOfABatch("MinIntervalMs=0\nMaxPerHost=3\n");
    ASSERT_EQ(overridden.size(), 2u);
    EXPECT_LT(overridden[0] + overridden[1], milliseconds(450));
}

} // namespace
} // namespace shuhai
