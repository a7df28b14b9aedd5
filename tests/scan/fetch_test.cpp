// The page fetch against real servers on 127.0.0.1.
#include <chrono>

#include <gtest/gtest.h>

#include "scan/fetch.h"
#include "support/loopback_server.h"

namespace shuhai {
namespace {

using testing::LoopbackHttpServer;
using testing::RawTcpServer;

// The handler records the request headers and answers with a known body, so one fetch checks both
// directions: what the client sends and what it hands back.
TEST(HttpClient, GivesTheBodyBytesUnchangedWithTheFixedHeaders)
{
    LoopbackHttpServer server;
    // Each byte value from 0 to 255 occurs once. The first is NUL, so a copy through a C string
    // would come back empty, and a line-end or charset conversion would change the bytes after it.
    std::string body(256, '\0');
    for (int i = 0; i < 256; ++i)
        body[i] = static_cast<char>(i);
    httplib::Headers seen;
    server.http.Get("/page", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req.headers;
        res.set_content(body, "text/html; charset=gbk");
    });
    server.Start();

    HttpClient client;
    const FetchResult result = client.Fetch(server.Url("/page"));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.body, body);
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(result.contentType, "text/html; charset=gbk"); // what an "auto" site reads the encoding from

    // The four skipped names are put in by the server library about the connection; the client
    // does not send them. Copying the rest into a plain multimap keeps repeated headers and makes
    // the comparison heed the case of names.
    std::multimap<std::string, std::string> headers;
    for (const auto& [name, value] : seen)
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            headers.emplace(name, value);
    // The whole set is compared, so an additional header fails the test just as a missing or
    // altered one does.
    const std::multimap<std::string, std::string> want = {
        { "Accept", "text/html, */*" },
        { "Host", server.host() },
        { "User-Agent", "Mozilla/3.0 (compatible; Indy Library)" },
    };
    EXPECT_EQ(headers, want);
}

// Both handlers send a body with their error status, yet the result's body must be empty, so an
// error page cannot pass for a fetched page.
TEST(HttpClient, ErrorStatusesAreFailures)
{
    LoopbackHttpServer server;
    server.http.Get("/404", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/html");
    });
    server.http.Get("/500", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("broken", "text/html");
    });
    server.Start();
    HttpClient client;
    for (const char* path : { "/404", "/500" }) {
        const FetchResult result = client.Fetch(server.Url(path));
        EXPECT_EQ(result.status, FetchStatus::Failed) << path;
        EXPECT_TRUE(result.body.empty());
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(HttpClient, FollowsRedirects)
{
    LoopbackHttpServer server;
    server.http.Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
    server.http.Get(
        "/new", [](const httplib::Request&, httplib::Response& res) { res.set_content("moved", "text/html"); });
    server.Start();
    HttpClient client;
    const FetchResult result = client.Fetch(server.Url("/old"));
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.body, "moved");
}

// Each request to /check overwrites cookieSeen, with an empty string when there is no Cookie
// header. The last check therefore shows that the second client's request arrived without one, as
// the variable still held "session=abc" before it.
TEST(HttpClient, SendsCookiesBackToTheSiteThatSetThemForTheRunOnly)
{
    LoopbackHttpServer server;
    std::string cookieSeen;
    server.http.Get("/set", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "session=abc; Path=/");
        res.set_content("set", "text/html");
    });
    server.http.Get("/check", [&](const httplib::Request& req, httplib::Response& res) {
        cookieSeen = req.get_header_value("Cookie");
        res.set_content("ok", "text/html");
    });
    server.Start();

    HttpClient client;
    ASSERT_TRUE(client.Fetch(server.Url("/set")).ok());
    ASSERT_TRUE(client.Fetch(server.Url("/check")).ok());
    EXPECT_EQ(cookieSeen, "session=abc");

    HttpClient nextRun; // a new client is a new run: no cookies
    ASSERT_TRUE(nextRun.Fetch(server.Url("/check")).ok());
    EXPECT_EQ(cookieSeen, "");
}

TEST(HttpClient, RefusedConnectionIsAFailure)
{
    HttpClient client;
    const FetchResult result = client.Fetch("http://127.0.0.1:" + std::to_string(testing::RefusedPort()) + "/");
    EXPECT_EQ(result.status, FetchStatus::Failed);
    EXPECT_FALSE(result.error.empty());
}

// The connection is accepted, so a limit on connecting alone would not end this fetch. The stall
// limit is 1 s; the 5 s bound leaves room for a slow machine.
TEST(HttpClient, StalledServerFailsWithinTheStallBound)
{
    // Accepts, reads the request, then sends nothing until the test ends.
    RawTcpServer server([](int fd, const RawTcpServer& self) {
        RawTcpServer::ReadRequest(fd);
        while (!self.stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    HttpOptions options;
    options.stallTimeoutSeconds = 1;
    HttpClient client(options);
    const auto start = std::chrono::steady_clock::now();
    const FetchResult result = client.Fetch(server.Url("/"));
    // Taken before the server is stopped, so that its shutdown does not count towards the bound.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.status, FetchStatus::Failed);
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    server.Stop();
}

TEST(HttpClient, CancelStopsAFetchUnderWay)
{
    RawTcpServer server([](int fd, const RawTcpServer& self) {
        RawTcpServer::ReadRequest(fd);
        while (!self.stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    HttpClient client;
    CancelFlag cancel { false };
    // Fetch blocks this thread, so another one raises the flag, 200 ms in, to let the request get
    // under way first.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const FetchResult result = client.Fetch(server.Url("/"), &cancel);
    // A std::thread destroyed while still joinable ends the program, and this one also uses the
    // local flag.
    canceller.join();
    EXPECT_EQ(result.status, FetchStatus::Cancelled);
    server.Stop();
}

TEST(HttpClient, OnlyHttpAddressesAreFetched)
{
    HttpClient client;
    // This path exists on ordinary Unix systems, so a client that honoured file addresses would
    // succeed here and fail the test.
    EXPECT_EQ(client.Fetch("file:///etc/passwd").status, FetchStatus::Failed);
}

} // namespace
} // namespace shuhai
