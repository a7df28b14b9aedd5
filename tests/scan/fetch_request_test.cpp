// What a request asks for beyond a plain GET: HTTPS trusted through an authority file,
// headers of its own, cookies, compressed answers and POST, against loopback servers.
#include <gtest/gtest.h>

#include <zlib.h>

#include "scan/fetch.h"
#include "support/loopback_server.h"

namespace shuhai {
namespace {

using testing::LoopbackHttpServer;
using testing::LoopbackHttpsServer;
using testing::TlsFile;

// Sets only the address. Tests change the fields they are about on the returned copy, so the rest
// of the request stays at FetchRequest's defaults.
FetchRequest Get(const std::string& url)
{
    FetchRequest request;
    request.url = url;
    return request;
}

// A Netscape cookie-file line for `host` alone.
std::string CookieFor(const std::string& host, const std::string& name, const std::string& value)
{
    // The seven fields are separated by tabs: domain, whether subdomains match, path, whether
    // HTTPS is required, expiry, name and value. The second FALSE lets the cookie travel over the
    // plain HTTP of the loopback servers, and expiry 0 marks a session cookie. The closing newline
    // lets several lines be joined with +.
    return host + "\tFALSE\t/\tFALSE\t0\t" + name + "\t" + value + "\n";
}

std::string Gzip(const std::string& text)
{
    z_stream z {};
    // In the window argument, 15 asks for the largest window (32 KB) and the added 16 makes zlib
    // write a gzip header and trailer instead of its own zlib wrapper, which is what
    // "Content-Encoding: gzip" promises.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, so this follows deflateInit2. A buffer of at
    // least that size lets the single deflate call with Z_FINISH complete without a loop.
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case. Without this cut, the zero bytes left at its end
    // would be sent as part of the answer.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

TEST(HttpsFetch, TheServerIsTrustedOnlyThroughItsAuthority)
{
    LoopbackHttpsServer server;
    ASSERT_TRUE(server.http.is_valid());
    server.http.Get(
        "/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/html"); });
    server.Start();
    struct Case {
        const char* what;
        std::string caFile;
        bool ok;
    };
    const Case cases[] = {
        { "the test authority", TlsFile("test-ca.pem"), true },
        { "the system's store, which does not know it", "", false },
        { "another authority", TlsFile("other-ca.pem"), false },
    };
    // One client serves all the cases, and the trusted one comes first. If its connection or its
    // authority carried over, the two later requests would succeed, so this also checks that trust
    // is decided for each request.
    HttpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FetchRequest request = Get(server.Url("/"));
        request.caFile = c.caFile;
        const FetchResult result = client.Fetch(request);
        EXPECT_EQ(result.ok(), c.ok) << result.error;
        EXPECT_EQ(result.body, c.ok ? "secure" : "");
    }
    // The certificate names localhost and 127.0.0.1; any other name is refused.
    FetchRequest otherName = Get("https://127.0.0.2:" + std::to_string(server.port()) + "/");
    otherName.caFile = TlsFile("test-ca.pem");
    EXPECT_FALSE(client.Fetch(otherName).ok());
}

TEST(RequestHeaders, AServerThatWantsAReferrerGetsIt)
{
    LoopbackHttpServer server;
    server.http.Get("/top", [&](const httplib::Request& req, httplib::Response& res) {
        // A missing header reads as an empty string here, so a request without any Referer gets
        // the 403 as well.
        if (req.get_header_value("Referer") != "http://novel.example/") {
            res.status = 403;
            return;
        }
        res.set_content("list", "text/html");
    });
    server.Start();
    HttpClient client;
    const FetchResult refused = client.Fetch(server.Url("/top"));
    // A refused request still reports the status the server gave, although ok() is false.
    EXPECT_EQ(refused.httpStatus, 403);
    EXPECT_FALSE(refused.ok());

    FetchRequest request = Get(server.Url("/top"));
    request.headers = { { "Referer", "http://novel.example/" } };
    const FetchResult result = client.Fetch(request);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.body, "list");
}

