// The example sites of the demo as a plain HTTP client sees them on the wire: the
// packed answers their files ask for and the Referer the html example insists on.
#include <gtest/gtest.h>

#include <httplib.h>
#include <zlib.h>

#include "demo/sample_server.h"
#include "sites/site_table.h"
#include "support/built_in_sites.h"

namespace shuhai::demo {
namespace {

using shuhai::testing::BuiltIns;

// The body a gzip stream unpacks to; empty when it is no gzip stream.
std::string Gunzip(std::string_view packed)
{
    z_stream stream {};
    // Adding 16 to the window bits makes zlib accept a gzip wrapper only, so a zlib or raw deflate
    // stream ends in an error and counts as not packed with gzip.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    // zlib declares its input pointer without const, but inflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string body;
    int result = Z_OK;
    // One round yields at most 16384 bytes: a page of 40000 bytes takes rounds of 16384, 16384 and
    // 7232. Input that is cut short ends the loop too, because inflate reports Z_BUF_ERROR once it
    // can make no progress.
    while (result == Z_OK) {
        char chunk[16384];
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the room left over, so the difference is what this round wrote.
        body.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    // Only a stream that reached its end counts. A broken or shortened one gives an empty string
    // even if part of it had been unpacked.
    return result == Z_STREAM_END ? body : std::string();
}

// A status of 0 means that no answer came at all, as Get returns a default RawAnswer when the
// request itself fails.
struct RawAnswer {
    int status = 0;
    std::string encoding; // every Content-Encoding, in the order applied
    std::string body; // as it came, packed or not
};

class ExampleSitesOnTheWire : public ::testing::Test {
protected:
    // The order of these members matters: the server's initialiser calls AllHosts(), which reads
    // demo, and it also takes the clock, so both must be built before it.
    const SiteRegistry demo = LoadSites({}, true);
    DemoClock clock;
    SampleServer server { demo.sites, HostTable(AllHosts()), clock };

    HostSettings AllHosts() const
    {
        // Starts from the built-in hosts and appends those of the sites that come from elsewhere,
        // so the server has a host for the examples as well.
        HostSettings hosts = BuiltIns().HostDefaults();
        for (const Site& site : demo.sites)
            if (site.source != kBuiltInSource)
                hosts.insert(hosts.end(), site.hosts.begin(), site.hosts.end());
        return hosts;
    }

    const Site& Example(std::string_view key) const
    {
        const Site* site = demo.Find(key);
        EXPECT_NE(site, nullptr) << key;
        return *site;
    }

    // One GET of `address` with exactly `headers` besides Host; nothing is unpacked.
    RawAnswer Get(const std::string& address, httplib::Headers headers) const
    {
        const std::string rest = address.substr(address.find("//") + 2);
        const size_t slash = rest.find('/');
        headers.emplace("Host", rest.substr(0, slash));
        // Connects to the loopback address directly, so the site's name travels only in the Host
        // header and needs no name lookup.
        httplib::Client client("127.0.0.1", server.port());
        // Without this httplib could unpack the body itself, and Gunzip would then be handed plain
        // text.
        client.set_decompress(false);
        const httplib::Result result = client.Get(rest.substr(slash), headers);
        if (!result)
            return {};
        RawAnswer answer { result->status, {}, result->body };
        // A header may come more than once. An answer marked twice would read "gzip, gzip" and
        // fail the comparison with "gzip".
        const auto [first, last] = result->headers.equal_range("Content-Encoding");
        for (auto it = first; it != last; ++it)
            answer.encoding += (answer.encoding.empty() ? "" : ", ") + it->second;
        return answer;
    }
};

constexpr std::string_view kOwnReferer = "http://www.jinri.example/";

TEST_F(ExampleSitesOnTheWire, EachListIsPackedForAClientThatOffersGzipAndPlainOtherwise)
{
    const struct {
        const char* key;
        std::string_view shows; // what every unpacked page holds
    } sites[] = { { "jinri", "<ol class=\"rank-list\">" }, { "kaifang", "\"list\"" } };
    for (const auto& s : sites) {
        const Site& site = Example(s.key);
        for (int list = 0; list < static_cast<int>(site.lists.size()); ++list) {
            // Pages in an address count from 1, while SampleBody counts them from 0.
            for (int page = 1; page <= site.sources[static_cast<size_t>(list)].maxPages; ++page) {
                const std::string address = site.address(list, server.Hosts(), page);
                // Sent to both examples to keep the loop uniform; the API example answers without
                // it too.
                const httplib::Headers referer { { "Referer", std::string(kOwnReferer) } };
                httplib::Headers gzip = referer;
                gzip.emplace("Accept-Encoding", "gzip, deflate");
                const RawAnswer packed = Get(address, gzip);
                ASSERT_EQ(packed.status, 200) << address;
                EXPECT_EQ(packed.encoding, "gzip") << address;
                EXPECT_NE(Gunzip(packed.body).find(s.shows), std::string::npos) << address;
                const RawAnswer plain = Get(address, referer);
                ASSERT_EQ(plain.status, 200) << address;
                EXPECT_EQ(plain.encoding, "") << address;
                EXPECT_NE(plain.body.find(s.shows), std::string::npos) << address;
            }
        }
    }
    // The html example's file asks for packed answers and sends its own pages' Referer.
    const RequestOptions jinri = Example("jinri").requestOptions(0);
    // Comparing with a filled optional fails for an unset option as well as for false.
    EXPECT_EQ(jinri.compressed, std::optional<bool>(true));
    ASSERT_EQ(jinri.headers.size(), 1u);
    EXPECT_EQ(jinri.headers.front(), (std::pair<std::string, std::string>("Referer", std::string(kOwnReferer))));
}

TEST_F(ExampleSitesOnTheWire, TheHtmlExampleAnswers403UnlessTheRefererIsItsOwnPage)
{
    const std::string address = Example("jinri").address(1, server.Hosts(), 2);
    // The rows tell a real host comparison from a looser one: a host that merely begins with the
    // right name is refused, while another path or https on the right host is accepted.
    const struct {
        const char* what;
        httplib::Headers headers;
        int status;
    } cases[] = {
        { "no Referer", {}, 403 },
        { "a stranger's page", { { "Referer", "http://elsewhere.example/" } }, 403 },
        { "a host that only starts with its own", { { "Referer", "http://www.jinri.example.evil/" } }, 403 },
        { "its own page, packed", { { "Referer", "http://www.jinri.example/rank/1/" }, { "Accept-Encoding", "gzip" } },
            200 },
        { "its own page over https", { { "Referer", "https://www.jinri.example/" } }, 200 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(address, c.headers).status, c.status) << c.what;
    // The API example wants no Referer.
    EXPECT_EQ(Get(Example("kaifang").address(0, server.Hosts(), 1), {}).status, 200);
}

} // namespace
} // namespace shuhai::demo
