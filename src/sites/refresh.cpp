// Fetching and parsing one ranking list.
#include "sites/refresh.h"

#include "scan/encoding.h"
#include "scan/files.h"
#include "scan/page_file.h"

namespace shuhai {
namespace {

void RequireParser(const Site& site)
{
    if (!site.parse)
        throw NotAvailable("the parser of site \"" + site.key + "\" is not available yet");
}

BookList NoneList()
{
    return BookList { std::string(kNoneEntry) };
}

// The parse of a body along the site's route; a GBK body is parsed as it is, uncopied.
BookList ParseRouted(const Site& site, int index, const std::string& body)
{
    return site.route == PageRoute::Gbk ? site.parse(body, index) : site.parse(PageText(site, body), index);
}

} // namespace

std::string PageText(const Site& site, const std::string& body)
{
    switch (site.route) {
    case PageRoute::Utf8:
        return StrictUtf8PageToGbk(body);
    case PageRoute::PageFile:
        return MemoText(body);
    case PageRoute::Gbk:
        break;
    }
    return body;
}

BookList ParseBody(const Site& site, int index, std::string body)
{
    RequireParser(site);
    if (site.route == PageRoute::Gbk)
        return site.parse(body, index);
    const std::string text = PageText(site, body);
    std::string().swap(body); // frees the body; an assignment would keep its buffer
    if (site.route == PageRoute::PageFile && text.empty())
        return NoneList();
    return site.parse(text, index);
}

ListResult FetchBookList(const Site& site, int index, FetchEnv& env, const CancelFlag* cancel)
{
    RequireParser(site);
    ListResult result;
    const std::string url = site.address(index, env.hosts);
    FetchResult page = site.route == PageRoute::PageFile ? DownloadPageFile(url, env.dataRoot, env.downloader, cancel)
                                                         : env.client.Fetch(url, cancel);
    if (page.status == FetchStatus::Cancelled) {
        result.cancelled = true;
        return result;
    }
    if (!page.ok()) {
        result.fetchError = page.error;
        result.entries = NoneList();
        return result;
    }
    if (site.route == PageRoute::PageFile) {
        // The downloaded text has been through the route already.
        result.entries = page.body.empty() ? NoneList() : site.parse(page.body, index);
    } else {
        result.entries = ParseRouted(site, index, page.body);
    }
    return result;
}

} // namespace shuhai