TEST(RequestHeaders, AnOwnAcceptTakesTheFixedOnesPlaceAndAnEmptyValueIsSent)
{
    // The raw request text is kept because the checks below are about exact header lines,
    // including one with nothing after its colon.
    std::string head;
    testing::RawTcpServer server([&](int fd, const testing::RawTcpServer&) {
        head = testing::RawTcpServer::ReadRequest(fd);
        testing::RawTcpServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    });
    FetchRequest request = Get(server.Url("/"));
    request.headers = { { "Accept", "application/json" }, { "X-Empty", "" } };
    HttpClient client;
    ASSERT_TRUE(client.Fetch(request).ok());
    // The server's handler writes head, so the server is stopped before the test reads it.
    server.Stop();
    EXPECT_NE(head.find("\r\nAccept: application/json\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("text/html, */*"), std::string::npos) << head;
    // libcurl takes a custom header given as "Name:" with no value as an order to leave that
    // header out. An empty value therefore needs libcurl's "Name;" form to arrive as this line.
    EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;
}

TEST(RequestHeaders, ARedirectToAnotherHostCarriesNeitherHeadersNorCookies)
{
    LoopbackHttpServer other; // reached as "localhost": another host than 127.0.0.1
    httplib::Headers otherSaw;
    other.http.Get("/list", [&](const httplib::Request& req, httplib::Response& res) {
        otherSaw = req.headers;
        res.set_content("elsewhere", "text/html");
    });
    other.Start();
    LoopbackHttpServer site;
    httplib::Headers siteSaw;
    site.http.Get("/away", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://localhost:" + std::to_string(other.port()) + "/list");
    });
    site.http.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/here"); });
    site.http.Get("/here", [&](const httplib::Request& req, httplib::Response& res) {
        siteSaw = req.headers;
        res.set_content("here", "text/html");
    });
    site.Start();

    HttpClient client;
    const auto request = [&](const std::string& path) {
        FetchRequest r = Get(site.Url(path));
        r.headers = { { "Referer", "http://novel.example/" } };
        r.cookies = CookieFor("127.0.0.1", "login", "secret");
        return r;
    };
    const FetchResult away = client.Fetch(request("/away"));
    ASSERT_TRUE(away.ok()) << away.error;
    EXPECT_EQ(away.body, "elsewhere");
    EXPECT_EQ(otherSaw.count("Referer"), 0u);
    EXPECT_EQ(otherSaw.count("Cookie"), 0u);
    // The fixed Accept still reaches the other host; what is withheld is what the request added
    // for the first one.
    EXPECT_EQ(otherSaw.find("Accept")->second, "text/html, */*");

    // The same client has just followed a redirect that dropped the headers and cookies. A
    // redirect within the host must keep them, so the dropping may not outlast its own request.
    const FetchResult moved = client.Fetch(request("/moved"));
    ASSERT_TRUE(moved.ok()) << moved.error;
    EXPECT_EQ(siteSaw.find("Referer")->second, "http://novel.example/");
    EXPECT_EQ(siteSaw.find("Cookie")->second, "login=secret");
}

TEST(RequestCookies, TheUsersCookiesLiveBesideTheSitesOwn)
{
    LoopbackHttpServer server;
    std::string cookieSeen;
    server.http.Get("/set", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "visit=2; Path=/");
        res.set_content("set", "text/html");
    });
    server.http.Get("/check", [&](const httplib::Request& req, httplib::Response& res) {
        cookieSeen = req.get_header_value("Cookie");
        res.set_content("ok", "text/html");
    });
    server.Start();
    HttpClient client;
    FetchRequest check = Get(server.Url("/check"));
    check.cookies = CookieFor("127.0.0.1", "login", "secret") + CookieFor("example.org", "far", "away");
    ASSERT_TRUE(client.Fetch(check).ok());
    // Exact equality also proves that the example.org cookie, handed over in the same text, is not
    // sent to 127.0.0.1.
    EXPECT_EQ(cookieSeen, "login=secret");
    // This request brings no cookies of its own; it leaves visit=2 with the client. The next check
    // must then send both, in either order, hence the two searches instead of one comparison.
    ASSERT_TRUE(client.Fetch(server.Url("/set")).ok());
    ASSERT_TRUE(client.Fetch(check).ok());
    EXPECT_NE(cookieSeen.find("login=secret"), std::string::npos) << cookieSeen;
    EXPECT_NE(cookieSeen.find("visit=2"), std::string::npos) << cookieSeen;
}

