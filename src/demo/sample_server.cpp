// The sample server: routes from the sites' own addresses, pages from their definitions.
#include "demo/sample_server.h"

#include <algorithm>
#include <cctype>

#include "demo/catalogue.h"
#include "demo/example_pages.h"
#include "demo/site_pages.h"
#include "scan/encoding.h"

namespace shuhai::demo {
namespace {

constexpr char kForumSetting[] = "HostForum";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "host/path" of an address "http://host/path".
std::string RouteKey(const std::string& address)
{
    constexpr std::string_view kScheme = "http://";
    std::string rest = address.substr(address.rfind(kScheme, 0) == 0 ? kScheme.size() : 0);
    const size_t slash = rest.find('/');
    const std::string host = rest.substr(0, slash);
    return Lower(host) + (slash == std::string::npos ? "/" : rest.substr(slash));
}

// The forum page the window's browser opens, with the lists' newest books as threads.
std::string ForumPage()
{
    std::string threads;
    for (const SampleBook& book : ListBooks("forum", 0, Today()))
        if (book.rank <= 8)
            threads += "<tr><td><a href=\"#\">" + GbkToUtf8(book.title) + "</a></td><td>" + GbkToUtf8(book.author)
                + "</td><td>" + book.votes + "</td><td>" + book.date + "</td></tr>\n";
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\"><title>书友论坛（示例）</title>\n"
           "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
           "td,th{border-bottom:1px solid #ccc;padding:.3em 1em;text-align:left}</style></head>\n"
           "<body><h1>书友论坛</h1><p>这是示例服务器上的论坛页：书名、作者与数字都是编造的。</p>\n"
           "<table><tr><th>主题</th><th>作者</th><th>回复</th><th>最后发表</th></tr>\n"
        + threads + "</table></body></html>\n";
}

constexpr size_t kConnectionThreads = 512;

} // namespace

SampleServer::SampleServer(const std::vector<Site>& sites, const HostTable& hosts, DemoClock& clock)
    : sites_(sites)
    , clock_(clock)
    , hosts_(hosts)
{
    // The server gives each connection a thread of its own while it is open, idle ones
    // too (a browser keeps a few open): enough threads that hundreds of them leave room.
    http_ = OpenHttpServer(kConnectionThreads);
    const std::string suffix = ".localhost:" + std::to_string(port());
    for (const auto& [name, value] : hosts.All())
        hostLines_ += name + '=' + Lower(name) + suffix + '\n';
    hosts_.Override(hostLines_, "the sample server");
    forumHost_ = Lower(hosts_.Get(kForumSetting));
    for (const Site& site : sites_)
        for (int i = 0; i < static_cast<int>(site.lists.size()); ++i)
            for (int page = 0; page < site.sources[static_cast<size_t>(i)].maxPages; ++page)
                routes_.emplace(
                    RouteKey(site.address(i, hosts_, site.sources[static_cast<size_t>(i)].firstPage + page)),
                    Route { &site, i, page });
    // Serving starts once the routes are set: the handler reads them.
    http_->Serve([this](const HttpAsk& asked) { return Serve(asked); });
}

SampleServer::~SampleServer() = default;

HttpAnswer SampleServer::Serve(const HttpAsk& asked) const
{
    HttpAnswer answer;
    const std::string host = Lower(asked.host);
    const auto route = routes_.find(host + asked.target);
    if (route != routes_.end()) {
        const Site& site = *route->second.site;
        const int index = route->second.index;
        answer.type = site.route == PageRoute::Utf8 ? "text/html; charset=utf-8" : "text/html; charset=gbk";
        if (RefusesReferer(site, asked.referer)) {
            answer.body = "<html><body><p>403 Forbidden</p></body></html>\n";
            answer.status = 403;
            return answer;
        }
        answer.body = SampleBody(site, index, clock_.Tick(ListKey(site, index)), Today(), route->second.page);
        answer.status = answer.body.empty() ? 404 : 200;
        // The example sites answer packed to a client that offers gzip, as sites of today do.
        if (asked.gzip && IsExampleSite(site) && !answer.body.empty()) {
            answer.body = Gzipped(answer.body);
            answer.gzipped = true;
        }
        return answer;
    }
    answer.type = "text/html; charset=utf-8";
    if (host == forumHost_) {
        answer.body = ForumPage();
        return answer;
    }
    answer.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>示例服务器</title></head>"
                  "<body><p>示例服务器上没有这一页。</p></body></html>\n";
    answer.status = 404;
    return answer;
}

std::string DemoDataRoot(const std::string& dataRoot)
{
    return dataRoot + "demo/";
}

std::string DemoClockPath(const std::string& demoDataRoot)
{
    return demoDataRoot + "clock.txt";
}

} // namespace shuhai::demo
