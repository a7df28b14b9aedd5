// The sample server over real HTTP: every list of every site refreshed and stored
// through it, pages that move between fetches, the forum page, and the clock file.
#include "demo/sample_server.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "scan/encoding.h"
#include "scan/fetch.h"
#include "scan/files.h"
#include "sites/list_request.h"
#include "sites/refresh.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/temp_dir.h"

namespace shuhai::demo {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

// Entries are GBK, so the brackets are converted before the search. The closing one is looked for
// after the opening one, so a pair in the wrong order is no title.
bool HasTitle(const std::string& entry)
{
    const size_t open = entry.find(Utf8ToGbk("『"));
    return open != std::string::npos && entry.find(Utf8ToGbk("』"), open) != std::string::npos;
}

// A header is a lone space or a line with the long arrow. Only the lists of xsyd may hold such
// entries.
bool IsSectionHeader(const std::string& entry)
{
    return entry == " " || entry.find("--------->") != std::string::npos;
}

// The members are declared in the order they need each other: the server takes the clock, and env
// is put together last from the server's hosts, the folder and both clients.
class SampleServerTest : public ::testing::Test {
protected:
    DemoClock clock;
    SampleServer server { BuiltIns().sites, BuiltIns().DefaultHosts(), clock };
    testing::TempDir dir;
    HttpClient client;
    HttpClient downloader { HttpOptions { .useSystemProxy = false } };
    FetchEnv env { server.Hosts(), dir.root(), client, downloader };
};

TEST_F(SampleServerTest, EveryListOfEverySiteRefreshesToTitledBooks)
{
    for (const Site& site : BuiltIns().sites) {
        for (int i = 0; i < static_cast<int>(site.lists.size()); ++i) {
            // The list goes the whole way here: fetched over HTTP, saved under the temporary
            // folder and loaded again, so the checks below see what was stored and not what was
            // fetched.
            const RankingList list(site, i, env.dataRoot);
            const ListResult result = list.Fetch(env);
            const std::string where = site.key + " " + std::to_string(i) + " " + site.address(i, env.hosts);
            // Stops before Save, so a failed fetch is reported as such and not as a bad stored
            // list.
            ASSERT_EQ(result.fetchError, "") << where;
            list.Save(result);
            // A list that cannot be loaded becomes an empty one, which the next line rejects.
            const BookList stored = list.Load().value_or(BookList {});
            ASSERT_FALSE(stored.empty()) << where;
            for (const std::string& entry : stored)
                ASSERT_TRUE(HasTitle(entry) || (site.key == "xsyd" && IsSectionHeader(entry)))
                    << where << ": " << GbkToUtf8(entry);
        }
    }
}

// The html example wants its Referer and packs its answer for a client that asks.
TEST(SampleServerExamples, TheHtmlExampleRefusesAStrangerAndPacksItsPage)
{
    const SiteRegistry demo = LoadSites({}, true);
    const Site& jinri = demo.sites[demo.sites.size() - 2];
    ASSERT_EQ(jinri.key, "jinri");
    HostSettings hosts = BuiltIns().HostDefaults();
    // The server is given the two examples along with the built-in sites, so their hosts are added
    // to the defaults.
    for (const Site& example : { demo.sites.end()[-2], demo.sites.end()[-1] })
        hosts.insert(hosts.end(), example.hosts.begin(), example.hosts.end());
    DemoClock clock;
    SampleServer server { demo.sites, HostTable(std::move(hosts)), clock };
    testing::TempDir dir;
    HttpClient client(HttpOptions { .useSystemProxy = false });
    // A bare address carries no Referer and is refused. The request made below for the same list
    // and page is accepted, so the difference lies in what MakeListRequest adds.
    EXPECT_EQ(client.Fetch(jinri.address(0, server.Hosts(), 2)).httpStatus, 403);
    const ListRequest second = MakeListRequest(jinri, 0, server.Hosts(), dir.root(), 2);
    ASSERT_TRUE(second.request.compressed);
    const FetchResult answer = client.Fetch(second.request);
    ASSERT_TRUE(answer.ok()) << answer.error;
    // Finding plain markup after asking for a packed answer shows that the client has unpacked the
    // body.
    EXPECT_NE(answer.body.find("<ol class=\"rank-list\">"), std::string::npos);
    // Number 11 shows that the second page goes on with the ranks.
    EXPECT_NE(answer.body.find("<span class=\"num\">11</span>"), std::string::npos);
}

TEST_F(SampleServerTest, EveryHostPointsAtTheServerAndPagesMoveBetweenFetches)
{
    for (const auto& [name, value] : server.Hosts().All())
        EXPECT_NE(value.find(".localhost:" + std::to_string(server.port())), std::string::npos) << name;
    const Site& site = BuiltInSite("xs520");
    // This fetch is only the starting point; the ten in the loop are each compared with the one
    // before.
    BookList earlier = FetchBookList(site, 0, env).entries;
    int changed = 0;
    for (int fetch = 0; fetch < 10; ++fetch) {
        BookList later = FetchBookList(site, 0, env).entries;
        // Adds 1 when the list differs. The comparison has to come before the move below, which
        // empties later.
        changed += later != earlier;
        earlier = std::move(later);
    }
    // Only half of the fetches must bring a change, as a fetch may leave the list as it was.
    EXPECT_GE(changed, 5);
}

TEST_F(SampleServerTest, ForumPageAndUnknownPages)
{
    const FetchResult forum = client.Fetch(HttpAddress(env.hosts, "HostForum", "/forum-3-1.html"));
    ASSERT_TRUE(forum.ok()) << forum.error;
    EXPECT_NE(forum.body.find("书友论坛"), std::string::npos);
    const FetchResult missing = client.Fetch(HttpAddress(env.hosts, "HostXs520", "/no/such/page"));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.httpStatus, 404);
}

