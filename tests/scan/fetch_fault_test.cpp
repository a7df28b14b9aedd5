// Fetches that go wrong against real loopback servers: each ends, within its bound, as a
// failed fetch (the single entry "没有") or as the parse of what did arrive.
#include <chrono>

#include <gtest/gtest.h>

#include "scan/entry.h"
#include "scan/fetch.h"
#include "sites/refresh.h"
#include "sites/site_table.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using testing::G;
using testing::LoopbackHttpServer;
using testing::RawTcpServer;
using testing::TempDir;
using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

const BookList kNone { std::string(kNoneEntry) };

// Every host setting pointed at one loopback server.
HostTable HostsAt(const std::string& host)
{
    HostTable hosts = DefaultHosts();
    std::string lines;
    for (const auto& [name, value] : hosts.All())
        lines += name + "=" + host + "\n";
    hosts.Override(lines, "test");
    return hosts;
}

struct Outcome {
    ListResult list;
    Clock::duration elapsed;
};

// A refresh of list 0 of `siteKey` with every host at `host`, through FetchBookList.
Outcome Refresh(const std::string& host, HttpOptions options = {}, const std::string& siteKey = "xs520")
{
    const Site* site = FindSite(siteKey);
    const HostTable hosts = HostsAt(host);
    TempDir dataRoot;
    HttpClient client(options);
    options.useSystemProxy = true;
    HttpClient downloader(options);
    FetchEnv env { hosts, dataRoot.root(), client, downloader };
    const auto start = Clock::now();
    ListResult list = FetchBookList(*site, 0, env);
    return { std::move(list), Clock::now() - start };
}

// A 小说520 ranking page: the header row under "类别", then `rows` book rows, each with
// the fields of its number.
std::string Xs520Page(int rows)
{
    std::string page
        = G("<html><head><title>小说520 排行榜</title></head><body>\n"
            "<!-- ------------------------------------------------------------------- -->\n"
            "<table><tr><td>类别</td><td>书名</td><td>最新章节</td><td>作者</td><td>更新</td><td>状态</td></tr>\n");
    const std::string a = G("<tr><td><a href=\"/Book/List.aspx\">玄幻</a></td><td><a href=\"/Book/1.aspx\">"
                            "<font color=\"red\">书");
    const std::string b = G("</font></a></td><td><a href=\"/html/1/1.shtml\">第");
    const std::string c = G("章</a></td><td align=\"center\">作者</td><td align=\"center\">2009-05-01&nbsp;12:00</td>"
                            "<td align=\"center\">连载</td></tr>\n");
    page.reserve(static_cast<size_t>(rows) * (a.size() + b.size() + c.size() + 16) + 64);
    for (int i = 1; i <= rows; ++i) {
        const std::string n = std::to_string(i);
        page += a + n + b + n + c;
    }
    page += "</table></body></html>\n";
    return page;
}

// The entry of row `i` of Xs520Page, written out from the site's entry rule.
std::string Xs520Entry(int i)
{
    const std::string n = std::to_string(i);
    return G(
        "【玄幻】『书" + n + "』   作者:【作者】 最新章节：【第" + n + "章】更新日期：【2009-05-01】状态：【连载】");
}