TEST(CompressedAnswers, AreAskedForAndUnpacked)
{
    const std::string page(20000, 'x');
    LoopbackHttpServer server;
    std::string acceptEncoding;
    server.http.Get("/gzip", [&](const httplib::Request& req, httplib::Response& res) {
        acceptEncoding = req.get_header_value("Accept-Encoding");
        res.set_header("Content-Encoding", "gzip");
        // The binary content type keeps cpp-httplib from packing the answer again, so the client
        // receives exactly the bytes Gzip made.
        res.set_content(Gzip(page), "application/octet-stream");
    });
    // cpp-httplib packs a text answer itself, as brotli when the client takes it.
    std::string served;
    server.http.Get(
        "/auto", [&](const httplib::Request&, httplib::Response& res) { res.set_content(page, "text/html"); });
    server.http.set_post_routing_handler(
        [&](const httplib::Request&, httplib::Response& res) { served = res.get_header_value("Content-Encoding"); });
    server.Start();

    HttpClient client;
    FetchRequest request = Get(server.Url("/gzip"));
    request.compressed = true;
    FetchResult result = client.Fetch(request);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.body, page);
    // libcurl can unpack br and zstd only when it is built with them, so this offer depends on
    // such a build.
    EXPECT_EQ(acceptEncoding, "gzip, deflate, br, zstd");

    request.url = server.Url("/auto");
    result = client.Fetch(request);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(served, "br");
    EXPECT_EQ(result.body, page);

    // The bound on a body counts the bytes unpacked.
    HttpClient small(HttpOptions { .maxBodyBytes = 1000 });
    request.url = server.Url("/gzip");
    result = small.Fetch(request);
    // The 20000 equal bytes pack into well under 1000, so a bound on the bytes received would let
    // this page through. Unpacked, it is twenty times the bound.
    EXPECT_EQ(result.failure.kind, FailureKind::TooLarge);
}

TEST(PostRequests, SendTheirBodyAndARedirectTurnsThemIntoAGetOrNot)
{
    LoopbackHttpServer server;
    std::string seen;
    server.http.Post("/api", [&](const httplib::Request& req, httplib::Response& res) {
        seen = "POST " + req.get_header_value("Content-Type") + " " + req.body;
        res.set_content("posted", "application/json");
    });
    // Both methods are served at /api, so seen and the body tell which one arrived after a
    // redirect.
    server.http.Get("/api", [&](const httplib::Request&, httplib::Response& res) {
        seen = "GET";
        res.set_content("got", "application/json");
    });
    for (const int status : { 302, 303, 307 })
        server.http.Post("/" + std::to_string(status), [status](const httplib::Request&, httplib::Response& res) {
            // status is captured by value because the handler runs long after the loop variable is
            // gone.
            res.status = status;
            res.set_header("Location", "/api");
        });
    server.Start();
    struct Case {
        std::string path;
        std::string seen;
        std::string body;
    };
    const std::string posted = "POST application/x-www-form-urlencoded; charset=UTF-8 page=1&type=hot";
    const Case cases[] = {
        { "/api", posted, "posted" },
        { "/302", "GET", "got" },
        { "/303", "GET", "got" },
        { "/307", posted, "posted" },
    };
    // The shared client also has to recover between cases: after /303 has ended as a GET, /307
    // must again send a POST with its body and content type, both before and after the redirect.
    HttpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FetchRequest request = Get(server.Url(c.path));
        request.method = HttpMethod::Post;
        request.body = "page=1&type=hot";
        request.contentType = "application/x-www-form-urlencoded; charset=UTF-8";
        const FetchResult result = client.Fetch(request);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.body, c.body);
        EXPECT_EQ(seen, c.seen);
    }
}

} // namespace
} // namespace shuhai
