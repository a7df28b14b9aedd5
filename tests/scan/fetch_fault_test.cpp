// Fetches that go wrong against real loopback servers: each ends, within its bound, as a
// failed fetch (the single entry "没有") or as the parse of what did arrive.
#include <chrono>

#include <gtest/gtest.h>

#include "scan/entry.h"
#include "scan/fetch.h"
#include "scan/list_failure.h"
#include "sites/refresh.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"
#include "support/gbk.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace shuhai {
namespace {

using shuhai::testing::BuiltIns;
using shuhai::testing::BuiltInSite;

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
    HostTable hosts = BuiltIns().DefaultHosts();
    std::string lines;
    for (const auto& [name, value] : hosts.All())
        lines += name + "=" + host + "\n";
    hosts.Override(lines, "test");
    return hosts;
}

// The command line's text of a failure of `kind` at `host`.
std::string Text(FailureKind kind, const std::string& host, long value = 0)
{
    ListFailure failure;
    failure.kind = kind;
    failure.host = host;
    failure.value = value;
    return EnglishText(failure);
}

struct Outcome {
    ListResult list;
    Clock::duration elapsed;
};

// A refresh of list 0 of `siteKey` with every host at `host`, through FetchBookList.
Outcome Refresh(const std::string& host, HttpOptions options = {}, const std::string& siteKey = "xs520")
{
    const Site* site = BuiltIns().Find(siteKey);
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
    EXPECT_EQ(limited.list.fetchError, Text(FailureKind::TooLarge, server.host(), 1));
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
    // Two bytes a second count as progress for the stall bound (a byte a second), so
    // only the total bound ends it; one byte every five seconds is a stall. The gaps
    // keep clear of the bounds so that a loaded machine gives the same verdicts.
    HttpOptions options;
    options.stallTimeoutSeconds = 3;
    options.totalTimeoutSeconds = 6;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        std::string head;
        std::string body;
        milliseconds gap;
        FailureKind kind;
        long bound;
    };
    const Case cases[] = {
        { "body two bytes a second", head, Xs520Page(40), milliseconds(500), FailureKind::TotalTimeout, 6 },
        // Only body bytes count as progress: a head that trickles in is a stall.
        { "head two bytes a second", "", head, milliseconds(500), FailureKind::StallTimeout, 3 },
        { "body a byte every five seconds", head, Xs520Page(40), milliseconds(5000), FailureKind::StallTimeout, 3 },
    };
    for (const Case& c : cases) {
        RawTcpServer server(Drip(c.head, c.body, c.gap));
        const Outcome r = Refresh(server.host(), options);
        EXPECT_EQ(r.list.entries, kNone) << c.name;
        EXPECT_EQ(r.list.fetchError, Text(c.kind, server.host(), c.bound)) << c.name;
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
    const std::pair<const char*, FailureKind> cases[] = {
        { "/loop-a", FailureKind::TooManyRedirects },
        { "/self", FailureKind::TooManyRedirects },
        { "/refused", FailureKind::ConnectionRefused },
        { "/file", FailureKind::Other },
    };
    for (const auto& [path, kind] : cases) {
        first = path;
        hops = 0;
        const Outcome r = Refresh(server.host());
        EXPECT_EQ(r.list.entries, kNone) << path;
        // The failure names the list's own host, where the redirects began.
        if (kind == FailureKind::Other)
            EXPECT_EQ(r.list.fetchError.rfind(server.host() + ": ", 0), 0u) << r.list.fetchError;
        else
            EXPECT_EQ(r.list.fetchError, Text(kind, server.host())) << path;
        EXPECT_LE(hops, 10) << path; // the redirect limit
        EXPECT_LT(r.elapsed, seconds(5)) << path;
    }
}

// A loopback listener that accepts nothing and whose queue is full, so that a further
// connection attempt is never answered.
class UnansweredListener {
public:
    UnansweredListener()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 0);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        for (int& fd : fillers_) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~UnansweredListener()
    {
        for (const int fd : fillers_)
            ::close(fd);
        ::close(listener_);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int listener_ = -1;
    int port_ = 0;
    int fillers_[4] = {};
};

TEST(FetchFault, FailureKeepsItsKindAndHost)
{
    LoopbackHttpServer server;
    server.http.Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.http.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
        res.status = 503;
        res.set_header("Retry-After", "7");
    });
    server.Start();
    const UnansweredListener unanswered;
    // A label longer than 63 bytes is no DNS name: the resolver rejects it without
    // asking any server.
    const std::string badName = std::string(70, 'a') + ".invalid";
    const std::string refused = "127.0.0.1:" + std::to_string(testing::RefusedPort());
    HttpOptions options;
    options.connectTimeoutSeconds = 1;
    HttpClient client(options);
    struct Case {
        std::string host;
        std::string path;
        FailureKind kind;
        long value;
    };
    const Case cases[] = {
        { badName, "/", FailureKind::HostNotFound, 0 },
        { refused, "/", FailureKind::ConnectionRefused, 0 },
        { unanswered.host(), "/", FailureKind::ConnectTimeout, 1 },
        { server.host(), "/gone", FailureKind::HttpStatus, 404 },
        { server.host(), "/busy", FailureKind::HttpStatus, 503 },
    };
    for (const Case& c : cases) {
        const auto start = Clock::now();
        const FetchResult r = client.Fetch("http://" + c.host + c.path);
        EXPECT_EQ(r.status, FetchStatus::Failed) << c.host << c.path;
        EXPECT_EQ(r.failure.kind, c.kind) << c.host << c.path << ": " << r.error;
        EXPECT_EQ(r.failure.value, c.value) << c.host << c.path;
        EXPECT_EQ(r.failure.host, c.host);
        EXPECT_EQ(r.error, EnglishText(r.failure));
        EXPECT_LT(Clock::now() - start, seconds(3)) << c.host << c.path;
    }
    EXPECT_EQ(client.Fetch(server.Url("/busy")).retryAfterSeconds, 7);
    EXPECT_EQ(client.Fetch(server.Url("/gone")).retryAfterSeconds, 0);
}

// Answers libcurl refuses in words of its own ("Out of memory" for a long header) are
// told in the program's words.
TEST(FetchFault, AnAnswerThatIsNoHttpIsToldInPlainWords)
{
    struct Case {
        const char* name;
        std::string answer;
        std::string error;
    };
    const Case cases[] = {
        { "200 KB header", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(200000, 'a') + "\r\n\r\nbody",
            "the server's answer has a header line too long to read" },
        { "garbage status line", "GARBAGE 12 nonsense\r\n\r\nbody", "the server's answer is not HTTP" },
    };
    HttpClient client;
    for (const Case& c : cases) {
        RawTcpServer server([&](int fd, const RawTcpServer&) {
            RawTcpServer::ReadRequest(fd);
            RawTcpServer::Send(fd, c.answer);
        });
        const FetchResult r = client.Fetch(server.Url("/"));
        EXPECT_EQ(r.status, FetchStatus::Failed) << c.name;
        EXPECT_EQ(r.failure.kind, FailureKind::Other) << c.name;
        EXPECT_EQ(r.error, server.host() + ": " + c.error) << c.name;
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
    for (const Site& site : BuiltIns().sites) {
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