TEST(FetchFault, ConnectionClosedInTheMiddleOfTheBody)
{
    const std::string page = Xs520Page(40);
    const std::string half = page.substr(0, page.size() / 2);
    struct Case {
        const char* name;
        std::string answer;
        bool fetchFails; // else the page ends at the close and its parse gives "没有"
    };
    const Case cases[] = {
        { "length promised", "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + half,
            true },
        { "chunk cut short",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                [&] {
                    char size[16];
                    std::snprintf(size, sizeof size, "%zx\r\n", page.size());
                    return std::string(size);
                }()
                + half,
            true },
        // Without a length the close is the end of the body: the page has no "</table>".
        { "no length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + half, false },
    };
    for (const Case& c : cases) {
        RawTcpServer server([&](int fd, const RawTcpServer&) {
            RawTcpServer::ReadRequest(fd);
            RawTcpServer::Send(fd, c.answer);
        });
        const Outcome r = Refresh(server.host());
        EXPECT_EQ(r.list.entries, kNone) << c.name;
        EXPECT_EQ(!r.list.fetchError.empty(), c.fetchFails) << c.name << ": " << r.list.fetchError;
        EXPECT_LT(r.elapsed, seconds(5)) << c.name;
    }
}

TEST(FetchFault, TwentyMegabytePageIsFetchedAndParsedWhole)
{
    const int rows = 85000;
    const std::string page = Xs520Page(rows);
    ASSERT_GT(page.size(), size_t { 20 } << 20);
    LoopbackHttpServer server;
    server.http.Get("/Book/ShowBookTop.aspx",
        [&](const httplib::Request&, httplib::Response& res) { res.set_content(page, "text/html"); });
    server.Start();

    const Outcome r = Refresh(server.host());
    ASSERT_TRUE(r.list.fetchError.empty()) << r.list.fetchError;
    ASSERT_EQ(r.list.entries.size(), static_cast<size_t>(rows));
    EXPECT_EQ(r.list.entries.front(), Xs520Entry(1));
    EXPECT_EQ(r.list.entries[41999], Xs520Entry(42000));
    EXPECT_EQ(r.list.entries.back(), Xs520Entry(rows));
    EXPECT_LT(r.elapsed, seconds(60));

    // Beyond the client's size limit the same page is a failed fetch, not a cut page.
    HttpOptions small;
    small.maxBodyBytes = size_t { 1 } << 20;
    const Outcome limited = Refresh(server.host(), small);
    EXPECT_EQ(limited.list.entries, kNone);
    EXPECT_NE(limited.list.fetchError.find("larger than"), std::string::npos) << limited.list.fetchError;
}

// A server that sends `head` at once and then `body` one byte every `gap`, over and
// over, until the client gives up.
RawTcpServer::Serve Drip(std::string head, std::string body, std::chrono::milliseconds gap)
{
    return [head = std::move(head), body = std::move(body), gap](int fd, const RawTcpServer& self) {
        RawTcpServer::ReadRequest(fd);
        RawTcpServer::Send(fd, head);
        for (size_t i = 0; !self.stopping(); i = (i + 1) % body.size()) {
            if (::send(fd, body.data() + i, 1, MSG_NOSIGNAL) != 1)
                return; // the client has closed the connection
            for (auto waited = std::chrono::milliseconds(0); waited < gap && !self.stopping();
                 waited += std::chrono::milliseconds(10))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
}

TEST(FetchFault, DripFedAnswerEndsWithinTheTotalBound)
{
    // One byte a second counts as progress for the stall bound, so only the total
    // bound ends it; one byte every three seconds is a stall.
    HttpOptions options;
    options.stallTimeoutSeconds = 2;
    options.totalTimeoutSeconds = 5;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        std::string head;
        std::string body;
        milliseconds gap;
    };
    const Case cases[] = {
        { "body a byte a second", head, Xs520Page(40), milliseconds(1000) },
        { "head a byte a second", "", head, milliseconds(1000) },
        { "body a byte every three seconds", head, Xs520Page(40), milliseconds(3000) },
    };
    for (const Case& c : cases) {
        RawTcpServer server(Drip(c.head, c.body, c.gap));
        const Outcome r = Refresh(server.host(), options);
        EXPECT_EQ(r.list.entries, kNone) << c.name;
        EXPECT_FALSE(r.list.fetchError.empty()) << c.name;
        EXPECT_LT(r.elapsed, seconds(options.totalTimeoutSeconds + 2)) << c.name;
    }
}

TEST(FetchFault, RedirectsThatGoNowhereFail)
{
    const int refused = testing::RefusedPort();
    LoopbackHttpServer server;
    int hops = 0;
    server.http.Get("/loop-a", [&](const httplib::Request&, httplib::Response& res) {
        ++hops;
        res.set_redirect("/loop-b");
    });
    server.http.Get("/loop-b", [&](const httplib::Request&, httplib::Response& res) {
        ++hops;
        res.set_redirect("/loop-a");
    });
    server.http.Get("/self", [&](const httplib::Request&, httplib::Response& res) {
        ++hops;
        res.set_redirect("/self");
    });
    server.http.Get("/refused", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://127.0.0.1:" + std::to_string(refused) + "/Book/ShowBookTop.aspx?id=1");
    });
    server.http.Get(
        "/file", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    // The list's own address leads to the case's first hop.
    std::string first;
    server.http.Get(
        "/Book/ShowBookTop.aspx", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(first); });
    server.Start();
    for (const char* path : { "/loop-a", "/self", "/refused", "/file" }) {
        first = path;
        hops = 0;
        const Outcome r = Refresh(server.host());
        EXPECT_EQ(r.list.entries, kNone) << path;
        EXPECT_FALSE(r.list.fetchError.empty()) << path;
        EXPECT_LE(hops, 10) << path; // the redirect limit
        EXPECT_LT(r.elapsed, seconds(5)) << path;
    }
}

TEST(FetchFault, AnswerWithoutBodyIsAnEmptyPage)
{
    struct Case {
        const char* name;
        std::string answer;
    };
    const Case cases[] = {
        { "length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n" },
        { "no content", "HTTP/1.1 204 No Content\r\n\r\n" },
        { "closed after the head", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" },
        { "empty chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" },
    };
    for (const Case& c : cases) {
        RawTcpServer server([&](int fd, const RawTcpServer&) {
            RawTcpServer::ReadRequest(fd);
            RawTcpServer::Send(fd, c.answer);
        });
        // 小说520 finds no anchor in an empty page.
        const Outcome r = Refresh(server.host());
        EXPECT_EQ(r.list.entries, kNone) << c.name;
        EXPECT_TRUE(r.list.fetchError.empty()) << c.name << ": " << r.list.fetchError;
        EXPECT_LT(r.elapsed, seconds(5)) << c.name;
    }
}

TEST(FetchFault, EveryParserTakesAnEmptyAnswerAlongItsRoute)
{
    LoopbackHttpServer server;
    server.http.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/html"); });
    server.Start();
    for (const Site& site : SiteTab()) {
        const Outcome r = Refresh(server.host(), {}, site.key);
        EXPECT_TRUE(r.list.fetchError.empty()) << site.key << ": " << r.list.fetchError;
        // The first list of every site checks for its anchor or first row and gives
        // "没有"; 世纪文学 leaves its list empty when there is no first row.
        const BookList want = site.key == "sjwx" ? BookList {} : kNone;
        EXPECT_EQ(r.list.entries, want) << site.key;
        EXPECT_LT(r.elapsed, seconds(5)) << site.key;
    }
}

} // namespace
} // namespace shuhai