TEST_F(SampleServerTest, KeepsServingWhileHundredsOfIdleConnectionsAreOpen)
{
    const std::string host = env.hosts.Get("HostForum");
    // The port follows the last colon: "forum.localhost:8080" gives 8080.
    const int port = std::stoi(host.substr(host.rfind(':') + 1));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<int> idle;
    // These connections never send a request. A server that tied up one of a fixed number of
    // threads for each would have none left for the forum page.
    for (int i = 0; i < 300; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << i;
        idle.push_back(fd);
    }
    const FetchResult forum = client.Fetch(HttpAddress(env.hosts, "HostForum", "/forum-3-1.html"));
    // Closed before the ASSERT below, which returns from the test on failure and would leave 300
    // descriptors open.
    for (const int fd : idle)
        ::close(fd);
    ASSERT_TRUE(forum.ok()) << forum.error;
    EXPECT_NE(forum.body.find("书友论坛"), std::string::npos);
}

TEST(DemoClock, TwoProgramsSharingTheFileCountEveryFetch)
{
    testing::TempDir dir;
    const std::string path = dir.root() + "clock.txt";
    constexpr int kTicks = 200;
    DemoClock first(path);
    DemoClock second(path);
    // Each thread appends to its own vector, so the test needs no lock; what is shared is the
    // clock file.
    std::vector<int64_t> ticks[2];
    std::thread other([&] {
        for (int i = 0; i < kTicks; ++i)
            ticks[1].push_back(second.Tick("xs520 0"));
    });
    for (int i = 0; i < kTicks; ++i)
        ticks[0].push_back(first.Tick("xs520 0"));
    // The other thread must be done before its vector is read.
    other.join();
    std::vector<int64_t> all = ticks[0];
    all.insert(all.end(), ticks[1].begin(), ticks[1].end());
    std::sort(all.begin(), all.end());
    // Sorted, the 400 ticks must be exactly 0 to 399. If both clocks had read the same count, a
    // number would appear twice and the sequence would break there.
    for (int64_t i = 0; i < 2 * kTicks; ++i)
        ASSERT_EQ(all[static_cast<size_t>(i)], i) << "a fetch was counted twice or not at all";
    // The file holds the next tick to give, so after 399 it reads 400.
    EXPECT_EQ(ReadWholeFile(path), std::to_string(2 * kTicks) + " xs520 0\n");
}

TEST(DemoClock, CountsGoOnFromTheFileAndABadFileStartsOver)
{
    testing::TempDir dir;
    const std::string path = DemoClockPath(DemoDataRoot(dir.root()));
    ASSERT_EQ(path, dir.root() + "demo/clock.txt");
    std::filesystem::create_directories(dir.path() / "demo");
    {
        // The inner block ends this clock before the next one opens the file, so the counts can
        // pass on only through the file. Each key is counted by itself: "xs520 3" starts at 0
        // after two ticks of "sjwx 0".
        DemoClock clock(path);
        EXPECT_EQ(clock.Tick("sjwx 0"), 0);
        EXPECT_EQ(clock.Tick("sjwx 0"), 1);
        EXPECT_EQ(clock.Tick("xs520 3"), 0);
    }
    DemoClock again(path);
    EXPECT_EQ(again.Tick("sjwx 0"), 2);
    EXPECT_EQ(again.Tick("xs520 3"), 1);
    WriteFileAtomic(path, "garbage\nmore\n");
    DemoClock fresh(path);
    // With the counts lost the key starts at 0 again, where an intact file would have given 3.
    EXPECT_EQ(fresh.Tick("sjwx 0"), 0);
}

} // namespace
} // namespace shuhai::demo
